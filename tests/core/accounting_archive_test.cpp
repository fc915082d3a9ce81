#include "core/accounting_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "core/event_journal.h"
#include "core/host_interface.h"
#include "core/input_channels.h"
#include "core/spi_flash.h"
#include "platform/backing_store.h"
#include "tests/support/controller_state.h"
#include "tests/support/demo_device.h"
#include "tests/support/loop_rig.h"
#include "tests/support/test_clock_guard.h"

namespace {

bool IsAllFF(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0xFF) return false;
    return true;
}

CDateTime At(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    CDateTime t;
    t.Set(year, month - 1, day, hour, minute, second, 0, true);
    return t;
}

// ---------------------------------------------------------------------------
// Keys and folding need no flash.

class AccountingKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearConfigRecords();
        g_commonConfig.reportOffset = 72;  // accounting time = the controller's time
    }
};

TEST_F(AccountingKeyTest, AccountingTimeAndPeriods) {
    g_commonConfig.reportOffset = 78;  // the day starts an hour later
    AccountingKey k = AccountingKey::FromDateTime(At(2027, 3, 2, 0, 30));
    EXPECT_EQ(+k.year, 2027);
    EXPECT_EQ(k.month, 2);
    EXPECT_EQ(k.day, 0);
    EXPECT_EQ(k.hour, 23);
    EXPECT_EQ(k.minute, 30);
    EXPECT_EQ(k.shift, 3);
    EXPECT_EQ(+k.shiftSeconds, 6 * 3600);

    g_commonConfig.reportOffset = 66;  // an hour earlier: into the next year
    k = AccountingKey::FromDateTime(At(2026, 12, 31, 23, 30));
    EXPECT_EQ(+k.year, 2027);
    EXPECT_EQ(k.month, 0);
    EXPECT_EQ(k.day, 0);
    EXPECT_EQ(k.quarter, 0);
    EXPECT_EQ(k.hour, 0);

    g_commonConfig.reportOffset = 72;
    g_commonConfig.controlFlags = 1 << 5;  // shift mode 1: three shifts of 8 hours
    k = AccountingKey::FromDateTime(At(2027, 8, 31, 17));
    EXPECT_EQ(k.shift, 2);
    EXPECT_EQ(k.GetShiftHours(), 8);
    EXPECT_EQ(k.decade, 2);
    EXPECT_EQ(k.GetDayInDecade(), 10);
    EXPECT_EQ(k.quarter, 2);
    g_commonConfig.controlFlags = 3 << 5;
    EXPECT_EQ(AccountingKey::FromDateTime(At(2027, 8, 31, 17)).shift, 1);
}

TEST_F(AccountingKeyTest, Comparisons) {
    auto key = [](int y, int m, int d, int h = 12, int mi = 0) { return AccountingKey::FromDateTime(At(y, m, d, h, mi)); };
    struct DaysCase {
        AccountingKey from, to;
        int days;
    };
    const DaysCase days[] = {
        {key(2027, 5, 7, 1), key(2027, 5, 7, 23), 0},  {key(2027, 5, 7), key(2027, 5, 8), 1},
        {key(2027, 2, 28), key(2027, 3, 2), 2},       {key(2028, 2, 28), key(2028, 3, 1), 2},
        {key(2027, 12, 31), key(2028, 1, 1), 1},       {key(2027, 5, 7), key(2027, 5, 10), 3},
        {key(2027, 5, 7), key(2027, 5, 11), 4},        {key(2027, 5, 7), key(2029, 1, 1), 4},
        {key(2027, 5, 8), key(2027, 5, 7), -1},        {key(2027, 5, 20), key(2027, 5, 7), -4},
    };
    for (const DaysCase& c : days) EXPECT_EQ(c.from.DaysTo(c.to), c.days) << c.from.day << "->" << c.to.day;

    EXPECT_TRUE(key(2027, 5, 7, 10, 59).IsBefore(key(2027, 5, 7, 11, 0)));
    EXPECT_FALSE(key(2027, 5, 7, 11).IsBefore(key(2027, 5, 7, 11)));
    EXPECT_TRUE(key(2026, 12, 31).IsBefore(key(2027, 1, 1)));
    EXPECT_TRUE(key(2027, 1, 3).IsNextMonth(key(2026, 12, 31)));
    EXPECT_FALSE(key(2027, 3, 3).IsNextMonth(key(2027, 1, 31)));
    EXPECT_TRUE(key(2027, 5, 11).IsNextDecade(key(2027, 5, 10)));
    EXPECT_TRUE(key(2027, 6, 1).IsNextDecade(key(2027, 5, 31)));
    EXPECT_FALSE(key(2027, 6, 11).IsNextDecade(key(2027, 5, 31)));
    EXPECT_FALSE(key(2027, 5, 21).IsNextDecade(key(2027, 5, 1)));
    EXPECT_TRUE(key(2027, 5, 7, 1).IsSameShift(key(2027, 5, 7, 5)));
    EXPECT_FALSE(key(2027, 5, 7, 5).IsSameShift(key(2027, 5, 7, 6)));
    EXPECT_FALSE(key(2027, 5, 7, 5).IsSameShift(key(2027, 6, 7, 5)));
}

struct FoldCase {
    const char* name;
    uint8_t mode;
    std::vector<ValueCell> cells;
    float value;
    uint8_t quality;
};

