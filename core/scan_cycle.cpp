/*
 * Runs the controller's periodic work on one thread. ScanCycleThread waits on the stop event, and
 * a time-out of that wait is what starts the next RunScanPass. A pass sets the clock, ticks
 * counters and timers, evaluates channels and alarms, then steps outputs, programs, loops and
 * pulses and ends with archives and trends. The controller lock is held for the pass but not
 * during the wait.
 */
#include "core/scan_cycle.h"

#include "core/accounting_archive.h"
#include "core/alarm_pass.h"
#include "core/annunciator.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/cycle_programs.h"
#include "core/date_time.h"
#include "core/display_interface.h"
#include "core/evaluated_channels.h"
#include "core/event_timers.h"
#include "core/host_interface.h"
#include "core/input_channels.h"
#include "core/keypad.h"
#include "core/measurement_archive.h"
#include "core/output_pass.h"
#include "core/pulse_outputs.h"
#include "core/state_reset.h"
#include "platform/clock.h"
#include "platform/event.h"

namespace {

constexpr int kOutputCount = 135;
// Ten slices of 10 ms generator ticks make up the 100 ms of kPeriodMs, so the two constants must
// change together or pulse times drift.
constexpr int kSlicesPerPass = 10;
constexpr uint32_t kPeriodMs = 100;

ScanStepObserver g_observer = nullptr;

const StateReset kStateReset([] { g_observer = nullptr; });

inline void Mark(ScanStep step) {
    if (g_observer) g_observer(step);
}

void SetClockFromPc() {
    const platform::LocalDateTime t = platform::LocalTime();
    // The stored summer-time flag is kept: only the weekday is recomputed.
    g_now.Set(t.year, static_cast<uint8_t>(t.month - 1), static_cast<uint8_t>(t.day),
              static_cast<uint8_t>(t.hour), static_cast<uint8_t>(t.minute), static_cast<uint8_t>(t.second),
              static_cast<uint8_t>(t.millisecond / 10), true);
}

}  // namespace

void SetScanStepObserver(ScanStepObserver observer) { g_observer = observer; }

// A pass from tick 0xFFFFFFF0 to 0x00000014 took 36 ms and leaves a wait of 64; one of 130 ms
// leaves 0, and its overrun is not made up later.
uint32_t ScanWaitAfterPass(uint32_t t0, uint32_t t1) {
    const uint32_t elapsed = t1 - t0;  // unsigned: right across a wrap of the tick
    return elapsed >= kPeriodMs ? 0 : kPeriodMs - elapsed;
}

void RunScanPass() {
    ControllerLockGuard lock;

    Mark(ScanStep::Clock);
    SetClockFromPc();
    Mark(ScanStep::SignalGenerators);
    HostStepGenerators();
    Mark(ScanStep::KeyHoldCounters);
    g_keypad.TickHoldCounters();
    Mark(ScanStep::ChannelTicks);
    TickChannelsAndGroups();
    Mark(ScanStep::OutputDelays);
    TickOutputDelays(kOutputCount);
    Mark(ScanStep::EventTimers);
    TickEventTimers();
    Mark(ScanStep::EvaluatedChannels);
    RunEvaluatorPass();
    Mark(ScanStep::Alarms);
    RunAlarmPass();
    Mark(ScanStep::CurrentOutputs);
    UpdateAnalogOutputs();
    Mark(ScanStep::Outputs);
    RunOutputPass(kOutputCount);
    // The two program steps each ask the general settings on their own.
    if (g_commonConfig.IsProgramControlOn()) {
        Mark(ScanStep::ProgramTriggers);
        g_cycleControl.CheckOutputTriggers();
    }
    Mark(ScanStep::OutputIndicators);
    UpdateOutputAlarmIndicators();
    if (g_commonConfig.IsProgramControlOn()) {
        Mark(ScanStep::ProgramClock);
        g_cycleControl.TickClocks();
    }
    Mark(ScanStep::ControlLoops);
    StepAllLoops();
    // The slices run back to back within the pass, not spread over 100 ms; the host's plant steps
    // after each one, so it advances at the same rate as the pulse generators.
    for (int slice = 0; slice < kSlicesPerPass; ++slice) {
        Mark(ScanStep::PulseSlice);
        StepPulseOutputs();
        HostStepPlant();
    }
    Mark(ScanStep::MeasurementArchive);
    SampleArchives();
    Mark(ScanStep::OutputIndicatorsAgain);
    UpdateOutputAlarmIndicators();
    Mark(ScanStep::OutputUpdate);
    UpdateOutputs();
    Mark(ScanStep::MimicTrends);
    SampleMnemoTrends();
    Mark(ScanStep::AccountingArchive);
    AccountingArchiveTick();
}

int ScanCycleThread(platform::AutoResetEvent* stopEvent) {
    if (!stopEvent) return 0;
    // A first wait of 0 starts the first pass at once, yet still lets a stop signalled beforehand
    // end the thread without any pass.
    uint32_t wait = 0;
    for (;;) {
        // Anything but a time-out (the stop, or a failed wait) ends the loop.
        if (stopEvent->Wait(wait) != platform::WaitResult::TimedOut) return 0;
        const uint32_t t0 = platform::TickCount();
        RunScanPass();
        const uint32_t t1 = platform::TickCount();
        wait = ScanWaitAfterPass(t0, t1);
    }
}
