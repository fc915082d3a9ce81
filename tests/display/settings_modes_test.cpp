// The settings modes on the running display of the built-in device: object
// stepping with its walks and jumps, the output-condition clear, the loop
// and cycle-program stepping, and the I/O check page.
#include <cstring>

#include <gtest/gtest.h>

#include "core/config_records.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/control_loops.h"
#include "core/pulse_outputs.h"
#include "core/startup.h"
#include "display/display_manager.h"
#include "display/archive_settings_screens.h"
#include "display/common_settings_screen.h"
#include "display/cycle_settings_screen.h"
#include "display/evaluated_settings_screens.h"
#include "display/group_settings_screens.h"
#include "display/input_settings_screens.h"
#include "display/loop_settings_screens.h"
#include "display/menus.h"
#include "display/network_settings_screens.h"
#include "display/output_settings_screens.h"
#include "display/popups.h"
#include "display/settings_modes.h"
#include "tests/support/display_fixture.h"

namespace {

class SettingsModeTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        g_displayManager.EnterConfiguration(1);
        Press(kKeyMenu);  // the configuration menu closes over the input settings
        ASSERT_EQ(g_displayManager.GetPopupFlags(), 0);
    }
    static CShowMode* Current() { return g_displayManager.GetCurrentMode(); }
    static CProgMode& Prog() { return *static_cast<CProgMode*>(Current()); }
    static void Show(int id, int index) { g_displayManager.SwitchMode(id, true, index, 0); }
};

TEST_F(SettingsModeTest, TheInputModeStartsOnChannelZeroSelectedOnItsFirstRow) {
    ASSERT_EQ(Current()->GetModeId(), kModeInputSettings);
    EXPECT_EQ(Current()->GetIndex(), 0);
    EXPECT_NE(dynamic_cast<CInpCScreen*>(Prog().GetScreen()), nullptr);
    EXPECT_EQ(Prog().GetScreen()->GetCurrentRow(), 3);
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Настройка прибора"));
    EXPECT_EQ(Read(155, 24, 5, 1), "01.01");
}

TEST_F(SettingsModeTest, InputStepsWrapRoundTheConfiguredChannels) {
    // The last typed input of the built-in device is 14.12 (187), a discrete one.
    Show(kModeInputSettings, 187);
    EXPECT_EQ(Current()->GetIndex(), 187);
    Press(kKeySoft3);
    EXPECT_EQ(Current()->GetIndex(), 0);
    Press(kKeySoft2);
    EXPECT_EQ(Current()->GetIndex(), 187);
    EXPECT_NE(dynamic_cast<CInpDScreen*>(Prog().GetScreen()), nullptr);
    // Channels 01.09-01.16 of the current board have no type: stepped over.
    Show(kModeInputSettings, 7);
    Press(kKeySoft3);
    EXPECT_EQ(Current()->GetIndex(), 16);
    // Entering a channel without a type validates it to the next typed one.
    Show(kModeInputSettings, 10);
    EXPECT_EQ(Current()->GetIndex(), 16);
}

TEST_F(SettingsModeTest, TheModuleJumpGoesToTheFirstInputOfTheNextModule) {
    Show(kModeInputSettings, 3);
    Press(kKeySoft1);
    EXPECT_EQ(Current()->GetIndex(), 16);  // 02.01
    Press(kKeySoft1);
    EXPECT_EQ(Current()->GetIndex(), 48);  // 04.01: the unfitted group 3 (board 0) has no typed input
}

TEST_F(SettingsModeTest, HoldingContextKeyFourClearsTheOutputConditionsOnce) {
    Show(kModeOutputSettings, 8);
    OutputConfig& c = g_outputConfigs[8];
    ASSERT_FALSE(c.onMasks[0].IsEmpty());
    const uint8_t options = c.options;
    g_configStatus &= static_cast<uint8_t>(~0x40);
    KeyDown(kKeySoft4);
    Pass(25);
    EXPECT_FALSE(c.onMasks[0].IsEmpty());  // not yet 3 s
    Pass(10);
    EXPECT_TRUE(c.onMasks[0].IsEmpty());
    EXPECT_TRUE(c.offMasks[1].IsEmpty());
    EXPECT_EQ(c.options, options);  // the head stays
    EXPECT_NE(g_configStatus & 0x40, 0);
    c.onMasks[0].Set(3);
    Pass(20);  // still held: once per hold
    EXPECT_FALSE(c.onMasks[0].IsEmpty());
    KeyUp();
    Pass();
    // A short press does nothing.
    Press(kKeySoft4);
    EXPECT_FALSE(c.onMasks[0].IsEmpty());
}

