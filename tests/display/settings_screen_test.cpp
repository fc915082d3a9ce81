// The settings screen machinery on a small screen of its own: which rows are
// active and selectable, the selection's movement, opening rows, the
// drop-down menu, commits and the post-commit actions of the owning mode.
#include <cstring>

#include <gtest/gtest.h>

#include "core/status_bytes.h"
#include "display/display_manager.h"
#include "display/settings_modes.h"
#include "display/settings_screen.h"
#include "tests/support/display_fixture.h"

namespace {

struct TestRecord {
    uint8_t bytes[24] = {};
};
TestRecord g_record;

constexpr const char* kOptionTexts[] = {"нет"_st, "да"_st};
constexpr MenuOptions kOptions{kOptionTexts};

constexpr RowLayout kLayout = {{28, 334, 0}, 2, 302, 40, 14, 12, 478};
constexpr RowDraft kWritten[] = {
    Lbl("Вкл."_st), Check(0, 0).Act(kCommitRedraw),               // 0, 1
    Lbl("Код"_st), Roller(1, Bits(0, 3), 9).On(1),                // 2, 3: while 1 is set
    Lbl("Иначе"_st), Roller(2, kWholeByte, 5).Off(1),             // 4, 5: while 1 is clear
    Box(),                                                        // 6
    Lbl("Рамка"_st), Check(3, 0).On(6),                           // 7, 8: under a box: never
    Lbl("Цепь"_st), Roller(4, kWholeByte, 3).On(3),               // 9, 10: needs 3 active and set
    Lbl("Тег"_st), Text(5, 4),                                    // 11, 12
    Menu(9, Bits(0, 1), kOptions, 6).Act(kCommitEnterAgain).At(200, 400),  // 13
    Check(10, 1).Act(kCommitRebuild).At(40, 300),                 // 14
};
constexpr auto kDrafts = LayOutRows<15>(kWritten, kLayout, -1);
const RowTable<15> kRows(kDrafts);

// Rows 0-2 of this one only: a static, a static, one field.
constexpr RowDraft kOneFieldWritten[] = {Lbl("А"_st), Head("Б"_st), Check(0, 1)};
const RowTable<3> kOneField(LayOutRows<3>(kOneFieldWritten, kLayout, -1));
constexpr RowDraft kNoFieldWritten[] = {Lbl("А"_st), Box(), Head("Б"_st)};
const RowTable<3> kNoField(LayOutRows<3>(kNoFieldWritten, kLayout, -1));

int g_table = 0;  // 0 kRows, 1 kOneField, 2 kNoField
int g_creations = 0;
int g_creationsWhenCommitted = -1;

class TestScreen final : public CProgScrRoll {
public:
    using CProgScrRoll::CProgScrRoll;
    const DialogItemDesc* GetItem(int row) override {
        switch (g_table) {
        case 1: return kOneField.Row(row);
        case 2: return kNoField.Row(row);
        default: return kRows.Row(row);
        }
    }
    int GetItemCount() override { return g_table == 0 ? 15 : 3; }
    void* GetItemData(int) override { return &g_record; }
    unsigned GetItemDataSize(int) override { return sizeof g_record; }
    int CommitItem(int row) override {
        const int result = CProgScreen::CommitItem(row);
        g_creationsWhenCommitted = g_creations;
        return result;
    }
};

class TestMode final : public CProgModeOf<kModeTimerSettings> {
public:
    void CreateScreen() override {
        ++g_creations;
        BuildScreen<TestScreen>();
    }
};

class SettingsScreenTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        g_record = TestRecord{};
        g_table = 0;
        g_creations = 0;
        g_creationsWhenCommitted = -1;
        mode_.Enter(0);
    }
    CProgScreen& Screen() { return *mode_.GetScreen(); }

    TestMode mode_;
};

