/*
 * Evaluates formulas against channels, tables, loops, outputs and a clock set up by the tests, and
 * checks both the result code and the value. Most formulas travel as text through FormulaTokens
 * and CFormulaCompiler into EvaluateFormula; the last test feeds it raw bytes instead. The
 * operands read global controller state, so the fixture rebuilds that state before each test, and
 * a test that changes a channel's hardware setup has to rebuild the channel objects again. FRN
 * also keeps its call index and edge bits in globals, which Pass rewinds at the start of a
 * simulated pass.
 */
#include "core/formula_evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/cycle_programs.h"
#include "core/date_time.h"
#include "core/formula_compiler.h"
#include "core/input_channels.h"
#include "core/outputs.h"
#include "tests/support/controller_state.h"
#include "tests/support/test_clock_guard.h"
#include "tests/support/formula_tokens.h"

namespace {

// The code is what EvaluateFormula returned, or 99 when the text did not even compile. The value
// stays at -12345 if the evaluator never wrote it.
struct Result {
    uint8_t code;
    double value;
};

// Network channels B1-B4 as analog channels and B5 as a two-state one; P1 a
// lookup table over 0-100 with points 0, 10, 40, 90, 160; P2 a formula.
class FormulaEvaluatorTest : public ::testing::Test {
protected:
    // The configuration records are filled first, then the channel objects are rebuilt from them,
    // and only then are values and statuses set through those objects. Setting a channel before
    // the rebuild would work on objects of the earlier configuration.
    void SetUp() override {
        ClearConfigRecords();
        for (unsigned n = 0; n < 5; ++n) {
            ExternChannelConfig& c = g_externConfigs[n];
            c.source = 1;
            c.rangeLow = 0.0f;
            c.rangeHigh = 100.0f;
        }
        // The channel kind sits above bit 0 of the flags, hence the shift.
        g_externConfigs[4].flags = ExternChannelConfig::kDiscrete << 1;
        EvalConfig& table = g_evalConfigs[0];
        table.flags = 0x20;
        // The field above the kind bits holds the number of steps less one: 3 means four steps of
        // 25 over the range 0-100, and so five points.
        table.kindBits = EvalConfig::kTable | (3 << 2);
        table.rangeLow = 0.0f;
        table.rangeHigh = 100.0f;
        // A value no point of the table has, so a lookup that falls outside the range can be told
        // from an interpolated one.
        table.initialValue = -1.0f;
        const float points[] = {0, 10, 40, 90, 160};
        for (unsigned k = 0; k < 5; ++k) table.SetTableValue(k, points[k]);
        g_evalConfigs[1].flags = 0x20;
        RebuildChannelObjects(true);
        for (unsigned n = 0; n < 4; ++n) SetB(n + 1, 0.0f);
        Network(5).ClearStatusBits(kStatusNoValue);
        g_formulaEdgeIndex = 0;
    }

    // b counts from 1 as in the formula text, the channel reference from 0. The cast holds because
    // the external group contains network channels.
    static CExternInput& Network(unsigned b) {
        return *static_cast<CExternInput*>(GetInputObject(CChannelRef(kExternalGroup, b - 1)));
    }
    // The status is written after the value and replaces all flags, so a fault or alarm left by an
    // earlier step is gone after this call.
    static void SetB(unsigned b, float v) {
        Network(b).SetValue(v);
        Network(b).SetStatusFlags(0);
    }

    static Result Eval(const std::string& text, bool check = false) {
        const std::vector<uint8_t> tokens = FormulaTokens(text);
        CFormulaCompiler compiler;
        if (!compiler.Compile(tokens.data(), static_cast<unsigned>(tokens.size()))) return {99, 0.0};
        // A marker that no formula here yields; ExpectCases uses it to see whether a failed
        // evaluation touched the output.
        double out = -12345.0;
        const uint8_t r = EvaluateFormula(compiler.GetCode(), compiler.GetCodeLength(), out, check);
        return {r, out};
    }
    // One pass of a formula with FRN: the edge index starts at 0.
    static Result Pass(const std::string& text) {
        g_formulaEdgeIndex = 0;
        return Eval(text);
    }

