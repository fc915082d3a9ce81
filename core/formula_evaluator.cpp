/*
 * Walks a formula's byte code from left to right, pushing literals and operands and letting each
 * function or operator replace its arguments with one result. Run makes the round and hands
 * channels, loops and outputs to PushOperand and tokens to ApplyFunction or ApplyOperator; a
 * result other than kFormulaOk ends the evaluation at once. The last reference read is remembered,
 * because OVR and LIM work on the channel itself and not on its value. FRN ties a call to its
 * stored edge bit only by its place in the pass, so formulas have to run in the same order from
 * pass to pass.
 */
#include "core/formula_evaluator.h"

#include <cmath>
#include <cstring>

#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/cycle_programs.h"
#include "core/date_time.h"
#include "core/formula_compiler.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/outputs.h"
#include "core/state_reset.h"

double g_formulaStack[kFormulaStackSize];
uint8_t g_formulaEdgeBits[kFormulaEdgeBytes];
int32_t g_formulaEdgeIndex = 0;

namespace {
const StateReset kStateReset([] {
    Renew(g_formulaStack);
    Renew(g_formulaEdgeBits);
    g_formulaEdgeIndex = 0;
});
}  // namespace

// With all bits zero, a condition that is already true counts as a rising edge at its next FRN
// call. The edge index is left as it is.
void ClearFormulaEdgeMemory() { std::memset(g_formulaEdgeBits, 0, sizeof g_formulaEdgeBits); }

int32_t TruncateToInt32(double x) {
    const double t = std::trunc(x);
    // Truncation comes first, so 2147483647.9 still fits. The negated test also catches NaN, which
    // fails both comparisons, and keeps the cast away from values for which it is undefined.
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(t);
}

namespace {

// Only bits 0-998 are used: the 1000th call of a pass fails.
constexpr int32_t kEdgeLimit = 999;

// NaN compares false and would pass as present, which is why values are tested with isfinite
// before they are pushed.
bool Missing(double v) { return v > kFormulaMissingLimit; }

// One evaluation: the walk over the code and its operands.
class Evaluation {
public:
    // The code is not copied, so the caller's bytes must stay in place until Run returns.
    Evaluation(const uint8_t* code, uint8_t length, bool check) : m_code(code), m_length(length), m_check(check) {}

    uint8_t Run(double& out);

private:
    // kFormulaOk when the operand's value was pushed, else the result.
    uint8_t PushOperand(CChannelRef ref);
    uint8_t PushLoopOperand(uint32_t n);
    uint8_t ApplyFunction(uint8_t f);
    uint8_t ApplyOperator(uint8_t op);

    // Has no bounds check of its own: Run tests the depth before each literal and each operand,
    // and an operand pushes at most one value.
    void Push(double v) { g_formulaStack[m_depth++] = v; }

