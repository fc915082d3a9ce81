/*
 * Sets up, steps and describes the control loops, which come in pairs: a main loop at an even
 * number and its auxiliary loop at the next odd one. InitAllLoops prepares each loop from its
 * configuration and retained state and then sets up its outputs, and StepAllLoops advances the
 * loops on each scan. The property methods mostly derive their answer from the configuration
 * records on every call, so they follow an edit at once, but filter length and PV scale are stored
 * and need UpdatePvFilterAndScale. Retained state, histories and filter buffers live in global
 * tables indexed by loop number.
 */
#include "core/control_loops.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "core/annunciator.h"
#include "core/cycle_programs.h"
#include "core/date_time.h"
#include "core/event_journal.h"
#include "core/firmware_tick.h"
#include "core/general_settings.h"
#include "core/input_channels.h"
#include "core/loop_detail.h"
#include "core/outputs.h"
#include "core/pulse_outputs.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"

LoopRetainedState g_loopRetained;
LoopHistory g_loopPvHistory[kLoopCount];
LoopHistory g_loopOutputHistory[kLoopCount];
float g_loopPvFilter[kLoopCount][kLoopFilterCapacity];

// Entry i must carry loop number 2 * i here and 2 * i + 1 in the auxiliary table, because GetLoop
// finds a loop by halving its number.
CMainControl g_mainLoops[kMainLoopCount] = {CMainControl(0), CMainControl(2), CMainControl(4), CMainControl(6)};
CBaseControl g_auxLoops[kAuxLoopCount] = {CBaseControl(1), CBaseControl(3), CBaseControl(5), CBaseControl(7)};

namespace {
// Rebuilds the globals in place. The loops need the same numbers as in their initialisers above,
// or they would look up another loop's records.
const StateReset kStateReset([] {
    Renew(g_loopRetained);
    Renew(g_loopPvHistory);
    Renew(g_loopOutputHistory);
    Renew(g_loopPvFilter);
    for (unsigned i = 0; i < kMainLoopCount; ++i) Renew(g_mainLoops[i], static_cast<uint8_t>(2 * i));
    for (unsigned i = 0; i < kAuxLoopCount; ++i) Renew(g_auxLoops[i], static_cast<uint8_t>(2 * i + 1));
});
}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers

namespace loop_detail {

// Without a valid ref or a known range, the range of channel (0, 0) is used instead.
void GetRangeOrChannel0(CChannelRef ref, float& low, float& high) {
    if (ref.IsValid() && GetChannelRange(ref, low, high)) return;
    GetChannelRange(CChannelRef(0, 0), low, high);
}

// Reports false for a missing input or a reading that is not finite, and in these cases leaves
// value as the caller set it. The second check catches a double that is finite but does not
// survive the narrowing.
bool GetChannelValue(CChannelRef ref, float& value) {
    const CAbstractInput* input = ref.IsValid() ? GetInputObject(ref) : nullptr;
    if (!input) return false;
    const double v = input->GetValue(ref);
    if (!std::isfinite(v)) return false;
    value = NarrowToFloat(v);
    return std::isfinite(value);
}

// Null means that the channel is not a calculated one or that its input object is of another type
// than CTaskEval.
CTaskEval* GetProfile(CChannelRef ref) {
    if (!ref.IsCalculated() || !ref.IsValid()) return nullptr;
    CAbstractInput* input = GetInputObject(ref);
    return input ? dynamic_cast<CTaskEval*>(input) : nullptr;
}

// A number beyond the flat channels does not fail: it yields channel 0 of the output group, so
// callers that must tell the two apart check the range first.
CChannelRef FlatChannel(uint32_t number) {
    return number < static_cast<uint32_t>(kFlatChannelCount) ? CChannelRef::FromFlatIndex(static_cast<int>(number))
                                                             : CChannelRef(kOutputGroup, 0);
}

// Loop n is object 475 + n of the cycle programs.
const CycleParticipant* FindCycleParticipant(unsigned loop) {
    if (loop >= kLoopCount) return nullptr;
    return g_cycleControl.GetParticipantRecord(g_cycleControl.FindParticipant(kCycleFirstLoopObject - 1u + loop));
}
uint8_t GetCycleParticipantState(unsigned loop) {
    // State 0 also stands for a loop number out of range; GetActiveParameterSet then falls back to
    // the configured set.
    if (loop >= kLoopCount) return 0;
    return g_cycleControl.GetParticipantState(g_cycleControl.FindParticipant(kCycleFirstLoopObject - 1u + loop));
}

// Tasks are stored as flat channel + 1, so task 5 is flat channel 4 and task 0 means none.
CChannelRef GetTaskChannel(const CycleParticipant& p) {
    const uint16_t task = p.GetTask();
    return task == 0 ? CChannelRef(kOutputGroup, 0) : FlatChannel(task - 1u);
}

uint16_t ToHistorySample(double x) {
    // The test is negated so that NaN fails it too. Values are cut toward zero: 12.7 is stored as
    // 12 and -0.5 as 0.
    if (!(x > -1.0 && x < 65536.0)) return kLoopNoSample;
    return static_cast<uint16_t>(static_cast<int32_t>(x));
}

// The result is kept in 1..65535, with NaN giving 1, because SetUpLoopOutputs divides by it.
uint32_t GetPulseRate(const LoopConfig& c) {
    const float p = c.GetPulsesPerHour();
    if (!(p >= 1.0f)) return 1;
    if (p >= 65535.0f) return 65535;
    return static_cast<uint32_t>(p);
}

}  // namespace loop_detail

