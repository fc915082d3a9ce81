// The trend screen on the running display: the value window, the curves of
// a pen, the scale and time labels, the view keys with what they store in
// the group record, the history cursor and paging, the faster-archive
// list, the opening at an event's time, and records from the image that
// point past their tables.
#include <cstring>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/date_time.h"
#include "core/keypad.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "core/input_channels.h"
#include "core/scan_cycle.h"
#include "tests/support/display_fixture.h"
#include "tests/support/flash_store.h"
#include "tests/support/screen_reader.h"
#include "views/trend_screen.h"
#include "views/trend_sources.h"

namespace {

// Pen code of loop 0's process value.
constexpr int kFlowLoopCode = 0x01;

class TrendScreenTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        // The cases bring their own groups and archive channels.
        std::memset(g_trendGroups, 0, sizeof g_trendGroups);
        std::memset(g_archiveConfigs, 0, sizeof g_archiveConfigs);
        g_commonConfig.SetTrendGroupCount(0);
    }
    static CTrendMode& Trend() {
        CShowMode* m = g_displayManager.GetCurrentMode()->GetActiveMode();
        EXPECT_TRUE(m->GetModeId() == kModeTrend || m->GetModeId() == kModeLoopTrend);
        return static_cast<CTrendMode&>(*m);
    }
    // Archive channel n (1-72) on a flat channel.
    static void MakeArchiveChannel(int n, int source, int period, bool enabled = true) {
        ArchiveChannelConfig& c = g_archiveConfigs[n - 1];
        std::memset(&c, 0, sizeof c);
        c.flags = enabled ? 1 : 0;
        c.periodDepth = static_cast<uint8_t>(period);
        c.source = static_cast<int16_t>(source);
        c.scaleLow = 0.0f;
        c.scaleHigh = 100.0f;
        const auto name = PadDisplayText<9>("Канал"_dt);
        std::memcpy(c.name, name.c_str(), 9);
    }
    static void MakeGroup(int g, bool twelve, std::initializer_list<int> pens, int zoom = 0, int offset = 0,
                          int scale = 0) {
        TrendGroupConfig& t = g_trendGroups[g];
        std::memset(&t, 0, sizeof t);
        const auto name = PadDisplayText<19>("Группа"_dt);
        std::memcpy(t.name, name.c_str(), 19);
        t.penOptions = twelve ? 1 : 0;
        int i = 0;
        for (int p : pens) t.pens[i++] = static_cast<uint8_t>(p);
        t.SetZoom(static_cast<unsigned>(zoom));
        t.SetOffset(static_cast<unsigned>(offset));
        t.SetTimeScale(static_cast<unsigned>(scale));
        if (g_commonConfig.GetTrendGroupCount() <= g) g_commonConfig.SetTrendGroupCount(static_cast<uint8_t>(g + 1));
    }
    void Open(int group) {
        g_displayManager.ShowTrend(group, 0);
        DrawNow();
    }
    // The history view through the view menu.
    void OpenHistory(int group) {
        Open(group);
        PressAll({kKeySoft4, kKeySoft1});
        ASSERT_EQ(Trend().GetSubMode(), CTrendMode::kHistory);
    }
    static void At(CDateTime& t, int h, int m, int s) { t.Set(2026, 2, 31, h, m, s, 0, true); }
};

struct ZoomCase {
    int zoom, offset;
    int bottom, top;
};

TEST_F(TrendScreenTest, ValueWindowOfZoomAndOffset) {
    MakeArchiveChannel(1, 0, 0);
    const ZoomCase cases[] = {
        {0, 0, 0, 4095}, {3, 0, 1228, 4095}, {1, 2, 0, 3685}, {9, 18, 2, 412}, {5, 4, 1228, 3276},
        // Codes from the image past their tables: zoom 9, the offset at most 2 x zoom.
        {15, 31, 2, 412}, {2, 9, 0, 3276},
    };
    for (const ZoomCase& c : cases) {
        MakeGroup(0, false, {1}, c.zoom, c.offset);
        Open(0);
        EXPECT_EQ(Trend().GetWindowBottom(), c.bottom) << c.zoom << "/" << c.offset;
        EXPECT_EQ(Trend().GetWindowTop(), c.top) << c.zoom << "/" << c.offset;
    }
}

