#include "core/measurement_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/annunciator.h"
#include "core/clocks.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/outputs.h"
#include "core/spi_flash.h"
#include "core/startup.h"
#include "core/status_bytes.h"
#include "tests/support/controller_state.h"
#include "tests/support/demo_device.h"
#include "tests/support/flash_store.h"
#include "tests/support/loop_rig.h"
#include "tests/support/test_clock_guard.h"

namespace {

// Period and depth codes used below.
constexpr unsigned kHalfSecond = 0, kSecond = 1, kFiveSeconds = 3, kTenSeconds = 4, kFiveMinutes = 7;
constexpr unsigned kOneDay = 0, kTenDays = 5;

// Current inputs 0-7 on group 0 over 0-100, an empty flash and a valid clock
// at 2026-03-31 10:00:07.3.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearConfigRecords();
        MakeLoopTestHardware(8, 0);
        g_outputConfigs[5].typeBits = OutputConfig::kDiscrete;
        g_outputConfigs[5].options = 0x02;
        RebuildChannelObjects(true);
        RebuildOutputs(true);
        g_clockStatus |= 1u;
        SyncNow();
        for (unsigned n = 0; n < 8; ++n) SetInput(n, 0.0f);
    }

    static ArchiveChannelConfig& Channel(unsigned c, int source, unsigned period, unsigned depth, float low = 0.0f,
                                         float high = 100.0f) {
        ArchiveChannelConfig& a = g_archiveConfigs[c];
        std::memset(&a, 0, sizeof a);
        a.flags = 0x01;
        a.periodDepth = static_cast<uint8_t>(period | depth << 4);
        a.source = static_cast<int16_t>(source);
        a.scaleLow = low;
        a.scaleHigh = high;
        return a;
    }
    static void SetLayout(unsigned layout) {
        config_detail::PutField(g_commonConfig.controlFlags, 2, 3, layout);
    }
    static void SetInput(unsigned n, float v) { StoreSimulatedValue(CChannelRef(0, n), v); }

    void SyncNow() {
        const platform::LocalDateTime t = clock_.LocalTime();
        g_now.Set(t.year, t.month - 1, t.day, t.hour, t.minute, t.second, t.millisecond / 10, true);
    }
    // One scan pass of the archive, then 100 ms on.
    void Pass() {
        SampleArchives();
        clock_.Advance(100);
        SyncNow();
    }
    void Passes(int n) {
        for (int i = 0; i < n; ++i) Pass();
    }
    // Sets g_now (and the tick along with it) without sampling.
    void JumpTo(int hour, int minute, int second, int ms) {
        clock_.SetLocalTime({2026, 3, 31, hour, minute, second, ms});
        SyncNow();
    }

    static uint16_t DataPage(unsigned c, unsigned k, unsigned r) {
        const uint8_t* rec = FlashStoreGuard::Page(c * GetArchiveDirPagesPerChannel() + k) + 6 * r;
        return static_cast<uint16_t>((rec[4] | rec[5] << 8) & 0x7FFF);
    }
    static const uint8_t* Record(unsigned c, unsigned k, unsigned r) {
        return FlashStoreGuard::Page(c * GetArchiveDirPagesPerChannel() + k) + 6 * r;
    }
    static uint16_t Position(unsigned c) { return g_archiveConfigs[c].GetDirectoryPosition(); }
    // Samples of the current data page, written or still in the buffer.
    static unsigned SampleCount(const CArchiveChannel& ch) {
        return ch.GetWriteOffset() * 2u / 3u + (2u * (ch.GetBufferFill() & 0x7Fu) + 1u) / 3u;
    }

    TestClockGuard clock_{{2026, 3, 31, 10, 0, 7, 300}};
    FlashStoreGuard store_;
};

// ---------------------------------------------------------------------------
// Layout

