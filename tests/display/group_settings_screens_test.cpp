// The display-group screens: their rows against the group records and the
// counts in the general settings, the count rows that change the mode's
// objects, the bar rows a layout or a cascade takes, the cells a large grid
// offers, and a new grid screen in the operator's paging.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/config_records.h"
#include "core/control_loops.h"
#include "display/display_manager.h"
#include "display/group_settings_screens.h"
#include "tests/support/settings_screen_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// The tables

TEST(GroupScreenTablesTest, TheTrendGroupRowsEditTheGroupAndItsCount) {
    g_commonConfig.SetTrendGroupCount(3);
    CProgInterTrendScr screen(2, nullptr);
    std::vector<ExpectedField> rows = {
        {0, kRowRoller, 0, 0xFF, 16, 2},  // CommonConfig byte 6
        {8, kRowText, 0, 0, 19},
        {10, kRowMenu, 21, 0x01, 3, 1},
    };
    for (unsigned p = 0; p < 8; ++p) rows.push_back({17 + 2 * static_cast<int>(p), kRowChannel, 22 + p, 1, 4});
    for (unsigned p = 0; p < 4; ++p) rows.push_back({34 + 2 * static_cast<int>(p), kRowChannel, 30 + p, 1, 4, 0, 10});
    ASSERT_EQ(screen.GetItemCount(), 41);
    CheckRowTable("trend groups", screen, rows);
    g_commonConfig.SetTrendGroupCount(0);
    EXPECT_EQ(screen.GetItemCount(), 2);
}

TEST(GroupScreenTablesTest, TheBarGroupRowsEditTheGroupAndItsCount) {
    g_commonConfig.SetBarGroupCount(1);
    CProgInterBarScr screen(0, nullptr);
    std::vector<ExpectedField> rows = {
        {1, kRowRoller, 0, 0xFF, 16, 2},  // CommonConfig byte 7
        {8, kRowText, 0, 0, 19, 0, 1},
        {10, kRowMenu, 19, 0x03, 4, 1, 1},
        {17, kRowChannel, 20, 1, 13, 1, 1},
        {31, kRowChannel, 34, 1, 13, 0, 29},
    };
    // Bars 2-7, each controlled by the bar before it.
    for (unsigned b = 1; b < 7; ++b) {
        const int r = 17 + 2 * static_cast<int>(b);
        rows.push_back({r, kRowChannel, 20 + 2 * b, 1, 13, 1, r - 2});
    }
    for (unsigned b = 8; b < 12; ++b)
        rows.push_back({17 + 2 * static_cast<int>(b), kRowChannel, 20 + 2 * b, 1, 3, 0, 10});
    ASSERT_EQ(screen.GetItemCount(), 41);
    CheckRowTable("bar groups", screen, rows);
}

TEST(GroupScreenTablesTest, TheGridRowsEditTheScreenAndItsCount) {
    g_commonConfig.SetGridScreenCount(8);
    CProgInterAnalogScr screen(7, nullptr);
    std::vector<ExpectedField> rows = {
        {1, kRowRoller, 0, 0xFF, 8, 2},  // CommonConfig byte 8
        {8, kRowText, 0, 0, 19, 0, 1},
        {10, kRowMenu, 19, 0x01, 3, 1, 1},
    };
    // Cells of the large layout need screens; the others small cells.
    for (unsigned k = 0; k < 50; ++k) {
        const bool large = k < 30 && k % 10 < 6;
        rows.push_back({CProgInterAnalogScr::GetCellRow(static_cast<int>(k)), kRowChannel, 20 + 2 * k, 1, 10, 0,
                        large ? 1 : 10, !large});
    }
    EXPECT_EQ(CProgInterAnalogScr::GetCellRow(9), 37);
    EXPECT_EQ(CProgInterAnalogScr::GetCellRow(10), 40);
    EXPECT_EQ(CProgInterAnalogScr::GetCellRow(49), 79);
    ASSERT_EQ(screen.GetItemCount(), 128);
    CheckRowTable("grid screens", screen, rows);
}

