// The object side of the evaluated channels P1-P24: initialisation, faults,
// the value path, formulas, setpoint profiles and lookup tables.
#include <cmath>
#include <cstring>

#include "core/annunciator.h"
#include "core/event_journal.h"
#include "core/formula_compiler.h"
#include "core/formula_evaluator.h"
#include "core/input_channels.h"

namespace {

// A target that is no number holds the value where it is.
double TargetOf(const ProfilePoint& p, double current) {
    return std::isfinite(p.target) ? static_cast<double>(p.target) : current;
}

}  // namespace

uint8_t* CEval::GetConfig(CChannelRef ref) const {
    EvalConfig* config = GetEvalConfig(ref.GetNumber());
    return config ? reinterpret_cast<uint8_t*>(config) : nullptr;
}

void CEval::Init(bool changed, CChannelRef ref) {
    CAnalogInput::Init(changed, ref);
    const EvalConfig* config = GetEvalConfig(ref.GetNumber());
    // The value is reseeded only when the configuration changed; otherwise the channel keeps what
    // it had.
    if (changed && config) {
        const float initial = config->GetInitialValue();
        m_value = std::isfinite(initial) ? initial : 0.0;
    }
    m_status.Clear(kStatusNoValue);
}

void CEval::SetFault(CChannelRef ref, bool isBreak) {
    const uint32_t bit = isBreak ? kStatusSensorFault : kStatusOtherFault;
    // Tested before the bit goes in, so only the first fault of several calls BeginFault; setting
    // first would make the test always fail.
    if (!m_status.Test(kStatusFaultMask)) BeginFault(ref);
    m_status.Set(bit | kStatusActive);
}

void CEval::ClearFault(CChannelRef ref, bool isBreak) {
    const uint32_t bit = isBreak ? kStatusSensorFault : kStatusOtherFault;
    if (m_status.Test(bit)) {
        m_status.Clear(bit);
        // The no-value bit is left out of the test because it is cleared below anyway and must not
        // hold back the end of the fault.
        if (!m_status.Test(kStatusFaultMask & ~kStatusNoValue)) EndFault(ref);
    }
    m_status.Clear(kStatusNoValue);
}

// The raw argument is ignored: Compute of the derived class puts the new value into m_value, which
// is then limited to the range and handed to StoreValue. An evaluation fault or a missing value
// ends the pass before anything is stored.
void CEval::Convert(float, CChannelRef ref) {
    Compute(ref);
    if (m_status.Test(kStatusOtherFault | kStatusNoValue)) return;
    const EvalConfig* config = GetEvalConfig(ref.GetNumber());
    if (!config) return;
    const double lo = config->GetRangeLow();
    const double hi = config->GetRangeHigh();
    const double h = m_hysteresis;
    double value = m_value;
    bool outOfRange = false;
    if (value > hi) {
        // Clamping starts at the limit, but the flag needs a margin of 0.01 of the hysteresis.
        // With hi 100 and h 2, 100.01 is stored as 100 unflagged, while 100.03 is stored as 100
        // and flagged.
        outOfRange = value > hi + 0.01 * h;
        value = hi;
    } else if (value < lo) {
        outOfRange = value < lo - 0.01 * h;
        value = lo;
    }
    StoreValue(value, ref, outOfRange, false, true);
}

bool CEval::IsSettable(CChannelRef) const { return false; }
void CEval::SetValue(double, CChannelRef) {}
bool CEval::EvaluateInto(CChannelRef, double&) { return false; }

void CFormulaEval::Init(bool changed, CChannelRef ref) {
    CEval::Init(changed, ref);
    const unsigned n = ref.GetNumber();
    const EvalConfig* config = GetEvalConfig(n);
    if (!config) return;
    FormulaProgram& program = g_formulaPrograms[n];
    unsigned length = config->GetFormulaLength();
    if (length > EvalConfig::kTokenCapacity) length = EvalConfig::kTokenCapacity;
    CFormulaCompiler compiler;
    if (compiler.Compile(config->GetFormulaTokens(), length)) {
        std::memcpy(program.code, compiler.GetCode(), compiler.GetCodeLength());
        program.length = compiler.GetCodeLength();
    } else {
        // Length 0 marks a formula that did not compile: Compute turns it into a fault, and
        // IsSettable and EvaluateInto return false.
        program.length = 0;
    }
}

