// The 100 ms control loop step: enable state and PV faults, trend
// histories, the PV moving average, the position-form PID with integral
// limiting, the incremental law of three-position step controllers and the
// pulse commands that carry their moves.
#include <cmath>
#include <cstring>

#include "core/annunciator.h"
#include "core/control_loops.h"
#include "core/firmware_tick.h"
#include "core/input_channels.h"
#include "core/loop_detail.h"
#include "core/pulse_outputs.h"
#include "core/status_bytes.h"

using namespace loop_detail;

namespace {

// History sample periods by trend period code, in steps of 0.5 s.
constexpr uint32_t kHistoryPeriods[8] = {1, 2, 4, 10, 20, 60, 120, 600};

}  // namespace

// ---------------------------------------------------------------------------
// Tuning values

float CBaseControl::GetGain() const { return GetConfig()->GetGain(GetActiveParameterSet()); }
float CBaseControl::GetProportionalFactor() const { return GetConfig()->GetProportionalFactor(GetActiveParameterSet()); }
float CBaseControl::GetIntegralTime() const { return GetConfig()->GetIntegralTime(GetActiveParameterSet()); }
float CBaseControl::GetDerivativeFactor() const { return GetConfig()->GetDerivativeFactor(GetActiveParameterSet()); }

// Configuration mode feeds fixed values to RunRegulation: gain 1 here, with the proportional
// factor, integral time and derivative factor all 0. In nonlinear mode 3 an error of exactly 0
// takes the negative-error gain too. RunRegulation stores the new m_error before it asks for the
// gains, so the choice follows the current error.
float CMainControl::GetGain() const {
    if (IsConfigurationMode()) return 1.0f;
    if (GetNonlinearMode() == 3 && m_error <= 0.0f) return GetMainConfig()->GetNegativeErrorGain();
    return CBaseControl::GetGain();
}

float CMainControl::GetProportionalFactor() const {
    if (IsConfigurationMode()) return 0.0f;
    const MainLoopConfig& c = *GetMainConfig();
    const float e = std::fabs(m_error);
    switch (GetNonlinearMode()) {
    // Mode 1 has three zones of the absolute error. With thresholds 1 and 5, an error of 0.5 gives
    // no proportional action, 1 to 5 inclusive the normal factor, and 6 the alternative one.
    // GetIntegralTime splits the same zones at the same bounds, so the two must change together.
    case 1:
        if (e < c.GetErrorThreshold1()) return 0.0f;
        if (e > c.GetErrorThreshold2()) return c.GetAltProportionalFactor();
        break;
    case 2: {
        // The error is predicted to cross zero within the prediction time.
        const float predicted = m_error - m_derivative * c.GetErrorThreshold2();
        if ((m_error > 0.0f && predicted < 0.0f) || (m_error < 0.0f && predicted > 0.0f)) {
            return c.GetAltProportionalFactor();
        }
        break;
    }
    default: break;
    }
    return CBaseControl::GetProportionalFactor();
}

float CMainControl::GetIntegralTime() const {
    // A time of 0 means no integral term: RunRegulation tests for 0 before it divides.
    if (IsConfigurationMode()) return 0.0f;
    const MainLoopConfig& c = *GetMainConfig();
    const float e = std::fabs(m_error);
    switch (GetNonlinearMode()) {
    // Mode 1 uses the alternative time near the setpoint, the normal one between the thresholds
    // and no integral action beyond threshold 2. Mode 2 is the other way round near the setpoint:
    // normal time below threshold 1, alternative time from there on.
    case 1:
        if (e < c.GetErrorThreshold1()) return c.GetAltIntegralTime();
        if (e <= c.GetErrorThreshold2()) return CBaseControl::GetIntegralTime();
        return kNoIntegralAction;
    case 2:
        return e < c.GetErrorThreshold1() ? CBaseControl::GetIntegralTime() : c.GetAltIntegralTime();
    default:
        return CBaseControl::GetIntegralTime();
    }
}

float CMainControl::GetDerivativeFactor() const {
    // Each nonlinear mode works without derivative action; the derivative factor applies in mode 0
    // alone.
    if (IsConfigurationMode() || GetNonlinearMode() != 0) return 0.0f;
    return CBaseControl::GetDerivativeFactor();
}

// ---------------------------------------------------------------------------
// Output limits

