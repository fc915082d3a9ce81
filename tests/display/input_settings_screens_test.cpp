// The input settings screens: their tables against the records they edit,
// the row counts and row choices by input type, the access levels, and
// every kind of input edited on the running display, the configuration left
// and the change seen in the input's behaviour.
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/channel_ref.h"
#include "core/config_image.h"
#include "core/config_records.h"
#include "core/general_settings.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/scan_cycle.h"
#include "core/startup.h"
#include "display/display_manager.h"
#include "display/input_settings_screens.h"
#include "display/settings_modes.h"
#include "tests/support/settings_screen_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// The tables

TEST(InputScreenTablesTest, EveryRowStaysInsideItsRecordAndField) {
    int count = 0;
    const InputScreenTable* tables = GetInputScreenTables(count);
    ASSERT_EQ(count, 9);
    for (int t = 0; t < count; ++t) {
        const InputScreenTable& table = tables[t];
        const bool discrete = std::string(table.name).find("discrete") == 0;
        for (int r = 0; r < table.rows; ++r) {
            const DialogItemDesc* row = table.row(r);
            ASSERT_NE(row, nullptr) << table.name << " " << r;
            // The record a row edits: the network entry, a discrete record
            // (rows 39-41 of the discrete screen only on current inputs,
            // which keep their analog record), or an analog record.
            unsigned record = sizeof(InputConfig);
            if (table.extraFirstRow >= 0 && r >= table.extraFirstRow) record = sizeof(ChannelExtraEntry);
            else if (discrete && r <= 38) record = sizeof(DiscreteInputConfig);
            EXPECT_LE(row->valueOffset + GetRowFieldSize(row), record) << table.name << " row " << r;
            EXPECT_TRUE(ValuesFitField(*row)) << table.name << " row " << r;
            if (row->type == kRowStatic && row->GetY() > 24 && row->width > 0) {
                EXPECT_NE(GetRowText(row), nullptr) << table.name << r;
            }
            // (Packed fields are copied before the checks take them by reference.)
            const int control = row->controllingRow;
            const int label = row->labelRow;
            if (control != 0) {
                EXPECT_LE(control, table.rows) << table.name << " row " << r;
                const uint32_t controllingType = table.row(control - 1)->type;
                EXPECT_NE(controllingType, kRowStatic) << table.name << " row " << r;
            }
            if (label != 0) {
                const uint32_t labelType = table.row(label - 1)->type;
                EXPECT_EQ(labelType, kRowStatic) << table.name << r;
            }
            // Inside the work area.
            EXPECT_GE(row->GetX(), 27) << table.name << " row " << r;
            EXPECT_LE(row->GetX() + row->width, 639) << table.name << " row " << r;
            EXPECT_LE(row->GetY() + 12, 479) << table.name << " row " << r;
        }
    }
    const DialogItemDesc* subtype = GetAlternativeSubtypeRow();
    const int offset = subtype->valueOffset;
    const int mask = subtype->mask;
    EXPECT_EQ(offset, 40);
    EXPECT_EQ(mask, 0x80);
    EXPECT_EQ(GetPostCommitAction(subtype), kCommitEnterAgain);
    EXPECT_TRUE(ValuesFitField(*subtype));
}

TEST(InputScreenTablesTest, TypeNamesFollowTheResolvedType) {
    const int expected[11] = {0, 1, 9, 5, 2, 6, 4, 8, 10, 11, 5};
    for (uint8_t type = 0; type <= 10; ++type) EXPECT_EQ(CInpEmptyScreen::GetTypeNameIndex(type, 0), expected[type]);
    EXPECT_EQ(CInpEmptyScreen::GetTypeNameIndex(6, 1), 3);
    EXPECT_EQ(CInpEmptyScreen::GetTypeNameIndex(13, 0), 7);
}

// ---------------------------------------------------------------------------
// On the running display

class InputScreenTest : public SettingsScreenFixture {
protected:
    using SettingsScreenFixture::Open;

    // The hardware or records changed before: applied, then configuration
    // mode on the channel's screen.
    void Open(int flat, int level = 1) {
        OpenMode(kModeInputSettings, flat, level);
        ASSERT_EQ(Current().GetIndex(), flat);
    }
    static double Value(int flat) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(flat);
        return GetInputObject(ref)->GetValue(ref);
    }
    // A simulated value that goes above the range is held at range high.
    static double Clamped(int flat, float value) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(flat);
        StoreSimulatedValue(ref, value);
        return GetInputObject(ref)->GetValue(ref);
    }
    static bool IsActive(int flat) { return GetInputObject(CChannelRef::FromFlatIndex(flat))->IsActive(); }
};

