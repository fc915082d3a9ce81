/*
 * Drives a table-described settings screen: it selects, draws and edits rows, writes results into
 * their records, and hides rows that depend on others. Keys enter through OnKey, which either
 * moves the selection, opens the current row, or hands the key to the open editor until that
 * reports it has finished and CommitItem stores the value. Menu rows take another route: a
 * separate menu is opened and the choice comes back through OnMenuResult. currentRow_ is the
 * shared selection, with 255 meaning no row, while editing_ and activeItem_ say whether an editor
 * owns the keys and the screen.
 */
#include "display/settings_screen.h"

#include <algorithm>

#include "core/flags.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "display/settings_categories.h"
#include "display/settings_modes.h"

namespace {

constexpr auto kSettingsTitle = "Настройка прибора"_dt;

constexpr auto kPreviousRow1 = "Пре-"_dt;
constexpr auto kPreviousRow2 = "дыд."_dt;
constexpr auto kNextRow1 = "Сле-"_dt;
constexpr auto kNextRow2 = "дущ."_dt;
// One entry per text line of the soft key, with nullptr leaving a line blank, so the hyphenated
// word sits on the second and third lines.
const char* const kPreviousLabel[kSoftKeyRows] = {nullptr, kPreviousRow1.c_str(), kPreviousRow2.c_str(),
                                                   nullptr, nullptr,               nullptr};
const char* const kNextLabel[kSoftKeyRows] = {nullptr, kNextRow1.c_str(), kNextRow2.c_str(), nullptr, nullptr, nullptr};

// The range test relies on the row types from kRowText to kRowDecimal staying contiguous; a type
// inserted between them would count as a text editor.
bool IsTextEditorType(uint32_t type) {
    return (type >= kRowText && type <= kRowDecimal) || type == kRowFormula;
}

}  // namespace

SoftKeyLabel GetPreviousObjectLabel() { return kPreviousLabel; }
SoftKeyLabel GetNextObjectLabel() { return kNextLabel; }

// ---------------------------------------------------------------------------
// Booleans of rows

bool GetRollerState(const DialogItemDesc* row, const void* record) { return GetItemBits(row, record) != 0; }

// One set bit of the mask is enough: mask 0x06 with byte 0x04 gives true.
bool GetCheckState(const DialogItemDesc* row, const void* record) {
    return row != nullptr && (GetItemByte(row, record) & row->mask) != 0;
}

bool GetChannelState(const DialogItemDesc* row, const void* record) {
    return record != nullptr && IsChannelSet(GetItemChannel(row, record), row);
}

// The value comes from the row's own function, not from a record, so a memo row has a state even
// when its record is null.
bool GetMemoState(const DialogItemDesc* row) {
    MemoValueFn value = GetRowMemoValue(row);
    return value != nullptr && IsChannelSet(value(0, 2), row);
}

// ---------------------------------------------------------------------------
// Records and activity

unsigned CProgScreen::GetItemDataSize(int) { return kRecordSizeUnknown; }

bool CProgScreen::IsItemEditable(int) { return true; }

// Returns null when the row's field would run past the end of its record. With valueOffset 6 and a
// 4-byte field, a size of 10 passes and a size of 8 gives null. If the size is kRecordSizeUnknown,
// the pointer is returned without this check.
void* CProgScreen::GetRowRecord(int row) {
    const DialogItemDesc* desc = GetItem(row);
    if (desc == nullptr) return nullptr;
    void* record = GetItemData(row);
    const unsigned size = GetItemDataSize(row);
    if (record == nullptr || size == kRecordSizeUnknown) return record;
    return desc->valueOffset + GetRowFieldSize(desc) <= size ? record : nullptr;
}

bool CProgScreen::GetRowState(int row) {
    const DialogItemDesc* desc = GetItem(row);
    if (desc == nullptr) return false;
    const void* record = GetRowRecord(row);
    switch (desc->type) {
    case kRowRoller: return GetRollerState(desc, record);
    case kRowCheckBox: return GetCheckState(desc, record);
    case kRowMenu: return GetMenuIndex(desc, record) != 0;
    case kRowChannel: return GetChannelState(desc, record);
    case kRowMemoChannel: return GetMemoState(desc);
    // Rows without an on/off value count as on, so rows they control show unless marked to show
    // when off.
    default: return true;
    }
}

