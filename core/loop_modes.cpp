// Control loop modes and setpoints: the effective setpoint, the operator's
// edits, every mode change with its journal record, the bumpless start and
// the parameter exchange of loops that mirror another device's loop.
#include <cmath>

#include "core/control_loops.h"
#include "core/display_interface.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/journal_events.h"
#include "core/loop_detail.h"
#include "core/pulse_outputs.h"

using namespace loop_detail;

namespace {


// Not-a-number fails both comparisons and comes back unchanged, so this does not replace a Finite
// test.
float ClampTo(float v, float low, float high) {
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

// ---------------------------------------------------------------------------
// Setpoints

float CBaseControl::GetSetpointSetting() const {
    // In Remote with a ratio source the operator's setting is the ratio, not a setpoint.
    // GetEffectiveSetpoint of an auxiliary loop with a remote setpoint reads the preceding loop's
    // setting through here and so gets that same number.
    if (m_mode == kLoopRemote && (HasEvaluatorSetpointSource() || HasInputSetpointSource())) return m_remoteRatio;
    return m_localSetpoint;
}

// Works out the setpoint without changing the loop. The source is read in Remote alone; remote
// reports whether it delivered, and GetEffectiveSetpoint uses that to decide whether to keep the
// result. The value is not yet clamped.
float CBaseControl::ResolveSetpoint(bool& remote) const {
    remote = false;
    const LoopConfig& c = *GetConfig();
    float sp = m_localSetpoint;
    if (m_mode == kLoopRemote) {
        float v;
        // Tested before CanUseRemoteSetpoint: a loop for which both hold has to pass through the
        // ratio instead of taking the source's value as it is.
        if (HasInputSetpointSource()) {
            if (GetChannelValue(FlatChannel(c.GetRemoteSource()), v)) {
                // With a source value of 50 and a ratio of 2 the setpoint is 100 when multiplied
                // and 25 when divided. A divisor ratio of 0.001 or less in size is not used: sp
                // then stays at the local setpoint, while remote still becomes true.
                if (c.IsRemoteRatioMultiplied()) sp = GetSetpointSetting() * v;
                else if (std::fabs(m_remoteRatio) > 0.001f) sp = v / m_remoteRatio;
                remote = true;
            }
        } else if (CanUseRemoteSetpoint()) {
            if (GetChannelValue(FlatChannel(c.GetRemoteSource()), v)) {
                sp = v;
                remote = true;
            }
        } else if (HasCycleSetpointSource()) {
            if (GetChannelValue(GetRemoteSetpointChannel(), v)) {
                sp = v;
                remote = true;
            }
        }
    }
    // A source without a usable number leaves the local setpoint standing.
    if (!remote || !Finite(sp)) {
        remote = false;
        sp = m_localSetpoint;
    }
    return sp;
}

float CBaseControl::ClampSetpoint(float sp) const {
    const LoopConfig& c = *GetConfig();
    // Without limits of its own the loop is held to the range of its process value.
    if (c.HasOwnSetpointLimits()) return ClampTo(sp, c.GetSetpointLow(), c.GetSetpointHigh());
    return ClampTo(sp, GetPvLow(), GetPvHigh());
}

float CBaseControl::GetEffectiveSetpoint() {
    if (IsExternal()) return m_localSetpoint;
    // The preceding loop's setting is passed on as it is, without this loop's setpoint limits.
    if (IsRemoteSetpointAux()) return GetLoop(m_number - 1)->GetSetpointSetting();
    bool remote = false;
    const float sp = ResolveSetpoint(remote);
    // The remote value becomes the local setpoint, so a source that fails later, or a change out
    // of Remote, carries on from the last good value instead of an old local one. It is stored
    // before clamping; the limits apply to the returned number.
    if (remote) m_localSetpoint = sp;
    return ClampSetpoint(sp);
}

// Makes the same choice as GetEffectiveSetpoint but leaves m_localSetpoint alone, so a caller can
// look at the setpoint without changing what the loop falls back on.
float CBaseControl::PeekEffectiveSetpoint() const {
    if (IsExternal()) return m_localSetpoint;
    if (IsRemoteSetpointAux()) return GetLoop(m_number - 1)->GetSetpointSetting();
    bool remote = false;
    return ClampSetpoint(ResolveSetpoint(remote));
}

void CBaseControl::SetLocalSetpoint(float x) {
    if (!Finite(x)) return;
    m_localSetpoint = x;
    // The mark puts the new value into the next packed record and keeps ApplyParameterRecord from
    // overwriting it with the other device's older one.
    if (IsExternal()) MarkParametersChanged(kChangeSetpoint);
    if (IsRemoteSetpointAux()) GetLoop(m_number - 1)->SetRemoteRatio(x);
}

void CBaseControl::SetOutput(float x) {
    if (m_tune.active || !Finite(x)) return;
    m_output = x;
    ClampOutput();
    float v;
    // The retained output is what the loop can resume from. For a step controller above Manual it
    // is the valve position when ReadValvePosition returns 2, since the computed output need not
    // match where the valve stands; otherwise it is the clamped output.
    if (IsStepController() && m_mode > kLoopManual && ReadValvePosition(v) == 2) g_loopRetained.output[m_number] = v;
    else g_loopRetained.output[m_number] = m_output;
    if (IsExternal()) MarkParametersChanged(kChangeOutput);
}

// ---------------------------------------------------------------------------
// Operator editing

void CBaseControl::BeginEdit() {
    float v;
    // A step controller in Manual with a readable valve position edits its target position.
    // Without that position it falls through and edits the output like other loops.
    if (IsStepController() && m_mode == kLoopManual && ReadValvePosition(v) == 2) {
        m_editValue = m_manualTarget;
        return;
    }
    m_editValue = m_mode > kLoopManual ? GetEffectiveSetpoint() : m_output;
    m_manualTarget = m_output;
    // Replaces the value chosen above: in a ratio Remote the ratio is edited, not the setpoint
    // that results from it. AlignRatio relies on this to load the ratio it has just found.
    if (m_mode == kLoopRemote && (HasEvaluatorSetpointSource() || HasInputSetpointSource())) m_editValue = m_remoteRatio;
}

void CBaseControl::ApplyEdit() {
    if (m_tune.active || !Finite(m_editValue)) return;
    float v;
    // The order of the branches decides what the number means: a setpoint in Automatic, a ratio in
    // a ratio Remote, then a valve position, and last an output. An edit during an autotune is
    // dropped. The ratio is stored unclamped, so the limits of GetEditMin and GetEditMax are the
    // caller's to apply.
    if (m_mode == kLoopAutomatic) {
        SetLocalSetpoint(m_editValue);
    } else if (m_mode == kLoopRemote && (HasEvaluatorSetpointSource() || HasInputSetpointSource())) {
        m_remoteRatio = m_editValue;
    } else if (IsStepController() && ReadValvePosition(v) == 2) {
        const LoopConfig& c = *GetConfig();
        m_manualTarget = ClampTo(m_editValue, c.GetOutputLow(), c.GetOutputHigh());
        m_holdCount = 10;
    } else if (IsStepController() && m_pulsing) {
        // A move is being sent: the edit waits for it.
    } else {
        m_holdCount = 25;
        SetOutput(m_editValue);
    }
}

float CBaseControl::GetEditMax() const {
    const LoopConfig& c = *GetConfig();
    if (m_mode == kLoopAutomatic) return c.HasOwnSetpointLimits() ? c.GetSetpointHigh() : GetPvHigh();
    // A step controller's edit range is 50 to either side of the last sent value. After a start or
    // a stopped pulse train that value is 50, which gives 0 to 100.
    if (IsStepController()) return m_lastSent + 50.0f;
    return GetOutputHighLimit();
}

float CBaseControl::GetEditMin() const {
    const LoopConfig& c = *GetConfig();
    if (m_mode == kLoopAutomatic) return c.HasOwnSetpointLimits() ? c.GetSetpointLow() : GetPvLow();
    if (IsStepController()) return m_lastSent - 50.0f;
    return GetOutputLowLimit();
}

float CBaseControl::GetEditIncrement(int direction) const {
    if (m_mode != kLoopAutomatic) return 0.1f;
    const CChannelRef pv = GetPvChannel();
    const CAbstractInput* input = pv.IsValid() ? GetInputObject(pv) : nullptr;
    return CalcEditIncrement(direction, m_localSetpoint, GetConfig()->GetEditStepCode(),
                             input && input->IsTemperatureSensor());
}

void CMainControl::BeginEdit() {
    if (m_mode == kLoopCascade) {
        // In Cascade the auxiliary loop's output stands for this loop's setpoint (see
        // EnterRemoteMode), so what is left for the operator to edit is the auxiliary loop's own
        // setpoint. The edit limits and the increment follow the same rule.
        m_editValue = GetAuxLoop()->GetEffectiveSetpoint();
        return;
    }
    CBaseControl::BeginEdit();
}

void CMainControl::ApplyEdit() {
    if (m_mode == kLoopCascade) {
        if (!m_tune.active && Finite(m_editValue)) GetAuxLoop()->SetLocalSetpoint(m_editValue);
        return;
    }
    CBaseControl::ApplyEdit();
}

float CMainControl::GetEditMax() const {
    // Read before the mode is looked at, so GetAuxLoop has to deliver a loop in every mode, not
    // just in Cascade. GetEditMin depends on the same.
    const LoopConfig& aux = *GetAuxLoop()->GetConfig();
    if (m_mode == kLoopCascade) return aux.HasOwnSetpointLimits() ? aux.GetSetpointHigh() : GetAuxLoop()->GetPvHigh();
    if (m_mode == kLoopRemote && (HasEvaluatorSetpointSource() || HasInputSetpointSource())) {
        if (aux.HasOwnSetpointLimits()) return aux.GetSetpointHigh();
        float low, high;
        // A ratio with no setpoint limits on the auxiliary loop is bounded by the range of the
        // source channel. AlignRatio also takes this upper bound when it cannot divide.
        GetRangeOrChannel0(FlatChannel(GetConfig()->GetRemoteSource()), low, high);
        return high;
    }
    return CBaseControl::GetEditMax();
}

float CMainControl::GetEditMin() const {
    const LoopConfig& aux = *GetAuxLoop()->GetConfig();
    if (m_mode == kLoopCascade) return aux.HasOwnSetpointLimits() ? aux.GetSetpointLow() : GetAuxLoop()->GetPvLow();
    if (m_mode == kLoopRemote && (HasEvaluatorSetpointSource() || HasInputSetpointSource())) {
        if (aux.HasOwnSetpointLimits()) return aux.GetSetpointLow();
        float low, high;
        GetRangeOrChannel0(FlatChannel(GetConfig()->GetRemoteSource()), low, high);
        return low;
    }
    return CBaseControl::GetEditMin();
}

float CMainControl::GetEditIncrement(int direction) const {
    if (m_mode == kLoopCascade) return GetAuxLoop()->GetEditIncrement(direction);
    // Every Remote steps by the ratio on the auxiliary loop's grid, whatever the source.
    if (m_mode == kLoopRemote) {
        return CalcEditIncrement(direction, m_remoteRatio, GetAuxLoop()->GetConfig()->GetEditStepCode(), false);
    }
    return CBaseControl::GetEditIncrement(direction);
}

// ---------------------------------------------------------------------------
// Journal, profiles, ratio

void CBaseControl::LogMode(int k) const {
    // k is the journal's mode digit as the callers pass it: 0 Manual, 1 Automatic, 2 Cascade, 3
    // Remote. Reason 2 with Remote gives 2 x 4 + 3 = 11. SetMode sets m_pendingReason before the
    // change and clears it afterwards, so a record has to be written inside that span to carry its
    // reason.
    CEventJournal::LogEvent(kEventLoopMode, static_cast<uint32_t>(m_pendingReason * 4 + k), m_number);
}

void CBaseControl::LogPvFailure() const { CEventJournal::LogEvent(kEventLoopMode, kLoopEventPvFailed, m_number); }

bool CBaseControl::TryStartProfileSource() {
    const CChannelRef ref = FlatChannel(GetConfig()->GetRemoteSource());
    CTaskEval* profile = IsRemoteSourceProfile() ? GetProfile(ref) : nullptr;
    // Having nothing to start counts as success. False is left for a profile that refuses to
    // start, and EnterRemoteMode then gives up the change.
    if (!profile) return true;
    // A profile a trigger has already started counts as started.
    return profile->IsRunning() || profile->Start(ref);
}

void CBaseControl::StartProfileSource() { (void)TryStartProfileSource(); }

void CBaseControl::StopProfileSource() {
    if (!IsRemoteSourceProfile()) return;
    const CChannelRef ref = FlatChannel(GetConfig()->GetRemoteSource());
    // Stops the profile whoever started it, a trigger included.
    if (CTaskEval* profile = GetProfile(ref)) profile->Stop(ref);
}

// Chooses the ratio so that the source yields the present local setpoint, which lets Remote begin
// without a jump. A formula is solved by iteration, an input channel by one division. m_mode must
// already be Remote: the edit calls at the end handle a ratio in that mode alone.
void CBaseControl::AlignRatio() {
    const LoopConfig& c = *GetConfig();
    const CChannelRef src = FlatChannel(c.GetRemoteSource());
    if (HasEvaluatorSetpointSource()) {
        CAbstractInput* input = GetInputObject(src);
        CEval* eval = input ? input->AsEval() : nullptr;
        if (eval && input->GetTypeCode() == kTypeFormula) {
            float low, high;
            GetRangeOrChannel0(src, low, high);
            const float old = m_remoteRatio;
            // The trial ratio goes into m_remoteRatio itself before each evaluation, as the call
            // has no argument for it. That is why the failing exits below put the old ratio back.
            // f is the formula's result minus the local setpoint, so zero is the goal.
            auto evaluate = [&](double& f) {
                double v = 0.0;
                if (!eval->EvaluateInto(src, v) || !std::isfinite(v)) return false;
                f = v - m_localSetpoint;
                return true;
            };
            double f1 = 0.0;
            m_remoteRatio = high;
            if (!evaluate(f1)) {
                m_remoteRatio = old;
            } else {
                m_remoteRatio = low;
                // At most ten steps; if none comes within 0.001, the last estimate stays.
                for (int i = 0; i < 10; ++i) {
                    double f = 0.0;
                    if (!evaluate(f)) {
                        m_remoteRatio = old;
                        break;
                    }
                    if (std::fabs(f) < 0.001) break;
                    // With two nearly equal results the chord is flat, and the division below
                    // would have a divisor near zero.
                    if (std::fabs(f - f1) < 0.00001) {
                        m_remoteRatio = old;
                        break;
                    }
                    // The chord's far end stays fixed at high, where f1 was taken. For a formula
                    // of 10 x ratio, a setpoint of 30 and a range of 0 to 10: f1 = 70, f at 0 is
                    // -30, and next = 0 - (-10 x -30) / (-100) = 3, where f is zero.
                    const double next = m_remoteRatio - (m_remoteRatio - static_cast<double>(high)) * f / (f - f1);
                    if (!std::isfinite(next)) {
                        m_remoteRatio = old;
                        break;
                    }
                    m_remoteRatio = static_cast<float>(next);
                }
            }
        }
    } else if (HasInputSetpointSource()) {
        const CAbstractInput* input = src.IsValid() ? GetInputObject(src) : nullptr;
        float v;
        // A source with a fault or without a finite value leaves the ratio as it was.
        if (input && !input->HasFault() && GetChannelValue(src, v)) {
            if (c.IsRemoteRatioMultiplied()) {
                // For a local setpoint of 60 and a source value of 50 the ratio is 1.2 when
                // multiplied, or 50 / 60 = 0.83 when divided. A divisor near zero gives the upper
                // edit limit instead.
                m_remoteRatio = std::fabs(v) > 0.0001f ? m_localSetpoint / v : GetEditMax();
            } else {
                m_remoteRatio = std::fabs(m_localSetpoint) > 0.0001f ? v / m_localSetpoint : GetEditMax();
            }
        }
    }
    // Takes the ratio through the edit path to clamp it: BeginEdit loads it, the limits cut it and
    // ApplyEdit stores it again. During an autotune ApplyEdit does nothing, so the ratio stays
    // unclamped.
    BeginEdit();
    m_editValue = ClampTo(m_editValue, GetEditMin(), GetEditMax());
    ApplyEdit();
}

// ---------------------------------------------------------------------------
// Mode changes

float CBaseControl::StartingSetpoint() const {
    // The old setpoint is kept if so configured and m_restart is zero. Otherwise the loop starts
    // with its process value as setpoint, so it begins with no error to correct.
    if (GetConfig()->KeepsSetpointOnAutomatic() && m_restart == 0) return m_localSetpoint;
    return GetPvValue();
}

// Prepares the controller to carry on from output with its integral and error history cleared. On
// false nothing has been changed. forced skips the checks of the process value and the autotune,
// but not the one for a finite output. With setMode false the caller has to set the mode itself.
bool CBaseControl::InitAutomatic(float output, float setpoint, bool forced, bool setMode) {
    if (!forced && (!IsPvValid() || m_tune.active)) return false;
    if (!Finite(output)) return false;
    m_localSetpoint = Finite(setpoint) ? setpoint : m_localSetpoint;
    m_restart = 0;
    m_outputBase = m_output = m_lastSent = output;
    m_integral = 0.0f;
    m_error = m_errorPrev = 0.0f;
    m_filterCount = 0;
    m_error5 = 0.0f;
    m_derivativeCounter = 5;
    if (setMode) m_mode = kLoopAutomatic;
    return true;
}

bool CBaseControl::StartAutomatic(float output, float setpoint, bool forced) {
    return InitAutomatic(output, setpoint, forced, true);
}

void CBaseControl::SwitchToManual(bool record) {
    if (m_mode > kLoopManual) {
        m_mode = kLoopManual;
        if (IsStepController()) {
            if (m_pulsing) {
                const LoopConfig& c = *GetConfig();
                // Output numbers count from 1 with 0 for none, while StopPulse counts from 0.
                if (c.outputNumber != 0) StopPulse(c.outputNumber - 1u);
                if (c.lessOutput != 0) StopPulse(c.lessOutput - 1u);
                m_stepDemand = 0.0f;
                m_output = m_lastSent = 50.0f;
                // The stopped generators no longer end the train: nothing
                // would clear the flag.
                m_pulsing = 0;
            }
            m_pulseTrain = 0;
            float v;
            // The target takes the valve's measured position, so the change to Manual does not ask
            // for a move.
            if (ReadValvePosition(v) == 2) m_manualTarget = v;
        }
        // LeaveRemoteMode passes false for the auxiliary loop, so leaving Cascade adds no record
        // for that loop.
        if (record) LogMode(0);
    } else if (m_tune.active && !m_tune.finished) {
        EndAutotune(kAutotuneEndedNoResult);
    }
    NotifyLoopView();
}

void CBaseControl::FallBackFromRemote(bool journalPvFailure) {
    // Logged first, so the journal shows the cause ahead of the mode change it leads to.
    if (journalPvFailure) LogPvFailure();
    // A loop that may enter Remote straight from Manual has no Automatic mode.
    SetMode(CanEnterRemote() ? kLoopManual : kLoopAutomatic, 0);
}

void CBaseControl::EnterRemoteMode() {
    if (CanUseRemoteSetpoint()) {
        // A profile that refuses to start leaves the mode as it is and writes no record.
        if (!TryStartProfileSource()) return;
        LogMode(3);
        // Set before AlignRatio, which needs the loop to be in Remote already.
        m_mode = kLoopRemote;
        if (HasEvaluatorSetpointSource() || HasInputSetpointSource()) AlignRatio();
    } else if (HasCycleSetpointSource()) {
        LogMode(3);
        m_mode = kLoopRemote;
    }
}

void CBaseControl::LeaveRemoteMode() { StopProfileSource(); }

void CMainControl::EnterRemoteMode() {
    if (!HasCascadeLoop()) {
        CBaseControl::EnterRemoteMode();
        return;
    }
    const float low = GetPvLow(), high = GetPvHigh();
    // Keeps the division below from an empty range; a limit that is not a number fails the test
    // too.
    if (!(high > low)) return;
    CBaseControl* aux = GetAuxLoop();
    // The auxiliary loop's output is a percentage of this loop's process range: a setpoint of 50
    // in a range of 0 to 200 starts it at 25. It also starts with its own process value as
    // setpoint, so neither loop jumps. If it cannot start, this loop stays in its present mode.
    const float output = (GetEffectiveSetpoint() - low) / (high - low) * 100.0f;
    if (aux->StartAutomatic(output, aux->GetPvValue(), false)) {
        m_mode = kLoopCascade;
        LogMode(2);
    }
}

void CMainControl::LeaveRemoteMode() {
    if (HasCascadeLoop()) GetAuxLoop()->SwitchToManual(false);
    CBaseControl::LeaveRemoteMode();
}

// Carries out a requested mode change. A loop that mirrors another device just takes the mode and
// marks it for sending; a loop that controls here is left, started and entered step by step, and
// each step may refuse. The mode reached can therefore differ from the one requested. Requests
// outside Manual to Cascade are ignored.
void CBaseControl::SetMode(int32_t mode, int32_t reason) {
    if (mode < kLoopManual || mode > kLoopCascade) return;
    m_pendingReason = reason;
    const int32_t before = m_mode;

    if (IsExternal()) {
        if (mode != m_mode) {
            bool changed = true;
            if (mode <= kLoopAutomatic) {
                m_mode = mode;
                // The outer loop of a cascade writes no record here; CMainControl::SetMode logs
                // the cascade once for the pair.
                if (!IsCascadeOuter()) LogMode(mode);
                StopProfileSource();
            } else if (CanUseRemoteSetpoint() || HasEvaluatorSetpointSource()) {
                LogMode(3);
                m_mode = kLoopRemote;
                StartProfileSource();
            } else {
                changed = false;
            }
            if (changed) {
                MarkParametersChanged(kChangeMode);
                NotifyLoopView();
            }
        }
        m_pendingReason = 0;
        return;
    }

    if (IsAutotuning()) {
        // Only Manual is taken: it ends the test and leaves it.
        if (mode == kLoopManual) {
            EndAutotune(kAutotuneEndedNoResult);
            ExitAutotune();
        }
        m_pendingReason = 0;
        return;
    }
    // Remote and Cascade are both remote operation: a request for 2 in either
    // is no change.
    if (mode == m_mode || (mode == kLoopRemote && m_mode == kLoopCascade)) {
        m_pendingReason = 0;
        return;
    }
    // A mode change clears the status flags, except while the process value has failed: then they
    // stay, so the failure is not lost.
    if (!m_status.Test(kLoopPvFailed)) m_status = 0;
    // Releases the profile and the auxiliary loop but leaves m_mode alone; the switch below still
    // tests the old mode.
    if (m_mode == kLoopRemote || m_mode == kLoopCascade) LeaveRemoteMode();

    // A step controller starts from the middle value 50, others from their present output, so the
    // start is free of a bump.
    const float startOutput = IsStepController() ? 50.0f : m_output;
    auto startFromManual = [&]() {
        // A loop without an Automatic mode is prepared but stays in Manual with no record, until
        // EnterRemoteMode sets the mode.
        if (CanEnterRemote()) return InitAutomatic(startOutput, StartingSetpoint(), false, false);
        if (!StartAutomatic(startOutput, StartingSetpoint(), false)) return false;
        LogMode(1);
        return true;
    };

    switch (mode) {
    case kLoopManual:
        SwitchToManual(true);
        break;
    case kLoopAutomatic:
    case kLoopRemote:
        if (m_mode == kLoopManual) {
            startFromManual();
        } else if (mode == kLoopAutomatic && !CanEnterRemote()) {
            m_mode = kLoopAutomatic;
            LogMode(1);
        }
        break;
    // This request leads on to EnterRemoteMode, which picks Remote or Cascade. From Manual the
    // loop is started first, and a failed start, such as an invalid process value, ends the change
    // there. A loop that has an Automatic mode writes a record for it on the way, before that of
    // the mode it enters.
    case kLoopCascade:
        if (m_mode == kLoopManual) {
            if (startFromManual()) EnterRemoteMode();
        } else {
            EnterRemoteMode();
        }
        break;
    default:
        break;
    }
    if (m_mode != before) NotifyLoopView();
    m_pendingReason = 0;
}

void CMainControl::SetMode(int32_t mode, int32_t reason) {
    // A mirrored loop with a cascade moves both loops together. Remote and Cascade requests alike
    // mean Cascade, and the auxiliary loop goes to Automatic. For a lower mode the auxiliary loop
    // is sent to Manual first, then the base class changes this loop.
    if (IsExternal() && HasCascadeLoop()) {
        if (mode < kLoopManual || mode > kLoopCascade || mode == m_mode) return;
        m_pendingReason = reason;
        CBaseControl* aux = GetAuxLoop();
        if (mode >= kLoopRemote) {
            m_mode = kLoopCascade;
            aux->SetMode(kLoopAutomatic, reason);
            LogMode(2);
            MarkParametersChanged(kChangeMode);
            NotifyLoopView();
            m_pendingReason = 0;
            return;
        }
        if (m_mode == kLoopCascade) aux->SetMode(kLoopManual, reason);
        m_pendingReason = 0;
    }
    CBaseControl::SetMode(mode, reason);
}

// ---------------------------------------------------------------------------
// Parameter exchange

void CBaseControl::MarkParametersChanged(uint32_t mask) { m_changeMask |= mask; }

void CMainControl::MarkParametersChanged(uint32_t mask) {
    // The top bit addresses the auxiliary loop. It is stripped along with the next three, so
    // 0x80000001 arrives there as 1.
    if ((mask & 0x80000000u) && HasCascadeLoop()) {
        GetAuxLoop()->MarkParametersChanged(mask & 0x0FFFFFFFu);
        return;
    }
    CBaseControl::MarkParametersChanged(mask);
}

// Fills in the fields whose change bit is set and leaves the rest at their initial values. The
// bits are not cleared here, so they go on shielding local values in ApplyParameterRecord.
unsigned CBaseControl::PackChangedParameters(LoopParameterRecord& r) const {
    r = LoopParameterRecord{};
    r.remoteState = m_remoteState;
    const uint32_t m = m_changeMask;
    if (m & kChangeMode) r.mode = static_cast<uint8_t>(m_mode);
    if (m & kChangeSetpoint) r.setpoint = m_localSetpoint;
    if (m & kChangeOutput) r.output = m_output;
    if (m & kChangeParameterSet) r.parameterSet = static_cast<uint8_t>(GetActiveParameterSet());
    if (m & kChangeGain) r.gain = *GetGainPtr();
    if (m & kChangeProportional) r.proportional = *GetProportionalFactorPtr();
    if (m & kChangeIntegral) r.integral = *GetIntegralTimePtr();
    if (m & kChangeDerivative) r.derivative = *GetDerivativeFactorPtr();
    // Sent in tenths to fit one byte: 12 becomes 120, and anything above 25 is sent as 250,
    // because 26 x 10 would not fit.
    if (m & kChangeFilterTime) r.filterTime = static_cast<uint8_t>(GetFilterTime() > 25 ? 250 : GetFilterTime() * 10);
    return sizeof(LoopParameterRecord);
}

unsigned CMainControl::PackChangedParameters(LoopParameterRecord& r) const {
    const unsigned size = CBaseControl::PackChangedParameters(r);
    const MainLoopConfig& c = *GetMainConfig();
    const uint32_t m = m_changeMask;
    if (m & kChangeNonlinearMode) r.nonlinearMode = c.GetNonlinearModeField();
    if (m & kChangeNegativeGain) r.negativeGain = c.GetNegativeErrorGain();
    if (m & kChangeAltProportional) r.altProportional = c.GetAltProportionalFactor();
    if (m & kChangeAltIntegral) r.altIntegral = c.GetAltIntegralTime();
    if (m & kChangeThreshold1) r.threshold1 = c.GetErrorThreshold1();
    if (m & kChangeThreshold2) r.threshold2 = c.GetErrorThreshold2();
    return size;
}

// Takes over the other device's parameters. One with a local change still marked keeps its local
// value, and a number that is not finite is skipped.
void CBaseControl::ApplyParameterRecord(const LoopParameterRecord& r) {
    if (!IsActive()) return;
    m_remoteState = r.remoteState;
    const uint32_t local = m_changeMask;
    LoopConfig& c = *GetConfig();
    auto take = [&](uint32_t bit, float v, float* into) {
        if (!(local & bit) && Finite(v)) *into = v;
    };
    if (!(local & kChangeMode)) SetMode(r.mode, 2);
    const float setpoint = r.setpoint, output = r.output;
    // Written directly, since SetLocalSetpoint would mark the received value as a local change and
    // send it back. The same holds for the output and SetOutput.
    if (!(local & kChangeSetpoint) && Finite(setpoint)) m_localSetpoint = setpoint;
    if (!(local & kChangeOutput) && Finite(output)) m_output = output;
    // Bit 0 is the parameter set; the other bits of the field are kept.
    if (!(local & kChangeParameterSet)) c.parameterSet = static_cast<uint8_t>((c.parameterSet & ~1u) | (r.parameterSet & 1u));
    take(kChangeGain, r.gain, GetGainPtr());
    take(kChangeProportional, r.proportional, GetProportionalFactorPtr());
    take(kChangeIntegral, r.integral, GetIntegralTimePtr());
    take(kChangeDerivative, r.derivative, GetDerivativeFactorPtr());
    if (!(local & kChangeFilterTime)) {
        const unsigned seconds = r.filterTime / 10u;
        c.filterTime = static_cast<uint8_t>(seconds > 25 ? 25 : seconds);
        // Has to follow the new filter time, so that the filter is worked out from it.
        UpdatePvFilterAndScale();
    }
}

void CMainControl::ApplyParameterRecord(const LoopParameterRecord& r) {
    if (!IsActive()) return;
    CBaseControl::ApplyParameterRecord(r);
    MainLoopConfig& c = *GetMainConfig();
    const uint32_t local = m_changeMask;
    auto take = [&](uint32_t bit, float v, float& into) {
        if (!(local & bit) && Finite(v)) into = v;
    };
    // A mode above 3 is ignored and the present one stays.
    if (!(local & kChangeNonlinearMode) && r.nonlinearMode <= 3) c.nonlinearMode = r.nonlinearMode;
    // v begins as the present value, so storing it back changes nothing when take refuses the
    // received number. The fields below follow the same pattern.
    float v = c.negativeErrorGain;
    take(kChangeNegativeGain, r.negativeGain, v);
    c.negativeErrorGain = v;
    v = c.altProportional;
    take(kChangeAltProportional, r.altProportional, v);
    c.altProportional = v;
    v = c.altIntegral;
    take(kChangeAltIntegral, r.altIntegral, v);
    c.altIntegral = v;
    v = c.errorThreshold1;
    take(kChangeThreshold1, r.threshold1, v);
    c.errorThreshold1 = v;
    v = c.errorThreshold2;
    take(kChangeThreshold2, r.threshold2, v);
    c.errorThreshold2 = v;
}
