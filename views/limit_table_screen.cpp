/*
 * Shows the local channels as a scrolling table with their LL, L, H and HH limits and an output
 * exclusion column, and lets an authorised operator change them in place. OnKey sends a key to the
 * access popup or the number editor while one is open, otherwise to HandleKey. An action without
 * the needed right opens the popup, and TakeAccessResult replays the remembered key once the code
 * is accepted. Changes to a configuration record are made in memory, written to the EEPROM and
 * journalled. The channel list and the scroll position are globals, and Draw rebuilds the list
 * before the rows are drawn from it.
 */
#include "views/limit_table_screen.h"

#include <algorithm>
#include <cstring>

#include "core/annunciator.h"
#include "core/config_image.h"
#include "core/config_records.h"
#include "core/eeprom.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/journal_events.h"
#include "core/state_reset.h"
#include "core/input_objects.h"
#include "core/keypad.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/dialog_items.h"
#include "display/display_manager.h"
#include "display/graphics.h"

// Only the first g_limitListCount entries belong to the current list.
CChannelRef g_channelListRefs[kChannelListCapacity];
int32_t g_limitListCount = 0;

namespace {

// Both globals are reset together, so that no count remains that covers emptied entries.
const StateReset kStateReset([] {
    Renew(g_channelListRefs);
    g_limitListCount = 0;
});

constexpr auto kTitle = "Уставки тревог"_dt;
constexpr auto kChannelCaption = "Канал"_dt;
constexpr auto kUnitCaption = "Ед."_dt;
constexpr auto kExclusionCaption = "Выход"_dt;
constexpr auto kExcludedText = "ИСКЛ."_dt;
// Five characters, as many as the plus sign and four blanks DrawRow writes for a channel that is
// not excluded, so either text covers the other.
static_assert(kExcludedText.size() == 5);

constexpr auto kPageRow = "Стр."_dt;
constexpr auto kUpRow = "<-"_dt;
constexpr auto kDownRow = "->"_dt;
constexpr auto kChannelRow1 = "Канал"_dt;
constexpr auto kLimitRow1 = "Уст."_dt;
constexpr auto kOnOffRow = "вкл/"_dt;
constexpr auto kOnOffRow2 = "откл"_dt;
const char* const kPreviousPageLabel[kSoftKeyRows] = {nullptr, kPageRow.c_str(), kUpRow.c_str(),
                                                       nullptr, nullptr,          nullptr};
const char* const kNextPageLabel[kSoftKeyRows] = {nullptr, kPageRow.c_str(), kDownRow.c_str(), nullptr, nullptr, nullptr};
const char* const kChannelOnOffLabel[kSoftKeyRows] = {nullptr, kChannelRow1.c_str(), kOnOffRow.c_str(),
                                                       kOnOffRow2.c_str(), nullptr, nullptr};
const char* const kLimitOnOffLabel[kSoftKeyRows] = {nullptr, kLimitRow1.c_str(), kOnOffRow.c_str(),
                                                     kOnOffRow2.c_str(), nullptr, nullptr};

// The table's geometry.
constexpr int kLeft = 31;
constexpr int kRight = 514;
constexpr int kColumnLines[6] = {156, 212, 274, 335, 396, 457};
constexpr int kFirstRowY = 32;
constexpr int kRowPitch = 16;
constexpr int kCellX = 218;
constexpr int kCellPitch = 61;
// RebuildList checks only this limit, so it must not exceed kChannelListCapacity.
constexpr int kMaxListed = 212;

// Colours.
constexpr unsigned kTextNormal = 16;
constexpr unsigned kTextOff = 7;
constexpr unsigned kTextExcluded = 20;
constexpr unsigned kBandOff = 46;
constexpr unsigned kBandOn = 18;
constexpr unsigned kUnderline = 29;

int RowY(int line) { return kFirstRowY + kRowPitch * line; }

uint8_t* RecordOf(const CChannelRef& ref, unsigned need) {
    // Returns null when the channel's record is shorter than the structure the caller is going to
    // index by byte offsets. This check is what permits the fixed offsets used below.
    return GetChannelSettingsSize(ref) >= need ? GetChannelSettings(ref) : nullptr;
}

unsigned TextColour(const CAbstractInput& input, unsigned normal) {
    // Switched off outranks excluded, so a channel that is both appears in the off colour.
    if (input.IsOff()) return kTextOff;
    if (input.IsExcludedFromOutputs()) return kTextExcluded;
    return normal;
}

// A single change written where the record lives in the configuration memory.
void WriteRecordBytes(const uint8_t* p, uint32_t length) {
    // The address is derived from the pointer, so p must point into the live record and not to a
    // copy. With address 0 nothing is written and the change stays in memory.
    const uint32_t address = GetConfigRecordAddress(p);
    if (address != 0) WriteEeprom(address, length, p);
}

}  // namespace

