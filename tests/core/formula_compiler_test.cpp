/*
 * Compiles formula texts and compares the resulting bytes with postfix code put together by hand.
 * FormulaTokens turns a text into editor tokens, CompileText runs them through a fresh
 * CFormulaCompiler and copies out the verdict, error and code, and the small builders L, R, Op and
 * Join spell out what is expected. Accepted texts are matched byte for byte and refused ones by
 * error code. The size limit of the code is approached from both sides.
 */
#include "core/formula_compiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/formula_tokens.h"

namespace {

using Code = std::vector<uint8_t>;

// Code elements for the expectations.
Code L(float v) {
    // A literal takes five bytes: the tag, then the float's own four bytes in the byte order of
    // the machine running the test.
    Code c{kCodeLiteral, 0, 0, 0, 0};
    std::memcpy(c.data() + 1, &v, 4);
    return c;
}
// The arguments come group first, but the code stores the number first: bytes 1 to 4 hold the
// number, bytes 5 to 8 the group. Numbers count from 0, so P24 is R(15, 23).
Code R(uint32_t group, uint32_t number) {
    Code c(9, 0);
    c[0] = kCodeReference;
    std::memcpy(c.data() + 1, &number, 4);
    std::memcpy(c.data() + 5, &group, 4);
    return c;
}
// Operators and functions take one byte, which is the token value itself, so the expectations can
// use the token constants directly.
Code Op(uint8_t token) { return Code{token}; }
const Code kPlus = Op(kTokenPlus), kMinus = Op(kTokenMinus), kTimes = Op(kTokenTimes), kDiv = Op(kTokenDivide);

Code Join(std::initializer_list<Code> parts) {
    Code out;
    for (const Code& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Compiled {
    bool ok;
    uint8_t error;
    Code code;
};

Compiled CompileText(const std::string& text) {
    const std::vector<uint8_t> tokens = FormulaTokens(text);
    CFormulaCompiler compiler;
    const bool ok = compiler.Compile(tokens.data(), static_cast<unsigned>(tokens.size()));
    // The code is copied into a vector because the compiler, which owns the buffer, is gone once
    // this function returns.
    return {ok, compiler.GetError(), Code(compiler.GetCode(), compiler.GetCode() + compiler.GetCodeLength())};
}

// The separator goes in front of each copy except the first, so Repeat("P1", 3, "+") gives
// P1+P1+P1 with no dangling operator.
std::string Repeat(const std::string& s, int n, const std::string& separator = "") {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? separator : "") + s;
    return out;
}

struct CompileCase {
    const char* text;
    Code code;
};

// Each expectation lists operands in reading order, with an operator after the operands it works
// on. A leading minus becomes a subtraction from a literal 0, and after another operator it binds
// tighter than that operator: 2*-3 gives 2, 0, 3, minus, times, that is 2*(0-3). Dropped operands
// leave their operators behind, so compiling successfully does not mean that the code can be
// evaluated.
TEST(FormulaCompilerTest, CompilesToPostfixCode) {
    const CompileCase cases[] = {
        {"50+50*SIN(P1+0)", Join({L(50), L(50), R(15, 0), L(0), kPlus, Op(kTokenSin), kTimes, kPlus})},
        {"-5", Join({L(0), L(5), kMinus})},
        {"(-P1)", Join({L(0), R(15, 0), kMinus})},
        {"P1+0.001-6.283*TRC(P1/6.2815)",
         Join({R(15, 0), L(0.001f), kPlus, L(6.283f), R(15, 0), L(6.2815f), kDiv, Op(kTokenTrc), kTimes, kMinus})},
        // Left association and priorities.
        {"1-2-3", Join({L(1), L(2), kMinus, L(3), kMinus})},
        {"8/4/2", Join({L(8), L(4), kDiv, L(2), kDiv})},
        {"1+2*3", Join({L(1), L(2), L(3), kTimes, kPlus})},
        {"(1+2)*3", Join({L(1), L(2), kPlus, L(3), kTimes})},
        // Functions of two arguments, nested.
        {"MAX(P2,B3)", Join({R(15, 1), R(16, 2), Op(kTokenMax)})},
        {"MAX(SIN(1),(2))", Join({L(1), Op(kTokenSin), L(2), Op(kTokenMax)})},
        {"LIM(P1,4)", Join({R(15, 0), L(4), Op(kTokenLim)})},
        {"MAX(LIM(P1,4),LIM(B2,8))", Join({R(15, 0), L(4), Op(kTokenLim), R(16, 1), L(8), Op(kTokenLim), Op(kTokenMax)})},
        {"SIN(1)*COS(2)", Join({L(1), Op(kTokenSin), L(2), Op(kTokenCos), kTimes})},
        // A function name without its parenthesis is just its code.
        {"SIN+1", Join({Op(kTokenSin), L(1), kPlus})},
        // Literals: the parser reads up to the second point; trailing text is ignored.
        {"1.5.3", L(1.5f)},
        {"12P3", L(12)},
        {"1_+ _2", Join({L(1), L(2), kPlus})},
        // Operands of each kind.
        {"P24", R(15, 23)},
        {"P1.9", R(15, 0)},
        {"B128", R(16, 127)},
        {"I1.1", R(0, 0)},
        {"I1.02", R(0, 1)},
        {"I1.16", R(0, 15)},
        {"I4.8", R(3, 7)},
        {"I11.2", R(4, 1)},
        {"I15.12", R(8, 11)},
        {"I21.1", R(9, 0)},
        {"I33.12", R(14, 11)},
        {"W1.1", R(17, 0)},
        {"W1.7", R(17, 6)},
        {"W9.20", R(25, 19)},
        {"K1", R(240, 0)},
        {"K8", R(240, 7)},
        {"Z1", R(240, 8)},
        {"Z8", R(240, 15)},
        // Operands out of range are left out.
        {"P25+1", Join({L(1), kPlus})},
        {"B0+I5.1+I1.17+I1+W10.1+W9.21+K9+Z0+1",
         Join({kPlus, kPlus, kPlus, kPlus, kPlus, kPlus, kPlus, L(1), kPlus})},
        // An unclosed parenthesis stays in the code.
        {"(1+2", Join({L(1), L(2), kPlus, Op(kTokenOpen)})},
        // A sign after an operator belongs to the operand after it.
        {"2*-3", Join({L(2), L(0), L(3), kMinus, kTimes})},
        {"2--3", Join({L(2), L(0), L(3), kMinus, kMinus})},
        {"(1)*-2", Join({L(1), L(0), L(2), kMinus, kTimes})},
        {"2*-3*4", Join({L(2), L(0), L(3), kMinus, kTimes, L(4), kTimes})},
        {"2*-SIN(1)", Join({L(2), L(0), L(1), Op(kTokenSin), kMinus, kTimes})},
        {"2*+3", Join({L(2), L(3), kTimes})},
    };
    for (const CompileCase& c : cases) {
        const Compiled r = CompileText(c.text);
        EXPECT_TRUE(r.ok) << c.text << " error " << int(r.error);
        EXPECT_EQ(r.code, c.code) << c.text;
    }
}

// Refusal has two forms. Syntax and size problems set an error code, while a text that leaves no
// code at all returns false with kNoError, so a caller has to look at the return value and not
// just at the error. P25 alone is refused that way because its operand is dropped and nothing
// remains.
TEST(FormulaCompilerTest, RefusesWhatDoesNotParseOrFit) {
    struct Case {
        std::string text;
        uint8_t error;
    } cases[] = {
        {"LIM(P1+1,4)", CFormulaCompiler::kSyntax},
        {"LIM(2,4)", CFormulaCompiler::kSyntax},
        {"MAX(1)", CFormulaCompiler::kSyntax},
        {"MAX(1,2,3)", CFormulaCompiler::kSyntax},
        {"SIN(1,2)", CFormulaCompiler::kSyntax},
        {"1)", CFormulaCompiler::kSyntax},
        {"MAX(1,2))", CFormulaCompiler::kSyntax},
        {"1,2", CFormulaCompiler::kSyntax},
        {"(1,2)", CFormulaCompiler::kSyntax},
        {"12345678901234567890", CFormulaCompiler::kSyntax},
        {"", CFormulaCompiler::kNoError},     // empty
        {"__", CFormulaCompiler::kNoError},   // blanks only
        {"P25", CFormulaCompiler::kNoError},  // nothing left
        // 17 references with their 16 operators need 169 bytes.
        {Repeat("P1", 17, "+"), CFormulaCompiler::kOverflow},
        {Repeat("P1", 30, "+"), CFormulaCompiler::kOverflow},
        // Nesting deeper than the argument-count or operator stacks hold.
        {Repeat("SIN(", 35) + "1" + Repeat(")", 35), CFormulaCompiler::kOverflow},
        {Repeat("(", 321) + "1", CFormulaCompiler::kOverflow},
    };
    for (const Case& c : cases) {
        const Compiled r = CompileText(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
}

// A reference takes 9 bytes and an operator or function 1, which gives 16 * 9 + 15 = 159 for the
// sum.
TEST(FormulaCompilerTest, FillsTheCodeToItsLastByte) {
    // 16 references and their operators: 159 bytes.
    const Compiled sum = CompileText(Repeat("P1", 16, "+"));
    EXPECT_TRUE(sum.ok);
    EXPECT_EQ(sum.code.size(), 159u);
    // A literal or reference never ends past byte 159; an operator may fill
    // byte 160.
    const Compiled full = CompileText(Repeat("SIN(", 11) + Repeat("P1", 15, "+") + Repeat(")", 11));
    // 15 references and 14 plus signs make 149 bytes, and the 11 SIN codes bring that to exactly
    // 160. The functions close after the sum, so the last bytes written are all single-byte codes.
    EXPECT_TRUE(full.ok) << int(full.error);
    EXPECT_EQ(full.code.size(), 160u);
    // One more SIN would need byte 161.
    EXPECT_FALSE(CompileText(Repeat("SIN(", 12) + Repeat("P1", 15, "+") + Repeat(")", 12)).ok);
}

TEST(FormulaCompilerTest, SkipsTokensOutsideTheTable) {
    // The three values between the digit 1 and the plus sign are no tokens of the table. They must
    // vanish without splitting or ending the formula, which compiles as 1+2.
    const uint8_t source[] = {kTokenDigit0 + 1, 52, 200, 255, kTokenPlus, kTokenDigit0 + 2};
    CFormulaCompiler compiler;
    ASSERT_TRUE(compiler.Compile(source, sizeof source));
    EXPECT_EQ(Code(compiler.GetCode(), compiler.GetCode() + compiler.GetCodeLength()), Join({L(1), L(2), kPlus}));
    // The same object compiles another formula from scratch.
    const std::vector<uint8_t> other = FormulaTokens("P2");
    ASSERT_TRUE(compiler.Compile(other.data(), static_cast<unsigned>(other.size())));
    EXPECT_EQ(Code(compiler.GetCode(), compiler.GetCode() + compiler.GetCodeLength()), R(15, 1));
}

TEST(FormulaCompilerTest, TokenNamesArePaddedAsTheEditorShowsThem) {
    // Two-letter names carry a trailing blank, which makes them as wide as a three-letter name
    // such as GTE.
    EXPECT_STREQ(kFormulaTokens[kTokenLn].name, "LN ");
    EXPECT_STREQ(kFormulaTokens[kTokenGte].name, "GTE");
    EXPECT_STREQ(kFormulaTokens[kTokenLt].name, "LT ");
    EXPECT_EQ(kFormulaTokens[kTokenComma].priority, 20);
    // The operand characters are indexed from the first digit token, so a letter's token must have
    // kTokenDigit0 subtracted before the lookup.
    EXPECT_EQ(kOperandChars[kTokenLetterW - kTokenDigit0], 'W');
}

}  // namespace