    const uint8_t* m_code;
    uint8_t m_length;
    bool m_check;
    // Number of values on the stack; the top one is at m_depth - 1.
    unsigned m_depth = 0;
    CChannelRef m_last;  // the last operand read: flat channel 0 before the first
};

// For 2, 3, plus the two literals raise the depth to 2, and ApplyOperator then leaves 5 at depth
// 1, which becomes the result.
uint8_t Evaluation::Run(double& out) {
    // Empty code passes this test, runs no step and fails at the end because nothing is on the
    // stack.
    if (m_length >= kFormulaCodeSize || !m_code) return kFormulaError;
    unsigned pos = 0;
    while (pos < m_length) {
        const uint8_t e = m_code[pos++];
        if (e == kCodeLiteral) {
            // The four bytes must lie inside the code.
            if (m_length - pos < 4 || m_depth >= kFormulaStackSize) return kFormulaError;
            float f;
            // Copied bytewise because the operand can start at any offset in the code, aligned or
            // not.
            std::memcpy(&f, m_code + pos, 4);
            pos += 4;
            if (!std::isfinite(f)) return kFormulaError;
            Push(f);
        } else if (e == kCodeReference) {
            if (m_length - pos < 8) return kFormulaError;
            uint32_t number, group;
            // The number is stored ahead of the group, while the constructor below takes the group
            // first.
            std::memcpy(&number, m_code + pos, 4);
            std::memcpy(&group, m_code + pos + 4, 4);
            pos += 8;
            // Stays in force until the next reference. In LIM with a channel and a literal mask,
            // the mask is on top of the stack but m_last still names the channel.
            m_last = CChannelRef(group, number);
            if (m_depth >= kFormulaStackSize) return kFormulaError;
            const uint8_t r = PushOperand(m_last);
            if (r != kFormulaOk) return r;
        } else if (e < kFunctionTokenCount) {
            const uint8_t r = ApplyFunction(e);
            if (r != kFormulaOk) return r;
        } else {
            const uint8_t r = ApplyOperator(e);
            if (r != kFormulaOk) return r;
        }
    }
    // A complete formula leaves one value. A missing value may travel as far as RPL, MAX or MIN,
    // which can replace it, but it is not accepted as the final result.
    if (m_depth != 1 || Missing(g_formulaStack[0])) return kFormulaError;
    out = g_formulaStack[0];
    return kFormulaOk;
}

uint8_t Evaluation::PushLoopOperand(uint32_t n) {
    // Only K1-K8 (0-7) and Z1-Z8 (8-15) exist.
    if (n > 15) return kFormulaError;
    // Comes after the range test, so a wrong operand number is an error in the check too. The code
    // behind the operand is not examined.
    if (m_check) return kFormulaNoValue;
    // Numbers 3 and 11 both lead to loop index 3, the first for its output and the second for its
    // setpoint.
    const unsigned k = n & 7u;
    CBaseControl* loop = GetLoop(k);
    // Stays missing when the loop is absent or inactive, or when a setpoint is asked of a loop in
    // manual mode. The formula goes on and can put in a substitute with RPL.
    double v = kFormulaMissing;
    if (loop && loop->IsActive()) {
        if (n < 8) v = loop->GetOutputValue();
        else if (loop->GetMode() != kLoopManual) v = loop->GetEffectiveSetpoint();
    } else if (n >= 8 && IsRemoteSetpointAuxiliary(k)) {
        // The setpoint of a loop that only holds its main loop's remote
        // setpoint; a loop output operand has nothing to read there.
        const CBaseControl* main = GetLoop(k & 6u);
        // Clearing the lowest bit gives the even loop of the pair: k = 5 leads to loop index 4.
        if (main && main->GetMode() == kLoopRemote) v = main->GetSetpointSetting();
    }
    Push(std::isfinite(v) ? v : kFormulaMissing);
    return kFormulaOk;
}

uint8_t Evaluation::PushOperand(CChannelRef ref) {
    const uint32_t g = ref.GetGroup();
    const uint32_t n = ref.GetNumber();
    // Loop operands have a group number of their own and are taken out before the channel tests.
    if (g == kLoopOperandGroup) return PushLoopOperand(n);

    if (ref.IsValid()) {
        CAbstractInput* object = GetInputObject(ref);
        if (!object) return kFormulaError;
        // Comes before the status tests, since a table is named here and not read. Channel index 2
        // pushes 3, which TBL turns back into index 2.
        if (g == kCalculatedGroup && g_evalConfigs[n].GetKind() == EvalConfig::kTable) {
            Push(static_cast<double>(n) + 1.0);  // the table number for TBL
            return kFormulaOk;
        }
        if (!m_check) {
            // A channel without a value ends the whole formula, whereas a fault only pushes a
            // missing value that the formula may still replace.
            if (object->TestStatus(kStatusNoValue) || object->IsOff()) return kFormulaNoValue;
            if (object->HasFault()) {
                Push(kFormulaMissing);
                return kFormulaOk;
            }
        }
        if (object->IsAnalog(ref)) {
            // The check puts in 1 so that an expression can be judged whatever the channels read
            // at the moment.
            const double v = m_check ? 1.0 : object->GetValue(ref);
            Push(std::isfinite(v) ? v : kFormulaMissing);
        } else {
            Push(object->IsActive() || m_check ? 1.0 : 0.0);
        }
        return kFormulaOk;
    }

    if (g >= kOutputGroup && g <= kOutputGroup + 8) {
        // W d.n: group d + 16, number n - 1, modules 1-9.
        const uint32_t d = g - 16;
        // Testing n by itself first keeps a huge number from wrapping round in the sum below.
        if (n >= kOutputCount) return kFormulaError;
        const uint32_t index = kOutputModuleOffsets[d - 1] + n;
        const COutput* output = index < kOutputCount ? GetOutput(index) : nullptr;
        if (!output) return kFormulaError;
        // Outputs show their real state in the check as well.
        Push(output->IsOn() ? 1.0 : 0.0);
        return kFormulaOk;
    }
    // A channel beyond its group, an output module that does not exist:
    // nothing is addressed.
    return kFormulaError;
}

// Takes the arguments from the top of the stack and writes the result over the lowest of them. The
// depth changes only at the end, after every error exit.
uint8_t Evaluation::ApplyFunction(uint8_t f) {
    const unsigned argc = kFormulaTokens[f].arguments;
    // The test for an empty stack protects the read below whatever argument count the token table
    // gives.
    if (m_depth == 0 || m_depth < argc) return kFormulaError;
    const double x = g_formulaStack[m_depth - 1];  // the only argument, or b
    const double b = x;
    const double a = argc == 2 ? g_formulaStack[m_depth - 2] : x;
    double r = 0.0;

    switch (f) {
    case kTokenSin:
    case kTokenAbs:
    case kTokenExp:
    case kTokenTrc:
    case kTokenInt:
    case kTokenCos:
    case kTokenTan:
    case kTokenSgn:
        if (Missing(x)) return kFormulaError;
        switch (f) {
        case kTokenSin: r = std::sin(x); break;
        case kTokenAbs: r = std::fabs(x); break;
        case kTokenExp: r = std::exp(x); break;
        // Whole numbers are limited to 32 bits: 3e9 gives -2147483648.
        case kTokenTrc: r = TruncateToInt32(x); break;
        // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        case kTokenInt: r = TruncateToInt32(x < 0 ? x - 0.5 : x + 0.5); break;
        case kTokenCos: r = std::cos(x); break;
        case kTokenTan: r = std::tan(x); break;
        default: r = x < 0 ? -1.0 : x > 0 ? 1.0 : 0.0; break;
        }
        break;
    case kTokenSqr:
        if (Missing(x) || x < 0) return kFormulaError;
        r = std::sqrt(x);
        break;
    case kTokenLn:
    case kTokenLog:
        // 0 has no logarithm either.
        if (Missing(x) || x <= 0) return kFormulaError;
        r = f == kTokenLn ? std::log(x) : std::log10(x);
        break;
    case kTokenOvr: {
        if (!m_last.IsValid()) return kFormulaError;
        CAbstractInput* object = GetInputObject(m_last);
        if (object && object->GetTypeCode() == kTypePulse) {
            // A hold count below zero would never run out.
            int32_t k = TruncateToInt32(b + 0.1);
            if (k < 0) k = 0;
            // The check does not call TakeOverflow, so trying out an expression leaves the live
            // input alone. An input that is not a pulse input gives 0.
            r = m_check ? 1.0 : static_cast<CPulseInput*>(object)->TakeOverflow(m_last, k);
        }
        break;
    }
    case kTokenFrn: {
        if (Missing(a) || Missing(b)) return kFormulaError;
        const int32_t i = g_formulaEdgeIndex;
        if (i < 0 || i >= kEdgeLimit) {
            // Leaves the index past the limit, so the later FRN calls of the same pass fail too.
            g_formulaEdgeIndex = kEdgeLimit + 1;
            return kFormulaError;
        }
        g_formulaEdgeIndex = i + 1;
        // Call 10 uses byte 1 and bit 2, mask 4.
        uint8_t& byte = g_formulaEdgeBits[i / 8];
        const uint8_t bit = static_cast<uint8_t>(1u << (i % 8));
        const bool old = (byte & bit) != 0;
        const bool now = a != 0.0;
        const bool level = b != 0.0;
        // Gives 1 only in the call that sees the change: a nonzero b asks for the rising edge, a
        // zero b for the falling one. The stored bit follows a in both directions, or the next
        // edge would be missed.
        if (old != now) {
            r = now == level ? 1.0 : 0.0;
            byte = static_cast<uint8_t>(now ? byte | bit : byte & ~bit);
        }
        break;
    }
    case kTokenLim: {
        if (!m_last.IsValid()) return kFormulaError;
        const CAbstractInput* object = GetInputObject(m_last);
        if (!object) return kFormulaError;
        unsigned state = 0;
        // Tested first because a channel with a fault is marked active as well.
        if (object->HasFault()) {
            state = 16;
        } else if (object->IsActive()) {
            const bool high = object->IsHighAlarm();
            const bool outer = object->IsOuterAlarm();
            // One bit for each state: 1 outer low, 2 low, 4 high, 8 outer high, 16 fault. Mask 12
            // thus answers 1 for either high alarm.
            state = high ? (outer ? 8 : 4) : (outer ? 1 : 2);
        }
        // A missing mask becomes -2147483648, which shares no bit with the states and gives 0.
        const uint32_t mask = static_cast<uint32_t>(TruncateToInt32(b + 0.1));
        r = (state & mask) != 0 ? 1.0 : 0.0;
        break;
    }
    case kTokenMax:
    case kTokenMin:
        if (Missing(a) && Missing(b)) return kFormulaError;
        // One missing argument is passed over and the other one is the result.
        if (Missing(a)) r = b;
        else if (Missing(b)) r = a;
        else r = f == kTokenMax ? (a > b ? a : b) : (a < b ? a : b);
        break;
    case kTokenPwr:
        if (Missing(a) || Missing(b)) return kFormulaError;
        r = std::pow(a, b);
        break;
    case kTokenTbl: {
        if (Missing(a) || Missing(b)) return kFormulaError;
        // Table numbers count from 1: 3 - 0.9 = 2.1 gives index 2.
        const uint8_t index = static_cast<uint8_t>(TruncateToInt32(a - 0.9));
        if (index >= kEvalConfigCount) return kFormulaError;
        if (m_check) {
            // The check goes by the settings record; a real run also needs the live object to be a
            // table, which it becomes when RebuildChannelObjects replaces it.
            if (g_evalConfigs[index].GetKind() != EvalConfig::kTable) return kFormulaError;
            r = 1.0;
        } else {
            const CEval* table = GetEvaluatorObject(index);
            if (!table || table->GetEvalKind() != EvalConfig::kTable) return kFormulaError;
            if (!CTableEval::Lookup(index, static_cast<float>(b), r)) return kFormulaError;
        }
        break;
    }
    case kTokenCyr: {
        const int32_t p = TruncateToInt32(x);
        if (p < 0 || p >= CCycleControl::kProgramCount) return kFormulaError;
        // Codes are 0 disabled, 1 enabled but not under way, 2 running and 3 paused. Pause is
        // tested before running, so it wins if both are reported.
        if (!g_cyclePrograms[p].IsEnabled()) r = 0.0;
        else if (p != g_cycleControl.GetCurrentProgram()) r = 1.0;
        else if (g_cycleControl.IsPaused()) r = 3.0;
        else if (g_cycleControl.IsRunning()) r = 2.0;
        else r = 1.0;
        break;
    }
    case kTokenRpl:
        if (Missing(b)) return kFormulaError;
        // A faulty channel pushed as kFormulaMissing is replaced by b here, so only b has to be
        // present.
        r = a >= kFormulaMissing ? b : a;
        break;
    case kTokenEq:
    case kTokenNeq:
    case kTokenGte:
    case kTokenLte:
    case kTokenGt:
    case kTokenLt: {
        if (Missing(a) || Missing(b)) return kFormulaError;
        // With a = 1.0000005 and b = 1 the two count as equal: EQ and GTE give 1, GT gives 0.
        constexpr double e = 1e-6;
        bool c = false;
        switch (f) {
        case kTokenEq: c = std::fabs(a - b) < e; break;
        case kTokenNeq: c = std::fabs(a - b) > e; break;
        case kTokenGte: c = a > b - e; break;
        case kTokenLte: c = a < b + e; break;
        case kTokenGt: c = a > b + e; break;
        default: c = a < b - e; break;
        }
        r = c ? 1.0 : 0.0;
        break;
    }
    case kTokenTim: {
        // The selector is the whole part: TIM(3.9) is the hour.
        if (x < 0 || x >= 4) return kFormulaError;
        const int32_t k = TruncateToInt32(x);
        const double hour = g_now.GetHour(), minute = g_now.GetMinute(), second = g_now.GetSecond();
        // At 01:02:03 selector 0 gives 3600 + 120 + 3 = 3723.
        r = k == 0 ? hour * 3600 + minute * 60 + second : k == 1 ? second : k == 2 ? minute : hour;
        break;
    }
    case kTokenReg: {
        // The whole part picks the loop: REG(8.5) is loop 7.
        if (x < 1 || x >= 9) return kFormulaError;
        const int32_t k = TruncateToInt32(x);
        const CBaseControl* loop = GetLoop(static_cast<unsigned>(k - 1));
        r = loop ? loop->GetMode() : 0.0;
        break;
    }
    default:
        return kFormulaError;
    }

    // Nothing that is not a number goes on: NaN and infinities (LN of a tiny
    // number, PWR of a negative base, EXP overflow) are errors.
    if (!std::isfinite(r)) return kFormulaError;
    // One argument leaves the depth as it was, two lower it by one.
    m_depth -= argc - 1;
    g_formulaStack[m_depth - 1] = r;
    return kFormulaOk;
}

uint8_t Evaluation::ApplyOperator(uint8_t op) {
    if (m_depth < 2) return kFormulaError;
    const double a = g_formulaStack[m_depth - 2];
    const double b = g_formulaStack[m_depth - 1];
    if (Missing(a) || Missing(b)) return kFormulaError;
    double r = a;
    switch (op) {
    case kTokenPlus: r = a + b; break;
    case kTokenMinus: r = a - b; break;
    case kTokenTimes: r = a * b; break;
    case kTokenDivide:
        // Divisors of 1e-5 or less in size count as zero.
        if (!(std::fabs(b) > 1e-5)) return kFormulaError;
        r = a / b;
        break;
    default: break;  // an open parenthesis left in the code keeps a
    }
    if (!std::isfinite(r)) return kFormulaError;
    --m_depth;
    g_formulaStack[m_depth - 1] = r;
    return kFormulaOk;
}

}  // namespace

uint8_t EvaluateFormula(const uint8_t* code, uint8_t length, double& out, bool check) {
    // A new object starts at depth 0, so values left on the shared stack by an earlier failed
    // formula do no harm.
    Evaluation evaluation(code, length, check);
    return evaluation.Run(out);
}