TEST_F(SettingsScreenTest, RowsAreActiveByTheirControllingRowsPolarityAndChain) {
    CProgScreen& s = Screen();
    // Box off: row 3 inactive, row 5 (active while clear) active.
    EXPECT_FALSE(s.IsItemVisible(3));
    EXPECT_TRUE(s.IsItemVisible(5));
    EXPECT_FALSE(s.IsItemVisible(8));   // a box controls it
    EXPECT_FALSE(s.IsItemVisible(10));  // its controlling row is inactive
    g_record.bytes[4] = 0;
    g_record.bytes[1] = 0x02;           // row 3 set
    g_record.bytes[0] = 0x01;           // row 1 set
    EXPECT_TRUE(s.IsItemVisible(3));
    EXPECT_FALSE(s.IsItemVisible(5));
    EXPECT_TRUE(s.IsItemVisible(10));
    g_record.bytes[1] = 0x10;           // a bit outside row 3's field: row 3 reads 0
    EXPECT_FALSE(s.IsItemVisible(10));
    EXPECT_FALSE(s.IsItemVisible(8));
    EXPECT_FALSE(s.IsItemVisible(15));  // past the rows
    EXPECT_TRUE(s.IsItemVisible(0));    // statics without a control
}

TEST_F(SettingsScreenTest, TheSelectionWrapsOverTheSelectableRows) {
    CProgScreen& s = Screen();
    EXPECT_EQ(s.GetCurrentRow(), 1);  // the first selectable row
    s.MoveSelection(3);
    EXPECT_EQ(s.GetCurrentRow(), 14);  // LEFT from the first wraps to the last
    s.MoveSelection(4);
    EXPECT_EQ(s.GetCurrentRow(), 1);
    s.MoveSelection(4);
    EXPECT_EQ(s.GetCurrentRow(), 5);  // 3 is inactive
    s.MoveSelection(4);
    EXPECT_EQ(s.GetCurrentRow(), 12);  // 8 and 10 are inactive

    g_table = 1;
    s.SelectFirst();
    EXPECT_EQ(s.GetCurrentRow(), 2);
    s.MoveSelection(3);
    EXPECT_EQ(s.GetCurrentRow(), 2);
    s.MoveSelection(4);
    EXPECT_EQ(s.GetCurrentRow(), 2);

    g_table = 2;
    s.SelectFirst();
    EXPECT_EQ(s.GetCurrentRow(), 255);
    EXPECT_EQ(mode_.OnKey(kKeyEnter), kKeyUsed);  // nothing to open
    EXPECT_FALSE(s.IsEditing());
    EXPECT_EQ(mode_.OnKey(kKeyDown), kKeyUsed);
    EXPECT_EQ(s.GetCurrentRow(), 255);
}

TEST_F(SettingsScreenTest, RestrictedAccessLeavesTheBaseScreenWithoutARow) {
    g_configStatus |= 0x01;
    Screen().SelectFirst();
    EXPECT_EQ(Screen().GetCurrentRow(), 255);
    g_configStatus = static_cast<uint8_t>((g_configStatus & ~0x03) | 0x02);
    Screen().SelectFirst();
    EXPECT_EQ(Screen().GetCurrentRow(), 255);
}

TEST_F(SettingsScreenTest, EnterOnAnInactiveRowDoesNothing) {
    CProgScreen& s = Screen();
    s.SetCurrentRow(3);
    s.OpenCurrentItem();
    EXPECT_FALSE(s.IsEditing());
    s.SetCurrentRow(8);
    s.OpenCurrentItem();
    EXPECT_EQ(g_record.bytes[3], 0);
}

TEST_F(SettingsScreenTest, ACheckBoxActsAtOnceAndRedrawsTheScreen) {
    g_configStatus = 0;
    EXPECT_EQ(mode_.OnKey(kKeyEnter), kKeyUsed);
    EXPECT_EQ(g_record.bytes[0], 0x01);
    EXPECT_NE(g_configStatus & 0x40, 0);
    EXPECT_FALSE(Screen().IsEditing());
    // Row 3 has become active and is drawn in its normal colours.
    EXPECT_EQ(ReadTrimmed(kRows.Row(3)->GetX(), kRows.Row(3)->GetY(), 2, 1), "01");
}