void CBaseControl::ClampOutput() {
    if (IsStepController()) {
        // No further move into an end position.
        if (IsValveAtUpperEnd() && m_output > m_lastSent) m_output = m_lastSent;
        else if (IsValveAtLowerEnd() && m_output < m_lastSent) m_output = m_lastSent;
        return;
    }
    const LoopConfig& c = *GetConfig();
    const float low = c.GetOutputLow(), high = c.GetOutputHigh();
    // The limits themselves count as limited: with a range of 0 to 100, an output of exactly 100
    // gives state 2, exactly 0 gives state 1, and 99.9 gives state 0.
    if (m_output <= low) {
        m_output = low;
        m_limitState = 1;
    } else if (m_output >= high) {
        m_output = high;
        m_limitState = 2;
    } else {
        m_limitState = 0;
    }
}

// ---------------------------------------------------------------------------
// The step

void CBaseControl::SampleHistory(float pv, bool pvValid) {
    // The outer loop of a cascade takes its trend period from the pair's configuration, not from
    // its own. Codes above 7 are cut to 7, because the table has eight entries.
    const LoopConfig& periodConfig = IsCascadeOuter() ? static_cast<const LoopConfig&>(GetPairConfig()) : *GetConfig();
    unsigned code = periodConfig.GetTrendPeriodCode();
    if (code > 7) code = 7;
    // 50 ticks of 10 ms make the 0.5 s unit of the table: code 3 gives 50 x 10 = 500 ticks, one
    // sample every 5 s. The unsigned difference below stays right when the tick counter wraps.
    const uint32_t period = 50u * kHistoryPeriods[code];
    const uint32_t now = GetFirmwareTick();
    if (now - m_historyTick < period) return;

    const double k = m_pvScale;
    g_loopPvHistory[m_number].Push(pvValid ? ToHistorySample((static_cast<double>(pv) - GetPvLow()) * 40.945 * k)
                                           : kLoopNoSample);
    // The remote setpoint has no ring of its own: it goes into the PV ring of the next loop
    // number, and the last loop wraps to ring 0. A missing or faulty source, or an empty range
    // that would divide by zero, still pushes a no-sample mark, so the rings advance together.
    if (HasInputSetpointSource()) {
        const CChannelRef src = FlatChannel(GetConfig()->GetRemoteSource());
        const CAbstractInput* input = src.IsValid() ? GetInputObject(src) : nullptr;
        float v = 0.0f, low = 0.0f, high = 0.0f;
        uint16_t sample = kLoopNoSample;
        if (input && !input->HasFault() && GetChannelValue(src, v) && GetChannelRange(src, low, high) && high != low) {
            sample = ToHistorySample((static_cast<double>(v) - low) * 4094.5 / (static_cast<double>(high) - low));
        }
        g_loopPvHistory[(m_number + 1) % kLoopCount].Push(sample);
    }
    uint16_t out;
    if (IsExternal() && !pvValid) {
        out = kLoopNoSample;
    } else {
        // Status 2 marks a usable actuator value. At 40.945 counts per percent, 100 % gives
        // 4094.5, the same full scale as the setpoint samples above.
        int status = 2;
        const float actuator = GetActuatorValue(status);
        out = status == 2 ? ToHistorySample(actuator * 40.945) : kLoopNoSample;
    }
    g_loopOutputHistory[m_number].Push(out);
    m_historyTick = now;
    m_newHistory = 1;
}