TEST_F(AccountingKeyTest, CellsFoldByTheirMode) {
    const ValueCell empty{NAN, 0xFF};
    const FoldCase cases[] = {
        {"averaged, by quality", 1, {{10, 100}, {20, 50}}, 13.333333f, 75},
        {"summed", 2, {{10, 100}, {20, 50}}, 30, 75},
        {"averaged with an empty cell", 1, {{10, 80}, empty}, 10, 40},
        {"summed with an empty cell", 3, {{10, 80}, empty}, 10, 40},
        {"averaged, no quality", 1, {{10, 0}, {20, 0}}, 0, 0},
    };
    for (const FoldCase& c : cases) {
        CellAccumulator fold(c.mode);
        for (const ValueCell& cell : c.cells) fold.Add(cell);
        const ValueCell r = fold.GetValueCell();
        EXPECT_NEAR(r.value, c.value, 1e-4) << c.name;
        EXPECT_EQ(r.quality, c.quality) << c.name;
    }
    CellAccumulator none(1);
    none.Add(empty);
    none.Add(empty);
    EXPECT_TRUE(none.GetValueCell().IsEmpty());

    // Extremes: the first cell with data sets them.
    CellAccumulator stats(1);
    stats.Add(StatCell{NAN, NAN, NAN, 0xFF});
    stats.Add(StatCell{5, -3, 7, 100});
    stats.Add(StatCell{5, 1, 9, 100});
    const StatCell s = stats.GetStatCell();
    EXPECT_EQ(s.minimum, -3.0f);
    EXPECT_EQ(s.maximum, 9.0f);
    EXPECT_EQ(s.quality, 67);
}

TEST_F(AccountingKeyTest, SlotsAndPages) {
    struct Case {
        CChannelRef ref;
        uint16_t page;
    };
    const Case cases[] = {
        {{0, 0}, 504},   {{0, 7}, 518},  {{1, 0}, 520},   {{4, 0}, 552},     {{8, 7}, 630},
        {{15, 0}, 632},  {{15, 23}, 678}, {{0, 8}, 0xFFFF}, {{3, 0}, 0xFFFF}, {{16, 0}, 0xFFFF},
        {{15, 24}, 0xFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAccountingPage(c.ref), c.page) << c.ref.GetGroup() << "." << c.ref.GetNumber();
}

// ---------------------------------------------------------------------------
// The archive on a flash store

// Channels 01.01-01.04 are the loop tests' analog inputs over 0-100: 01.01
// averaged, 01.02 summed (divisor 1), 01.03 summed / 60, 01.04 not archived.
class AccountingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { store_ = platform::AllocateBackingStore(g_winbondFlash.GetStoreSize()); }
    static void TearDownTestSuite() { store_ = {}; }

    void SetUp() override {
        ClearConfigRecords();
        ASSERT_TRUE(store_.data);
        ASSERT_EQ(g_dataFlash, &g_winbondFlash);
        ASSERT_TRUE(g_winbondFlash.AttachStore(store_.data.get(), store_.size));
        std::memset(PageBytes(kAccountingFirstPage), 0, kAccountingPageCount * 4096);

        MakeLoopTestHardware(4, 0);
        g_hardwareWorkingCopy = g_hardwareConfig;
        g_commonConfig.reportOffset = 72;
        const uint8_t modes[4] = {1, 2, 3, 0};
        for (unsigned n = 0; n < 4; ++n) g_inputConfigs[n].archiveMode = modes[n];
        RebuildChannelObjects(true);
    }

    void TearDown() override { g_winbondFlash.DetachStore(); }

    static uint8_t* PageBytes(unsigned page) { return store_.data.get() + kFlashStoreHeader + page * 4096u; }
    static ValueCell Cell(CChannelRef ref, unsigned index) {
        ValueCell c;
        std::memcpy(&c, PageBytes(GetAccountingPage(ref)) + 5 * index, sizeof c);
        return c;
    }
    static StatCell DayCell(CChannelRef ref, bool current, unsigned day) {
        StatCell c;
        std::memcpy(&c, PageBytes(GetAccountingPage(ref) + 1u) + (current ? 403 : 0) + 13 * day, sizeof c);
        return c;
    }
    static ValueCell MonthCell(CChannelRef ref, bool current, unsigned month) {
        ValueCell c;
        std::memcpy(&c, PageBytes(GetAccountingPage(ref) + 1u) + (current ? 866 : 806) + 5 * month, sizeof c);
        return c;
    }
    static StatCell ReportStat(const uint8_t* report, unsigned offset) {
        StatCell c;
        std::memcpy(&c, report + offset, sizeof c);
        return c;
    }
    static ValueCell ReportValue(const uint8_t* report, unsigned offset) {
        ValueCell c;
        std::memcpy(&c, report + offset, sizeof c);
        return c;
    }

    // One tick at time t with every channel holding value.
    void TickAt(const CDateTime& t, float value) {
        g_now = t;
        lastSecond_ = t.GetSecond();
        for (unsigned n = 0; n < 4; ++n) StoreSimulatedValue(CChannelRef(0, n), value);
        AccountingArchiveTick();
    }
    // A tick in the given minute, its second the one after the last tick's:
    // every such tick takes exactly one second of statistics.
    void TickIn(int year, int month, int day, int hour, int minute, float value) {
        TickAt(At(year, month, day, hour, minute, (lastSecond_ + 1) % 60), value);
    }
    // n samples in an hour: n - 1 ticks in its first minute, one at half past
    // (so that the next hour's first tick sees a new minute).
    void Hour(int year, int month, int day, int hour, int n, float value) {
        for (int i = 0; i < n - 1; ++i) TickIn(year, month, day, hour, 0, value);
        TickIn(year, month, day, hour, 30, value);
    }
    // seconds ticks of one second from t on; t ends after the last.
    void RunSeconds(CDateTime& t, int seconds, float value) {
        for (int i = 0; i < seconds; ++i) {
            TickAt(t, value);
            t.AddSeconds(1);
        }
    }
    static void SetFaults(bool on) {
        for (unsigned n = 0; n < 3; ++n) {
            CAbstractInput* o = GetInputObject(CChannelRef(0, n));
            if (on) o->SetStatusBits(kStatusOtherFault);
            else o->ClearStatusBits(kStatusOtherFault);
        }
    }
    // Marks in an area of a channel's page: cell i of size cellSize holds
    // base + i with quality 100.
    static void Mark(CChannelRef ref, unsigned pageOffset, unsigned byteOffset, unsigned cells, bool stat, float base) {
        uint8_t* p = PageBytes(GetAccountingPage(ref) + pageOffset) + byteOffset;
        for (unsigned i = 0; i < cells; ++i) {
            const float v = base + static_cast<float>(i);
            if (stat) {
                const StatCell c{v, v, v, 100};
                std::memcpy(p + 13 * i, &c, 13);
            } else {
                const ValueCell c{v, 100};
                std::memcpy(p + 5 * i, &c, 5);
            }
        }
    }

    const CChannelRef avg_{0, 0}, sum_{0, 1}, perMinute_{0, 2}, plain_{0, 3};
    static platform::BackingStore store_;
    int lastSecond_ = 59;
    TestClockGuard clock_{{2027, 5, 7, 9, 0, 0, 0}};
};