TEST_F(TrendScreenTest, ScaleAndStatusLineAndTimeLabels) {
    MakeArchiveChannel(1, 0, 1);
    MakeGroup(0, false, {1}, 3, 0, 1);
    Open(0);
    const CTrendMode& t = Trend();
    const int height = t.GetPlotBottom() - t.GetPlotTop();
    const char* percents[6] = {"100%", "86%", "72%", "58%", "44%", "30%"};
    for (int i = 0; i < 6; ++i) {
        const int y = i == 0 ? t.GetPlotTop() + 1 : t.GetPlotTop() + i * height / 5 - 8;
        EXPECT_EQ(ReadTrimmed(31, y, 4), percents[i]) << i;
    }
    EXPECT_EQ(ReadTrimmed(29, 12, 33), Shown("Шкала:70  │Шаг:1с   │Обзор"));
    // One label every 120 points (2 min at 1 s a point) on the hour's grid:
    // the newest whole two minutes 15 pixels left of its point.
    const CDateTime& end = t.GetEndTime();
    const int s = end.GetHour() * 3600 + end.GetMinute() * 60 + end.GetSecond();
    const int x = t.GetPlotRight() - s % 120 - 15;
    CDateTime label = end;
    label.SubtractSeconds(static_cast<uint32_t>(s % 120));
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", label.GetHour(), label.GetMinute());
    EXPECT_EQ(Read(x, t.GetPlotBottom() + 5, 5), text);
    label.SubtractSeconds(120);
    std::snprintf(text, sizeof text, "%02d:%02d", label.GetHour(), label.GetMinute());
    EXPECT_EQ(Read(x - 120, t.GetPlotBottom() + 5, 5), text);
    // The live word in the title, the history word in the history view.
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Группа") + std::string(14, ' ') + Shown("Текущ"));
    PressAll({kKeySoft4, kKeySoft1});
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Группа") + std::string(14, ' ') + Shown("Архив"));
}

// A pen's curve, drawn on the full screen: the rows its samples give, lines
// that break at a missing point, and the pen number after the last point.
TEST_F(TrendScreenTest, CurveRowsFollowTheSamples) {
    CDispTrend& pen = *g_trendPens.Create<CRegTrend>(0);
    pen.SetSource(kFlowLoopCode, 0);
    ASSERT_TRUE(pen.IsShown());
    uint16_t* s = pen.GetSamples();
    for (int i = 0; i < kTrendPlotPoints; ++i) s[i] = 2047;
    s[100] = 4095;          // a gap
    s[300] = 4000;          // inside the zoomed window, then
    s[301] = 500;           // below it: the line still runs to the bottom edge
    s[302] = 400;           // two points below the window draw nothing
    s[303] = 300;
    g_graphics.FillRect(0, 0, 639, 479, 15, true);
    pen.DrawCurve(0, false, 1228, 4095, kTrendPlotPoints, 1, 9, false);

    const uint16_t ink = PaletteColour(pen.GetColour());
    const float k = 443.0f / (4095 - 1228);
    const auto rowOf = [&](int t) { return 466 - static_cast<int>(static_cast<float>(t - 1228) * k + 1.49f); };
    EXPECT_EQ(screen::PixelAt(30 + 50, rowOf(2047)), ink);
    EXPECT_EQ(screen::PixelAt(30 + 100, rowOf(2047)), PaletteColour(15)) << "no point at the gap";
    EXPECT_EQ(screen::PixelAt(30 + 101, rowOf(2047)), ink) << "a lone point after the gap";
    EXPECT_EQ(screen::PixelAt(30 + 300, rowOf(4000)), ink);
    EXPECT_EQ(screen::PixelAt(30 + 301, 465), ink) << "joined to the bottom edge";
    EXPECT_EQ(screen::PixelAt(30 + 302, 465), PaletteColour(15));
    // The last point is inside again: the pen number beside it.
    EXPECT_EQ(screen::ReadText(519, rowOf(2047) - 3, 2, 0), "01");
}