TEST_F(InputScreenTest, ACurrentInputTakesANewRangeWhenTheConfigurationIsLeft) {
    g_hardwareConfig.boardCodes[0] = 9;  // a module of fixed kinds: channel 0 a current input
    Open(0);
    ASSERT_TRUE(ScreenIs<CInpCScreen>());
    EXPECT_EQ(Screen().GetItemCount(), 78);  // the module fixes its kind: no subtype row
    EXPECT_EQ(Read(291, 24, 7, 1), Shown("токовый"));
    SetFloatRow(47, " 50.000");
    EXPECT_FLOAT_EQ(g_inputConfigs[0].GetRangeHigh(), 50.0f);
    EXPECT_NE(g_configStatus & 0x40, 0);
    LeaveConfiguration();
    EXPECT_DOUBLE_EQ(Clamped(0, 80.0f), 50.0);
}

TEST_F(InputScreenTest, TheCurrentInputBoxSwitchesToTheDiscreteScreenAndBack) {
    g_hardwareConfig.boardCodes[0] = 9;  // a module of fixed kinds: channel 0 a current input
    Open(0);
    Open(5, true);  // used as a discrete input: action 2
    EXPECT_TRUE(g_inputConfigs[0].IsCurrentAsDiscrete());
    ASSERT_TRUE(ScreenIs<CInpDScreen>());
    EXPECT_EQ(Screen().GetItemCount(), 41);  // rows 0-40: the box that switches back
    EXPECT_EQ(Screen().GetCurrentRow(), 3);  // selected on its first row
    Open(39, true);
    EXPECT_TRUE(ScreenIs<CInpCScreen>());
    EXPECT_FALSE(g_inputConfigs[0].IsCurrentAsDiscrete());
}

TEST_F(InputScreenTest, ADiscreteInputOfAFixedModuleShowsThirtyNineRowsAndTakesItsContact) {
    Open(48);
    ASSERT_TRUE(ScreenIs<CInpDScreen>());
    EXPECT_EQ(Screen().GetItemCount(), 39);
    Passes(2);
    ASSERT_FALSE(IsActive(48));
    ChooseOption(17, 2);  // inverted
    EXPECT_TRUE(g_discreteConfigs[0].IsInverted());
    LeaveConfiguration();
    StoreSimulatedValue(CChannelRef::FromFlatIndex(48), 0.0f);
    Passes(3);
    EXPECT_TRUE(IsActive(48));  // an open contact is now the active state
}

TEST_F(InputScreenTest, AThermocoupleTakesItsLimitAndRaisesTheAlarm) {
    Open(17);  // 02.02, limit H 42 in the built-in image
    ASSERT_TRUE(ScreenIs<CInpTCScreen>());
    SetFloatRow(64, " 30.000");
    LeaveConfiguration();
    StoreSimulatedValue(CChannelRef::FromFlatIndex(17), 35.0f);
    Passes(3);
    EXPECT_TRUE(IsActive(17));
}

TEST_F(InputScreenTest, AResistanceThermometerTakesItsRange) {
    g_hardwareConfig.boardCodes[2] = 3;  // group 2: resistance thermometers
    g_inputConfigs[16].flags |= 0x20;
    g_inputConfigs[16].rangeHigh = 100.0f;
    Open(32);
    ASSERT_TRUE(ScreenIs<CInpTRScreen>());
    SetFloatRow(40, " 20.000");
    LeaveConfiguration();
    EXPECT_DOUBLE_EQ(Clamped(32, 60.0f), 20.0);
}

TEST_F(InputScreenTest, APneumaticInputTakesItsRange) {
    g_hardwareConfig.analogModules[0] = 44;  // group 4
    g_inputConfigs[24].flags |= 0x20;
    g_inputConfigs[24].rangeHigh = 100.0f;
    Open(56);
    ASSERT_TRUE(ScreenIs<CInpPScreen>());
    EXPECT_EQ(Screen().GetItemCount(), 68);
    SetFloatRow(38, " 25.000");
    LeaveConfiguration();
    EXPECT_DOUBLE_EQ(Clamped(56, 60.0f), 25.0);
}

