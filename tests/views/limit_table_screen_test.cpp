// The alarm-limit table on the running display of the built-in device:
// access codes, limit edits the alarm pass acts on at once, limit and
// channel switching, the exclusion from output control and the list itself.
#include <string>

#include <gtest/gtest.h>

#include "core/annunciator.h"
#include "core/channel_ref.h"
#include "core/config_image.h"
#include "core/config_records.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/outputs.h"
#include "core/scan_cycle.h"
#include "core/startup.h"
#include "display/dialog_items.h"
#include "display/display_manager.h"
#include "tests/support/display_fixture.h"
#include "views/limit_table_screen.h"

namespace {

class LimitTableTest : public DisplayFixture {
protected:
    // Code 1 and code 2 set (digit 0 is 1 or 2, the rest 0) when asked.
    void Open(bool withCodes) {
        if (withCodes) {
            g_commonConfig.GetAccessCode(1)[0] = 0x01;
            g_commonConfig.GetAccessCode(2)[0] = 0x02;
        }
        g_displayManager.SwitchMode(kModeLimits, false, 0, 0);
        DrawNow();
        ASSERT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeLimits);
    }
    static CLimitMode& Mode() { return *static_cast<CLimitMode*>(g_displayManager.GetCurrentMode()); }
    // The code in the open popup: its first digit, then ENTER.
    void TypeCode(int firstDigit) {
        ASSERT_TRUE(Mode().IsPopupOpen());
        for (int i = 0; i < firstDigit; ++i) Press(kKeyUp);
        Press(kKeyEnter);
    }
    void LongPress(int key) { Hold(key, 15); }
    // Types a limit into the open editor, six cells from the sign cell on.
    void TypeLimit(const char* text) {
        ASSERT_TRUE(Mode().IsEditing());
        for (const char* p = text; *p; ++p) {
            const int column = *p >= '0' && *p <= '9' ? *p - '0' : *p == '.' ? 10 : *p == ' ' ? 11 : 12;
            while (g_floatItem.GetTableColumn() != column) Press(kKeyRight);
            Press(kKeyEnter);
        }
        Press(kKeySoft3);
    }
    void Row(int index) {
        while (g_scrollIndex < index) Press(kKeyDown);
    }
    static bool IsActive(int flat) { return GetInputObject(CChannelRef::FromFlatIndex(flat))->IsActive(); }
    // The newest journal record of a type since the test began.
    bool NewestOfType(uint32_t type, EventRecord& out) const {
        const int added = CEventJournal::GetCount() - journalAtStart_;
        for (int age = 0; age < added; ++age) {
            if (GetEventRecord(age, out) && out.type == type) return true;
        }
        return false;
    }
    static std::string Cell(int line, int column) { return ReadTrimmed(218 + 61 * column, 32 + 16 * line, 6, 1); }
};

TEST_F(LimitTableTest, TheListHoldsTheChannelsWithAValue) {
    Open(false);
    EXPECT_EQ(g_channelListRefs[0], CChannelRef::FromFlatIndex(0));
    EXPECT_EQ(g_channelListRefs[8], CChannelRef::FromFlatIndex(16));  // 01.09-01.16 have no type
    EXPECT_LE(g_limitListCount, 212);
    EXPECT_EQ(Read(32, 32, 5, 1), "01.01");
    EXPECT_EQ(Read(79, 32, 8, 1), Shown("Расход 1"));
    Press(kKeyDown);  // the cursor off the first row: its cells read plain
    EXPECT_EQ(Cell(0, 2), " 80.00");
    EXPECT_EQ(Cell(0, 0), "------");
    EXPECT_EQ(Read(462, 32, 1, 1), "+");
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Уставки тревог"));
}

TEST_F(LimitTableTest, WithoutACodeALimitIsEditedAtOnceAndTheAlarmPassUsesIt) {
    Open(false);
    ASSERT_TRUE(Mode().IsAuthorised());
    PressAll({kKeyRight, kKeyRight, kKeyEnter});  // H of 01.01
    EXPECT_FALSE(Mode().IsPopupOpen());
    TypeLimit(" 50.00");
    EXPECT_FALSE(Mode().IsEditing());
    EXPECT_FLOAT_EQ(g_inputConfigs[0].GetLimit(kLimitH), 50.0f);
    EXPECT_EQ(LastSystemEventObject(2), 0);  // (7, 2, 0)
    Press(kKeyDown);
    EXPECT_EQ(Cell(0, 2), " 50.00");
    StoreSimulatedValue(CChannelRef::FromFlatIndex(0), 60.0f);
    Passes(3);
    EXPECT_TRUE(IsActive(0));
}