TEST_F(ArchiveTest, GeometryFollowsPeriodDepthAndCapacity) {
    struct Case {
        unsigned layout, period, depth;
        uint8_t pages, records;
    } cases[] = {
        {0, kHalfSecond, kOneDay, 1, 65},
        {0, kHalfSecond, kTenDays, 4, 159},
        {0, kFiveSeconds, 8, 4, 148},
        {0, kFiveMinutes, 10, 1, 40},
        // 12 directory pages wanted, 6 fit beside page 0 in a 7-page area; R
        // keeps its value from before the clamp.
        {2, kSecond, 7, 6, 164},
    };
    for (const Case& c : cases) {
        SetLayout(c.layout);
        Channel(0, 0, c.period, c.depth);
        g_archiveChannels[0].Init(0);
        g_archiveChannels[0].ComputeGeometry();
        EXPECT_EQ(g_archiveConfigs[0].GetDirectoryPageCount(), c.pages) << c.layout << " " << c.period << " " << c.depth;
        EXPECT_EQ(g_archiveConfigs[0].GetRecordsPerPage(), c.records) << c.layout << " " << c.period << " " << c.depth;
    }
}

TEST_F(ArchiveTest, FormatLaysOutTheDirectoryWithConsecutivePageNumbers) {
    // Capacity mode 2 allows 5 days at 0.5 s: the depth code is lowered.
    SetLayout(2);
    Channel(1, 0, kHalfSecond, 7);
    std::memset(FlashStoreGuard::Page(7 + 6), 0x11, 4096);  // an old page of the area
    uint32_t counter = 100;
    g_archiveChannels[1].Init(1);
    g_archiveChannels[1].Format(counter, true, false);

    const ArchiveChannelConfig& a = g_archiveConfigs[1];
    EXPECT_EQ(a.GetDepthCode(), 4u);
    ASSERT_EQ(a.GetDirectoryPageCount(), 2);  // 5 days: x = 318.5
    ASSERT_EQ(a.GetRecordsPerPage(), 160);
    EXPECT_EQ(counter, 100u + 2 * 160);
    // Page 0 gets no records (the one there is the page the format opened);
    // pages 1..P numbered without stamps; the rest of the area is erased.
    const std::vector<uint8_t> erased(4096, 0xFF);
    EXPECT_EQ(a.GetDirectoryPosition(), 0x0000);
    EXPECT_EQ(DataPage(1, 0, 0), 100);
    EXPECT_EQ(std::memcmp(FlashStoreGuard::Page(7) + 6, erased.data(), 4090), 0);
    for (unsigned k = 1; k <= 2; ++k) {
        for (unsigned r = 0; r < 160; ++r) {
            const uint8_t* rec = Record(1, k, r);
            EXPECT_EQ(rec[0] & rec[1] & rec[2] & rec[3], 0xFF);
            EXPECT_EQ(DataPage(1, k, r), 100 + (k - 1) * 160 + r);
        }
        EXPECT_EQ(Record(1, k, 160)[4], 0xFF);
    }
    for (unsigned k = 3; k < 7; ++k) EXPECT_EQ(std::memcmp(FlashStoreGuard::Page(7 + k), erased.data(), 4096), 0) << k;
}

// A 5 s channel opened at 10:00:07.3: its page starts at 10:00:10, the time
// of its first sample; four samples packed two in three bytes.
TEST_F(ArchiveTest, DataPageAndDirectoryRecordBytes) {
    Channel(0, 0, kFiveSeconds, kOneDay);
    FlashStoreGuard::FormatArchive();
    ASSERT_EQ(Position(0), 0x0000);
    const uint8_t expectedRecord[6] = {0x8A, 0x00, 0x4A, 0x7F, 0x00, 0x00};  // 2026-03-31 10:00:10, data page 0
    EXPECT_EQ(std::memcmp(Record(0, 0, 0), expectedRecord, 6), 0);

    const float values[4] = {25.0f, 50.0f, 100.0f, 0.0f};  // samples 1023, 2047, 4094, 0
    for (int i = 0; i < 4; ++i) {
        SetInput(0, values[i]);
        Passes(50);
    }
    // The fourth sample (10:00:25) completed a pair 15 s after the page
    // opened: the buffer went to the page.
    const uint8_t expectedData[8] = {0xFF, 0x73, 0xFF, 0xFE, 0x0F, 0x00, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(FlashStoreGuard::Page(kArchiveFirstDataPage), expectedData, 8), 0);
    EXPECT_EQ(g_archiveChannels[0].GetWriteOffset(), 6);
    EXPECT_EQ(g_archiveChannels[0].GetBufferFill(), 0);
    EXPECT_EQ(g_archiveChannels[0].GetLastSample(), 0);
}