TEST_F(TrendScreenTest, ThickCurvesDoubleTheirLinesButNotALonePoint) {
    g_commonConfig.reportFlags = static_cast<uint8_t>(g_commonConfig.reportFlags | 0x04);
    CDispTrend& pen = *g_trendPens.Create<CRegTrend>(0);
    pen.SetSource(kFlowLoopCode, 0);
    uint16_t* s = pen.GetSamples();
    for (int i = 0; i < kTrendPlotPoints; ++i) s[i] = 4095;
    s[100] = 2047;          // alone between gaps
    for (int i = 200; i < 210; ++i) s[i] = 2047;
    g_graphics.FillRect(0, 0, 639, 479, 15, true);
    pen.DrawCurve(0, false, 0, 4095, kTrendPlotPoints, 1, 9, false);

    const uint16_t ink = PaletteColour(pen.GetColour());
    const int row = 466 - static_cast<int>(2047.0f * (443.0f / 4095.0f) + 1.49f);
    EXPECT_EQ(screen::PixelAt(30 + 100, row), ink);
    EXPECT_EQ(screen::PixelAt(30 + 100, row - 1), PaletteColour(15)) << "a lone point is one pixel";
    EXPECT_EQ(screen::PixelAt(30 + 205, row), ink);
    EXPECT_EQ(screen::PixelAt(30 + 205, row - 1), ink) << "lines are drawn twice, one pixel higher";
    EXPECT_EQ(screen::PixelAt(30 + 205, row - 2), PaletteColour(15));
}

TEST_F(TrendScreenTest, ZoomAndOffsetKeysStoreTheView) {
    MakeArchiveChannel(1, 0, 0);
    MakeGroup(0, false, {1}, 3, 2);
    Open(0);
    PressAll({kKeySoft4, kKeySoft2});
    ASSERT_EQ(Trend().GetSubMode(), CTrendMode::kZoomMenu);
    Press(kKeySoft2);  // zoom out
    EXPECT_EQ(Trend().GetZoom(), 2);
    EXPECT_EQ(Trend().GetOffset(), 3);
    EXPECT_EQ(g_trendGroups[0].GetZoom(), 2);
    EXPECT_EQ(g_trendGroups[0].GetOffset(), 3);
    PressAll({kKeySoft2, kKeySoft2});
    EXPECT_EQ(Trend().GetZoom(), 0);
    EXPECT_EQ(Trend().GetOffset(), 0);
    Press(kKeySoft3);  // offset 0 stays
    EXPECT_EQ(Trend().GetOffset(), 0);
    for (int i = 0; i < 12; ++i) Press(kKeySoft1);
    EXPECT_EQ(Trend().GetZoom(), 9);
    for (int i = 0; i < 20; ++i) Press(kKeySoft4);
    EXPECT_EQ(Trend().GetOffset(), 18);
    EXPECT_EQ(g_trendGroups[0].offsetBits & 0x1F, 18);
    Press(kKeyMenu);
    EXPECT_EQ(Trend().GetSubMode(), CTrendMode::kViewMenu);
}

TEST_F(TrendScreenTest, TimeScaleIsNeverShorterThanThePensPeriod) {
    MakeArchiveChannel(1, 0, 4);  // 10 s
    MakeArchiveChannel(2, 1, 1);
    MakeGroup(0, false, {1, 2}, 0, 0, 3);  // 5 s
    Open(0);
    EXPECT_EQ(Trend().GetTimeScale(), 4);
    EXPECT_EQ(g_trendGroups[0].GetTimeScale(), 4);
    PressAll({kKeySoft4, kKeySoft3});
    ASSERT_EQ(Trend().GetSubMode(), CTrendMode::kTimeScaleMenu);
    Press(kKeySoft2);
    EXPECT_EQ(Trend().GetTimeScale(), 4);
    for (int i = 0; i < 5; ++i) Press(kKeySoft1);
    EXPECT_EQ(Trend().GetTimeScale(), 7);
    EXPECT_EQ(g_trendGroups[0].GetTimeScale(), 7);
    Press(kKeySoft2);
    EXPECT_EQ(Trend().GetTimeScale(), 6);
}