TEST_F(LimitTableTest, CodeTwoEditsLimitsButSwitchingAChannelAsksForCodeOne) {
    Open(true);
    EXPECT_FALSE(Mode().IsAuthorised());
    Press(kKeyEnter);  // LL of 01.01: the code first
    TypeCode(2);
    EXPECT_TRUE(Mode().IsAuthorised());
    EXPECT_FALSE(Mode().HasFullAccess());
    EXPECT_TRUE(Mode().IsEditing());  // the key that asked is carried out
    Press(kKeyMenu);                  // the edit cancelled
    EXPECT_FALSE(Mode().IsEditing());

    // Limit on/off needs no code again.
    LongPress(kKeySoft4);
    EXPECT_TRUE(g_inputConfigs[0].IsLimitEnabled(kLimitLL));
    // Channel on/off asks again; code 2 does not switch it.
    LongPress(kKeySoft3);
    EXPECT_TRUE(Mode().IsPopupOpen());
    TypeCode(2);
    EXPECT_TRUE(g_inputConfigs[0].IsEnabled());
    LongPress(kKeySoft3);
    TypeCode(1);
    EXPECT_TRUE(Mode().HasFullAccess());
    EXPECT_FALSE(g_inputConfigs[0].IsEnabled());
    EXPECT_TRUE(GetInputObject(CChannelRef::FromFlatIndex(0))->IsOff());  // initialised again at once
    EXPECT_NE(g_runStatus & 0x10, 0);
    // Leaving forgets the authorisation.
    g_displayManager.SwitchMode(kModeLimits, false, 0, 0);
    EXPECT_FALSE(Mode().IsAuthorised());
}

TEST_F(LimitTableTest, AWrongCodeIsJournalledRaisesItsAlarmAndDropsTheKey) {
    Open(true);
    Press(kKeyEnter);
    TypeCode(3);
    EXPECT_FALSE(Mode().IsPopupOpen());
    EXPECT_FALSE(Mode().IsAuthorised());
    EXPECT_FALSE(Mode().IsEditing());
    EXPECT_EQ(LastSystemEventObject(3), 0);  // (7, 3, 0)
    EXPECT_NE(g_annunciator.GetActive() & 0x08, 0);
    // A matching code later clears it.
    Press(kKeyEnter);
    TypeCode(1);
    EXPECT_EQ(g_annunciator.GetActive() & 0x08, 0);
    EXPECT_TRUE(Mode().IsEditing());
    Press(kKeyMenu);
}

TEST_F(LimitTableTest, TheColumnCursorWrapsAndShortContextPressesDoNothing) {
    Open(false);
    Press(kKeyLeft);
    EXPECT_EQ(Mode().GetColumn(), 4);
    Press(kKeyRight);
    EXPECT_EQ(Mode().GetColumn(), 0);
    const uint8_t limits = g_inputConfigs[0].delayCodes;
    PressAll({kKeySoft3, kKeySoft4});
    EXPECT_EQ(g_inputConfigs[0].delayCodes, limits);
    EXPECT_TRUE(g_inputConfigs[0].IsEnabled());
    // A long one switches the limit under the cursor.
    LongPress(kKeySoft4);
    EXPECT_NE(g_inputConfigs[0].delayCodes, limits);
    Press(kKeyDown);
    EXPECT_EQ(Cell(0, 0), " 0.000");  // LL now shown: its value
}

TEST_F(LimitTableTest, ADiscreteChannelShowsItsStateTextUnderItsAlarmKind) {
    g_discreteConfigs[0].mode = 2;  // alarm kind H
    Open(false);
    int index = 0;
    while (g_channelListRefs[index] != CChannelRef::FromFlatIndex(48)) ++index;
    Row(index);
    const int line = g_scrollRow;
    EXPECT_EQ(Cell(line, 2), Shown("РАБ"));
    EXPECT_EQ(Cell(line, 1), "------");
    EXPECT_EQ(Cell(line, 3), "------");
    PressAll({kKeyRight, kKeyRight, kKeyEnter});
    EXPECT_FALSE(Mode().IsEditing());  // no editor for a discrete channel
}

TEST_F(LimitTableTest, ExcludingAChannelStopsItDrivingOutputs) {
    Open(false);
    // Output 8 signals the H alarm of 02.02 (17).
    StoreSimulatedValue(CChannelRef::FromFlatIndex(17), 45.0f);
    Passes(25);  // past the output's on-delay
    ASSERT_TRUE(IsActive(17));
    ASSERT_TRUE(GetOutput(8)->IsOn());
    Row(9);
    ASSERT_EQ(g_channelListRefs[g_scrollIndex], CChannelRef::FromFlatIndex(17));
    Press(kKeyLeft);  // column 4
    Press(kKeyEnter);
    EXPECT_TRUE(GetInputObject(CChannelRef::FromFlatIndex(17))->IsExcludedFromOutputs());
    EXPECT_EQ(Read(462, 32 + 16 * g_scrollRow, 5, 1), Shown("ИСКЛ."));
    EventRecord r{};
    ASSERT_TRUE(NewestOfType(16, r));
    EXPECT_EQ(r.code, 17);
    EXPECT_EQ(r.object, 1);
    Passes(3);
    EXPECT_FALSE(GetOutput(8)->IsOn());
    Press(kKeyEnter);  // and back in
    EXPECT_FALSE(GetInputObject(CChannelRef::FromFlatIndex(17))->IsExcludedFromOutputs());
    ASSERT_TRUE(NewestOfType(16, r));
    EXPECT_EQ(r.object, 0);
}

TEST_F(LimitTableTest, ConfigurationAddressesLieBeyondTheEeprom) {
    EXPECT_GE(GetConfigRecordAddress(&g_inputConfigs[0]), 0x50000u);
    EXPECT_EQ(GetConfigRecordAddress(&g_inputConfigs[1]) - GetConfigRecordAddress(&g_inputConfigs[0]),
              sizeof(InputConfig));
    EXPECT_EQ(GetConfigRecordAddress(&g_evalConfigs[0]) - GetConfigRecordAddress(&g_inputConfigs[0]), 83420u - 512u);
    int local = 0;
    EXPECT_EQ(GetConfigRecordAddress(&local), 0u);
}

}  // namespace
