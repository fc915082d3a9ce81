// Scan passes on the built-in image with every demo loop in automatic or
// cascade operation: a whole pass, and the loops with their pulse slices.
#include <benchmark/benchmark.h>

#include <string>

#include "core/config_image.h"
#include "core/control_loops.h"
#include "core/input_channels.h"
#include "core/pulse_outputs.h"
#include "core/scan_cycle.h"
#include "core/startup.h"
#include "platform/test_clock.h"
#include "tests/support/image_start.h"

namespace {

// Loads the built-in image, gives every loop a process value and closes the
// loops.
void StartWithLoopsClosed() {
    LoadConfigImage(kDemoImage, kDemoImageSize);
    g_configStatus |= 0x10;
    ApplyConfiguration();
    CloseActiveLoops();
}

void ScanPassWithLoops(benchmark::State& state) {
    platform::TestClock clock({2026, 5, 4, 8, 0, 0, 0});
    platform::SetClock(&clock);
    StartWithLoopsClosed();
    for (unsigned n = 0; n < kLoopCount; ++n) state.counters["mode" + std::to_string(n)] = GetLoop(n)->GetMode();
    for (auto _ : state) {
        RunScanPass();
        clock.Advance(100);
    }
    platform::SetClock(nullptr);
}
BENCHMARK(ScanPassWithLoops)->Repetitions(10)->ReportAggregatesOnly(true);

void LoopsAndPulsesOnly(benchmark::State& state) {
    platform::TestClock clock({2026, 5, 4, 8, 0, 0, 0});
    platform::SetClock(&clock);
    StartWithLoopsClosed();
    for (auto _ : state) {
        StepAllLoops();
        for (int i = 0; i < 10; ++i) StepPulseOutputs();
        clock.Advance(100);
    }
    platform::SetClock(nullptr);
}
BENCHMARK(LoopsAndPulsesOnly)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
