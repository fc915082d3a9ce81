/*
 * Turns channel and output events into delayed or extended signals, with one small state machine
 * per configured timer. TimersOnEvent starts or resets the timers set to the object,
 * TickEventTimers counts the running ones down, and TakeEventTimerOutputs tells them that an
 * output pass has seen their signal. They share g_eventTimers, and whenever an output flag
 * changes, a new output evaluation is requested.
 */
#include "core/event_timers.h"

#include "core/channel_ref.h"
#include "core/clocks.h"
#include "core/input_channels.h"
#include "core/output_pass.h"
#include "core/state_reset.h"

EventTimer g_eventTimers[kEventTimerCount];

namespace {

const StateReset kStateReset([] { Renew(g_eventTimers); });

// Only an analog channel's events carry an alarm code worth comparing.
bool IsAnalogChannel(int object) {
    if (object < 0 || object > 211) return false;
    const CChannelRef ref = CChannelRef::FromFlatIndex(object);
    const CAbstractInput* input = GetInputObject(ref);
    return input && input->IsAnalog(ref);
}

bool InRange(int k) { return k >= 0 && k < static_cast<int>(kEventTimerCount); }

}  // namespace

int EventTimer::GetStartedMode() const {
    if (m_flags.Test(0x08)) return 0;
    if (m_flags.Test(0x10)) return 1;
    if (m_flags.Test(0x20)) return 2;
    return 3;
}

void EventTimer::Reset() {
    m_flags.Assign(0);
    RequestOutputEvaluation();
}

void EventTimer::SwitchOutputOn() {
    m_flags.Set(kOutputOn | kNewEvent);
    if (IsClockValid()) g_now.Pack(m_outputTime);
    else m_outputTime = PackedTime::Unset();
    RequestOutputEvaluation();
}

void EventTimer::Start(const EventTimerConfig& config) {
    const uint32_t units = config.GetDuration();
    // A long duration counts in steps of 50 passes, so 12 units load 600.
    m_countdown = static_cast<uint16_t>(config.IsDurationLong() ? units * 50 : units);
    const uint8_t mode = config.GetMode();
    // Only the mode bits are replaced, so an output that is already on stays on through a restart.
    m_flags.Assign((m_flags.Get() & ~kModeBits) | kRunning | (0x08u << mode));
    if (mode >= 2) SwitchOutputOn();
}

void EventTimer::Tick() {
    if (!IsRunning()) return;
    // A count of 3 falls to 0 in three ticks, and the fourth tick acts.
    if (m_countdown > 0) {
        --m_countdown;
        return;
    }
    // One tick after reaching 0: a delayed signal comes on, an extended one ends.
    if (GetStartedMode() <= 1) {
        SwitchOutputOn();
        m_flags.Clear(kRunning);
    } else {
        Reset();
    }
}

bool EventTimer::TakeOutputPass() {
    if (!IsOutputOn() || !HasNewEvent()) return false;
    // Mode 0 loses its output flag here, so its signal lasts one output pass; the caller then
    // requests another evaluation, in which the signal is gone.
    if (GetStartedMode() == 0) m_flags.Assign(0);
    else m_flags.Clear(kNewEvent);
    return true;
}

void TickEventTimers() {
    for (EventTimer& timer : g_eventTimers) timer.Tick();
}

void TimersOnEvent(int object, bool begins, int code) {
    // Compared as the stored 16-bit value: -1 meets only timers on no object.
    const auto key = static_cast<uint16_t>(object);
    for (unsigned i = 0; i < kEventTimerCount; ++i) {
        const EventTimerConfig& config = g_eventTimerConfigs[i];
        EventTimer& timer = g_eventTimers[i];
        if (!config.IsEnabled()) {
            timer.Reset();
            continue;
        }
        if (config.GetObject() != key) continue;
        if (begins == config.StartsOnBegin()) {
            if (code == 4 || object > 211 || !IsAnalogChannel(object) || code == config.GetEventCode())
                timer.Start(config);
        } else if (timer.GetStartedMode() != 3) {
            // The opposite event cancels modes 0 to 2 whatever its code, while mode 3 runs out its
            // time. An idle timer without a mode bit also reads 3 and is left alone.
            timer.Reset();
        }
    }
}

bool IsEventTimerActive(int k) { return InRange(k) && g_eventTimers[k].IsOutputOn(); }

bool IsEventTimerNew(int k) { return InRange(k) && g_eventTimers[k].HasNewEvent(); }

PackedTime GetEventTimerOutputTime(int k) {
    return InRange(k) ? g_eventTimers[k].GetOutputTime() : PackedTime::Unset();
}

void TakeEventTimerOutputs() {
    for (EventTimer& timer : g_eventTimers) {
        if (timer.TakeOutputPass()) RequestOutputEvaluation();
    }
}
