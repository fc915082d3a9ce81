/*
 * Checks the event journal, a ring of 1000 records kept in g_eventRecords with a count and a write
 * index. Logging stamps a record from g_now, stores it at the write index and moves the index on;
 * readers address records by age, 0 being the newest. The tests cover the byte layout,
 * wrap-around, repair of damaged counters, searching, clearing and use from several threads. They
 * also cover the running time counter, which Clear sets back to zero.
 */
#include "core/event_journal.h"

#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "core/clocks.h"
#include "core/status_bytes.h"
#include "display/display_manager.h"

namespace {

class EventJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_clockStatus |= 1u;
        g_now.Set(2026, 4, 17, 13, 45, 30, 0, false);
    }

    static void LogNumbered(int n) {
        // The code is the logging order, so after n events the record of age a holds n - 1 - a.
        for (int i = 0; i < n; ++i) CEventJournal::LogEvent(0, static_cast<uint32_t>(i), 0);
    }
    static EventRecord Record(int age) {
        EventRecord r{};
        EXPECT_TRUE(GetEventRecord(age, r)) << "age " << age;
        return r;
    }
};

TEST_F(EventJournalTest, RecordLayoutAndStamp) {
    g_eventRecords[0] = EventRecord{};
    // The fill makes any byte that logging leaves unwritten show as 0xAA in the comparison, the
    // unused tail included.
    std::memset(&g_eventRecords[0], 0xAA, sizeof(EventRecord));
    g_displayManager.TakeRedrawRequest();
    CEventJournal::LogEvent(13, 0x1234, 5);
    EXPECT_TRUE(g_displayManager.IsNotified(7));  // journal view

    unsigned char raw[16];
    std::memcpy(raw, &g_eventRecords[0], sizeof raw);
    const PackedTime stamp = g_now.Pack();
    // Code in bytes 0 and 1 with the low byte first, type from byte 4, object in 8, time in 9 to
    // 12, the rest zero.
    const unsigned char expected[16] = {0x34, 0x12, 0, 0, 13, 0, 0, 0, 5,
                                        stamp.bytes[0], stamp.bytes[1], stamp.bytes[2], stamp.bytes[3], 0, 0, 0};
    EXPECT_EQ(std::memcmp(raw, expected, sizeof raw), 0);
    EXPECT_TRUE(stamp.IsSet());
}

TEST_F(EventJournalTest, NoTimeWhileTheClockIsNotValid) {
    g_now = CDateTime();  // never set
    CEventJournal::LogEvent(7, 0, 0);
    EXPECT_FALSE(Record(0).time.IsSet());

    g_now.Set(2026, 4, 17, 13, 45, 30, 0, false);
    g_clockStatus &= ~1u;  // clock lost its time
    CEventJournal::LogEvent(7, 0, 0);
    const PackedTime t = Record(0).time;
    // The date itself is good here; the cleared status bit alone makes the stamp unset, all bytes
    // 0xFF.
    for (uint8_t b : t.bytes) EXPECT_EQ(b, 0xFF);
}

TEST_F(EventJournalTest, RingWrapsAfterAThousandEvents) {
    LogNumbered(1000);
    EXPECT_EQ(CEventJournal::GetCount(), 1000);
    EXPECT_EQ(CEventJournal::GetWriteIndex(), 0);
    EXPECT_EQ(Record(0).code, 999);
    EXPECT_EQ(Record(999).code, 0);

    CEventJournal::LogEvent(0, 1000, 0);
    EXPECT_EQ(CEventJournal::GetCount(), 1000);
    EXPECT_EQ(CEventJournal::GetWriteIndex(), 1);
    EXPECT_EQ(g_eventRecords[0].code, 1000);  // overwrote the oldest
    EXPECT_EQ(Record(0).code, 1000);
    EXPECT_EQ(Record(1).code, 999);
    EXPECT_EQ(Record(999).code, 1);  // the oldest survivor

    EventRecord r{};
    EXPECT_FALSE(GetEventRecord(1000, r));
    EXPECT_FALSE(GetEventRecord(-1, r));
}

TEST_F(EventJournalTest, AgesBeyondTheCountAreRefused) {
    EventRecord r{};
    EXPECT_FALSE(GetEventRecord(0, r));
    LogNumbered(3);
    EXPECT_TRUE(GetEventRecord(2, r));
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(GetEventRecord(3, r));
}

TEST_F(EventJournalTest, InconsistentStateIsEmptiedBeforeTheNextRecord) {
    struct Case { int16_t count, index; };
    // The first is the classic case; the others would write outside the ring.
    const Case cases[] = {{5, 7}, {1001, 0}, {1000, 1000}, {0, -1}, {-3, -3}, {32767, 32767}};
    // Below 1000 records the index has to equal the count, so 5/7 cannot be right. The journal is
    // emptied first and the new record goes to slot 0, leaving 1/1.
    for (const Case& c : cases) {
        CEventJournal::SetCount(c.count);
        CEventJournal::SetWriteIndex(c.index);
        CEventJournal::LogEvent(2, 77, 0);
        EXPECT_EQ(CEventJournal::GetCount(), 1) << c.count << "/" << c.index;
        EXPECT_EQ(CEventJournal::GetWriteIndex(), 1) << c.count << "/" << c.index;
        EXPECT_EQ(g_eventRecords[0].code, 77);
        EXPECT_EQ(g_eventRecords[0].type, 2u);
    }
}