// ---------------------------------------------------------------------------
// On the running display

class GroupScreenTest : public SettingsScreenFixture {
protected:
    std::string Title() const { return ReadTrimmed(28, 1, 25, 0); }
};

TEST_F(GroupScreenTest, TheCountRowChangesTheGroupsTheModeStepsThrough) {
    g_commonConfig.SetTrendGroupCount(5);
    OpenMode(kModeTrendGroupSettings, 4);
    EXPECT_EQ(Read(235, 34, 3, 1), "005");
    EXPECT_EQ(Screen().GetItemCount(), 41);
    // Down to two groups: the mode enters its object again and stays on
    // group 5, editing its record, until a step brings it into the range.
    Open(0, true);
    for (int i = 0; i < 3; ++i) Press(kKeyDown);
    Press(kKeyEnter);
    EXPECT_EQ(g_commonConfig.GetTrendGroupCount(), 2);
    EXPECT_EQ(Current().GetIndex(), 4);
    EXPECT_EQ(Screen().GetItemCount(), 41);
    EXPECT_EQ(Read(235, 34, 3, 1), "005");
    g_trendGroups[4].penOptions = 0;
    ChooseOption(10, 2);
    EXPECT_TRUE(g_trendGroups[4].Is12Pens());
    Press(kKeySoft3);
    EXPECT_EQ(Current().GetIndex(), 1);
    Press(kKeySoft3);
    EXPECT_EQ(Current().GetIndex(), 0);
    // None left: only the count and its label.
    Open(0, true);
    Press(kKeyDown);
    Press(kKeyDown);
    Press(kKeyEnter);
    EXPECT_EQ(g_commonConfig.GetTrendGroupCount(), 0);
    EXPECT_EQ(Screen().GetItemCount(), 2);
    EXPECT_EQ(SelectableRows(), (std::set<int>{0}));
    EXPECT_EQ(ReadTrimmed(235, 34, 3, 1), "");
}

TEST_F(GroupScreenTest, TrendPensNineToTwelveNeedTwelvePens) {
    g_commonConfig.SetTrendGroupCount(1);
    g_trendGroups[0].penOptions = 0;
    OpenMode(kModeTrendGroupSettings, 0);
    EXPECT_FALSE(Screen().IsItemVisible(34));
    ChooseOption(10, 2);
    EXPECT_TRUE(g_trendGroups[0].Is12Pens());
    EXPECT_TRUE(Screen().IsItemVisible(40));
    g_trendGroups[0].pens[11] = 0;
    StepRow(40, 1);  // from none to the first archive channel in use
    EXPECT_EQ(g_trendGroups[0].GetPenChannel(11), 1);
}

TEST_F(GroupScreenTest, BarRowsFollowTheLayoutAndTheCascadePairs) {
    g_commonConfig.SetBarGroupCount(1);
    BarGroupConfig& group = g_barGroups[0];
    std::memset(&group, 0, sizeof group);
    OpenMode(kModeBarGroupSettings, 0);
    // Six bars: bars 7-12 grey.
    for (int r = 28; r <= 39; ++r) EXPECT_FALSE(Screen().IsItemVisible(r)) << r;
    EXPECT_TRUE(Screen().IsItemVisible(27));
    ChooseOption(10, 2);  // eight bars
    EXPECT_TRUE(Screen().IsItemVisible(31));
    for (int r = 32; r <= 39; ++r) EXPECT_FALSE(Screen().IsItemVisible(r)) << r;
    ChooseOption(10, 3);  // twelve bars
    EXPECT_TRUE(Screen().IsItemVisible(39));
    // A loop with a cascade partner takes the bar after it.
    int cascade = -1;
    for (unsigned n = 0; n < 8 && cascade < 0; ++n)
        if (GetLoop(n) != nullptr && GetLoop(n)->HasCascadeLoop()) cascade = static_cast<int>(n);
    ASSERT_GE(cascade, 0) << "the built-in image has a cascade pair";
    group.sources[0] = static_cast<uint16_t>(0xF000 | (340 + cascade + 1));
    EXPECT_FALSE(Screen().IsItemVisible(19));
    group.sources[0] = 1;  // a channel
    EXPECT_TRUE(Screen().IsItemVisible(19));
    group.sources[0] = 0;  // none
    EXPECT_TRUE(Screen().IsItemVisible(19));
    // The bar's stored word keeps its high nibble.
    group.sources[1] = 0xB000;
    StepRow(19, 1);
    EXPECT_EQ(group.sources[1] & 0xF000, 0xB000);
    EXPECT_NE(group.sources[1] & 0x0FFF, 0);
}

