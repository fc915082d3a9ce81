/*
 * Translates infix formula tokens into postfix byte code with an operator stack. Compile gathers
 * function and operand tokens in m_name until an operator, parenthesis, comma or the end flushes
 * them. Operands go straight to m_code, while operators and functions wait in m_operators until
 * something of equal or lower priority, a closing parenthesis or the end releases them: 2+3*4
 * becomes 2 3 4 * +. m_arguments holds, for each open function, how many arguments are still due.
 * The first error is kept in m_error and stops further output.
 */
#include "core/formula_compiler.h"

#include <cstring>

#include "core/parse_decimal.h"
#include "core/state_reset.h"

// Indexed by token value, so the order must match FormulaToken. Parentheses have priority 0, below
// each operator, so an incoming operator does not pop past an open one; functions have the highest
// priority and leave before any operator that follows them.
const FormulaTokenInfo kFormulaTokens[35] = {
    {"SIN", 30, 1}, {"OVR", 30, 2}, {"FRN", 30, 2}, {"ABS", 30, 1}, {"SQR", 30, 1}, {"LN ", 30, 1},
    {"LIM", 30, 2}, {"EXP", 30, 1}, {"TRC", 30, 1}, {"INT", 30, 1}, {"MAX", 30, 2}, {"MIN", 30, 2},
    {"PWR", 30, 2}, {"TBL", 30, 2}, {"COS", 30, 1}, {"TAN", 30, 1}, {"LOG", 30, 1}, {"CYR", 30, 1},
    {"RPL", 30, 2}, {"SGN", 30, 1}, {"EQ ", 30, 2}, {"NEQ", 30, 2}, {"GTE", 30, 2}, {"LTE", 30, 2},
    {"GT ", 30, 2}, {"LT ", 30, 2}, {"TIM", 30, 1}, {"REG", 30, 1}, {"(", 0, 1},     {")", 0, 1},
    {"+", 10, 2},   {"-", 10, 2},   {"*", 20, 2},   {"/", 20, 2},   {",", 20, 2},
};

// Indexed by token minus kTokenDigit0, so the order here must follow the token values too.
const char kOperandChars[18] = "0123456789IPBWKZ.";

FormulaProgram g_formulaPrograms[kEvalConfigCount];

namespace {
const StateReset kStateReset([] { Renew(g_formulaPrograms); });
}  // namespace