platform::BackingStore AccountingTest::store_;

TEST_F(AccountingTest, FirstUpdateEmptiesEveryArea) {
    TickAt(At(2027, 5, 7, 10), 1.0f);
    for (CChannelRef ref : {avg_, sum_, perMinute_}) {
        EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(ref)), 920));
        EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(ref) + 1u), 926));
    }
    EXPECT_FALSE(IsAllFF(PageBytes(GetAccountingPage(plain_)), 920));  // not archived: untouched
    EXPECT_EQ(CountAccountingChannels(), 3);
    g_inputConfigs[2].flags = 0;
    RebuildChannelObjects(false);
    EXPECT_EQ(CountAccountingChannels(), 2);
}

TEST_F(AccountingTest, AnHourClosesIntoItsCell) {
    CDateTime t = At(2027, 5, 7, 10);
    RunSeconds(t, 1800, 2.0f);
    SetFaults(true);  // half an hour without samples
    for (int i = 0; i < 1800; ++i) {
        g_now = t;
        AccountingArchiveTick();
        t.AddSeconds(1);
    }
    SetFaults(false);
    TickAt(t, 1.0f);  // 11:00:00 closes hour 10
    EXPECT_EQ(Cell(avg_, 10).quality, 50);
    EXPECT_FLOAT_EQ(Cell(avg_, 10).value, 2.0f);
    EXPECT_FLOAT_EQ(Cell(sum_, 10).value, 3600.0f);
    EXPECT_FLOAT_EQ(Cell(perMinute_, 10).value, 60.0f);
    EXPECT_TRUE(Cell(avg_, 9).IsEmpty());
    EXPECT_TRUE(Cell(avg_, 11).IsEmpty());

    // With extrapolation a half-hour sum counts for the whole hour.
    g_commonConfig.reportFlags = 0x01;
    t.AddSeconds(1);
    RunSeconds(t, 1799, 1.0f);
    TickIn(2027, 5, 7, 12, 0, 1.0f);
    EXPECT_EQ(Cell(sum_, 11).quality, 50);
    EXPECT_FLOAT_EQ(Cell(sum_, 11).value, 3600.0f);
    EXPECT_FLOAT_EQ(Cell(avg_, 11).value, 1.0f);

    // An hour without a sample is empty.
    SetFaults(true);
    TickIn(2027, 5, 7, 12, 30, 1.0f);
    TickIn(2027, 5, 7, 13, 0, 1.0f);
    TickIn(2027, 5, 7, 13, 30, 1.0f);
    TickIn(2027, 5, 7, 14, 0, 1.0f);
    EXPECT_EQ(Cell(avg_, 12).quality, 0);  // the one sample of 12:00
    EXPECT_TRUE(Cell(avg_, 13).IsEmpty());
}

