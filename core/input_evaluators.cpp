// The object side of the evaluated channels P1-P24: initialisation, faults
// and the value path. Formulas are not compiled or evaluated yet and the
// profiles do not ramp: Compute does nothing until they are.
#include <cmath>

#include "core/annunciator.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/journal_events.h"

uint8_t* CEval::GetConfig(CChannelRef ref) const {
    EvalConfig* config = GetEvalConfig(ref.GetNumber());
    return config ? reinterpret_cast<uint8_t*>(config) : nullptr;
}

void CEval::Init(bool changed, CChannelRef ref) {
    CAnalogInput::Init(changed, ref);
    const EvalConfig* config = GetEvalConfig(ref.GetNumber());
    if (changed && config) {
        const float initial = config->GetInitialValue();
        m_value = std::isfinite(initial) ? initial : 0.0;
    }
    m_status.Clear(kStatusNoValue);
}

void CEval::SetFault(CChannelRef ref, bool isBreak) {
    const uint32_t bit = isBreak ? kStatusSensorFault : kStatusOtherFault;
    if (!m_status.Test(kStatusFaultMask)) {
        if (!(GetConfigByte(ref, 10) & 0x01)) CEventJournal::LogEvent(kEventChannelFault, static_cast<uint32_t>(ref.GetFlatIndex()), 0);
        m_status.Clear(kStatusDelay | kStatusAcknowledged | kStatusSilenced);
        g_annunciator.Raise(CAnnunciator::kChannelFault, true);
        StampStateChange();
    }
    m_status.Set(bit | kStatusActive);
}

void CEval::ClearFault(CChannelRef ref, bool isBreak) {
    const uint32_t bit = isBreak ? kStatusSensorFault : kStatusOtherFault;
    if (m_status.Test(bit)) {
        m_status.Clear(bit);
        if (!m_status.Test(kStatusFaultMask & ~kStatusNoValue)) {
            if (!(GetConfigByte(ref, 10) & 0x01)) CEventJournal::LogEvent(kEventFaultCleared, static_cast<uint32_t>(ref.GetFlatIndex()), 0);
            m_status.Clear(kStatusActive);
            StampStateChange();
        }
    }
    m_status.Clear(kStatusNoValue);
}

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

void CFormulaEval::Init(bool changed, CChannelRef ref) { CEval::Init(changed, ref); }
void CFormulaEval::Compute(CChannelRef) {}
bool CFormulaEval::IsSettable(CChannelRef) const { return false; }
void CFormulaEval::SetValue(double, CChannelRef) {}
bool CFormulaEval::EvaluateInto(CChannelRef, double&) { return false; }

void CTaskEval::Init(bool changed, CChannelRef ref) {
    CEval::Init(changed, ref);
    m_step = 0.0f;
    m_running = 0;
    m_paused = 0;
}

void CTaskEval::Compute(CChannelRef) {}

bool CTaskEval::Start(CChannelRef ref) {
    const EvalConfig* config = GetEvalConfig(ref.GetNumber());
    if (!config || !config->IsEnabled() || IsRunning()) return false;
    m_elapsed = 0;
    m_running = 1;
    m_paused = 0;
    m_point = kNoPoint;
    return true;
}

void CTaskEval::Stop(CChannelRef ref) { Init(true, ref); }

void CTableEval::Init(bool, CChannelRef ref) {
    m_status = 0;
    m_value = static_cast<double>(ref.GetNumber()) + 1.0;
}