// ---------------------------------------------------------------------------
// List

void CLimitMode::RebuildList() {
    // The walk starts at flat index 0 and ends at the first reference that is not local or not
    // valid. Switched-off channels are not filtered out by that state, so that they can be
    // switched on again from the table.
    g_limitListCount = 0;
    for (CChannelRef ref = CChannelRef::FromFlatIndex(0); ref.IsLocal() && ref.IsValid(); ref.Next()) {
        if (g_limitListCount >= kMaxListed) break;
        const CAbstractInput* input = GetInputObject(ref);
        if (input == nullptr || input->GetTypeCode() == kTypeNone || input->IsAcknowledgeKey(ref)) continue;
        g_channelListRefs[g_limitListCount++] = ref;
    }
}

CChannelRef CLimitMode::CurrentChannel() const {
    // The clamp guards against a scroll position left from a longer list. An empty list still
    // yields entry 0, which is no listed channel, so callers check the count first.
    const int32_t i = std::clamp<int32_t>(g_scrollIndex, 0, std::max<int32_t>(g_limitListCount - 1, 0));
    return g_channelListRefs[i];
}

// ---------------------------------------------------------------------------
// Drawing

const char* CLimitMode::GetTitle() const { return kTitle.c_str(); }

void CLimitMode::Enter(int index) {
    // Without a configured access code both rights are granted at once. Otherwise they are
    // withdrawn on each entry, and the code has to be given again.
    const bool noCode = !g_commonConfig.HasAccessCode(1);
    authorised_ = noCode ? 1 : 0;
    fullAccess_ = noCode ? 1 : 0;
    editing_ = 0;
    popupOpen_ = 0;
    pendingKey_ = 0;
    column_ = 0;
    CScrollMode::Enter(index);
}

void CLimitMode::Draw(bool full, bool clear) {
    // The table has no partial draw; a call without full leaves the screen as it is.
    if (!full) return;
    if (editing_) {
        // A redraw from outside ends the edit as a cancel would; the editor
        // gives back the screen it saved.
        g_floatItem.OnKey(kKeyMenu);
        editing_ = 0;
    }
    // Must precede the base class draw, since DrawRow looks its channels up in this list. The
    // popup follows last so that it lies on top of the table.
    RebuildList();
    CScrollMode::Draw(full, clear);
    if (popupOpen_) accessPopup_.Draw(true, false);
}

void CLimitMode::DrawListHeader(bool full) {
    if (full) ClearArea();
    g_graphics.DrawHLine(kLeft, kRight, 12, kColourBlack, true);
    g_graphics.DrawHLine(kLeft, kRight, 27, kColourBlack, true);
    // The lines end at y = 477, one pixel below the band of the 28th row, which ends at 44 + 16 *
    // 27 = 476.
    for (int x : kColumnLines) g_graphics.DrawVLine(x, 13, 16 * 28 + 29, kColourBlack, true);
    g_graphics.SetColours(kColourBlack, kColourWorkArea);
    g_graphics.PutStringAt(kChannelCaption.c_str(), 32, 15, kFontMedium);
    g_graphics.PutStringAt(kUnitCaption.c_str(), 160, 15, kFontMedium);
    g_graphics.PutStringAt("LL", 235, 15, kFontMedium);
    g_graphics.PutStringAt("L", 300, 15, kFontMedium);
    g_graphics.PutStringAt("H", 362, 15, kFontMedium);
    g_graphics.PutStringAt("HH", 418, 15, kFontMedium);
    g_graphics.PutStringAt(kExclusionCaption.c_str(), 464, 15, kFontMedium);
}