TEST_F(AccountingTest, ShiftAndDayCellsFoldTheirHours) {
    g_commonConfig.controlFlags = 1 << 5;  // three shifts of 8 hours
    for (int h = 16; h < 24; ++h) Hour(2027, 5, 7, h, 36, static_cast<float>(h));
    TickIn(2027, 5, 8, 0, 0, 0.0f);
    // The hours moved to day 1 of the table; the cell of shift 2 of 7 May
    // (the seventh day of the first decade) folds hours 16-23.
    for (int h = 16; h < 24; ++h) {
        EXPECT_FLOAT_EQ(Cell(avg_, 24 + h).value, static_cast<float>(h)) << h;
        EXPECT_EQ(Cell(avg_, 24 + h).quality, 1) << h;
    }
    EXPECT_FLOAT_EQ(Cell(avg_, 140 + 4 * 6 + 2).value, 19.5f);
    EXPECT_EQ(Cell(avg_, 140 + 4 * 6 + 2).quality, 1);
    EXPECT_FLOAT_EQ(Cell(sum_, 140 + 4 * 6 + 2).value, 36.0f * (16 + 17 + 18 + 19 + 20 + 21 + 22 + 23));
    EXPECT_TRUE(Cell(avg_, 140 + 4 * 6 + 1).IsEmpty());
    // The day: 8 hours of 24 with data; the extremes of the day.
    const StatCell day = DayCell(avg_, true, 6);
    EXPECT_FLOAT_EQ(day.value, 19.5f);
    EXPECT_EQ(day.quality, 0);
    EXPECT_EQ(day.minimum, 16.0f);
    EXPECT_EQ(day.maximum, 23.0f);
    EXPECT_TRUE(DayCell(avg_, true, 7).IsEmpty());
}

TEST_F(AccountingTest, HourTableMovesByTheDaysBetweenUpdates) {
    TickAt(At(2027, 5, 7, 10, 5), 3.0f);
    Mark(avg_, 0, 0, 10, false, 0.0f);     // day 0, hours 0-9
    Mark(avg_, 0, 120, 72, false, 100.0f);  // days 1-3
    // Two days later: the last hour is written into day 0, then everything
    // moves two days older.
    TickIn(2027, 5, 9, 11, 0, 3.0f);
    for (unsigned h = 0; h < 48; ++h) EXPECT_TRUE(Cell(avg_, h).IsEmpty()) << h;
    for (unsigned h = 0; h < 10; ++h) EXPECT_EQ(Cell(avg_, 48 + h).value, static_cast<float>(h));
    EXPECT_FLOAT_EQ(Cell(avg_, 48 + 10).value, 3.0f);
    EXPECT_TRUE(Cell(avg_, 48 + 11).IsEmpty());
    for (unsigned h = 0; h < 24; ++h) EXPECT_EQ(Cell(avg_, 72 + h).value, static_cast<float>(100 + h));
    // A week later nothing is left.
    TickIn(2027, 5, 16, 11, 1, 3.0f);
    EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(avg_)), 480));
}

TEST_F(AccountingTest, DecadeMonthAndYearRollTogether) {
    CDateTime t = At(2027, 12, 31, 23);
    RunSeconds(t, 3600, 4.0f);
    TickAt(At(2028, 1, 1, 0), 4.0f);
    // The current areas became the previous ones.
    EXPECT_FLOAT_EQ(Cell(avg_, 96 + 4 * 10 + 3).value, 4.0f);  // shift 3 of 31 December
    EXPECT_EQ(Cell(avg_, 96 + 4 * 10 + 3).quality, 17);
    EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(avg_)) + 700, 220));
    EXPECT_FLOAT_EQ(DayCell(avg_, false, 30).value, 4.0f);
    EXPECT_EQ(DayCell(avg_, false, 30).quality, 4);
    EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(avg_) + 1u) + 403, 403));
    EXPECT_FLOAT_EQ(MonthCell(avg_, false, 11).value, 4.0f);
    EXPECT_FLOAT_EQ(MonthCell(sum_, false, 11).value, 14400.0f);
    EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(avg_) + 1u) + 866, 60));

    // Three months on: the months and decades in between are gone, the
    // previous year stays.
    TickIn(2028, 4, 2, 5, 1, 4.0f);
    EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(avg_)) + 480, 440));
    EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(avg_) + 1u), 806));
    EXPECT_FLOAT_EQ(MonthCell(avg_, false, 11).value, 4.0f);
}

TEST_F(AccountingTest, AClockSetBackUndoesTheRolls) {
    // Last update on 1 February 00:30, every area marked; then the clock
    // is set back to 31 January 22:10.
    TickAt(At(2027, 2, 1, 0, 30), 5.0f);
    Mark(avg_, 0, 0, 96, false, 0.0f);      // hour table
    Mark(avg_, 0, 480, 44, false, 200.0f);  // previous decade (21-31 January)
    Mark(avg_, 0, 700, 44, false, 300.0f);  // current decade
    Mark(avg_, 1, 0, 31, true, 400.0f);     // January
    Mark(avg_, 1, 403, 31, true, 500.0f);   // February
    Mark(avg_, 1, 806, 12, false, 600.0f);  // previous year
    Mark(avg_, 1, 866, 12, false, 700.0f);  // this year
    TickIn(2027, 1, 31, 22, 10, 7.0f);

    // Hours: one day newer, the oldest day empty, 22:00-23:00 of the new
    // day 0 discarded.
    for (unsigned h = 0; h < 22; ++h) EXPECT_EQ(Cell(avg_, h).value, static_cast<float>(24 + h)) << h;
    EXPECT_TRUE(Cell(avg_, 22).IsEmpty());
    EXPECT_TRUE(Cell(avg_, 23).IsEmpty());
    EXPECT_EQ(Cell(avg_, 24).value, 48.0f);
    EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(avg_)) + 5 * 72, 120));
    // Decade and month: the roll undone, the cells from the new time on empty.
    EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(avg_)) + 480, 220));
    for (unsigned c = 0; c < 43; ++c) EXPECT_EQ(Cell(avg_, 140 + c).value, 200.0f + c) << c;
    EXPECT_TRUE(Cell(avg_, 140 + 43).IsEmpty());  // shift 3 of 31 January
    EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(avg_) + 1u), 403));
    for (unsigned d = 0; d < 30; ++d) EXPECT_EQ(DayCell(avg_, true, d).value, 400.0f + d) << d;
    EXPECT_TRUE(DayCell(avg_, true, 30).IsEmpty());
    // The year from January on is discarded; last year stays.
    EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(avg_) + 1u) + 866, 60));
    EXPECT_EQ(MonthCell(avg_, false, 11).value, 611.0f);
}

