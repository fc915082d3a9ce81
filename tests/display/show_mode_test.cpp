// The mode framework: the factory, list screens, the header, the system
// soft keys and split screens.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/config_records.h"
#include "core/keypad.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "display/mode_factory.h"
#include "display/show_mode.h"
#include "tests/support/display_fixture.h"
#include "tests/support/screen_reader.h"

namespace {

// --- Factory ---------------------------------------------------------------------

TEST(ModeFactoryTest, EveryIdBuildsItsModeAndOthersTheIoOverview) {
    CModeStorage& storage = GetSplitStorage(1);
    for (int id = 0; id < kModeIdCount; ++id) {
        CShowMode* mode = BuildMode(storage, id);
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->GetModeId(), id);
        EXPECT_EQ(GetStoredMode(storage), mode);
        EXPECT_NE(mode->GetTitle(), nullptr);
        // The screens that may take half the screen are the doubled modes.
        const bool half = id == kModeTrend || id == kModeBars || id == kModeGrid || id == kModeLoopTrend ||
                          id == kModeProgram;
        EXPECT_EQ(mode->CanSplit(), half) << id;
        EXPECT_EQ(mode->GetIndex(), 0);
        EXPECT_FALSE(mode->IsHalf());
    }
    for (int id : {29, 255, -1, 1000}) EXPECT_EQ(BuildMode(storage, id)->GetModeId(), kModeTech) << id;
    EXPECT_GE(GetModeStorageSize(), sizeof(CDoubledShowMode));
    EXPECT_EQ(GetModeStorageSize() % GetModeStorageAlignment(), 0u);
}

TEST(ModeFactoryTest, CloneIntoAnotherStorageKeepsTheWholeState) {
    g_commonConfig.SetTrendGroupCount(5);
    CShowMode* trend = BuildMode(GetSplitStorage(0), kModeTrend);
    trend->Enter(3);
    trend->AsDoubled()->SetHalf(true);
    CShowMode* copy = CloneMode(*trend, GetSplitStorage(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, trend);
    EXPECT_EQ(copy->GetModeId(), kModeTrend);
    EXPECT_EQ(copy->GetIndex(), 3);
    EXPECT_TRUE(copy->IsHalf());
    // A mode that cannot take half the screen is not copied.
    CShowMode* journal = BuildMode(GetSplitStorage(0), kModeJournal);
    EXPECT_EQ(CloneMode(*journal, GetSplitStorage(1)), nullptr);
    g_commonConfig.SetTrendGroupCount(0);
}

// --- List screens -------------------------------------------------------------------

class TestList final : public CScrollMode {
public:
    explicit TestList(int count) : count_(count) {}
    void Refresh(bool) override {}
    int GetModeId() const override { return kModeJournal; }
    const char* GetTitle() const override { return "list"; }
    void DrawRow(int index, int line) override { rows.push_back({index, line}); }
    int GetItemCount() override { return count_; }
    int GetPageRows() override { return 27; }
    void DrawEmpty() override { ++emptyDraws; }

    struct Row {
        int index, line;
    };
    std::vector<Row> rows;
    int emptyDraws = 0;

private:
    int count_;
};

TEST(ScrollModeTest, ThirtyItemsOnPagesOf27) {
    TestList list(30);
    list.Enter(5);
    EXPECT_EQ(g_scrollIndex, 0);  // lists start at the top
    list.Draw(true, true);
    ASSERT_EQ(list.rows.size(), 27u);
    EXPECT_EQ(list.rows.back().index, 26);

    // Down to the last visible row moves the cursor only.
    for (int i = 0; i < 26; ++i) EXPECT_EQ(list.OnKey(kKeyDown), kKeyDown);
    EXPECT_EQ(g_scrollIndex, 26);
    EXPECT_EQ(g_scrollRow, 26);
    // One more redraws the page with the cursor still on the last row.
    list.rows.clear();
    EXPECT_EQ(list.OnKey(kKeyDown), kKeyUsed);
    EXPECT_EQ(g_scrollIndex, 27);
    EXPECT_EQ(g_scrollRow, 26);
    ASSERT_FALSE(list.rows.empty());
    EXPECT_EQ(list.rows.front().index, 1);

    // Page down from item 0 goes to item 27, then to the last on row 26.
    list.Enter(0);
    list.Draw(true, true);
    EXPECT_EQ(list.OnKey(kKeyRight), kKeyUsed);
    EXPECT_EQ(g_scrollIndex, 27);
    EXPECT_EQ(list.OnKey(kKeyRight), kKeyUsed);
    EXPECT_EQ(g_scrollIndex, 29);
    EXPECT_EQ(g_scrollRow, 26);
    // At the end page down is not used.
    EXPECT_EQ(list.OnKey(kKeyRight), kKeyRight);
    // Page up steps a page back and keeps the row on the page.
    EXPECT_EQ(list.OnKey(kKeyLeft), kKeyUsed);
    EXPECT_EQ(g_scrollIndex, 2);
    EXPECT_EQ(g_scrollRow, 2);
    EXPECT_EQ(list.OnKey(kKeyLeft), kKeyUsed);
    EXPECT_EQ(g_scrollIndex, 0);
    EXPECT_EQ(g_scrollRow, 0);
    EXPECT_EQ(list.OnKey(kKeyUp), kKeyUp);
    // ENTER and the others go back to the list itself.
    EXPECT_EQ(list.OnKey(kKeyEnter), kKeyEnter);
    EXPECT_EQ(list.OnKey(kKeyNone), kKeyUsed);
}

TEST(ScrollModeTest, AnEmptyListReturnsEveryKeyAndDrawsOnlyItsEmptyState) {
    TestList list(0);
    list.Enter(0);
    list.Draw(true, true);
    EXPECT_TRUE(list.rows.empty());
    EXPECT_EQ(list.emptyDraws, 1);
    for (int key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyEnter, kKeyMenu}) EXPECT_EQ(list.OnKey(key), key);
}

