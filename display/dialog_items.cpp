/*
 * Draws the rows of a settings screen and carries out their editing, with one shared object for
 * each row type. GetDialogItemForType picks the object and Activate binds it to a row and its
 * record; an editor then takes keys, while other items are pressed at once. Rollers and channels
 * change only value_ until Store writes it into the record, whereas a check box changes the record
 * in Press. Since the objects are shared and drawing may rebind them, rows drawn beside an open
 * edit go through DrawDetached.
 */
#include "display/dialog_items.h"

#include <algorithm>

#include "core/flags.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/graphics.h"
#include "display/settings_categories.h"

CStatic g_staticItem;
CBox g_boxItem;
CCheckBox g_checkBoxItem;
CButton g_buttonItem;
CMenu g_menuItem;
CRoller g_rollerItem;
CChannal g_channalItem;
CMemoChan g_memoChanItem;
CMemoRoller g_memoRollerItem;

namespace {

// The items keep row, record and value between calls, so each one defined above is renewed here; a
// new item needs its own line.
const StateReset kStateReset([] {
    Renew(g_staticItem);
    Renew(g_boxItem);
    Renew(g_checkBoxItem);
    Renew(g_buttonItem);
    Renew(g_menuItem);
    Renew(g_rollerItem);
    Renew(g_channalItem);
    Renew(g_memoChanItem);
    Renew(g_memoRollerItem);
});

constexpr auto kCaptionLeft1 = "Курс"_dt;
constexpr auto kCaptionLeft2 = "<-"_dt;
constexpr auto kCaptionRight1 = "Курс"_dt;
constexpr auto kCaptionRight2 = "->"_dt;
constexpr auto kCaptionDone1 = "Гото"_dt;
constexpr auto kCaptionDone2 = "во"_dt;
constexpr auto kCaptionInsert = "Вст."_dt;
constexpr auto kCaptionOff = "выкл"_dt;
constexpr auto kCaptionOn = "вкл."_dt;

// In the order of the caption codes 1 to 5, which GetEditorKeyLabel turns into indexes 0 to 4.
const char* const kEditorLabels[5][kSoftKeyRows] = {
    {nullptr, kCaptionLeft1.c_str(), kCaptionLeft2.c_str(), nullptr, nullptr, nullptr},
    {nullptr, kCaptionRight1.c_str(), kCaptionRight2.c_str(), nullptr, nullptr, nullptr},
    {nullptr, kCaptionDone1.c_str(), kCaptionDone2.c_str(), nullptr, nullptr, nullptr},
    {nullptr, kCaptionInsert.c_str(), kCaptionOff.c_str(), nullptr, nullptr, nullptr},
    {nullptr, kCaptionInsert.c_str(), kCaptionOn.c_str(), nullptr, nullptr, nullptr},
};

constexpr auto kNoneText = " HET "_dt;

// Palette indices of a row (SetDrawColours).
unsigned RowForeground(bool enabled, bool selected, bool editing) {
    // Disabled wins over the other states. The selection colour 6 gives way to 15 during an edit,
    // when the background changes instead.
    return !enabled ? 8u : (selected && !editing ? 6u : 15u);
}
unsigned RowBackground(bool editing) { return editing ? 1u : 0u; }

// Characters the row's value takes up, without its mark.
int ShownChars(const DialogItemDesc* row) { return row != nullptr && row->width >= 16 ? row->width / 8 - 1 : 1; }

// Null if either the row or the record is missing, so a caller has one pointer to test.
const uint8_t* RecordByte(const DialogItemDesc* row, const void* record) {
    return row != nullptr && record != nullptr ? static_cast<const uint8_t*>(record) + row->valueOffset : nullptr;
}

// Blanks from the cursor up to x.
void PadTo(int x) {
    // Characters are 8 pixels wide: from 76 up to 100 gives three blanks. A cursor already at or
    // past x gives none. This wipes what a longer earlier value left behind.
    const int left = (x - g_graphics.GetCursorX()) / 8;
    if (left > 0) g_graphics.PutSpaces(left, kFontMedium);
}

}  // namespace

// ---------------------------------------------------------------------------
// CDialogItem