void CBaseControl::Step() {
    // A loop that is off gives up its output, its running test and its PV fault, and skips the
    // rest, so neither its counters nor its histories advance.
    if (!IsActive()) {
        SetOutput(0.0f);
        EndAutotune(kAutotuneLoopOff);
        m_changeMask = 0;
        // A loop that is off has no PV to fail: its fault would otherwise
        // hold the annunciator's loop bit for good.
        m_status.Clear(kLoopPvFailed);
        return;
    }
    const LoopConfig& c = *GetConfig();
    const bool external = IsExternal();
    const CChannelRef pvRef = GetPvChannel();
    const CAbstractInput* pvInput = GetInputObject(pvRef);
    const bool pvValid = IsPvValid();

    if (!external) {
        // Both counters run down once per 100 ms step, so a count of 30 lasts 3 s. They are served
        // before the PV check and go on while the PV is failed, but not in an external loop.
        if (m_holdCount > 0) --m_holdCount;
        if (m_pauseCount > 0) --m_pauseCount;
        if (!pvValid) {
            const uint32_t st = pvInput ? pvInput->GetStatusFlags() : 0;
            const bool noValueYet = (st & (kStatusNoValue | kStatusFilling)) != 0 &&
                                    (st & (kStatusSensorFault | kStatusOtherFault)) == 0;
            if (noValueYet) {
                // An input that has no value yet, and no fault, uses up the wait before it counts
                // as failed. With m_pvWait at 3 the first two steps return here and the third goes
                // on to the failure handling. A real sensor fault skips the wait.
                if (m_pvWait > 0) --m_pvWait;
                if (m_pvWait > 0) return;
            }
            // The failure is reported on its first step, since the status bit then blocks a
            // repeat. In manual mode it is not reported at all. An outer cascade loop raises the
            // annunciator but neither logs nor changes its mode, and a retained loop in automatic
            // stays in automatic.
            if (!m_status.Test(kLoopPvFailed) && m_mode != kLoopManual) {
                m_status = kLoopPvFailed | kLoopFaultUnacknowledged;
                if (!IsCascadeOuter()) {
                    LogPvFailure();
                    if (!(c.IsRetained() && m_mode == kLoopAutomatic)) SetMode(kLoopManual, 0);
                }
                g_annunciator.Raise(CAnnunciator::kLoopFault, true);
            }
            EndAutotune(kAutotunePvFailed);
        } else {
            m_status.Clear(kLoopPvFailed);
            // A remote setpoint that comes from a profile holds while that profile runs. The
            // profile is found either through the configured source or through the channel the
            // cycle selects; once it stops, the loop leaves remote mode before regulation runs in
            // this same step.
            if (m_mode == kLoopRemote) {
                const CTaskEval* profile = nullptr;
                if (IsRemoteSourceProfile()) profile = GetProfile(FlatChannel(c.GetRemoteSource()));
                else if (IsCycleSourceProfile()) profile = GetProfile(GetRemoteSetpointChannel());
                if (profile && !profile->IsRunning()) FallBackFromRemote(false);
            }
        }
    }

    const float pv = pvValid ? GetPvValue() : 0.0f;
    // The history is sampled before the return below, so external loops and loops with a failed PV
    // keep their trends going, with gaps where no value exists.
    SampleHistory(pv, pvValid);
    if (external || !pvValid) return;

    if (m_tune.active && !m_tune.finished) {
        if (pvInput && pvInput->IsActive()) EndAutotune(kAutotunePvFailed);
        else AutotuneStep(pv);
    }

    // The moving average window.
    float* window = g_loopPvFilter[m_number];
    const unsigned length = m_filterLength > 0 ? static_cast<unsigned>(m_filterLength) : 0u;
    if (length > 0) {
        unsigned count = m_filterCount;
        if (count >= length) {
            // Makes room for one sample and also copes with a filter that was just shortened. With
            // 8 samples held and a length of 3, drop is 6: the two newest move to the front and
            // the new one becomes the third.
            const unsigned drop = count - length + 1;
            std::memmove(window, window + drop, (count - drop) * sizeof window[0]);
            count -= drop;
        }
        window[count++] = pv;
        m_filterCount = static_cast<uint8_t>(count);
    }

    // The window above is filled in manual mode as well, so the average is ready when the loop
    // goes to automatic. Regulation itself stays off as long as a test is marked active, finished
    // or not.
    if (m_mode > kLoopManual && !m_tune.active && !IsConfigurationMode()) {
        float used = pv;
        if (length > 0 && m_filterCount > 0) {
            double sum = 0.0;
            // The sum is divided by the samples present, not by the configured length, so a window
            // that is still filling gives a true average.
            for (unsigned i = 0; i < m_filterCount; ++i) sum += window[i];
            used = static_cast<float>(sum / m_filterCount);
        }
        RunRegulation(used);
    }
}

