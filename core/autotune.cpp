/*
 * Takes a loop through its self-tuning test, from the output step to new controller parameters.
 * StartAutotune steps the output and resets m_tune; AutotuneStep then adds one PV sample per call
 * to that state until EvaluateAutotune closes the test with a code and a plant model.
 * CMainControl's overrides extend this to the cascade partner, whose result depends on the main
 * loop's and is therefore computed after it. ComputeTuning must run before ApplyTuning, because it
 * needs a test that is still active and ApplyTuning leaves it.
 */
#include "core/autotune.h"

#include <algorithm>
#include <cmath>

#include "core/config_image.h"
#include "core/control_loops.h"
#include "core/display_interface.h"
#include "core/eeprom.h"
#include "core/firmware_tick.h"
#include "core/input_channels.h"

// ---------------------------------------------------------------------------
// Evaluation

namespace {

bool Finite(double v) { return std::isfinite(v); }

// Fits a first-order plant with dead time to phase 1, or returns -1. With a span of 100, a step of
// 10 and a response of 20, the gain is 2; T2 = 50 and T4 = 350 give 10 s. Steepest at T3 = 100
// with a response of 5 there, the dead time ends at 100 - 5/20 * 100 = 75 steps, or 7.5 s.
int32_t EvaluateStepResponse(const AutotuneState& s, const AutotuneContext& c, bool early, AutotuneResult& out) {
    const double span = c.pvSpan;
    const double x = std::fabs(static_cast<double>(s.step));
    const double response = std::fabs(static_cast<double>(s.ref) - s.startPv);
    int32_t code;
    // The time limit outranks the other codes, even for an early end; all of these codes still
    // carry a result.
    if (s.t > s.limit) code = kAutotuneTimeLimit;
    else if (response < span / 50.0) code = kAutotuneSmallResponse;
    else code = early ? kAutotuneEndedWithResult : kAutotuneSuccess;
    // Written as negated comparisons so that NaN is rejected too, before anything is divided by
    // these values.
    if (!(response > 0.0) || !(x > 0.0) || !(span > 0.0)) return -1;

    const double gain = response * 100.0 / (x * span) * c.gainScale;
    const double tc = (s.t4 - s.t2) / 30.0;  // a third of the settling time, in seconds
    double m = s.t3 - (s.maxResponse / response) * tc * 10.0;
    // The extrapolation may not place the start of the response before T2, where it was first
    // seen.
    if (m < s.t2) m = s.t2;
    const double td = m / 10.0 - c.deadTimeOffset / 10.0;
    // A response that never settled (T4 unset) or settled before it began,
    // or a dead time before the step, is not a plant.
    if (!Finite(gain) || !Finite(tc) || !Finite(td) || tc <= 0.0 || td < 0.0) return -1;
    out = {static_cast<float>(gain), static_cast<float>(tc), static_cast<float>(td), 0.8f};
    return code;
}

// Derives the model from the decay and period of the oscillation. With A1 = 20 and A2 = A3 = 12, r
// is 0.6 and q = 2.502 * 0.6 - 0.564 = 0.937; a period of 600 steps then gives 60 / 57.3 * 20 =
// 20.9 s for the time constant and 19.6 s for the dead time.
int32_t EvaluateOscillation(const AutotuneState& s, const AutotuneContext& c, bool early, AutotuneResult& out) {
    const double span = c.pvSpan;
    const double x = std::fabs(static_cast<double>(s.step));
    const double a1 = std::fabs(static_cast<double>(s.amplitude1));
    int32_t code;
    if (a1 < span / 50.0) code = kAutotuneSmallResponse;
    else code = early ? kAutotuneEndedWithResult : kAutotuneSuccess;
    if (!(a1 > 0.0) || !(x > 0.0) || !(span > 0.0)) return -1;

    const double period = s.t - static_cast<double>(s.crossTime);  // one full oscillation, steps
    double r = (std::fabs(static_cast<double>(s.amplitude2)) + std::fabs(static_cast<double>(s.amplitude3))) / a1 / 2.0;
    double m, o;
    // q, the ratio of dead time to time constant, is approximated by three straight lines that
    // practically meet at their limits: at r = 0.745 both neighbours give about 1.30. Change the
    // coefficients only as a set.
    if (r <= 0.47) {
        m = 1.457;
        o = -0.073;
    } else if (r <= 0.745) {
        m = 2.502;
        o = -0.564;
    } else {
        m = 5.405;
        o = -2.727;
        if (r > 0.93) r = 0.93;
    }
    double q = m * r + o;
    if (c.stepController) q /= (s.step * 0.01 + 1.0);
    double u, v;
    if (q <= 0.672) {
        u = 62.5;
        v = 2.5;
    } else {
        u = 48.31;
        v = 12.04;
        // The cap on r already holds q near 2.3, but the step controller's division can raise it
        // again when the step is negative.
        if (q > 2.3) q = 2.3;
    }
    double tc = period / 10.0 / (u * q + v) * 20.0;
    // Must come before the dead time is computed, so that the travel correction reaches both
    // values.
    if (c.stepController) tc /= c.travelFactor;
    const double td = tc * q;
    const double gain = a1 * 100.0 / (x * span);
    // Below r of about 0.05 the rule gives a negative ratio, and with it a
    // negative dead time or time constant: the oscillation was too weak.
    if (q <= 0.0 || !Finite(tc) || !Finite(td) || !Finite(gain) || tc <= 0.0 || td < 0.0) return -1;
    out = {static_cast<float>(gain), static_cast<float>(tc), static_cast<float>(td), 0.8f};
    return code;
}

}  // namespace

