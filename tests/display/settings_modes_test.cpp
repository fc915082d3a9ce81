// The settings modes on the running display of the built-in device: object
// stepping with its walks and jumps, the output-condition clear, the loop
// and cycle-program stepping, and the I/O check page.
#include <cstring>

#include <gtest/gtest.h>

#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/pulse_outputs.h"
#include "core/startup.h"
#include "display/display_manager.h"
#include "display/input_settings_screens.h"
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

TEST_F(SettingsModeTest, ModesWithoutScreensOfTheirOwnStillStep) {
    Show(kModeEvalSettings, 23);
    EXPECT_EQ(Prog().GetScreen()->GetItemCount(), 0);
    EXPECT_EQ(Prog().GetScreen()->GetCurrentRow(), 255);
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
    EXPECT_EQ(Read(35, 24, 9, 1), Shown("Модуль 09"));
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

}  // namespace