void CLimitMode::DrawRow(int index, int line) {
    // An index past the end of the list is accepted and draws nothing, which leaves the rest of a
    // short page empty.
    if (index < 0 || index >= g_limitListCount) return;
    const CChannelRef ref = g_channelListRefs[index];
    const CAbstractInput* input = GetInputObject(ref);
    if (input == nullptr) return;
    const int y = RowY(line);
    // The cursor row keeps the colours DrawCursor has set just before calling; setting them here
    // would undo the highlight.
    if (index != g_scrollIndex && line != g_scrollRow) g_graphics.SetColours(TextColour(*input, kTextNormal), kBandOff);
    const bool off = input->IsOff();
    const uint8_t* head = RecordOf(ref, sizeof(ChannelConfigBase));
    g_graphics.PutInputLabelAt(ref, 32, y, kFontMedium);
    // The name is the first nine bytes of the record and the unit code follows in byte 9. A
    // switched-off channel shows unit 0.
    g_graphics.PutPaddedAt(head, 9, 79, y, kFontMedium, false);
    g_graphics.PutUnitNameAt(off || head == nullptr ? 0 : head[9], 160, y, kFontMedium);

    if (input->IsDiscrete(ref)) {
        // Only the cell of its alarm kind shows the state text.
        const uint8_t* record = RecordOf(ref, sizeof(DiscreteInputConfig));
        // The low two bits of byte 18 choose the column: 0x06 gives 2, the H cell at x = 340.
        // Without a record the kind is -1, no column matches, and the null pointer is never read.
        const int kind = record != nullptr ? record[18] & 0x03 : -1;
        for (int i = 0; i < 4; ++i) {
            g_graphics.SetCursor(kCellX + kCellPitch * i, y);
            if (i != kind) g_graphics.PutCharRepeated('-', 6, kFontMedium, false);
            else if (off) g_graphics.PutSpaces(6, kFontMedium);
            else {
                // Five text characters and a blank fill the same six places as the dashes of the
                // other cells.
                g_graphics.PutPadded(record + 13, 5, kFontMedium, false);
                g_graphics.PutSpaces(1, kFontMedium);
            }
        }
    } else {
        const uint8_t* record = RecordOf(ref, sizeof(ChannelConfig));
        for (int i = 0; i < 4; ++i) {
            g_graphics.SetCursor(kCellX + kCellPitch * i, y);
            // Bits 4 to 7 of byte 11 enable LL, L, H and HH, and the limits follow as four-byte
            // values from byte 21. For H, i = 2, the mask is 0x40 and the offset 29.
            if (record != nullptr && (record[11] & (0x10u << i)) != 0) {
                uint32_t bits = 0;
                // Copied bytewise, because the value lies at an odd offset in the record and need
                // not be aligned for a direct read.
                std::memcpy(&bits, record + 21 + 4 * i, sizeof bits);
                g_graphics.PutFloatValue(bits, 5, true, input->IsTemperatureSensor(), kFontMedium, false);
            } else {
                g_graphics.PutCharRepeated('-', 6, kFontMedium, false);
            }
        }
    }
    g_graphics.SetCursor(462, y);
    if (input->IsExcludedFromOutputs()) g_graphics.PutString(kExcludedText.c_str(), kFontMedium, false);
    else {
        g_graphics.PutChar('+', kFontMedium, false);
        g_graphics.PutSpaces(4, kFontMedium);
    }
}

