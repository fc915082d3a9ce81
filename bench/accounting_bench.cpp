// The accounting archive with all 88 channels archived (the 64 analog
// records and the 24 evaluated channels) on the built-in image: a scan pass
// in the minute when an hour closes, one when a whole year closes (every
// area of both pages rolls), and the report reads of the display thread.
#include <benchmark/benchmark.h>

#include "core/accounting_archive.h"
#include "core/config_image.h"
#include "core/input_channels.h"
#include "core/scan_cycle.h"
#include "core/spi_flash.h"
#include "core/startup.h"
#include "platform/backing_store.h"
#include "platform/test_clock.h"

namespace {

class ArchiveRig {
public:
    explicit ArchiveRig(const platform::LocalDateTime& start) : clock_(start) {
        platform::SetClock(&clock_);
        store_ = platform::AllocateBackingStore(g_winbondFlash.GetStoreSize());
        g_winbondFlash.AttachStore(store_.data.get(), store_.size);
        ResetAccountingArchive();

        LoadConfigImage(kDemoImage, kDemoImageSize);
        // Current inputs on every analog board and module, all archived.
        for (uint8_t& b : g_hardwareConfig.boardCodes) b = 15;
        for (uint8_t& m : g_hardwareConfig.analogModules) m = 15;
        for (unsigned i = 0; i < kInputConfigCount; ++i) {
            InputConfig& c = g_inputConfigs[i];
            c.flags |= 0x20;
            c.spanCorrection = c.zeroCorrection = 99;
            c.rangeLow = 0.0f;
            c.rangeHigh = 100.0f;
            c.archiveMode = static_cast<uint8_t>(1 + i % 4);
        }
        for (EvalConfig& e : g_evalConfigs) {
            // A table is no analog channel: a formula in its place.
            if (e.GetKind() == EvalConfig::kTable) {
                e.kindBits = 0;
                e.formulaLength = 0;
            }
            e.flags |= 0x20;
            e.rangeLow = 0.0f;
            e.rangeHigh = 100.0f;
            e.archiveMode = 1;
        }
        g_configStatus |= 0x10;
        ApplyConfiguration();
        for (int flat = 0; flat < kFlatFirstCalculated; ++flat) {
            const CChannelRef ref = CChannelRef::FromFlatIndex(flat);
            if (GetInputConfig(ref)) StoreSimulatedValue(ref, static_cast<float>(flat % 90));
        }
        // A few minutes of data first.
        for (int i = 0; i < 3000; ++i) Pass(100);
    }

    ~ArchiveRig() {
        g_winbondFlash.DetachStore();
        ResetAccountingArchive();
        LoadConfigImage(kDemoImage, kDemoImageSize);
        platform::SetClock(nullptr);
    }

    void Pass(uint64_t advanceMs) {
        RunScanPass();
        clock_.Advance(advanceMs);
    }
    void PassAt(const platform::LocalDateTime& t) {
        clock_.SetLocalTime(t);
        RunScanPass();
    }

private:
    platform::TestClock clock_;
    platform::BackingStore store_;
};

// Each pass is an hour, a minute and a second after the one before: every one closes
// an hour (and about one in 24 a day, one in 730 a month).
void PassClosingAnHour(benchmark::State& state) {
    ArchiveRig rig({2027, 3, 1, 8, 30, 0, 0});
    state.counters["channels"] = CountAccountingChannels();
    for (auto _ : state) rig.Pass(3661 * 1000);
}
BENCHMARK(PassClosingAnHour)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// Each pass starts a new year: both pages of every channel roll every area.
void PassClosingAYear(benchmark::State& state) {
    ArchiveRig rig({2027, 3, 1, 8, 30, 0, 0});
    int year = 2028, minute = 0;
    for (auto _ : state) {
        rig.PassAt({year++, 1, 1, 0, minute, 0, 0});
        minute = (minute + 1) % 60;
    }
}
BENCHMARK(PassClosingAYear)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The ordinary pass (an update of the same hour once in 600), for comparison.
void PassWithoutUpdate(benchmark::State& state) {
    ArchiveRig rig({2027, 3, 1, 8, 30, 0, 0});
    for (auto _ : state) rig.Pass(100);
}
BENCHMARK(PassWithoutUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void ReadReport(benchmark::State& state) {
    ArchiveRig rig({2027, 3, 1, 8, 30, 0, 0});
    for (int i = 0; i < 40; ++i) rig.Pass(3661 * 1000);  // a day and a half of hours
    const AccountingKey key = g_lastAccountingKey;
    uint8_t report[kAccountingReportSize];
    const int kind = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ReadAccountingReport(CChannelRef(0, 0), report, key, kind);
        benchmark::DoNotOptimize(report);
    }
    // Cells with data in the last report (hours, days or months).
    int filled = 0;
    const unsigned cells = kind == 0 ? 24 : kind == 1 ? 31 : 12;
    const unsigned size = kind == 1 ? 13 : 5;
    for (unsigned i = 0; i < cells; ++i) filled += report[i * size + size - 1] != 0xFF;
    state.counters["filled"] = filled;
}
BENCHMARK(ReadReport)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