bool CProgScreen::IsVisibleAt(int row, int depth) {
    const int count = GetItemCount();
    if (row < 0 || row >= count) return false;
    const DialogItemDesc* desc = GetItem(row);
    if (desc == nullptr) return false;
    // controllingRow is 1-based and 0 means no controller, so a value of 3 refers to row index 2.
    // It and whenOff are read before the recursion, because later GetItem calls may overwrite the
    // row behind desc.
    const int control = desc->controllingRow;
    const bool whenOff = GetShowWhenOff(desc);
    if (control == 0) return true;
    // A chain of controlling rows longer than the table can only be a loop.
    if (depth >= count) return false;
    const int c = control - 1;
    // A hidden controller hides its dependants whatever its own value is.
    if (!IsVisibleAt(c, depth + 1)) return false;
    const DialogItemDesc* controlling = GetItem(c);
    if (controlling == nullptr || controlling->type == kRowBox) return false;
    // Visible when on and whenOff is false, or when off and whenOff is true.
    return GetRowState(c) != whenOff;
}

bool CProgScreen::IsItemVisible(int row) {
    const bool visible = IsVisibleAt(row, 0);
    // A screen may build its rows in one scratch row: the caller's row is
    // made current again.
    GetItem(row);
    return visible;
}

bool CProgScreen::CanSelectCurrent() {
    if (currentRow_ >= GetItemCount()) return false;
    // While this status is set no row passes, so MoveSelection ends with no selection.
    if (IsStatusSet(g_configStatus, kConfigAccessMask)) return false;
    const DialogItemDesc* desc = GetItem(currentRow_);
    if (desc == nullptr || desc->type == kRowStatic || desc->type == kRowBox) return false;
    return IsItemEditable(currentRow_);
}

// ---------------------------------------------------------------------------
// Selection

void CProgScreen::MoveSelection(int direction) {
    const int count = GetItemCount();
    if (count <= 0) {
        currentRow_ = 255;
        return;
    }
    // Bounded by the row count, so a table with nothing selectable ends at 255 instead of looping
    // forever.
    for (int tries = 0; tries < count; ++tries) {
        currentRow_ = static_cast<uint8_t>(
            StepWrapped(currentRow_, static_cast<uint32_t>(direction), 0, static_cast<uint32_t>(count - 1)));
        if (CanSelectCurrent() && IsItemVisible(currentRow_)) return;
    }
    currentRow_ = 255;
}

// Starts on the last row so that one forward step wraps to row 0: with 5 rows, from 4 to 0. Rows
// that cannot be selected are then skipped as usual.
void CProgScreen::SelectFirst() {
    editing_ = 0;
    const int count = GetItemCount();
    currentRow_ = static_cast<uint8_t>(count > 0 && count <= 255 ? count - 1 : 255);
    MoveSelection(4);
}

void CProgScreen::ReselectCurrent() {
    editing_ = 0;
    // Going one past and stepping back makes the current row the first candidate: 2 becomes 3,
    // then 2 again. If it can no longer be selected, the search carries on upwards. The min keeps
    // 255 from wrapping to 0 in the 8-bit field.
    currentRow_ = static_cast<uint8_t>(std::min(currentRow_ + 1, 255));
    MoveSelection(3);
}

// ---------------------------------------------------------------------------
// Drawing

void CProgScreen::Draw(bool full) {
    const int count = GetItemCount();
    // The current row is left for last so neighbouring rows cannot paint over its highlight.
    // During editing, full must be true for the rows to be drawn; otherwise only the editor is
    // refreshed.
    for (int i = 0; i < count; ++i)
        if (i != currentRow_) DrawItem(i, false, false, full);
    DrawItem(currentRow_, true, true, full);
    if (editing_ && activeItem_ != nullptr) activeItem_->DrawEditing();
}