TEST_F(AccountingTest, ReportsShowTheRunningValues) {
    CDateTime t = At(2027, 5, 7, 9, 59, 0);
    RunSeconds(t, 60, 1.0f);
    RunSeconds(t, 1800, 2.0f);  // to 10:29:59
    const AccountingKey today = AccountingKey::FromDateTime(g_now);
    uint8_t report[kAccountingReportSize];

    ReadAccountingReport(avg_, report, today, 0);
    EXPECT_FLOAT_EQ(ReportValue(report, 5 * 9).value, 1.0f);
    EXPECT_EQ(ReportValue(report, 5 * 9).quality, 2);
    // The running hour: 1800 samples in 29:59 minutes.
    EXPECT_FLOAT_EQ(ReportValue(report, 5 * 10).value, 2.0f);
    EXPECT_EQ(ReportValue(report, 5 * 10).quality, 100);
    EXPECT_TRUE(IsAllFF(report + 55, 120 - 55));  // the hours to come
    const float soFar = (1.0f * 2 + 2.0f * 100) / 102;
    EXPECT_TRUE(ReportValue(report, 120).IsEmpty());
    EXPECT_FLOAT_EQ(ReportValue(report, 125).value, soFar);  // shift 1 so far
    EXPECT_EQ(ReportValue(report, 125).quality, 20);
    const StatCell day = ReportStat(report, 140);
    EXPECT_FLOAT_EQ(day.value, soFar);
    EXPECT_EQ(day.quality, 9);
    EXPECT_EQ(day.minimum, 1.0f);
    EXPECT_EQ(day.maximum, 2.0f);
    EXPECT_TRUE(IsAllFF(report + 153, kAccountingReportSize - 153));
    EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(avg_)) + 50, 5));  // nothing written back

    // The month and the year so far include today.
    ReadAccountingReport(sum_, report, today, 1);
    EXPECT_FLOAT_EQ(ReportStat(report, 13 * 6).value, 3660.0f);
    EXPECT_TRUE(ReportStat(report, 13 * 7).IsEmpty());
    EXPECT_FLOAT_EQ(ReportStat(report, 403).value, 3660.0f);  // days 1-10
    EXPECT_TRUE(ReportStat(report, 403 + 13).IsEmpty());      // days 11-20 to come
    EXPECT_FLOAT_EQ(ReportStat(report, 442).value, 3660.0f);
    ReadAccountingReport(sum_, report, today, 2);
    EXPECT_FLOAT_EQ(ReportValue(report, 5 * 4).value, 3660.0f);
    EXPECT_TRUE(ReportValue(report, 5 * 3).IsEmpty());
    EXPECT_FLOAT_EQ(ReportValue(report, 60 + 5).value, 3660.0f);  // second quarter
    EXPECT_TRUE(ReportValue(report, 60 + 10).IsEmpty());
    EXPECT_FLOAT_EQ(ReportValue(report, 80).value, 3660.0f);

    // Nothing for a channel that is not archived, a kind that does not
    // exist or a period after the last update.
    for (int kind : {0, 1, 2}) {
        ReadAccountingReport(plain_, report, today, kind);
        EXPECT_TRUE(IsAllFF(report, kAccountingReportSize));
    }
    ReadAccountingReport(avg_, report, today, 3);
    EXPECT_TRUE(IsAllFF(report, kAccountingReportSize));
    ReadAccountingReport(avg_, report, AccountingKey::FromDateTime(At(2027, 5, 8, 10)), 0);
    EXPECT_TRUE(IsAllFF(report, kAccountingReportSize));
    AccountingKey bad = today;
    bad.day = 200;
    ReadAccountingReport(avg_, report, bad, 0);
    EXPECT_TRUE(IsAllFF(report, kAccountingReportSize));
}