TEST(ScrollModeTest, AListThatShrankBringsItsCursorBack) {
    TestList longList(30);
    longList.Enter(0);
    longList.Draw(true, true);
    for (int i = 0; i < 20; ++i) longList.OnKey(kKeyDown);
    TestList shortList(5);  // the shared state outlives a list
    shortList.Draw(true, true);
    EXPECT_EQ(g_scrollIndex, 4);
    EXPECT_EQ(g_scrollRow, 4);
    EXPECT_EQ(shortList.rows.front().index, 0);
}

// --- On the running display ------------------------------------------------------------

class ShowModeTest : public MenuFixture {
protected:
    void UseKey15ForSplit() { g_commonConfig.keyFlags = 0x10; }
    // The trend screen's status line begins with its zoom label.
    static std::string TrendStatus(int top) { return Read(29, top + 3, 6); }
};

TEST_F(ShowModeTest, HeaderShowsTitleAndGroupNumber) {
    EXPECT_EQ(Header(), Shown("Обзор входов и выходов"));
    g_commonConfig.SetTrendGroupCount(12);
    g_displayManager.ShowTrend(10, 0);
    DrawNow();
    // A group without a name: blanks, then the live-view word.
    EXPECT_EQ(Header(), std::string(20, ' ') + Shown("Текущ"));
    EXPECT_EQ(screen::ReadText(1, 0, 2, 3), "11");
    // Out of range the group mode goes back to its first group.
    g_displayManager.ShowTrend(200, 0);
    EXPECT_EQ(Current()->GetIndex(), 0);
}

TEST_F(ShowModeTest, SystemSoftKeyLabels) {
    // Key 15 not in use: no label.
    g_commonConfig.keyFlags = 0;
    g_displayManager.ShowTech();
    EXPECT_EQ(Current()->GetSoftKeyLabel(0), nullptr);

    UseKey15ForSplit();
    g_commonConfig.SetTrendGroupCount(1);
    g_displayManager.ShowTrend(0, 0);
    DrawNow();
    EXPECT_EQ(ReadTrimmed(0, 18 + 16, 4), Shown("Два"));
    // A mode that cannot split has no split label.
    g_displayManager.ShowTech();
    EXPECT_EQ(Current()->GetSoftKeyLabel(0), nullptr);

    // Keys 13-15 as inputs show their configured rows; a latching key its
    // state in the last two rows.
    g_commonConfig.keyFlags = 0x10 | 0x20 | 0x01 | 0x02;
    std::memcpy(g_commonConfig.keyLabels[2], "PumpOne Two Thr Fou Fiv ", 24);
    std::memcpy(g_commonConfig.keyLabels[0], "Fan Heat", 8);
    SoftKeyLabel key15 = Current()->GetSoftKeyLabel(0);
    ASSERT_NE(key15, nullptr);
    EXPECT_STREQ(key15[0], "Pump");
    EXPECT_STREQ(key15[5], "Fiv ");
    SoftKeyLabel key13 = Current()->GetSoftKeyLabel(2);
    ASSERT_NE(key13, nullptr);
    EXPECT_STREQ(key13[1], "Heat");
    EXPECT_NE(std::string(key13[5]), "");
    EXPECT_EQ(Current()->GetSoftKeyLabel(1), nullptr);  // key 14 is not an input
    EXPECT_EQ(Current()->GetSoftKeyLabel(3), nullptr);  // cells 4-7 are the modes' own
}