void CDialogItem::Attach(const DialogItemDesc* row, void* record) {
    // Only the pointers are kept, so row and record must stay valid while the item is in use.
    // Overrides call this first, because it clears the value they then load.
    row_ = row;
    record_ = record;
    value_ = 0;
    accepted_ = 0;
}

int CDialogItem::GetResult(bool& accepted) const {
    accepted = accepted_ != 0;
    return 0;
}

// Default for items with nothing held back to write.
void CDialogItem::Store(const DialogItemDesc*, void*) {}

int CDialogItem::GetKeyCaption(int) const { return kCaptionNone; }

void CDialogItem::DrawCursor(bool) {}

bool CDialogItem::Activate(const DialogItemDesc* row, void* record) {
    // An edit left open when its screen went (a mode switch) left its table
    // behind; the new edit draws its own.
    if (CEdit* edit = AsEdit()) edit->DropTable();
    // Attach has to come before Draw: with editing set, CRoller::Draw shows value_ without loading
    // it from the record.
    Attach(row, record);
    const bool editor = IsEditor();
    // Drawn before the press, so a button still shows its arrows here and its OK on the next draw.
    Draw(row, true, false, true, record);
    if (!editor) Press();
    return editor;
}

void CDialogItem::SetDrawColours(bool enabled, bool selected, bool editing) {
    g_graphics.SetColours(RowForeground(enabled, selected, editing), RowBackground(editing));
}

SoftKeyLabel GetEditorKeyLabel(int caption) {
    // Any code outside 1 to 5 means a key without a label.
    if (caption < 1 || caption > 5) return nullptr;
    return kEditorLabels[caption - 1];
}

// Does not return null: an unknown type is treated as a static. Two rows of one type get the same
// object, so binding it to one drops the other.
CDialogItem* GetDialogItemForType(uint32_t type) {
    switch (type) {
    case kRowText: return &g_editItem;
    case kRowFloat: return &g_floatItem;
    case kRowHex: return &g_hexIntItem;
    case kRowDecimal: return &g_integerItem;
    case kRowRoller: return &g_rollerItem;
    case kRowCheckBox: return &g_checkBoxItem;
    case kRowMenu: return &g_menuItem;
    case kRowBox: return &g_boxItem;
    case kRowFormula: return &g_formulaItem;
    case kRowChannel: return &g_channalItem;
    case kRowButton: return &g_buttonItem;
    case kRowMemoChannel: return &g_memoChanItem;
    case kRowMemoRoller: return &g_memoRollerItem;
    default: return &g_staticItem;
    }
}

// ---------------------------------------------------------------------------
// CStatic, CBox

void CStatic::Draw(const DialogItemDesc* row, bool enabled, bool, bool, void*) {
    // Rows without a text, such as table fillers, draw nothing.
    const char* text = GetRowText(row);
    if (text == nullptr) return;
    g_graphics.SetColours(enabled ? 9u : 8u, 0u);
    g_graphics.PutStringAt(text, row->GetX(), row->GetY(), kFontMedium);
}

void CBox::Draw(const DialogItemDesc* row, bool enabled, bool, bool, void*) {
    if (row == nullptr) return;
    // A width or height below 2 counts as 0, which turns the box into a line; the tables draw
    // their rules this way.
    const int w = row->width < 2 ? 0 : row->width;
    const int h = row->height < 2 ? 0 : row->height;
    g_graphics.DrawRect(row->GetX(), row->GetY(), row->GetX() + w, row->GetY() + h, enabled ? 15u : 8u, true);
}

// ---------------------------------------------------------------------------
// CCheckBox

void CCheckBox::Press() {
    if (row_ != nullptr && record_ != nullptr) {
        // Flips the masked bit in the record at once and leaves its neighbours: with mask 0x04,
        // 0x05 becomes 0x01.
        uint8_t* p = static_cast<uint8_t*>(record_) + row_->valueOffset;
        *p = static_cast<uint8_t>(*p ^ row_->mask);
    }
    SetStatus(g_configStatus, kConfigChanged);
    accepted_ = 1;
}

