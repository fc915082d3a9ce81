// Emulated time at full speed: the built-in image with its generators and
// plant, the display's step every pass and a draw every fifth, a key now and
// then, across midnight and a new year. Memory stays flat, the journal wraps
// and no value becomes infinite or NaN.
//
// Two emulated hours by default; EMU_LONG_RUN_HOURS sets the span (the
// README's long-run command runs a day in a release build). The passes a
// second and the resident sizes are printed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/control_loops.h"
#include "core/date_time.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/scan_cycle.h"
#include "display/display_thread_step.h"
#include "display/show_mode.h"
#include "host/model/emulator_settings.h"
#include "tests/support/demo_device.h"
#include "tests/support/test_host.h"

namespace {

constexpr int kPassesPerHour = 36000;

int SpanHours() {
    const char* text = std::getenv("EMU_LONG_RUN_HOURS");
    const int hours = text ? std::atoi(text) : 2;
    return hours > 0 ? hours : 2;
}

// Half the span before the new year, so that both halves are as long.
platform::LocalDateTime StartTime(int hours) {
    const int64_t newYear = platform::CivilToMs({2027, 1, 1, 0, 0, 0, 0});
    return platform::MsToCivil(newYear - int64_t{hours} * 3'600'000 / 2);
}

size_t ResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long pages = 0, resident = 0;
    const int n = std::fscanf(f, "%lu %lu", &pages, &resident);
    std::fclose(f);
    return n == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// What an operator does now and then: through the menu to each screen of
// the first page, a look at its soft keys, and back.
constexpr int kKeyCycle[] = {
    kKeyMenu, kKeyEnter, kKeySoft2,                               // schemes
    kKeyMenu, kKeyDown, kKeyEnter, kKeySoft2, kKeySoft3,          // trends
    kKeyMenu, kKeyDown, kKeyDown, kKeyEnter, kKeySoft2,           // bars
    kKeyMenu, kKeyDown, kKeyDown, kKeyDown, kKeyEnter, kKeySoft2,  // grids
    kKeyMenu, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyEnter,  // alarms
    kKeyMenu, kKeySoft2, kKeyDown, kKeyEnter,                     // device state
    kKeyMenu, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyEnter,  // journal
    kKeyAck,
};
constexpr int kPassesBetweenKeys = 50;

class LongRunTest : public DemoDeviceTest {
protected:
    LongRunTest() : DemoDeviceTest(StartTime(SpanHours())) {}

    void SetUp() override {
        DemoDeviceTest::SetUp();
        g_emulatorSettings.load_builtin();
        // Faster signals than the built-in document's, so that alarms come
        // and go and the journal fills: the sine across its limit every
        // 30 s, the eight discrete inputs on and off every few seconds.
        g_emulatorSettings.set_type(CChannelRef(1, 1), generator_sine);
        g_emulatorSettings.set_period(CChannelRef(1, 1), 30.0f);
        for (uint32_t n = 0; n < 8; ++n) {
            const CChannelRef ref(3, n);
            g_emulatorSettings.set_type(ref, generator_sine);
            g_emulatorSettings.set_low(ref, 1.0f + static_cast<float>(n));
            g_emulatorSettings.set_high(ref, 2.0f + static_cast<float>(n % 3));
        }
        g_emulatorSettings.clear_no_value_flags();
        // The loops closed over the plant, as an operator leaves them.
        for (const unsigned n : {0u, 3u, 4u, 6u}) GetLoop(n)->SetMode(kLoopAutomatic, 0);
        GetLoop(2)->SetMode(kLoopCascade, 0);
    }

    // One scan pass and one display pass; a key held for one pass.
    void Pass(int key) {
        RunScanPass();
        const uint16_t mask = key ? static_cast<uint16_t>(~(1u << (key - 1))) : 0xFFFF;
        if (display_.RunKeyStep(mask, false)) CDisplayPass::DrawScreen();
        clock_.Advance(100);
    }

    static bool AllValuesFinite() {
        for (CChannelRef ref(0, 0); ref.IsValid(); ref.Next()) {
            const CAbstractInput* input = GetInputObject(ref);
            if (input && !std::isfinite(input->GetValue(ref))) return false;
        }
        for (unsigned n = 0; n < kLoopCount; ++n) {
            CBaseControl* loop = GetLoop(n);
            if (loop && (!std::isfinite(loop->GetOutputRaw()) || !std::isfinite(loop->GetEffectiveSetpoint()))) {
                return false;
            }
        }
        return true;
    }

    HostCallHook hostSteps_{[](const char* what) {
        if (std::strcmp(what, "generators") == 0) g_emulatorSettings.step_generators();
        else g_emulatorSettings.plant().tick();
    }};
    CDisplayPass display_;
};

TEST_F(LongRunTest, EmulatedTimeKeepsMemoryFlatAndEveryValueFinite) {
    const int hours = SpanHours();
    const long passes = long{hours} * kPassesPerHour;
    const int startYear = g_now.GetYear();
    const int startDay = g_now.GetDay();

    size_t residentAfterFirstHour = 0;
    long journalWraps = 0;
    int lastWriteIndex = CEventJournal::GetWriteIndex();
    size_t nextKey = 0;
    const auto began = std::chrono::steady_clock::now();
    for (long pass = 1; pass <= passes; ++pass) {
        int key = 0;
        if (pass % kPassesBetweenKeys == 0) {
            key = kKeyCycle[nextKey];
            nextKey = (nextKey + 1) % std::size(kKeyCycle);
        }
        Pass(key);

        const int writeIndex = CEventJournal::GetWriteIndex();
        if (writeIndex < lastWriteIndex) ++journalWraps;
        lastWriteIndex = writeIndex;
        if (pass % 100 == 0) {
            ASSERT_TRUE(AllValuesFinite()) << "after pass " << pass;
        }
        if (pass == kPassesPerHour) residentAfterFirstHour = ResidentBytes();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const size_t residentAtEnd = ResidentBytes();

    std::printf("long run: %d emulated hours, %ld passes in %.1f s: %.0f passes a second; resident %.1f MiB after "
                "the first hour, %.1f MiB at the end; the journal wrapped %ld times\n",
                hours, passes, seconds, static_cast<double>(passes) / seconds,
                static_cast<double>(residentAfterFirstHour) / 1048576.0,
                static_cast<double>(residentAtEnd) / 1048576.0, journalWraps);
    RecordProperty("passes_per_second", std::to_string(static_cast<long>(static_cast<double>(passes) / seconds)));
    RecordProperty("resident_after_first_hour", std::to_string(residentAfterFirstHour));
    RecordProperty("resident_at_end", std::to_string(residentAtEnd));

    EXPECT_GT(g_now.GetYear(), startYear) << "the new year";
    EXPECT_NE(g_now.GetDay(), startDay) << "midnight";
    EXPECT_GE(journalWraps, 1);
    ASSERT_GT(residentAfterFirstHour, 0u);
    const double grown = static_cast<double>(residentAtEnd) - static_cast<double>(residentAfterFirstHour);
    EXPECT_LE(std::abs(grown), 1048576.0) << "resident size grew from the first hour on";
}

}  // namespace