TEST_F(AccountingTest, ReportsOfEarlierPeriods) {
    CDateTime t = At(2027, 4, 30, 23);
    RunSeconds(t, 1800, 8.0f);
    t = At(2027, 5, 1, 0);
    RunSeconds(t, 36, 2.0f);
    TickIn(2027, 5, 3, 12, 1, 2.0f);
    uint8_t report[kAccountingReportSize];

    // Two days back: its hours, shifts and day.
    ReadAccountingReport(sum_, report, AccountingKey::FromDateTime(At(2027, 5, 1, 9)), 0);
    EXPECT_FLOAT_EQ(ReportValue(report, 0).value, 72.0f);
    EXPECT_TRUE(ReportValue(report, 5).IsEmpty());
    EXPECT_FLOAT_EQ(ReportValue(report, 120).value, 72.0f);
    EXPECT_FLOAT_EQ(ReportStat(report, 140).value, 72.0f);
    // The last day of April: the previous decade and month.
    ReadAccountingReport(sum_, report, AccountingKey::FromDateTime(At(2027, 4, 30, 9)), 0);
    EXPECT_FLOAT_EQ(ReportValue(report, 5 * 23).value, 14400.0f);
    EXPECT_TRUE(IsAllFF(report, 5 * 23));
    EXPECT_FLOAT_EQ(ReportValue(report, 120 + 15).value, 14400.0f);
    EXPECT_FLOAT_EQ(ReportStat(report, 140).value, 14400.0f);
    // April, finished: its days, decades, and the month without extremes.
    ReadAccountingReport(avg_, report, AccountingKey::FromDateTime(At(2027, 4, 12)), 1);
    EXPECT_FLOAT_EQ(ReportStat(report, 13 * 29).value, 8.0f);
    EXPECT_EQ(ReportStat(report, 13 * 29).quality, 2);
    EXPECT_TRUE(ReportStat(report, 13 * 30).IsEmpty());
    EXPECT_FLOAT_EQ(ReportStat(report, 403 + 26).value, 8.0f);
    EXPECT_EQ(ReportStat(report, 403 + 26).minimum, 8.0f);
    const StatCell april = ReportStat(report, 442);
    EXPECT_FLOAT_EQ(april.value, 8.0f);
    EXPECT_EQ(april.minimum, 0.0f);
    EXPECT_EQ(april.maximum, 0.0f);
    // The third decade of a 30-day month has ten days.
    Mark(avg_, 1, 13 * 20, 10, true, 1.0f);
    ReadAccountingReport(avg_, report, AccountingKey::FromDateTime(At(2027, 4, 12)), 1);
    EXPECT_EQ(ReportStat(report, 403 + 26).quality, 100);
    // Months further back have their month cell only.
    ReadAccountingReport(avg_, report, AccountingKey::FromDateTime(At(2027, 2, 12)), 1);
    EXPECT_TRUE(IsAllFF(report, 442));
    EXPECT_EQ(ReportStat(report, 442).quality, 0xFF);
}

TEST_F(AccountingTest, FirstSecondOfAnHourReportsItsOneSample) {
    CDateTime t = At(2027, 5, 7, 10, 59, 59);
    RunSeconds(t, 2, 1.0f);  // 11:00:00, sampled after the update
    uint8_t report[kAccountingReportSize];
    ReadAccountingReport(avg_, report, AccountingKey::FromDateTime(g_now), 0);
    EXPECT_EQ(ReportValue(report, 5 * 11).quality, 100);
    EXPECT_FLOAT_EQ(ReportValue(report, 5 * 11).value, 1.0f);
}

TEST_F(AccountingTest, ClearLeavesOnlyTheRunningValues) {
    CDateTime t = At(2027, 5, 7, 10, 59, 0);
    RunSeconds(t, 120, 6.0f);
    ClearJournal();
    ClearAccountingArchive();
    EXPECT_TRUE(IsAllFF(PageBytes(kAccountingFirstPage), kAccountingPageCount * 4096));
    EventRecord e{};
    ASSERT_TRUE(GetEventRecord(0, e));
    EXPECT_EQ(e.type, 7u);
    EXPECT_EQ(e.code, 9u);
    const ChannelStatistics& s = GetInputObject(avg_)->AsAnalog()->Statistics();
    EXPECT_EQ(s.count, 0u);
    EXPECT_EQ(s.sum, 0.0f);
    EXPECT_EQ(s.minimum, 6.0f);
    EXPECT_EQ(s.maximum, 6.0f);

    RunSeconds(t, 30, 6.0f);
    uint8_t report[kAccountingReportSize];
    ReadAccountingReport(avg_, report, AccountingKey::FromDateTime(g_now), 0);
    EXPECT_TRUE(IsAllFF(report, 55));
    EXPECT_FLOAT_EQ(ReportValue(report, 55).value, 6.0f);
    EXPECT_TRUE(IsAllFF(report + 60, 65));
    EXPECT_FLOAT_EQ(ReportValue(report, 125).value, 6.0f);
    EXPECT_FLOAT_EQ(ReportStat(report, 140).value, 6.0f);
}

TEST_F(AccountingTest, StatisticsComeBackAtPowerUp) {
    CDateTime t = At(2027, 5, 7, 10);
    RunSeconds(t, 100, 3.0f);
    EXPECT_EQ(GetInputObject(sum_)->AsAnalog()->Statistics().count, 101u);
    GetInputObject(sum_)->AsAnalog()->Statistics() = ChannelStatistics{};
    RestoreAccountingArchive(false);
    EXPECT_EQ(GetInputObject(sum_)->AsAnalog()->Statistics().count, 0u);
    RestoreAccountingArchive(true);
    // As the last minute's update saved them: the samples of 10:00.
    const ChannelStatistics& back = GetInputObject(sum_)->AsAnalog()->Statistics();
    EXPECT_EQ(back.count, 61u);
    EXPECT_FLOAT_EQ(back.sum, 180.0f);
}

TEST_F(AccountingTest, ARenewedFlashStartsEmpty) {
    CDateTime t = At(2027, 5, 7, 10);
    RunSeconds(t, 10, 3.0f);
    TickIn(2027, 5, 7, 11, 1, 3.0f);
    ASSERT_FALSE(Cell(avg_, 10).IsEmpty());
    // File/Open: a new zero flash, and the archive forgets its last update
    // and statistics.
    std::memset(PageBytes(kAccountingFirstPage), 0, kAccountingPageCount * 4096);
    ResetAccountingArchive();
    EXPECT_EQ(+g_lastAccountingKey.year, 0);
    EXPECT_EQ(g_accountingState[0].count, 0u);
    TickIn(2027, 5, 7, 11, 1, 3.0f);
    EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(avg_)), 920));
    EXPECT_TRUE(IsAllFF(PageBytes(GetAccountingPage(avg_) + 1u), 926));
}