void CCheckBox::Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) {
    if (row == nullptr) return;
    const unsigned fore = RowForeground(enabled, selected, editing);
    // The box stands at the right end of the row's width: x 198 and width 16 put its left edge at
    // 206.
    const int x0 = row->GetX() + row->width - 8;
    const int y0 = row->GetY() + 2;
    // Clears the inside first, or the cross of a box just switched off would remain.
    g_graphics.FillRect(x0 + 1, y0 + 1, x0 + 5, y0 + 5, RowBackground(editing), true);
    g_graphics.DrawRect(x0, y0, x0 + 6, y0 + 6, fore, true);
    const uint8_t* p = RecordByte(row, record);
    const bool set = p != nullptr && (*p & row->mask) != 0;
    // A disabled row hides its cross, even though the bit is set, unless its count is nonzero.
    if (set && (enabled || row->count != 0)) {
        const int x = row->GetX() + row->width;
        const int y = row->GetY();
        g_graphics.DrawLine(x - 6, y + 4, x - 3, y + 7, fore, true);
        g_graphics.DrawLine(x - 6, y + 7, x - 3, y + 4, fore, true);
    }
}

// ---------------------------------------------------------------------------
// CButton

void CButton::Attach(const DialogItemDesc* row, void* record) { CDialogItem::Attach(row, record); }

// A row without an action still counts as accepted, so its next draw shows OK.
void CButton::Press() {
    if (ButtonActionFn action = GetRowButtonAction(row_)) action(record_);
    accepted_ = 1;
}

void CButton::Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void*) {
    if (row == nullptr) return;
    SetDrawColours(enabled, selected, editing);
    // OK only on the draw right after the press.
    const bool pressed = accepted_ != 0 && row == row_;
    g_graphics.SetCursor(row->GetX() + row->width - 12, row->GetY());
    g_graphics.PutChar(pressed ? 'O' : '>', kFontMedium, false);
    g_graphics.PutChar(pressed ? 'K' : '>', kFontMedium, false);
    // Cleared once shown, so a further redraw goes back to the arrows.
    if (pressed) accepted_ = 0;
}

// ---------------------------------------------------------------------------
// CMenu

void CMenu::Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) {
    if (row == nullptr) return;
    SetDrawColours(enabled, selected, editing);
    g_graphics.SetCursor(row->GetX(), row->GetY());
    const int chars = ShownChars(row);
    const MenuOptions* options = GetRowMenu(row);
    const uint32_t index = GetRawMenuIndex(row, record);
    // The index must pass both limits, the list's own count and the row's count less one. With 4
    // options and a row count of 5, indexes 0 to 3 are shown; a missing list or a zero count
    // leaves none.
    const unsigned shown = options != nullptr ? std::min<unsigned>(options->count, row->count > 0 ? row->count - 1u : 0u) : 0u;
    if (record == nullptr || index >= shown) {
        // A stored value beyond the options: visible, and chosen anew from the menu.
        PutInvalidMark(std::min(chars, 3));
    } else {
        g_graphics.PutString(options->Text(index), kFontMedium, false);
    }
    PadTo(row->GetX() + 8 * chars);
    g_graphics.PutChar(kCodeMenuMark, kFontMedium, false);
}

// ---------------------------------------------------------------------------
// CRoller

uint32_t CRoller::GetMaximum() const { return row_ != nullptr ? row_->count : 0; }

void CRoller::Attach(const DialogItemDesc* row, void* record) {
    CDialogItem::Attach(row, record);
    // Loaded after the base Attach, which sets value_ to 0.
    value_ = static_cast<uint16_t>(GetItemBits(row, record));
}

// Returns an unknown key unchanged, for the caller to handle. Keys 1 and 8 both end the edit, but
// 1 withdraws acceptance while 8 keeps it as it stands, so ending with 8 before any step reports
// nothing accepted.
int CRoller::OnKey(int key) {
    int direction = 0;
    switch (key) {
    case 0: return kItemKeyUsed;
    case 1:
        accepted_ = 0;
        return kItemFinished;
    case 8: return kItemFinished;
    case 2:
    case 3: direction = 2; break;
    case 4:
    case 6: direction = 1; break;
    default: return key;
    }
    // Set by the step itself, so wrapping back to the starting value still counts as accepted.
    accepted_ = 1;
    // The result is passed on because the memo items answer a step with a redraw of the screen.
    const int result = Step(direction);
    DrawEditing();
    return result;
}