int32_t EvaluateAutotuneState(const AutotuneState& s, const AutotuneContext& context, bool early, AutotuneResult& out) {
    out = AutotuneResult{};
    int32_t code = -1;
    // Zero means "not reached" for T2 and T3, so a response that never left the noise, or an
    // oscillation with fewer than four crossings, falls through as -1.
    if (s.phase == kAutotuneStepResponse && s.t2 != 0 && s.t3 != 0) code = EvaluateStepResponse(s, context, early, out);
    else if (s.phase == kAutotuneOscillation && s.crossings == 4) code = EvaluateOscillation(s, context, early, out);
    if (code < 0) {
        out = AutotuneResult{};
        return early ? kAutotuneEndedNoResult : kAutotuneNoResponse;
    }
    return code;
}

// ---------------------------------------------------------------------------
// The test on a loop

float CBaseControl::NoiseBand() const {
    const CChannelRef pv = GetPvChannel();
    const CAbstractInput* input = pv.IsValid() ? GetInputObject(pv) : nullptr;
    if (input && input->IsTemperatureSensor()) return 0.2f;
    // 0.2 % of the PV range, so 0.1 for a range of 50. The test's detection thresholds are
    // multiples or fractions of this band.
    return (GetPvHigh() - GetPvLow()) / 500.0f;
}

void CBaseControl::WriteTestOutput(float output) {
    if (!std::isfinite(output)) return;
    m_output = output;
    ClampOutput();
}

AutotuneContext CBaseControl::MakeAutotuneContext() const {
    AutotuneContext c;
    c.pvSpan = GetPvHigh() - GetPvLow();
    c.stepController = IsStepController();
    const LoopConfig& config = *GetConfig();
    // A travel time of 100 gives 1.6, or 4.0 with the x5 flag.
    c.travelFactor = static_cast<float>(config.GetTravelTime() * 0.006 * (config.IsTravelTimeX5() ? 5 : 1) + 1.0);
    if (IsCascadeOuter()) {
        const CBaseControl* main = GetLoop(m_number - 1);
        // The outer loop is evaluated against the inner loop's PV change in PV units; this factor
        // turns it into percent. With an inner span of 200, a change of 20 counts as 10 %.
        c.gainScale = (main->GetPvHigh() - main->GetPvLow()) / 100.0f;
        c.deadTimeOffset = main->m_tune.t2;
    }
    return c;
}

// Only a main loop with a cascade has to wait; auxiliary and single loops get true at once.
bool CBaseControl::IsPartnerTestDone() const {
    return IsAuxiliary() || !HasCascadeLoop() || Partner()->IsAutotuneDone();
}

