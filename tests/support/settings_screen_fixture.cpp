/*
 * Works a settings screen the way an operator does and checks its row tables against what a test
 * lists. The screen helpers need OpenMode first, since they act on whatever mode the display
 * manager holds at that moment; Open then selects a row and sends ENTER, and the editing helpers
 * build on it. The loops that step a cursor or table column read the display's state after each
 * key instead of counting keys. The table checks send no keys: they read each descriptor through
 * callbacks, so a table can be checked with or without a screen.
 */
#include "tests/support/settings_screen_fixture.h"

#include <map>

#include "core/config_image.h"
#include "core/startup.h"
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
    // A failed ASSERT returns from this helper only, so the calling test runs on unless it looks
    // for a fatal failure itself.
    ASSERT_EQ(Current().GetModeId(), mode);
}

// The cast is unchecked, so this holds only while the current mode is a CProgMode, as after
// OpenMode.
CProgMode& SettingsScreenFixture::Current() { return *static_cast<CProgMode*>(g_displayManager.GetCurrentMode()); }

CProgScreen& SettingsScreenFixture::Screen() { return *Current().GetScreen(); }

void SettingsScreenFixture::Open(int row, bool) {
    Screen().SetCurrentRow(row);
    Press(kKeyEnter);
}

void SettingsScreenFixture::TypeNumber(const char* text) {
    for (const char* p = text; *p; ++p) {
        // A digit's column is its value, then come point 10, blank 11 and, for any other
        // character, minus 12. "-2.5" visits columns 12, 2, 10 and 5.
        const int column = *p >= '0' && *p <= '9' ? *p - '0' : *p == '.' ? 10 : *p == ' ' ? 11 : 12;
        while (g_floatItem.GetTableColumn() != column) Press(kKeyRight);
        Press(kKeyEnter);
    }
    Press(kKeySoft3);
}

void SettingsScreenFixture::SetFloatRow(int row, const char* text) {
    Open(row, true);
    // Typing must not start without an open editor, because TypeNumber waits for the editor's
    // table column to change.
    ASSERT_TRUE(Screen().IsEditing()) << row;
    TypeNumber(text);
    ASSERT_FALSE(Screen().IsEditing());
}

void SettingsScreenFixture::ChooseOption(int row, int option) {
    Open(row, true);
    // Both flags and no others must be set; otherwise the cursor loops below would follow a menu
    // that is not this row's. The cursor counts from 0, so option 3 is reached at cursor 2, and
    // only one of the two loops has anything to do.
    ASSERT_EQ(g_displayManager.GetPopupFlags(), kPopupMenu | kPopupModeMenu) << row;
    while (g_displayManager.GetMenu().GetCursor() > option - 1) Press(kKeyUp);
    while (g_displayManager.GetMenu().GetCursor() < option - 1) Press(kKeyDown);
    Press(kKeyEnter);
}

void SettingsScreenFixture::StepRow(int row, int steps, bool up) {
    Open(row, true);
    ASSERT_TRUE(Screen().IsEditing()) << row;
    for (int i = 0; i < steps; ++i) Press(up ? kKeyLeft : kKeyDown);
    Press(kKeyEnter);
    ASSERT_FALSE(Screen().IsEditing()) << row;
}

void SettingsScreenFixture::LeaveConfiguration() {
    Press(kKeyMenu);
    // The kind is checked first because the loop below relies on this menu having an entry at
    // cursor 11.
    ASSERT_EQ(g_displayManager.GetMenu().GetKind(), kMenuConfiguration);
    while (g_displayManager.GetMenu().GetCursor() < 11) Press(kKeyDown);
    Press(kKeyEnter);
    ASSERT_FALSE(IsConfigurationMode());
}

std::set<int> SettingsScreenFixture::SelectableRows() {
    std::set<int> rows;
    CProgScreen& s = Screen();
    s.SelectFirst();
    // The walk ends when no row is selected (255), when a row comes up a second time, or after 300
    // moves. 255 is tested before the insert, so it never gets into the set.
    for (int i = 0; i < 300 && s.GetCurrentRow() != 255 && rows.insert(s.GetCurrentRow()).second; ++i) s.MoveSelection(4);
    return rows;
}

void SettingsScreenFixture::OpenEveryRow() {
    const int mode = Current().GetModeId();
    for (int r = 0; r < Screen().GetItemCount(); ++r) {
        Screen().SetCurrentRow(r);
        // One key sequence serves every row type, so it can end with a drop-down or an editor
        // still open; the lines below close these before the next row is selected.
        PressAll({kKeyEnter, kKeyUp, kKeyLeft, kKeyEnter, kKeyDown});
        if (g_displayManager.GetPopupFlags() != 0) Press(kKeyEnter);  // a drop-down's choice
        if (Screen().IsEditing()) Press(kKeySoft3);
        // The menu key is the second way out, for an editor that the soft key left open.
        if (Screen().IsEditing()) Press(kKeyMenu);
        ASSERT_EQ(Current().GetModeId(), mode) << "row " << r;
    }
    g_displayManager.RequestFullRedraw();
    DrawNow();
}

void SettingsScreenFixture::ResetBetweenCases() {
    LoadConfigImage(kDemoImage, kDemoImageSize);
    StartDevice();
    DrawNow();
}