TEST_F(InputScreenTest, ADigitalInterfaceInputTakesItsRangeAndItsReadRequest) {
    g_commonConfig.modeFlags |= 0x80;  // module slots bypassed: groups 4-8 read over the network
    g_inputConfigs[24].flags |= 0x20;
    g_inputConfigs[24].rangeHigh = 100.0f;
    Open(56);
    ASSERT_TRUE(ScreenIs<CInpDgScreen>());
    SetFloatRow(41, " 10.000");
    // The register address lives in the channel's network entry.
    Open(82, true);
    ASSERT_TRUE(Screen().IsEditing());
    for (int column : {0, 0, 1, 15}) {
        while (g_hexIntItem.GetTableColumn() != column) Press(kKeyRight);
        Press(kKeyEnter);
    }
    Press(kKeySoft3);
    EXPECT_EQ(GetChannelExtraSettings(CChannelRef::FromFlatIndex(56))->GetRegister(), 0x001F);
    // Byte order only for the first value format.
    EXPECT_TRUE(Screen().IsItemVisible(78));
    ChooseOption(76, 2);
    EXPECT_FALSE(Screen().IsItemVisible(78));
    LeaveConfiguration();
    EXPECT_DOUBLE_EQ(Clamped(56, 60.0f), 10.0);
}

TEST_F(InputScreenTest, ADiscreteInputOfABypassedSlotEditsItsReadRequest) {
    g_commonConfig.modeFlags |= 0x80;
    g_discreteConfigs[8].flags |= 0x20;
    Open(116);  // 21.01
    ASSERT_TRUE(ScreenIs<CInpDDgScreen>());
    EXPECT_EQ(Screen().GetItemCount(), 49);
    ChooseOption(40, 2);  // function 0x2
    EXPECT_EQ(GetChannelExtraSettings(CChannelRef::FromFlatIndex(116))->GetFunction(), 1);
    EXPECT_FALSE(Screen().IsItemVisible(48));  // the interface only through a local interface
    Open(44, true);
    EXPECT_TRUE(Screen().IsItemVisible(48));
    EXPECT_FALSE(Screen().IsItemVisible(46));
    // Switched off: every other row greys.
    Open(3, true);
    EXPECT_FALSE(Screen().IsItemVisible(44));
    LeaveConfiguration();
    EXPECT_TRUE(GetInputObject(CChannelRef::FromFlatIndex(116))->IsOff());
}

TEST_F(InputScreenTest, APulseInputTakesItsLimit) {
    g_hardwareConfig.boardCodes[2] = 21;  // group 2: pulse inputs
    g_inputConfigs[16].flags |= 0x20;
    g_inputConfigs[16].rangeHigh = 1000.0f;
    Open(32);
    ASSERT_TRUE(ScreenIs<CInpIScreen>());
    Open(47, true);  // limit H on
    SetFloatRow(48, " 100.00");
    EXPECT_TRUE(g_inputConfigs[16].IsLimitEnabled(kLimitH));
    LeaveConfiguration();
    StoreSimulatedValue(CChannelRef::FromFlatIndex(32), 500.0f);
    Passes(3);
    EXPECT_TRUE(IsActive(32));
}

TEST_F(InputScreenTest, AModuleTwentyInputSwitchesBetweenCurrentAndVoltage) {
    g_hardwareConfig.boardCodes[2] = 20;
    g_inputConfigs[16].flags |= 0x20;
    g_inputConfigs[16].sensorRange = 0x60;  // subtype 3: current
    g_inputConfigs[16].rangeHigh = 100.0f;
    Open(32);
    ASSERT_TRUE(ScreenIs<CInpCScreen>());
    EXPECT_EQ(Screen().GetItemCount(), 79);
    EXPECT_EQ(Screen().GetItem(78), GetAlternativeSubtypeRow());
    ChooseOption(78, 2);
    EXPECT_EQ(g_inputConfigs[16].GetSubtype(), 7);
    ASSERT_TRUE(ScreenIs<CInpVScreen>());
    SetFloatRow(42, " 40.000");
    ChooseOption(70, 1);  // back to current: bit 7 clear
    EXPECT_EQ(g_inputConfigs[16].GetSubtype(), 3);
    ASSERT_TRUE(ScreenIs<CInpCScreen>());
    ChooseOption(78, 2);
    ASSERT_TRUE(ScreenIs<CInpVScreen>());
    LeaveConfiguration();
    EXPECT_EQ(GetInputObject(CChannelRef::FromFlatIndex(32))->GetTypeCode(), kTypeVoltage);
    EXPECT_DOUBLE_EQ(Clamped(32, 60.0f), 40.0);
}

TEST_F(InputScreenTest, RestrictedAccessSelectsOnlyTheActiveLimitRows) {
    g_hardwareConfig.boardCodes[2] = 21;
    g_inputConfigs[16].flags |= 0x20;
    g_inputConfigs[16].delayCodes = 0x50;  // LL and H on
    Open(32, 2);
    ASSERT_TRUE(ScreenIs<CInpIScreen>());
    EXPECT_EQ(SelectableRows(), (std::set<int>{41, 42, 44, 47, 48, 50}));
}