TEST_F(EventJournalTest, ReadersStayInsideTheRingWhateverTheState) {
    // Stepping back 999 records from -500 lands far below slot 0, so the position has to be
    // brought back into the ring.
    g_eventCount = 1000;
    g_eventWriteIndex = -500;
    EventRecord r{};
    EXPECT_TRUE(GetEventRecord(999, r));
    int age = -1;
    EXPECT_FALSE(CEventJournal::FindEvent(99, 99, 0, age));
    g_eventCount = 30000;
    EXPECT_FALSE(GetEventRecord(1000, r));
}

TEST_F(EventJournalTest, FindEventByOutputAndByChannel) {
    CEventJournal::LogEvent(0, 5, 1);        // age 5: warning of channel 5
    CEventJournal::LogEvent(3, 0xFFFF, 12);  // age 4: output 12 on
    CEventJournal::LogEvent(1, 12, 0);       // age 3: alarm of channel 12 (code, not object)
    CEventJournal::LogEvent(4, 0xFFFF, 12);  // age 2: output 12 off
    CEventJournal::LogEvent(3, 0xFFFF, 7);   // age 1: output 7 on
    CEventJournal::LogEvent(2, 5, 0);        // age 0: channel 5 back to normal

    int age = -1;
    // The first two arguments are alternative types, and the newest match wins: age 2, not age 4.
    ASSERT_TRUE(CEventJournal::FindEvent(3, 4, 12, age));
    EXPECT_EQ(age, 2);
    ASSERT_TRUE(CEventJournal::FindEvent(3, 4, 7, age));
    EXPECT_EQ(age, 1);
    // Channel events are matched by code, and age 0 is passed over because type 2 was not asked
    // for.
    ASSERT_TRUE(CEventJournal::FindEvent(1, 0, 5, age));
    EXPECT_EQ(age, 5);
    ASSERT_TRUE(CEventJournal::FindEvent(1, 0, 12, age));
    EXPECT_EQ(age, 3);
    age = -1;
    EXPECT_FALSE(CEventJournal::FindEvent(3, 4, 5, age));
    EXPECT_FALSE(CEventJournal::FindEvent(8, 15, 5, age));
    EXPECT_EQ(age, -1);
}

TEST_F(EventJournalTest, ClearEmptiesAndLogsItself) {
    LogNumbered(20);
    g_runningTime = 1234;
    CEventJournal::Clear();
    EXPECT_EQ(g_runningTime, 0u);
    // One and not zero: the clearing is logged after the ring is emptied.
    EXPECT_EQ(CEventJournal::GetCount(), 1);
    EXPECT_EQ(CEventJournal::GetWriteIndex(), 1);
    const EventRecord r = Record(0);
    EXPECT_EQ(r.type, 7u);
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.object, 0);
}

TEST_F(EventJournalTest, RunningTimeCountsOnlyWhileRunning) {
    for (int i = 0; i < 4000; ++i) CountOperatingTime();
    EXPECT_EQ(g_runningTime, 0u);

    g_runStatus = 0x01;
    // Line up with a step boundary whatever earlier passes left behind.
    int passes = 0;
    while (g_runningTime == 0 && passes <= 3601) { CountOperatingTime(); ++passes; }
    ASSERT_EQ(g_runningTime, 1u);

    // A step takes 3601 counted passes: 3600 leave the value at 1 and the next raises it.
    for (int i = 0; i < 3600; ++i) CountOperatingTime();
    EXPECT_EQ(g_runningTime, 1u);
    CountOperatingTime();
    EXPECT_EQ(g_runningTime, 2u);

    g_runStatus = 0xFE;  // every other bit set: still stopped
    for (int i = 0; i < 4000; ++i) CountOperatingTime();
    EXPECT_EQ(g_runningTime, 2u);

    g_runStatus = 0x01;
    g_runningTime = 999999;
    // One full step past 999999 goes back to 0.
    for (int i = 0; i < 3601; ++i) CountOperatingTime();
    EXPECT_EQ(g_runningTime, 0u);
}

TEST_F(EventJournalTest, ConcurrentLoggingAndReadingKeepsTheRingWhole) {
    constexpr int kPerThread = 3000;
    auto writer = [](uint32_t type) {
        for (int i = 0; i < kPerThread; ++i) CEventJournal::LogEvent(type, static_cast<uint32_t>(i), 0);
    };
    std::thread a(writer, 20u);
    std::thread b(writer, 21u);
    EventRecord r{};
    for (int i = 0; i < 2000; ++i) {
        const int count = CEventJournal::GetCount();
        EXPECT_LE(count, 1000);
        if (count > 0) {
            // The count does not fall while the writers run, so count - 1 stays a valid age even
            // if events arrive between the two calls.
            EXPECT_TRUE(GetEventRecord(count - 1, r));
        }
    }
    a.join();
    b.join();
    EXPECT_EQ(CEventJournal::GetCount(), 1000);
    EXPECT_EQ(CEventJournal::GetWriteIndex(), (2 * kPerThread) % 1000);
    // Each writer's events appear newest first in falling order.
    int last[2] = {kPerThread, kPerThread};
    for (int age = 0; age < 1000; ++age) {
        ASSERT_TRUE(GetEventRecord(age, r));
        const int w = static_cast<int>(r.type) - 20;
        ASSERT_TRUE(w == 0 || w == 1);
        // Codes run up to 2999, so 3000 lets the first through; a repeated or misplaced record
        // breaks the strict fall.
        EXPECT_LT(r.code, last[w]);
        last[w] = r.code;
    }
}

}  // namespace