int CRoller::Step(int direction) {
    // The maximum is included: a count of 23 gives the values 0 to 23.
    value_ = static_cast<uint16_t>(StepWrapped(value_, static_cast<uint32_t>(direction), 0, GetMaximum()));
    return kItemKeyUsed;
}

void CRoller::Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) {
    if (row == nullptr) return;
    // Outside an edit the value is read afresh from the record; during one it must not be, or each
    // redraw would undo the steps made so far. This rebinding is also why other rollers need
    // DrawDetached while one is edited.
    if (!editing) Attach(row, record);
    SetDrawColours(enabled, selected, editing);
    g_graphics.SetCursor(row->GetX(), row->GetY());
    DrawValue(row, record);
    PadTo(row->GetX() + 8 * ShownChars(row));
    g_graphics.PutChar(kCodeRollerMark, kFontMedium, false);
}

void CRoller::DrawValue(const DialogItemDesc* row, void* record) {
    const int chars = ShownChars(row);
    if (record == nullptr || value_ > GetMaximum()) {
        // Outside the roller's values (an image from elsewhere): a step brings it back.
        PutInvalidMark(std::min(chars, 3));
        return;
    }
    if (RollerDisplayFn show = GetRowRollerDisplay(row)) {
        // The function works on a byte copy, and value_ takes it over only if the function returns
        // true.
        uint8_t v = static_cast<uint8_t>(value_);
        if (show(&v, RecordByte(row, record))) value_ = v;
        return;
    }
    // Without a display function the value counts from 1 on screen: a stored 0 reads 1.
    if (row->count < 100) g_graphics.PutNumber2(value_ + 1, kFontMedium, false);
    else g_graphics.PutNumber3(value_ + 1, kFontMedium);
}

void CRoller::Store(const DialogItemDesc* row, void* record) {
    SetStatus(g_configStatus, kConfigChanged);
    // A zero mask names no bits to write.
    if (row == nullptr || record == nullptr || row->mask == 0) return;
    uint8_t* p = static_cast<uint8_t*>(record) + row->valueOffset;
    // Only the masked bits change, as one byte may hold two fields. With mask 0x3F, value 13 turns
    // 0xC5 into 0xCD: the low six bits go from 5 to 13 and the top two stay.
    const uint32_t shifted = static_cast<uint32_t>(value_) << MaskShift(row->mask);
    *p = static_cast<uint8_t>((*p & ~row->mask) | (shifted & row->mask));
}

// ---------------------------------------------------------------------------
// CChannal

void CChannal::SetCategoryRange(const DialogItemDesc* row) {
    if (row == nullptr) {
        range_ = 0;
        return;
    }
    // For these rows count is the category and a nonzero mask means that "none" may be chosen.
    // None takes value 0 and moves the category's values up by one, so 340 of them give a range of
    // 341.
    const uint32_t range = GetCategoryRange(row->count) + (row->mask != 0 ? 1u : 0u);
    range_ = static_cast<uint16_t>(std::min<uint32_t>(range, 0xFFFF));
}

void CChannal::Attach(const DialogItemDesc* row, void* record) {
    CDialogItem::Attach(row, record);
    value_ = static_cast<uint16_t>(GetItemChannel(row, record));
    SetCategoryRange(row);
}

void CChannal::StepChannel(int direction) {
    if (row_ == nullptr || range_ == 0) return;
    const bool none = row_->mask != 0;
    // Passes over values the category refuses. The limit on tries ends the search even if it
    // accepts nothing.
    for (unsigned tries = 0; tries < range_; ++tries) {
        value_ = static_cast<uint16_t>(StepWrapped(value_, static_cast<uint32_t>(direction), 0, range_ - 1u));
        if (none && value_ == 0) return;
        // With none allowed, value_ 5 stands for category value 4.
        if (IsCategoryValueAccepted(row_->count, none ? value_ - 1u : value_)) return;
    }
}

int CChannal::Step(int direction) {
    StepChannel(direction);
    return kItemKeyUsed;
}

