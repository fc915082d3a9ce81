/*
 * Checks how the current time g_now is exchanged with the clock through g_clockSelector, and what
 * hardware bring-up selects. WriteClock stores g_now in one of two records and ReadClock brings it
 * back, so the tests set g_now, write, change g_now and read. Record 0 is the running clock and
 * record 1 keeps the power-fail time. The clock objects and g_now are globals, so a test sets the
 * time it depends on itself.
 */
#include "core/clocks.h"

#include <gtest/gtest.h>

#include "core/date_time.h"
#include "core/device_bus.h"
#include "core/event_journal.h"

namespace {

CDateTime At(int hour, int minute, int second, int hundredths) {
    CDateTime t;
    // Months count from 0 here, so 11 is December, while days count from 1.
    t.Set(2026, 11, 17, hour, minute, second, hundredths, true);
    return t;
}

TEST(ClockTest, ReadingTheClockMovesNowOnlyWhenTheSecondDiffers) {
    struct Case {
        CDateTime clock;
        int second;
        int hundredths;
    };
    // g_now is 10:00:00.50 before each read.
    const Case cases[] = {
        {At(10, 0, 5, 0), 5, 0},     // the clock is ahead: the new second starts
        {At(9, 59, 55, 0), 55, 99},  // behind: the end of that second
        {At(10, 0, 0, 0), 0, 50},    // same second: now is left alone
    };
    for (const Case& c : cases) {
        g_now = c.clock;
        ASSERT_TRUE(g_clockSelector.WriteClock(0));
        g_now = At(10, 0, 0, 50);
        // Cleared so that IsClockValid below answers for this read and not for an earlier one.
        g_clockStatus = 0;
        ASSERT_TRUE(g_clockSelector.ReadClock(0, true));
        EXPECT_EQ(g_now.GetSecond(), c.second);
        EXPECT_EQ(g_now.GetHundredths(), c.hundredths);
        EXPECT_TRUE(IsClockValid());
    }
}

TEST(ClockTest, AClockNeverWrittenIsNotRead) {
    g_clockSelector.SelectClock();
    g_now = At(8, 0, 0, 0);
    EXPECT_FALSE(g_clockSelector.ReadClock(1, true));
    EXPECT_FALSE(IsClockValid());
    EXPECT_EQ(g_now.GetHour(), 8);
}

TEST(ClockTest, PowerFailRecordHoldsCalendarMonthAndDayOfYear) {
    g_now.Set(2024, 2, 1, 6, 7, 8, 42, true);  // 1 March of a leap year
    g_clockSelector.WriteClock(0);  // makes the clock memory valid
    g_clockSelector.WriteClock(1);
    const CRT_Clock::Record& r = g_clockSelector.GetActiveClock()->GetRecord(1);
    // The record counts months from 1 but days of the year from 0: 31 + 29 days precede 1 March,
    // hence 60.
    EXPECT_EQ(r.month, 3);
    EXPECT_EQ(r.dayOfYear, 60);
    EXPECT_EQ(r.year, 2024);

    g_now = At(12, 0, 0, 0);
    ASSERT_TRUE(g_clockSelector.ReadClock(1, true));
    EXPECT_EQ(g_now.GetMonth(), 2);
    EXPECT_EQ(g_now.GetDay(), 1);
    EXPECT_EQ(g_now.GetHour(), 6);
    // The 42 hundredths written are not restored, and the 99 used when record 0 is behind does not
    // apply to this record.
    EXPECT_EQ(g_now.GetHundredths(), 0);
}

TEST(ClockTest, SettingTheClockIsJournalled) {
    g_now = At(11, 0, 0, 0);
    g_clockSelector.CommitTime(true);
    EXPECT_TRUE(IsClockValid());
    EventRecord r{};
    ASSERT_TRUE(GetEventRecord(0, r));
    EXPECT_EQ(r.type, 7u);
    EXPECT_EQ(r.code, 5u);
    EXPECT_TRUE(r.time.IsSet());
}

TEST(ClockTest, BringUpChoosesTheOnChipClockAndBindsTheExternalOneToTheBus) {
    InitHardware();
    EXPECT_EQ(g_clockSelector.GetActiveClock(), &g_rtClock);
    EXPECT_EQ(g_dallasClock.bus, &g_deviceBus);
    EXPECT_FALSE(IsNetworkPresent());
}

}  // namespace
