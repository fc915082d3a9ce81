// Popups and menus on the running display: navigation, scrolling, disabled
// items, the access code and the clock setting.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/annunciator.h"
#include "core/config_records.h"
#include "core/date_time.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "display/menus.h"
#include "tests/support/display_fixture.h"
#include "tests/support/screen_reader.h"

namespace {

class PopupsTest : public MenuFixture {
protected:
    static const CSubMenu& SubMenu() { return g_displayManager.GetSubMenu(); }
    static std::string Trim(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    static void NameTrendGroups(int count) {
        g_commonConfig.SetTrendGroupCount(static_cast<uint8_t>(count));
        for (int i = 0; i < count; ++i) {
            const std::string name = "Группа " + std::to_string(i + 1);
            uint8_t codes[32] = {};
            Utf8ToDisplay(name.data(), name.size(), codes, sizeof codes);
            std::memcpy(g_trendGroups[i].name, codes, sizeof g_trendGroups[i].name);
        }
    }
    // Digit i of the access popup as shown.
    static std::string AccessDigit(int i) {
        const CPasswordPopup& p = g_displayManager.GetAccessPopup();
        return Read(p.GetX() + 11 + 10 * i, p.GetY() + 18, 1, 1);
    }
    static void SetAccessCode(int level, uint8_t firstDigit) {
        uint8_t* code = g_commonConfig.GetAccessCode(static_cast<unsigned>(level));
        std::memset(code, 0, 4);
        code[0] = firstDigit;
    }
    // Types a code whose first digit is d and the others 0, then ENTER.
    void TypeCode(int d) {
        for (int i = 0; i < d; ++i) Press(kKeyUp);
        Press(kKeyEnter);
    }
};

TEST_F(PopupsTest, MainMenuShowsItsItemsAndStepsThroughThem) {
    Press(kKeyMenu);
    ASSERT_EQ(Flags(), kPopupMenu);
    EXPECT_EQ(Trim(Read(kMenuX + 14, kMenuY + 2, 12, 1)), Shown("Меню  1/2"));
    EXPECT_EQ(MainRow(1), Shown("Мнемосхемы"));
    EXPECT_EQ(MainRow(9), Shown("Отчеты учета"));  // ё is shown as е
    EXPECT_EQ(Menu().GetCursor(), 0);

    Press(kKeyDown);
    Press(kKeyDown);
    EXPECT_EQ(Menu().GetCursor(), 2);
    // The bar is on row 3, row 1 no longer has it.
    EXPECT_EQ(screen::PixelAt(kMenuX + 3, kMenuY + 14 * 4), PaletteColour(kColourGrey));
    EXPECT_EQ(screen::PixelAt(kMenuX + 3, kMenuY + 14 * 2), PaletteColour(kColourDarkBlue));
    // UP at the top and DOWN at the bottom stop there.
    PressAll({kKeyUp, kKeyUp, kKeyUp});
    EXPECT_EQ(Menu().GetCursor(), 0);
    for (int i = 0; i < 12; ++i) Press(kKeyDown);
    EXPECT_EQ(Menu().GetCursor(), 8);

    // Page 2 and back by the soft keys.
    Press(kKeySoft2);
    EXPECT_EQ(Menu().GetKind(), kMenuMainPage2);
    EXPECT_EQ(MainRow(1), Shown("Обзор входов/выходов"));
    EXPECT_EQ(MainRow(6), Shown("Настройка прибора"));
    EXPECT_EQ(Trim(Read(0, 213 + 16, 4)), Shown("Стр."));
    Press(kKeySoft1);
    EXPECT_EQ(Menu().GetKind(), kMenuMainPage1);

    // MENU closes it and gives back the screen under it.
    Press(kKeyMenu);
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeTech);
    EXPECT_EQ(screen::PixelAt(kMenuX + 100, kMenuY + 60), PaletteColour(kColourWorkArea));
}

TEST_F(PopupsTest, DisabledItemsAreDimAndChoosingThemKeepsTheMenuOpen) {
    // No schemes, groups, loops, program control or accounting.
    g_commonConfig.modeFlags &= static_cast<uint8_t>(~0x04);
    for (LoopConfig& c : g_auxLoopConfigs) c.flags &= static_cast<uint8_t>(~0x10);
    for (MainLoopConfig& c : g_mainLoopConfigs) c.flags &= static_cast<uint8_t>(~0x10);
    for (InputConfig& c : g_inputConfigs) c.archiveMode = 0;
    for (EvalConfig& c : g_evalConfigs) c.archiveMode = 0;
    Press(kKeyMenu);
    for (int item : {1, 2, 3, 4, 6, 7, 9}) EXPECT_TRUE(Menu().IsDisabled(item)) << item;
    for (int item : {5, 8}) EXPECT_FALSE(Menu().IsDisabled(item)) << item;
    // Item 2 (not selected) in the dim colour, item 5 in the normal one.
    EXPECT_TRUE(BandHas(kMenuX + 10, kMenuY + 42, kMenuX + 60, kMenuY + 53, kColourDimText));
    EXPECT_FALSE(BandHas(kMenuX + 10, kMenuY + 84, kMenuX + 60, kMenuY + 95, kColourDimText));

    Press(kKeyEnter);  // item 1
    EXPECT_EQ(Flags(), kPopupMenu);
    EXPECT_EQ(g_displayManager.GetCurrentMode(), &Menu());
    EXPECT_EQ(Menu().GetResultValue(), 0);
    // The menu still works: item 5 shows the alarm list.
    PressAll({kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyEnter});
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(CurrentId(), kModeAlarms);
}

TEST_F(PopupsTest, ALongGroupListScrolls) {
    NameTrendGroups(24);
    PressAll({kKeyMenu, kKeyDown, kKeyEnter});
    ASSERT_EQ(Flags(), kPopupMenu | kPopupSubMenu);
    const CSubMenu& sub = SubMenu();
    const int x = sub.GetX();
    const int y = sub.GetY();
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 13 + 65);
    EXPECT_EQ(sub.GetRows(), 10);  // nine rows shown
    EXPECT_EQ(sub.GetThumb(), 45);
    EXPECT_EQ(sub.GetWidth(), 192);
    auto row = [&](int r) { return Trim(MenuRowText(x, y, r, 20)); };
    EXPECT_EQ(row(1), Shown("Группа 1"));
    EXPECT_EQ(row(9), Shown("Группа 9"));
    EXPECT_EQ(screen::PixelAt(x + 192 - 3, y + 29 + 2), PaletteColour(kColourWhite));  // thumb at the top