TEST_F(SettingsModeTest, TheOutputJumpStepsModulesAndWrapsFromTheLast) {
    Show(kModeOutputSettings, 0);
    for (int expected : {5, 15, 25, 35, 55}) {
        Press(kKeySoft1);
        EXPECT_EQ(Current()->GetIndex(), expected);
    }
    Show(kModeOutputSettings, 120);  // module 8 (W9)
    Press(kKeySoft1);
    EXPECT_EQ(Current()->GetIndex(), 0);
    EXPECT_EQ(GetOutputModuleIndex(4), 0);
    EXPECT_EQ(GetOutputModuleIndex(34), 3);
    EXPECT_EQ(GetOutputModuleIndex(134), 8);
}

TEST_F(SettingsModeTest, LoopStepsPassOverLoopsWithoutAScreenOfTheirOwn) {
    // Loop 3 is the cascade outer loop of loop 2 in the built-in device.
    ASSERT_TRUE(IsCascadeOuterLoop(3));
    Show(kModeLoopSettings, 2);
    Press(kKeySoft3);
    EXPECT_EQ(Current()->GetIndex(), 4);
    Press(kKeySoft2);
    EXPECT_EQ(Current()->GetIndex(), 2);
    Show(kModeLoopSettings, 3);  // validated to the next shown loop
    EXPECT_EQ(Current()->GetIndex(), 4);
    Show(kModeLoopSettings, 7);
    Press(kKeySoft3);
    EXPECT_EQ(Current()->GetIndex(), 0);
}

TEST_F(SettingsModeTest, ModesStepThroughTheirObjectsAndWrap) {
    Show(kModeEvalSettings, 23);
    Press(kKeySoft3);
    EXPECT_EQ(Current()->GetIndex(), 0);
    Show(kModeCommonSettings, 0);
    Press(kKeySoft3);  // one object: nothing to step
    EXPECT_EQ(Current()->GetIndex(), 0);
    g_commonConfig.SetTrendGroupCount(3);
    Show(kModeTrendGroupSettings, 2);
    Press(kKeySoft3);
    EXPECT_EQ(Current()->GetIndex(), 0);
    Press(kKeyMenu);  // MENU opens the configuration menu
    EXPECT_EQ(g_displayManager.GetMenu().GetKind(), kMenuConfiguration);
}

template <class T>
bool ScreenIsA(CProgScreen* s) {
    return dynamic_cast<T*>(s) != nullptr;
}

// Each entry of the configuration menu, and of its two submenus, opens its
// mode on a screen of its own with rows to edit.
TEST_F(SettingsModeTest, EveryEntryOfTheConfigurationMenuOpensItsScreen) {
    struct Entry {
        int item;     // 0-based entry of the configuration menu
        int subItem;  // 0-based entry of its submenu, -1 none
        int mode;
        bool (*isScreen)(CProgScreen*);
    };
    const Entry entries[] = {
        {0, 0, kModeInputSettings, ScreenIsA<CInpEmptyScreen>},
        {0, 1, kModeEvalSettings, ScreenIsA<CCntScreen>},
        {0, 2, kModeOutputSettings, ScreenIsA<CProgOutScr>},
        {0, 3, kModeAnalogOutSettings, ScreenIsA<CProgAnalogOutScr>},
        {0, 4, kModeExtChanSettings, ScreenIsA<CProgOuterChannelScr>},
        {1, -1, kModeTimerSettings, ScreenIsA<CProgTimerScr>},
        {2, -1, kModeArchiveSettings, ScreenIsA<CProgTrendScr>},
        {3, -1, kModeLoopSettings, ScreenIsA<CProgControl>},
        {4, -1, kModeCycleSettings, ScreenIsA<CProgCycleScr>},
        {5, -1, kModeNetSettings, ScreenIsA<CProgNetScr>},
        {6, -1, kModeNetParsSettings, ScreenIsA<CProgNetParScr>},
        {7, -1, kModeCommonSettings, ScreenIsA<CProgCommonScr>},
        {8, 0, kModeTrendGroupSettings, ScreenIsA<CProgInterTrendScr>},
        {8, 1, kModeBarGroupSettings, ScreenIsA<CProgInterBarScr>},
        {8, 2, kModeGridSettings, ScreenIsA<CProgInterAnalogScr>},
    };
    const auto moveTo = [this](const CMenuPopup& menu, int item) {
        for (int tries = 0; tries < 16 && menu.GetCursor() != item; ++tries)
            Press(menu.GetCursor() < item ? kKeyDown : kKeyUp);
        ASSERT_EQ(menu.GetCursor(), item);
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.mode);
        Press(kKeyMenu);
        ASSERT_EQ(g_displayManager.GetMenu().GetKind(), kMenuConfiguration);
        moveTo(g_displayManager.GetMenu(), e.item);
        Press(kKeyEnter);
        if (e.subItem >= 0) {
            ASSERT_NE(g_displayManager.GetPopupFlags() & kPopupSubMenu, 0);
            moveTo(g_displayManager.GetSubMenu(), e.subItem);
            Press(kKeyEnter);
        }
        ASSERT_EQ(g_displayManager.GetPopupFlags(), 0);
        ASSERT_EQ(Current()->GetModeId(), e.mode);
        CProgScreen* screen = Prog().GetScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(e.isScreen(screen));
        EXPECT_GT(screen->GetItemCount(), 2);
        EXPECT_NE(screen->GetCurrentRow(), 255);
    }
}

