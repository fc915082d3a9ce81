/*
 * Turns the texts, option tables and callbacks named by row drafts into small integer handles, and
 * reads and writes the record fields that finished rows describe. RowDraft::Finish registers a
 * target once in a shared table; the getters later resolve the row's handle and return null if its
 * kind differs. The value functions find a field by adding the row's offset to the record, and
 * menu rows combine both halves: their bits pass through the option table's conversion callback.
 */
#include "display/settings_rows.h"

#include <cstring>

#include "core/flags.h"
#include "core/status_bytes.h"

namespace {

// Room for every text, option table and callback that the screens' tables
// name (each distinct one once).
constexpr unsigned kMaxRowTargets = 4096;

// Constant-initialized along with the count, so both are ready before row tables in other source
// files are constructed and register here.
RowTarget g_rowTargets[kMaxRowTargets];
unsigned g_rowTargetCount = 0;

// Compares addresses, not contents: two equal texts stored at different places get separate
// handles.
bool SameTarget(const RowTarget& a, const RowTarget& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case RowTargetKind::kText: return a.value.text == b.value.text;
    case RowTargetKind::kMenu: return a.value.menu == b.value.menu;
    case RowTargetKind::kRollerDisplay: return a.value.roller == b.value.roller;
    case RowTargetKind::kMemoValue: return a.value.memo == b.value.memo;
    case RowTargetKind::kButtonAction: return a.value.button == b.value.button;
    default: return true;
    }
}

const RowTarget* Resolve(const DialogItemDesc* row, RowTargetKind kind) {
    // Handles are index + 1, so 0 can mean none; handle 1 names g_rowTargets[0].
    if (row == nullptr || row->pointer == 0 || row->pointer > g_rowTargetCount) return nullptr;
    const RowTarget& t = g_rowTargets[row->pointer - 1];
    // The kind check keeps callers from reading a union member other than the one stored.
    return t.kind == kind ? &t : nullptr;
}

// The offset is applied as it stands, so the record must be of the layout the row was written for.
const uint8_t* ValueByte(const DialogItemDesc* row, const void* record) {
    if (row == nullptr || record == nullptr) return nullptr;
    return static_cast<const uint8_t*>(record) + row->valueOffset;
}

uint8_t* ValueByte(const DialogItemDesc* row, void* record) {
    if (row == nullptr || record == nullptr) return nullptr;
    return static_cast<uint8_t*>(record) + row->valueOffset;
}

}  // namespace

// ---------------------------------------------------------------------------
// Row targets

uint32_t RegisterRowTarget(const RowTarget& target) {
    if (target.kind == RowTargetKind::kNone) return 0;
    // Searching before the capacity test means a target already registered still gets its handle
    // when the table is full.
    for (unsigned i = 0; i < g_rowTargetCount; ++i)
        if (SameTarget(g_rowTargets[i], target)) return i + 1;
    if (g_rowTargetCount >= kMaxRowTargets) return 0;
    g_rowTargets[g_rowTargetCount++] = target;
    return g_rowTargetCount;
}

unsigned GetRowTargetCount() { return g_rowTargetCount; }

const char* GetRowText(const DialogItemDesc* row) {
    const RowTarget* t = Resolve(row, RowTargetKind::kText);
    return t ? t->value.text : nullptr;
}

const MenuOptions* GetRowMenu(const DialogItemDesc* row) {
    const RowTarget* t = Resolve(row, RowTargetKind::kMenu);
    return t ? t->value.menu : nullptr;
}

RollerDisplayFn GetRowRollerDisplay(const DialogItemDesc* row) {
    const RowTarget* t = Resolve(row, RowTargetKind::kRollerDisplay);
    return t ? t->value.roller : nullptr;
}

MemoValueFn GetRowMemoValue(const DialogItemDesc* row) {
    const RowTarget* t = Resolve(row, RowTargetKind::kMemoValue);
    return t ? t->value.memo : nullptr;
}