bool CBaseControl::StartAutotune(float step, int32_t limit) {
    if (m_tune.active || IsExternal() || !std::isfinite(step)) return false;
    SwitchToManual(false);
    m_output += step;
    ClampOutput();
    const float pv = GetPvValue();
    // Clears the times and counters of an earlier test, since the step machine reads 0 as "not yet
    // found".
    m_tune = AutotuneState{};
    m_tune.active = 1;
    m_tune.finished = 0;
    m_tune.code = kAutotuneNoResponse;
    m_tune.limit = limit;
    m_tune.step = step;
    m_tune.noise = NoiseBand();
    m_tune.startPv = m_tune.ref = m_tune.refPrev = pv;
    m_tune.startTick = GetFirmwareTick() / 10;
    m_tune.phase = kAutotuneStepResponse;
    return true;
}

bool CMainControl::StartAutotune(float step, int32_t limit) {
    if (!CBaseControl::StartAutotune(step, limit)) return false;
    if (HasCascadeLoop()) GetAuxLoop()->StartAutotune(step, limit);
    return true;
}

// Has no check for a finished test on purpose: the cascade evaluates the outer loop a second time
// once its real step is known.
void CBaseControl::EvaluateAutotune(bool early) {
    if (!m_tune.active) return;
    AutotuneResult result{};
    m_tune.code = EvaluateAutotuneState(m_tune, MakeAutotuneContext(), early, result);
    m_tune.result = result;
    m_tune.finished = 1;
}

// Closes a cascade test in a fixed order: the outer test must be done, then the main loop is
// evaluated, then the outer loop again with the main loop's PV change as its step. Without a main
// result the outer loop keeps its first evaluation.
void CMainControl::EvaluateAutotune(bool early) {
    if (!HasCascadeLoop()) {
        CBaseControl::EvaluateAutotune(early);
        return;
    }
    CBaseControl* aux = GetAuxLoop();
    if (!aux->IsAutotuneDone()) {
        // The operator's end stops both tests.
        if (!early) return;
        aux->EvaluateAutotune(true);
    }
    CBaseControl::EvaluateAutotune(early);
    if (m_tune.code < kAutotuneNoResponse) {
        // The outer loop's step is the inner loop's measured PV change.
        const bool oscillation = m_tune.phase == kAutotuneOscillation && m_tune.crossings == 4;
        // In phase 2 ref follows the oscillation, so the settled change has to come from
        // amplitude1.
        aux->m_tune.step = oscillation ? m_tune.amplitude1 : std::fabs(m_tune.ref - m_tune.startPv);
        aux->EvaluateAutotune(early);
    }
}

void CBaseControl::EndAutotune(int32_t code) {
    // A finished test keeps its code and result until it is left.
    if (IsExternal() || !m_tune.active || m_tune.finished) return;
    m_tune.finished = 1;
    m_tune.code = code;
}

void CMainControl::EndAutotune(int32_t code) {
    CBaseControl::EndAutotune(code);
    if (HasCascadeLoop()) GetAuxLoop()->EndAutotune(code);
}

// Only the active flag is cleared. Code and result stay in m_tune, but IsAutotuneDone and
// IsAutotuneSuccessful turn false.
void CBaseControl::ExitAutotune() {
    if (IsExternal()) return;
    m_tune.active = 0;
    float v;
    // The target takes the valve's read position only when the read returns 2; otherwise it stays
    // as it was.
    if (IsStepController() && ReadValvePosition(v) == 2) m_manualTarget = v;
}

void CMainControl::ExitAutotune() {
    CBaseControl::ExitAutotune();
    if (HasCascadeLoop()) GetAuxLoop()->ExitAutotune();
}

bool CBaseControl::IsAutotuning() const { return m_tune.active != 0; }
bool CBaseControl::IsAutotuneDone() const { return m_tune.active != 0 && m_tune.finished != 0; }
bool CBaseControl::IsAutotuneSuccessful() const { return IsAutotuneDone() && m_tune.code < kAutotuneNoResponse; }
int32_t CBaseControl::GetAutotuneSeconds() const { return m_tune.active ? m_tune.t / 10 : 0; }
int32_t CBaseControl::GetAutotuneResult() const { return m_tune.code; }

