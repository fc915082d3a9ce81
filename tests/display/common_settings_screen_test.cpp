// The general settings screen: its rows against CommonConfig, the
// brightness tried on the display while it is stepped, the key rows that
// follow the key options, the four buttons, and edits acting once the
// configuration is left.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/config_records.h"
#include "core/event_journal.h"
#include "core/journal_events.h"
#include "core/status_bytes.h"
#include "display/common_settings_screen.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "tests/support/flash_store.h"
#include "tests/support/settings_screen_fixture.h"

namespace {

TEST(CommonScreenTableTest, EveryRowEditsItsFieldOfTheGeneralSettings) {
    CProgCommonScr screen(0, nullptr);
    std::vector<ExpectedField> rows = {
        {5, kRowRoller, 4, 0xFF, 15},
        {7, kRowRoller, 3, 0xFF, 255},
        {72, kRowCheckBox, 49, 0x04, 0},
        {74, kRowCheckBox, 50, 0x20, 0},
        {76, kRowCheckBox, 50, 0x40, 0},
        {78, kRowCheckBox, 50, 0x02, 0},
        {90, kRowCheckBox, 51, 0x10, 0, 1},
        {91, kRowCheckBox, 51, 0x04, 0, 1},
        {92, kRowCheckBox, 51, 0x01, 0, 1},
        {94, kRowMenu, 51, 0x20, 3, 1, 90},
        {98, kRowCheckBox, 51, 0x40, 0, 1, 94},
        {99, kRowCheckBox, 51, 0x08, 0, 1, 91},
        {100, kRowCheckBox, 51, 0x02, 0, 1, 92},
        {128, kRowRoller, 48, 0xFF, 144},
        {131, kRowMenu, 2, 0x60, 4},
        {135, kRowCheckBox, 49, 0x01, 0},
        {140, kRowCheckBox, 2, 0x80, 0},
        {145, kRowCheckBox, 2, 0x01, 0, 1},
        {147, kRowCheckBox, 2, 0x02, 0, 0, 145},
    };
    // The delay table: on- and off-delay of each code, step bit and value.
    for (unsigned code = 0; code < 4; ++code) {
        const int row = 26 + 8 * static_cast<int>(code);
        rows.push_back({row, kRowMenu, 17, static_cast<uint8_t>(1u << code), 3, 1});
        rows.push_back({row + 1, kRowRoller, 9 + code, 0xFF, 255});
        rows.push_back({row + 4, kRowMenu, 17, static_cast<uint8_t>(0x10u << code), 3, 1});
        rows.push_back({row + 5, kRowRoller, 13 + code, 0xFF, 255});
    }
    for (unsigned k = 0; k < 5; ++k) rows.push_back({61 + 2 * static_cast<int>(k), kRowText, 18 + 6 * k, 0, 6});
    // Key labels: key 15 (controlled by its input menu), 14 and 13; the last
    // two rows of each while its key does not latch.
    const int labelRows[18] = {102, 104, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121};
    for (int i = 0; i < 18; ++i) {
        const int key = i % 3;  // 0: key 15, 1: key 14, 2: key 13
        const unsigned line = static_cast<unsigned>(i / 3);
        const unsigned offset = (key == 0 ? 100u : key == 1 ? 76u : 52u) + 4 * line;
        const bool latchRow = line >= 4;
        const int control = latchRow ? (key == 0 ? 98 : key == 1 ? 99 : 100) : (key == 0 ? 94 : key == 1 ? 91 : 92);
        rows.push_back({labelRows[i], kRowText, offset, 0, 4, 0, control, latchRow});
    }
    for (int button : {150, 152, 154, 156}) rows.push_back({button, kRowButton, 0, 0, 0});
    ASSERT_EQ(screen.GetItemCount(), 157);
    CheckRowTable("general", screen, rows);
}

class CommonScreenTest : public SettingsScreenFixture {
protected:
    void OpenScreen(int level = 1) { OpenMode(kModeCommonSettings, 0, level); }
};

TEST_F(CommonScreenTest, BrightnessShowsWhileSteppedAndIsStoredOnlyWithEnter) {
    g_commonConfig.brightness = 10;
    OpenScreen();
    EXPECT_EQ(Screen().GetCurrentRow(), CProgCommonScr::kBrightnessRow);
    Open(5, true);
    Press(kKeyLeft);
    Press(kKeyLeft);
    EXPECT_EQ(g_graphics.GetBrightness(), 12);
    EXPECT_EQ(g_commonConfig.brightness, 10);
    const DialogItemDesc* row = Screen().GetItem(5);
    EXPECT_EQ(Read(row->GetX(), row->GetY(), 3, 1), "012");
    // MENU: nothing stored, the brightness tried last stays on the display.
    Press(kKeyMenu);
    EXPECT_FALSE(Screen().IsEditing());
    EXPECT_EQ(g_commonConfig.brightness, 10);
    EXPECT_EQ(g_graphics.GetBrightness(), 12);
    EXPECT_EQ(Read(row->GetX(), row->GetY(), 3, 1), "010");
    // Stepped down and taken: stored, and the display keeps it after the apply.
    Open(5, true);
    Press(kKeyDown);
    Press(kKeyEnter);
    EXPECT_EQ(g_commonConfig.brightness, 9);
    LeaveConfiguration();
    EXPECT_EQ(g_graphics.GetBrightness(), 9);
}

TEST_F(CommonScreenTest, FormsOfTheDelayReportOffsetAndBacklightRollers) {
    g_commonConfig.onDelays[1] = 30;
    g_commonConfig.delaySteps = 0x02;  // code 2's on-delay in 5 s steps
    g_commonConfig.offDelays[1] = 125;
    g_commonConfig.reportOffset = 71;
    g_commonConfig.backlightTimeout = 0;
    OpenScreen();
    const auto shown = [&](int r, int n) {
        const DialogItemDesc* row = Screen().GetItem(r);
        return ReadTrimmed(row->GetX(), row->GetY(), n, 1);
    };
    EXPECT_EQ(shown(35, 5), "02:30");
    EXPECT_EQ(shown(39, 5), " 12.5");
    EXPECT_EQ(shown(128, 6), "-00:10");
    EXPECT_EQ(shown(7, 5), Shown(" НЕТ"));
    // The step menu switches the value's form at once (its action redraws).
    ChooseOption(38, 2);
    EXPECT_EQ(g_commonConfig.delaySteps, 0x22);
    EXPECT_EQ(shown(39, 5), "10:25");
    StepRow(128, 1);
    EXPECT_EQ(g_commonConfig.reportOffset, 72);
    EXPECT_EQ(shown(128, 6), "+00:00");
}

TEST_F(CommonScreenTest, KeyLabelRowsFollowTheKeyOptions) {
    g_commonConfig.keyFlags = 0;
    OpenScreen();
    CProgScreen& s = Screen();
    EXPECT_FALSE(s.IsItemVisible(94));
    EXPECT_FALSE(s.IsItemVisible(102));
    EXPECT_FALSE(s.IsItemVisible(104));
    Open(91, true);  // key 14 a discrete input
    EXPECT_EQ(g_commonConfig.keyFlags, 0x04);
    EXPECT_TRUE(s.IsItemVisible(104));
    EXPECT_TRUE(s.IsItemVisible(117));
    EXPECT_TRUE(s.IsItemVisible(99));
    Open(99, true);  // latching: its last two label rows give way to the state texts
    EXPECT_FALSE(s.IsItemVisible(117));
    EXPECT_FALSE(s.IsItemVisible(120));
    EXPECT_TRUE(s.IsItemVisible(114));
    Open(90, true);  // key 15 in use; its label rows only as an input
    EXPECT_TRUE(s.IsItemVisible(94));
    EXPECT_FALSE(s.IsItemVisible(102));
    ChooseOption(94, 2);
    EXPECT_TRUE(s.IsItemVisible(102));
    EXPECT_EQ(g_commonConfig.keyFlags, 0x3C);
}

TEST_F(CommonScreenTest, TheMuteButtonTogglesTheSounderAndItsHeading) {
    ClearStatus(g_runStatus, kRunQuiet);
    OpenScreen();
    const DialogItemDesc* heading = Screen().GetItem(CProgCommonScr::kMuteHeadingRow);
    const std::string plain = ReadTrimmed(heading->GetX(), heading->GetY(), 20, 1);
    Open(CProgCommonScr::kMuteRow, true);
    EXPECT_TRUE(IsQuiet());
    const std::string muted = ReadTrimmed(heading->GetX(), heading->GetY(), 20, 1);
    EXPECT_NE(muted, plain);
    EXPECT_EQ(muted, ReadTrimmed(Screen().GetItem(148)->GetX(), Screen().GetItem(148)->GetY(), 20, 1));
    // The button shows OK right after its press.
    const DialogItemDesc* button = Screen().GetItem(CProgCommonScr::kMuteRow);
    EXPECT_EQ(Read(button->GetX() + button->width - 12, button->GetY(), 2, 1), "OK");
    Open(CProgCommonScr::kMuteRow, true);
    EXPECT_FALSE(IsQuiet());
    EXPECT_EQ(ReadTrimmed(heading->GetX(), heading->GetY(), 20, 1), plain);
    // Muted once more and left: the apply journals the quiet state.
    Open(CProgCommonScr::kMuteRow, true);
    LeaveConfiguration();
    EXPECT_EQ(SystemEvents(kSystemQuietOn).size(), 1u);
}

TEST_F(CommonScreenTest, TheJournalButtonEmptiesTheJournalAndLogsTheClear) {
    for (int i = 0; i < 5; ++i) CEventJournal::LogEvent(kEventSystem, kSystemClockSet, 0);
    g_runningTime = 1234;
    OpenScreen();
    Open(154, true);
    EXPECT_EQ(CEventJournal::GetCount(), 1);
    EXPECT_EQ(g_runningTime, 0u);
    EventRecord e{};
    ASSERT_TRUE(GetEventRecord(0, e));
    EXPECT_EQ(e.type, kEventSystem);
    EXPECT_EQ(e.code, kSystemJournalCleared);
}

TEST_F(CommonScreenTest, TheAccountingButtonClearsTheAccountingArchive) {
    FlashStoreGuard flash;
    std::memset(FlashStoreGuard::Page(504), 0x12, 16);
    OpenScreen();
    Open(156, true);
    EXPECT_EQ(FlashStoreGuard::Page(504)[0], 0xFF);
    EventRecord e{};
    ASSERT_TRUE(GetEventRecord(0, e));
    EXPECT_EQ(e.type, kEventSystem);
    EXPECT_EQ(e.code, kSystemAccountingCleared);
}

TEST_F(CommonScreenTest, TheBoardButtonTakesTheDetectedBoards) {
    OpenScreen();
    std::memcpy(&g_hardwareWorkingCopy, &g_hardwareConfig, sizeof g_hardwareConfig);
    g_hardwareWorkingCopy.slotTypes[3] = 4;  // a current-output board found in slot 3
    g_hardwareWorkingCopy.analogModules[0] = 9;
    const uint8_t module = g_hardwareConfig.analogModules[0];
    Open(152, true);
    EXPECT_EQ(g_hardwareConfig.slotTypes[3], 4);
    EXPECT_EQ(g_hardwareConfig.analogModules[0], module);  // the modules are the network screen's
}

TEST_F(CommonScreenTest, UnitNamesAndOptionsTakeEffectWhenTheConfigurationIsLeft) {
    g_commonConfig.controlFlags = 0;
    OpenScreen();
    Open(61, true);
    ASSERT_TRUE(Screen().IsEditing());
    for (int i = 0; i < 2; ++i) {  // "AB": row 1 of the table holds 59-85
        while (g_editItem.GetTableRow() != 1) Press(kKeyDown);
        while (g_editItem.GetTableColumn() != 6 + i) Press(kKeyRight);
        Press(kKeyEnter);
    }
    Press(kKeySoft3);
    EXPECT_EQ(std::memcmp(g_commonConfig.GetUnitName(0), "AB", 2), 0);
    ChooseOption(131, 2);  // shifts of 8 hours
    Open(145, true);          // blocking outputs allowed
    EXPECT_TRUE(Screen().IsItemVisible(147));
    EXPECT_NE(g_configStatus & kConfigChanged, 0);
    LeaveConfiguration();
    EXPECT_EQ(g_commonConfig.GetShiftMode(), 1);
    EXPECT_TRUE(g_commonConfig.IsBlockingEnabled());
    g_graphics.SetColours(15, 0);
    g_graphics.SetCursor(100, 400);
    g_graphics.PutUnitName(17, kFontMedium);
    EXPECT_EQ(Read(100, 400, 2, 1), "AB");
}

// The buttons clear and commit at once on full access only: under the
// restricted and the calibration codes no row of the screen is reached.
TEST_F(CommonScreenTest, RestrictedAndCalibrationAccessReachNoRowAndNoButton) {
    for (int level : {2, 3}) {
        SCOPED_TRACE(level);
        ResetBetweenCases();
        CEventJournal::LogEvent(kEventSystem, kSystemClockSet, 0);
        const int16_t events = CEventJournal::GetCount();
        const uint8_t quiet = g_runStatus & kRunQuiet;
        OpenScreen(level);
        EXPECT_EQ(Screen().GetCurrentRow(), 255);
        PressAll({kKeyDown, kKeyEnter, kKeyUp, kKeyEnter});
        EXPECT_EQ(Screen().GetCurrentRow(), 255);
        EXPECT_FALSE(Screen().IsEditing());
        EXPECT_GE(CEventJournal::GetCount(), events);
        EXPECT_EQ(g_runStatus & kRunQuiet, quiet);
        EXPECT_EQ(g_configStatus & kConfigChanged, 0);
    }
}

}  // namespace