TEST_F(ArchiveTest, ADataPageHolds2730SamplesAndKeepsItsLastByteErased) {
    Channel(0, 0, kHalfSecond, kOneDay);
    FlashStoreGuard::FormatArchive();
    SetInput(0, 100.0f);
    CArchiveChannel& ch = g_archiveChannels[0];
    for (int i = 0; i < 2729; ++i) ch.StoreSample();
    EXPECT_EQ(Position(0), 0x0000);
    ch.StoreSample();
    // The page is full: 4095 bytes of samples, and the next page is open.
    const uint8_t* page = FlashStoreGuard::Page(kArchiveFirstDataPage);
    EXPECT_EQ(page[4092], 0xFE);
    EXPECT_EQ(page[4093], 0xFF);
    EXPECT_EQ(page[4094], 0xFE);
    EXPECT_EQ(page[4095], 0xFF);
    EXPECT_EQ(Position(0), 0x0001);
    EXPECT_EQ(DataPage(0, 0, 1), 1);
    EXPECT_EQ(ch.GetWriteOffset(), 0);
}

// With one directory page beside page 0 (P = 1, R = 65) the ring wraps after
// 65 pages: record (1, 0) takes over the data page of record (0, 0), the
// oldest, whose old stamp stays. A history read must not show the new data
// at that old time.
TEST_F(ArchiveTest, TheRingWrapsByTakingOverTheOldestPage) {
    Channel(0, 0, kHalfSecond, kOneDay);
    FlashStoreGuard::FormatArchive();
    CArchiveChannel& ch = g_archiveChannels[0];
    const CDateTime first = g_now;
    auto markPage = [&](float value) {
        SetInput(0, value);
        ch.StoreSample();
        ch.StoreSample();
        ch.FlushBuffer();
    };
    markPage(10.0f);
    for (int i = 1; i <= 65; ++i) {
        g_now.AddSeconds(1365);
        ch.OpenPage();
        markPage(i == 65 ? 90.0f : 50.0f);
    }
    ASSERT_EQ(Position(0), 1 << 12);
    EXPECT_EQ(DataPage(0, 1, 0), DataPage(0, 0, 0));
    EXPECT_EQ(Record(0, 0, 0)[0], 0x87);  // still 10:00:07
    CDateTime stamp;
    stamp.Unpack(*reinterpret_cast<const PackedTime*>(Record(0, 1, 0)), true);
    EXPECT_EQ(stamp.SecondsSince(first), 65 * 1365);

    // Five-minute points over 40 h reach back past the whole ring.
    uint16_t out[kArchivePoints];
    ch.ReadPoints(g_now, out, false, kFiveMinutes);
    CDateTime start = g_now;
    start.SubtractSeconds(600 * 487 / 2);
    const auto pointAt = [&](const CDateTime& t) { return static_cast<int>(t.SecondsSince(start) * 2 / 600); };
    CDateTime second = first;
    second.AddSeconds(1365);
    EXPECT_EQ(out[pointAt(first)], kArchiveNoPoint);
    EXPECT_EQ(out[pointAt(second)], 2047);  // the oldest page still owned
    EXPECT_EQ(out[487], 3685);               // the newest page
}

// ---------------------------------------------------------------------------
// Sampling