void CLimitMode::DrawCursor(bool on) {
    CScrollMode::DrawCursor(on);
    if (g_limitListCount == 0) return;
    const int r = g_scrollRow;
    const CChannelRef ref = CurrentChannel();
    const CAbstractInput* input = GetInputObject(ref);
    if (input == nullptr) return;
    const unsigned band = on ? kBandOn : kBandOff;
    // The order matters: the fill wipes the whole band, the colours must be set before DrawRow
    // writes the text, and the column lines have to be drawn again over the filled band.
    g_graphics.FillRect(32, 30 + 16 * r, kRight, 44 + 16 * r, band, true);
    g_graphics.SetColours(TextColour(*input, on ? static_cast<unsigned>(kColourWhite) : kTextNormal), band);
    DrawRow(g_scrollIndex, r);
    for (int x : kColumnLines) g_graphics.DrawVLine(x, 30 + 16 * r, 44 + 16 * r, on ? kColourWhite : kColourBlack, true);
    if (on) {
        // Underlines the selected cell over its 48 pixels; column 1 runs from 279 to 326. The
        // clamp keeps the line inside the table.
        const int c = std::clamp(column_, 0, kExclusionColumn);
        g_graphics.DrawHLine(kCellX + kCellPitch * c, 265 + kCellPitch * c, 43 + 16 * r, kUnderline, true);
    }
}

// ---------------------------------------------------------------------------
// Access and edits

void CLimitMode::RequestAccess(bool granted) {
    // Does not wait for the code: it opens the popup and returns. The caller must test its right
    // again and leave, and the key is carried out later by TakeAccessResult.
    if (granted) return;
    accessPopup_.Reset(true);
    accessPopup_.Open(this, 8, 100, 250, 225, false);
    popupOpen_ = 1;
    accessPopup_.Draw(true, false);
    g_displayManager.DrawFrame(true, false);
}

void CLimitMode::StartEdit() {
    const CChannelRef ref = CurrentChannel();
    CAbstractInput* input = GetInputObject(ref);
    if (input == nullptr) return;
    // The exclusion is a plain toggle without the number editor. The journal entry carries the
    // channel's flat index and the new state.
    if (column_ == kExclusionColumn) {
        const bool excluded = !input->IsExcludedFromOutputs();
        input->SetExcludedFromOutputs(excluded);
        CEventJournal::LogEvent(kEventOutputExclusion, static_cast<uint32_t>(ref.GetFlatIndex()), excluded ? 1u : 0u);
        SetStatus(g_runStatus, kRunOutputsChanged);
        return;
    }
    uint8_t* record = RecordOf(ref, sizeof(ChannelConfig));
    // Discrete channels have no numeric limit, so ENTER does nothing in their limit columns.
    if (!input->IsAnalog(ref) || record == nullptr) return;
    // The editor is handed a pointer to this description and FinishEdit uses it again, so it is a
    // member and must stay unchanged while the edit runs.
    editRow_ = DialogItemDesc{};
    editRow_.type = kRowFloat;
    // The same offset and position as in DrawRow, so the editor opens exactly over the cell:
    // column 3 gives offset 33 and x = 401.
    editRow_.valueOffset = static_cast<uint16_t>(21 + 4 * column_);
    editRow_.mask = 1;
    editRow_.count = 6;
    editRow_.height = 12;
    editRow_.width = 48;
    editRow_.xField = static_cast<uint16_t>(kCellX + kCellPitch * column_);
    editRow_.y = static_cast<uint16_t>(RowY(g_scrollRow));
    g_floatItem.Activate(&editRow_, record);
    editing_ = 1;
}

