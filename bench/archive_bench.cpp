// The measurement archive: a rebuild that formats all 72 channels, and the
// 488 points of a history window read back from stored pages.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/clocks.h"
#include "core/config_records.h"
#include "core/input_channels.h"
#include "core/measurement_archive.h"
#include "core/startup.h"
#include "platform/test_clock.h"
#include "tests/support/controller_reset.h"
#include "tests/support/flash_store.h"
#include "tests/support/loop_rig.h"

namespace {

// After a reset (which also takes the flash store away): current inputs 0-7
// of group 0 at 50 %, the clock valid at a fixed time, capacity mode 2 (72
// channels), every channel on input c % 8 at the period and depth codes given.
void SetUpChannels(unsigned period, unsigned depth) {
    ResetControllerForTest();
    std::memset(g_archiveConfigs, 0, sizeof g_archiveConfigs);
    MakeLoopTestHardware(8, 0);
    config_detail::PutField(g_commonConfig.controlFlags, 2, 3, 2);
    for (unsigned c = 0; c < kArchiveMaxChannels; ++c) {
        ArchiveChannelConfig& a = g_archiveConfigs[c];
        a.flags = 0x01;
        a.periodDepth = static_cast<uint8_t>(period | depth << 4);
        a.source = static_cast<int16_t>(c % 8);
        a.scaleLow = 0.0f;
        a.scaleHigh = 100.0f;
    }
    RebuildChannelObjects(true);
    for (unsigned n = 0; n < 8; ++n) StoreSimulatedValue(CChannelRef(0, n), 50.0f);
    g_now.Set(2026, 4, 4, 8, 0, 0, 0, true);
    g_clockStatus |= 1u;
}

// Every channel flagged and formatted: 504 directory pages erased and laid
// out, and a first data page opened for each channel.
void RebuildAll72Channels(benchmark::State& state) {
    platform::TestClock clock({2026, 5, 4, 8, 0, 0, 0});
    platform::SetClock(&clock);
    SetUpChannels(1, 1);  // 1 s for 2 days
    {
        FlashStoreGuard store;
        for (auto _ : state) {
            MarkArchiveForFormat();
            InitArchive(true);
        }
        state.counters["enabled"] = g_archiveChannels[71].IsEnabled();
    }
    platform::SetClock(nullptr);
    ResetControllerForTest();
}
BENCHMARK(RebuildAll72Channels)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A 1 s channel with 12 full data pages (9 hours); the window ends at the
// last stored sample and is read at the view period given (code 1: one
// sample a point, one page; code 6: a minute a point, 8 hours over 11 pages).
void ReadPointsFromHistory(benchmark::State& state) {
    platform::TestClock clock({2026, 5, 4, 8, 0, 0, 0});
    platform::SetClock(&clock);
    SetUpChannels(1, 1);
    {
        FlashStoreGuard store;
        FlashStoreGuard::FormatArchive();
        CArchiveChannel& ch = g_archiveChannels[0];
        for (int page = 0; page < 12; ++page) {
            for (int i = 0; i < 2730; ++i) {
                StoreSimulatedValue(CChannelRef(0, 0), static_cast<float>(i % 100));
                if (i == 2729) g_now.AddSeconds(1365 * 2);
                ch.StoreSample();
            }
        }
        CDateTime end = g_now;
        end.SubtractSeconds(60);
        uint16_t out[kArchivePoints];
        int points = 0;
        for (auto _ : state) {
            ch.ReadPoints(end, out, false, static_cast<int>(state.range(0)));
            benchmark::DoNotOptimize(out);
        }
        for (uint16_t p : out) points += p <= 4094;
        state.counters["points"] = points;
    }
    platform::SetClock(nullptr);
    ResetControllerForTest();
}
BENCHMARK(ReadPointsFromHistory)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