TEST_F(ArchiveTest, AChannelBehindTheClockCatchesUpOneSlotAPass) {
    Channel(0, 0, kHalfSecond, kOneDay);
    FlashStoreGuard::FormatArchive();
    SetInput(0, 50.0f);
    Passes(3);
    CArchiveChannel& ch = g_archiveChannels[0];
    const uint32_t slot = ch.GetSlot();
    const unsigned samples = SampleCount(ch);
    // Three half-seconds on without a pass, then passes within one half-second.
    clock_.SetLocalTime({2026, 3, 31, 10, 0, 8, 510});
    SyncNow();
    ASSERT_EQ(g_now.GetHalfSecondOfHour(), slot + 3);
    SetInput(0, 75.0f);
    for (unsigned i = 1; i <= 4; ++i) {
        SampleArchives();
        EXPECT_EQ(ch.GetSlot(), slot + std::min(i, 3u));
        EXPECT_EQ(SampleCount(ch), samples + std::min(i, 3u));
        EXPECT_EQ(ch.GetLastSample(), 3070);
    }
}

TEST_F(ArchiveTest, AfterTheClockIsSetBackAChannelMovesEveryNinthAheadStep) {
    Channel(0, 0, kSecond, kOneDay);
    FlashStoreGuard::FormatArchive();
    Passes(20);
    CArchiveChannel& ch = g_archiveChannels[0];
    const uint32_t slot = ch.GetSlot();
    JumpTo(9, 50, 9, 300);  // ten minutes back
    for (int i = 1; i <= 18; ++i) {
        SampleArchives();
        EXPECT_EQ(ch.GetSlot(), slot + (i >= 9) + (i >= 18)) << i;
    }
}

TEST_F(ArchiveTest, AggregationOverOnePeriod) {
    struct Case {
        unsigned mode;
        float values[3];  // negative: the source has a fault
        uint16_t stored;
    } cases[] = {
        {0, {60.25f, -1, 40.25f}, 40},
        {1, {60.25f, -1, 40.25f}, 40},
        {2, {60.25f, -1, 40.25f}, 40},    // the unavailable sample takes the maximum, the next replaces it
        {3, {60.25f, -1, 40.25f}, 4095},  // one sample without a value: the period has none
        {3, {60.25f, 60.25f, 40.25f}, 53},
    };
    const CChannelRef ref(0, 0);
    for (const Case& c : cases) {
        // 10 s; the page opens at 10:00:19.8, so the passes at 19.8 and 19.9
        // lead up to the sample of 10:00:20.0.
        JumpTo(10, 0, 19, 800);
        ArchiveChannelConfig& a = Channel(0, 0, kTenSeconds, kOneDay, 0.0f, 4094.5f);
        a.flags = static_cast<uint8_t>(a.flags | c.mode << 3);
        FlashStoreGuard::FormatArchive();
        for (int i = 0; i < 3; ++i) {
            if (c.values[i] < 0) {
                GetInputObject(ref)->SetStatusBits(kStatusOtherFault);
            } else {
                GetInputObject(ref)->ClearStatusBits(kStatusOtherFault);
                SetInput(0, c.values[i]);
            }
            Pass();
        }
        EXPECT_EQ(g_archiveChannels[0].GetLastSample(), c.stored) << "mode " << c.mode;
    }
}

// ---------------------------------------------------------------------------
// Reading