using namespace loop_detail;

// ---------------------------------------------------------------------------
// Histories

namespace {
// The scan thread shifts the histories while the trend screens copy them on
// the display thread; a copy never sees a half-shifted history.
std::mutex g_historyMutex;
}  // namespace

void LoopHistory::Clear() {
    std::lock_guard<std::mutex> lock(g_historyMutex);
    // Filling with 0xFF bytes makes each 16-bit sample read 65535.
    std::memset(samples, 0xFF, sizeof samples);
}

// The oldest sample is at index 0 and the newest at the end. Source and target overlap, hence
// memmove and not memcpy.
void LoopHistory::Push(uint16_t v) {
    std::lock_guard<std::mutex> lock(g_historyMutex);
    std::memmove(samples, samples + 1, (kLoopHistoryLength - 1) * sizeof samples[0]);
    samples[kLoopHistoryLength - 1] = v;
}

// The caller's buffer must hold kLoopHistoryLength samples.
void LoopHistory::CopyTo(uint16_t* out) const {
    std::lock_guard<std::mutex> lock(g_historyMutex);
    std::memcpy(out, samples, sizeof samples);
}

// ---------------------------------------------------------------------------
// Entry points

CBaseControl* GetLoop(unsigned n) {
    if (n >= kLoopCount) return nullptr;
    // Integer division finds the place in both tables: loop 4 is g_mainLoops[2] and loop 5 is
    // g_auxLoops[2]. GetLoopConfig splits the numbers the same way.
    if (n % 2 == 0) return &g_mainLoops[n / 2];
    return &g_auxLoops[n / 2];
}

LoopConfig* GetLoopConfig(unsigned n) {
    if (n >= kLoopCount) return nullptr;
    if (n % 2 == 0) return &g_mainLoopConfigs[n / 2];
    return &g_auxLoopConfigs[n / 2];
}

bool AreLoopsStopped() { return IsStatusSet(g_runStatus, kRunLoopsStopped); }

// With neither analog nor PWM outputs there is nothing for a local loop to drive. InitAllLoops may
// clear the flag again for an external loop.
void UpdateLoopsStoppedFlag() {
    if (CountAnalogOutputs() == 0 && CountPwmOutputs() == 0) SetStatus(g_runStatus, kRunLoopsStopped);
    else ClearStatus(g_runStatus, kRunLoopsStopped);
}

// The cascade setting lives in the main record of the pair, so loop 3 is judged by
// g_mainLoopConfigs[1].
bool IsCascadeOuterLoop(unsigned n) { return n < kLoopCount && n % 2 == 1 && LoopHasCascade(g_mainLoopConfigs[n / 2]); }

// The auxiliary loop of a main loop that takes its setpoint from an evaluator or an input does not
// control by itself; IsActive returns false for it.
bool IsRemoteSetpointAuxiliary(unsigned n) {
    if (n >= kLoopCount || n % 2 == 0) return false;
    const CBaseControl* main = GetLoop(n - 1);
    return main->HasEvaluatorSetpointSource() || main->HasInputSetpointSource();
}