TEST_F(TrendScreenTest, HistoryCursorAndPaging) {
    MakeArchiveChannel(1, 0, 1);
    MakeGroup(0, false, {1}, 0, 0, 1);  // 1 s a point
    OpenHistory(0);
    CTrendMode& t = Trend();
    EXPECT_EQ(t.GetCursor(), 0);
    // The cursor wraps at both ends.
    Press(kKeyRight);
    EXPECT_EQ(t.GetCursor(), 487);
    Press(kKeyLeft);
    EXPECT_EQ(t.GetCursor(), 0);
    for (int i = 0; i < 100; ++i) Press(kKeyLeft);
    ASSERT_EQ(t.GetCursor(), 100);

    const CDateTime before = t.GetEndTime();
    Press(kKeySoft2);  // page back: the cursor point is the right edge
    EXPECT_EQ(Trend().GetEndTime().SecondsSince(before), -100);
    EXPECT_EQ(Trend().GetCursor(), 0);
    Press(kKeySoft2);
    EXPECT_EQ(Trend().GetEndTime().SecondsSince(before), -587);
    Press(kKeySoft3);  // forward 487 points
    EXPECT_EQ(Trend().GetEndTime().SecondsSince(before), -100);
    Press(kKeySoft3);  // never past now
    EXPECT_EQ(Trend().GetEndTime().SecondsSince(g_now), 0);

    // Held past 2 s the paging skips the archive until the key is let go.
    KeyDown(kKeySoft2);
    Pass(25);
    EXPECT_TRUE(Trend().IsPagingPending());
    KeyUp();
    Pass(2);
    EXPECT_FALSE(Trend().IsPagingPending());
    // MENU goes back to the live view.
    Press(kKeyMenu);
    EXPECT_FALSE(Trend().IsHistory());
    EXPECT_EQ(Trend().GetSubMode(), CTrendMode::kViewMenu);
}

struct EventCase {
    int scale;
    int h, m, s;
    int endH, endM, endS;
};

TEST_F(TrendScreenTest, OpeningAtAnEventPutsItAtTheCursor) {
    MakeArchiveChannel(1, 5, 0);
    const EventCase cases[] = {{1, 12, 0, 0, 12, 4, 4}, {4, 12, 0, 3, 12, 40, 40}, {0, 12, 0, 0, 12, 2, 2}};
    for (const EventCase& c : cases) {
        MakeGroup(0, false, {1}, 0, 0, c.scale);
        CDateTime at;
        At(at, c.h, c.m, c.s);
        g_displayManager.ShowTrendAt(at, CChannelRef::FromFlatIndex(5), 1);
        CTrendMode& t = Trend();
        EXPECT_TRUE(t.IsHistory());
        EXPECT_EQ(t.GetSubMode(), CTrendMode::kHistory);
        EXPECT_EQ(t.GetCursor(), 244);
        EXPECT_EQ(t.GetEndTime().GetHour(), c.endH) << c.scale;
        EXPECT_EQ(t.GetEndTime().GetMinute(), c.endM) << c.scale;
        EXPECT_EQ(t.GetEndTime().GetSecond(), c.endS) << c.scale;
    }
}