bool CMainControl::IsAutotuning() const {
    return CBaseControl::IsAutotuning() || (HasCascadeLoop() && GetAuxLoop()->IsAutotuning());
}
bool CMainControl::IsAutotuneDone() const {
    return CBaseControl::IsAutotuneDone() && (!HasCascadeLoop() || GetAuxLoop()->IsAutotuneDone());
}
bool CMainControl::IsAutotuneSuccessful() const {
    return CBaseControl::IsAutotuneSuccessful() && (!HasCascadeLoop() || GetAuxLoop()->IsAutotuneSuccessful());
}
int32_t CMainControl::GetAutotuneSeconds() const {
    const int32_t own = CBaseControl::GetAutotuneSeconds();
    if (!HasCascadeLoop()) return own;
    const int32_t aux = GetAuxLoop()->GetAutotuneSeconds();
    return aux > own ? aux : own;
}
// The higher code wins, so a value below 4 means that both loops have a result: 0 and 2 give 2, 0
// and 4 give 4.
int32_t CMainControl::GetAutotuneResult() const {
    const int32_t own = CBaseControl::GetAutotuneResult();
    if (!HasCascadeLoop()) return own;
    const int32_t aux = GetAuxLoop()->GetAutotuneResult();
    return aux > own ? aux : own;
}

// Processes one PV sample of phase 1. Samples are grouped into windows that close on a movement or
// a timeout; T1 to T4 are updated only when a window closes.
void CBaseControl::AutotuneStep(float pv) {
    AutotuneState& s = m_tune;
    if (s.phase == kAutotuneOscillation) {
        AutotuneOscillationStep(pv);
        return;
    }
    if (s.phase != kAutotuneStepResponse) return;

    // The sign of the expected response.
    const float dir = (s.step < 0.0f) != (GetGain() < 0.0f) ? -1.0f : 1.0f;
    const float n = s.noise;
    ++s.t;
    const float d = dir * (pv - s.ref);
    // Never divides by zero: s.t was just incremented and the window began at an earlier step.
    const float slope = d / static_cast<float>(s.t - s.window);
    // A window closes once the PV has moved a fifth of the noise band, or after a fiftieth of the
    // limit; with a limit of 6000 that is more than 120 steps.
    const bool advance = d > n / 5.0f || (s.t - s.window) > s.limit / 50;
    if (advance) {
        const float dp = dir * (pv - s.startPv);
        if (dp > n && s.t2 == 0) {
            if (s.t1 == 0 || dp < 2.0f * n) {
                s.t1 = s.t;
            } else {
                // Passing the band once only sets T1; a later window at twice the band confirms
                // it. T2 is then dated back to the start of the previous window: with windows
                // closing at 40, 50 (T1) and 60 (confirmed), T2 is 40.
                s.t2 = s.windowPrev;
                s.watched = pv;
                s.settleStart = 0;
            }
        }
        if (s.t1 != 0) {
            const float a = std::fabs(s.ref - s.startPv);
            // s.slope and s.ref still describe the previous window here, so slope and response
            // belong together.
            if (s.t3 == 0 || s.slope > s.maxSlope) {
                s.t3 = s.t;
                s.maxResponse = a;
                s.maxSlope = s.slope;
            }
        }
        if (s.t2 != 0) {
            float dq = dir * (pv - s.watched);
            // Slow creep moves T4 on instead of restarting the search. With a band of 0.2 and a
            // watched value of 50.0, a PV of 50.15 at 400 becomes the candidate; 50.35 at 500
            // exceeds 0.3, so T4 becomes 400 and 50.15 is watched.
            if (dq > 1.5f * n && s.settleStart != 0) {
                s.t4 = s.settleStart;
                s.watched = s.watchedCandidate;
                s.settleStart = 0;
                dq = dir * (pv - s.watched);
            }
            if (dq < 1.5f * n) {
                if (s.t4 == 0) s.t4 = s.t;
                if (dq > 0.5f * n && s.settleStart == 0) {
                    s.watchedCandidate = pv;
                    s.settleStart = s.t;
                }
            } else {
                s.t4 = 0;
                s.settleStart = 0;
                s.watched = pv;
            }
        }
    }

    if (s.t > s.limit) {
        EvaluateAutotune(false);
        NotifyLoopView();
        return;
    }
    // Settled means that T4 has stood for more than a tenth of the limit.
    if (s.t4 != 0 && s.t - s.t4 > s.limit / 10) {
        // Beyond 9000 steps, 15 minutes, or with a step controller, no oscillation follows and the
        // step response decides.
        if (s.t4 > 9000 || IsStepController()) {
            EvaluateAutotune(false);
            NotifyLoopView();
            return;
        }
        if (IsCascadeOuter()) {
            EvaluateAutotune(false);
            return;
        }
        // The windows stand still while waiting, but s.t runs on, so the time limit still applies.
        if (!IsPartnerTestDone()) return;  // the outer loop's test settles first
        s.amplitude1 = pv - s.startPv;
        s.stepResponseRef = s.ref;
        s.ref = s.refPrev = pv;
        // Twice the step moves the output to the other side of its start: from 40, stepped to 50,
        // it goes to 30.
        WriteTestOutput(m_output - 2.0f * s.step);
        s.crossings = 0;
        s.extrema = 0;
        // From here the limit holds the length of phase 1, the measure for the phase 2 timeout.
        s.limit = s.t;
        s.phase = kAutotuneOscillation;
        return;
    }
    // Must stay last, as the code above reads the previous window's values.
    if (advance) {
        s.refPrev = s.ref;
        s.ref = pv;
        s.slopePrev = s.slope;
        s.slope = slope;
        s.windowPrev = s.window;
        s.window = s.t;
    }
}