void CFormulaEval::Compute(CChannelRef ref) {
    const EvalConfig* config = GetEvalConfig(ref.GetNumber());
    if (!config || !config->IsEnabled()) return;
    const bool faulted = m_status.Test(kStatusOtherFault);
    // Both bits are down while the formula is evaluated; the earlier fault is remembered in
    // faulted. Restoring it afterwards also lets SetFault see a continuing fault, so BeginFault is
    // not repeated on every pass.
    m_status.Clear(kStatusOtherFault | kStatusNoValue);
    const FormulaProgram& program = g_formulaPrograms[ref.GetNumber()];
    // Preset to the error code, so an empty program ends in SetFault without being evaluated.
    uint8_t r = kFormulaError;
    if (program.length != 0) r = EvaluateFormula(program.code, program.length, m_value, false);
    // Set again, so that ClearFault notices the end of the fault.
    if (faulted) m_status.Set(kStatusOtherFault);
    if (r == kFormulaNoValue) m_status.Set(kStatusNoValue);
    else if (r == kFormulaOk) ClearFault(ref, false);
    else SetFault(ref, false);
}

// True only for a formula that is nothing but a reference to its own channel: one code byte, four
// bytes of number and four of group, 9 in all. The fields lie at odd offsets, hence memcpy.
bool CFormulaEval::IsSettable(CChannelRef ref) const {
    const unsigned n = ref.GetNumber();
    if (n >= kEvalConfigCount) return false;
    const FormulaProgram& program = g_formulaPrograms[n];
    if (program.length != 9 || program.code[0] != kCodeReference) return false;
    uint32_t number, group;
    std::memcpy(&number, program.code + 1, 4);
    std::memcpy(&group, program.code + 5, 4);
    return group == kCalculatedGroup && number == n;
}

void CFormulaEval::SetValue(double value, CChannelRef ref) {
    // NaN must be refused here, since it would pass both limit comparisons below unchanged.
    if (!IsSettable(ref) || !std::isfinite(value)) return;
    const EvalConfig* config = GetEvalConfig(ref.GetNumber());
    const double lo = config->GetRangeLow();
    const double hi = config->GetRangeHigh();
    if (value > hi) value = hi;
    if (value < lo) value = lo;
    m_value = value;
}

// Evaluates straight into the caller's variable, leaving this object's m_value and status bits
// alone; a no-value result counts as failure just like an error.
bool CFormulaEval::EvaluateInto(CChannelRef ref, double& out) {
    const EvalConfig* config = GetEvalConfig(ref.GetNumber());
    if (!config || !config->IsEnabled()) return false;
    const FormulaProgram& program = g_formulaPrograms[ref.GetNumber()];
    return program.length != 0 && EvaluateFormula(program.code, program.length, out, false) == kFormulaOk;
}

void CTaskEval::Init(bool changed, CChannelRef ref) {
    CEval::Init(changed, ref);
    m_step = 0.0f;
    m_running = 0;
    m_paused = 0;
}

// Adds one step per call; while paused, value and counters all stand still. When the count runs
// out, NextPoint sets the exact target, which removes the rounding error gathered by the steps.
void CTaskEval::Compute(CChannelRef ref) {
    const EvalConfig* config = GetEvalConfig(ref.GetNumber());
    if (!m_running || m_paused || !config || !config->IsEnabled()) return;
    m_value += m_step;
    ++m_elapsed;
    if (m_remaining > 0) --m_remaining;
    if (m_remaining == 0) NextPoint(ref.GetNumber());
}

bool CTaskEval::Start(CChannelRef ref) {
    const EvalConfig* config = GetEvalConfig(ref.GetNumber());
    if (!config || !config->IsEnabled() || IsRunning()) return false;
    m_elapsed = 0;
    // Set before NextPoint, which may clear it again when it finds only zero-length points.
    m_running = 1;
    m_paused = 0;
    m_point = kNoPoint;
    // The first segment ramps from the present value.
    NextPoint(ref.GetNumber());
    return true;
}

