// The display manager on the running display: key dispatch, mode switches
// and their fallback chain, requests from other threads, the status line,
// the soft keys, the acknowledge key and configuration mode.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/annunciator.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/event_journal.h"
#include "core/indicators.h"
#include "core/status_bytes.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "display/menus.h"
#include "tests/support/display_fixture.h"
#include "tests/support/png_writer.h"
#include "tests/support/screen_reader.h"

namespace {

class DisplayManagerTest : public MenuFixture {
protected:
    static std::string Caption() { return ReadTrimmed(kMenuX + 14, kMenuY + 2, 20, 1); }
    // The selection bar is on window row `row`.
    static bool BarOnRow(int row) {
        return screen::PixelAt(kMenuX + 3, kMenuY + 14 * (row + 1)) == PaletteColour(kColourGrey);
    }
    static void SetGroups(int schemes, int trends, int bars, int grids) {
        g_commonConfig.SetMnemoSchemeCount(static_cast<uint8_t>(schemes));
        g_commonConfig.SetTrendGroupCount(static_cast<uint8_t>(trends));
        g_commonConfig.SetBarGroupCount(static_cast<uint8_t>(bars));
        g_commonConfig.SetGridScreenCount(static_cast<uint8_t>(grids));
    }
    void OpenAccessFromMenu() {
        // Page 2, last entry.
        PressAll({kKeyMenu, kKeySoft2});
        for (int i = 0; i < 5; ++i) Press(kKeyDown);
        Press(kKeyEnter);
    }
};

// The walk the operator makes into the configuration menu and out again.
TEST_F(DisplayManagerTest, MenuWalkIntoTheConfigurationMenuAndBack) {
    EXPECT_EQ(Header(), Shown("Обзор входов и выходов"));

    Press(kKeyMenu);
    EXPECT_EQ(Flags(), kPopupMenu);
    EXPECT_EQ(Caption(), Shown("Меню  1/2"));
    EXPECT_EQ(MainRow(1), Shown("Мнемосхемы"));
    EXPECT_EQ(MainRow(5), Shown("Текущие тревоги"));
    EXPECT_TRUE(BarOnRow(1));
    EXPECT_EQ(Header(), Shown("Меню"));
    EXPECT_TRUE(WriteFrameBufferPng(TestOutputPath("main_menu_page1.png")));

    Press(kKeySoft2);
    EXPECT_EQ(Caption(), Shown("Меню  2/2"));
    EXPECT_EQ(MainRow(1), Shown("Обзор входов/выходов"));
    EXPECT_TRUE(BarOnRow(1));  // the I/O overview is shown under it
    for (int i = 0; i < 5; ++i) Press(kKeyDown);
    EXPECT_TRUE(BarOnRow(6));
    EXPECT_EQ(MainRow(6), Shown("Настройка прибора"));

    Press(kKeyEnter);
    EXPECT_EQ(Flags(), kPopupAccess);
    EXPECT_EQ(Header(), Shown("Код доступа"));
    const CPasswordPopup& access = g_displayManager.GetAccessPopup();
    EXPECT_EQ(Read(access.GetX() + 11, access.GetY() + 18, 1, 1), "0");
    // The menu is gone, the screen under it is back.
    EXPECT_EQ(screen::PixelAt(kMenuX + 100, kMenuY + 60), PaletteColour(kColourWorkArea));

    // The built-in image's codes are zero: ENTER gives the first level.
    Press(kKeyEnter);
    EXPECT_NE(g_runStatus & 0x08, 0);
    EXPECT_EQ(Flags(), kPopupMenu);
    EXPECT_EQ(Caption(), Shown("Настройка"));
    EXPECT_EQ(MainRow(1), Shown("Настройка каналов"));
    EXPECT_EQ(MainRow(12), Shown("Выход из настройки"));
    EXPECT_TRUE(BarOnRow(1));
    EXPECT_EQ(Menu().GetParent()->GetModeId(), kModeInputSettings);
    EXPECT_EQ(SystemEvents(2), std::vector<int>({1}));
    EXPECT_TRUE(WriteFrameBufferPng(TestOutputPath("configuration_menu.png")));

    // The settings list and back.
    Press(kKeyEnter);
    EXPECT_EQ(Flags(), kPopupMenu | kPopupSubMenu);
    const CSubMenu& sub = g_displayManager.GetSubMenu();
    EXPECT_EQ(ReadTrimmed(sub.GetX() + 10, sub.GetY() + 28, 20, 1), Shown("Входы"));
    Press(kKeyMenu);
    EXPECT_EQ(Flags(), kPopupMenu);
    EXPECT_EQ(MainRow(1), Shown("Настройка каналов"));

    // A settings screen, then MENU there opens the configuration menu again.
    PressAll({kKeyDown, kKeyEnter});
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(CurrentId(), kModeTimerSettings);
    EXPECT_EQ(Header(), Shown("Настройка прибора"));  // the one title of the settings screens
    Press(kKeyMenu);
    EXPECT_EQ(Menu().GetKind(), kMenuConfiguration);
    EXPECT_TRUE(BarOnRow(2));  // preselected: event timers

    // Leaving: the configuration is applied and the start screen shown.
    for (int i = 0; i < 10; ++i) Press(kKeyDown);
    EXPECT_EQ(Menu().GetCursor(), 11);
    Press(kKeyEnter);
    EXPECT_EQ(g_runStatus & 0x08, 0);
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(CurrentId(), kModeTech);
    EXPECT_EQ(Header(), Shown("Обзор входов и выходов"));
    EXPECT_EQ(SystemEvents(2), std::vector<int>({1, 255}));  // nothing changed: nothing written

    // MENU is the operator's main menu again.
    Press(kKeyMenu);
    EXPECT_EQ(Caption(), Shown("Меню  1/2"));
}

TEST_F(DisplayManagerTest, LeavingAChangedConfigurationWritesItFirst) {
    g_displayManager.OpenAccessCode();
    Press(kKeyEnter);
    ASSERT_NE(g_runStatus & 0x08, 0);
    g_configStatus |= 0x40;  // a settings screen stored a change
    for (int i = 0; i < 11; ++i) Press(kKeyDown);
    Press(kKeyEnter);
    EXPECT_EQ(SystemEvents(2), std::vector<int>({1, 0, 255}));
    EXPECT_EQ(g_runStatus & 0x08, 0);
    EXPECT_EQ(g_configStatus & 0x80, 0);  // the apply ran to its end
}

TEST_F(DisplayManagerTest, TheRestrictedMenuLeavesOnAnyOtherChoice) {
    uint8_t* code = g_commonConfig.GetAccessCode(3);
    code[0] = 3;
    g_displayManager.OpenAccessCode();
    PressAll({kKeyUp, kKeyUp, kKeyUp, kKeyEnter});
    ASSERT_EQ(Menu().GetKind(), kMenuRestricted);
    PressAll({kKeyDown, kKeyEnter});  // control loops
    EXPECT_EQ(CurrentId(), kModeLoopSettings);
    Press(kKeyMenu);
    Press(kKeySoft3);  // key 11 leaves here
    EXPECT_EQ(g_runStatus & 0x08, 0);
    EXPECT_EQ(CurrentId(), kModeTech);
}

TEST_F(DisplayManagerTest, KeysGoToTheOpenPopupElseToTheMode) {
    // A mode that does not use a key hands it back; MENU so finishes it.
    Press(kKeyUp);
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(g_displayManager.HandleModeResult(kKeyUp), kKeyUp);
    EXPECT_EQ(g_displayManager.HandleModeResult(kKeyUsed), kKeyUsed);
    Press(kKeyMenu);
    ASSERT_EQ(Flags(), kPopupMenu);
    // The popup takes the keys while it is open.
    Press(kKeyDown);
    EXPECT_EQ(Menu().GetCursor(), 1);
    EXPECT_EQ(CurrentId(), kModeTech);  // a popup answers with its parent's id
    Press(kKeyMenu);
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(Current()->GetModeId(), kModeTech);
}

struct ChainCase {
    int schemes, trends, bars, grids;
    int startId;
};

class FallbackChainTest : public DisplayManagerTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(FallbackChainTest, StartModeIsTheFirstKindConfigured) {
    const ChainCase& c = GetParam();
    SetGroups(c.schemes, c.trends, c.bars, c.grids);
    g_displayManager.ShowStartMode();
    EXPECT_EQ(CurrentId(), c.startId);
    EXPECT_EQ(Current()->GetIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(Groups, FallbackChainTest,
                         ::testing::Values(ChainCase{0, 0, 0, 0, kModeTech}, ChainCase{2, 1, 1, 1, kModeMnemo},
                                           ChainCase{0, 3, 1, 1, kModeTrend}, ChainCase{0, 0, 4, 1, kModeBars},
                                           ChainCase{0, 0, 0, 5, kModeGrid}));

TEST_F(DisplayManagerTest, RequestedJumpsFollowTheChain) {
    SetGroups(0, 0, 2, 0);
    g_displayManager.RequestSwitch(kSwitchScheme, 1);  // no scheme: on to trends, then bars
    DrawNow();
    EXPECT_EQ(CurrentId(), kModeBars);
    EXPECT_EQ(Current()->GetIndex(), 0);
    g_displayManager.RequestSwitch(kSwitchBars, 1);
    DrawNow();
    EXPECT_EQ(Current()->GetIndex(), 1);
    EXPECT_FALSE(g_displayManager.RunPendingSwitch());  // taken once
}

enum class OpenPopup { Menu, SubMenu, Access, Clock };

class PendingSwitchTest : public DisplayManagerTest, public ::testing::WithParamInterface<OpenPopup> {};

TEST_P(PendingSwitchTest, ClosesEveryOpenPopup) {
    SetGroups(0, 3, 0, 0);
    switch (GetParam()) {
    case OpenPopup::Menu: Press(kKeyMenu); break;
    case OpenPopup::SubMenu: PressAll({kKeyMenu, kKeyDown, kKeyEnter}); break;
    case OpenPopup::Access: g_displayManager.OpenAccessCode(); break;
    case OpenPopup::Clock: g_displayManager.OpenTimeEdit(); break;
    }
    ASSERT_NE(Flags(), 0);
    g_displayManager.RequestSwitch(kSwitchTrend, 2);
    DrawNow();
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(CurrentId(), kModeTrend);
    EXPECT_EQ(Current()->GetIndex(), 2);
    EXPECT_EQ(g_graphics.GetSaveStackTop(), 0u);
    // MENU opens the main menu over the new screen: nothing stale is left.
    Press(kKeyMenu);
    EXPECT_EQ(Flags(), kPopupMenu);
    EXPECT_EQ(Menu().GetKind(), kMenuMainPage1);
    EXPECT_EQ(Menu().GetParent()->GetModeId(), kModeTrend);
    EXPECT_EQ(Menu().GetCursor(), 1);
}

INSTANTIATE_TEST_SUITE_P(Popups, PendingSwitchTest,
                         ::testing::Values(OpenPopup::Menu, OpenPopup::SubMenu, OpenPopup::Access, OpenPopup::Clock));

TEST_F(DisplayManagerTest, OtherThreadsOnlySetRequests) {
    g_displayManager.SwitchMode(kModeJournal, false, 0, 0);
    SetGroups(0, 2, 0, 0);
    Press(kKeyMenu);
    const std::vector<uint16_t> before(g_frameBuffer, g_frameBuffer + kScreenPixels);
    std::thread scan([] {
        for (int i = 0; i < 50; ++i) {
            g_displayManager.NotifyJournalViewChanged();
            g_displayManager.NotifyAlarmViewChanged();
            g_displayManager.RequestFullRedraw();
        }
    });
    scan.join();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g_frameBuffer));
    EXPECT_EQ(Flags(), kPopupMenu);
    EXPECT_TRUE(g_displayManager.IsNotified(kModeJournal));
    // The display thread acts on them: the journal shown under the menu closes it.
    DrawNow();
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(CurrentId(), kModeJournal);
    EXPECT_EQ(screen::PixelAt(kMenuX + 100, kMenuY + 60), PaletteColour(kColourWorkArea));
}

TEST_F(DisplayManagerTest, NotificationsRedrawOnlyWhatIsShown) {
    // The alarm list is not shown: only the status line.
    g_graphics.FillRect(300, 300, 310, 310, kColourRed, true);
    SetChannelAlarm(0, false);
    g_displayManager.NotifyAlarmViewChanged();
    EXPECT_FALSE(g_displayManager.TakeRedrawRequest());
    EXPECT_EQ(ReadTrimmed(363, 1, 9), Shown("Трев.:001"));
    EXPECT_EQ(screen::PixelAt(305, 305), PaletteColour(kColourRed));

    // Shown: a full redraw.
    g_displayManager.ShowAlarms();
    g_displayManager.NotifyAlarmViewChanged();
    EXPECT_TRUE(g_displayManager.TakeRedrawRequest());
    EXPECT_FALSE(g_displayManager.TakeRedrawRequest());

    // Another kind does nothing; everything redraws on 252.
    g_displayManager.NotifyReportViewChanged();
    EXPECT_FALSE(g_displayManager.TakeRedrawRequest());
    g_displayManager.RequestFullRedraw();
    EXPECT_TRUE(g_displayManager.TakeRedrawRequest());

    // With the menu open a full redraw opens it again, preselection anew.
    Press(kKeyMenu);
    Press(kKeyDown);
    ASSERT_EQ(Menu().GetCursor(), 5);
    g_displayManager.RequestFullRedraw();
    EXPECT_FALSE(g_displayManager.TakeRedrawRequest());
    EXPECT_EQ(Flags(), kPopupMenu);
    EXPECT_EQ(Menu().GetCursor(), 4);
    EXPECT_FALSE(g_displayManager.IsFullRedrawPending());
    EXPECT_EQ(g_graphics.GetSaveStackTop() > 0, true);
    Press(kKeyMenu);
    EXPECT_EQ(g_graphics.GetSaveStackTop(), 0u);
}

TEST_F(DisplayManagerTest, AModeMenuKeepsARedrawUntilItCloses) {
    static const char* const kItems[] = {"One", "Two"};
    g_displayManager.OpenModeMenu(kItems, 2, 120, 300, 100, 1, 4);
    ASSERT_EQ(Flags(), kPopupMenu | kPopupModeMenu);
    g_displayManager.RequestFullRedraw();
    EXPECT_FALSE(g_displayManager.TakeRedrawRequest());
    EXPECT_EQ(Menu().GetCursor(), 1);  // not replaced by a main menu
    EXPECT_EQ(Menu().GetKind(), kMenuRestricted);
    // ENTER, without the screen step: the request waited for the close.
    KeyDown(kKeyEnter);
    g_displayManager.PollKeys();
    KeyUp();
    EXPECT_EQ(Flags(), 0);
    EXPECT_TRUE(g_displayManager.IsFullRedrawPending());
    EXPECT_TRUE(g_displayManager.TakeRedrawRequest());
}

struct StatusCase {
    const char* name;
    uint32_t raise;
    bool acknowledged;
    int alarms, silenced;
    const char* annunciatorText;
    const char* countText;
};

class StatusCellsTest : public DisplayManagerTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusCellsTest, Texts) {
    const StatusCase& c = GetParam();
    if (c.raise) g_annunciator.Raise(c.raise, false);
    if (c.acknowledged) g_annunciator.Acknowledge();
    int flat = 0;
    for (int i = 0; i < c.alarms; ++i) SetChannelAlarm(flat++, false);
    for (int i = 0; i < c.silenced; ++i) SetChannelAlarm(flat++, true);
    DrawNow();
    EXPECT_EQ(ReadTrimmed(207, 1, 26), Shown(c.annunciatorText));
    EXPECT_EQ(ReadTrimmed(363, 1, 18), Shown(c.countText));
    // The texts are red on the grey line.
    if (c.raise) {
        EXPECT_TRUE(BandHas(207, 1, 362, 8, kColourRed));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusCellsTest,
    ::testing::Values(StatusCase{"quiet", 0, false, 0, 0, "", ""},
                      StatusCase{"sensor", 0x02, false, 0, 0, "Неисправность датчика", ""},
                      StatusCase{"first new bit", 0x08 | 0x20, false, 0, 0, "Неверный код доступа", ""},
                      // Acknowledged: only how many are active.
                      StatusCase{"acknowledged", 0x02 | 0x20 | 0x40, true, 0, 0, "Тревоги прибора:03", ""},
                      StatusCase{"alarms", 0, false, 2, 0, "", "Трев.:002 Квит.:02"},
                      StatusCase{"silenced", 0, false, 1, 2, "", "Трев.:003 Квит.:01"},
                      StatusCase{"all silenced", 0, false, 0, 1, "", "Трев.:001"},
                      StatusCase{"capped", 0, false, 120, 0, "", "Трев.:099 Квит.:99"}),
    [](const ::testing::TestParamInfo<StatusCase>& info) {
        std::string s = info.param.name;
        for (char& ch : s)
            if (ch == ' ') ch = '_';
        return s;
    });

TEST_F(DisplayManagerTest, StatusMarkers) {
    g_commonConfig.controlFlags &= static_cast<uint8_t>(~0x01);  // blocking not enabled
    g_runStatus |= 0x40;                                         // quiet
    DrawNow();
    EXPECT_EQ(Read(181, 1, 4), Shown("Б  З"));
    EXPECT_TRUE(BandHas(181, 1, 186, 8, kColourRed));  // white on red
    EXPECT_TRUE(BandHas(181, 1, 186, 8, kColourWhite));
    g_commonConfig.controlFlags |= 0x01;
    g_runStatus &= static_cast<uint8_t>(~0x40);
    DrawNow();
    EXPECT_EQ(Read(181, 1, 4), "    ");
    EXPECT_FALSE(BandHas(181, 1, 186, 8, kColourRed));
}

TEST_F(DisplayManagerTest, SoftKeyCellsArePressedAndReleased) {
    constexpr int kCell4Top = 213;
    EXPECT_EQ(screen::PixelAt(2, kCell4Top + 2), PaletteColour(kColourSoftKey));
    KeyDown(kKeySoft1);
    Pass();
    EXPECT_EQ(g_displayManager.GetSoftKeyState(4), 2);
    EXPECT_EQ(screen::PixelAt(2, kCell4Top + 2), PaletteColour(kColourNearBlack));
    Pass(3);  // still held: still pressed
    EXPECT_EQ(screen::PixelAt(2, kCell4Top + 2), PaletteColour(kColourNearBlack));
    KeyUp();
    Pass();
    EXPECT_EQ(g_displayManager.GetSoftKeyState(4), 0);
    EXPECT_EQ(screen::PixelAt(2, kCell4Top + 2), PaletteColour(kColourSoftKey));
}

TEST_F(DisplayManagerTest, Cell7OffersTheShortcut) {
    constexpr int kCell7Top = 414;
    EXPECT_EQ(screen::PixelAt(2, kCell7Top + 2), PaletteColour(kColourSoftKey));
    SetChannelAlarm(3, false);
    g_displayManager.RequestFullRedraw();
    DrawNow();
    EXPECT_EQ(screen::PixelAt(2, kCell7Top + 2), PaletteColour(kColourRed));
    EXPECT_EQ(ReadTrimmed(0, kCell7Top + 16, 4), Shown("Тре-"));
    // Red fill, the label in the usual ink.
    int ink = 0;
    for (int y = kCell7Top + 16; y < kCell7Top + 32; ++y) {
        for (int x = 0; x < 26; ++x) {
            const uint16_t p = screen::PixelAt(x, y);
            if (p == PaletteColour(kColourRed)) continue;
            EXPECT_EQ(p, PaletteColour(kColourNearBlack)) << x << "," << y;
            ++ink;
        }
    }
    EXPECT_GT(ink, 0);
    // With a new annunciator bit too, the label is the device state's.
    g_annunciator.Raise(0x01, false);
    g_displayManager.RequestFullRedraw();
    DrawNow();
    EXPECT_EQ(ReadTrimmed(0, kCell7Top + 16, 4), Shown("Сос-"));
    // Not inside configuration mode.
    g_runStatus |= 0x08;
    g_displayManager.RequestFullRedraw();
    DrawNow();
    EXPECT_EQ(screen::PixelAt(2, kCell7Top + 2), PaletteColour(kColourSoftKey));
}

TEST_F(DisplayManagerTest, Key12JumpsToTheAlarmsEvenFromAMenu) {
    SetChannelAlarm(5, false);
    PressAll({kKeyMenu, kKeyDown});
    Press(kKeySoft4);
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(CurrentId(), kModeAlarms);
    EXPECT_EQ(g_graphics.GetSaveStackTop(), 0u);
    // On the alarm list the key goes to the list.
    Press(kKeySoft4);
    EXPECT_EQ(CurrentId(), kModeAlarms);
}

TEST_F(DisplayManagerTest, Key12ShowsTheDeviceStateOnANewAnnunciatorBit) {
    g_annunciator.Raise(0x10, false);
    Press(kKeySoft4);
    EXPECT_EQ(CurrentId(), kModeState);
    // Silenced alarms only: no jump to the list.
    g_displayManager.ShowTech();
    g_annunciator.Clear(~0u);
    SetChannelAlarm(1, true);
    Press(kKeySoft4);
    EXPECT_EQ(CurrentId(), kModeTech);
    // Inside configuration mode key 12 is the mode's.
    SetChannelAlarm(2, false);
    g_runStatus |= 0x08;
    Press(kKeySoft4);
    EXPECT_EQ(CurrentId(), kModeTech);
}

TEST_F(DisplayManagerTest, HoldingAckStartsTheIndicatorTestAndTwoAcksEndIt) {
    Hold(kKeyAck, 30);
    EXPECT_FALSE(g_ledPanel.IsTestRunning());
    Hold(kKeyAck, 53);  // more than 5 s
    ASSERT_TRUE(g_ledPanel.IsTestRunning());
    const std::string first = Header();
    EXPECT_NE(first, Shown("Обзор входов и выходов"));
    Press(kKeyAck);
    EXPECT_TRUE(g_ledPanel.IsTestRunning());
    const std::string second = Header();
    EXPECT_NE(second, first);
    EXPECT_NE(second, Shown("Обзор входов и выходов"));
    Press(kKeyAck);
    EXPECT_FALSE(g_ledPanel.IsTestRunning());
    DrawNow();
    EXPECT_EQ(Header(), Shown("Обзор входов и выходов"));
}

TEST_F(DisplayManagerTest, AckAcknowledgesTheChannels) {
    SetChannelAlarm(7, false);
    Press(kKeyAck);
    DrawNow();
    // The first acknowledge marks them, the second silences them.
    Press(kKeyAck);
    DrawNow();
    EXPECT_EQ(ReadTrimmed(363, 1, 18), Shown("Трев.:001"));
}

TEST_F(DisplayManagerTest, TheCheckModeIsSeenFromAnyThread) {
    EXPECT_FALSE(g_displayManager.IsCheckModeShown());
    g_displayManager.SwitchMode(kModeCheck, true, 0, 0);
    bool seen = false;
    std::thread other([&] { seen = g_displayManager.IsCheckModeShown(); });
    other.join();
    EXPECT_TRUE(seen);
}

TEST_F(DisplayManagerTest, LoopKeysStepTheValueFasterWhileRepeating) {
    CBaseControl* loop = GetLoop(0);
    ASSERT_NE(loop, nullptr);
    ASSERT_TRUE(loop->IsActive());  // the built-in image regulates loop 0
    loop->SetMode(kLoopManual, 0);
    loop->SetOutput(50.0f);
    auto output = [&] {
        loop->BeginEdit();
        return loop->GetEditValue();
    };
    EXPECT_EQ(HandleLoopStepKey(0, kKeyUp), kKeyUsed);
    EXPECT_NEAR(output(), 50.1f, 1e-4);
    EXPECT_EQ(HandleLoopStepKey(0, kKeyRight), kKeyRight);
    // Repeats of one direction take 2, 3, 4 ... steps; a change of
    // direction starts again at one.
    StepLoopValue(0, 1, true);
    StepLoopValue(0, 1, true);
    EXPECT_NEAR(output(), 50.6f, 1e-4);
    StepLoopValue(0, 2, true);
    EXPECT_NEAR(output(), 50.5f, 1e-4);
    EXPECT_EQ(g_loopStepCount, 1);
    // Held, the steps stop at the output's limit.
    for (int i = 0; i < 200; ++i) StepLoopValue(0, 1, true);
    EXPECT_LE(output(), loop->GetEditMax());
    EXPECT_LE(g_loopStepCount, 1000);
}

TEST_F(DisplayManagerTest, TheProgressBox) {
    g_displayManager.DrawProgressBox(1, 20);
    EXPECT_EQ(screen::PixelAt(176, 216), PaletteColour(kColourOrange));
    EXPECT_EQ(ReadTrimmed(280, 220, 21), Shown("Загрузка конфигурации"));
}

}  // namespace
