// The host's side of the screen: the copy of the frame into the window's
// copy, and emulated time flat out with the program's own generators and
// plant in every pass.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/config_image.h"
#include "core/scan_cycle.h"
#include "core/startup.h"
#include "display/display_manager.h"
#include "display/display_thread_step.h"
#include "display/graphics.h"
#include "host/model/emulator_settings.h"
#include "host/ui/screen_copy.h"
#include "platform/test_clock.h"
#include "tests/support/test_host.h"

namespace {

constexpr int kPixels = screen_copy::width * screen_copy::height;

// A frame with the status line's clock and a few values changed on every
// other copy, as a step on a live grid changes it; range(0) 1 changes
// every pixel instead, as a new screen does.
void HostFrameCopy(benchmark::State& state) {
    const bool everything = state.range(0) != 0;
    std::vector<uint16_t> a(kPixels), b(kPixels);
    for (int i = 0; i < kPixels; ++i) a[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    b = a;
    if (everything) {
        for (uint16_t& p : b) p = static_cast<uint16_t>(~p);
    } else {
        // The clock (about 100 x 8 pixels at the top right) and three values.
        const int boxes[][4] = {{541, 1, 100, 8}, {36, 27, 90, 24}, {158, 74, 90, 24}, {280, 215, 90, 24}};
        for (const auto& r : boxes)
            for (int y = r[1]; y < r[1] + r[3]; ++y)
                for (int x = r[0]; x < r[0] + r[2] && x < screen_copy::width; ++x) b[y * screen_copy::width + x] ^= 0x0841;
    }
    screen_copy copy;
    copy.update(a.data());
    bool flip = false;
    uint32_t tiles[screen_copy::tile_rows];
    for (auto _ : state) {
        flip = !flip;
        benchmark::DoNotOptimize(copy.update(flip ? b.data() : a.data()));
        copy.take_changed_tiles(tiles);
    }
}
BENCHMARK(HostFrameCopy)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);

void HostFrameCopyNothingChanged(benchmark::State& state) {
    std::vector<uint16_t> a(kPixels);
    for (int i = 0; i < kPixels; ++i) a[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    screen_copy copy;
    copy.update(a.data());
    for (auto _ : state) benchmark::DoNotOptimize(copy.update(a.data()));
}
BENCHMARK(HostFrameCopyNothingChanged)->Repetitions(5)->ReportAggregatesOnly(true);

// Scan passes and display steps one after the other on the test clock, the
// display drawing every fifth step as its thread does, on the start screen
// (range(0) 0) or the first grid screen (1). The counter "x_real_time" is
// emulated seconds per second of work.
void EmulatedTimeFlatOut(benchmark::State& state) {
    platform::TestClock clock({2026, 5, 4, 8, 0, 0, 0});
    platform::SetClock(&clock);
    LoadConfigImage(kDemoImage, kDemoImageSize);
    g_graphics.InitDisplay();
    StartDevice();
    if (state.range(0) != 0) g_displayManager.ShowAnalog(0, 0);
    g_emulatorSettings.load_builtin();
    g_emulatorSettings.clear_no_value_flags();
    const HostCallHook host_steps([](const char* step) {
        if (step[0] == 'g') g_emulatorSettings.step_generators();
        else g_emulatorSettings.plant().tick();
    });
    CDisplayPass pass;
    for (auto _ : state) {
        RunScanPass();
        if (pass.RunKeyStep(0xFFFF, false)) CDisplayPass::DrawScreen();
        clock.Advance(100);
    }
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.1, benchmark::Counter::kIsRate);
    platform::SetClock(nullptr);
}
BENCHMARK(EmulatedTimeFlatOut)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
