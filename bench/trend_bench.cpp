// The trend screen over a 12-pen group of archive channels that the scan
// passes have filled: a full draw (with and without reading the pens from
// the archive) and one live refresh step after the end time moved by a
// point (the pens re-read, the plot redrawn, the value column refreshed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "core/config_image.h"
#include "core/config_records.h"
#include "core/input_channels.h"
#include "core/measurement_archive.h"
#include "core/scan_cycle.h"
#include "core/startup.h"
#include "core/date_time.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "platform/test_clock.h"
#include "tests/support/flash_store.h"
#include "views/trend_screen.h"
#include "views/trend_sources.h"

namespace {

constexpr int kPens = 12;

// Archive channels 1-12 at 1 s on the demo's inputs, one trend group of 12
// pens over them, and ten minutes of samples.
class TrendBench {
public:
    TrendBench() : clock_({2026, 5, 4, 8, 0, 0, 0}) {
        platform::SetClock(&clock_);
        LoadConfigImage(kDemoImage, kDemoImageSize);
        for (int n = 0; n < kPens; ++n) {
            ArchiveChannelConfig& c = g_archiveConfigs[n];
            std::memset(&c, 0, sizeof c);
            c.flags = 1;
            c.periodDepth = 1;  // 1 s, 1 day
            c.source = static_cast<int16_t>(n < 8 ? n : 16 + n - 8);
            c.scaleLow = 0.0f;
            c.scaleHigh = n < 8 ? 250.0f : 200.0f;
            const auto name = PadDisplayText<9>("Канал"_dt);
            std::memcpy(c.name, name.c_str(), 9);
        }
        TrendGroupConfig& g = g_trendGroups[0];
        std::memset(&g, 0, sizeof g);
        g.penOptions = 1;
        g.SetTimeScale(1);
        for (int i = 0; i < kPens; ++i) g.pens[i] = static_cast<uint8_t>(i + 1);
        g_commonConfig.SetTrendGroupCount(1);
        g_configStatus |= 0x10;
        ApplyConfiguration();
        FlashStoreGuard::FormatArchive();
        for (int k = 0; k < 6000; ++k) Pass(k);
        g_displayManager.Start();
        g_displayManager.ShowTrend(0, 0);
    }
    ~TrendBench() { platform::SetClock(nullptr); }

    // One scan pass with every pen's input moving.
    void Pass(int k) {
        for (int n = 0; n < kPens; ++n) {
            const int flat = n < 8 ? n : 16 + n - 8;
            const float v = 100.0f + 80.0f * static_cast<float>(std::sin(0.002 * k + n));
            StoreSimulatedValue(CChannelRef::FromFlatIndex(flat), v);
        }
        RunScanPass();
        clock_.Advance(100);
    }
    CTrendMode& Mode() const {
        return static_cast<CTrendMode&>(*g_displayManager.GetCurrentMode()->GetActiveMode());
    }

    platform::TestClock clock_;
    FlashStoreGuard flash_;
};

void TrendFullDrawWithReads(benchmark::State& state) {
    TrendBench bench;
    int shown = 0;
    for (int i = 0; i < kPens; ++i) shown += bench.Mode().GetItem(i)->IsShown() ? 1 : 0;
    state.counters["shownPens"] = shown;
    for (auto _ : state) bench.Mode().RedrawView(true, true, true);
}
BENCHMARK(TrendFullDrawWithReads)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void TrendFullDraw(benchmark::State& state) {
    TrendBench bench;
    for (auto _ : state) bench.Mode().RedrawView(true, true, false);
}
BENCHMARK(TrendFullDraw)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The display thread's step every 500 ms once the end time has moved by one
// point: the scan passes of that time are not counted.
void TrendLiveRefresh(benchmark::State& state) {
    TrendBench bench;
    int k = 6000;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 10; ++i) bench.Pass(k++);
        state.ResumeTiming();
        g_displayManager.RedrawMode(false, false);
        g_displayManager.RefreshMode(false);
    }
}
BENCHMARK(TrendLiveRefresh)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The 500 ms refresh between two points: only the value column.
void TrendValueRefresh(benchmark::State& state) {
    TrendBench bench;
    for (auto _ : state) {
        g_displayManager.RedrawMode(false, false);
        g_displayManager.RefreshMode(false);
    }
}
BENCHMARK(TrendValueRefresh)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