TEST_F(SettingsScreenTest, TextIsStoredOnlyAfterEnterAndDone) {
    std::memcpy(g_record.bytes + 5, "ABCD", 4);
    CProgScreen& s = Screen();
    s.SetCurrentRow(12);
    mode_.OnKey(kKeyEnter);
    ASSERT_TRUE(s.IsEditing());
    EXPECT_NE(s.GetSoftKeyLabel(0), nullptr);  // the editor's captions
    mode_.OnKey(kKeyEnter);                    // a blank into cell 0
    EXPECT_EQ(mode_.OnKey(kKeyMenu), 0);       // MENU: nothing stored
    EXPECT_FALSE(s.IsEditing());
    EXPECT_EQ(std::memcmp(g_record.bytes + 5, "ABCD", 4), 0);

    mode_.OnKey(kKeyEnter);
    mode_.OnKey(kKeyEnter);
    mode_.OnKey(kKeySoft3);  // done
    EXPECT_FALSE(s.IsEditing());
    EXPECT_EQ(std::memcmp(g_record.bytes + 5, " BCD", 4), 0);
    // Keys 10 and 11 do not step the object while an editor is open.
    mode_.OnKey(kKeyEnter);
    EXPECT_EQ(mode_.OnKey(kKeySoft3), 0);
    EXPECT_EQ(mode_.GetIndex(), 0);
}

TEST_F(SettingsScreenTest, AMenuLowOnTheScreenOpensAboveItsRow) {
    CProgScreen& s = Screen();
    s.SetCurrentRow(13);
    s.OpenCurrentItem();
    ASSERT_EQ(g_displayManager.GetPopupFlags(), kPopupMenu | kPopupModeMenu);
    EXPECT_EQ(g_displayManager.GetMenu().GetY(), 400 - 94);
    EXPECT_EQ(g_displayManager.GetMenu().GetX(), 200 - 12);
    EXPECT_EQ(g_displayManager.GetMenu().GetCount(), 3);  // two options
}

TEST_F(SettingsScreenTest, ACancelledMenuStoresNothingButRunsItsActionOnceTheScreenHasReturned) {
    CProgScreen& s = Screen();
    s.SetCurrentRow(13);
    g_record.bytes[9] = 0x01;
    const int before = g_creations;
    mode_.OnMenuResult(0);
    EXPECT_EQ(g_record.bytes[9], 0x01);
    EXPECT_EQ(g_creationsWhenCommitted, before);  // not rebuilt under the commit
    EXPECT_EQ(g_creations, before + 1);           // action 2: entered again
    EXPECT_EQ(mode_.GetScreen()->GetCurrentRow(), 1);  // selected on its first row

    mode_.GetScreen()->SetCurrentRow(13);
    mode_.OnMenuResult(1);
    EXPECT_EQ(g_record.bytes[9], 0x00);
}

TEST_F(SettingsScreenTest, RebuildingInPlaceKeepsTheCurrentRow) {
    CProgScreen& s = Screen();
    s.SetCurrentRow(14);
    const int before = g_creations;
    mode_.OnKey(kKeyEnter);
    EXPECT_EQ(g_record.bytes[10], 0x02);
    EXPECT_EQ(g_creations, before + 1);
    EXPECT_EQ(g_creationsWhenCommitted, before);
    EXPECT_EQ(mode_.GetScreen()->GetCurrentRow(), 14);
}

TEST_F(SettingsScreenTest, ARollerStoresWhenStepped) {
    CProgScreen& s = Screen();
    s.SetCurrentRow(5);
    mode_.OnKey(kKeyEnter);
    ASSERT_TRUE(s.IsEditing());
    EXPECT_EQ(s.GetSoftKeyLabel(1), nullptr);  // no captions for a roller
    mode_.OnKey(kKeyUp);
    mode_.OnKey(kKeyUp);
    EXPECT_EQ(g_record.bytes[2], 0);  // not yet
    mode_.OnKey(kKeyEnter);
    EXPECT_EQ(g_record.bytes[2], 2);
    EXPECT_FALSE(s.IsEditing());
    EXPECT_NE(s.GetSoftKeyLabel(1), nullptr);  // previous object again
}

}  // namespace