namespace {

void SetUpLoopOutputs(CBaseControl& loop) {
    const unsigned n = loop.GetNumber();
    const LoopConfig& c = *loop.GetConfig();
    if (!loop.UsesDiscreteOutputs()) {
        // Output numbers are stored plus one. A stored 0 wraps round to a huge value here, so the
        // next line tests for it as well.
        const unsigned out = c.outputNumber - 1u;
        if (c.outputNumber != 0 && out < kCurrentOutputCount) g_analogOutputs[out].Bind(static_cast<uint16_t>(kLoopSourceCode + n));
        return;
    }
    // Multiplying before dividing keeps precision in whole numbers: at a rate of 100, a minimum
    // pulse of 2 gives 2 * 3600 / 100 = 72. The third entry is the same formula for a value of
    // 100, here 3600.
    const uint32_t rate = GetPulseRate(c);
    g_loopRetained.pulseTiming[n][0] = static_cast<int32_t>(c.GetMinPulse() * 3600u / rate);
    g_loopRetained.pulseTiming[n][1] = static_cast<int32_t>(c.GetMaxPulse() * 3600u / rate);
    g_loopRetained.pulseTiming[n][2] = static_cast<int32_t>(360000u / rate);
    if (c.outputNumber == 0) return;
    // A step controller needs one output for each direction, and its third output is optional.
    // Only the single-output case starts PWM here; step outputs are driven by DriveStepOutputs on
    // each scan.
    if (loop.IsStepController()) {
        InitPulseState(c.outputNumber - 1u, n, kPulseRoleMore);
        if (c.lessOutput != 0) InitPulseState(c.lessOutput - 1u, n, kPulseRoleLess);
        if (c.thirdOutput != 0 && IsPwmOutput(c.thirdOutput - 1u)) InitPulseState(c.thirdOutput - 1u, n, kPulseRoleSingle);
    } else {
        InitPulseState(c.outputNumber - 1u, n, kPulseRoleSingle);
        StartPwm(c.outputNumber - 1u);
    }
}

}  // namespace

void InitAllLoops(bool restore) {
    // This must come before the loops are examined, since IsConfigured rejects local loops while
    // the stopped flag is set.
    UpdateLoopsStoppedFlag();
    ClearStatus(g_runStatus, kRunExternalLoop);
    for (unsigned n = 0; n < kLoopCount; ++n) {
        CBaseControl& loop = *GetLoop(n);
        loop.Init(n, restore);
        if (loop.IsExternal()) {
            if (loop.GetConfig()->IsEnabled()) {
                SetStatus(g_runStatus, kRunExternalLoop);
                // An enabled external loop needs no local output, so it keeps StepAllLoops running
                // even where UpdateLoopsStoppedFlag found none.
                ClearStatus(g_runStatus, kRunLoopsStopped);
            }
        } else if (loop.IsActive() && !loop.IsCascadeOuter()) {
            SetUpLoopOutputs(loop);
        }
    }
}

void StepAllLoops() {
    if (AreLoopsStopped()) return;
    bool anyFault = false;
    // Counting down steps each auxiliary loop before the main loop of its pair. The index is
    // signed because an unsigned one could never fall below 0 and end the loop.
    for (int n = static_cast<int>(kLoopCount) - 1; n >= 0; --n) {
        CBaseControl& loop = *GetLoop(static_cast<unsigned>(n));
        loop.Step();
        loop.DriveStepOutputs();
        loop.RetainLoopState();
        anyFault = anyFault || (loop.GetStatus() & (kLoopPvFailed | kLoopFaultUnacknowledged)) != 0;
    }
    // The alarm is shared by the loops, so it goes out only when no loop has a failed PV or an
    // unacknowledged fault left.
    if (!anyFault && (g_annunciator.GetActive() & CAnnunciator::kLoopFault)) g_annunciator.Clear(CAnnunciator::kLoopFault);
}

void NotifyLoopsProfileEvent(unsigned profile, bool started) {
    if (AreLoopsStopped() || profile >= kEvalConfigCount) return;
    const CChannelRef ref(kCalculatedGroup, profile);
    for (unsigned n = 0; n < kLoopCount; ++n) {
        CBaseControl& loop = *GetLoop(n);
        // A direct source is compared by its stored flat number, so profile 2 matches 190; a cycle
        // source is compared by channel reference.
        const bool direct = loop.IsRemoteSourceProfile() && loop.GetConfig()->GetRemoteSource() == 188u + profile;
        const bool cycle = loop.IsCycleSourceProfile() && loop.GetRemoteSetpointChannel() == ref;
        if (!direct && !cycle) continue;
        if (started) {
            // On a start, only loops in Manual or Automatic are switched; on an end, only those in
            // Remote, so a mode chosen by the operator meanwhile stays.
            if (loop.GetMode() == kLoopManual || loop.GetMode() == kLoopAutomatic) loop.SetMode(kLoopCascade, 0);
        } else if (loop.GetMode() == kLoopRemote) {
            // A loop without Automatic mode leaves Remote to Manual.
            loop.SetMode(loop.CanEnterRemote() ? kLoopManual : kLoopAutomatic, 0);
        }
    }
}