// Switches the output at each crossing of the starting PV, which keeps the plant oscillating, and
// evaluates at the fifth. With a start of 40 and a step of 10 the output alternates between 30 and
// 50 and ends at 40.
void CBaseControl::AutotuneOscillationStep(float pv) {
    AutotuneState& s = m_tune;
    ++s.t;
    // The relay acts against the plant's direction: a reverse-acting loop
    // (negative gain) moves its output the other way.
    const float relay = std::fabs(s.step) * (GetGain() < 0.0f ? -1.0f : 1.0f);
    if (std::fabs(s.ref - pv) > s.noise / 5.0f) {
        const bool down = s.ref > s.startPv && s.startPv >= pv;
        const bool up = s.startPv > s.ref && pv >= s.startPv;
        if (down || up) {
            if (s.crossings < 4) {
                WriteTestOutput(m_output + (down ? 2.0f : -2.0f) * relay);
                // The third crossing; the fifth, two later, completes one period.
                if (s.crossings == 2) s.crossTime = static_cast<float>(s.t);
                ++s.crossings;
            } else {
                // Back to the middle, then evaluate.
                WriteTestOutput(m_output + (down ? 1.0f : -1.0f) * relay);
                // Evaluation reads s.t, phase and crossings, so it has to precede the resets
                // below.
                EvaluateAutotune(false);
                s.t = 0;
                s.phase = kAutotuneDone;
                NotifyLoopView();
                return;
            }
        } else {
            const bool peak = s.ref > s.refPrev && s.ref > pv;
            const bool valley = s.refPrev > s.ref && pv > s.ref;
            if (peak || valley) {
                // The count starts at 0, so the third and fourth turning points supply the
                // amplitudes.
                if (s.extrema == 2) s.amplitude2 = pv - s.startPv;
                else if (s.extrema == 3) s.amplitude3 = pv - s.startPv;
                ++s.extrema;
            }
        }
        s.refPrev = s.ref;
        s.ref = pv;
    }
    // s.t was not reset after phase 1, so the oscillation itself gets seven times that phase's
    // length.
    if (s.t > 8 * s.limit) {
        // Too slow to oscillate: the step response decides, as phase 1 left it.
        s.phase = kAutotuneStepResponse;
        // Phase and ref must be restored before evaluating. As s.t exceeds the limit, a usable
        // result gets kAutotuneTimeLimit.
        s.ref = s.stepResponseRef;
        EvaluateAutotune(false);
        NotifyLoopView();
    }
}

// ---------------------------------------------------------------------------
// Tuning proposals