// Finishes the current point and sets up the ramp to the next. It loops because zero-length points
// are finished within the same call; kNoPoint means there is no point to finish yet.
void CTaskEval::NextPoint(unsigned n) {
    EvalConfig* config = GetEvalConfig(n);
    if (!config) return;
    const unsigned last = config->GetLastPointIndex();
    // Zero-length points in a row; every point of a repeating profile being
    // one would never end.
    constexpr unsigned kZeroRunLimit = 34;
    unsigned zeroRun = 0;
    for (;;) {
        if (m_point != kNoPoint) m_value = TargetOf(config->GetProfilePoint(m_point), m_value);
        m_point = m_point == kNoPoint ? 0 : static_cast<uint8_t>(m_point + 1);
        if (m_point > last) {
            // Past the last point the value returns to the initial one. A repeating profile goes
            // on from point 0 with its elapsed count restarted.
            m_point = 0;
            const float initial = config->GetInitialValue();
            m_value = std::isfinite(initial) ? initial : 0.0;
            m_elapsed = 0;
            if (!config->IsProfileRepeating()) {
                Stop(CChannelRef(kCalculatedGroup, n));
                return;
            }
        }
        const ProfilePoint point = config->GetProfilePoint(m_point);
        const uint32_t seconds = point.GetSeconds();
        if (seconds == 0) {
            // A step: its target becomes the value at once.
            if (++zeroRun >= kZeroRunLimit) {
                // Switches the channel off in its record, so Compute and Start refuse it from now
                // on.
                config->SetEnabled(false);
                m_status = kStatusNotInUse;
                m_running = 0;
                m_step = 0.0f;
                return;
            }
            continue;
        }
        // Compute counts this down once per call, ten calls to a second. From 20 to 50 in 6
        // seconds gives 60 calls with a step of 0.5; a target that is no number gives step 0, a
        // hold.
        m_remaining = seconds * 10;
        const double step = (TargetOf(point, m_value) - m_value) / m_remaining;
        m_step = std::isfinite(step) ? static_cast<float>(step) : 0.0f;
        return;
    }
}

// Passing true makes CEval::Init reload the initial value as well as ending the run.
void CTaskEval::Stop(CChannelRef ref) { Init(true, ref); }

void CTableEval::Init(bool, CChannelRef ref) {
    m_status = 0;
    m_value = static_cast<double>(ref.GetNumber()) + 1.0;
}

// Interpolates linearly between evenly spaced points; s steps mean s + 2 points and s + 1
// intervals. For range 0-100 and s = 3 the interval is 25, so x = 60 gives p = 2.4 and the result
// is 0.6 of point 2 plus 0.4 of point 3.
bool CTableEval::Lookup(unsigned index, float x, double& out) {
    const EvalConfig* config = GetEvalConfig(index);
    if (!config || !std::isfinite(x)) return false;
    const float lo = config->GetRangeLow();
    const float hi = config->GetRangeHigh();
    // An empty range has no steps.
    if (!(hi > lo)) return false;
    const float tolerance = hi - lo > 1.0f ? 0.1f : 0.001f;
    // Slight overshoot is clamped to the end point: with range 0-100, 100.05 reads as 100, but
    // 100.2 fails or yields the initial value, as the record chooses.
    if (x < lo - tolerance || x > hi + tolerance) {
        if (config->IsTableRangeError()) return false;
        out = config->GetInitialValue();
        return std::isfinite(out);
    }
    if (x < lo) x = lo;
    if (x > hi) x = hi;
    // The points the record holds bound the step count.
    unsigned s = config->GetTableStepCount();
    if (s + 2 > EvalConfig::kTablePointCapacity) s = EvalConfig::kTablePointCapacity - 2;
    const float step = (hi - lo) / static_cast<float>(s + 1);
    const float p = (x - lo) / step;
    // Converting a non-finite p to unsigned would be undefined.
    if (!std::isfinite(p)) return false;
    unsigned k = p > 0.0f ? static_cast<unsigned>(p) : 0u;
    const float f = p - static_cast<float>(k);
    // At the top of the range p may round past the last point.
    if (k >= s + 1 || f == 0.0f) {
        // An exact hit reads one point only, so a non-finite neighbour cannot spoil it through 0 *
        // NaN, and k + 1 never passes the last point.
        out = config->GetTableValue(k >= s + 1 ? s + 1 : k);
    } else {
        out = config->GetTableValue(k) * (1.0f - f) + config->GetTableValue(k + 1) * f;
    }
    return std::isfinite(out);
}