void CBaseControl::RunRegulation(float pv) {
    const bool step = IsStepController();
    // During the pause after a move the stored errors do not shift. The errors of the next
    // calculation are thus one pause apart, which is the interval t that the incremental law below
    // divides and multiplies by.
    if (step && m_pauseCount > 0) return;
    const float sp = GetEffectiveSetpoint();
    const float e2 = m_errorPrev;
    m_errorPrev = m_error;
    m_error = sp - pv;
    // d is the error change over 0.5 s, held for five steps.
    if (++m_derivativeCounter >= 5) {
        m_derivativeCounter = 0;
        m_derivative = m_error - m_error5;
        m_error5 = m_error;
    }
    const double a = GetGain(), b = GetProportionalFactor(), ci = GetIntegralTime(), d = GetDerivativeFactor();
    const double e = m_error, e1 = m_errorPrev;
    const double k = a * m_pvScale;
    double v;
    if (!step) {
        // The integral time in seconds becomes steps of 100 ms. With a time of 20 s and an error
        // of 2, each step adds 2 / 200 = 0.01, which reaches the error itself after 20 s.
        const double ti = ci * 10.0;
        double integral = m_integral;
        if (ti != 0.0 && std::isfinite(ti)) integral += e / ti;
        // Keep u0 + K I inside the output limits.
        if (k != 0.0 && std::isfinite(k)) {
            const LoopConfig& c = *GetConfig();
            // Turns the output limits into limits for the integral, which keeps it from winding
            // up. With base 0, limits 0 and 100 and k = 2 the integral stays within 0 and 50. A
            // negative gain mirrors the range: k = -2 gives -50 to 0, and -2 x -50 is again 100.
            double high = (c.GetOutputHigh() - m_outputBase) / std::fabs(k);
            double low = (c.GetOutputLow() - m_outputBase) / std::fabs(k);
            if (a < 0.0) {
                const double h = high;
                high = -low;
                low = -h;
            }
            if (integral > high) integral = high;
            else if (integral < low) integral = low;
        }
        if (std::isfinite(integral)) m_integral = static_cast<float>(integral);
        v = b * e + m_integral;
        if (IsDerivativeEnabled()) v += d * m_derivative;
    } else {
        const double t = g_loopRetained.pulseTiming[m_number][2] / 10.0;
        // The incremental law yields a change of position, not a position: with a constant error
        // the proportional part is 0 and just the integral part moves the valve.
        v = b * (e - e1);
        // Only C = 0 has no integral term here (it would divide by zero).
        if (ci != 0.0 && std::isfinite(ci)) v += ((e + e1) / 2.0) / ci / 6.5 * t;
        if (IsDerivativeEnabled() && t >= 1.0) v += (e - 2.0 * e1 + e2) * d / t;
        // Makes the base the reference of the move, so DriveStepOutputs sees the difference
        // between the new output and the base.
        m_lastSent = m_outputBase;
    }
    const double u = m_outputBase + k * v;
    // A result that is no finite number is dropped and the previous output stays.
    if (std::isfinite(u)) SetOutput(static_cast<float>(u));
}

void CMainControl::Step() {
    if (!IsActive()) {
        m_output = 0.0f;
        m_changeMask = 0;
        m_status.Clear(kLoopPvFailed);
        // Any test of a loop that is off ends, the main loop's too.
        EndAutotune(kAutotuneLoopOff);
        return;
    }
    if (m_mode == kLoopCascade && !IsExternal() && IsPvValid()) {
        CBaseControl* aux = GetAuxLoop();
        const float low = GetPvLow(), high = GetPvHigh();
        // The setpoint is written before the base step, so regulation uses it in the same 100 ms.
        // An auxiliary output of 50 % on a PV range of 0 to 400 gives a setpoint of 200. A failed
        // auxiliary PV or an empty range ends the cascade instead.
        if (!aux->IsPvValid()) FallBackFromRemote(true);
        else if (high > low) SetLocalSetpoint(aux->GetOutputValue() / 100.0f * (high - low) + low);
        else FallBackFromRemote(false);
    }
    CBaseControl::Step();
}

// ---------------------------------------------------------------------------
// Step controller pulses

void CBaseControl::FinishPulseTrain() {
    m_pulsing = 0;
    m_pulseTrainFinished = 1;
    m_pulseTrain = 0;
    float v;
    // With position feedback a manual move is followed by 30 steps, 3 s, of rest before
    // TrackManualPosition may start a correction.
    if (m_mode == kLoopManual && ReadValvePosition(v) == 2) m_pauseCount = 30;
    const LoopConfig& c = *GetConfig();
    if (c.thirdOutput != 0 && c.GetThirdPulseLength() != 0 && IsStepController() && IsActive() &&
        IsPwmOutput(c.thirdOutput - 1u)) {
        // Output numbers count from 1 and 0 means none. m_pulsing goes back to 1 for the extra
        // pulse, which keeps DriveStepOutputs waiting until that pulse is over; the finished flag
        // is cleared after it.
        m_pulsing = 1;
        StartTimedPulse(c.thirdOutput - 1u, c.GetThirdPulseLength() * 10u);
    }
}