void CLimitMode::ToggleLimitEnable() {
    const CChannelRef ref = CurrentChannel();
    const CAbstractInput* input = GetInputObject(ref);
    uint8_t* record = RecordOf(ref, sizeof(ChannelConfig));
    if (input == nullptr || record == nullptr || !input->IsAnalog(ref) || column_ >= kExclusionColumn) return;
    // Flips the enable bit of the selected limit only, 0x10 for column 0 up to 0x80 for column 3.
    // The lower four bits keep their value, and this one byte is all that needs writing.
    record[11] = static_cast<uint8_t>(record[11] ^ (0x10u << column_));
    WriteRecordBytes(record + 11, 1);
    CEventJournal::LogEvent(kEventSystem, kSystemConfiguration, kConfigurationStored);
    SetStatus(g_runStatus, kRunOutputsChanged);
}

void CLimitMode::ToggleChannelEnabled() {
    const CChannelRef ref = CurrentChannel();
    CAbstractInput* input = GetInputObject(ref);
    ChannelConfigBase* head = GetChannelHead(ref);
    if (input == nullptr || head == nullptr) return;
    head->ToggleEnabled();
    WriteRecordBytes(reinterpret_cast<const uint8_t*>(head) + 10, 1);
    CEventJournal::LogEvent(kEventSystem, kSystemConfiguration, kConfigurationStored);
    // Runs after the toggle, so that the input object is initialised with the changed record in
    // place.
    input->Init(false, ref);
    SetStatus(g_runStatus, kRunOutputsChanged);
}

// ---------------------------------------------------------------------------
// Keys

int CLimitMode::TakeAccessResult() {
    int result = 0;
    accessPopup_.GetResult(result);
    // Cleared before RedrawMode, because Draw paints the popup again as long as this flag is set.
    popupOpen_ = 0;
    accessPopup_.Hide();
    g_displayManager.RedrawMode(true, true);
    // Withdraws the signal that a wrong code, result 4, raises below. Result 0 leaves it standing.
    if (result != 0 && result != 4) g_annunciator.Clear(0x08);
    if (result == 1 || result == 2) {
        authorised_ = 1;
        fullAccess_ = result == 1 ? 1 : 0;
        int key = pendingKey_;
        // Switching channels needs the full code.
        if (key == kKeySoft3 && !fullAccess_) key = kKeyNone;
        // Goes straight to HandleKey, not through OnKey, since the long press was already checked
        // when the key was remembered.
        return HandleKey(key);
    }
    if (result == 4) {
        CEventJournal::LogEvent(kEventSystem, kSystemWrongAccessCode, 0);
        g_annunciator.Raise(0x08, true);
    }
    return kKeyUsed;
}

int CLimitMode::FinishEdit(int result) {
    // Until the editor reports that it has finished, its own result is passed on and the edit
    // continues.
    if (result != kItemFinished) return result;
    bool accepted = false;
    g_floatItem.GetResult(accepted);
    // Cleared before the redraw below; Draw would otherwise send a cancel key to an editor that
    // has already finished.
    editing_ = 0;
    if (accepted) {
        const CChannelRef ref = CurrentChannel();
        uint8_t* record = RecordOf(ref, sizeof(ChannelConfig));
        if (record != nullptr) {
            // The scroll position cannot have moved through keys during the edit, as they all went
            // to the editor, so this is still the record the edit began with. A cancelled edit
            // skips the block and leaves it untouched.
            g_floatItem.Store(&editRow_, record);
            WriteRecordBytes(record + editRow_.valueOffset, 4);
            CEventJournal::LogEvent(kEventSystem, kSystemConfiguration, kConfigurationStored);
            SetStatus(g_runStatus, kRunOutputsChanged);
        }
    }
    g_displayManager.RedrawMode(true, true);
    return kKeyUsed;
}