    for (int i = 0; i < 8; ++i) Press(kKeyDown);
    EXPECT_EQ(row(1), Shown("Группа 1"));
    Press(kKeyDown);  // past the last row: the list moves
    EXPECT_EQ(sub.GetCursor(), 9);
    EXPECT_EQ(row(1), Shown("Группа 2"));
    EXPECT_EQ(row(9), Shown("Группа 10"));
    EXPECT_EQ(screen::PixelAt(x + 192 - 3, y + 29 + 9 * 3 + 1), PaletteColour(kColourWhite));

    Press(kKeyRight);
    EXPECT_EQ(sub.GetCursor(), 18);
    EXPECT_EQ(row(1), Shown("Группа 11"));
    Press(kKeyRight);
    EXPECT_EQ(sub.GetCursor(), 23);
    EXPECT_EQ(row(9), Shown("Группа 24"));
    Press(kKeyDown);
    EXPECT_EQ(sub.GetCursor(), 23);
    Press(kKeyLeft);
    EXPECT_EQ(sub.GetCursor(), 14);
    EXPECT_EQ(row(1), Shown("Группа 7"));

    Press(kKeyEnter);
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(CurrentId(), kModeTrend);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetNumber(), 15);
}

TEST_F(PopupsTest, CancellingASubmenuGoesBackToTheMenu) {
    NameTrendGroups(3);
    PressAll({kKeyMenu, kKeyDown, kKeyEnter});
    ASSERT_EQ(Flags(), kPopupMenu | kPopupSubMenu);
    Press(kKeyMenu);
    EXPECT_EQ(Flags(), kPopupMenu);
    EXPECT_EQ(g_displayManager.GetCurrentMode(), &Menu());
    EXPECT_EQ(Menu().GetCursor(), 1);
    // The submenu's area is the menu's and the mode's again.
    EXPECT_EQ(screen::PixelAt(300, 120), PaletteColour(kColourWorkArea));
    EXPECT_EQ(MainRow(2), Shown("Тренды"));
    // Key 11 in the submenu opens group 241, which the trend screen takes
    // back to its first group.
    PressAll({kKeyEnter, kKeySoft3});
    EXPECT_EQ(CurrentId(), kModeTrend);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetIndex(), 0);
}

TEST_F(PopupsTest, AMenuStartsOnTheEntryOfTheModeUnderIt) {
    g_displayManager.SwitchMode(kModeJournal, false, 0, 0);
    Press(kKeyMenu);
    EXPECT_EQ(Menu().GetCursor(), 7);  // item 8, the event archive
    Press(kKeyMenu);

    g_displayManager.ShowState();
    PressAll({kKeyMenu, kKeySoft2});
    EXPECT_EQ(Menu().GetKind(), kMenuMainPage2);
    EXPECT_EQ(Menu().GetCursor(), 1);  // item 12, the device state
    Press(kKeyMenu);

    // Inside configuration mode: the configuration menu over the alarm list.
    g_runStatus |= 0x08;
    g_displayManager.ShowAlarms();
    Press(kKeyMenu);
    EXPECT_EQ(Menu().GetKind(), kMenuConfiguration);
    EXPECT_EQ(Menu().GetCursor(), 10);  // item 11, current alarms
    Press(kKeyMenu);
    // The restricted menu of access level 3 starts on its second item
    // except over the input settings.
    g_configStatus |= 0x02;
    Press(kKeyMenu);
    EXPECT_EQ(Menu().GetKind(), kMenuRestricted);
    EXPECT_EQ(Menu().GetCursor(), 1);
    Press(kKeyMenu);
    g_displayManager.ShowInputSettings();
    Press(kKeyMenu);
    EXPECT_EQ(Menu().GetCursor(), 0);
}