bool CBaseControl::TrackManualPosition() {
    float p = 0.0f;
    const int status = ReadValvePosition(p);
    const bool testRuns = m_tune.active && !m_tune.finished;
    // Returns true when DriveStepOutputs is to go on. Status 2 means a measured position. With
    // status 1 the target is set equal to the last command, so a running pulse meets a zero move
    // and is stopped. Otherwise the move goes out unmeasured, once no pulse, pause or hold is
    // left.
    if (status != 2 || testRuns) {
        if (status == 1) {
            m_lastSent = m_output;
            if (m_pulsing && !m_pulseTrainFinished) {
                m_pulseTrain = 1;
                return true;
            }
            return false;
        }
        return !m_pulsing && m_pauseCount == 0 && m_holdCount == 0;
    }
    const float t = m_manualTarget;
    // The valve has passed its target while the pulse still drives it on. With a demand of +5
    // towards 40 and a position of 40.3, p > t holds but the demand is not negative, so the pulse
    // has to end.
    const bool wrongDirection = m_pulsing && !m_pulseTrainFinished && ((p > t) != (m_stepDemand < 0.0f));
    if (std::fabs(p - t) > 0.1f && !wrongDirection) {
        // A pulse in the right direction is left to run. A new one waits for pulse, pause and hold
        // to end and then starts from the measured position, not from the last command.
        if (m_pulsing || m_pauseCount > 0 || m_holdCount > 0) return false;
        m_lastSent = p;
        SetOutput(t);
        return true;
    }
    m_lastSent = m_output;
    if (m_pulsing && !m_pulseTrainFinished) m_pulseTrain = 1;
    return true;
}

void CBaseControl::DriveStepOutputs() {
    if (!IsStepController() || !IsActive() || !GetOutput(0) || !GetOutput(1)) return;
    const LoopConfig& c = *GetConfig();
    const unsigned more = c.outputNumber - 1u, less = c.lessOutput - 1u;

    if (m_mode > kLoopManual) {
        // In the automatic modes one move is finished, pause included, before the next is taken.
        if (m_pulsing || m_pauseCount > 0) return;
    } else if (!TrackManualPosition()) {
        return;
    }
    if (m_pulseTrainFinished) {
        if (m_pulsing) return;
        m_pulseTrainFinished = 0;
    }
    float m = m_output - m_lastSent;
    // The pulse of a move of m % in 10 ms ticks is m x the travel time in seconds.
    const double pulse = std::fabs(static_cast<double>(m)) * LoopTravelSeconds(c);
    // The pulse and the shortest allowed pulse are both in 10 ms ticks: a move of 0.5 % on a valve
    // with 60 s of travel is 30 ticks, and a minimum of 40 rejects it. In manual mode a short move
    // still passes while a pulse or train is open, because a zero move is what stops it.
    const bool tooSmall = g_loopRetained.pulseTiming[m_number][0] > pulse;
    if (tooSmall) {
        if (m_mode > kLoopManual) return;
        if (!m_pulsing && !m_pulseTrain) return;
    }
    if (m != 0.0f && !tooSmall && !m_pulsing) m_pauseCount = g_loopRetained.pulseTiming[m_number][2] / 10;
    m_lastSent = m_output;
    // The opposite output is stopped before a pulse starts, and a zero move stops both, so the
    // valve is not driven both ways at once.
    if (m >= 0.0f) StopPulse(less);
    if (m <= 0.0f) StopPulse(more);
    if (m > 0.0f) {
        if (m > 50.0f) m = 50.0f;
        // Keeps the signed move after the cut to 50 %; TrackManualPosition reads its sign to tell
        // when the target has been passed.
        m_stepDemand = m;
        m_pulsing = 1;
        m_pulseTrain = 1;
        StartStepPulse(more, m);
    } else if (m < 0.0f) {
        if (m < -50.0f) m = -50.0f;
        m_stepDemand = m;
        m_pulsing = 1;
        m_pulseTrain = 1;
        StartStepPulse(less, -m);
    } else if (m_pulseTrain) {
        StopPulse(more);
        StopPulse(less);
        FinishPulseTrain();
        m_pulseTrain = 0;
    }
}