// A 1 s channel over 100 s of a ramp: the newest samples are still in the
// buffer, the older ones on the page; the points join without a gap.
TEST_F(ArchiveTest, ReadPointsJoinsTheBufferAndTheStoredPages) {
    Channel(0, 0, kSecond, kOneDay);
    FlashStoreGuard::FormatArchive();
    std::vector<uint16_t> stored;
    for (int i = 0; i < 1000; ++i) {
        SetInput(0, static_cast<float>(i % 97));
        const uint8_t before = g_archiveChannels[0].GetBufferFill();
        Pass();
        if (g_archiveChannels[0].GetBufferFill() != before) stored.push_back(g_archiveChannels[0].GetLastSample());
    }
    ASSERT_GE(stored.size(), 100u);
    ASSERT_NE(g_archiveChannels[0].GetBufferFill(), 0);  // part of it still in RAM

    CDateTime end = g_now;
    end.SetHundredths(0);
    uint16_t out[kArchivePoints];
    g_archiveChannels[0].ReadPoints(end, out, true, kSecond);
    for (unsigned j = 0; j < kArchivePoints; ++j) {
        const uint16_t expected = j < stored.size() ? stored[stored.size() - 1 - j] : kArchiveNoPoint;
        ASSERT_EQ(out[487 - j], expected) << j;
    }
    EXPECT_FALSE(g_archiveChannels[0].TakeUpdateFlag());
}

TEST_F(ArchiveTest, ReadPageSamplesStepsThroughAPage) {
    std::vector<uint8_t> page(4096, 0xFF);
    for (unsigned k = 0; k < 2730; ++k) {
        uint8_t* p = page.data() + k + k / 2;
        const unsigned v = k & 0xFFF;
        if (k % 2 == 0) {
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>((p[1] & 0xF0) | (v >> 8));
        } else {
            p[0] = static_cast<uint8_t>((p[0] & 0x0F) | ((v >> 4) & 0xF0));
            p[1] = static_cast<uint8_t>(v);
        }
    }
    struct Case {
        int a, b, step;
        bool irregular;
        std::vector<uint16_t> points;  // from out[a] on
    } cases[] = {
        {0, 0, 2, true, {0, 3, 5, 8, 10, 13}},  // 10 s points over 2 s samples
        {0, 0, 3, false, {0, 3, 6, 9}},
        {5, 100, 1, false, {100, 101, 102}},
        {0, 2728, 1, false, {2728, 2729, kArchiveNoPoint}},  // the page ends
    };
    for (const Case& c : cases) {
        uint16_t out[kArchivePoints];
        std::fill(out, out + kArchivePoints, kArchiveNoPoint);
        out[c.a + 1] = 7;  // a point already filled is kept
        CArchiveChannel::ReadPageSamples(page.data(), out, c.a, c.b, c.step, c.irregular);
        for (size_t i = 0; i < c.points.size(); ++i) {
            const uint16_t expected = i == 1 ? 7 : c.points[i];
            EXPECT_EQ(out[c.a + i], expected) << c.b << " point " << i;
        }
    }
}

TEST_F(ArchiveTest, AHistoryWindowBeforeTheDepthReadsNothing) {
    Channel(0, 0, kSecond, kOneDay);
    FlashStoreGuard::FormatArchive();
    SetInput(0, 40.0f);
    Passes(400);
    const CDateTime recorded = g_now;
    uint16_t out[kArchivePoints];
    g_archiveChannels[0].ReadPoints(recorded, out, false, kSecond);
    ASSERT_NE(out[480], kArchiveNoPoint);

    g_now.AddSeconds(2 * 86400);
    g_archiveChannels[0].ReadPoints(recorded, out, false, kSecond);
    for (uint16_t p : out) ASSERT_EQ(p, kArchiveNoPoint);
}

