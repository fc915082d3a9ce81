// Scan passes on the built-in image while its heating program runs: every
// channel and output of the pass asks whether it takes part in the program.
#include <benchmark/benchmark.h>

#include "core/config_image.h"
#include "core/cycle_programs.h"
#include "core/scan_cycle.h"
#include "core/startup.h"
#include "platform/test_clock.h"

namespace {

void ScanPassWithProgram(benchmark::State& state) {
    platform::TestClock clock({2026, 5, 4, 8, 0, 0, 0});
    platform::SetClock(&clock);
    LoadConfigImage(kDemoImage, kDemoImageSize);
    g_configStatus |= 0x10;
    ApplyConfiguration();
    g_cycleControl.SwitchTo(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RunScanPass();
        clock.Advance(100);
        // The heating program would hand over to its successor after 3 min.
        if (g_cycleControl.GetRunTime().minutes == 2) g_cycleControl.SwitchTo(static_cast<int>(state.range(0)));
    }
    platform::SetClock(nullptr);
}
// Program 0 has no participants, program 1 four.
BENCHMARK(ScanPassWithProgram)->Arg(0)->Arg(1)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