uint8_t RecordNoise::Next() {
    // The unsigned product wraps modulo 2^32, so a seed gives the same bytes on every run. Bits 16
    // to 23 are returned because the low bits of such a generator repeat quickly: seed 1 becomes
    // 1103527590 and yields 198.
    seed_ = seed_ * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed_ >> 16);
}

void RecordNoise::Fill(void* record, std::size_t size, int pattern) {
    auto* bytes = static_cast<uint8_t*>(record);
    // Pattern 0 leaves the sequence where it was; any other pattern takes size values from it, so
    // a record's bytes depend on the fills before it.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = pattern == 0 ? 0xFF : Next();
}

bool ValuesFitField(const DialogItemDesc& row) {
    const unsigned shift = MaskShift(row.mask);
    switch (row.type) {
    // The largest value is moved to the field's place and must set no bit outside the mask. With
    // mask 0x0C and a shift of 2, count 3 gives 0x0C and fits, while 4 gives 0x10 and does not.
    case kRowRoller: return row.mask != 0 && ((static_cast<unsigned>(row.count) << shift) & ~row.mask & 0xFFu) == 0;
    case kRowMenu: {
        const MenuOptions* options = GetRowMenu(&row);
        if (options == nullptr || options->count + 1u != row.count || row.mask == 0) return false;
        // Options are stored from 0, so a menu of 4 options has a row count of 5 and a highest
        // stored value of 3.
        return ((static_cast<unsigned>(options->count - 1) << shift) & ~row.mask & 0xFFu) == 0;
    }
    case kRowCheckBox: return row.mask != 0;
    default: return true;
    }
}

void CheckRowTable(const char* name, int rows, const std::function<const DialogItemDesc*(int)>& rowOf,
                   const std::function<unsigned(int)>& recordSizeOf, const std::vector<ExpectedField>& expected) {
    std::map<int, ExpectedField> fields;
    // For a row listed twice emplace keeps the first entry, and the second is reported.
    for (const ExpectedField& f : expected) EXPECT_TRUE(fields.emplace(f.row, f).second) << name << " lists row " << f.row << " twice";
    for (int r = 0; r < rows; ++r) {
        SCOPED_TRACE(::testing::Message() << name << " row " << r);
        const DialogItemDesc* row = rowOf(r);
        ASSERT_NE(row, nullptr);
        // (Packed fields are copied before the checks take them by reference.)
        const uint32_t type = row->type;
        const unsigned offset = row->valueOffset;
        const int mask = row->mask;
        const int count = row->count;
        const int control = row->controllingRow;
        const int label = row->labelRow;
        const auto f = fields.find(r);
        if (type == kRowStatic || type == kRowBox) {
            EXPECT_TRUE(f == fields.end()) << "a field is expected here";
        } else if (f == fields.end()) {
            ADD_FAILURE() << "an unlisted field of type " << type;
        } else {
            EXPECT_EQ(type, f->second.type);
            EXPECT_EQ(offset, f->second.offset);
            EXPECT_EQ(mask, f->second.mask);
            EXPECT_EQ(count, f->second.count);
            if (f->second.action != ExpectedField::kUnchecked) {
                EXPECT_EQ(GetPostCommitAction(row), f->second.action);
            }
            if (f->second.control != ExpectedField::kUnchecked) {
                // The table counts controlling rows from 1 with 0 for none, the expectations from
                // 0 with -1 for none: a stored 5 matches 4, a stored 0 matches -1.
                EXPECT_EQ(control - 1, f->second.control);
                if (control != 0) {
                    EXPECT_EQ(GetShowWhenOff(row), f->second.whenOff);
                }
            }
        }
        EXPECT_LE(offset + GetRowFieldSize(row), recordSizeOf(r));
        EXPECT_TRUE(ValuesFitField(*row));
        if (control != 0) {
            EXPECT_LE(control, rows);
            // EXPECT_LE does not stop the test, so this condition keeps rowOf from being asked for
            // a row past the table.
            if (control <= rows) {
                const uint32_t controllingType = rowOf(control - 1)->type;
                EXPECT_NE(controllingType, kRowStatic);
            }
        }
        if (label != 0 && label <= rows) {
            const uint32_t labelType = rowOf(label - 1)->type;
            EXPECT_EQ(labelType, kRowStatic);
        }
        EXPECT_LE(label, rows);
        // Static rows without width are left out of the position checks.
        if (row->width > 0 || type != kRowStatic) {
            EXPECT_GE(row->GetX(), 27);
            EXPECT_LE(row->GetX() + row->width, 639);
            EXPECT_GE(row->GetY(), 9);
            // Only a box brings its own height; other rows count as 12 high, so the lowest Y they
            // may have is 467.
            EXPECT_LE(row->GetY() + (type == kRowBox ? row->height : 12), 479);
        }
    }
}

void CheckRowTable(const char* name, CProgScreen& screen, const std::vector<ExpectedField>& expected) {
    CheckRowTable(
        name, screen.GetItemCount(), [&](int r) { return screen.GetItem(r); },
        [&](int r) { return screen.GetItemDataSize(r); }, expected);
}