TEST_F(ArchiveTest, DamagedDirectoryRecordsAreSkipped) {
    Channel(0, 0, kSecond, kOneDay);
    FlashStoreGuard::FormatArchive();
    SetInput(0, 40.0f);
    Passes(400);
    CArchiveChannel& ch = g_archiveChannels[0];
    ch.OpenPage();
    Passes(400);
    ASSERT_EQ(Position(0), 0x0001);
    uint8_t* older = FlashStoreGuard::Page(0);
    uint8_t* newer = older + 6;

    uint16_t out[kArchivePoints];
    struct Damage {
        const char* what;
        uint8_t offset, value;
    } damages[] = {
        {"month 13", 0, 0x47},   // month bits 0-1 = 1 and bits 2-3 = 3
        {"hour 25", 2, 0x59},
        {"day 0", 3, 0x60},
        {"data page past the area", 5, 0x7E},
    };
    for (const Damage& d : damages) {
        const uint8_t kept = newer[d.offset];
        newer[d.offset] = d.value;
        if (d.offset == 0) newer[1] |= 0xC0;
        ch.ReadPoints(g_now, out, false, kSecond);
        EXPECT_EQ(out[460], kArchiveNoPoint) << d.what;
        EXPECT_EQ(out[427], 1637) << d.what;  // the older page is still read
        newer[d.offset] = kept;
        if (d.offset == 0) newer[1] &= 0x3F;
    }
    ch.ReadPoints(g_now, out, false, kSecond);
    EXPECT_EQ(out[460], 1637);
}

// ---------------------------------------------------------------------------
// Set-up, rebuild and the data area running out

TEST_F(ArchiveTest, ARebuildFormatsOnlyTheFlaggedChannels) {
    for (unsigned c = 0; c < 8; ++c) Channel(c, static_cast<int>(c), kSecond, kOneDay);
    FlashStoreGuard::FormatArchive();
    SetInput(0, 40.0f);
    Passes(100);
    uint8_t before[4][6];
    for (unsigned c = 0; c < 4; ++c) std::memcpy(before[c], Record(c, 0, 0), 6);

    // A depth change of channel 4 flags it and every later channel.
    g_archiveConfigs[4].periodDepth = static_cast<uint8_t>(kSecond | 2 << 4);
    for (unsigned c = 4; c < kArchiveMaxChannels; ++c) SetArchiveRestructureBit(c);
    g_changeStatus |= kChangeArchiveFormat | kChangeArchiveSettings;
    JumpTo(10, 1, 0, 0);
    InitArchive(false);

    EXPECT_EQ(g_changeStatus & (kChangeArchiveFormat | kChangeArchiveSettings | kChangeArchiveRunning), 0);
    for (unsigned c = 0; c < 4; ++c) {
        EXPECT_EQ(Position(c), 0x0001) << c;  // restarted on a new page
        EXPECT_EQ(std::memcmp(Record(c, 0, 0), before[c], 6), 0) << c;
    }
    for (unsigned c = 4; c < 8; ++c) EXPECT_EQ(Position(c), 0x0000) << c;  // laid out anew
    EXPECT_EQ(g_archiveConfigs[4].GetRecordsPerPage(), 96);
    for (uint8_t b : g_archiveRestructureMask) EXPECT_EQ(b, 0);
}

// 24 channels at 0.5 s for 10 days need 636 data pages each; the 11,608 data
// pages run out within channel 18.
TEST_F(ArchiveTest, ChannelsBeyondTheDataAreaAreDisabledAndNotSampled) {
    for (unsigned c = 0; c < 24; ++c) Channel(c, static_cast<int>(c % 8), kHalfSecond, kTenDays);
    EXPECT_EQ(GetArchiveFillLevel(false), 255);
    g_annunciator.Raise(CAnnunciator::kArchiveFault, false);
    FlashStoreGuard::FormatArchive();
    EXPECT_EQ(g_annunciator.GetActive() & CAnnunciator::kArchiveFault, 0u);

    for (unsigned c = 0; c < 24; ++c) {
        EXPECT_EQ(g_archiveConfigs[c].IsEnabled(), c < 18) << c;
        EXPECT_EQ(g_archiveChannels[c].IsEnabled(), c < 18) << c;
    }
    EXPECT_EQ(DataPage(17, 4, 158), 11447);
    const uint16_t position = Position(18);
    const uint32_t slot = g_archiveChannels[18].GetSlot();
    Passes(20);
    EXPECT_EQ(Position(18), position);
    EXPECT_EQ(g_archiveChannels[18].GetBufferFill(), 0);
    EXPECT_EQ(g_archiveChannels[18].GetSlot(), slot);
    EXPECT_NE(g_archiveChannels[17].GetBufferFill(), 0);
}

