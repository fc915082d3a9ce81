// The output, event timer and current-output settings screens: their rows
// against the records they edit, the condition sections built by form and
// type, the edits of each row kind, and each screen driven on the running
// display until the configuration is left and the change acts.
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "core/config_records.h"
#include "core/event_timers.h"
#include "core/outputs.h"
#include "core/pulse_outputs.h"
#include "core/status_bytes.h"
#include "display/display_manager.h"
#include "display/output_settings_screens.h"
#include "display/settings_categories.h"
#include "display/settings_modes.h"
#include "tests/support/settings_screen_fixture.h"

namespace {

constexpr unsigned kOn = OutputConfig::kOnConditionOffset;
constexpr unsigned kOff = OutputConfig::kOffConditionOffset;

// ---------------------------------------------------------------------------
// The rows against the records

std::vector<ExpectedField> OutputHeadFields() {
    const unsigned tag = offsetof(OutputConfig, tag);
    const unsigned type = offsetof(OutputConfig, typeBits);
    const unsigned flags = offsetof(OutputConfig, flags);
    const unsigned options = offsetof(OutputConfig, options);
    const unsigned group = offsetof(OutputConfig, groupBits);
    const unsigned jump = offsetof(OutputConfig, displayJump);
    return {
        {2, kRowCheckBox, options, 0x02, 0},
        {4, kRowMenu, type, 0x07, 6},
        {6, kRowText, tag, 0, 9},
        {8, kRowCheckBox, flags, 0x80, 0},
        {10, kRowCheckBox, options, 0x01, 0},
        {12, kRowCheckBox, flags, 0x40, 0},
        {14, kRowMenu, jump, 0x07, 6},
        {16, kRowRoller, jump, 0xF8, 20},
        {18, kRowRoller, offsetof(OutputConfig, onDelay), 0xFF, 255},
        {20, kRowMenu, flags, 0x10, 3},
        {22, kRowRoller, offsetof(OutputConfig, onTimeLimit), 0xFF, 255},
        {24, kRowMenu, flags, 0x20, 3},
        {26, kRowCheckBox, flags, 0x02, 0},
        {28, kRowMenu, group, 0x18, 3},
        {32, kRowCheckBox, group, 0x80, 0},
        {34, kRowMenu, group, 0x07, 9},
        {36, kRowMenu, group, 0x60, 5},
    };
}

// A section's fields as built for the page channel 17 (02.02: mask bits
// 36-39) or for a logic entry; first: the section's first row.
std::vector<ExpectedField> MaskSectionFields(int first, int section) {
    std::vector<ExpectedField> f = {
        {first + 0, kRowCheckBox, offsetof(OutputConfig, flags), static_cast<uint8_t>(0x04 << section), 0},
        {first + 1, kRowRoller, offsetof(OutputConfig, typeBits), static_cast<uint8_t>(section == 0 ? 0xC0 : 0x30), 3},
        {first + 2, kRowMemoChannel, 0, 0, 8},
    };
    for (int mask = 0; mask < 2; ++mask)
        for (int b = 0; b < 4; ++b)
            f.push_back({first + 3 + 4 * mask + b, kRowCheckBox, 4, static_cast<uint8_t>(0x10 << b), b == 0 ? 0 : 1});
    return f;
}

std::vector<ExpectedField> LogicSectionFields(int first, int section, int maximum, int category) {
    const unsigned operation = offsetof(LogicEntry, operation);
    const unsigned a = offsetof(LogicEntry, operandA);
    const unsigned b = offsetof(LogicEntry, operandB);
    std::vector<ExpectedField> f = {
        {first + 0, kRowCheckBox, offsetof(OutputConfig, flags), static_cast<uint8_t>(0x04 << section), 0},
        {first + 1, kRowMemoRoller, 0, 0, maximum},
        {first + 2, kRowMenu, operation, 0x03, 5},
        {first + 3, kRowChannel, a, 1, category},
        {first + 8, kRowCheckBox, operation, 0x40, 0},
        {first + 9, kRowChannel, b, 1, category},
        {first + 14, kRowCheckBox, operation, 0x80, 0},
    };
    for (int i = 0; i < 4; ++i) {
        f.push_back({first + 4 + i, kRowCheckBox, a + 1, static_cast<uint8_t>(0x10 << i), 0});
        f.push_back({first + 10 + i, kRowCheckBox, b + 1, static_cast<uint8_t>(0x10 << i), 0});
    }
    return f;
}

class OutputSettingsRowsTest : public DemoDeviceTest {
protected:
    // The rows of output n's screen as built (the page words as given).
    void Check(const char* name, unsigned n, std::vector<ExpectedField> expected) {
        CProgOutScr screen(static_cast<uint8_t>(n), nullptr);
        CheckRowTable(
            name, screen.GetItemCount(), [&](int r) { return screen.GetItem(r); },
            [&](int r) { return screen.GetItemDataSize(r); }, expected);
    }
    static std::vector<ExpectedField> Join(std::vector<ExpectedField> a, const std::vector<ExpectedField>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

TEST_F(OutputSettingsRowsTest, EveryRowOfEverySectionEditsItsRecord) {
    g_outputConditionPages[0] = 17;
    g_outputConditionPages[1] = 17;
    // A discrete output in mask and logic forms; a signalling output in logic form.
    g_outputConfigs[10].flags &= static_cast<uint8_t>(~0x0C);
    Check("mask/mask", 10, Join(Join(OutputHeadFields(), MaskSectionFields(40, 0)), MaskSectionFields(66, 1)));
    g_outputConfigs[10].flags |= 0x04;
    g_outputConditionPages[0] = 3;
    Check("logic/mask", 10, Join(Join(OutputHeadFields(), LogicSectionFields(40, 0, 49, 6)), MaskSectionFields(72, 1)));
    g_outputConfigs[10].flags |= 0x08;
    Check("logic/logic", 10,
          Join(Join(OutputHeadFields(), LogicSectionFields(40, 0, 49, 6)), LogicSectionFields(72, 1, 49, 6)));
    Check("signal logic", 14, Join(OutputHeadFields(), LogicSectionFields(40, 0, 99, 7)));
}

TEST(OutputSettingsTablesTest, TimerAndCurrentOutputRowsEditTheirRecords) {
    std::vector<ExpectedField> timers;
    for (unsigned t = 0; t < 10; ++t) {
        const int r = 22 + 8 * static_cast<int>(t);
        const unsigned o = sizeof(EventTimerConfig) * t;
        const unsigned flags = o + offsetof(EventTimerConfig, flags);
        const unsigned duration = o + offsetof(EventTimerConfig, duration);
        const unsigned object = o + offsetof(EventTimerConfig, object);
        timers.insert(timers.end(), {
                                        {r + 1, kRowCheckBox, flags, 0x80, 0},
                                        {r + 2, kRowMenu, flags, 0x03, 5},
                                        {r + 3, kRowMenu, flags, 0x40, 3},
                                        {r + 4, kRowRoller, duration, 0xFF, 255},
                                        {r + 5, kRowChannel, object, 0, 2},
                                        {r + 6, kRowMenu, flags, 0x0C, 5},
                                        {r + 7, kRowMenu, flags, 0x10, 3},
                                    });
    }
    CProgTimerScr timerScreen(0, nullptr);
    CheckRowTable(
        "timers", timerScreen.GetItemCount(), [&](int r) { return timerScreen.GetItem(r); },
        [](int) { return unsigned{sizeof g_eventTimerConfigs}; }, timers);

    std::vector<ExpectedField> sources;
    for (unsigned i = 0; i < 16; ++i) sources.push_back({9 + 2 * static_cast<int>(i), kRowChannel, 2 * i, 1, 3});
    CProgAnalogOutScr analogScreen(0, nullptr);
    CheckRowTable(
        "current outputs", analogScreen.GetItemCount(), [&](int r) { return analogScreen.GetItem(r); },
        [](int) { return unsigned{sizeof g_analogOutputSources}; }, sources);
}

// ---------------------------------------------------------------------------
// On the running display

class OutputSettingsTest : public SettingsScreenFixture {
protected:
    void Open(unsigned n) {
        OpenMode(kModeOutputSettings, static_cast<int>(n));
        ASSERT_EQ(Current().GetIndex(), static_cast<int>(n));
        ASSERT_TRUE(ScreenIs<CProgOutScr>());
    }
    using SettingsScreenFixture::Open;
    static CProgOutScr& Out() { return *static_cast<CProgOutScr*>(&Screen()); }
    static uint8_t Type(unsigned n, uint8_t type) {
        g_outputConfigs[n].typeBits = static_cast<uint8_t>((g_outputConfigs[n].typeBits & ~0x07) | type);
        return type;
    }
    static void Forms(unsigned n, bool onLogic, bool offLogic) {
        uint8_t& flags = g_outputConfigs[n].flags;
        flags = static_cast<uint8_t>((flags & ~0x0C) | (onLogic ? 0x04 : 0) | (offLogic ? 0x08 : 0));
    }
};

TEST_F(OutputSettingsTest, RowsAndSectionsByTypeAndForm) {
    struct Case {
        uint8_t type;
        bool onLogic, offLogic;
        int rows, second;
    };
    for (const Case& c : {Case{4, false, false, 7, 66}, Case{0, false, false, 66, 66}, Case{0, true, false, 72, 72},
                          Case{2, true, true, 72, 72}, Case{1, false, false, 92, 66}, Case{1, true, false, 98, 72},
                          Case{1, false, true, 98, 66}, Case{1, true, true, 104, 72}}) {
        SCOPED_TRACE(::testing::Message() << "type " << int{c.type} << " forms " << c.onLogic << c.offLogic);
        Type(16, c.type);
        Forms(16, c.onLogic, c.offLogic);
        Open(16u);
        EXPECT_EQ(Screen().GetItemCount(), c.rows);
        EXPECT_EQ(Out().GetSecondSectionRow(), c.second);
        EXPECT_EQ(Screen().GetItem(c.rows), nullptr);
        if (c.type == 1) {
            // The off-condition section: the same rows 58 pixels lower, its
            // form on bit 3, its heading its own.
            const int k = c.offLogic ? 15 : 11;  // the heading's template row
            const DialogItemDesc* on = GetConditionTemplateRow(c.offLogic, k);
            const int onY = on->GetY();
            const uint32_t onText = on->pointer;
            const DialogItemDesc* off = Screen().GetItem(c.second + k);
            const uint32_t offText = off->pointer;
            EXPECT_EQ(off->GetY(), onY + 58);
            EXPECT_NE(offText, onText);
            const int formMask = Screen().GetItem(c.second)->mask;
            EXPECT_EQ(formMask, 0x08);
        }
        LeaveConfiguration();
    }
}

TEST_F(OutputSettingsTest, ActivityOfTheTypeRows) {
    // A blocking output: no on-time limit; latching only while in use.
    Type(12, 2);
    Open(12u);
    for (int r : {21, 22, 23, 24}) EXPECT_FALSE(Screen().IsItemVisible(r)) << r;
    EXPECT_TRUE(Screen().IsItemVisible(26));
    EXPECT_FALSE(Screen().IsItemVisible(28));  // the signal source is a signalling output's
    Open(2, true);  // out of use
    EXPECT_FALSE(g_outputConfigs[12].IsActive());
    EXPECT_FALSE(Screen().IsItemVisible(26));
    LeaveConfiguration();
    // A signalling output: no latching; signal source, group, blink.
    Open(8u);
    EXPECT_TRUE(Screen().IsItemVisible(22));
    EXPECT_FALSE(Screen().IsItemVisible(26));
    for (int r : {28, 32, 34, 36}) EXPECT_TRUE(Screen().IsItemVisible(r)) << r;
    // Not an alarm: no jump to a screen.
    EXPECT_TRUE(Screen().IsItemVisible(14));
    Open(10, true);
    EXPECT_FALSE(Screen().IsItemVisible(14));
    EXPECT_FALSE(Screen().IsItemVisible(16));
}

TEST_F(OutputSettingsTest, TheHeadRowsStoreIntoTheRecord) {
    Open(8u);
    g_configStatus &= static_cast<uint8_t>(~kConfigChanged);
    Open(8, true);  // no journal entries
    EXPECT_TRUE(g_outputConfigs[8].IsJournalOff());
    EXPECT_NE(g_configStatus & kConfigChanged, 0);
    ChooseOption(36, 4);  // blink mode 3
    EXPECT_EQ(g_outputConfigs[8].GetBlinkMode(), 3);
    ChooseOption(20, 2);  // on-delay in 5 s units
    EXPECT_TRUE(g_outputConfigs[8].IsOnDelayLong());
    StepRow(18, 2, false);  // on-delay 20 down by two
    EXPECT_EQ(g_outputConfigs[8].GetOnDelay(), 18);
    // The on-delay in its long form: 18 x 5 s as minutes:seconds.
    const DialogItemDesc* delay = Screen().GetItem(18);
    EXPECT_EQ(Read(delay->GetX(), delay->GetY(), 5, 1), "01:30");
    Open(6, true);  // the tag: the first character from the table's first cell (a blank)
    ASSERT_TRUE(Screen().IsEditing());
    PressAll({kKeyDown, kKeyEnter, kKeySoft3});  // row 1, column 0: code 59 ';'
    EXPECT_EQ(g_outputConfigs[8].tag[0], 59);
    ChooseOption(4, 2);  // discrete: a screen with both sections
    EXPECT_EQ(g_outputConfigs[8].GetType(), 1);
    EXPECT_EQ(Screen().GetItemCount(), 92);
}

TEST_F(OutputSettingsTest, MaskRowsFollowTheChannelChosen) {
    Open(8u);  // on-mask: H of 02.02 (channel 17) in both masks
    const int selector = 42;
    StepRow(selector, 9);  // 01.01 up over 01.02-01.08 to 02.01 and 02.02
    EXPECT_EQ(g_outputConditionPages[0], 17);
    EXPECT_EQ(Read(Screen().GetItem(selector)->GetX(), Screen().GetItem(selector)->GetY(), 5, 1), "02.02");
    // H is set in both masks; ticking HH of mask 1 sets bit 39.
    const int hh1 = 46;
    const int hh2 = 50;
    EXPECT_TRUE(g_outputConfigs[8].onMasks[0].Test(38));
    Open(hh1, true);
    EXPECT_TRUE(g_outputConfigs[8].onMasks[0].Test(39));
    EXPECT_FALSE(g_outputConfigs[8].onMasks[1].Test(39));
    Open(hh2, true);
    EXPECT_TRUE(g_outputConfigs[8].onMasks[1].Test(39));
    // A discrete source owns one bit: the rows of the bits after it are grey
    // (they are the next sources') and store nothing there.
    g_outputConditionPages[0] = 48;  // 04.01, bit 96
    g_displayManager.RequestFullRedraw();
    DrawNow();
    EXPECT_TRUE(Screen().IsItemVisible(43));
    EXPECT_TRUE(Screen().IsItemVisible(47));
    for (int r : {44, 45, 46, 48, 49, 50}) EXPECT_FALSE(Screen().IsItemVisible(r)) << r;
    Open(45, true);
    EXPECT_FALSE(g_outputConfigs[8].onMasks[0].Test(98));
    Open(43, true);
    EXPECT_TRUE(g_outputConfigs[8].onMasks[0].Test(96));
    // An input that is not in use: its rows follow the selector and grey.
    g_inputConfigs[1].flags &= static_cast<uint8_t>(~0x20);
    ApplyConfiguration();
    g_outputConditionPages[0] = 1;
    EXPECT_FALSE(Screen().IsItemVisible(43));
    const int control = Screen().GetItem(43)->controllingRow;
    EXPECT_EQ(control, selector + 1);
}

TEST_F(OutputSettingsTest, TheStatusTextsFollowTheRecord) {
    Open(8u);
    const DialogItemDesc* status = Screen().GetItem(52);
    const int x = status->GetX(), y = status->GetY();
    EXPECT_EQ(ReadTrimmed(x, y, 22, 1), Shown("маски заданы"));
    g_outputConfigs[8].onMasks[1].Clear();
    g_displayManager.RequestFullRedraw();
    DrawNow();
    EXPECT_EQ(ReadTrimmed(x, y, 22, 1), Shown("маска пуста: не включ."));
    // A bit of mask 2 (channel 0's LL): the shorter text covers the longer.
    Open(47, true);
    EXPECT_EQ(ReadTrimmed(x, y, 22, 1), Shown("маски заданы"));
    // The mask mode reads by the output's type in mode 3.
    const DialogItemDesc* mode = Screen().GetItem(41);
    EXPECT_EQ(ReadTrimmed(mode->GetX(), mode->GetY(), 11, 1), Shown("новые/ИЛИ"));
}

TEST_F(OutputSettingsTest, LogicRowsEditTheEntryShown) {
    Open(14u);  // a signalling output with a logic on-table of 100 entries
    EXPECT_EQ(g_outputEntryMaximum, 99);
    const int entry = 41;
    // Down from entry 0 wraps to the last, the table's result.
    StepRow(entry, 1, false);
    EXPECT_EQ(g_outputConditionPages[0], 99);
    const DialogItemDesc* roller = Screen().GetItem(entry);
    EXPECT_EQ(Read(roller->GetX(), roller->GetY(), 4, 1), Shown("Итог"));
    // Entry 99's operand B is event timer 1 (stored 476): its state rows grey.
    EXPECT_FALSE(Screen().IsItemVisible(50));
    ChooseOption(42, 2);  // AND
    EXPECT_EQ(g_outputConfigs[14].GetLogicEntry(false, 99).GetOperation(), 1);
    Open(48, true);  // invert A
    EXPECT_TRUE(g_outputConfigs[14].GetLogicEntry(false, 99).IsInvertA());
    // Entry 0: operand B is channel 17 on its high side.
    StepRow(entry, 1);
    EXPECT_EQ(g_outputConditionPages[0], 0);
    EXPECT_TRUE(Screen().IsItemVisible(50));
    Open(53, true);  // HH of B
    EXPECT_EQ(g_outputConfigs[14].GetLogicEntry(false, 0).GetOperandB(), 0xC012);
    // Entry 1 is empty. Operand A steps over objects up to the 100 results
    // (584): down from none is the last result, stored 585.
    StepRow(entry, 1);
    StepRow(43, 1, false);
    EXPECT_EQ(g_outputConfigs[14].GetLogicEntry(false, 1).GetOperandA(), 585);
}

TEST_F(OutputSettingsTest, ADiscreteOutputHasTwoTablesOfFifty) {
    Forms(10, true, true);
    g_outputConditionPages[1] = 0;
    Open(10u);
    EXPECT_EQ(g_outputEntryMaximum, 49);
    StepRow(73, 1, false);  // the off-table's entry: down from 0 to its result
    EXPECT_EQ(g_outputConditionPages[1], 49);
    EXPECT_EQ(g_outputConditionPages[0], 0);
    StepRow(75, 1, false);  // operand A: down from none to the last of 50 results (534)
    EXPECT_EQ(g_outputConfigs[10].GetLogicEntry(true, 49).GetOperandA(), 535);
    EXPECT_EQ(g_outputConfigs[10].GetLogicEntry(false, 49).GetOperandA(), 0);
}

TEST_F(OutputSettingsTest, SwitchingAFormRebuildsTheSectionsInPlace) {
    Open(8u);
    g_outputConditionPages[0] = 17;
    Screen().SetCurrentRow(40);
    ASSERT_EQ(Screen().GetItemCount(), 66);
    Press(kKeyEnter);  // the on-condition becomes a logic table
    EXPECT_TRUE(g_outputConfigs[8].IsOnLogic());
    EXPECT_EQ(Screen().GetItemCount(), 72);
    EXPECT_EQ(Screen().GetCurrentRow(), 40);
    EXPECT_EQ(g_outputConditionPages[0], 0);
    EXPECT_EQ(Screen().GetItem(41)->type, static_cast<uint32_t>(kRowMemoRoller));
    // On a discrete output the off-condition section moves with it.
    Press(kKeyEnter);
    ChooseOption(4, 2);
    ASSERT_EQ(Screen().GetItemCount(), 92);
    g_outputConditionPages[1] = 5;
    Screen().SetCurrentRow(66);
    Press(kKeyEnter);  // the off-condition in logic form
    EXPECT_EQ(Screen().GetItemCount(), 98);
    EXPECT_EQ(Screen().GetCurrentRow(), 66);
    EXPECT_EQ(g_outputConditionPages[1], 0);
    Open(40, true);
    EXPECT_EQ(Out().GetSecondSectionRow(), 72);
    EXPECT_EQ(Screen().GetItemCount(), 104);
    EXPECT_TRUE(g_outputConfigs[8].IsOffLogic());
}

TEST_F(OutputSettingsTest, AConditionChosenOnTheScreenSwitchesTheOutputAfterTheApply) {
    // Output 17, a discrete output without conditions, comes on with "Насос 1" (04.01).
    Open(17u);
    StepRow(42, 1, false);  // 01.01 down: the last object (484), then back up
    StepRow(42, 1);
    EXPECT_EQ(g_outputConditionPages[0], 0);
    g_outputConditionPages[0] = 48;
    g_displayManager.RequestFullRedraw();
    DrawNow();
    Open(43, true);
    Open(47, true);
    EXPECT_TRUE(g_outputConfigs[17].onMasks[0].Test(96));
    EXPECT_TRUE(g_outputConfigs[17].onMasks[1].Test(96));
    LeaveConfiguration();
    const CChannelRef pump = CChannelRef::FromFlatIndex(48);
    Drive(pump, 0.0f, 3);
    EXPECT_FALSE(GetOutput(17)->IsOn());
    Drive(pump, 1.0f, 3);
    EXPECT_TRUE(GetOutput(17)->IsOn());
}

TEST_F(OutputSettingsTest, OutputRecordsOfAnyBytesDrawAndEditWithinBounds) {
    RecordNoise noise(777);
    for (int pattern = 0; pattern < 4; ++pattern) {
        SCOPED_TRACE(pattern);
        ResetBetweenCases();
        auto* bytes = reinterpret_cast<uint8_t*>(&g_outputConfigs[20]);
        noise.Fill(bytes, sizeof(OutputConfig), pattern);
        constexpr uint8_t kTypes[4] = {1, 0, 2, 5};  // no pulse-width output: it has no sections
        bytes[9] = static_cast<uint8_t>((bytes[9] & ~0x07) | kTypes[pattern]);
        bytes[11] |= 0x02;
        g_outputConditionPages[0] = 0xFFFF;
        Open(20u);
        OpenEveryRow();
        // Pages from outside the objects read as the last one.
        g_outputConditionPages[0] = 0xFFFF;
        g_outputConditionPages[1] = 0xFFFF;
        g_displayManager.RequestFullRedraw();
        DrawNow();
        OpenEveryRow();
        LeaveConfiguration();
    }
}

// ---------------------------------------------------------------------------
// Event timers

class TimerSettingsTest : public SettingsScreenFixture {};

TEST_F(TimerSettingsTest, RowsOfADisabledTimerAreGreyAndTheEventCodeOnlyForAnAnalogChannel) {
    OpenMode(kModeTimerSettings, 0);
    ASSERT_TRUE(ScreenIs<CProgTimerScr>());
    // Timer 0 watches channel 17 (analog), timer 1 channel 48 (discrete).
    for (int r = 24; r <= 29; ++r) EXPECT_TRUE(Screen().IsItemVisible(r)) << r;
    EXPECT_FALSE(Screen().IsItemVisible(36));
    for (int r = 40; r <= 45; ++r) EXPECT_FALSE(Screen().IsItemVisible(r)) << r;  // timer 2 is off
    EXPECT_TRUE(Screen().IsItemVisible(39));
    Open(39, true);  // timer 2 on
    EXPECT_TRUE(g_eventTimerConfigs[2].IsEnabled());
    EXPECT_TRUE(Screen().IsItemVisible(40));
    ChooseOption(40, 3);  // mode 2
    EXPECT_EQ(g_eventTimerConfigs[2].GetMode(), 2);
    StepRow(42, 5);
    EXPECT_EQ(g_eventTimerConfigs[2].GetDuration(), 5);
    ChooseOption(45, 2);
    EXPECT_TRUE(g_eventTimerConfigs[2].StartsOnBegin());
}

TEST_F(TimerSettingsTest, TheWatchedObjectIsStoredAsTheWholeWord) {
    // An image's "no object" (0xFFFF) shows as out of range; a choice
    // stores exactly the channel.
    g_eventTimerConfigs[3].flags = 0x80;
    g_eventTimerConfigs[3].object = 0xFFFF;
    OpenMode(kModeTimerSettings, 0);
    const int object = 22 + 8 * 3 + 5;
    const DialogItemDesc* row = Screen().GetItem(object);
    EXPECT_EQ(Read(row->GetX(), row->GetY(), 3, 1), "???");
    StepRow(object, 1, false);  // from out of range down to the last object offered
    const uint16_t chosen = g_eventTimerConfigs[3].GetObject();
    EXPECT_LT(chosen, 475);
    EXPECT_TRUE(IsCategoryValueAccepted(2, chosen));
}

TEST_F(TimerSettingsTest, ATimerSetOnTheScreenRunsAfterTheApply) {
    // Timer 1: on 30 s after "Насос 1" starts; now 0.5 s.
    OpenMode(kModeTimerSettings, 0);
    ChooseOption(33, 1);  // units of 0.1 s
    StepRow(34, 1, false);
    EXPECT_EQ(g_eventTimerConfigs[1].GetDuration(), 5);
    EXPECT_FALSE(g_eventTimerConfigs[1].IsDurationLong());
    LeaveConfiguration();
    const CChannelRef pump = CChannelRef::FromFlatIndex(48);
    Drive(pump, 0.0f, 2);
    Drive(pump, 1.0f, 4);
    EXPECT_FALSE(g_eventTimers[1].IsOutputOn());
    Drive(pump, 1.0f, 4);
    EXPECT_TRUE(g_eventTimers[1].IsOutputOn());
}

// ---------------------------------------------------------------------------
// Current outputs

class AnalogOutputSettingsTest : public SettingsScreenFixture {};

TEST_F(AnalogOutputSettingsTest, OnlyTheFittedOutputsAreActive) {
    // The built-in device has the module of outputs 1-8 and no extension board.
    OpenMode(kModeAnalogOutSettings, 0);
    ASSERT_TRUE(ScreenIs<CProgAnalogOutScr>());
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Screen().IsItemVisible(8 + 2 * i), i < 8) << i;
        EXPECT_EQ(Screen().IsItemVisible(9 + 2 * i), i < 8) << i;
    }
    EXPECT_EQ(SelectableRows().size(), 8u);
}

TEST_F(AnalogOutputSettingsTest, ASourceChosenOnTheScreenDrivesTheCurrentAfterTheApply) {
    OpenMode(kModeAnalogOutSettings, 0);
    StepRow(15, 1);  // output 4: none up to the first analog source, 01.01
    EXPECT_EQ(g_analogOutputSources[3], 1);
    LeaveConfiguration();
    const CChannelRef flow = CChannelRef::FromFlatIndex(0);
    Drive(flow, static_cast<float>(g_inputConfigs[0].GetRangeHigh()), 2);
    EXPECT_NEAR(g_analogOutputs[3].GetCurrent(), 20.0, 1e-3);
}

TEST_F(AnalogOutputSettingsTest, ALoopCodeShowsAsTheLoopAndAChoiceReplacesIt) {
    g_analogOutputSources[4] = 0xF005;
    OpenMode(kModeAnalogOutSettings, 0);
    const DialogItemDesc* row = Screen().GetItem(17);
    EXPECT_EQ(Read(row->GetX(), row->GetY(), 5, 1), " K.06");
    StepRow(17, 1, false);  // the selector starts from channel 4 (the code's low bits)
    EXPECT_EQ(g_analogOutputSources[4] & 0xF000, 0);
    EXPECT_NE(g_analogOutputSources[4], 0);
}

}  // namespace
