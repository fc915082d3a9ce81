#pragma once
// The controller's heartbeat: one pass every 100 ms on a thread of its own.
#include <cstdint>

#include "core/firmware_tick.h"

namespace platform {
class AutoResetEvent;
}

// The scan thread's body: runs passes every 100 ms, measured from the start
// of one pass to the start of the next and without catch-up, until the stop
// event is signalled (or a wait fails). Returns 0.
int ScanCycleThread(platform::AutoResetEvent* stopEvent);

// One scan pass of twenty steps, holding the controller lock throughout.
void RunScanPass();

// The wait after a pass that started at tick t0 and ended at t1.
uint32_t ScanWaitAfterPass(uint32_t t0, uint32_t t1);

// Steps of a pass, in their order; an observer (tests) sees each before it runs.
enum class ScanStep : uint8_t {
    Clock = 1,
    SignalGenerators,
    KeyHoldCounters,
    ChannelTicks,
    OutputDelays,
    EventTimers,
    EvaluatedChannels,
    Alarms,
    CurrentOutputs,
    Outputs,
    ProgramTriggers,
    OutputIndicators,
    ProgramClock,
    ControlLoops,
    PulseSlice,
    MeasurementArchive,
    OutputIndicatorsAgain,
    OutputUpdate,
    MimicTrends,
    AccountingArchive,
};
using ScanStepObserver = void (*)(ScanStep step);
void SetScanStepObserver(ScanStepObserver observer);