bool AcknowledgeLoopFaults() {
    bool any = false;
    // The call stands before the || so that it runs for every loop; the other way round, the first
    // hit would leave the later faults unacknowledged.
    for (unsigned n = 0; n < kLoopCount; ++n) any = GetLoop(n)->AcknowledgeFault() || any;
    return any;
}

// Returns the size of one edit step, without sign, that brings value to the next grid multiple.
// With value 12.34 and stepCode 3 (grid 1.0), up aims at 13 and returns 0.66, while down returns
// 0.34 to reach 12. The step is never smaller than base, and a stepCode outside 1..5 returns base
// itself.
float CalcEditIncrement(int direction, float value, unsigned stepCode, bool temperature) {
    if (!std::isfinite(value)) return 0.1f;
    const double v = value;
    const double a = std::fabs(v);
    double base;
    if (temperature) base = 0.1;
    else if (a < 10.0) base = 0.001;
    else if (a < 100.0) base = 0.01;
    else if (a < 1000.0) base = 0.1;
    else base = 1.0;
    static const double kGrid[5] = {0.01, 0.1, 1.0, 10.0, 100.0};
    if (stepCode < 1 || stepCode > 5) return static_cast<float>(base);
    const double grid = kGrid[stepCode - 1];
    double t = direction == 2 ? v - grid : v + grid;
    // The small push away from zero keeps a value lying just under a multiple through float
    // rounding from being cut to the multiple before it.
    t += t >= 0.0 ? 0.001 : -0.001;
    t = std::trunc(t / grid) * grid;
    double step = std::fabs(t - v);
    // Cutting toward zero can land one multiple too far: 12.34 down gives 11, a step of 1.34,
    // which is reduced to 0.34.
    if (step > grid + 0.0001) step -= grid;
    return static_cast<float>(step > base ? step : base);
}

// ---------------------------------------------------------------------------
// Records and derived properties

LoopConfig* CBaseControl::GetConfig() const { return GetLoopConfig(m_number); }
const MainLoopConfig& CBaseControl::GetPairConfig() const { return g_mainLoopConfigs[(m_number / 2) % kMainLoopCount]; }
// Flipping the lowest bit swaps the two loops of a pair, such as 4 and 5.
CBaseControl* CBaseControl::Partner() const { return GetLoop(m_number ^ 1u); }

uint8_t CBaseControl::GetFilterTime() const { return GetConfig()->GetFilterTime(); }

CChannelRef CBaseControl::GetPvChannel() const { return LoopPvChannel(*GetConfig()); }

const uint8_t* CBaseControl::GetPvChannelConfig() const {
    const CChannelRef ref = GetPvChannel();
    const uint8_t* record = ref.IsValid() ? GetChannelSettings(ref) : nullptr;
    return record ? record : GetChannelSettings(CChannelRef(0, 0));
}

bool CBaseControl::IsExternal() const { return GetPvChannel().IsExternal(); }

bool CBaseControl::IsCascadeOuter() const { return IsCascadeOuterLoop(m_number); }

bool CBaseControl::IsRemoteSetpointAux() const { return IsRemoteSetpointAuxiliary(m_number); }

bool CBaseControl::IsStepController() const {
    return !IsCascadeOuter() && !IsExternal() && GetConfig()->GetOutputKind() == LoopConfig::kStep;
}

bool CBaseControl::UsesDiscreteOutputs() const {
    // Where no analog output exists at all, a loop counts as discrete whatever its configured
    // kind.
    return !IsCascadeOuter() && (GetConfig()->HasDiscreteOutputs() || CountAnalogOutputs() == 0);
}

bool CBaseControl::IsDerivativeEnabled() const {
    return !IsConfigurationMode() && !IsCascadeOuter() && GetConfig()->IsDerivativeOn();
}

// Checks that the loop has the parts it needs, not that it is enabled; IsActive adds that.
// External loops skip the stopped flag and the output checks, and a cascade outer loop skips the
// output checks.
bool CBaseControl::IsConfigured() const {
    const LoopConfig& c = *GetConfig();
    const bool external = IsExternal();
    if ((!external && AreLoopsStopped()) || c.GetPvChannelField() == 0) return false;
    if (!IsCascadeOuter() && !external) {
        if (c.outputNumber == 0) return false;
        const unsigned out = c.outputNumber - 1u;
        if (UsesDiscreteOutputs()) {
            if (!IsPwmOutput(out)) return false;
            // A step controller needs PWM outputs for both directions.
            if (IsStepController() && (c.lessOutput == 0 || !IsPwmOutput(c.lessOutput - 1u))) return false;
        } else if (!IsAnalogOutputPresent(out)) {
            return false;
        }
    }
    const CChannelRef pv = GetPvChannel();
    if (!pv.IsValid()) return false;
    const CAbstractInput* input = GetInputObject(pv);
    return input && !input->IsOff();
}

