/*
 * Works the settings screens through key presses and checks their row tables against the records
 * they edit. OpenMode enters configuration and switches to the wanted mode; the row helpers then
 * act on whatever screen is current, so they depend on that call and on the global display manager
 * they share. The free functions press no keys: they test row descriptions, first by rules common
 * to all tables and then against a list of expected rows.
 */
#include "tests/support/settings_fixture.h"

#include "core/startup.h"
#include "core/config_image.h"
#include "core/status_bytes.h"
#include "display/dialog_items.h"
#include "display/display_manager.h"
#include "display/menus.h"

void SettingsScreenFixture::OpenMode(int mode, int index, int level) {
    ApplyConfiguration();
    g_displayManager.EnterConfiguration(level);
    Press(kKeyMenu);
    g_displayManager.SwitchMode(mode, true, index, 0);
    DrawNow();
    // A fatal assertion ends only this helper, not the test that called it; the same holds for the
    // other helpers that assert.
    ASSERT_EQ(Current().GetModeId(), mode);
}

// The cast is not checked at run time, so the current mode has to be a CProgMode whenever this or
// Screen() is used.
CProgMode& SettingsScreenFixture::Current() { return *static_cast<CProgMode*>(g_displayManager.GetCurrentMode()); }

CProgScreen& SettingsScreenFixture::Screen() { return *Current().GetScreen(); }

void SettingsScreenFixture::OpenRow(int row) {
    Screen().SetCurrentRow(row);
    Press(kKeyEnter);
}

// Picks each character from the editor's table: digits are columns 0-9, the point 10, the space 11
// and anything else 12, so "-1.5" visits 12, 1, 10, 5. Only Right is pressed, so reaching a lower
// column relies on the cursor coming round again.
void SettingsScreenFixture::TypeNumber(const char* text) {
    for (const char* p = text; *p; ++p) {
        const int column = *p >= '0' && *p <= '9' ? *p - '0' : *p == '.' ? 10 : *p == ' ' ? 11 : 12;
        while (g_floatItem.GetTableColumn() != column) Press(kKeyRight);
        Press(kKeyEnter);
    }
    Press(kKeySoft3);
}

void SettingsScreenFixture::SetFloatRow(int row, const char* text) {
    OpenRow(row);
    ASSERT_TRUE(Screen().IsEditing()) << row;
    TypeNumber(text);
    ASSERT_FALSE(Screen().IsEditing());
}

// Options count from 1 but the menu cursor from 0, so option 3 is reached at cursor 2. The popup
// is checked first because the loops below wait for its cursor to move.
void SettingsScreenFixture::ChooseOption(int row, int option) {
    OpenRow(row);
    ASSERT_EQ(g_displayManager.GetPopupFlags(), kPopupMenu | kPopupModeMenu) << row;
    while (g_displayManager.GetMenu().GetCursor() > option - 1) Press(kKeyUp);
    while (g_displayManager.GetMenu().GetCursor() < option - 1) Press(kKeyDown);
    Press(kKeyEnter);
}

void SettingsScreenFixture::StepRoller(int row, int steps) {
    OpenRow(row);
    ASSERT_TRUE(Screen().IsEditing()) << row;
    for (int i = 0; i < steps; ++i) Press(kKeyLeft);
    Press(kKeyEnter);
    ASSERT_FALSE(Screen().IsEditing());
}

// Goes down to the entry at cursor 11 and takes it; the last assertion confirms that this entry
// left configuration.
void SettingsScreenFixture::LeaveConfiguration() {
    Press(kKeyMenu);
    ASSERT_EQ(g_displayManager.GetMenu().GetKind(), kMenuConfiguration);
    while (g_displayManager.GetMenu().GetCursor() < 11) Press(kKeyDown);
    Press(kKeyEnter);
    ASSERT_FALSE(IsConfigurationMode());
}

std::set<int> SettingsScreenFixture::SelectableRows() {
    std::set<int> rows;
    CProgScreen& s = Screen();
    s.SelectFirst();
    // The walk ends at row 255, which is not recorded, or when insert reports a row already seen:
    // 2, 5, 9, 2 gives {2, 5, 9}. The limit of 300 stops a selection that never does either.
    for (int i = 0; i < 300 && s.GetCurrentRow() != 255 && rows.insert(s.GetCurrentRow()).second; ++i)
        s.MoveSelection(4);
    return rows;
}

void SettingsScreenFixture::ResetBetweenCases() {
    LoadConfigImage(kDemoImage, kDemoImageSize);
    StartDevice();
    DrawNow();
}

void SettingsScreenFixture::ExerciseEveryRow(int mode, int index) {
    ApplyConfiguration();
    g_displayManager.EnterConfiguration(1);
    Press(kKeyMenu);
    g_displayManager.SwitchMode(mode, true, index, 0);
    DrawNow();
    for (int r = 0; r < Screen().GetItemCount(); ++r) {
        Screen().SetCurrentRow(r);
        // Each row gets the same keys whatever its type, so a popup or an edit may still be open
        // afterwards. The lines below close the popup first, then the edit, with Menu as the
        // second try, before the next row is selected.
        PressAll({kKeyEnter, kKeyUp, kKeyLeft, kKeyEnter, kKeyDown});
        if (g_displayManager.GetPopupFlags() != 0) Press(kKeyEnter);  // a drop-down's choice
        if (Screen().IsEditing()) Press(kKeySoft3);
        if (Screen().IsEditing()) Press(kKeyMenu);
        ASSERT_EQ(Current().GetModeId(), mode) << "row " << r;
    }
    g_displayManager.RequestFullRedraw();
    DrawNow();
    LeaveConfiguration();
}