TEST_F(AccountingTest, WithoutAFlashOnlyTheStatisticsRun) {
    g_winbondFlash.DetachStore();
    CDateTime t = At(2027, 5, 7, 10, 59, 58);
    RunSeconds(t, 4, 3.0f);
    uint8_t report[kAccountingReportSize];
    ReadAccountingReport(avg_, report, AccountingKey::FromDateTime(g_now), 0);
    EXPECT_TRUE(IsAllFF(report, kAccountingReportSize));
    EXPECT_EQ(GetInputObject(avg_)->AsAnalog()->Statistics().count, 3u);  // the hour closed at 11:00
}

// The report screen reads on the display thread while the scan thread
// updates: every report it gets is whole (each cell holds the one value the
// channel ever had, or nothing).
TEST_F(AccountingTest, ReportsReadOnAnotherThreadWhilePassesRun) {
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        uint8_t report[kAccountingReportSize];
        while (!done.load()) {
            AccountingKey key;
            {
                ControllerLockGuard lock;
                key = AccountingKey::FromDateTime(g_now);
            }
            ReadAccountingReport(sum_, report, key, 0);
            for (unsigned h = 0; h < 24; ++h) {
                const ValueCell c = ReportValue(report, 5 * h);
                if (!c.IsEmpty() && (c.value <= 0.0f || c.value > 5.0f * 3600 || std::fmod(c.value, 5.0f) != 0.0f))
                    ++torn;
            }
            ++reads;
        }
    });
    // Half an hour of seconds, the reader kept in step (a read every 18
    // ticks at least): a loaded machine slows the reader, never stretches the
    // time written past the hours the checks read.
    CDateTime t = At(2027, 5, 7, 10, 50);
    for (int i = 0; i < 1800; ++i) {
        {
            ControllerLockGuard lock;  // as a scan pass holds it
            TickAt(t, 5.0f);
        }
        t.AddSeconds(1);
        while (reads.load() < i / 18) std::this_thread::yield();
    }
    while (reads.load() < 100) std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_FLOAT_EQ(Cell(sum_, 10).value, 600 * 5.0f);
}

