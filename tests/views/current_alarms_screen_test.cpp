// The current alarms on the running display: the list and its filter, a
// row of a known alarm, the cursor that follows its object, the where-shown
// cells and their jump, and the release of a blocked output in
// configuration mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/outputs.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "tests/support/display_fixture.h"
#include "tests/support/screen_reader.h"
#include "views/current_alarms_screen.h"
#include "views/limit_table_screen.h"

namespace {

constexpr int kLine1 = 37, kLine2 = 50;  // text lines of list row 0

class CurrentAlarmsTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        // The cases bring their own places: nothing of the demo shows objects.
        g_commonConfig.SetMnemoSchemeCount(0);
        g_commonConfig.SetTrendGroupCount(0);
        g_commonConfig.SetBarGroupCount(0);
        g_commonConfig.SetGridScreenCount(0);
    }
    void ShowAlarms() {
        g_displayManager.ShowAlarms();
        DrawNow();
    }
    static CCurrMode& Alarms() {
        EXPECT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeAlarms);
        return static_cast<CCurrMode&>(*g_displayManager.GetCurrentMode());
    }
    static const CurrentAlarmsState& State() { return g_currentAlarms; }
    static CChannelRef Entry(int i) { return g_channelListRefs[i]; }
    void Rebuild() {
        g_displayManager.RedrawMode(true, true);
        DrawNow();
    }
    // Output n as an output of the type, switched on.
    static COutput& SwitchOn(unsigned n, uint8_t type, bool notAlarm, uint32_t extra = 0) {
        OutputConfig& c = g_outputConfigs[n];
        std::memset(&c, 0, sizeof c);
        c.typeBits = type;
        c.options = static_cast<uint8_t>(0x02 | (notAlarm ? 0x01 : 0x00));
        RebuildOutputs(false);
        COutput& output = *GetOutput(n);
        output.SetStatusBits(kOutputOn | extra | (notAlarm ? kOutputNotAlarm : 0u));
        return output;
    }
};

TEST_F(CurrentAlarmsTest, EnteringWithUnsilencedAlarmsStartsFilteredAndKey11ShowsEveryActiveObject) {
    SetChannelAlarm(0, false);
    SetChannelAlarm(1, false);
    GetInputObject(CChannelRef::FromFlatIndex(1))->SetStatusBits(kStatusSignallingOff);
    SwitchOn(20, OutputConfig::kSignal, false);
    SwitchOn(21, OutputConfig::kDiscrete, true);  // not an alarm
    ShowAlarms();
    EXPECT_EQ(State().filter, 1);
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Текущие тревоги"));
    ASSERT_EQ(State().total, 2);
    EXPECT_EQ(Entry(0), CChannelRef::FromFlatIndex(0));
    EXPECT_EQ(Entry(1), CChannelRef(kOutputGroup, 20));
    EXPECT_EQ(ReadTrimmed(32, 467, 60, 1), Shown("Тревоги: 002 всего 001 вх. 000 выч. 000 сет. вых. 001"));

    Press(kKeySoft3);
    EXPECT_EQ(State().filter, 0);
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Активные объекты"));
    ASSERT_EQ(State().total, 4);
    EXPECT_EQ(Entry(1), CChannelRef::FromFlatIndex(1));
    EXPECT_EQ(Entry(3), CChannelRef(kOutputGroup, 21));
    Press(kKeySoft2);
    EXPECT_EQ(State().total, 2);

    // With nothing unsilenced the screen starts with every active object.
    GetInputObject(CChannelRef::FromFlatIndex(0))->SetStatusBits(kStatusSilenced);
    GetOutput(20)->SetStatusBits(kOutputSilenced);
    ShowAlarms();
    EXPECT_EQ(State().filter, 0);
}