TEST_F(ShowModeTest, SplitScreenShowsTheFirstConfiguredGroupKindBelow) {
    UseKey15ForSplit();
    g_commonConfig.SetTrendGroupCount(4);
    g_commonConfig.SetBarGroupCount(2);
    g_commonConfig.SetGridScreenCount(3);
    g_displayManager.ShowTrend(2, 0);
    DrawNow();

    Hold(kKeyProgram1, 23);  // longer than 2 s
    ASSERT_TRUE(g_displayManager.IsSplit());
    const CDoubleMode& split = g_displayManager.GetContainer();
    EXPECT_EQ(split.GetHalf(0)->GetModeId(), kModeTrend);
    EXPECT_EQ(split.GetHalf(0)->GetIndex(), 2);  // the mode's state came along
    EXPECT_EQ(split.GetHalf(1)->GetModeId(), kModeGrid);
    EXPECT_TRUE(split.GetHalf(0)->IsHalf());
    EXPECT_TRUE(split.GetHalf(1)->IsHalf());
    EXPECT_EQ(TrendStatus(9), Shown("Шкала:"));
    // The grid half draws its own screen (its record's name in the header),
    // so the halves are told apart by their mode ids above.
    EXPECT_EQ(screen::PixelAt(300, 245), PaletteColour(kColourBlack));
    EXPECT_TRUE(Header().ends_with(Shown("Текущ"))) << Header();

    // A short press swaps the halves on release: the new active one on top.
    Press(kKeyProgram1);
    EXPECT_EQ(split.GetActiveIndex(), 1);
    EXPECT_EQ(Current()->GetModeId(), kModeGrid);
    EXPECT_EQ(TrendStatus(244), Shown("Шкала:"));

    // A switch to a group inside split screen replaces the active half.
    g_displayManager.ShowBars(1, 0, 255);
    EXPECT_TRUE(g_displayManager.IsSplit());
    EXPECT_EQ(split.GetHalf(1)->GetModeId(), kModeBars);
    EXPECT_EQ(split.GetHalf(0)->GetModeId(), kModeTrend);
    EXPECT_EQ(Header(), Shown("Расходы и давления"));  // the bar group's name

    // A long press leaves with the active half full screen.
    Hold(kKeyProgram1, 23);
    EXPECT_FALSE(g_displayManager.IsSplit());
    EXPECT_EQ(Current()->GetModeId(), kModeBars);
    EXPECT_EQ(Current()->GetIndex(), 1);
    EXPECT_FALSE(Current()->IsHalf());
    EXPECT_NE(screen::PixelAt(300, 245), PaletteColour(kColourBlack));  // no half separator
}

TEST_F(ShowModeTest, AHeldKey15DoesNotSwap) {
    UseKey15ForSplit();
    g_commonConfig.SetTrendGroupCount(1);
    g_commonConfig.SetBarGroupCount(1);
    g_displayManager.ShowTrend(0, 0);
    Hold(kKeyProgram1, 23);
    ASSERT_TRUE(g_displayManager.IsSplit());
    // Held beyond the auto-repeat but released before 2 s: no swap.
    Hold(kKeyProgram1, 12);
    Pass(2);
    EXPECT_TRUE(g_displayManager.IsSplit());
    EXPECT_EQ(g_displayManager.GetContainer().GetActiveIndex(), 0);
}

TEST_F(ShowModeTest, SplitWithoutGroupsShowsTheSameModeTwice) {
    UseKey15ForSplit();
    g_displayManager.SwitchMode(kModeLoopTrend, false, 0, 0);
    Hold(kKeyProgram1, 23);
    ASSERT_TRUE(g_displayManager.IsSplit());
    EXPECT_EQ(g_displayManager.GetContainer().GetHalf(1)->GetModeId(), kModeLoopTrend);
    EXPECT_EQ(g_displayManager.GetContainer().GetHalf(0)->GetModeId(), kModeLoopTrend);
    EXPECT_EQ(Header(), Shown("Тренд регулятора"));
    EXPECT_EQ(TrendStatus(244), Shown("Шкала:"));
}

TEST_F(ShowModeTest, ASwitchToAFullScreenModeEndsSplit) {
    UseKey15ForSplit();
    g_commonConfig.SetTrendGroupCount(2);
    g_displayManager.ShowTrend(0, 0);
    Hold(kKeyProgram1, 23);
    ASSERT_TRUE(g_displayManager.IsSplit());
    g_displayManager.SwitchMode(kModeJournal, false, 0, 0);
    EXPECT_FALSE(g_displayManager.IsSplit());
    EXPECT_EQ(Current()->GetModeId(), kModeJournal);
    EXPECT_EQ(Header(), Shown("Архив событий"));
}

TEST_F(ShowModeTest, AModeThatCannotSplitIgnoresTheLongPress) {
    UseKey15ForSplit();
    Hold(kKeyProgram1, 23);
    EXPECT_FALSE(g_displayManager.IsSplit());
    EXPECT_EQ(Current()->GetModeId(), kModeTech);
}

}  // namespace