bool CBaseControl::IsActive() const {
    if (!IsConfigured()) return false;
    // The outer loop has no enable of its own here: it runs when its main loop does. The main loop
    // has an even number, so it cannot be an outer loop itself and the recursion ends there.
    if (IsCascadeOuter()) return GetLoop(m_number - 1)->IsActive();
    if (IsRemoteSetpointAux()) return false;
    return GetConfig()->IsEnabled();
}

bool CBaseControl::CanUseRemoteSetpoint() const {
    if (IsExternal()) return m_remoteState == 2;
    const LoopConfig& c = *GetConfig();
    if (LoopHasCascade(GetPairConfig()) || IsCascadeOuter()) return false;
    const uint8_t kind = c.GetSetpointSourceKind();
    const bool source = kind == LoopConfig::kChannelSource || kind == LoopConfig::kEvaluatorSource || c.IsRemoteFromInput();
    // The range check matters because FlatChannel would silently replace a number that is too
    // large.
    return source && c.GetRemoteSource() < static_cast<uint16_t>(kFlatChannelCount);
}

bool CBaseControl::IsRemoteSourceProfile() const {
    if (!CanUseRemoteSetpoint()) return false;
    const uint16_t src = GetConfig()->GetRemoteSource();
    return src >= kFlatFirstCalculated && src < kFlatFirstExternal && GetProfile(FlatChannel(src)) != nullptr;
}

bool CBaseControl::IsCycleControlled() const {
    return GetConfig()->GetSetpointSourceKind() == LoopConfig::kCycleSource && !LoopHasCascade(GetPairConfig());
}

bool CBaseControl::HasCycleSetpointSource() const {
    if (!IsCycleControlled()) return false;
    const CycleParticipant* p = FindCycleParticipant(m_number);
    return p && p->GetTask() != 0;
}

bool CBaseControl::IsCycleSourceProfile() const {
    if (!HasCycleSetpointSource()) return false;
    // The dereference relies on HasCycleSetpointSource having found the participant.
    return GetProfile(GetTaskChannel(*FindCycleParticipant(m_number))) != nullptr;
}

bool CBaseControl::CanEnterRemote() const {
    return GetConfig()->AllowsRemoteFromManual() && (HasCascadeLoop() || CanUseRemoteSetpoint());
}

unsigned CBaseControl::GetActiveParameterSet() const {
    if (!IsExternal() && IsCycleControlled() && FindCycleParticipant(m_number)) {
        const uint8_t s = GetCycleParticipantState(m_number);
        // States alternate between the two sets: 1 and 3 select set 0, 2 and 4 select set 1. State
        // 0 leaves the choice to the configuration.
        if (s != 0) return (s - 1u) & 1u;
    }
    return GetConfig()->GetConfiguredParameterSet();
}

unsigned CBaseControl::GetOutputNumber(unsigned role) const {
    const LoopConfig& c = *GetConfig();
    switch (role) {
    // An unset output also gives 0, the same as the first output; use GetOutput to tell them
    // apart.
    case 0: return c.outputNumber == 0 ? 0 : c.outputNumber - 1u;
    case 1: return c.lessOutput == 0 ? 0 : c.lessOutput - 1u;
    case 2: return c.thirdOutput;  // as stored: output + 1
    default: return 0;
    }
}

COutput* CBaseControl::GetOutput(unsigned role) const {
    const LoopConfig& c = *GetConfig();
    // An unset byte names no output (not output 0).
    const uint8_t stored = role == 0 ? c.outputNumber : role == 1 ? c.lessOutput : role == 2 ? c.thirdOutput : 0;
    if (stored == 0) return nullptr;
    const unsigned number = stored - 1u;
    // Only an active output that is PWM is handed out, so null is an ordinary result that callers
    // must expect.
    if (number >= kOutputConfigCount || !g_outputConfigs[number].IsActive()) return nullptr;
    COutput* output = ::GetOutput(number);
    return output && output->IsPWM() ? output : nullptr;
}