TEST_F(CurrentAlarmsTest, ARowShowsTheObjectItsValueTheTimeOfTheChangeAndHowLongAgo) {
    const CChannelRef ref = CChannelRef::FromFlatIndex(17);  // "Темп 202"
    StoreSimulatedValue(ref, 44.0f);
    CAbstractInput& input = *GetInputObject(ref);
    SetChannelAlarm(17, false);
    input.StampStateChange();  // 10:20:30 on 31 March 2026
    clock_.Advance(95'000);
    ShowAlarms();
    ASSERT_EQ(State().total, 1);
    EXPECT_EQ(Read(30, kLine1, 5, 1), "02.02");
    EXPECT_EQ(ReadTrimmed(77, kLine1, 9, 1), Shown("Темп 202"));
    EXPECT_EQ(screen::ReadNumber(200, kLine1, 64, 1), "44.0");
    EXPECT_EQ(Read(329, kLine1, 8, 1), "10:20:30");
    EXPECT_EQ(Read(337, kLine2, 7, 1), Shown("31МАР26"));
    EXPECT_EQ(Read(401, kLine2, 7, 1), "0:01:35");
    // The cursor row: white on blue, the column lines in the text colour.
    EXPECT_EQ(screen::PixelAt(100, 60), PaletteColour(kColourBlue));
    EXPECT_EQ(screen::PixelAt(72, 60), PaletteColour(kColourWhite));
    EXPECT_EQ(ReadTrimmed(401, kLine1, 8, 1), Shown("тревога"));

    // A day and more: the fixed text.
    clock_.Advance(90'000'000);
    DrawNow();
    EXPECT_EQ(Read(401, kLine2, 8, 1), Shown(">24 час."));

    // A fault is named as such.
    input.SetStatusBits(kStatusSensorFault);
    DrawNow();
    EXPECT_EQ(ReadTrimmed(401, kLine1, 8, 1), Shown("отказ"));
    EXPECT_EQ(Read(200, kLine1, 10, 1), "**********");
}

TEST_F(CurrentAlarmsTest, TheCursorStaysOnItsObjectWhenOthersComeAndGo) {
    for (int flat : {0, 1, 2, 3}) SetChannelAlarm(flat, false);
    ShowAlarms();
    PressAll({kKeyDown, kKeyDown});
    ASSERT_EQ(State().selected, CChannelRef::FromFlatIndex(2));
    EXPECT_EQ(g_scrollIndex, 2);

    GetInputObject(CChannelRef::FromFlatIndex(0))->ClearStatusBits(kStatusActive);
    Rebuild();
    EXPECT_EQ(State().total, 3);
    EXPECT_EQ(g_scrollIndex, 1);
    EXPECT_EQ(Entry(g_scrollIndex), CChannelRef::FromFlatIndex(2));

    // Its object gone: the cursor goes back to the top.
    GetInputObject(CChannelRef::FromFlatIndex(2))->ClearStatusBits(kStatusActive);
    Rebuild();
    EXPECT_EQ(g_scrollIndex, 0);
}

TEST_F(CurrentAlarmsTest, WhereShownCellsNameThePlacesAndEnterOpensOne) {
    constexpr int kChannel = 5;
    // Trend group 2 records the channel through archive channel 30; grid
    // screen 1 has it in a cell.
    g_commonConfig.SetTrendGroupCount(2);
    std::memset(g_trendGroups, 0, 2 * sizeof(TrendGroupConfig));
    g_trendGroups[1].pens[3] = 30;
    std::memcpy(g_trendGroups[1].name, PadDisplayText<19>("Давления"_dt).c_str(), 19);
    g_archiveConfigs[29].source = kChannel;
    g_archiveConfigs[29].SetEnabled(true);
    g_commonConfig.SetGridScreenCount(1);
    std::memset(&g_gridScreens[0], 0, sizeof(GridScreenConfig));
    g_gridScreens[0].cells[12] = kChannel + 1;
    // A bar group would not count for a channel that is not analog, nor
    // beyond the bars its layout shows.
    g_commonConfig.SetBarGroupCount(1);
    std::memset(&g_barGroups[0], 0, sizeof(BarGroupConfig));
    g_barGroups[0].sources[7] = kChannel + 1;  // bar 8 of a six-bar layout

    SetChannelAlarm(kChannel, false);
    ShowAlarms();
    const CurrentAlarmsState& s = State();
    EXPECT_EQ(s.shownSomewhere, 1);
    EXPECT_EQ(s.whereShown[kWhereScheme], 0);
    EXPECT_EQ(s.whereShown[kWhereTrend], 2);
    EXPECT_EQ(s.whereShown[kWhereBars], 0);
    EXPECT_EQ(s.whereShown[kWhereGrid], 1);
    EXPECT_EQ(ReadTrimmed(476, 37 + 32, 20, 1), Shown("Тренды 02"));
    EXPECT_EQ(ReadTrimmed(476, 50 + 32, 19, 1), Shown("Давления"));
    EXPECT_EQ(ReadTrimmed(476, 37, 20, 1), Shown("Мнемосхема --"));
    EXPECT_EQ(ReadTrimmed(476, 50, 19, 1), Shown("не показан"));
    EXPECT_NE(Alarms().GetSoftKeyLabel(6), nullptr);

    // ENTER moves into the cells; UP from the first goes round to the last.
    Press(kKeyEnter);
    EXPECT_EQ(s.navigating, 1);
    Press(kKeyUp);
    EXPECT_EQ(Alarms().GetCellCursor(), kWhereGrid);
    EXPECT_EQ(screen::PixelAt(630, 35 + 3 * 32 + 2), PaletteColour(kColourBlue));
    Press(kKeyLeft);
    Press(kKeyDown);
    EXPECT_EQ(Alarms().GetCellCursor(), kWhereTrend);
    Press(kKeyEnter);
    ASSERT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeTrend);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetIndex(), 1);
}