TEST_F(TrendScreenTest, EventSearchLooksAtThePensTheGroupHas) {
    MakeArchiveChannel(1, 7, 0);
    MakeArchiveChannel(2, 3, 0);
    // Group 0 has 8 pens and a stale channel on pen 10; group 1 records the
    // channel on pen 10 of its 12.
    MakeGroup(0, false, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    MakeGroup(1, true, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    CDateTime at = g_now;
    at.SubtractSeconds(600);
    g_displayManager.SwitchMode(kModeJournal, false, 0, 0);
    g_displayManager.ShowTrendAt(at, CChannelRef::FromFlatIndex(7), 1);
    EXPECT_EQ(Trend().GetIndex(), 1);
    EXPECT_FALSE(Trend().IsHalf());
    // Without the search, and for a channel no group records: group 0.
    g_displayManager.ShowTrendAt(at, CChannelRef::FromFlatIndex(7), 0);
    EXPECT_EQ(Trend().GetIndex(), 0);
    g_displayManager.ShowTrendAt(at, CChannelRef::FromFlatIndex(9), 1);
    EXPECT_EQ(Trend().GetIndex(), 0);
    // Without trend groups nothing happens.
    g_commonConfig.SetTrendGroupCount(0);
    g_displayManager.SwitchMode(kModeJournal, false, 0, 0);
    g_displayManager.ShowTrendAt(at, CChannelRef::FromFlatIndex(7), 1);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeJournal);
}

TEST_F(TrendScreenTest, FasterArchivesOfTheSameSources) {
    MakeArchiveChannel(1, 0, 4);   // the group's channel at 10 s
    MakeArchiveChannel(2, 1, 3);   // nothing faster for this one
    MakeArchiveChannel(5, 0, 2);
    MakeArchiveChannel(6, 0, 1);   // the fastest of source 0
    MakeArchiveChannel(7, 0, 0, false);  // faster still, but not enabled
    MakeGroup(0, false, {1, 2});
    OpenHistory(0);
    Press(kKeySoft1);
    ASSERT_EQ(Trend().GetSubMode(), CTrendMode::kHistoryGroups);
    Press(kKeySoft4);
    CTrendMode& t = Trend();
    ASSERT_TRUE(t.IsFasterListShown());
    EXPECT_EQ(t.GetFasterListEntry(0), 6);
    EXPECT_EQ(t.GetFasterListEntry(1), 0);
    EXPECT_EQ(t.GetTimeScale(), 1);
    EXPECT_EQ(t.GetCursor(), 244);
    EXPECT_EQ(ReadTrimmed(28, 1, 14), Shown("Быстрые архивы"));
    // Back to the group's own pens and period.
    Press(kKeySoft4);
    EXPECT_FALSE(Trend().IsFasterListShown());
    EXPECT_EQ(Trend().GetTimeScale(), 4);
    EXPECT_TRUE(Trend().IsHistory());
}

TEST_F(TrendScreenTest, GroupsAndPensFromTheImageAreBounded) {
    MakeArchiveChannel(1, 0, 0);
    MakeGroup(0, true, {100, 1, 255, 73}, 0, 0, 15);
    g_commonConfig.SetTrendGroupCount(200);
    Open(30);
    CTrendMode& t = Trend();
    EXPECT_EQ(t.GetIndex(), 0);
    EXPECT_EQ(t.GetTimeScale(), 7);
    for (int pen : {0, 2, 3}) EXPECT_FALSE(t.GetItem(pen)->IsActive()) << pen;
    EXPECT_TRUE(t.GetItem(1)->IsActive());
    // Paging through the 24 records never reads past them.
    for (int i = 0; i < 30; ++i) Press(kKeySoft3);
    EXPECT_LT(Trend().GetIndex(), 24);
}

TEST_F(TrendScreenTest, SplitScreenShowsFourPens) {
    g_commonConfig.keyFlags = 0x10;  // key 15 splits the screen
    MakeArchiveChannel(1, 0, 0);
    MakeGroup(0, true, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    Open(0);
    EXPECT_EQ(Trend().GetPenCount(), 12);
    EXPECT_EQ(Trend().GetLegendRowHeight(), 37);
    Hold(kKeyProgram1, 23);
    ASSERT_TRUE(g_displayManager.IsSplit());
    EXPECT_EQ(Trend().GetPenCount(), 4);
    EXPECT_EQ(Trend().GetLegendRowHeight(), 50);
    EXPECT_EQ(Trend().GetPlotBottom(), 9 + 222);
}

// The first label row of keys 9-12 by sub-mode; the group keys have none
// with a single group.
TEST_F(TrendScreenTest, SoftKeyLabelsBySubMode) {
    MakeArchiveChannel(1, 0, 0);
    MakeGroup(0, false, {1});
    Open(0);
    const auto row = [](int key) -> std::string {
        SoftKeyLabel label = Trend().GetSoftKeyLabel(key - 6);
        return label == nullptr ? "-" : DisplayToUtf8(reinterpret_cast<const uint8_t*>(label[1]), std::strlen(label[1]));
    };
    EXPECT_EQ(row(9) + row(10) + row(11) + row(12), Shown("Друг") + "--" + Shown("Меню"));
    MakeGroup(1, false, {1});
    EXPECT_EQ(row(10) + row(11), Shown("ПредСлед"));
    Press(kKeySoft4);
    EXPECT_EQ(row(9) + row(10) + row(11) + row(12), Shown("Ар-Мас-Шаг") + "-");
    Press(kKeySoft1);
    EXPECT_EQ(row(9) + row(10) + row(11) + row(12), Shown("Гру-<<>>Меню"));
    Press(kKeySoft1);
    EXPECT_EQ(row(9) + row(12), Shown("Кур-Быст"));
}

TEST_F(TrendScreenTest, GroupKeysStepThroughTheGroupsInUse) {
    MakeArchiveChannel(1, 0, 0);
    MakeGroup(0, false, {1});
    MakeGroup(1, false, {1});
    MakeGroup(2, false, {1});
    Open(0);
    Press(kKeySoft2);
    EXPECT_EQ(Trend().GetIndex(), 2);
    Press(kKeySoft3);
    EXPECT_EQ(Trend().GetIndex(), 0);
    // Key 9 leaves for the next kind of screen (no bar groups: the grid).
    g_commonConfig.SetBarGroupCount(0);
    Press(kKeySoft1);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeGrid);
}

// The built-in image with the archive in a flash store: the group of the
// flows and pressures over a minute of "Расход 1" held at 40.
class TrendOverArchiveTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        FlashStoreGuard::FormatArchive();
        g_displayManager.ShowTrend(1, 0);
    }
    void Run(int passes, float flow) {
        for (int i = 0; i < passes; ++i) {
            StoreSimulatedValue(CChannelRef::FromFlatIndex(0), flow);
            RunScanPass();
            Pass();
        }
    }
    static CTrendMode& Trend() { return static_cast<CTrendMode&>(*g_displayManager.GetCurrentMode()->GetActiveMode()); }

    FlashStoreGuard store_;
};