void CProgScreen::DrawItem(int row, bool selected, bool underline, bool force) {
    if (editing_ && !force) return;
    if (row < 0 || row >= GetItemCount()) return;
    const bool enabled = IsItemVisible(row);
    const DialogItemDesc* desc = GetItem(row);
    if (desc == nullptr) return;
    void* record = GetRowRecord(row);
    // Fetched again because looking up the record goes through overridable calls that may reuse a
    // scratch row. The position is then copied, so the underline does not depend on desc after the
    // item has drawn.
    desc = GetItem(row);
    const int label = desc->labelRow;
    const int x = desc->GetX();
    const int y = desc->GetY();
    const int width = desc->width;
    CDialogItem* item = GetDialogItemForType(desc->type);
    if (editing_ && row == currentRow_) {
        // The editor shows its own value, not the record's.
        activeItem_->DrawEditing();
    } else if (editing_ && item == activeItem_) {
        // This row has the same type as the one being edited and shares its item object, so it
        // takes the detached path rather than the normal one.
        item->DrawDetached(desc, enabled, selected, record);
    } else {
        item->DrawRow(desc, enabled, selected, record);
    }
    if (underline) g_graphics.DrawHLine(x, x + width, y + 12, selected ? 6u : 0u, true);
    // labelRow is 1-based too. The caption row follows the selected state of its value row, and
    // the comparison stops a row that names itself from recursing.
    if (label != 0 && label - 1 != row) DrawItem(label - 1, selected, true, false);
}

void CProgScreen::HideEditorTable() {
    if (!editing_ || activeItem_ == nullptr) return;
    if (CEdit* edit = activeItem_->AsEdit()) edit->EraseTable();
}

// ---------------------------------------------------------------------------
// Keys

int CProgScreen::OnKey(int key) {
    if (editing_ && activeItem_ != nullptr) {
        const int r = activeItem_->OnKey(key);
        if (r == kItemRedrawScreen) {
            Draw(true);
            return kKeyUsed;
        }
        if (r == kItemFinished) {
            const bool textEditor = IsCurrentTextEditor();
            // Cleared before the commit and the redraws, since unforced DrawItem calls return at
            // once while it is set. A result that is not accepted skips CommitItem, leaving the
            // record as it was.
            editing_ = 0;
            bool accepted = false;
            activeItem_->GetResult(accepted);
            const int result = accepted ? CommitItem(currentRow_) : 0;
            g_displayManager.DrawFrame(true, false);
            // A character table covered other rows.
            if (textEditor) Draw(true);
            else DrawItem(currentRow_, true, true, false);
            return result;
        }
        // Swallowed here so the caller does not act on these soft keys while an editor is open.
        if (r == kKeySoft2 || r == kKeySoft3) return kKeyUsed;
        return r;
    }
    if (key == kKeyNone) return kKeyUsed;
    // The highlight comes off before the key is handled, so each branch below has to draw the
    // current row again, even if it did not move.
    DrawItem(currentRow_, false, true, false);
    switch (key) {
    case kKeyMenu:
        DrawItem(currentRow_, true, true, false);
        return kModeFinished;
    case kKeyLeft:
    case kKeyUp:
        MoveSelection(3);
        DrawItem(currentRow_, true, true, false);
        return kKeyUsed;
    case kKeyDown:
    case kKeyRight:
        MoveSelection(4);
        DrawItem(currentRow_, true, true, false);
        return kKeyUsed;
    case kKeyEnter: {
        DrawItem(currentRow_, true, true, false);
        OpenCurrentItem();
        const DialogItemDesc* desc = GetItem(currentRow_);
        // A menu row is left alone because the menu has just been opened; OnMenuResult redraws it.
        // For a newly opened editor this call does nothing, as editing_ is set.
        if (desc != nullptr && desc->type != kRowMenu) DrawItem(currentRow_, true, true, false);
        return kKeyUsed;
    }
    default:
        DrawItem(currentRow_, true, true, false);
        return key;
    }
}

bool CProgScreen::IsCurrentTextEditor() {
    const DialogItemDesc* desc = GetItem(currentRow_);
    return desc != nullptr && IsTextEditorType(desc->type);
}