// Shifts a row's largest value into place and looks for bits outside its mask. With mask 0x0C and
// shift 2, value 3 gives 0x0C and fits, while 4 gives 0x10 and does not. A roller's largest value
// is count itself; a menu's is its number of options less one.
bool ValuesFitField(const DialogItemDesc& row) {
    const unsigned shift = MaskShift(row.mask);
    switch (row.type) {
    case kRowRoller: return row.mask != 0 && ((static_cast<unsigned>(row.count) << shift) & ~row.mask & 0xFFu) == 0;
    case kRowMenu: {
        const MenuOptions* options = GetRowMenu(&row);
        if (options == nullptr || options->count + 1u != row.count || row.mask == 0) return false;
        // Through a conversion the stored codes are the options' own.
        if (options->convert != nullptr) {
            // Converted codes need not rise with the option index, so each one is tested instead
            // of just the last.
            for (uint32_t i = 0; i < options->count; ++i)
                if (((options->convert(i, 1) << shift) & ~row.mask & 0xFFu) != 0) return false;
            return true;
        }
        return ((static_cast<unsigned>(options->count - 1) << shift) & ~row.mask & 0xFFu) == 0;
    }
    case kRowCheckBox: return row.mask != 0;
    default: return true;
    }
}

void CheckRowTable(const std::string& name, CProgScreen& screen) {
    const int n = screen.GetItemCount();
    for (int r = 0; r < n; ++r) {
        SCOPED_TRACE(name + " row " + std::to_string(r));
        const DialogItemDesc* row = screen.GetItem(r);
        ASSERT_NE(row, nullptr);
        const unsigned size = screen.GetItemDataSize(r);
        ASSERT_NE(size, kRecordSizeUnknown);
        EXPECT_LE(row->valueOffset + GetRowFieldSize(row), size);
        EXPECT_TRUE(ValuesFitField(*row));
        if (row->type == kRowStatic && row->width > 0) {
            EXPECT_NE(GetRowText(row), nullptr);
        }
        if (row->type == kRowMenu) {
            EXPECT_NE(GetRowMenu(row), nullptr);
        }
        if (row->type == kRowButton) {
            EXPECT_NE(GetRowButtonAction(row), nullptr);
        }
        // (Packed fields are copied before the checks take them by reference.)
        const int control = row->controllingRow;
        const int label = row->labelRow;
        // Row links count from 1 and 0 means none, so a link of 5 refers to GetItem(4).
        if (control != 0) {
            EXPECT_LE(control, n);
            if (control <= n) {
                const uint32_t controllingType = screen.GetItem(control - 1)->type;
                EXPECT_NE(controllingType, kRowStatic);
                EXPECT_NE(controllingType, kRowBox);
            }
        }
        if (label != 0) {
            const uint32_t labelType = screen.GetItem(label - 1)->type;
            EXPECT_EQ(labelType, kRowStatic);
        }
        // Inside the work area (a box may touch its edge).
        EXPECT_GE(row->GetX(), 27);
        EXPECT_LE(row->GetX() + row->width, 639);
        // Only a box counts with its own height; other rows are taken as 12 pixels high, so the
        // lowest they may start is 467.
        EXPECT_LE(row->GetY() + (row->type == kRowBox ? row->height : 12), 479);
    }
}

void ExpectRows(const std::string& name, CProgScreen& screen, const RowExpectation* rows, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const RowExpectation& e = rows[i];
        SCOPED_TRACE(name + " row " + std::to_string(e.row));
        const DialogItemDesc* row = screen.GetItem(e.row);
        ASSERT_NE(row, nullptr);
        const uint32_t type = row->type;
        EXPECT_EQ(type, e.type);
        const auto* data = static_cast<const uint8_t*>(screen.GetItemData(e.row));
        ASSERT_NE(data, nullptr);
        // Compares addresses, not contents: the row has to point at the very byte of the expected
        // record, even if another record holds equal data.
        EXPECT_EQ(data + row->valueOffset, static_cast<const uint8_t*>(e.record) + e.offset);
        const unsigned mask = row->mask;
        const unsigned count = row->count;
        EXPECT_EQ(mask, e.mask);
        EXPECT_EQ(count, e.count);
        EXPECT_EQ(GetPostCommitAction(row), e.action);
        const int control = row->controllingRow;
        // Expectations count rows from 0 with -1 for no controlling row, so the stored 0 turns
        // into -1 here.
        EXPECT_EQ(control - 1, e.control);
        if (e.control >= 0) {
            EXPECT_EQ(GetShowWhenOff(row), e.whenOff);
        }
    }
}

void ExpectScreenRows(const std::string& name, CProgScreen& screen, int count, const std::vector<RowExpectation>& rows) {
    // The list may name just some of the rows; the count and CheckRowTable cover the whole table.
    ASSERT_EQ(screen.GetItemCount(), count) << name;
    CheckRowTable(name, screen);
    ExpectRows(name, screen, rows.data(), rows.size());
}