    TestClockGuard clock_{{2026, 3, 2, 13, 5, 9, 0}};
};

struct Case {
    const char* text;
    uint8_t code;
    double value = 0.0;
};

// The evaluator comes in as a function pointer because Eval is a protected member of the fixture:
// a test body may name it, this free function may not.
void ExpectCases(std::initializer_list<Case> cases, Result (*eval)(const std::string&, bool), bool check = false) {
    for (const Case& c : cases) {
        const Result r = eval(c.text, check);
        EXPECT_EQ(r.code, c.code) << c.text;
        // Values are compared only when success was both expected and obtained; a wrong code has
        // already been reported above.
        if (r.code == kFormulaOk && c.code == kFormulaOk) {
            EXPECT_NEAR(r.value, c.value, 1e-9) << c.text;
        }
        if (r.code != kFormulaOk) {
            EXPECT_EQ(r.value, -12345.0) << c.text << ": written on failure";
        }
    }
}

// Comparisons work with a tolerance: 1 and 1.0000005 count as equal, 1 and 1.000002 do not, and GT
// and LT need a difference beyond it. INT rounds halves away from zero (-2.5 gives -3) and TRC
// cuts towards zero (-2.7 gives -2). Results that do not fit a signed 32-bit integer come out as
// -2147483648, whatever their sign. The SGN sum is -1 + 0 + 100 = 99.
TEST_F(FormulaEvaluatorTest, ArithmeticComparisonsAndRounding) {
    SetB(1, 0.0f);
    // The structure errors at the end all compile, and it is the evaluator that must refuse them:
    // SIN+1 runs SIN with no operand before it, MAX(1,) offers one operand for two, and (1+2 still
    // has the parenthesis in its code. LN(0)*0 shows that a failure is not hidden by a later
    // multiplication.
    ExpectCases(
        {
            {"50+50*SIN(B1+0)", kFormulaOk, 50.0},
            {"1-2-3", kFormulaOk, -4.0},
            {"2*-3", kFormulaOk, -6.0},
            {"8/4/2", kFormulaOk, 1.0},
            // Literals are single precision: 0.00001 is just below 1e-5.
            {"7/0.00001", kFormulaError},
            {"7/0.00002", kFormulaOk, 7.0 / static_cast<double>(0.00002f)},
            {"EQ(1,1.0000005)", kFormulaOk, 1.0},
            {"EQ(1,1.000002)", kFormulaOk, 0.0},
            {"NEQ(1,1.000002)", kFormulaOk, 1.0},
            {"NEQ(1,1.0000005)", kFormulaOk, 0.0},
            {"GT(1.0000005,1)", kFormulaOk, 0.0},
            {"GT(1.000002,1)", kFormulaOk, 1.0},
            {"GTE(0.9999995,1)", kFormulaOk, 1.0},
            {"LTE(1.0000005,1)", kFormulaOk, 1.0},
            {"LT(0.9999995,1)", kFormulaOk, 0.0},
            {"INT(2.5)", kFormulaOk, 3.0},
            {"INT(0-2.5)", kFormulaOk, -3.0},
            {"TRC(0-2.7)", kFormulaOk, -2.0},
            {"TRC(2147483648.5)", kFormulaOk, -2147483648.0},
            {"INT(0-3000000000)", kFormulaOk, -2147483648.0},
            {"SGN(0-7)+SGN(0)*10+SGN(3)*100", kFormulaOk, 99.0},
            {"ABS(0-2)+SQR(9)+SQR(0)", kFormulaOk, 5.0},
            {"PWR(2,10)", kFormulaOk, 1024.0},
            {"LOG(1000)", kFormulaOk, 3.0},
            {"LN(EXP(2))", kFormulaOk, 2.0},
            {"MAX(3,4)-MIN(3,4)", kFormulaOk, 1.0},
            // Domains: no logarithm of 0 or below, no root below 0, no
            // value that is not a number.
            {"SQR(0-1)", kFormulaError},
            {"LN(0-1)", kFormulaError},
            {"LN(0)", kFormulaError},
            {"LN(0)*0", kFormulaError},
            {"LOG(0)", kFormulaError},
            {"PWR(0-8,0.5)", kFormulaError},
            {"PWR(0,0-1)", kFormulaError},
            {"0-EXP(1000)", kFormulaError},
            // Structure errors.
            {"(1+2", kFormulaError},
            {"P25+1", kFormulaError},
            {"SIN+1", kFormulaError},
            {"MAX(1,)", kFormulaError},
        },
        Eval);
}

// A faulted operand is a missing value, not an immediate end. RPL puts its second argument in
// place of it, MAX and MIN use the operand that is left, and plain arithmetic fails. When both
// operands are missing, those functions fail too.
TEST_F(FormulaEvaluatorTest, MissingValuesAndNoValue) {
    SetB(1, 3.0f);
    SetB(2, 7.0f);
    ExpectCases({{"RPL(B1,0)", kFormulaOk, 3.0}, {"MAX(B1,B2)", kFormulaOk, 7.0}}, Eval);

    Network(1).SetStatusBits(kStatusOtherFault);
    ExpectCases(
        {
            {"B1", kFormulaError},
            {"50+50*SIN(B1+0)", kFormulaError},
            {"RPL(B1,0)", kFormulaOk, 0.0},
            {"RPL(B1,B1)", kFormulaError},
            {"MAX(B1,B2)", kFormulaOk, 7.0},
            {"MIN(B2,B1)", kFormulaOk, 7.0},
            {"MAX(B1,B1)", kFormulaError},
            // The state of a faulted channel is read, not its value.
            {"LIM(B1,16)", kFormulaOk, 1.0},
            {"LIM(B1,15)", kFormulaOk, 0.0},
        },
        Eval);

    // No value yet: the evaluation ends as soon as the operand is reached.
    Network(1).SetStatusFlags(kStatusNoValue);
    // Postfix code runs left to right, so the first problem reached decides the code: the root of
    // -1 fails before B1 is read in the second formula, while in the third B1 ends the evaluation
    // before the root is tried.
    ExpectCases({{"B2+B1", kFormulaNoValue}, {"SQR(0-1)+B1", kFormulaError}, {"B1+SQR(0-1)", kFormulaNoValue}}, Eval);
    // Switched off reads the same.
    Network(1).SetStatusFlags(kStatusNotInUse);
    ExpectCases({{"B1", kFormulaNoValue}}, Eval);
}

// The limit applies to the magnitude of the divisor, so a small negative value fails like a small
// positive one.
TEST_F(FormulaEvaluatorTest, DivisionNearZeroFails) {
    for (const float v : {1e-5f, -1e-5f, 0.0f, 1e-6f}) {
        SetB(1, v);
        EXPECT_EQ(Eval("7/B1").code, kFormulaError) << v;
    }
    SetB(1, 2e-5f);
    EXPECT_EQ(Eval("7/B1").code, kFormulaOk);
}

// Each alarm state has one mask bit: 1 for LL, 2 for L, 4 for H and 8 for HH. LIM gives 1 when the
// bit of the current state is in the mask. An outer alarm answers to its own bit only, so HH does
// not satisfy mask 4.
TEST_F(FormulaEvaluatorTest, AlarmStateMaskOfTheLastOperand) {
    struct {
        uint32_t status;
        double mask1, mask2, mask4, mask8;
    } states[] = {
        {0, 0, 0, 0, 0},
        {kStatusActive, 0, 1, 0, 0},                             // L
        {kStatusActive | kStatusOuter, 1, 0, 0, 0},              // LL
        {kStatusActive | kStatusHigh, 0, 0, 1, 0},               // H
        {kStatusActive | kStatusHigh | kStatusOuter, 0, 0, 0, 1},  // HH
    };
    for (const auto& s : states) {
        Network(2).SetStatusFlags(s.status);
        EXPECT_EQ(Eval("LIM(B2,1)").value, s.mask1) << s.status;
        EXPECT_EQ(Eval("LIM(B2,2)").value, s.mask2) << s.status;
        EXPECT_EQ(Eval("LIM(B2,4)").value, s.mask4) << s.status;
        EXPECT_EQ(Eval("LIM(B2,8)").value, s.mask8) << s.status;
        // 31 covers the four alarm bits and the fault bit 16, so only a channel with a clear
        // status gives 0.
        EXPECT_EQ(Eval("LIM(B2,31)").value, s.status ? 1.0 : 0.0) << s.status;
    }
}

// With steps of 25, 37.5 lies 1.5 steps into the range: 10 + 0.5 * (40 - 10) = 25. An argument
// slightly outside the range is moved to its edge, while one further out gives the initial value
// of -1.
TEST_F(FormulaEvaluatorTest, TableLookups) {
    ExpectCases(
        {
            {"TBL(1,37.5)", kFormulaOk, 25.0},  // the mean of points 1 and 2
            {"TBL(1.5,37.5)", kFormulaOk, 25.0},
            {"TBL(0.5,37.5)", kFormulaOk, 25.0},
            {"TBL(P1,50)", kFormulaOk, 40.0},
            {"TBL(1,0)", kFormulaOk, 0.0},
            {"TBL(1,100)", kFormulaOk, 160.0},
            {"TBL(1,100.05)", kFormulaOk, 160.0},  // within the tolerance: clamped
            {"TBL(1,101)", kFormulaOk, -1.0},      // outside: the initial value
            {"TBL(1,0-0.05)", kFormulaOk, 0.0},
            {"TBL(25,50)", kFormulaError},
            {"TBL(2,50)", kFormulaError},  // P2 is no table
        },
        Eval);
    // In a table's record, bit 0 of this field turns an out-of-range argument from the initial
    // value into an error. Arguments within the tolerance are still clamped.
    g_evalConfigs[0].formulaLength = 0x01;  // outside the range is an error
    ExpectCases({{"TBL(1,101)", kFormulaError}, {"TBL(1,100.05)", kFormulaOk, 160.0}}, Eval);
}

// Lookup takes the table number counted from 0, unlike TBL in a formula.
TEST_F(FormulaEvaluatorTest, TableLookupStaysInsideItsRecord) {
    EvalConfig& table = g_evalConfigs[0];
    double out = 0.0;
    // At the top of this range p rounds past the last point.
    table.rangeLow = 521.57f;
    table.rangeHigh = 1480.77f;
    // 28 in the field means 29 steps, so the valid points are 0 to 29, each holding its own index.
    table.kindBits = EvalConfig::kTable | (28 << 2);
    for (unsigned k = 0; k < 30; ++k) table.SetTableValue(k, static_cast<float>(k));
    // Point 30 lies just past the table. NaN spreads through any interpolation that includes it,
    // even with a weight of 0, so reading it would spoil the expected 29.
    table.SetTableValue(30, NAN);
    ASSERT_TRUE(CTableEval::Lookup(0, 1480.77f, out));
    EXPECT_EQ(out, 29.0);
    // More steps than the record holds points: the record's last points.
    table.kindBits = EvalConfig::kTable | (63 << 2);
    for (unsigned k = 0; k < EvalConfig::kTablePointCapacity; ++k) table.SetTableValue(k, 1.0f);
    ASSERT_TRUE(CTableEval::Lookup(0, 1480.77f, out));
    EXPECT_EQ(out, 1.0);
    // An empty range has no steps.
    table.rangeHigh = table.rangeLow;
    EXPECT_FALSE(CTableEval::Lookup(0, 521.57f, out));
}

TEST_F(FormulaEvaluatorTest, TimeLoopModesAndPrograms) {
    g_now.Set(2026, 2, 2, 13, 5, 9, 0, true);
    ExpectCases(
        {
            {"TIM(0)", kFormulaOk, 47109.0},
            {"TIM(1)", kFormulaOk, 9.0},
            {"TIM(2.5)", kFormulaOk, 5.0},
            {"TIM(3.9)", kFormulaOk, 13.0},
            {"TIM(4)", kFormulaError},
            {"TIM(0-0.5)", kFormulaError},
            {"REG(0.5)", kFormulaError},
            {"REG(3000000000)", kFormulaError},
            {"TIM(3000000000)", kFormulaError},
            {"REG(9)", kFormulaError},
            {"CYR(12.9)", kFormulaOk, 0.0},  // program 12, not defined
            {"CYR(13)", kFormulaError},
            {"CYR(0-1)", kFormulaError},
        },
        Eval);
    EXPECT_EQ(Eval("REG(1)").value, GetLoop(0)->GetMode());
    EXPECT_EQ(Eval("REG(8.5)").value, GetLoop(7)->GetMode());
    // Bit 0 marks the program as defined, which lifts the result from 0 to 1.
    g_cyclePrograms[12].flags |= 0x01;
    EXPECT_EQ(Eval("CYR(12.9)").value, 1.0);  // defined, not the current program
}

TEST_F(FormulaEvaluatorTest, OutputOperandsReadTheOutputs) {
    // Bit 0x08 on its own reads as on. With 0x20 beside it, as on output 134 (W9.20), the operand
    // reads 0.
    GetOutput(6)->SetStatus(0x08);
    GetOutput(134)->SetStatus(0x08 | 0x20);  // on time limit reached: not on
    ExpectCases({{"W1.7", kFormulaOk, 1.0}, {"W2.2", kFormulaOk, 1.0}, {"W1.1", kFormulaOk, 0.0},
                 {"W9.20", kFormulaOk, 0.0}},
                Eval);
}

TEST_F(FormulaEvaluatorTest, OverflowStepsOfAPulseInput) {
    // Channel I1.1 counts pulses, totalising, with a step of 10.
    g_hardwareConfig.boardCodes[0] = 21;
    InputConfig& c = g_inputConfigs[0];
    c.flags = 0x20;
    c.spanCorrection = 0x01;
    c.rangeHigh = 100.0f;
    c.SetOvrPulseCount(10);
    // The board code and the channel record have changed, so the objects must be rebuilt before
    // this channel is a pulse input.
    RebuildChannelObjects(true);
    const CChannelRef ref(0, 0);
    auto& pulse = *static_cast<CPulseInput*>(GetInputObject(ref));
    // The cast above is unchecked; this stops the test before the object is used as a pulse input
    // if the rebuild made something else.
    ASSERT_EQ(pulse.GetTypeCode(), kTypePulse);
    pulse.SetStatusFlags(0);
    pulse.CountPulses(ref, 25);
    // Check mode reports the step as available but leaves the total at 25 for the real calls that
    // follow.
    EXPECT_EQ(Eval("OVR(I1.1,1)", true).value, 1.0);  // the check takes nothing
    EXPECT_EQ(pulse.GetTotal(), 25);
    // Each successful call takes one step of 10 from the total: 25, 15, 5. The third finds less
    // than a step and gives 0.
    ExpectCases({{"OVR(I1.1,1)", kFormulaOk, 1.0}, {"OVR(I1.1,1)", kFormulaOk, 1.0}, {"OVR(I1.1,1)", kFormulaOk, 0.0}},
                Eval);
    EXPECT_EQ(pulse.GetTotal(), 5);
    // A negative hold is no hold: the next call takes the next step.
    pulse.CountPulses(ref, 45);  // the counter: 20 more
    ExpectCases({{"OVR(I1.1,0-5)", kFormulaOk, 1.0}, {"OVR(I1.1,0-5)", kFormulaOk, 1.0}, {"OVR(I1.1,0-5)", kFormulaOk, 0.0}},
                Eval);
    // Other channels have no overflow.
    SetB(1, 3.0f);
    ExpectCases({{"OVR(B1,1)", kFormulaOk, 0.0}}, Eval);
}

// Each FRN call in a pass owns one memory bit, chosen by its position in the order of calls, which
// holds the level it saw last. Calls must therefore come in the same order every pass. A second
// argument of 1 asks for the rising edge and 0 for the falling one; the formula puts the first in
// the tens and the second in the units, so a rise gives 10 and a fall 1.
TEST_F(FormulaEvaluatorTest, EdgesByCallPositionWithinAPass) {
    const float levels[] = {0, 1, 1, 0, 1};
    const double rising[] = {0, 1, 0, 0, 1};
    const double falling[] = {0, 0, 0, 1, 0};
    for (int i = 0; i < 5; ++i) {
        SetB(5, 0.0f);
        // The value stays 0 throughout; a two-state channel is read from its active bit.
        Network(5).SetStatusFlags(levels[i] != 0 ? uint32_t{kStatusActive} : 0u);
        // Two calls in one formula: bits 0 and 1.
        const Result r = Pass("FRN(B5,1)*10+FRN(B5,0)");
        ASSERT_EQ(r.code, kFormulaOk);
        EXPECT_EQ(r.value, rising[i] * 10 + falling[i]) << i;
    }
    EXPECT_EQ(g_formulaEdgeIndex, 2);
    // The last level was 1, and both calls have stored it in their own bits.
    EXPECT_EQ(g_formulaEdgeBits[0] & 0x03, 0x03);
    ClearFormulaEdgeMemory();
    EXPECT_EQ(g_formulaEdgeBits[0], 0);
    // After a clear a channel that is already on gives a rising edge.
    EXPECT_EQ(Pass("FRN(B5,1)").value, 1.0);

    // The 1000th call of a pass fails; bits 0-998 are used.
    g_formulaEdgeIndex = 998;
    EXPECT_EQ(Eval("FRN(1,1)").code, kFormulaOk);
    EXPECT_EQ(Eval("FRN(1,1)").code, kFormulaError);
    EXPECT_EQ(Eval("FRN(1,1)").code, kFormulaError);
    // 998 = 124 * 8 + 6, so the last permitted call uses bit 6 of byte 124. Bit 7 would be
    // position 999 and must remain untouched.
    EXPECT_NE(g_formulaEdgeBits[124] & 0x40, 0);
    EXPECT_EQ(g_formulaEdgeBits[124] & 0x80, 0);
    EXPECT_EQ(Pass("FRN(B1+1,1)").code, kFormulaOk);
}

// Check mode tests a formula without depending on live data, so the fault on B1 and the missing
// value of B2 play no part. Errors that follow from the ones still show: 1/(1-1) fails. A table
// lookup gives 1 instead of an interpolated value, but its table number is still verified.
TEST_F(FormulaEvaluatorTest, CheckModeReadsEveryChannelAsOne) {
    Network(1).SetStatusFlags(kStatusOtherFault);
    Network(2).SetStatusFlags(kStatusNoValue);
    ExpectCases(
        {
            {"1/(B1-B2)", kFormulaError},  // both read 1
            {"B1+B2+B5", kFormulaOk, 3.0},
            {"TBL(P1,50)", kFormulaOk, 1.0},
            {"TBL(P2,50)", kFormulaOk, 1.0},  // P2 reads 1: table P1
            {"TBL(3,50)", kFormulaError},
            {"K1+1", kFormulaNoValue},  // a loop operand ends the check as valid
            {"SQR(0-1)+Z1", kFormulaError},
        },
        Eval, true);
}

// The bytes bypass the compiler, so the evaluator alone has to catch truncated elements, operands
// out of range and operators without operands.
TEST_F(FormulaEvaluatorTest, HandMadeCodeNeverReadsPastItsLength) {
    auto run = [](std::vector<uint8_t> code) {
        // Exactly the code's bytes, so that the sanitizer sees any read past them.
        auto bytes = std::make_unique<uint8_t[]>(code.size());
        // An empty vector may return a null pointer from data(), which memcpy must not be given
        // even for zero bytes.
        if (!code.empty()) std::memcpy(bytes.get(), code.data(), code.size());
        double out = 0.0;
        return EvaluateFormula(bytes.get(), static_cast<uint8_t>(code.size()), out, false);
    };
    // The layout matches what the compiler emits: number in bytes 1 to 4, group in bytes 5 to 8.
    auto ref = [](uint32_t group, uint32_t number) {
        std::vector<uint8_t> c(9, 0);
        c[0] = kCodeReference;
        std::memcpy(c.data() + 1, &number, 4);
        std::memcpy(c.data() + 5, &group, 4);
        return c;
    };
    EXPECT_EQ(run({kCodeLiteral, 0, 0}), kFormulaError);
    EXPECT_EQ(run({kCodeReference, 0, 0, 0, 0, 15}), kFormulaError);
    EXPECT_EQ(run({kCodeLiteral, 0, 0, 0xC0, 0x7F}), kFormulaError);  // NaN literal
    EXPECT_EQ(run(ref(26, 0)), kFormulaError);                        // "W10.1"
    EXPECT_EQ(run(ref(25, 20)), kFormulaError);                       // past output 134
    // The numbers within a group start at 0, so 15 is the last channel of group 0 and 16 the first
    // one beyond it.
    EXPECT_EQ(run(ref(0, 16)), kFormulaError);                        // past group 0
    EXPECT_EQ(run(ref(kLoopOperandGroup, 16)), kFormulaError);
    EXPECT_EQ(run({kTokenPlus}), kFormulaError);
    EXPECT_EQ(run({kTokenSin}), kFormulaError);
    EXPECT_EQ(run({}), kFormulaError);
    // A full-length code made only of operators: the first plus already finds nothing to add.
    std::vector<uint8_t> full(160, kTokenPlus);
    EXPECT_EQ(run(full), kFormulaError);
}

}  // namespace