float CBaseControl::GetPvValue() const {
    float v = 0.0f;
    GetChannelValue(GetPvChannel(), v);
    return v;
}

bool CBaseControl::IsPvValid() const {
    const CChannelRef ref = GetPvChannel();
    if (!ref.IsValid()) return false;
    const CAbstractInput* input = GetInputObject(ref);
    if (!input || input->IsOff() || !input->IsEnabled(ref) || input->HasFault()) return false;
    float v;
    return GetChannelValue(ref, v);
}

float CBaseControl::GetPvLow() const {
    float low, high;
    GetRangeOrChannel0(GetPvChannel(), low, high);
    return low;
}

float CBaseControl::GetPvHigh() const {
    float low, high;
    GetRangeOrChannel0(GetPvChannel(), low, high);
    return high;
}

// Returns 0 when the loop has no usable position channel, 1 when the channel is there but gives no
// valid reading, and 2 when value holds the position. Read value only after a 2.
int CBaseControl::ReadValvePosition(float& value) const {
    const uint16_t field = GetConfig()->GetPositionChannel();
    if (field == 0 || IsCascadeOuter()) return 0;
    const CChannelRef ref = FlatChannel(field - 1u);
    if (!ref.IsValid()) return 0;
    const CAbstractInput* input = GetInputObject(ref);
    if (!input || input->IsOff()) return 0;
    if (input->HasFault() || !input->IsEnabled(ref)) return 1;
    if (!GetChannelValue(ref, value)) return 1;
    return 2;
}

bool CBaseControl::HasValvePosition() const {
    float v;
    return IsStepController() && ReadValvePosition(v) == 2;
}

namespace {

bool IsLimitSwitchActive(uint16_t field) {
    if (field == 0) return false;
    const CChannelRef ref = FlatChannel(field - 1u);
    const CAbstractInput* input = ref.IsValid() ? GetInputObject(ref) : nullptr;
    return input && input->IsActive();
}

}  // namespace

// An active limit switch decides at once; otherwise the measured position must have reached the
// configured output limit. Without either, the end is unknown and the answer is false.
bool CBaseControl::IsValveAtUpperEnd() const {
    if (!IsStepController()) return false;
    const LoopConfig& c = *GetConfig();
    if (IsLimitSwitchActive(c.GetUpperLimitSwitchChannel())) return true;
    float v;
    return ReadValvePosition(v) == 2 && v >= c.GetOutputHigh();
}

bool CBaseControl::IsValveAtLowerEnd() const {
    if (!IsStepController()) return false;
    const LoopConfig& c = *GetConfig();
    if (IsLimitSwitchActive(c.GetLowerLimitSwitchChannel())) return true;
    float v;
    return ReadValvePosition(v) == 2 && v <= c.GetOutputLow();
}

// For a step controller the result is a level only in Manual with a measured position. Otherwise
// it is a change: while m_holdCount runs, an m_output of 53 against an m_lastSent of 50 gives 3.
float CBaseControl::GetOutputValue() const {
    if (!IsStepController()) return m_output;
    float v;
    if (m_mode == kLoopManual && ReadValvePosition(v) == 2) return m_manualTarget;
    return m_holdCount > 0 ? m_output - m_lastSent : m_stepDemand;
}

bool CBaseControl::IsOutputReversed() const {
    return !IsCascadeOuter() && GetConfig()->GetOutputKind() == LoopConfig::kReverse;
}

float CBaseControl::GetPulseOutputValue() const {
    const float v = GetOutputValue();
    // A reversed output of 30 is sent as 70. Step is another output kind than reverse, so a step
    // demand passes unchanged.
    return IsOutputReversed() ? 100.0f - v : v;
}

CChannelRef CBaseControl::GetRemoteSetpointChannel() const {
    if (IsCycleControlled()) {
        // The participant's task takes precedence; a cycle-controlled loop without a participant
        // record uses the configured source.
        if (const CycleParticipant* p = FindCycleParticipant(m_number)) return GetTaskChannel(*p);
    }
    return FlatChannel(GetConfig()->GetRemoteSource());
}

float CBaseControl::GetOutputHighLimit() const { return GetConfig()->GetOutputHigh(); }
float CBaseControl::GetOutputLowLimit() const { return GetConfig()->GetOutputLow(); }

// The status uses the codes of ReadValvePosition. Loops that are not step controllers always
// report 2 with their own output.
float CBaseControl::GetActuatorValue(int& status) const {
    if (IsStepController()) {
        float v = 0.0f;
        status = ReadValvePosition(v);
        return status < 2 ? 0.0f : v;
    }
    status = 2;
    return m_output;
}