int CLimitMode::OnKey(int key) {
    if (key == kKeyNone) return kKeyUsed;
    // With an empty list there is no channel to act on, so keys go back to the caller unhandled.
    if (g_limitListCount == 0) return key;
    if (!popupOpen_ && !editing_) {
        // Context keys 3 and 4 act only when held for more than a second.
        if (g_keypad.IsLongPress(1, kKeySoft3)) key = kKeySoft3;
        else if (g_keypad.IsLongPress(1, kKeySoft4)) key = kKeySoft4;
        else if (key == kKeySoft3 || key == kKeySoft4) return kKeyUsed;
    }
    if (popupOpen_) {
        const int result = accessPopup_.OnKey(key);
        if (result != kModeFinished) return result;
        return TakeAccessResult();
    }
    if (editing_) return FinishEdit(g_floatItem.OnKey(key));
    return HandleKey(key);
}

int CLimitMode::HandleKey(int key) {
    // Remembered before any right is checked, so that TakeAccessResult can repeat the action.
    pendingKey_ = key;
    switch (key) {
    case kKeyLeft:
    case kKeyRight:
        column_ = static_cast<int32_t>(StepWrapped(static_cast<uint32_t>(column_), key == kKeyLeft ? 1 : 2, 0,
                                                   kExclusionColumn));
        DrawCursor(true);
        return kKeyUsed;
    case kKeyEnter:
        RequestAccess(authorised_ != 0);
        if (!authorised_) return kKeyUsed;
        StartEdit();
        // With the editor open only the frame is drawn, since repainting the cursor row would
        // cover the editor's field. In the other cases the row is redrawn to show the new state.
        if (column_ < kExclusionColumn && editing_) g_displayManager.DrawFrame(true, false);
        else DrawCursor(true);
        return kKeyUsed;
    case kKeySoft1:
        if (g_scrollIndex > 0) {
            // With 28 rows to a page, index 30 moves to 2, and index 20 goes to 0. The row is
            // limited to the index, otherwise the top lines would stand for entries before the
            // start of the list.
            g_scrollIndex = g_scrollIndex > g_scrollPageRows - 1 ? g_scrollIndex - g_scrollPageRows : 0;
            g_scrollRow = std::min(g_scrollRow, g_scrollIndex);
            g_displayManager.RedrawMode(true, true);
        }
        return kKeyUsed;
    case kKeySoft2:
        if (g_scrollIndex < g_scrollCount - 1) {
            // With 50 channels and 28 rows, index 10 moves to 38 and keeps its row. Index 30 would
            // pass the end, so it goes to 49 on the bottom row 27; in a list shorter than a page
            // the row equals the last index.
            if (g_scrollIndex + g_scrollPageRows + 1 < g_scrollCount) {
                g_scrollIndex += g_scrollPageRows;
            } else {
                g_scrollIndex = g_scrollCount - 1;
                g_scrollRow = std::min(g_scrollPageRows - 1, g_scrollIndex);
            }
            g_displayManager.RedrawMode(true, true);
        }
        return kKeyUsed;
    case kKeySoft3:
        // Switching a channel on or off needs the full right, while the limit keys are content
        // with authorised_.
        RequestAccess(fullAccess_ != 0);
        if (!fullAccess_) return kKeyUsed;
        ToggleChannelEnabled();
        DrawCursor(true);
        return kKeyUsed;
    case kKeySoft4:
        RequestAccess(authorised_ != 0);
        if (!authorised_) return kKeyUsed;
        ToggleLimitEnable();
        DrawCursor(true);
        return kKeyUsed;
    default:
        return CScrollMode::OnKey(key);
    }
}

SoftKeyLabel CLimitMode::GetSoftKeyLabel(int i) {
    // The order popup, editor, table is the same as in OnKey, so the labels match the part that
    // receives the keys.
    if (i < 3) return CShowMode::GetSoftKeyLabel(i);
    if (popupOpen_) return accessPopup_.GetSoftKeyLabel(i);
    if (editing_) return i <= 5 ? GetEditorKeyLabel(g_floatItem.GetKeyCaption(i - 3)) : nullptr;
    switch (i) {
    case 3: return kPreviousPageLabel;
    case 4: return kNextPageLabel;
    case 5: return kChannelOnOffLabel;
    case 6: return kLimitOnOffLabel;
    default: return nullptr;
    }
}