bool ComputeTuningRule(const AutotuneResult& result, bool derivative, bool negative, TuningProposal& out) {
    out = TuningProposal{};
    const double k = result.gain, t = result.timeConstant, l = result.deadTime;
    if (!Finite(k) || !Finite(t) || !Finite(l) || !Finite(result.factor)) return false;
    if (k < 0.001 || t < 0.1 || l <= 0.0) return false;
    // For a gain of 2, a time constant of 10 s and a dead time of 5 s: a = 0.4, b = 1.57 and c =
    // 7.15; with derivative action b = 2.04, c = 5.0 and d = 5.
    double a = result.factor / k;
    if (negative) a = -a;
    // The line would turn negative just above a ratio of 2.3, so a small positive constant takes
    // over.
    double b = l / t > 2.3 ? 0.02 : 2.0 - 0.86 * l / t;
    double c = 1.43 * l;
    double d = 0.0;
    if (derivative) {
        b *= 1.3;
        c *= 0.7;
        d = t / 2.0;
    }
    if (!Finite(a) || !Finite(b) || !Finite(c) || !Finite(d)) return false;
    out = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), static_cast<float>(d)};
    return true;
}

bool ComputeTuning(const CBaseControl& loop, TuningProposal& own, TuningProposal& partner) {
    own = TuningProposal{};
    partner = TuningProposal{};
    bool valid = loop.IsAutotuneSuccessful() &&
                 ComputeTuningRule(loop.GetAutotuneResultValues(), loop.IsDerivativeEnabled(), loop.GetGain() < 0.0f, own);
    if (valid && loop.HasCascadeLoop()) {
        const CBaseControl* outer = GetLoop(loop.GetNumber() + 1);
        // The outer loop keeps its own direction of action.
        valid = outer != nullptr &&
                ComputeTuningRule(outer->GetAutotuneResultValues(), false, outer->GetGain() < 0.0f, partner);
    }
    // One failed proposal discards both, so a cascade is never offered half a tuning.
    if (!valid) {
        own = TuningProposal{};
        partner = TuningProposal{};
    }
    return valid;
}

namespace {

// The limits of the regulator screen's editor.
constexpr float kTuningValueLimit = 9999.0f;
constexpr float kIntegralTimeMin = 0.1f;
constexpr float kIntegralTimeMax = 999.9f;

// std::clamp would let NaN through, so any non-finite value becomes the lower limit.
float Bounded(float v, float low, float high) { return std::isfinite(v) ? std::clamp(v, low, high) : low; }

}  // namespace

bool WriteLoopConfigBytes(unsigned n, const void* field, unsigned length) {
    const LoopConfig* record = GetLoopConfig(n);
    if (record == nullptr || field == nullptr) return false;
    const auto* base = reinterpret_cast<const uint8_t*>(record);
    const auto* at = static_cast<const uint8_t*>(field);
    // Odd loop numbers have the plain record, even ones the larger main-loop record.
    const unsigned size = (n & 1u) ? sizeof(LoopConfig) : sizeof(MainLoopConfig);
    if (at < base || at + length > base + size) return false;
    return WriteEeprom(GetConfigRecordAddress(field), length, field);
}

void ApplyTuning(CBaseControl& loop, const TuningProposal& proposal) {
    loop.ExitAutotune();
    LoopConfig* config = loop.GetConfig();
    if (config == nullptr) return;
    // Writes go to the set not in use; the switch follows only after all four values are in place.
    const unsigned target = config->GetConfiguredParameterSet() == 0 ? 1u : 0u;
    config->SetGain(target, Bounded(proposal.a, -kTuningValueLimit, kTuningValueLimit));
    config->SetProportionalFactor(target, Bounded(proposal.b, 0.0f, kTuningValueLimit));
    config->SetIntegralTime(target, Bounded(proposal.c, kIntegralTimeMin, kIntegralTimeMax));
    config->SetDerivativeFactor(target, Bounded(proposal.d, 0.0f, kTuningValueLimit));
    config->parameterSet = static_cast<uint8_t>(target);
    WriteLoopConfigBytes(loop.GetNumber(), config, sizeof(LoopConfig));
}