TEST_F(ArchiveTest, ANextRecordWithoutADataPageStopsTheChannelForARebuild) {
    Channel(0, 0, kSecond, kOneDay);
    FlashStoreGuard::FormatArchive();
    ClearJournal();
    std::memset(FlashStoreGuard::Page(1), 0xFF, 4096);  // page 1 lost its page numbers
    g_archiveChannels[0].OpenPage();

    EXPECT_EQ(Position(0), 0x0000);  // not moved on
    EXPECT_FALSE(g_archiveConfigs[0].IsEnabled());
    EXPECT_FALSE(g_archiveChannels[0].IsEnabled());
    EXPECT_TRUE(IsArchiveRestructureBitSet(0));
    EXPECT_EQ(g_changeStatus & kChangeArchiveFormat, kChangeArchiveFormat);
    EXPECT_NE(g_annunciator.GetActive() & CAnnunciator::kArchiveFault, 0u);
    EventRecord e{};
    ASSERT_TRUE(GetEventRecord(0, e));
    EXPECT_EQ(e.type, 7u);
    EXPECT_EQ(e.code, 7u);
    EXPECT_EQ(e.object, 0u);
}

// Bytes 26-29 come with the image: a ring that cannot be right is laid out
// anew at the next set-up, with every later channel.
TEST_F(ArchiveTest, AStoredRingOutsideTheAreaIsLaidOutAnew) {
    for (unsigned c = 0; c < 3; ++c) Channel(c, 0, kSecond, kOneDay);
    FlashStoreGuard::FormatArchive();
    g_archiveConfigs[1].SetDirectoryPosition(0x7005);  // page 7 of a ring of 2
    g_changeStatus |= kChangeArchiveSettings;
    InitArchive(false);
    EXPECT_EQ(Position(0), 0x0001);
    EXPECT_EQ(Position(1), 0x0000);
    EXPECT_EQ(Position(2), 0x0000);
    EXPECT_EQ(g_changeStatus & kChangeArchiveFormat, 0);

    g_archiveConfigs[2].SetRecordsPerPage(250);
    InitArchive(true);
    EXPECT_EQ(g_archiveConfigs[2].GetRecordsPerPage(), 33);
}

TEST_F(ArchiveTest, WithoutAStoreTheArchiveStaysOffAndKeepsItsRecords) {
    Channel(0, 0, kSecond, kOneDay);
    g_dataFlash->DetachStore();
    MarkArchiveForFormat();
    InitArchive(true);
    EXPECT_TRUE(g_archiveConfigs[0].IsEnabled());
    EXPECT_FALSE(g_archiveChannels[0].IsEnabled());
    Passes(10);
    uint16_t out[kArchivePoints];
    g_archiveChannels[0].ReadPoints(g_now, out, true, kSecond);
    EXPECT_EQ(out[487], kArchiveNoPoint);
}

TEST_F(ArchiveTest, FillLevel) {
    struct Case {
        unsigned period, depth;
        bool enabled, enabledOnly;
        int level;
    } cases[] = {
        {kHalfSecond, kTenDays, true, false, 255},  // 144,000 samples a 5-minute step against 110,034
        {kFiveSeconds, kTenDays, true, false, 33},
        {kFiveSeconds, kTenDays, false, false, 33},
        {kFiveSeconds, kTenDays, false, true, 0},
        {kTenSeconds, 7, true, true, 103},
        {kFiveMinutes, kOneDay, true, false, 0},
    };
    for (const Case& c : cases) {
        for (unsigned i = 0; i < 24; ++i) Channel(i, 0, c.period, c.depth).SetEnabled(c.enabled);
        EXPECT_EQ(GetArchiveFillLevel(c.enabledOnly), c.level) << c.period << " " << c.depth;
    }
}

// ---------------------------------------------------------------------------
// Sources

