// The scan pass on the largest configuration against the built-in image, both
// timed back to back in one run so that their ratio comes from the same
// machine state, and the output pass alone on the largest configuration.
//
// Every pass feeds the measured inputs first (FeedLargestConfigurationInputs,
// the same feed for both configurations), inside the timed loop, then runs
// the scan pass and advances the clock by 100 ms. changing:0 feeds the same
// values every pass, changing:1 values that cross the limits.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/config_image.h"
#include "core/output_pass.h"
#include "core/outputs.h"
#include "core/scan_cycle.h"
#include "platform/clock.h"
#include "tests/support/controller_reset.h"
#include "tests/support/image_start.h"
#include "tests/support/largest_configuration.h"
#include "tests/support/largest_configuration_image.h"
#include "tests/support/test_clock_guard.h"

namespace {

using Stopwatch = std::chrono::steady_clock;

// Untimed passes after each start: the averaging windows fill and the loops
// and archives settle.
constexpr unsigned kWarmUpPasses = largest_configuration::kAveragingFillPasses + 48;
constexpr unsigned kTimedPasses = 1000;
const platform::LocalDateTime kStartTime{2026, 5, 4, 8, 0, 0, 0};

double Seconds(Stopwatch::time_point since) {
    return std::chrono::duration<double>(Stopwatch::now() - since).count();
}

// Passes fed by their number; the seconds they took.
double RunPasses(platform::TestClock& clock, unsigned& pass, unsigned count, bool changing) {
    const Stopwatch::time_point start = Stopwatch::now();
    for (unsigned i = 0; i < count; ++i, ++pass) {
        FeedLargestConfigurationInputs(pass, changing);
        RunScanPass();
        clock.Advance(100);
    }
    return Seconds(start);
}

// Each configuration starts as the program starts: from the reset state,
// with a new flash store, its loops closed; then the warm-up passes.
template <typename Start>
void StartAfresh(platform::TestClock& clock, unsigned& pass, bool changing, Start start) {
    ResetControllerForTest();
    platform::SetClock(&clock);
    start();
    pass = 0;
    RunPasses(clock, pass, kWarmUpPasses, changing);
}

void StartBuiltIn() { StartOnImageWithLoopsClosed(kDemoImage, kDemoImageSize); }

// The time shown is a pass of the largest configuration; the counters give
// both configurations' mean pass and their ratio.
void LargestConfigurationScanPass(benchmark::State& state) {
    const bool changing = state.range(0) != 0;
    TestClockGuard clock(kStartTime);
    double builtIn = 0.0, largest = 0.0;
    unsigned pass = 0;
    for (auto _ : state) {
        StartAfresh(clock, pass, changing, StartBuiltIn);
        builtIn += RunPasses(clock, pass, kTimedPasses, changing);
        StartAfresh(clock, pass, changing, StartLargestConfiguration);
        const double seconds = RunPasses(clock, pass, kTimedPasses, changing);
        largest += seconds;
        state.SetIterationTime(seconds / kTimedPasses);
    }
    const double passes = static_cast<double>(state.iterations()) * kTimedPasses;
    state.counters["builtin_us"] = builtIn / passes * 1e6;
    state.counters["largest_us"] = largest / passes * 1e6;
    state.counters["ratio"] = largest / builtIn;
    ResetControllerForTest();  // no flash store left for the benchmarks after this one
}
BENCHMARK(LargestConfigurationScanPass)
    ->ArgName("changing")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

// RunOutputPass(135) alone, timed after an untimed scan pass that leaves the
// state of a real pass.
void LargestConfigurationOutputPass(benchmark::State& state) {
    const bool changing = state.range(0) != 0;
    TestClockGuard clock(kStartTime);
    unsigned pass = 0;
    StartAfresh(clock, pass, changing, StartLargestConfiguration);
    for (auto _ : state) {
        RunPasses(clock, pass, 1, changing);
        const Stopwatch::time_point start = Stopwatch::now();
        RunOutputPass(kOutputCount);
        state.SetIterationTime(Seconds(start));
    }
    ResetControllerForTest();
}
BENCHMARK(LargestConfigurationOutputPass)
    ->ArgName("changing")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
