#pragma once
// The formula compiler: an evaluated channel's token string (one byte per
// token, as the formula editor stores it) into postfix byte code by operator
// precedence. The byte code runs on the evaluator of core/formula_evaluator.h.
#include <cstdint>

#include "core/channel_ref.h"
#include "core/config_records.h"

// Source tokens.
enum FormulaToken : uint8_t {
    kTokenSin = 0,
    kTokenOvr = 1,
    kTokenFrn = 2,
    kTokenAbs = 3,
    kTokenSqr = 4,
    kTokenLn = 5,
    kTokenLim = 6,
    kTokenExp = 7,
    kTokenTrc = 8,
    kTokenInt = 9,
    kTokenMax = 10,
    kTokenMin = 11,
    kTokenPwr = 12,
    kTokenTbl = 13,
    kTokenCos = 14,
    kTokenTan = 15,
    kTokenLog = 16,
    kTokenCyr = 17,
    kTokenRpl = 18,
    kTokenSgn = 19,
    kTokenEq = 20,
    kTokenNeq = 21,
    kTokenGte = 22,
    kTokenLte = 23,
    kTokenGt = 24,
    kTokenLt = 25,
    kTokenTim = 26,
    kTokenReg = 27,
    kTokenOpen = 28,
    kTokenClose = 29,
    kTokenPlus = 30,
    kTokenMinus = 31,
    kTokenTimes = 32,
    kTokenDivide = 33,
    kTokenComma = 34,
    kTokenDigit0 = 35,  // 35-44: '0'-'9'
    kTokenLetterI = 45,
    kTokenLetterP = 46,
    kTokenLetterB = 47,
    kTokenLetterW = 48,
    kTokenLetterK = 49,
    kTokenLetterZ = 50,
    kTokenPoint = 51,
    kTokenBlank = 52,  // and above: ignored
};

inline constexpr uint8_t kFunctionTokenCount = 28;

// Code elements besides the functions (0-27) and the operators (30-33).
inline constexpr uint8_t kCodeLiteral = 36;    // + 4 bytes f32
inline constexpr uint8_t kCodeReference = 37;  // + 8 bytes: u32 number, u32 group
// Group of the loop operands: K1-K8 numbers 0-7, Z1-Z8 numbers 8-15.
inline constexpr uint32_t kLoopOperandGroup = 240;

struct FormulaTokenInfo {
    char name[4];  // blank-padded to 3 characters, as the editor shows it
    uint8_t priority;
    uint8_t arguments;
};
// Tokens 0-34.
extern const FormulaTokenInfo kFormulaTokens[35];
// The characters of tokens 35-51.
extern const char kOperandChars[18];

inline constexpr unsigned kFormulaCodeSize = 160;

// W d.n operands: the output index is the first output of module d (1-9)
// plus n - 1, as the output labels W1.01-W9.20 count them.
inline constexpr unsigned kOutputModuleOffsets[9] = {0, 5, 15, 25, 35, 55, 75, 95, 115};

// The compiled formula of each evaluated channel (memory only).
extern FormulaProgram g_formulaPrograms[kEvalConfigCount];

class CFormulaCompiler {
public:
    enum Error : uint8_t { kNoError = 0, kOverflow = 1, kSyntax = 2 };

    CFormulaCompiler();

    // True when the code is complete, error-free and not empty. A formula
    // that does not fit or does not parse is refused whole.
    bool Compile(const uint8_t* source, unsigned length);
    const uint8_t* GetCode() const { return m_code; }
    uint8_t GetCodeLength() const { return m_codeLength; }
    uint8_t GetError() const { return m_error; }

private:
    // What a flushed name yielded.
    enum class Name : uint8_t { kNone, kFunction, kLiteral, kReference };

    static constexpr unsigned kNameSize = 19;
    static constexpr unsigned kOperatorStackSize = 320;
    static constexpr unsigned kArgumentStackSize = 34;
    // An operator stack entry for a sign after an operator: it binds to the
    // operand that follows and leaves the stack as a subtraction.
    static constexpr uint8_t kUnaryMinus = 0xFF;

    Name FlushName();
    Name Classify();
    bool ParseOperand(char letter, const char* digits);
    void Emit(Name what);
    void EmitByte(uint8_t b);
    void PushWithPriority(uint8_t entry);
    void PushOperator(uint8_t entry);
    void PopToOutput();
    void CloseParenthesis(bool separator);
    bool IsFunctionEntry(unsigned position) const;
    void UpdateInFunctionArguments();
    static uint8_t PriorityOf(uint8_t entry);

    uint8_t m_name[kNameSize];
    unsigned m_nameLength = 0;
    uint8_t m_operators[kOperatorStackSize];
    unsigned m_operatorCount = 0;
    uint8_t m_arguments[kArgumentStackSize];
    unsigned m_argumentCount = 0;
    uint8_t m_code[kFormulaCodeSize];
    uint8_t m_codeLength = 0;
    uint8_t m_error = kNoError;
    uint8_t m_pendingFunction = 0;
    float m_pendingLiteral = 0.0f;
    CChannelRef m_pendingReference;
    bool m_inFunctionArguments = false;
    bool m_operandAllowed = false;
    bool m_lastOperandWasChannel = false;
    bool m_afterOperator = false;
};