TEST_F(ArchiveTest, SourceQueriesOfInputsAndOutputs) {
    Channel(0, 0, kSecond, kOneDay);
    Channel(1, 340 + 5, kSecond, kOneDay);   // discrete output 5
    Channel(2, 340 + 135, kSecond, kOneDay);  // beyond the outputs: not allowed
    Channel(3, 12, kSecond, kOneDay);         // group 0 channel 12: not configured
    FlashStoreGuard::FormatArchive();
    const CArchiveChannel* ch = g_archiveChannels;

    EXPECT_TRUE(ch[0].IsAnalogSource());
    EXPECT_FALSE(ch[0].IsStatusSource());
    EXPECT_EQ(ch[0].GetScaleHigh(), 100.0f);
    EXPECT_FALSE(g_archiveConfigs[0].IsDiscreteSource());

    EXPECT_FALSE(ch[1].IsAnalogSource());
    EXPECT_TRUE(ch[1].IsStatusSource());
    EXPECT_TRUE(g_archiveConfigs[1].IsDiscreteSource());
    EXPECT_TRUE(ch[1].HasValidSource());
    EXPECT_EQ(ch[1].GetScaleLow(), 1.0f);
    EXPECT_EQ(ch[1].GetSampleValue(), 0);
    GetOutput(5)->SetStatusBits(kOutputOn);
    EXPECT_EQ(ch[1].ReadSourceValue(), 1.0f);
    EXPECT_EQ(ch[1].GetSampleValue(), 4094);

    EXPECT_FALSE(ch[2].IsEnabled());
    EXPECT_TRUE(ch[2].IsSourceUnavailable());
    EXPECT_EQ(ch[2].GetSampleValue(), kArchiveNoSample);

    EXPECT_TRUE(ch[3].IsSourceUnavailable());
    EXPECT_EQ(ch[3].GetSampleValue(), kArchiveNoSample);

    // The sample scale: low 0, high 4094, outside clamped (the input's own
    // range is wider).
    g_inputConfigs[0].rangeLow = -50.0f;
    g_inputConfigs[0].rangeHigh = 200.0f;
    const struct {
        float value;
        uint16_t sample;
    } scale[] = {{0.0f, 0}, {50.0f, 2047}, {100.0f, 4094}, {-5.0f, 0}, {150.0f, 4094}};
    for (const auto& s : scale) {
        SetInput(0, s.value);
        EXPECT_EQ(ch[0].GetSampleValue(), s.sample) << s.value;
    }
}

}  // namespace

namespace {

// The built-in image on a new flash store, started as the host starts it.
class DemoArchiveTest : public DemoDeviceTest {
protected:
    void SetUp() override {
        MarkArchiveForFormat();
        InitArchive(true);
        StartDevice();
    }
    FlashStoreGuard store_;
};

TEST_F(DemoArchiveTest, TheBuiltInArchiveChannelsRecordFromTheFirstStart) {
    for (unsigned c = 0; c < 24; ++c) EXPECT_TRUE(g_archiveChannels[c].IsEnabled()) << c;
    EXPECT_LT(GetArchiveFillLevel(false), 64);
    const CChannelRef flow(0, 0);
    for (int i = 0; i < 600; ++i) Drive(flow, static_cast<float>(i % 100));

    // "Расход 1" at 1 s and 0.5 s, the pump (a discrete input) at 1 s.
    const struct {
        unsigned channel;
        int viewCode;
        int points;
    } cases[] = {{0, 1, 60}, {20, 0, 120}, {16, 1, 60}};
    for (const auto& c : cases) {
        CDateTime end = g_now;
        end.SetHundredths(0);
        uint16_t out[kArchivePoints];
        g_archiveChannels[c.channel].ReadPoints(end, out, true, c.viewCode);
        int points = 0;
        for (uint16_t p : out) points += p <= 4094;
        EXPECT_NEAR(points, c.points, 2) << c.channel;
    }
}

}  // namespace
