// The display step on the built-in image's first grid screen: a refresh when
// nothing changed, a refresh when every analog value changed, and a full
// redraw, each as the display thread draws it (the mode and the frame). Then
// the step with nothing changed on the other screens that lay out their
// values on every step: the mimic diagram, the bar graphs, the I/O overview.
#include <benchmark/benchmark.h>

#include "core/channel_ref.h"
#include "core/config_image.h"
#include "core/input_channels.h"
#include "core/startup.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "display/show_mode.h"
#include "platform/test_clock.h"

namespace {

// The analog channels of the demo's first grid screen: groups 0 and 1.
constexpr int kAnalogChannels = 16;

class grid_on_screen {
public:
    grid_on_screen() : clock_({2026, 5, 4, 8, 0, 0, 0}) {
        platform::SetClock(&clock_);
        LoadConfigImage(kDemoImage, kDemoImageSize);
        g_graphics.InitDisplay();
        StartDevice();
        // The start shows the first trend group: the first grid screen.
        g_displayManager.ShowAnalog(0, 0);
        for (int c = 0; c < kAnalogChannels; ++c) StoreSimulatedValue(CChannelRef::FromFlatIndex(c), 10.0f + c);
        g_displayManager.DrawScreen(true);
    }
    ~grid_on_screen() { platform::SetClock(nullptr); }
    bool on_grid() const { return g_displayManager.GetCurrentMode()->GetModeId() == kModeGrid; }

private:
    platform::TestClock clock_;
};

void GridRefreshNothingChanged(benchmark::State& state) {
    grid_on_screen screen;
    if (!screen.on_grid()) state.SkipWithError("the start screen is not the grid");
    for (auto _ : state) g_displayManager.DrawScreen(false);
}
BENCHMARK(GridRefreshNothingChanged)->Repetitions(5)->ReportAggregatesOnly(true);

void GridRefreshEveryValueChanged(benchmark::State& state) {
    grid_on_screen screen;
    if (!screen.on_grid()) state.SkipWithError("the start screen is not the grid");
    float step = 0.0f;
    for (auto _ : state) {
        step = step == 0.0f ? 1.25f : 0.0f;
        for (int c = 0; c < kAnalogChannels; ++c) StoreSimulatedValue(CChannelRef::FromFlatIndex(c), 20.0f + c + step);
        g_displayManager.DrawScreen(false);
    }
}
BENCHMARK(GridRefreshEveryValueChanged)->Repetitions(5)->ReportAggregatesOnly(true);

void GridFullRedraw(benchmark::State& state) {
    grid_on_screen screen;
    if (!screen.on_grid()) state.SkipWithError("the start screen is not the grid");
    for (auto _ : state) g_displayManager.DrawScreen(true);
}
BENCHMARK(GridFullRedraw)->Repetitions(5)->ReportAggregatesOnly(true);

void ScreenStepNothingChanged(benchmark::State& state) {
    const int id = static_cast<int>(state.range(0));
    grid_on_screen screen;
    g_displayManager.SwitchMode(id, false, 0, 0);
    g_displayManager.DrawScreen(true);
    if (g_displayManager.GetCurrentMode()->GetModeId() != id) state.SkipWithError("the screen did not open");
    for (auto _ : state) g_displayManager.DrawScreen(false);
}
BENCHMARK(ScreenStepNothingChanged)
    ->Arg(kModeMnemo)
    ->Arg(kModeBars)
    ->Arg(kModeTech)
    ->ArgName("mode")
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