TEST_F(SettingsModeTest, CycleParticipantsStepOnlyOnADefinedProgram) {
    g_cyclePrograms[1].flags = 0x01;
    g_cyclePrograms[2].flags = 0x00;
    Show(kModeCycleSettings, 1);
    Press(kKeySoft3);
    EXPECT_EQ(g_cycleParticipantIndex, 11);  // back from 0 wraps
    Press(kKeySoft4);
    Press(kKeySoft4);
    EXPECT_EQ(g_cycleParticipantIndex, 1);
    Press(kKeySoft2);  // the next program: participant 0
    EXPECT_EQ(Current()->GetIndex(), 2);
    EXPECT_EQ(g_cycleParticipantIndex, 0);
    Press(kKeySoft4);
    EXPECT_EQ(g_cycleParticipantIndex, 0);  // program 2 is not defined
    Press(kKeySoft1);
    EXPECT_EQ(Current()->GetIndex(), 1);
}

TEST_F(SettingsModeTest, TheCheckPageTestsCurrentsOnlyOnACurrentOutputGroup) {
    Show(kModeCheck, 0);
    ASSERT_EQ(Current()->GetModeId(), kModeCheck);
    EXPECT_EQ(Read(35, 24, 9, 1), Shown("Модуль 20"));  // the built-in current-input board
    EXPECT_EQ(Read(43, 80, 5, 1), "01.01");
    Press(kKeySoft1);  // no current outputs here
    EXPECT_EQ(g_outputTestStep, 0);
    EXPECT_EQ(Current()->GetSoftKeyLabel(3), nullptr);

    g_hardwareWorkingCopy.slotTypes[3] = 4;  // a current-output module
    Press(kKeySoft3);
    EXPECT_EQ(Current()->GetIndex(), 1);
    Show(kModeCheck, 9);
    EXPECT_NE(Current()->GetSoftKeyLabel(3), nullptr);
    EXPECT_EQ(Read(35, 24, 9, 1), Shown("Модуль V1"));
    DrawNow();
    EXPECT_FLOAT_EQ(g_analogOutputs[0].GetCurrent(), 4.0f);
    Press(kKeySoft1);
    EXPECT_EQ(g_outputTestStep, 1);
    EXPECT_FLOAT_EQ(g_analogOutputs[0].GetCurrent(), 12.0f);
    EXPECT_EQ(Read(323, 80, 5, 1), " 12.0");
    Press(kKeySoft1);
    Press(kKeySoft1);
    EXPECT_EQ(g_outputTestStep, 0);
    // Forward from group 9 wraps round to the first checkable group.
    Press(kKeySoft3);
    EXPECT_EQ(Current()->GetIndex(), 0);
    // The test currents are sent only while the page is shown.
    Press(kKeySoft1);
    g_outputTestStep = 2;
    SetCurrentOutputTestStep(2);
    Press(kKeyMenu);
    PressAll({kKeyDown, kKeyEnter});
    EXPECT_NE(Current()->GetModeId(), kModeCheck);
    EXPECT_FALSE(g_displayManager.IsCheckModeShown());
}

TEST_F(SettingsModeTest, TheCheckPageValueLeavesNoFaultMarkBehind) {
    Show(kModeCheck, 0);
    ASSERT_EQ(Current()->GetModeId(), kModeCheck);
    CAbstractInput* input = GetInputObject(CChannelRef(0, 0));
    ASSERT_NE(input, nullptr);
    const uint32_t status = input->GetStatusFlags();
    input->SetStatusBits(kStatusSensorFault);
    Current()->Refresh(false);
    EXPECT_EQ(Read(323, 80, 7, 1), "*******");
    input->SetStatusFlags(status & ~kStatusFaultMask);
    Current()->Refresh(false);
    // The value takes six cells; the seventh is blank again.
    const std::string shown = Read(323, 80, 7, 1);
    EXPECT_EQ(shown.find('*'), std::string::npos) << shown;
    EXPECT_EQ(shown.back(), ' ') << shown;
    EXPECT_NE(shown.find('.'), std::string::npos) << shown;
}

TEST_F(SettingsModeTest, CheckGroupSearchTestsTheGivenGroupUnlessSteppingBackOrForward) {
    // Group 0 holds a module; the search from it finds it for any direction
    // but back and forward.
    for (int direction : {0, 3, 4}) EXPECT_EQ(FindCheckTarget(0, direction), 0) << direction;
    EXPECT_NE(FindCheckTarget(0, 2), 0);
    EXPECT_NE(FindCheckTarget(0, 1), 0);
}

}  // namespace