namespace {

bool IsFunction(uint8_t t) { return t < kFunctionTokenCount; }
bool IsOperandChar(uint8_t t) { return t >= kTokenDigit0 && t <= kTokenPoint; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The whole number at p, saturating well above any valid operand number;
// p is left on the first character after the digits.
uint32_t ReadWhole(const char*& p) {
    uint32_t v = 0;
    for (; IsDigit(*p); ++p) {
        // Growth stops once seven digits are reached, so v is at most 9999999 and cannot wrap
        // round into a valid number.
        if (v < 1000000) v = v * 10 + static_cast<uint32_t>(*p - '0');
    }
    return v;
}

// The group of module code m of an I operand, or -1.
int ModuleGroup(uint32_t m) {
    // The module codes have gaps but the groups do not: 1-4 give 0-3, 11-15 give 4-8, 21-23 give
    // 9-11 and 31-33 give 12-14.
    if (m >= 1 && m <= 4) return static_cast<int>(m) - 1;
    if (m >= 11 && m <= 15) return static_cast<int>(m) - 7;
    if (m >= 21 && m <= 23) return static_cast<int>(m) - 12;
    if (m >= 31 && m <= 33) return static_cast<int>(m) - 19;
    return -1;
}

}  // namespace

CFormulaCompiler::CFormulaCompiler() {
    std::memset(m_name, 0, sizeof m_name);
    std::memset(m_operators, 0, sizeof m_operators);
    std::memset(m_arguments, 0, sizeof m_arguments);
    std::memset(m_code, 0, sizeof m_code);
}

uint8_t CFormulaCompiler::PriorityOf(uint8_t entry) {
    // Above * and / (20) and below the functions (30), so in 2*-3 the sign does not release the
    // waiting multiplication: the code is 2 0 3 - *.
    if (entry == kUnaryMinus) return 25;
    return entry < 35 ? kFormulaTokens[entry].priority : 0;
}

bool CFormulaCompiler::IsFunctionEntry(unsigned position) const {
    return position < m_operatorCount && IsFunction(m_operators[position]);
}

bool CFormulaCompiler::Compile(const uint8_t* source, unsigned length) {
    // Everything anew, so that one object can compile more than once.
    m_nameLength = 0;
    m_operatorCount = 0;
    m_argumentCount = 0;
    m_codeLength = 0;
    m_error = kNoError;
    m_inFunctionArguments = false;
    m_lastOperandWasChannel = false;
    m_afterOperator = false;
    m_operandAllowed = true;
    if (!source) length = 0;

    for (unsigned i = 0; i < length && m_error == kNoError; ++i) {
        const uint8_t t = source[i];
        // A blank does not flush the name, so digits on both sides of it still form one number.
        if (t >= kTokenBlank) continue;

        if (IsFunction(t) || IsOperandChar(t)) {
            if (m_nameLength >= kNameSize) {
                m_error = kSyntax;
                break;
            }
            m_name[m_nameLength++] = t;
            m_afterOperator = false;
            continue;
        }

        switch (t) {
        case kTokenOpen: {
            m_lastOperandWasChannel = false;
            // Must be false before the flush: with no name pending, FlushName would otherwise
            // supply a literal 0 in front of the parenthesis. It stays false until
            // PushWithPriority has done its own flush below.
            m_operandAllowed = false;
            if (FlushName() == Name::kFunction) {
                const uint8_t f = m_pendingFunction;
                if (m_argumentCount >= kArgumentStackSize) {
                    m_error = kOverflow;
                    break;
                }
                // MAX enters 2 here. Each comma takes one off, and the closing parenthesis must
                // find exactly 1 left.
                m_arguments[m_argumentCount++] = kFormulaTokens[f].arguments;
                m_inFunctionArguments = true;
                PushWithPriority(f);
            } else {
                // An operand standing right before the parenthesis is dropped.
                m_inFunctionArguments = false;
            }
            PushOperator(kTokenOpen);
            // Inside the parenthesis a leading sign may again take an implied 0.
            m_operandAllowed = true;
            m_afterOperator = false;
            break;
        }
        case kTokenClose:
            m_lastOperandWasChannel = false;
            m_operandAllowed = false;
            CloseParenthesis(false);
            m_afterOperator = false;
            break;
        case kTokenComma: {
            m_operandAllowed = false;
            // A comma needs a function around it with at least two arguments still due. In
            // MAX(1,2,3) the first comma lowers the count from 2 to 1, so the second one is
            // refused.
            if (!m_inFunctionArguments || m_argumentCount == 0 || m_arguments[m_argumentCount - 1] <= 1) {
                m_error = kSyntax;
                break;
            }
            CloseParenthesis(true);
            if (m_error != kNoError) break;
            // The function is the entry beneath its open parenthesis.
            const bool lim = m_operatorCount >= 2 && m_operators[m_operatorCount - 2] == kTokenLim;
            uint8_t& count = m_arguments[m_argumentCount - 1];
            if (lim && count == kFormulaTokens[kTokenLim].arguments && !m_lastOperandWasChannel) {
                m_error = kSyntax;
                break;
            }
            --count;
            m_lastOperandWasChannel = false;
            m_operandAllowed = true;
            m_afterOperator = false;
            break;
        }
        default:  // 30-33
            if (m_afterOperator && m_nameLength == 0 && (t == kTokenMinus || t == kTokenPlus)) {
                // A sign right after an operator belongs to the operand that
                // follows: 2*-3 is 2 * (0 - 3), and a plus sign is nothing.
                if (t == kTokenMinus) {
                    m_pendingLiteral = 0.0f;
                    Emit(Name::kLiteral);
                    while (m_error == kNoError && m_operatorCount > 0 &&
                           PriorityOf(m_operators[m_operatorCount - 1]) >= PriorityOf(kUnaryMinus))
                        PopToOutput();
                    PushOperator(kUnaryMinus);
                }
                break;
            }
            PushWithPriority(t);
            m_afterOperator = true;
            break;
        }
    }

    if (m_error == kNoError) {
        // Without this an empty formula would flush as an implied 0 and count as valid code; as it
        // is, the code stays empty and Compile returns false.
        m_operandAllowed = false;
        Emit(FlushName());
        while (m_error == kNoError && m_operatorCount > 0) PopToOutput();
    }
    return m_error == kNoError && m_codeLength > 0;
}

// Ends the name being gathered and leaves its value in the m_pending field that fits the result.
// The caller must use that value before the next flush overwrites it.
CFormulaCompiler::Name CFormulaCompiler::FlushName() {
    if (m_nameLength > 0) {
        const Name r = Classify();
        m_nameLength = 0;
        return r;
    }
    if (m_operandAllowed) {
        // A leading sign, as in -5 or (-P1), subtracts from 0.
        m_pendingLiteral = 0.0f;
        return Name::kLiteral;
    }
    return Name::kNone;
}

CFormulaCompiler::Name CFormulaCompiler::Classify() {
    m_lastOperandWasChannel = false;
    // The first token decides: a function takes the whole name, and any operand characters after
    // it are ignored.
    if (IsFunction(m_name[0])) {
        m_pendingFunction = m_name[0];
        return Name::kFunction;
    }
    // The name as characters; a function token inside it ends the text.
    char text[kNameSize + 1];
    unsigned n = 0;
    for (; n < m_nameLength && IsOperandChar(m_name[n]); ++n) text[n] = kOperandChars[m_name[n] - kTokenDigit0];
    text[n] = '\0';
    // The point sorts below the digits and the letters sort above them, so this test also takes .5
    // as a number.
    if (text[0] <= '9') {
        m_pendingLiteral = static_cast<float>(ParseDecimal(text));
        return Name::kLiteral;
    }
    return ParseOperand(text[0], text + 1) ? Name::kReference : Name::kNone;
}

bool CFormulaCompiler::ParseOperand(char letter, const char* digits) {
    const char* p = digits;
    const uint32_t first = ReadWhole(p);
    uint32_t second = 0;
    if (letter == 'I' || letter == 'W') {
        if (*p != '.') return false;
        ++p;
        second = ReadWhole(p);
        // Numbers count from 1; refusing 0 keeps second - 1 below from wrapping round.
        if (second < 1) return false;
    }
    switch (letter) {
    case 'P':
        if (first < 1 || first > kEvalConfigCount) return false;
        m_pendingReference = CChannelRef(kCalculatedGroup, first - 1);
        m_lastOperandWasChannel = true;
        return true;
    case 'B':
        if (first < 1 || first > 128) return false;
        m_pendingReference = CChannelRef(kExternalGroup, first - 1);
        m_lastOperandWasChannel = true;
        return true;
    case 'I': {
        const int g = ModuleGroup(first);
        if (g < 0) return false;
        const CChannelRef ref(static_cast<uint32_t>(g), second - 1);
        // A channel beyond its group addresses nothing: left out like any
        // other operand out of range.
        if (!ref.IsValid()) return false;
        // I11.3 ends up as group 4, number 2.
        m_pendingReference = ref;
        m_lastOperandWasChannel = true;
        return true;
    }
    case 'W':
        // Only modules 1-9 exist; a larger module number would alias other
        // operand groups (W224.1 is the group of the loop operands).
        if (first < 1 || first > 9) return false;
        // The limit is checked on the flat output index, but the reference keeps module and
        // position: W2.3 is checked as 5 + 2 = 7 and stored as group 18, number 2.
        if (kOutputModuleOffsets[first - 1] + (second - 1) >= static_cast<unsigned>(kFlatOutputCount)) return false;
        m_pendingReference = CChannelRef(first + 16, second - 1);
        return true;
    case 'K':
    case 'Z':
        if (first < 1 || first > 8) return false;
        // K and Z share one group: K3 is number 2, Z3 is number 10.
        m_pendingReference = CChannelRef(kLoopOperandGroup, letter == 'K' ? first - 1 : first + 7);
        return true;
    default:
        return false;
    }
}

void CFormulaCompiler::EmitByte(uint8_t b) {
    // After an error nothing more is written, so callers may go on emitting and test m_error
    // later.
    if (m_error != kNoError) return;
    if (m_codeLength >= kFormulaCodeSize) {
        m_error = kOverflow;
        return;
    }
    m_code[m_codeLength++] = b;
}

void CFormulaCompiler::Emit(Name what) {
    if (what == Name::kNone || m_error != kNoError) return;
    switch (what) {
    case Name::kFunction:
        EmitByte(m_pendingFunction);
        return;
    case Name::kLiteral:
        EmitByte(kCodeLiteral);
        if (m_error != kNoError) return;
        // The marker byte is already written here. On overflow it stays behind without its value,
        // which does no harm because Compile then returns false.
        if (m_codeLength >= kFormulaCodeSize - 4) {
            m_error = kOverflow;
            return;
        }
        // Copied as raw bytes because the position in m_code need not be aligned for a float; a
        // reader has to fetch it the same way.
        std::memcpy(m_code + m_codeLength, &m_pendingLiteral, 4);
        m_codeLength += 4;
        return;
    case Name::kReference: {
        EmitByte(kCodeReference);
        if (m_error != kNoError) return;
        if (m_codeLength >= kFormulaCodeSize - 8) {
            m_error = kOverflow;
            return;
        }
        const uint32_t number = m_pendingReference.GetNumber();
        const uint32_t group = m_pendingReference.GetGroup();
        std::memcpy(m_code + m_codeLength, &number, 4);
        std::memcpy(m_code + m_codeLength + 4, &group, 4);
        m_codeLength += 8;
        return;
    }
    case Name::kNone:
        return;
    }
}

void CFormulaCompiler::PushOperator(uint8_t entry) {
    if (m_error != kNoError) return;
    if (m_operatorCount >= kOperatorStackSize) {
        m_error = kOverflow;
        return;
    }
    m_operators[m_operatorCount++] = entry;
}

void CFormulaCompiler::PushWithPriority(uint8_t entry) {
    // The operand to the left has to reach the code before the operators it completes. Popping on
    // equal priority makes the operators group from the left: 8-3-2 becomes 8 3 - 2 -.
    Emit(FlushName());
    const uint8_t priority = PriorityOf(entry);
    while (m_error == kNoError && m_operatorCount > 0 && PriorityOf(m_operators[m_operatorCount - 1]) >= priority)
        PopToOutput();
    PushOperator(entry);
}

void CFormulaCompiler::PopToOutput() {
    // The stack must not be empty here; the callers check the count first.
    const uint8_t entry = m_operators[--m_operatorCount];
    EmitByte(entry == kUnaryMinus ? static_cast<uint8_t>(kTokenMinus) : entry);
}

// Finishes the expression back to the nearest open parenthesis. For a comma the parenthesis stays
// on the stack to enclose the next argument; for a closing one it is removed and the argument
// count of its function is settled.
void CFormulaCompiler::CloseParenthesis(bool separator) {
    Emit(FlushName());
    while (m_error == kNoError) {
        if (m_operatorCount == 0) {
            m_error = kSyntax;
            return;
        }
        if (m_operators[m_operatorCount - 1] == kTokenOpen) break;
        PopToOutput();
    }
    if (m_error != kNoError || separator) return;

    --m_operatorCount;  // the open parenthesis
    if (m_operatorCount == 0) {
        m_inFunctionArguments = false;
        return;
    }
    if (IsFunctionEntry(m_operatorCount - 1)) {
        // Exactly one argument may be due, the one just finished. MAX(1) arrives with 2 and is
        // refused.
        if (!m_inFunctionArguments || m_argumentCount == 0 || m_arguments[m_argumentCount - 1] != 1) {
            m_error = kSyntax;
            return;
        }
        --m_argumentCount;
        m_inFunctionArguments = false;
        // The function stays and leaves the stack by priority or at the end.
    }
    // Restores the state of the enclosing level: after SIN(1) in MAX(SIN(1),2) the flag is true
    // again, so the comma is accepted.
    UpdateInFunctionArguments();
}

void CFormulaCompiler::UpdateInFunctionArguments() {
    for (unsigned i = m_operatorCount; i-- > 0;) {
        if (m_operators[i] != kTokenOpen) continue;
        // The innermost open parenthesis belongs to a function if a function entry lies directly
        // beneath it. At position 0 nothing lies beneath, and i - 1 would wrap round.
        m_inFunctionArguments = i > 0 && IsFunctionEntry(i - 1);
        return;
    }
}