bool CBaseControl::IsOutputStepDemand() const {
    if (!IsStepController()) return false;
    float v;
    // Must stay the exact opposite of the Manual test in GetOutputValue, as it tells whether that
    // method returns a change or a level.
    return m_mode != kLoopManual || ReadValvePosition(v) != 2;
}

bool CBaseControl::IsOutputLevelUsable() const {
    if (!IsStepController()) return true;
    float v;
    const int status = ReadValvePosition(v);
    // A measured position (2) is always usable and a failed one (1) never; without a position
    // channel (0) the level is usable only while no pulses are being sent.
    return !((m_pulsing != 0 || status == 1) && status != 2);
}

bool CBaseControl::UsesPulseStepping() const {
    if (!IsStepController()) return false;
    float v;
    // Differs from IsOutputStepDemand in Manual with a failed position reading: that one says
    // true, this one false.
    return m_mode != kLoopManual || ReadValvePosition(v) == 0;
}

void CBaseControl::UpdatePvFilterAndScale() {
    const uint8_t t = GetFilterTime();
    // The filter takes 10 samples for each unit of time up to 25, so 4 gives 40; larger settings
    // use the maximum length.
    m_filterLength = t > 25 ? static_cast<int32_t>(kLoopFilterMaxLength) : t * 10;
    const double low = GetPvLow(), high = GetPvHigh();
    // The scale turns a PV span into percent: a range of 0 to 400 gives 0.25 per unit. An empty or
    // inverted range gives 0 instead of a division by zero.
    m_pvScale = high > low ? 100.0 / (high - low) : 0.0;
    if (!std::isfinite(m_pvScale)) m_pvScale = 0.0;
}

namespace {

float* TuningValue(const LoopConfig* c, unsigned offset) {
    // The record tables are 8-byte aligned and these floats lie at multiples of 4.
    return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(const_cast<LoopConfig*>(c)) + offset);
}

}  // namespace

// The four pointers lead into the configuration record itself, so writing through them edits the
// settings. The sets lie 4 bytes apart, with integral time at 12 and 16 for example, and these
// offsets must match the layout of LoopConfig. Fetch the pointer anew for each use, since a cycle
// program can switch the set.
float* CBaseControl::GetGainPtr() const { return TuningValue(GetConfig(), 60 + 4 * GetActiveParameterSet()); }
float* CBaseControl::GetProportionalFactorPtr() const { return TuningValue(GetConfig(), 4 + 4 * GetActiveParameterSet()); }
float* CBaseControl::GetIntegralTimePtr() const { return TuningValue(GetConfig(), 12 + 4 * GetActiveParameterSet()); }
float* CBaseControl::GetDerivativeFactorPtr() const { return TuningValue(GetConfig(), 52 + 4 * GetActiveParameterSet()); }

uint8_t CBaseControl::GetStateGlyph() const {
    // Glyph 10 replaces the normal one while the hundredths are below 20, which makes it blink
    // once a second. An unacknowledged fault blinks only when no other mode or autotuning claims
    // the glyph.
    const bool blinkOff = g_now.GetHundredths() < 20;
    if (IsAutotuning()) return IsAutotuneDone() && blinkOff ? 10 : 15;
    switch (m_mode) {
    case kLoopAutomatic: return 11;
    case kLoopCascade: return 12;
    case kLoopRemote: return 13;
    default: return m_status.Test(kLoopFaultUnacknowledged) && blinkOff ? 10 : 14;
    }
}

// Reading clears the flag, so it serves one consumer; a second caller would miss the new sample.
bool CBaseControl::TakeHistoryFlag() {
    const bool flag = m_newHistory != 0;
    m_newHistory = 0;
    return flag;
}

const LoopHistory& CBaseControl::GetPvHistory() const { return g_loopPvHistory[m_number % kLoopCount]; }
const LoopHistory& CBaseControl::GetOutputHistory() const { return g_loopOutputHistory[m_number % kLoopCount]; }

bool CBaseControl::AcknowledgeFault() {
    const bool had = m_status.Test(kLoopFaultUnacknowledged);
    m_status.Clear(kLoopFaultUnacknowledged);
    return had;
}

// ---------------------------------------------------------------------------
// Set-up and retention