TEST_F(PopupsTest, Key11HidesTheMenuAndKey12OnPage2OpensDiagnostics) {
    Press(kKeyMenu);
    Press(kKeySoft3);
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(CurrentId(), kModeTech);
    EXPECT_EQ(screen::PixelAt(kMenuX + 100, kMenuY + 60), PaletteColour(kColourWorkArea));
    PressAll({kKeyMenu, kKeySoft2, kKeySoft4});
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(CurrentId(), kModeDebug);
}

TEST_F(PopupsTest, AccessCodeDigitsStepAndWrap) {
    g_displayManager.OpenAccessCode();
    ASSERT_EQ(Flags(), kPopupAccess);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(AccessDigit(i), "0");
    Press(kKeyUp);
    EXPECT_EQ(AccessDigit(0), "1");
    PressAll({kKeyDown, kKeyDown});
    EXPECT_EQ(AccessDigit(0), "9");
    Press(kKeyLeft);  // from the first digit to the last
    EXPECT_EQ(g_displayManager.GetAccessPopup().GetCursor(), 7);
    PressAll({kKeyDown, kKeyDown, kKeyDown});
    EXPECT_EQ(AccessDigit(7), "7");
    Press(kKeyRight);
    EXPECT_EQ(g_displayManager.GetAccessPopup().GetCursor(), 0);
    EXPECT_EQ(g_displayManager.GetAccessPopup().GetDigit(0), 9);
    EXPECT_EQ(g_displayManager.GetAccessPopup().GetDigit(7), 7);
    int result = -1;
    const uint8_t* code = g_displayManager.GetAccessPopup().GetResult(result);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code[0], 0x09);  // digit 0 in the low nibble
    EXPECT_EQ(code[3], 0x70);  // digit 7 in the high nibble of byte 3

    // MENU cancels without a trace.
    Press(kKeyMenu);
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(CurrentId(), kModeTech);
    EXPECT_EQ(LastSystemEventObject(3), -1);
    EXPECT_EQ(g_annunciator.GetActive() & 0x08, 0u);
    // Opened again it starts from zeros.
    g_displayManager.OpenAccessCode();
    EXPECT_EQ(g_displayManager.GetAccessPopup().GetDigit(0), 0);
}

struct AccessCase {
    uint8_t codes[3];  // first digit of the codes of levels 1-3
    int typed;
    int level;  // 0: refused
};

class AccessLevelTest : public PopupsTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(AccessLevelTest, TheCodeGivesItsLevel) {
    const AccessCase& c = GetParam();
    for (int level = 1; level <= 3; ++level) SetAccessCode(level, c.codes[level - 1]);
    g_displayManager.OpenAccessCode();
    TypeCode(c.typed);
    if (c.level == 0) {
        EXPECT_EQ(Flags(), 0);
        EXPECT_EQ(g_runStatus & 0x08, 0);
        EXPECT_EQ(CurrentId(), kModeTech);
        EXPECT_EQ(LastSystemEventObject(3), 0);  // wrong code journalled
        EXPECT_NE(g_annunciator.GetActive() & 0x08, 0u);
        EXPECT_EQ(Trim(Read(207, 1, 26)), Shown("Неверный код доступа"));
        return;
    }
    EXPECT_NE(g_runStatus & 0x08, 0);
    EXPECT_EQ(LastSystemEventObject(2), c.level);
    EXPECT_EQ(g_configStatus & 0x03, c.level == 1 ? 0 : (c.level == 2 ? 1 : 2));
    EXPECT_EQ(Flags(), kPopupMenu);
    EXPECT_EQ(Menu().GetKind(), c.level == 3 ? kMenuRestricted : kMenuConfiguration);
    EXPECT_EQ(g_displayManager.GetMenu().GetParent()->GetModeId(), kModeInputSettings);
}

INSTANTIATE_TEST_SUITE_P(Levels, AccessLevelTest,
                         ::testing::Values(AccessCase{{1, 2, 3}, 1, 1}, AccessCase{{1, 2, 3}, 2, 2},
                                           AccessCase{{1, 2, 3}, 3, 3}, AccessCase{{1, 2, 3}, 4, 0},
                                           // Equal codes: the lower level wins.
                                           AccessCase{{5, 5, 3}, 5, 1},
                                           // Codes of zeros (as every image load leaves them).
                                           AccessCase{{0, 0, 0}, 0, 1}));