void CProgScreen::OpenCurrentItem() {
    if (currentRow_ >= GetItemCount() || !IsItemVisible(currentRow_)) return;
    const DialogItemDesc* desc = GetItem(currentRow_);
    void* record = GetRowRecord(currentRow_);
    desc = GetItem(currentRow_);
    if (desc == nullptr) return;
    // A field beyond its record (a screen of the wrong size) never opens.
    if (record == nullptr && GetRowFieldSize(desc) != 0) return;
    if (desc->type == kRowMenu) {
        const MenuOptions* options = GetRowMenu(desc);
        if (options == nullptr || desc->count < 2) return;
        // desc->count is one more than the number of choices. With count 5, three option texts and
        // height 2, the menu gets 3 choices and a rows argument of 3.
        const int count = std::min<int>(desc->count - 1, options->count);
        const int rows = std::max(1, std::min<int>(desc->height, count));
        int top = desc->GetY();
        // A menu that would pass y 460 goes above its row: at y 420 with height 4 it would reach
        // 476, so top becomes 354 and it ends at 410.
        if (desc->GetY() + 14 * desc->height > 460) top = desc->GetY() - (14 * desc->height + 10);
        g_displayManager.OpenModeMenu(options->texts, count, desc->width + 12, desc->GetX() - 12, top,
                                      static_cast<int>(GetMenuIndex(desc, record)), rows + 1);
        return;
    }
    CDialogItem* item = GetDialogItemForType(desc->type);
    if (item->IsEditor()) {
        // The editor stays open across later GetItem calls, so it works on a private copy of the
        // row description instead of a pointer that may be reused.
        editRow_ = *desc;
        item->Activate(&editRow_, record);
        activeItem_ = item;
        editing_ = 1;
        g_displayManager.DrawFrame(true, false);
    } else {
        // Items that are not editors finish within Activate, so the commit follows immediately.
        item->Activate(desc, record);
        CommitItem(currentRow_);
    }
}

int CProgScreen::CommitItem(int row) {
    const DialogItemDesc* desc = GetItem(row);
    if (desc == nullptr) return 0;
    void* record = GetRowRecord(row);
    desc = GetItem(row);
    CDialogItem* item = GetDialogItemForType(desc->type);
    // An item activated on the private copy must store through that same copy; others use the
    // freshly fetched row.
    item->Store(item->GetRow() == &editRow_ ? &editRow_ : desc, record);
    RunPostCommitAction(row);
    return 0;
}

void CProgScreen::RunPostCommitAction(int row) {
    const int action = GetPostCommitAction(GetItem(row));
    switch (action) {
    // Redraws the whole screen because the new value may show or hide dependent rows.
    case kCommitRedraw: Draw(false); break;
    case kCommitEnterAgain:
    case kCommitRebuild:
        // Carried out by the mode once this screen's method has returned.
        if (owner_ != nullptr) owner_->RequestPostCommitAction(action);
        break;
    default: break;
    }
}

void CProgScreen::OnMenuResult(int choice) {
    const DialogItemDesc* desc = GetItem(currentRow_);
    if (desc == nullptr || desc->type != kRowMenu) return;
    void* record = GetRowRecord(currentRow_);
    desc = GetItem(currentRow_);
    // Choice 0 keeps the old value, but the commit and its follow-up action still run.
    if (choice != 0) SetMenuIndex(desc, record, choice);
    DrawItem(currentRow_, true, true, false);
    CommitItem(currentRow_);
}

// ---------------------------------------------------------------------------
// Captions

const char* CProgScreen::GetTitle() const { return kSettingsTitle.c_str(); }

// Captions exist only while a text editor is open; otherwise null is returned.
SoftKeyLabel CProgScreen::GetSoftKeyLabel(int i) {
    if (editing_ && activeItem_ != nullptr && IsCurrentTextEditor())
        return GetEditorKeyLabel(activeItem_->GetKeyCaption(i));
    return nullptr;
}

SoftKeyLabel CProgScrRoll::GetSoftKeyLabel(int i) {
    // An open editor takes over the keys, so the previous and next captions appear only outside
    // editing.
    if (editing_) return CProgScreen::GetSoftKeyLabel(i);
    if (i == 1) return GetPreviousObjectLabel();
    if (i == 2) return GetNextObjectLabel();
    return nullptr;
}
