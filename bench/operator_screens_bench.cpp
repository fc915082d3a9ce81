// The bar graphs, current alarms, event archive, accounting report, I/O
// overview, device state and diagnostics on the built-in image after a
// minute of scan passes with the inputs moving and alarms on: a full draw of
// each, and the display thread's 500 ms update (the partial draw and the
// refresh).
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/config_image.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/scan_cycle.h"
#include "core/startup.h"
#include "display/display_manager.h"
#include "display/show_mode.h"
#include "platform/test_clock.h"
#include "tests/support/flash_store.h"

namespace {

class ScreensBench {
public:
    explicit ScreensBench(int id) : clock_({2026, 5, 4, 8, 0, 0, 0}) {
        platform::SetClock(&clock_);
        LoadConfigImage(kDemoImage, kDemoImageSize);
        g_configStatus |= 0x10;
        ApplyConfiguration();
        FlashStoreGuard::FormatArchive();
        for (int k = 0; k < 600; ++k) Pass(k);
        // A journal full of events.
        for (int k = 0; k < kEventJournalSize; ++k) CEventJournal::LogEvent(k % 3, k % 340, k % 2);
        g_displayManager.Start();
        // A report of the first archived channel when the screen has one.
        g_displayManager.SwitchMode(id, false, 0, 0);
        if (id == kModeReports) g_displayManager.GetCurrentMode()->OnKey(kKeySoft1);
    }
    ~ScreensBench() { platform::SetClock(nullptr); }

    void Pass(int k) {
        for (int flat = 0; flat < 24; ++flat) {
            const float v = 60.0f + 50.0f * static_cast<float>(std::sin(0.01 * k + flat));
            StoreSimulatedValue(CChannelRef::FromFlatIndex(flat), v);
        }
        RunScanPass();
        clock_.Advance(100);
    }
    static CShowMode& Mode() { return *g_displayManager.GetCurrentMode()->GetActiveMode(); }

    platform::TestClock clock_;
    FlashStoreGuard flash_;
};

void ScreenFullDraw(benchmark::State& state) {
    ScreensBench bench(static_cast<int>(state.range(0)));
    for (auto _ : state) g_displayManager.RedrawMode(true, true);
}

void ScreenUpdate(benchmark::State& state) {
    ScreensBench bench(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        g_displayManager.RedrawMode(false, false);
        g_displayManager.RefreshMode(false);
    }
}

void ScreenArguments(benchmark::internal::Benchmark* b) {
    for (int id : {kModeBars, kModeAlarms, kModeJournal, kModeReports, kModeTech, kModeState, kModeDebug}) b->Arg(id);
    b->ArgName("mode")->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(ScreenFullDraw)->Apply(ScreenArguments);
BENCHMARK(ScreenUpdate)->Apply(ScreenArguments);

}  // namespace