TEST_F(TrendOverArchiveTest, CurveAndValuesOfARecordedChannel) {
    Run(600, 40.0f);
    DrawNow();
    CTrendMode& t = Trend();
    ASSERT_EQ(t.GetModeId(), kModeTrend);
    ASSERT_EQ(t.GetIndex(), 1);
    EXPECT_EQ(Read(566, t.GetLegendRowY(0) + 1, 9, 1), Shown("Расход 1 "));
    EXPECT_EQ(screen::ReadNumber(554, t.GetLegendRowY(0) + 17, 86, 2), "40.00");
    // 40 on 0-100 is sample 1637: the curve runs on its row up to the
    // newest points, and nothing before the minute the archive has.
    const int row = t.SampleRow(1637);
    const uint16_t ink = PaletteColour(t.GetItem(0)->GetColour());
    for (int back : {3, 30, 55}) EXPECT_EQ(screen::PixelAt(t.GetPlotRight() - back, row), ink) << back;
    EXPECT_NE(screen::PixelAt(t.GetPlotRight() - 120, row), ink);
    EXPECT_EQ(screen::ReadText(t.GetPlotRight() + 2, row - 3, 2, 0), "01");

    // One pen alone, with the lines of its enabled limits (H 80 and HH 90).
    Press(kKeyEnter);
    ASSERT_TRUE(t.IsSinglePen());
    DrawNow();
    EXPECT_EQ(screen::PixelAt(200, t.SampleRow(static_cast<int>(0.8f * 4095))), PaletteColour(29));
    EXPECT_EQ(screen::PixelAt(200, t.SampleRow(static_cast<int>(0.9f * 4095))), PaletteColour(28));
    Press(kKeyEnter);
    DrawNow();
    EXPECT_NE(screen::PixelAt(200, t.SampleRow(static_cast<int>(0.8f * 4095))), PaletteColour(29));

    // The history view reads the sample at the cursor back into units.
    PressAll({kKeySoft4, kKeySoft1});
    for (int i = 0; i < 10; ++i) Press(kKeyLeft);
    const std::string atCursor = screen::ReadNumber(554, t.GetLegendRowY(0) + 17, 86, 2);
    EXPECT_NEAR(std::stod(atCursor), 1637 * 100.0 / 4095, 0.01) << atCursor;
    // Past the recorded minute there is no value.
    for (int i = 0; i < 100; ++i) Press(kKeyLeft);
    EXPECT_EQ(ReadTrimmed(554, t.GetLegendRowY(0) + 21, 6, 1), "******");
}

}  // namespace