ButtonActionFn GetRowButtonAction(const DialogItemDesc* row) {
    const RowTarget* t = Resolve(row, RowTargetKind::kButtonAction);
    return t ? t->value.button : nullptr;
}

// Works on a copy, so the constant draft stays unchanged; a draft without a target gets pointer 0.
DialogItemDesc RowDraft::Finish() const {
    DialogItemDesc out = row;
    out.pointer = RegisterRowTarget(target);
    return out;
}

// ---------------------------------------------------------------------------
// Row values

uint8_t GetItemByte(const DialogItemDesc* row, const void* record) {
    const uint8_t* p = ValueByte(row, record);
    return p ? *p : 0;
}

void SetItemByte(const DialogItemDesc* row, void* record, uint8_t byte) {
    if (uint8_t* p = ValueByte(row, record)) *p = byte;
}

uint32_t GetItemBits(const DialogItemDesc* row, const void* record) {
    if (row == nullptr || row->mask == 0) return 0;
    return static_cast<uint32_t>(GetItemByte(row, record) & row->mask) >> MaskShift(row->mask);
}

uint32_t GetItemChannel(const DialogItemDesc* row, const void* record) {
    const uint8_t* p = ValueByte(row, record);
    if (p == nullptr) return 0;
    if (IsByteCategory(row->count)) return p[0];
    // For bytes 0x34, 0xA2 the result is 0x234; the high nibble of the second byte is not part of
    // the channel.
    return p[0] | static_cast<uint32_t>(p[1] & 0x0F) << 8;
}

uint32_t GetRawMenuIndex(const DialogItemDesc* row, const void* record) {
    const uint32_t bits = GetItemBits(row, record);
    const MenuOptions* options = GetRowMenu(row);
    return options != nullptr && options->convert != nullptr ? options->convert(bits, 0) : bits;
}

uint32_t GetMenuIndex(const DialogItemDesc* row, const void* record) {
    if (row == nullptr) return 0;
    const uint32_t index = GetRawMenuIndex(row, record);
    // A menu row's count is its options + 1: with three options count is 4, so indexes 0-2 pass
    // and 3 reads as 0. The zero test keeps count - 1 from wrapping to a huge limit.
    return row->count == 0 || index >= row->count - 1u ? 0 : index;
}

// Inverse of GetRawMenuIndex. With no conversion, choice 3 and mask 0x30, index 2 becomes 0x20,
// and a byte of 0x15 turns into 0x25, its other bits kept.
void SetMenuIndex(const DialogItemDesc* row, void* record, int choice) {
    uint8_t* p = ValueByte(row, record);
    if (p == nullptr) return;
    // A choice of 0 or below stores the first option.
    uint32_t index = choice > 0 ? static_cast<uint32_t>(choice - 1) : 0;
    const MenuOptions* options = GetRowMenu(row);
    if (options != nullptr && options->convert != nullptr) index = options->convert(index, 1);
    if (row->mask == 0) {
        *p = static_cast<uint8_t>(*p | index);
    } else {
        // The shift follows the conversion, so it is the stored value, not the option index, that
        // must fit the mask; excess bits are cut off.
        const uint32_t shifted = index << MaskShift(row->mask);
        *p = static_cast<uint8_t>((*p & ~row->mask) | (shifted & row->mask));
    }
    // Set even when the chosen option equals the stored one, but not when a null row or record
    // ended the call above.
    SetStatus(g_configStatus, kConfigChanged);
}

unsigned GetRowFieldSize(const DialogItemDesc* row) {
    if (row == nullptr) return 0;
    switch (row->type) {
    case kRowText: return row->count;
    case kRowFloat: return 4;
    case kRowHex:
    case kRowDecimal: return 2;
    case kRowRoller:
    case kRowCheckBox:
    case kRowMenu: return 1;
    case kRowChannel: return IsByteCategory(row->count) ? 1 : 2;
    // One byte precedes the count token bytes.
    case kRowFormula: return 1u + row->count;
    // Memo rows land here too, as their value comes from a callback and not from the record.
    default: return 0;
    }
}
