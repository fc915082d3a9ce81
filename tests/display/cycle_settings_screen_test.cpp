// The cycle-program settings screen: its rows against the general,
// program and participant records, the idle program's rules, the
// participant kinds and their step menus, the participant keys, and a
// change on the screen taken by the apply.
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "core/config_records.h"
#include "core/cycle_programs.h"
#include "core/outputs.h"
#include "core/status_bytes.h"
#include "display/cycle_settings_screen.h"
#include "display/dialog_items.h"
#include "display/display_manager.h"
#include "display/settings_modes.h"
#include "tests/support/settings_screen_fixture.h"

namespace {

// Each entry gives the row number, the row kind, the byte offset of its field, the bit mask and
// the field's limit. Offsets count from the start of three different records, the general one, the
// program and the participant, so equal offsets in two entries need not mean the same byte.
std::vector<ExpectedField> CycleFields() {
    const unsigned mode = offsetof(CommonConfig, modeFlags);
    const unsigned flags = offsetof(CycleProgram, flags);
    const unsigned run = offsetof(CycleProgram, runTime);
    const unsigned start = offsetof(CycleProgram, startTime);
    const unsigned schedule = offsetof(CycleProgram, schedule);
    std::vector<ExpectedField> f = {
        {1, kRowCheckBox, mode, 0x04, 0},
        {4, kRowCheckBox, mode, 0x10, 0},
        {6, kRowCheckBox, mode, 0x08, 0},
        {10, kRowCheckBox, flags, 0x01, 0},
        {12, kRowText, offsetof(CycleProgram, name), 0, 19},
        {14, kRowCheckBox, flags, 0x02, 0},
        {15, kRowRoller, run, 0x3F, 23},
        {17, kRowRoller, run + 1, 0xFF, 59},
        {19, kRowRoller, run + 2, 0xFF, 59},
        {22, kRowMenu, offsetof(CycleProgram, successor), 0x0F, 14},
        {24, kRowCheckBox, flags, 0x04, 0},
        {26, kRowCheckBox, schedule, 0x80, 0},
        {35, kRowRoller, start, 0x3F, 23},
        {37, kRowRoller, start + 1, 0xFF, 59},
        {39, kRowRoller, start + 2, 0xFF, 59},
        {110, kRowChannel, offsetof(CycleParticipant, object), 1, 16},
        {112, kRowChannel, offsetof(CycleParticipant, task), 1, 3},
    };
    // The day rows 41 to 47 take bits 0 to 6 of the schedule byte (0x01 to 0x40). Bit 7 of the
    // same byte belongs to row 26, so these masks must stay clear of 0x80.
    for (int d = 0; d < 7; ++d) f.push_back({41 + d, kRowCheckBox, schedule, static_cast<uint8_t>(1 << d), 0});
    // A trigger takes two neighbouring rows, the output and its menu. The numbers come in blocks
    // of four triggers, 71-78, 81-88 and 91-98, and the gaps between the blocks are why they are
    // listed and not computed.
    constexpr int kTriggerRows[12] = {71, 73, 75, 77, 81, 83, 85, 87, 91, 93, 95, 97};
    for (unsigned j = 0; j < 12; ++j) {
        const unsigned trigger = offsetof(CycleProgram, triggers) + sizeof(CycleOutputTrigger) * j;
        f.push_back({kTriggerRows[j], kRowChannel, trigger, 1, 9});
        f.push_back({kTriggerRows[j] + 1, kRowMenu, trigger + 1, 0xFF, 14});
    }
    for (int s = 0; s < 12; ++s) {
        const unsigned step = offsetof(CycleParticipant, steps) + sizeof(CycleTime) * static_cast<unsigned>(s);
        // Step 0 has its own numbering, 126, 127, 129 and 131. The later steps follow 128 + 4 * s:
        // step 1 has rows 132 to 135 and step 11 has 172 to 175.
        const int menu = s == 0 ? 126 : 128 + 4 * s;
        // The action sits in the top two bits of the step's first byte and the hour in the lower
        // six, so the two rows edit one byte through the masks 0xC0 and 0x3F.
        f.push_back({menu, kRowMenu, step, 0xC0, 5});
        f.push_back({menu + 1, kRowRoller, step, 0x3F, 23});
        f.push_back({s == 0 ? 129 : menu + 2, kRowRoller, step + 1, 0xFF, 59});
        f.push_back({s == 0 ? 131 : menu + 3, kRowRoller, step + 2, 0xFF, 59});
    }
    return f;
}

TEST(CycleSettingsTablesTest, EveryRowEditsItsRecord) {
    // A participant without an object: the step menus keep the table's options.
    g_cyclePrograms[1].participants[0].object = 0;
    CProgCycleScr screen(1, nullptr);
    CheckRowTable(
        "cycle program", screen.GetItemCount(), [&](int r) { return screen.GetItem(r); },
        [&](int r) { return screen.GetItemDataSize(r); }, CycleFields());
    // The record sizes are checked at the borders: row 0 belongs to the general record, 109 is
    // still a program row and 110 is the first participant row.
    EXPECT_EQ(screen.GetItemDataSize(0), sizeof(CommonConfig));
    EXPECT_EQ(screen.GetItemDataSize(109), sizeof(CycleProgram));
    EXPECT_EQ(screen.GetItemDataSize(110), sizeof(CycleParticipant));
}

class CycleSettingsTest : public SettingsScreenFixture {
protected:
    // The base set-up runs first, so the two bits are laid over the state it prepares.
    void SetUp() override {
        SettingsScreenFixture::SetUp();
        g_commonConfig.modeFlags |= 0x04;  // program control on
        g_cyclePrograms[1].flags |= 0x01;  // program 1 defined
    }
    // This one-argument Open hides the base class's overloads, which the using-declaration below
    // brings back for opening a row. A failed ASSERT in here leaves this helper but not the
    // calling test.
    void Open(int program) {
        OpenMode(kModeCycleSettings, program);
        ASSERT_EQ(Current().GetIndex(), program);
        ASSERT_TRUE(ScreenIs<CProgCycleScr>());
    }
    using SettingsScreenFixture::Open;
    static CycleParticipant& Participant(int program, int slot) { return g_cyclePrograms[program].participants[slot]; }
    // The row's count is one more than the number of options: the table expects 5 for the two-bit
    // action field, which has four values.
    static int Options(int row) { return Screen().GetItem(row)->count - 1; }
};

TEST_F(CycleSettingsTest, TheIdleProgramHasNoSuccessorOrSchedule) {
    Open(0);
    const std::set<int> rows = SelectableRows();
    // Row 10 edits the bit that marks a program as defined; for program 0 it cannot be selected.
    EXPECT_EQ(rows.count(10), 0u);
    // One row stands for each hidden group: the 0x02 flag, the run time, the successor, the
    // schedule switch, the start time, and the first and last day.
    for (int r : {14, 15, 22, 26, 35, 41, 47}) EXPECT_FALSE(Screen().IsItemVisible(r)) << r;
    EXPECT_TRUE(Screen().IsItemVisible(24));
    EXPECT_TRUE(Screen().IsItemVisible(71));
    EXPECT_EQ(Read(100, 49, 4, 1), Shown("ожид"));
    // The next program is drawn over it without a clear.
    Press(kKeySoft2);
    EXPECT_EQ(Current().GetIndex(), 1);
    // The two trailing blanks matter: they must cover the last two letters of the four-letter word
    // that program 0 left in this place.
    EXPECT_EQ(Read(100, 49, 4, 1), "01  ");
    EXPECT_EQ(SelectableRows().count(10), 1u);
    EXPECT_TRUE(Screen().IsItemVisible(14));
}

TEST_F(CycleSettingsTest, TheParticipantsKindDecidesItsRows) {
    struct Case {
        uint16_t object;
        bool task;
        int actions;
    };
    // No object; a channel, an output and a loop.
    for (const Case& c : {Case{0, false, 4}, Case{18, false, 4}, Case{341 + 16, false, 4}, Case{476 + 4, true, 3}}) {
        SCOPED_TRACE(c.object);
        Participant(1, 0).object = c.object;
        Open(1);
        EXPECT_TRUE(Screen().IsItemVisible(110));
        // The second selector, row 112, appears for the loop alone, which also has one action
        // fewer than the other kinds.
        EXPECT_EQ(Screen().IsItemVisible(112), c.task);
        EXPECT_EQ(Screen().IsItemVisible(126), c.object != 0);
        // Rows 126 and 172 are the menus of the first and the last step, so the option count is
        // checked at both ends of the step list.
        EXPECT_EQ(Options(126), c.actions);
        EXPECT_EQ(Options(172), c.actions);
        LeaveConfiguration();
    }
    // An output's list is not a channel's.
    Participant(1, 0).object = 18;
    CProgCycleScr screen(1, nullptr);
    // The list address is copied as a number, so it keeps its value when the same row is asked for
    // again below.
    const uint32_t channelList = screen.GetItem(126)->pointer;
    // The record is changed directly and the screen is not told. The row must therefore pick its
    // list from the object held at the moment of the GetItem call.
    Participant(1, 0).object = 341;
    const uint32_t outputList = screen.GetItem(126)->pointer;
    EXPECT_NE(channelList, outputList);
}

TEST_F(CycleSettingsTest, AStepOfTheParticipantShownIsStored) {
    Participant(1, 2).object = 341 + 16;  // output 16
    // Kept to show later that edits made for participant 2 leave the same step of participant 0
    // alone.
    const uint8_t otherStep = Participant(1, 0).steps[1].hourAction;
    Open(1);
    // The participant keys step only on a defined program.
    Press(kKeySoft4);
    Press(kKeySoft4);
    EXPECT_EQ(g_cycleParticipantIndex, 2);
    // The screen counts participants from 1, so index 2 reads "03".
    EXPECT_EQ(Read(122, 247, 2, 1), "03");
    // Cleared before the edit, so the bit found below can come from nothing but the menu choice.
    ClearStatus(g_changeStatus, kChangeProgramSettings);
    // Row 132 is 128 + 4 * 1, the menu of step 1. Its option 3 is stored as action 2.
    ChooseOption(132, 3);  // step 1: switched on
    EXPECT_EQ(Participant(1, 2).steps[1].GetAction(), 2);
    EXPECT_TRUE(IsStatusSet(g_changeStatus, kChangeProgramSettings));
    StepRow(133, 1, false);  // its hour: 0 down to 23
    EXPECT_EQ(Participant(1, 2).steps[1].GetHour(), 23);
    // The hour shares its byte with the action. Action 2 gives 0x80 and hour 23 gives 0x17, so the
    // byte becomes 0x97 and the wrap from 0 to 23 must not borrow from the upper bits.
    EXPECT_EQ(Participant(1, 2).steps[1].GetAction(), 2);
    EXPECT_EQ(Participant(1, 0).steps[1].hourAction, otherStep);
    Press(kKeySoft3);
    EXPECT_EQ(g_cycleParticipantIndex, 1);
    // An output trigger: the program's own record.
    StepRow(71, 1);
    EXPECT_NE(g_cyclePrograms[1].triggers[0].output, 0);
    LeaveConfiguration();
    // Program 2 is made undefined. The index was 1 before, so the 0 below shows that it did not
    // carry over and that the key did not step it.
    g_cyclePrograms[2].flags = 0;
    Open(2);
    Press(kKeySoft4);
    EXPECT_EQ(g_cycleParticipantIndex, 0);
}

TEST_F(CycleSettingsTest, ProgramControlSwitchedOnTheScreenRunsTheClockAfterTheApply) {
    // Takes back the bit from the fixture's set-up, so the run time must stand still for the first
    // 20 passes.
    g_commonConfig.modeFlags &= static_cast<uint8_t>(~0x04);
    Open(0);
    Passes(20);
    EXPECT_EQ(g_cycleControl.GetRunTime().seconds, 0);
    Open(1, true);  // program control on: a program setting changed
    EXPECT_TRUE(g_commonConfig.IsProgramControlOn());
    EXPECT_TRUE(IsStatusSet(g_changeStatus, kChangeProgramSettings));
    LeaveConfiguration();
    // The change stays marked while the screen is open; leaving the configuration applies it and
    // clears the mark.
    EXPECT_FALSE(IsStatusSet(g_changeStatus, kChangeProgramSettings));
    EXPECT_EQ(g_cycleControl.GetCurrentProgram(), 0);
    Passes(20);
    // The same 20 passes that left the clock at 0 before now give 2 seconds, a tenth of a second
    // for each pass.
    EXPECT_EQ(g_cycleControl.GetRunTime().seconds, 2);
}

TEST_F(CycleSettingsTest, AStepSetOnTheScreenSwitchesItsOutputWhenTheIdleProgramStartsAgain) {
    Open(0);
    Press(kKeySoft3);  // the last participant
    ASSERT_EQ(g_cycleParticipantIndex, 11);
    ASSERT_EQ(Participant(0, 11).GetObject(), 0);
    // Its object: down from none over the loops to output 16 ("Ручной 1", stored 357).
    Open(110, true);
    // The limit of 40 presses keeps the test from hanging if the selector never reaches 357; the
    // check after ENTER then fails instead.
    for (int i = 0; i < 40 && g_channalItem.GetValue() != 357; ++i) Press(kKeyDown);
    Press(kKeyEnter);
    ASSERT_EQ(Participant(0, 11).GetObject(), 357);
    ChooseOption(126, 3);  // at 00:00:00: on
    EXPECT_EQ(Participant(0, 11).steps[0].GetAction(), 2);
    // The step is already in the record, but the output must stay off until the configuration is
    // left and the program runs again.
    EXPECT_FALSE(GetOutput(16)->IsOn());
    LeaveConfiguration();
    Passes(2);
    EXPECT_TRUE(GetOutput(16)->IsOn());
}

TEST_F(CycleSettingsTest, ProgramRecordsOfAnyBytesDrawAndEditWithinBounds) {
    RecordNoise noise(99);
    for (int pattern = 0; pattern < 2; ++pattern) {
        SCOPED_TRACE(pattern);
        ResetBetweenCases();
        // The whole record of program 3 is overwritten, so its names, times, menu fields and
        // channel numbers may lie outside their normal ranges.
        noise.Fill(&g_cyclePrograms[3], sizeof(CycleProgram), pattern);
        g_cycleParticipantIndex = 0xFF;
        Open(3);
        // Set a second time so that the rows are opened with the out-of-range index, whatever
        // opening the screen did to it.
        g_cycleParticipantIndex = 0xFF;  // read as the last participant
        OpenEveryRow();
        LeaveConfiguration();
    }
}

}  // namespace