TEST_F(GroupScreenTest, ALargeGridOffersEighteenCells) {
    OpenMode(kModeGridSettings, 0);
    ASSERT_FALSE(g_gridScreens[0].HasLargeCells());
    const auto activeCells = [&] {
        int n = 0;
        for (int k = 0; k < 50; ++k) n += Screen().IsItemVisible(CProgInterAnalogScr::GetCellRow(k)) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(activeCells(), 50);
    ChooseOption(10, 2);
    EXPECT_TRUE(g_gridScreens[0].HasLargeCells());
    EXPECT_EQ(activeCells(), 18);
    EXPECT_TRUE(Screen().IsItemVisible(CProgInterAnalogScr::GetCellRow(25)));
    EXPECT_FALSE(Screen().IsItemVisible(CProgInterAnalogScr::GetCellRow(26)));
}

TEST_F(GroupScreenTest, ANewGridScreenAppearsInTheOperatorsPaging) {
    ASSERT_EQ(g_commonConfig.GetGridScreenCount(), 3);
    std::memset(&g_gridScreens[3], 0, sizeof g_gridScreens[3]);
    OpenMode(kModeGridSettings, 2);
    StepRow(1, 1);  // four screens
    EXPECT_EQ(g_commonConfig.GetGridScreenCount(), 4);
    Press(kKeySoft3);
    ASSERT_EQ(Current().GetIndex(), 3);
    Open(8, true);  // the name: "A" in its first cell
    while (g_editItem.GetTableRow() != 1) Press(kKeyDown);
    while (g_editItem.GetTableColumn() != 6) Press(kKeyRight);
    Press(kKeyEnter);
    Press(kKeySoft3);
    StepRow(CProgInterAnalogScr::GetCellRow(0), 1);  // its first cell: the first channel with a value
    EXPECT_EQ(g_gridScreens[3].GetCellSource(0), 1);
    LeaveConfiguration();
    g_displayManager.SwitchMode(kModeGrid, true, 2, 0);
    DrawNow();
    Press(kKeySoft3);
    ASSERT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeGrid);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetIndex(), 3);
    EXPECT_EQ(Title().substr(0, 1), "A");
    Press(kKeySoft3);  // and on round to the first again
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetIndex(), 0);
}

TEST_F(GroupScreenTest, RecordsOfAnyBytesDrawAndEditWithinBounds) {
    uint32_t seed = 31337;
    const auto fill = [&](void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            static_cast<uint8_t*>(p)[i] = static_cast<uint8_t>(seed >> 16);
        }
    };
    for (int pattern = 0; pattern < 2; ++pattern) {
        ResetBetweenCases();
        fill(&g_trendGroups[0], sizeof g_trendGroups[0]);
        fill(&g_barGroups[0], sizeof g_barGroups[0]);
        fill(&g_gridScreens[0], sizeof g_gridScreens[0]);
        g_commonConfig.SetTrendGroupCount(1);
        g_commonConfig.SetBarGroupCount(1);
        OpenMode(kModeTrendGroupSettings, 0);
        OpenEveryRow();
        LeaveConfiguration();
        OpenMode(kModeBarGroupSettings, 0);
        OpenEveryRow();
        LeaveConfiguration();
        OpenMode(kModeGridSettings, 0);
        OpenEveryRow();
        LeaveConfiguration();
    }
}

}  // namespace