void CChannal::DrawValue(const DialogItemDesc* row, void* record) {
    if (row == nullptr) return;
    // A memo item has its value from a function, so a missing record is no error there.
    if (record == nullptr && !IsMemo()) {
        PutInvalidMark(kCategoryValueChars);
        return;
    }
    if (row->mask != 0 && value_ == 0) {
        g_graphics.PutString(kNoneText.c_str(), kFontMedium, false);
        // Fills up to the full width of a category value, so that nothing of a longer one remains.
        g_graphics.PutSpaces(kCategoryValueChars - static_cast<int>(kNoneText.size()), kFontMedium);
        return;
    }
    PutCategoryValue(row->count, row->mask != 0 ? value_ - 1u : value_);
}

void CChannal::Store(const DialogItemDesc* row, void* record) {
    SetStatus(g_configStatus, kConfigChanged);
    if (row == nullptr || record == nullptr) return;
    uint8_t* p = static_cast<uint8_t*>(record) + row->valueOffset;
    // Low byte first, then four more bits for categories wider than a byte: 476 is 0x1DC, so p[0]
    // becomes 0xDC and a p[1] of 0x30 becomes 0x31. For a byte category p[1] is left untouched.
    p[0] = static_cast<uint8_t>(value_ & 0xFF);
    // The high nibble of the next byte belongs to another field.
    if (!IsByteCategory(row->count)) p[1] = static_cast<uint8_t>((p[1] & 0xF0) | ((value_ >> 8) & 0x0F));
}

// ---------------------------------------------------------------------------
// CMemoChan, CMemoRoller

void CMemoChan::Attach(const DialogItemDesc* row, void* record) {
    CDialogItem::Attach(row, record);
    SetCategoryRange(row);
    // The starting value comes from the row's function, not the record, and is set last because
    // the base Attach clears it.
    if (MemoValueFn value = GetRowMemoValue(row)) value_ = value(0, 2);
}

int CMemoChan::Step(int direction) {
    StepChannel(direction);
    // Asks for the whole screen to be redrawn, where a plain channel redraws only itself.
    return kItemRedrawScreen;
}

void CMemoChan::Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void*) {
    if (row == nullptr) return;
    SetDrawColours(enabled, selected, editing);
    g_graphics.SetCursor(row->GetX(), row->GetY());
    if (MemoValueFn value = GetRowMemoValue(row)) {
        // The function is told whether an edit is open and may replace the value. Showing it is
        // left to the function; this method adds only the padding and the mark.
        value_ = value(value_, editing ? 1 : 0);
        PadTo(row->GetX() + 8 * ShownChars(row));
    }
    g_graphics.PutChar(kCodeRollerMark, kFontMedium, false);
}

uint32_t CMemoRoller::GetMaximum() const { return row_ != nullptr ? row_->count : 0; }

int CMemoRoller::Step(int direction) {
    // Steps as a plain roller does, but drops that result in favour of the screen redraw.
    CRoller::Step(direction);
    return kItemRedrawScreen;
}

// ---------------------------------------------------------------------------
// Drawing other rows while an item edits

void CStatic::DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    // Each class forwards for itself so that the helper gets the item as its own class; a copy
    // made as the base would lose the overrides.
    dialog_item_detail::DrawThroughCopy(*this, row, enabled, selected, record);
}

void CBox::DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    dialog_item_detail::DrawThroughCopy(*this, row, enabled, selected, record);
}

void CCheckBox::DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    dialog_item_detail::DrawThroughCopy(*this, row, enabled, selected, record);
}

void CButton::DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    // CButton::Draw clears accepted_, which on the shared object would use up a pending OK.
    dialog_item_detail::DrawThroughCopy(*this, row, enabled, selected, record);
}

void CMenu::DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    dialog_item_detail::DrawThroughCopy(*this, row, enabled, selected, record);
}

void CRoller::DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    // CRoller::Draw attaches the row it draws, which on the shared object would replace the row,
    // record and value being edited.
    dialog_item_detail::DrawThroughCopy(*this, row, enabled, selected, record);
}

void CChannal::DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    dialog_item_detail::DrawThroughCopy(*this, row, enabled, selected, record);
}

void CMemoChan::DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    // CMemoChan::Draw overwrites value_ with what the row's function returns, so it too must not
    // run on the item being edited.
    dialog_item_detail::DrawThroughCopy(*this, row, enabled, selected, record);
}

void CMemoRoller::DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    dialog_item_detail::DrawThroughCopy(*this, row, enabled, selected, record);
}
