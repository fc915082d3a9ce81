// The loop settings screen: its three tables against the loop records, the
// rows by the loop's role and its activity rules, the access levels, the
// output-kind normalisation, and a loop edited on the running display until
// the configuration is left and the change acts.
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/pulse_outputs.h"
#include "core/status_bytes.h"
#include "display/display_manager.h"
#include "display/loop_settings_screens.h"
#include "display/settings_modes.h"
#include "tests/support/settings_screen_fixture.h"

namespace {

// Offset of a field that a main loop's record adds.
template <class T>
unsigned MainOffset(T MainLoopConfig::*field) {
    static const MainLoopConfig c{};
    return static_cast<unsigned>(reinterpret_cast<const uint8_t*>(&(c.*field)) - reinterpret_cast<const uint8_t*>(&c));
}

#define LOOP(field) static_cast<unsigned>(offsetof(LoopConfig, field))

std::vector<ExpectedField> CommonFields(bool auxiliary) {
    const unsigned flags = LOOP(flags);
    const unsigned remote = LOOP(remoteOptions);
    const unsigned setpoint = LOOP(setpointOptions);
    return {
        {2, kRowCheckBox, flags, 0x10, 0},
        {4, kRowCheckBox, flags, 0x01, 0},
        {6, kRowCheckBox, remote, 0x04, 0},
        {8, kRowCheckBox, flags, 0x80, 0},
        {10, kRowCheckBox, remote, 0x01, 0},
        {12, kRowCheckBox, remote, 0x10, 0},
        {17, kRowMenu, flags, 0x04, 3},
        {19, kRowMenu, flags, 0x08, 3},
        {21, kRowRoller, flags, 0x60, 2},
        {23, kRowChannel, LOOP(pvChannel), 1, 3},
        {25, kRowRoller, LOOP(filterTime), 0xFF, 25},
        {28, kRowMenu, setpoint, 0x38, 7},
        {30, kRowRoller, LOOP(minPulse), 0xFF, 3},
        {32, kRowMenu, setpoint, 0x03, auxiliary ? 4 : 5},
        {34, kRowChannel, LOOP(remoteSource), 0, 3},
        {36, kRowFloat, LOOP(outputLow), 0, 4},
        {38, kRowFloat, LOOP(outputHigh), 0, 4},
        {40, kRowCheckBox, remote, 0x02, 0},
        {42, kRowFloat, LOOP(setpointLow), 0, 7},
        {44, kRowFloat, LOOP(setpointHigh), 0, 7},
        {46, kRowChannel, LOOP(outputNumber), 1, 11},
        {48, kRowRoller, LOOP(outputSpan), 0xFF, 198},
        {50, kRowRoller, LOOP(outputZero), 0xFF, 198},
        {52, kRowMenu, LOOP(trendPeriodCode), 0xFF, 9},
        {54, kRowChannel, LOOP(outputNumber), 1, 14},
        {56, kRowChannel, LOOP(lessOutput), 1, 14},
        {58, kRowChannel, LOOP(positionChannel), 1, 3},
        {60, kRowRoller, LOOP(minPulse), 0xFF, 100},
        {63, kRowRoller, LOOP(maxPulse), 0xFF, 100},
        {66, kRowChannel, LOOP(thirdOutput), 1, 14},
        {68, kRowRoller, LOOP(thirdPulseLength), 0xFF, 255},
        {71, kRowChannel, LOOP(upperLimitSwitch), 1, 12},
        {73, kRowChannel, LOOP(lowerLimitSwitch), 1, 12},
        {75, kRowFloat, LOOP(pulsesPerHour), 0, 4},
        {79, kRowMenu, setpoint, 0x04, 3},
        {81, kRowRoller, LOOP(travelTime), 0xFF, 255},
        {86, kRowFloat, LOOP(gain), 1, 6},
        {88, kRowFloat, LOOP(proportional), 0, 5},
        {90, kRowFloat, LOOP(integral), 0, 5},
        {93, kRowFloat, LOOP(derivative), 1, 5},
        {95, kRowMenu, LOOP(parameterSet), 0x01, 3},
        {98, kRowFloat, LOOP(gain) + 4, 1, 6},
        {100, kRowFloat, LOOP(proportional) + 4, 0, 5},
        {102, kRowFloat, LOOP(integral) + 4, 0, 5},
        {105, kRowFloat, LOOP(derivative) + 4, 1, 5},
    };
}

std::vector<ExpectedField> CascadeFields() {
    return {
        {107, kRowFloat, LOOP(outputLow), 0, 4},
        {108, kRowFloat, LOOP(outputHigh), 0, 4},
        {109, kRowChannel, LOOP(pvChannel), 1, 3},
        {110, kRowRoller, LOOP(filterTime), 0xFF, 25},
        {111, kRowMenu, LOOP(setpointOptions), 0x38, 7},
        {112, kRowCheckBox, LOOP(remoteOptions), 0x02, 0},
        {113, kRowFloat, LOOP(setpointLow), 0, 7},
        {114, kRowFloat, LOOP(setpointHigh), 0, 7},
        {115, kRowRoller, LOOP(minPulse), 0xFF, 3},
        {116, kRowMenu, LOOP(parameterSet), 0x01, 3},
        {117, kRowFloat, LOOP(gain), 1, 6},
        {118, kRowFloat, LOOP(proportional), 0, 5},
        {119, kRowFloat, LOOP(integral), 0, 5},
        {120, kRowFloat, LOOP(gain) + 4, 1, 6},
        {121, kRowFloat, LOOP(proportional) + 4, 0, 5},
        {122, kRowFloat, LOOP(integral) + 4, 0, 5},
    };
}

std::vector<ExpectedField> MainFields() {
    return {
        {107, kRowMenu, MainOffset(&MainLoopConfig::nonlinearMode), 0xFF, 5},
        {110, kRowFloat, MainOffset(&MainLoopConfig::errorThreshold1), 0, 5},
        {111, kRowFloat, MainOffset(&MainLoopConfig::errorThreshold2), 0, 5},
        {112, kRowFloat, MainOffset(&MainLoopConfig::negativeErrorGain), 1, 6},
        {113, kRowFloat, MainOffset(&MainLoopConfig::altProportional), 0, 5},
        {114, kRowFloat, MainOffset(&MainLoopConfig::altIntegral), 0, 5},
        {126, kRowChannel, LOOP(remoteSource), 0, 3},
        {128, kRowMenu, LOOP(remoteOptions), 0x08, 3},
        {130, kRowChannel, LOOP(pvChannel), 1, 3},
        {132, kRowMenu, LOOP(setpointOptions), 0x38, 7},
        {134, kRowCheckBox, LOOP(remoteOptions), 0x02, 0},
        {136, kRowFloat, LOOP(setpointLow), 0, 7},
        {138, kRowFloat, LOOP(setpointHigh), 0, 7},
    };
}

#undef LOOP

std::vector<ExpectedField> Join(std::vector<ExpectedField> a, const std::vector<ExpectedField>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(LoopSettingsTablesTest, EveryRowOfEveryKindEditsItsRecord) {
    constexpr unsigned kMain = sizeof(MainLoopConfig);
    constexpr unsigned kAux = sizeof(LoopConfig);
    CheckRowTable(
        "auxiliary", 107, [](int r) { return GetLoopRow(CProgControl::kAuxiliary, r); }, [](int) { return kAux; },
        CommonFields(true));
    CheckRowTable(
        "cascade", 148, [](int r) { return GetLoopRow(CProgControl::kCascadeMain, r); },
        [](int r) { return r < 107 ? kMain : kAux; }, Join(CommonFields(false), CascadeFields()));
    CheckRowTable(
        "main", 139, [](int r) { return GetLoopRow(CProgControl::kMain, r); },
        [](int r) { return r <= 127 ? kMain : kAux; }, Join(CommonFields(false), MainFields()));
}

// ---------------------------------------------------------------------------
// On the running display

class LoopSettingsTest : public SettingsScreenFixture {
protected:
    void Open(int loop, int level = 1) {
        OpenMode(kModeLoopSettings, loop, level);
        ASSERT_EQ(Current().GetIndex(), loop);
        ASSERT_TRUE(ScreenIs<CProgControl>());
    }
    using SettingsScreenFixture::Open;
    static CProgControl& Loop() { return *static_cast<CProgControl*>(&Screen()); }
    static void SetSlot3(uint8_t type) {
        g_hardwareConfig.slotTypes[3] = type;
        g_hardwareWorkingCopy.slotTypes[3] = type;
    }
};

TEST_F(LoopSettingsTest, RowsByTheLoopsRoleInItsPair) {
    // Loop 1 is the auxiliary loop of loop 0, loop 2 the main loop of a
    // cascade, loop 0 a main loop without.
    struct Case {
        int loop, kind, rows;
    };
    for (const Case& c : {Case{1, CProgControl::kAuxiliary, 107}, Case{2, CProgControl::kCascadeMain, 148},
                          Case{0, CProgControl::kMain, 139}}) {
        Open(c.loop);
        EXPECT_EQ(Loop().GetLoopKind(), c.kind) << c.loop;
        EXPECT_EQ(Screen().GetItemCount(), c.rows) << c.loop;
        const int sourceOptions = Screen().GetItem(32)->count - 1;
        EXPECT_EQ(sourceOptions, c.kind == CProgControl::kAuxiliary ? 3 : 4) << c.loop;
        // The cascade box and the input setpoint only on a main loop.
        EXPECT_EQ(Screen().IsItemVisible(4), c.kind != CProgControl::kAuxiliary) << c.loop;
        EXPECT_EQ(Screen().IsItemVisible(6), c.kind == CProgControl::kMain) << c.loop;
        LeaveConfiguration();
    }
    // The cascade's rows from 107 are the outer loop's (loop 3) own.
    Open(2);
    SetFloatRow(117, " 2.500");
    EXPECT_FLOAT_EQ(g_auxLoopConfigs[1].GetGain(0), 2.5f);
    EXPECT_FLOAT_EQ(g_mainLoopConfigs[1].GetGain(0), 1.0f);
}

TEST_F(LoopSettingsTest, ALoopMirroringAnotherDeviceHasNoRegulationRows) {
    g_mainLoopConfigs[0].pvChannel = 213 + 1;  // a network channel
    Open(0);
    for (int r : {5, 8, 12, 17, 21, 25, 32, 46, 50, 53, 86, 105, 107, 110, 126}) EXPECT_FALSE(Screen().IsItemVisible(r)) << r;
    EXPECT_TRUE(Screen().IsItemVisible(29));  // the index of the remote loop
    EXPECT_TRUE(Screen().IsItemVisible(33));  // the source channel while the loop is on
    Open(2, true);
    EXPECT_FALSE(Screen().IsItemVisible(33));
    LeaveConfiguration();
    // A loop with its PV on a channel here hides the remote index instead.
    g_mainLoopConfigs[0].pvChannel = 1;
    g_mainLoopConfigs[0].flags |= 0x10;
    Open(0);
    EXPECT_FALSE(Screen().IsItemVisible(29));
    EXPECT_TRUE(Screen().IsItemVisible(86));
}

TEST_F(LoopSettingsTest, ActivityFollowsTheSetpointSourceAndTheNonlinearMode) {
    Open(0);
    // Remote allowed from Manual only with a source of the setpoint.
    EXPECT_FALSE(Screen().IsItemVisible(10));
    ChooseOption(32, 2);  // a channel
    EXPECT_EQ(g_mainLoopConfigs[0].GetSetpointSourceKind(), 1);
    EXPECT_TRUE(Screen().IsItemVisible(10));
    // A cycle-controlled loop takes no source channel.
    EXPECT_TRUE(Screen().IsItemVisible(34));
    ChooseOption(32, 3);
    EXPECT_FALSE(Screen().IsItemVisible(34));
    ChooseOption(32, 1);
    // The non-linear rows: thresholds and the alternative values in modes
    // 1 and 2, the negative-error gain in mode 3.
    for (int r : {110, 112, 113}) EXPECT_FALSE(Screen().IsItemVisible(r)) << r;
    ChooseOption(107, 2);
    EXPECT_EQ(g_mainLoopConfigs[0].GetNonlinearModeField(), 1);
    for (int r : {110, 111, 113, 114}) EXPECT_TRUE(Screen().IsItemVisible(r)) << r;
    EXPECT_FALSE(Screen().IsItemVisible(112));
    ChooseOption(107, 4);
    EXPECT_TRUE(Screen().IsItemVisible(112));
    EXPECT_TRUE(Screen().IsItemVisible(118));
    EXPECT_FALSE(Screen().IsItemVisible(110));
    // The auxiliary loop's rows only with a remote setpoint from an input.
    EXPECT_FALSE(Screen().IsItemVisible(130));
    Open(6, true);
    EXPECT_TRUE(Screen().IsItemVisible(126));
    EXPECT_FALSE(Screen().IsItemVisible(130));  // 129-130 only with an evaluated source
    EXPECT_TRUE(Screen().IsItemVisible(132));
}

TEST_F(LoopSettingsTest, TheAccessLevelsSelectTheirRowsOnly) {
    Open(0, 2);
    // The tuning rows that are active (no derivative action, no discrete
    // outputs, non-linear mode off).
    EXPECT_EQ(SelectableRows(), (std::set<int>{86, 88, 90, 95, 98, 100, 102}));
    g_mainLoopConfigs[0].nonlinearMode = 1;
    EXPECT_EQ(SelectableRows(), (std::set<int>{86, 88, 90, 95, 98, 100, 102, 110, 111, 113, 114}));
    LeaveConfiguration();
    Open(0, 3);
    EXPECT_EQ(SelectableRows(), (std::set<int>{36, 38}));
}

TEST_F(LoopSettingsTest, TheOutputKindFollowsTheHardware) {
    // No current output: every loop has discrete outputs.
    SetSlot3(0);
    Open(0);
    EXPECT_TRUE(g_mainLoopConfigs[0].HasDiscreteOutputs());
    EXPECT_EQ(g_configStatus & kConfigChanged, 0);
    LeaveConfiguration();
    // With both kinds fitted a step controller that gives up its discrete
    // outputs becomes a direct loop at once.
    SetSlot3(4);
    Open(6);
    ASSERT_EQ(g_mainLoopConfigs[3].GetOutputKind(), LoopConfig::kStep);
    ChooseOption(17, 1);
    EXPECT_FALSE(g_mainLoopConfigs[3].HasDiscreteOutputs());
    EXPECT_EQ(g_mainLoopConfigs[3].GetOutputKind(), LoopConfig::kDirect);
    LeaveConfiguration();
    g_mainLoopConfigs[3].flags = static_cast<uint8_t>((g_mainLoopConfigs[3].flags & ~0x60) | 0x04);
    // Current outputs but no pulse-width output: none has, and a step
    // controller becomes a direct one.
    for (unsigned o = 0; o < 4; ++o) g_outputConfigs[o].typeBits = 0;
    Open(6);
    EXPECT_FALSE(g_mainLoopConfigs[3].HasDiscreteOutputs());
    EXPECT_EQ(g_mainLoopConfigs[3].GetOutputKind(), LoopConfig::kDirect);
    EXPECT_EQ(g_configStatus & kConfigChanged, 0);
    // The kind steps between direct and reverse only.
    StepRow(21, 1);
    EXPECT_EQ(g_mainLoopConfigs[3].GetOutputKind(), LoopConfig::kReverse);
    StepRow(21, 1, false);
    StepRow(21, 1, false);
    EXPECT_EQ(g_mainLoopConfigs[3].GetOutputKind(), LoopConfig::kDirect);
}

TEST_F(LoopSettingsTest, RowsStoreIntoTheLoopsRecord) {
    Open(0);
    ChooseOption(52, 4);  // trend period code 3
    EXPECT_EQ(g_mainLoopConfigs[0].GetTrendPeriodCode(), 3);
    Open(40, true);
    EXPECT_TRUE(g_mainLoopConfigs[0].HasOwnSetpointLimits());
    SetFloatRow(42, "10.0000");
    EXPECT_FLOAT_EQ(g_mainLoopConfigs[0].GetSetpointLow(), 10.0f);
    StepRow(23, 1);  // the PV: 01.01 up to 01.02
    EXPECT_EQ(g_mainLoopConfigs[0].GetPvChannelField(), 2);
    StepRow(48, 3);  // span correction 99 up by three
    EXPECT_EQ(g_mainLoopConfigs[0].GetOutputSpan(), 102);
    const DialogItemDesc* span = Screen().GetItem(48);
    EXPECT_EQ(Read(span->GetX(), span->GetY(), 3, 1), "+03");
    ChooseOption(107, 2);  // a non-linear mode: its rows are the main record's own
    SetFloatRow(110, "1.500");
    EXPECT_FLOAT_EQ(g_mainLoopConfigs[0].GetErrorThreshold1(), 1.5f);
}

TEST_F(LoopSettingsTest, ACurrentOutputChosenOnTheScreenIsDrivenAfterTheApply) {
    ASSERT_TRUE(g_analogOutputs[0].HasLoopSource());
    Open(0);
    // Current output 1 up to 5: 2 and 4 are free, 3 follows a channel.
    StepRow(46, 3);
    EXPECT_EQ(g_mainLoopConfigs[0].outputNumber, 5);
    LeaveConfiguration();
    EXPECT_TRUE(g_analogOutputs[4].HasLoopSource());
    EXPECT_FALSE(g_analogOutputs[0].HasLoopSource());
    GetLoop(0)->SetOutput(50.0f);
    Passes(1);
    EXPECT_NEAR(g_analogOutputs[4].GetCurrent(), 12.0, 1e-3);
}

TEST_F(LoopSettingsTest, LoopRecordsOfAnyBytesDrawAndEditWithinBounds) {
    RecordNoise noise(4242);
    for (int pattern = 0; pattern < 3; ++pattern) {
        SCOPED_TRACE(pattern);
        ResetBetweenCases();
        noise.Fill(&g_mainLoopConfigs[0], sizeof(MainLoopConfig), pattern);
        noise.Fill(&g_auxLoopConfigs[0], sizeof(LoopConfig), pattern);
        // Main loop 0 as each of its kinds; its auxiliary loop shown when it has a screen.
        g_mainLoopConfigs[0].flags = static_cast<uint8_t>((g_mainLoopConfigs[0].flags & ~0x03) | (pattern == 1 ? 1 : 0));
        OpenMode(kModeLoopSettings, 0);
        OpenEveryRow();
        LeaveConfiguration();
        OpenMode(kModeLoopSettings, 1);
        OpenEveryRow();
        LeaveConfiguration();
    }
}

}  // namespace