TEST_F(InputScreenTest, CalibrationAccessSelectsOnlyTheCorrections) {
    Open(0, 3);
    EXPECT_EQ(SelectableRows(), (std::set<int>{55, 57}));
    // Square root hides the span correction (with full access again).
    g_configStatus &= static_cast<uint8_t>(~0x03);
    Open(52, true);
    g_configStatus |= 0x02;
    EXPECT_EQ(SelectableRows(), (std::set<int>{57}));
}

TEST_F(InputScreenTest, AnUntickedHysteresisGreysItsValueButKeepsItsBits) {
    g_inputConfigs[0].hysteresis = 0x80 | 7;
    Open(0);
    EXPECT_TRUE(Screen().IsItemVisible(62));
    Open(61, true);
    EXPECT_FALSE(Screen().IsItemVisible(62));
    EXPECT_EQ(g_inputConfigs[0].hysteresis, 7);
}

TEST_F(InputScreenTest, RangeExtensionsOnlyForTheFirstSignalRange) {
    Open(0);
    EXPECT_TRUE(Screen().IsItemVisible(42));
    EXPECT_TRUE(Screen().IsItemVisible(49));
    ChooseOption(11, 2);
    EXPECT_EQ(g_inputConfigs[0].GetSensorRange(), 1);
    EXPECT_FALSE(Screen().IsItemVisible(42));
    EXPECT_FALSE(Screen().IsItemVisible(49));
}

TEST_F(InputScreenTest, ABadSubtypeByteShowsTheMarkAndCanBeChosenAgain) {
    g_hardwareConfig.boardCodes[0] = 5;  // a universal module: the subtype chooses the kind
    g_inputConfigs[0].sensorRange = 0xA0;  // subtype 5: past the four options
    Open(0);
    ASSERT_TRUE(ScreenIs<CInpCScreen>());
    const DialogItemDesc* subtype = Screen().GetItem(78);
    EXPECT_EQ(Read(subtype->GetX(), subtype->GetY(), 3, 1), "???");
    ChooseOption(78, 1);  // thermocouple
    EXPECT_EQ(g_inputConfigs[0].GetSubtype(), 0);
    EXPECT_TRUE(ScreenIs<CInpTCScreen>());
}

// Records of any bytes (an image from elsewhere): every screen draws, and
// every row opens, steps and closes without reading or writing past its
// record or its tables.
TEST_F(InputScreenTest, RecordsOfAnyBytesDrawAndEditWithinBounds) {
    struct Case {
        int flat;
        uint8_t board2;   // board of group 2
        uint8_t bypass;   // module slots bypassed
    };
    RecordNoise noise(12345);
    for (const Case& c : {Case{0, 0, 0}, Case{17, 0, 0}, Case{48, 0, 0}, Case{32, 21, 0}, Case{32, 20, 0},
                          Case{32, 5, 0}, Case{56, 0, 0x80}, Case{116, 0, 0x80}}) {
        for (int pattern = 0; pattern < 2; ++pattern) {
            SCOPED_TRACE(::testing::Message() << "channel " << c.flat << " pattern " << pattern);
            ResetBetweenCases();
            g_hardwareConfig.boardCodes[2] = c.board2;
            g_commonConfig.modeFlags = static_cast<uint8_t>((g_commonConfig.modeFlags & 0x7F) | c.bypass);
            const CChannelRef ref = CChannelRef::FromFlatIndex(c.flat);
            uint8_t* record = GetChannelSettings(ref);
            const unsigned size = GetChannelSettingsSize(ref);
            noise.Fill(record, size, pattern);
            record[10] |= 0x20;  // switched on: every row active
            if (ChannelExtraEntry* extra = GetChannelExtraSettings(ref)) {
                auto* bytes = reinterpret_cast<uint8_t*>(extra);
                for (unsigned i = 0; i < sizeof *extra; ++i) bytes[i] = noise.Next();
            }
            for (uint8_t& b : g_commonConfig.onDelays) b = noise.Next();
            g_commonConfig.delaySteps = noise.Next();
            g_commonConfig.mnemoSchemeCount = noise.Next();
            ApplyConfiguration();
            g_displayManager.EnterConfiguration(1);
            Press(kKeyMenu);
            g_displayManager.SwitchMode(kModeInputSettings, true, c.flat, 0);
            DrawNow();
            OpenEveryRow();
            LeaveConfiguration();
        }
    }
}

}  // namespace