TEST_F(PopupsTest, EnteringConfigurationClearsTheWrongCodeAlarm) {
    SetAccessCode(1, 1);
    g_displayManager.OpenAccessCode();
    TypeCode(2);
    ASSERT_NE(g_annunciator.GetActive() & 0x08, 0u);
    g_displayManager.OpenAccessCode();
    TypeCode(1);
    EXPECT_EQ(g_annunciator.GetActive() & 0x08, 0u);
    EXPECT_NE(g_runStatus & 0x08, 0);
}

TEST_F(PopupsTest, ClockFieldsStepWithoutCarryAndAreRepaired) {
    // The fixture's clock: 31 March 2026, 10:20:30.
    g_displayManager.OpenTimeEdit();
    ASSERT_EQ(Flags(), kPopupClock);
    const CTimeEditPopup& popup = g_displayManager.GetClockPopup();
    auto edited = [&] { return popup.GetEdited(); };
    EXPECT_EQ(Read(popup.GetX() + 10, popup.GetY() + 18, 2, 1), "31");
    EXPECT_EQ(Read(popup.GetX() + 78, popup.GetY() + 18, 2, 1), "10");

    PressAll({kKeyRight, kKeyUp});  // month: 31 April becomes 30 April
    EXPECT_EQ(edited().GetMonth(), 3);
    EXPECT_EQ(edited().GetDay(), 30);
    EXPECT_EQ(Read(popup.GetX() + 10, popup.GetY() + 18, 2, 1), "30");
    PressAll({kKeyLeft, kKeyUp});  // day 30 of April wraps to 1, no carry
    EXPECT_EQ(edited().GetDay(), 1);
    EXPECT_EQ(edited().GetMonth(), 3);

    PressAll({kKeyRight, kKeyRight});  // the year
    for (int i = 0; i < 25; ++i) Press(kKeyDown);
    EXPECT_EQ(edited().GetYear(), 2007);  // never below 2007
    EXPECT_EQ(Read(popup.GetX() + 54, popup.GetY() + 18, 2, 1), "07");

    PressAll({kKeyLeft, kKeyLeft, kKeyLeft});  // from the day back to the second
    EXPECT_EQ(popup.GetCursor(), 5);
    PressAll({kKeyUp, kKeyDown, kKeyDown});
    EXPECT_EQ(edited().GetSecond(), 29);
    PressAll({kKeyRight, kKeyDown});  // day: 1 back to the month's last, no carry
    EXPECT_EQ(edited().GetDay(), 30);
    EXPECT_EQ(edited().GetMonth(), 3);

    // MENU closes it without setting the clock.
    Press(kKeyMenu);
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(g_now.GetYear(), 2026);
    EXPECT_EQ(LastSystemEventObject(5), -1);
}

TEST_F(PopupsTest, ClockEntryOfTheMenuSetsTheClock) {
    // Page 2, item 14.
    PressAll({kKeyMenu, kKeySoft2, kKeyDown, kKeyDown, kKeyDown, kKeyEnter});
    ASSERT_EQ(Flags(), kPopupClock);
    EXPECT_EQ(screen::PixelAt(kMenuX + 100, kMenuY + 60), PaletteColour(kColourWorkArea));  // the menu is gone
    PressAll({kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyUp, kKeyUp});  // minute + 2
    Press(kKeyEnter);
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(CurrentId(), kModeTech);
    EXPECT_EQ(g_now.GetMinute(), 22);
    EXPECT_EQ(g_now.GetHour(), 10);
    EXPECT_EQ(g_now.GetDay(), 31);
    EXPECT_EQ(LastSystemEventObject(5), 0);
    DrawNow();
    EXPECT_EQ(Read(541 + 8 * 6, 1, 8), "10:22:30");
}

TEST_F(PopupsTest, APopupClosesAfter30SecondsWithoutAKey) {
    Press(kKeyMenu);
    Pass(298);  // 29.9 s since the key
    EXPECT_EQ(Flags(), kPopupMenu);
    Pass(2);  // 30.1 s: not yet more than 30
    EXPECT_EQ(Flags(), kPopupMenu);
    Pass(10);
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(CurrentId(), kModeTech);

    // A wrong code left in the access popup is not taken as typed.
    SetAccessCode(1, 1);
    g_displayManager.OpenAccessCode();
    Press(kKeyUp);
    Press(kKeyUp);
    Pass(320);
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(LastSystemEventObject(3), -1);
    EXPECT_EQ(g_runStatus & 0x08, 0);
}

}  // namespace