// A year of emulated time at full speed: one tick every 181 s (each takes
// one second of statistics and sees a new minute), the values computed anew by
// a model of the folding rules of its own, and a sample of the cells
// compared at the end.
TEST_F(AccountingTest, LongRunAYearOfEmulatedTime) {
    struct HourData {
        int n = 0;
        double sum = 0.0;
    };
    struct DayData {
        HourData hours[24];
        float minimum = 0, maximum = 0;
        bool any = false;
    };
    std::vector<DayData> days(365);
    auto value = [](int yday, const CDateTime& t) {
        return static_cast<float>(1 + (yday * 7 + t.GetHour() * 3 + t.GetMinute()) % 11);
    };
    auto dayOfYear = [](const CDateTime& t) {
        int d = t.GetDay() - 1;
        for (int m = 0; m < t.GetMonth(); ++m) d += DaysInMonth(m, t.GetYear());
        return d;
    };

    CDateTime t = At(2027, 1, 1, 0, 0, 0);
    long ticks = 0;
    while (t.GetYear() == 2027) {
        const int yday = dayOfYear(t);
        const float v = value(yday, t);
        TickAt(t, v);
        DayData& d = days[yday];
        HourData& h = d.hours[t.GetHour()];
        ++h.n;
        h.sum += v;
        d.minimum = d.any ? std::min(d.minimum, v) : v;
        d.maximum = d.any ? std::max(d.maximum, v) : v;
        d.any = true;
        t.AddSeconds(181);
        ++ticks;
    }
    TickAt(t, 1.0f);  // early on 1 January 2028: the year closes
    EXPECT_GT(ticks, 170000);

    // The model: an hour's quality is its share of the 3600 seconds; folds
    // count every cell and weigh averaged values by quality.
    struct Model {
        double avg = 0, sum = 0;
        int quality = 0xFF;
    };
    auto fold = [](const std::vector<Model>& cells) {
        double q = 0, weighted = 0, sum = 0;
        bool seen = false;
        for (const Model& c : cells) {
            if (c.quality == 0xFF) continue;
            seen = true;
            q += c.quality;
            weighted += c.quality * c.avg;
            sum += c.sum;
        }
        Model r;
        if (!seen) return r;
        r.quality = static_cast<int>(std::lround(q / static_cast<double>(cells.size())));
        r.avg = q == 0 ? 0 : weighted / q;
        r.sum = sum;
        return r;
    };
    auto hourModel = [](const HourData& h) {
        Model m;
        if (h.n == 0) return m;
        m.quality = static_cast<int>(std::min(100.0, std::round(100.0 * h.n / 3600)));
        m.avg = static_cast<float>(h.sum) / h.n;
        m.sum = h.sum;
        return m;
    };
    auto dayModel = [&](int yday) {
        std::vector<Model> hours;
        for (const HourData& h : days[yday].hours) hours.push_back(hourModel(h));
        return fold(hours);
    };
    auto monthModel = [&](int month) {
        std::vector<Model> cells;
        int first = 0;
        for (int m = 0; m < month; ++m) first += DaysInMonth(m, 2027);
        for (int d = 0; d < DaysInMonth(month, 2027); ++d) cells.push_back(dayModel(first + d));
        return fold(cells);
    };
    auto expectCell = [](float value, uint8_t quality, const Model& m, double expected, const char* what, int i) {
        EXPECT_EQ(quality, m.quality) << what << " " << i;
        EXPECT_NEAR(value, expected, 1e-5 * std::max(1.0, std::fabs(expected))) << what << " " << i;
    };

    uint8_t report[kAccountingReportSize];
    // The year 2027: months, quarters, the year.
    std::vector<Model> months;
    for (int m = 0; m < 12; ++m) months.push_back(monthModel(m));
    for (CChannelRef ref : {avg_, sum_}) {
        const bool averaged = ref == avg_;
        ReadAccountingReport(ref, report, AccountingKey::FromDateTime(At(2027, 6, 15)), 2);
        for (int m = 0; m < 12; ++m) {
            const ValueCell c = ReportValue(report, 5 * m);
            expectCell(c.value, c.quality, months[m], averaged ? months[m].avg : months[m].sum, "month", m);
        }
        for (int q = 0; q < 4; ++q) {
            const Model quarter = fold({months[3 * q], months[3 * q + 1], months[3 * q + 2]});
            const ValueCell c = ReportValue(report, 60 + 5 * q);
            expectCell(c.value, c.quality, quarter, averaged ? quarter.avg : quarter.sum, "quarter", q);
        }
        const Model year = fold(months);
        const ValueCell y = ReportValue(report, 80);
        expectCell(y.value, y.quality, year, averaged ? year.avg : year.sum, "year", 0);
    }
    // December: its days and decades.
    ReadAccountingReport(avg_, report, AccountingKey::FromDateTime(At(2027, 12, 15)), 1);
    const int december = 334;
    for (int d = 0; d < 31; ++d) {
        const StatCell c = ReportStat(report, 13 * d);
        const Model m = dayModel(december + d);
        expectCell(c.value, c.quality, m, m.avg, "December day", d + 1);
        EXPECT_EQ(c.minimum, days[december + d].minimum) << d;
        EXPECT_EQ(c.maximum, days[december + d].maximum) << d;
    }
    for (int i = 0; i < 3; ++i) {
        std::vector<Model> cells;
        for (int d = 10 * i; d < (i == 2 ? 31 : 10 * i + 10); ++d) cells.push_back(dayModel(december + d));
        const Model decade = fold(cells);
        const StatCell c = ReportStat(report, 403 + 13 * i);
        expectCell(c.value, c.quality, decade, decade.avg, "December decade", i);
    }
    // 31 December: its hours and shifts.
    ReadAccountingReport(sum_, report, AccountingKey::FromDateTime(At(2027, 12, 31)), 0);
    for (int h = 0; h < 24; ++h) {
        const ValueCell c = ReportValue(report, 5 * h);
        const Model m = hourModel(days[364].hours[h]);
        expectCell(c.value, c.quality, m, m.sum, "hour", h);
    }
    for (int s = 0; s < 4; ++s) {
        std::vector<Model> cells;
        for (int h = 6 * s; h < 6 * s + 6; ++h) cells.push_back(hourModel(days[364].hours[h]));
        const Model shift = fold(cells);
        const ValueCell c = ReportValue(report, 120 + 5 * s);
        expectCell(c.value, c.quality, shift, shift.sum, "shift", s);
    }
    const Model lastDay = dayModel(364);
    expectCell(ReportStat(report, 140).value, ReportStat(report, 140).quality, lastDay, lastDay.sum, "day", 364);
}

// The built-in image archives six inputs and an evaluated channel: their
// hours fill as it runs.
class DemoAccountingTest : public DemoDeviceTest {
protected:
    void SetUp() override {
        DemoDeviceTest::SetUp();
        store_ = platform::AllocateBackingStore(g_winbondFlash.GetStoreSize());
        ASSERT_TRUE(g_winbondFlash.AttachStore(store_.data.get(), store_.size));
    }
    void TearDown() override { g_winbondFlash.DetachStore(); }
    platform::BackingStore store_;
};

TEST_F(DemoAccountingTest, TheBuiltInImageFillsItsAccountingArchive) {
    const CChannelRef archived[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {15, 1}};
    EXPECT_EQ(CountAccountingChannels(), 7);
    clock_.SetLocalTime({2026, 12, 17, 9, 59, 0, 0});
    for (int i = 0; i < 1200; ++i) {  // two minutes, into the next hour
        for (CChannelRef ref : archived)
            if (!ref.IsCalculated()) StoreSimulatedValue(ref, 30.0f);  // P2 averages two of them
        RunScanPass();
        clock_.Advance(100);
    }
    uint8_t report[kAccountingReportSize];
    for (CChannelRef ref : archived) {
        ReadAccountingReport(ref, report, AccountingKey::FromDateTime(g_now), 0);
        ValueCell nine;
        std::memcpy(&nine, report + 5 * 9, sizeof nine);
        EXPECT_EQ(nine.quality, 2) << ref.GetGroup() << "." << ref.GetNumber();
        // The flow totals m3/h over the minute; the others average.
        EXPECT_FLOAT_EQ(nine.value, ref == archived[0] ? 30.0f * 60 / 3600 : 30.0f);
    }
}

}  // namespace