void CBaseControl::Init(unsigned n, bool restore) {
    // The number has to be set first, because the configuration, history and retained lookups
    // below all go by it.
    m_number = static_cast<uint8_t>(n % kLoopCount);
    m_filterCount = 0;
    m_tune = AutotuneState{};
    g_loopPvHistory[m_number].Clear();
    g_loopOutputHistory[m_number].Clear();

    const bool step = IsStepController();
    // A step controller starts with m_output equal to m_lastSent, so their difference asks for no
    // move. Its retained output goes to m_manualTarget instead; other loops resume from it
    // directly.
    m_output = m_lastSent = step ? 50.0f : g_loopRetained.output[m_number];
    m_manualTarget = step ? g_loopRetained.output[m_number] : 0.0f;
    ClampOutput();
    m_historyTick = GetFirmwareTick();
    m_pendingReason = 0;

    if (restore) {
        const LoopConfig& c = *GetConfig();
        // Only a loop that is set to be retained and was last saved in Automatic resumes by
        // itself; any other starts in Manual.
        if (!IsCascadeOuter() && !IsExternal() && c.IsRetained() && g_loopRetained.mode[m_number] == kLoopAutomatic) {
            m_restart = 0;
            m_pvWait = 50;
            // A loop that is already out of Manual keeps its present mode and setpoint.
            if (m_mode == kLoopManual) {
                StartAutomatic(m_output, g_loopRetained.setpoint[m_number], true);
                LogMode(1);
            }
        } else {
            m_restart = 1;
            m_mode = kLoopManual;
        }
    }

    m_pulsing = 0;
    // The apply re-initialises the pulse generators: nothing of a move that
    // was being sent is left.
    m_pulseTrain = 0;
    m_pulseTrainFinished = 0;
    m_pauseCount = 0;
    m_holdCount = 0;
    m_stepDemand = 0.0f;
    UpdatePvFilterAndScale();
    ClampOutput();
}

void CBaseControl::RetainLoopState() {
    const LoopConfig& c = *GetConfig();
    if (!c.IsRetained() || IsCascadeOuter() || IsExternal()) return;
    // Saves on every 11th call, not on each scan, and writes only values that have changed.
    if (++m_retainCounter < 11) return;
    m_retainCounter = 0;
    const auto mode = static_cast<uint8_t>(m_mode);
    if (g_loopRetained.mode[m_number] != mode) g_loopRetained.mode[m_number] = mode;
    // The setpoint is saved in Automatic only, so the retained one is the last used in that mode,
    // which Init passes to StartAutomatic.
    if (m_mode == kLoopAutomatic && g_loopRetained.setpoint[m_number] != m_localSetpoint) {
        g_loopRetained.setpoint[m_number] = m_localSetpoint;
    }
}

// ---------------------------------------------------------------------------
// CMainControl: records and properties

MainLoopConfig* CMainControl::GetMainConfig() const { return &g_mainLoopConfigs[(GetNumber() / 2) % kMainLoopCount]; }
CBaseControl* CMainControl::GetAuxLoop() const { return GetLoop(GetNumber() + 1); }

bool CMainControl::HasCascadeLoop() const { return LoopHasCascade(*GetMainConfig()); }

bool CMainControl::HasEvaluatorSetpointSource() const {
    const MainLoopConfig& c = *GetMainConfig();
    const uint16_t src = c.GetRemoteSource();
    // Cascade and an input source both take precedence over the evaluator source, and the source
    // number must lie among the calculated channels.
    return !HasCascadeLoop() && !HasInputSetpointSource() && c.IsEvaluatorSource() && src >= kFlatFirstCalculated &&
           src < kFlatFirstExternal;
}

bool CMainControl::HasInputSetpointSource() const { return GetMainConfig()->HasInputSetpointSource(); }

bool CMainControl::IsConfigured() const {
    if (HasCascadeLoop()) {
        const CBaseControl* aux = GetAuxLoop();
        if (!aux->IsConfigured()) return false;
        // A cascade cannot mix an external loop with a local one. When both are external, their
        // minimum pulse fields must differ.
        if (IsExternal() || aux->IsExternal()) {
            if (!IsExternal() || !aux->IsExternal()) return false;
            if (GetMainConfig()->GetMinPulse() == aux->GetConfig()->GetMinPulse()) return false;
        }
    }
    return CBaseControl::IsConfigured();
}

uint8_t CMainControl::GetNonlinearMode() const {
    const MainLoopConfig& c = *GetMainConfig();
    if (HasCascadeLoop()) return 0;
    // Discrete outputs or the derivative switch the nonlinear mode off for local loops only;
    // cascade switches it off for external ones too.
    if (!IsExternal() && (UsesDiscreteOutputs() || c.IsDerivativeOn())) return 0;
    return c.GetNonlinearModeField();
}