TEST_F(CurrentAlarmsTest, NavigationEndsWithKey12AndAnEmptyCellDoesNotJump) {
    g_commonConfig.SetGridScreenCount(1);
    std::memset(&g_gridScreens[0], 0, sizeof(GridScreenConfig));
    g_gridScreens[0].cells[0] = 1;
    SetChannelAlarm(0, false);
    ShowAlarms();
    Press(kKeyEnter);
    ASSERT_EQ(State().navigating, 1);
    Press(kKeyEnter);  // cell 0: no scheme shows it
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeAlarms);
    EXPECT_EQ(Alarms().OnKey(kKeySoft4), kKeyUsed);
    EXPECT_EQ(State().navigating, 0);
    EXPECT_EQ(screen::PixelAt(100, 60), PaletteColour(kColourBlue));
}

TEST_F(CurrentAlarmsTest, AcknowledgingOnTheListRebuildsIt) {
    SetChannelAlarm(0, false);
    SwitchOn(20, OutputConfig::kSignal, false);
    ShowAlarms();
    ASSERT_EQ(State().total, 2);
    // A new alarm the list has not taken in yet.
    SetChannelAlarm(1, false);
    Press(kKeyAck);
    const CAbstractInput& input = *GetInputObject(CChannelRef::FromFlatIndex(0));
    EXPECT_TRUE(input.IsAcknowledged());
    DrawNow();
    EXPECT_EQ(State().total, 3);
    Press(kKeyAck);  // the second acknowledge silences; silenced alarms stay listed
    EXPECT_TRUE(input.IsSilenced());
    EXPECT_TRUE(GetOutput(20)->IsSilenced());
    DrawNow();
    EXPECT_EQ(State().total, 3);
}

TEST_F(CurrentAlarmsTest, InConfigurationModeKey12ReleasesABlockedOutput) {
    COutput& output = SwitchOn(40, OutputConfig::kBlock, false, kOutputBlocked);
    g_outputConfigs[40].SetLatch(true);
    SwitchOn(41, OutputConfig::kSignal, false);  // on but not blocked
    SetChannelAlarm(0, false);
    SetStatus(g_runStatus, kRunConfigurationMode);
    ShowAlarms();
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Заблокированные выходы"));
    ASSERT_EQ(State().total, 1);
    EXPECT_EQ(Entry(0), CChannelRef(kOutputGroup, 40));
    EXPECT_EQ(ReadTrimmed(32, 467, 30, 1), Shown("Заблокировано выходов: 001"));
    EXPECT_NE(Alarms().GetSoftKeyLabel(6), nullptr);
    EXPECT_EQ(Alarms().GetSoftKeyLabel(3), nullptr);

    ClearStatus(g_runStatus, kRunOutputsChanged);
    Press(kKeySoft4);
    EXPECT_FALSE(output.IsBlocked());
    EXPECT_FALSE(output.IsOn());
    EXPECT_FALSE(g_outputConfigs[40].IsLatchSet());
    EXPECT_TRUE(IsStatusSet(g_runStatus, kRunOutputsChanged));
    EXPECT_EQ(State().total, 0);
    EXPECT_EQ(Alarms().GetSoftKeyLabel(6), nullptr);
    ClearStatus(g_runStatus, kRunConfigurationMode);
}

TEST_F(CurrentAlarmsTest, GroupCountsPastTheTablesAreNotReadBeyondThem) {
    g_commonConfig.SetMnemoSchemeCount(255);
    g_commonConfig.SetTrendGroupCount(255);
    g_commonConfig.SetBarGroupCount(255);
    g_commonConfig.SetGridScreenCount(255);
    std::memset(g_trendGroups, 0, sizeof g_trendGroups);
    g_trendGroups[0].pens[0] = 200;  // no such archive channel
    SetChannelAlarm(0, false);
    ShowAlarms();
    EXPECT_EQ(State().total, 1);
    EXPECT_EQ(State().whereShown[kWhereTrend], 0);
}

}  // namespace
