/*
 * Draws the event journal as a table and opens the trend for a selected event. Event names are
 * converted to display codes at compile time, so drawing only looks up finished strings. DrawRow
 * paints the row background, then the text, then the column lines, because the background covers
 * the lines. DrawRowText fetches the record and DrawEvent picks a helper by event type, then adds
 * date and time. The helpers set no colours of their own, so the caller must set them first.
 * Scrolling and the selection come from CScrollMode through g_scrollIndex, g_scrollRow and
 * g_scrollCount.
 */
#include "views/event_archive_screen.h"

#include <string_view>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/date_time.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/journal_events.h"
#include "core/outputs.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "display/mode_factory.h"

namespace {

// ---------------------------------------------------------------------------
// Event names: the journal's tables turned into display codes at compile time.

constexpr std::size_t kNameLength = 22;  // the name column, x 127 to the line at 309

struct ConvertedName {
    uint32_t id = 0;
    DisplayText<kNameLength> text{};
};

// A name that does not convert (or does not fit) makes this throw, which a
// constant evaluation refuses: the table does not compile.
consteval ConvertedName ConvertName(const JournalEventName& entry) {
    ConvertedName out{};
    out.id = entry.id;
    // An entry without a name keeps its id and the default text, so Find still matches it instead
    // of returning nullptr.
    if (entry.name == nullptr) return out;
    const std::string_view utf8(entry.name);
    const auto scan = display_text_detail::ScanUtf8(utf8.data(), utf8.size());
    if (scan.badOffset >= 0) throw "an event name has a character the display does not have";
    // The limit counts characters, not bytes: 22 Cyrillic letters take 44 bytes in UTF-8 and still
    // fit.
    if (scan.count > kNameLength) throw "an event name is longer than its column";
    std::size_t n = 0;
    // Two positions run side by side: at moves by the bytes of each UTF-8 character, n by one
    // display code. The checks above keep n within kNameLength.
    for (std::size_t at = 0; at < utf8.size();) {
        const auto c = display_text_detail::DecodeUtf8(utf8.data(), utf8.size(), at);
        out.text.text[n++] = static_cast<char>(UnicodeToDisplayCode(c.codePoint));
        at += c.length;
    }
    return out;
}

template <std::size_t N>
struct ConvertedNames {
    ConvertedName entries[N];

    // Returns the first entry with this id, or nullptr for an unknown one. PutText draws nothing
    // for nullptr, so an unknown event leaves its field blank.
    const char* Find(uint32_t id) const {
        for (const ConvertedName& e : entries) {
            if (e.id == id) return e.text.c_str();
        }
        return nullptr;
    }
};

template <std::size_t N>
consteval ConvertedNames<N> ConvertNames(const JournalEventName (&table)[N]) {
    ConvertedNames<N> out{};
    for (std::size_t i = 0; i < N; ++i) out.entries[i] = ConvertName(table[i]);
    return out;
}

// Being constexpr, the tables are converted during the build, so a bad name stops the build and
// not the running program.
constexpr auto kTypeNames = ConvertNames(kJournalEventTypes);
constexpr auto kSystemNames = ConvertNames(kSystemEvents);

const char* TypeName(uint32_t type) { return kTypeNames.Find(type); }

// ---------------------------------------------------------------------------
// The screen's own texts

constexpr auto kColumnNumber = "№"_dt;
constexpr auto kColumnObject = "Объект"_dt;
constexpr auto kColumnName = "Наименование"_dt;
constexpr auto kColumnDetail = "Причина"_dt;
constexpr auto kColumnEvent = "Соб."_dt;
constexpr auto kColumnDate = "Дата"_dt;
constexpr auto kColumnTime = "Время"_dt;
constexpr auto kFooterRecords = "Записей:"_dt;
constexpr auto kFooterRunning = "Наработка:"_dt;
constexpr auto kStatusOn = "Сигн."_dt;
constexpr auto kAcknowledge = "Кв"_dt;
constexpr auto kOnSignal = "Сигн."_dt;
constexpr auto kOnBlocking = "Блок."_dt;
constexpr auto kOnEnable = "Разр."_dt;
constexpr auto kCauseProgram = "программа"_dt;
constexpr auto kConfigStored = "Настройка сохранена"_dt;
constexpr auto kConfigLeft = "Выход из настройки"_dt;
constexpr auto kNoProgram = "нет"_dt;
constexpr auto kPositionPrefix = "поз. "_dt;
constexpr auto kPvFailed = "Отказ входа регулятора"_dt;
constexpr auto kModeManual = "ручной"_dt;
constexpr auto kModeAutomatic = "автомат"_dt;
constexpr auto kModeCascade = "каскад"_dt;
constexpr auto kModeRemote = "дистанц."_dt;
constexpr auto kReasonOne = "автоматически"_dt;
constexpr auto kReasonOther = "по сети"_dt;
constexpr auto kGroupLabel = "ГРУП."_dt;
constexpr auto kIncluded = "Включён в управление"_dt;
constexpr auto kLowSide = "Н"_dt;
constexpr auto kHighSide = "В"_dt;
// These texts go into the name column at x 127; a longer one would run across the line at 309.
static_assert(kPvFailed.size() <= kNameLength && kIncluded.size() <= kNameLength && kConfigStored.size() <= kNameLength);
// Indexed by the low two bits of a loop event's code, so the order must match those values.
const char* const kModeNames[4] = {kModeManual.c_str(), kModeAutomatic.c_str(), kModeCascade.c_str(),
                                   kModeRemote.c_str()};

constexpr auto kTrendRow1 = "Трен"_dt;
constexpr auto kTrendRow2 = "д"_dt;
const char* const kTrendLabel[kSoftKeyRows] = {nullptr, kTrendRow1.c_str(), kTrendRow2.c_str(), nullptr, nullptr, nullptr};

// Geometry (font 1 throughout).
constexpr int kFont = kFontMedium;
constexpr int kLeft = 31, kRight = 637;
// Text in each column starts 4 pixels right of its line, as with 61 and 65 or 441 and 445. Moving
// a line means moving the matching x in the draw functions too.
constexpr int kColumnLines[6] = {61, 123, 309, 441, 491, 565};
// 27 rows of 16 pixels starting at y 32 end at 464; the footer is drawn just below.
constexpr int kListBottom = 27 * 16 + 32;
constexpr unsigned kText = kColourBlack;
constexpr unsigned kHighlightText = kColourWhite;

int RowY(int line) { return 34 + 16 * line; }

void PutText(const char* text, int x, int y) {
    if (text != nullptr) g_graphics.PutStringAt(text, x, y, kFont);
}

// The position of an I/O module event: module slots by their numbers,
// base-unit board positions, the I/O slots the emulator reports (5 + slot)
// as W1-W4, anything else as two hexadecimal digits of the code.
void PutModulePosition(uint32_t code, int x, int y) {
    g_graphics.PutStringAt(kPositionPrefix.c_str(), x, y, kFont);
    // Stays -1 when no range matches. Code 43 gives 3, 18 gives 23 and 25 gives 35.
    int number = -1;
    if (code >= 41 && code <= 47) number = static_cast<int>(code) - 40;
    else if (code >= 48 && code <= 56) number = static_cast<int>(code) - 26;
    else if (code >= 1 && code <= 4) number = static_cast<int>(code);
    else if (code >= 9 && code <= 15) number = static_cast<int>(code);
    else if (code >= 16 && code <= 20) number = static_cast<int>(code) + 5;
    else if (code >= 21 && code <= 30) number = static_cast<int>(code) + 10;
    // Code 6 falls through to W2, and 63 to the hexadecimal 3F. Only the low eight bits are
    // printed in that last form.
    if (number >= 0) {
        g_graphics.PutNumber2(number, kFont, false);
    } else if (code >= 5 && code <= 8) {
        g_graphics.PutChar('W', kFont, false);
        g_graphics.PutChar(static_cast<uint8_t>('0' + code - 4), kFont, false);
    } else {
        static constexpr char kHex[] = "0123456789ABCDEF";
        g_graphics.PutChar(static_cast<uint8_t>(kHex[(code >> 4) & 0xF]), kFont, false);
        g_graphics.PutChar(static_cast<uint8_t>(kHex[code & 0xF]), kFont, false);
    }
}

// The "on" word of an output by its configured kind.
const char* OutputOnText(unsigned n) {
    const OutputConfig* config = GetOutputConfig(n);
    // Without a configuration the kind is unknown, so the general name of the event is used.
    if (config == nullptr) return TypeName(kEventOutputOn);
    switch (config->GetType()) {
    case OutputConfig::kSignal: return kOnSignal.c_str();
    case OutputConfig::kBlock: return kOnBlocking.c_str();
    case OutputConfig::kDiscrete:
    case OutputConfig::kPwm: return TypeName(kEventOutputOn);
    default: return kOnEnable.c_str();  // 3 and the kinds 5-7 built as enable outputs
    }
}

void DrawChannelEvent(const EventRecord& r, int y) {
    const int flat = r.code;
    g_graphics.SetCursor(65, y);
    g_graphics.PutObjectLabel(flat, kFont);
    const CChannelRef ref = CChannelRef::FromFlatIndex(flat);
    // The name is the first 9 bytes of the settings record. The index test comes first so that a
    // code outside the channels is not looked up, and the size test keeps the 9 bytes within the
    // record.
    const uint8_t* record = flat < kFlatChannelCount && GetChannelSettingsSize(ref) >= 9 ? GetChannelSettings(ref) : nullptr;
    g_graphics.PutPaddedAt(record, 9, 127, y, kFont, false);

    if (r.type == kEventWarning || r.type == kEventAlarm) {
        const CAbstractInput* input = flat < kFlatChannelCount ? GetInputObject(ref) : nullptr;
        // Order matters: a status signal gets its own word for both warnings and alarms, before
        // the acknowledge key is considered. Other inputs, and channels without an input object,
        // get the type name and a side letter.
        if (input != nullptr && input->IsStatusSignal(ref)) {
            PutText(kStatusOn.c_str(), 445, y);
        } else if (r.type == kEventWarning && input != nullptr && input->IsAcknowledgeKey(ref)) {
            PutText(kAcknowledge.c_str(), 445, y);
            const DiscreteInputConfig* config = GetDiscreteConfig(ref);
            const int group = config != nullptr ? config->GetAlarmGroup() : 0;
            g_graphics.PutCharAt(static_cast<uint8_t>('1' + group % 10), 461, y, kFont, false);
        } else {
            PutText(TypeName(r.type), 445, y);
            // A non-zero object marks the high side, zero the low side. The letter follows the
            // type name at the cursor.
            g_graphics.PutString(r.object != 0 ? kHighSide.c_str() : kLowSide.c_str(), kFont, false);
        }
        return;
    }
    PutText(TypeName(r.type), 445, y);
}

void DrawOutputEvent(const EventRecord& r, int y) {
    const unsigned n = r.object;
    g_graphics.SetCursor(65, y);
    // The record holds the plain output number, which GetOutputConfig takes as it is, while the
    // label needs the flat object number.
    g_graphics.PutObjectLabel(kFlatFirstOutput + static_cast<int>(n), kFont);
    const OutputConfig* config = GetOutputConfig(n);
    g_graphics.PutPaddedAt(config != nullptr ? config->tag : nullptr, 9, 127, y, kFont, false);
    // Switching off shows no cause, so the detail column stays empty.
    if (r.type == kEventOutputOff) {
        PutText(TypeName(kEventOutputOff), 445, y);
        return;
    }
    PutText(OutputOnText(n), 445, y);
    g_graphics.SetCursor(313, y);
    // The code is either one of two special causes or the flat number of the object to show as the
    // cause. The special values must be tested first, or they would be labelled as objects.
    if (r.code == kOutputCauseProgram) g_graphics.PutString(kCauseProgram.c_str(), kFont, false);
    else if (r.code == kOutputCauseNone) g_graphics.PutCharRepeated('-', 5, kFont, false);
    else g_graphics.PutObjectLabel(r.code, kFont);
}

void DrawSystemEvent(const EventRecord& r, int y) {
    PutText(TypeName(kEventSystem), 65, y);
    // The table gives the starting name and the cases below may replace it. It is drawn once,
    // after the switch; a code missing from the table leaves the column blank.
    const char* name = kSystemNames.Find(r.code);
    switch (r.code) {
    case kSystemConfiguration:
        if (r.object == kConfigurationStored) {
            name = kConfigStored.c_str();
        } else if (r.object == kConfigurationLeft) {
            name = kConfigLeft.c_str();
        } else {
            // Other configuration objects keep the table name and show their number in the event
            // column.
            g_graphics.PutNumber2At(r.object, 445, y, kFont, false);
        }
        break;
    case kSystemArchiveFault:
        // Stored from 0 but shown from 1.
        g_graphics.PutNumber2At(r.object + 1, 445, y, kFont, false);
        break;
    case kSystemProgramSwitched:
        if (r.object == 0) {
            PutText(kNoProgram.c_str(), 445, y);
        } else {
            g_graphics.PutCharAt('N', 445, y, kFont, false);
            g_graphics.PutNumber2(r.object, kFont, false);
        }
        break;
    default:
        break;
    }
    PutText(name, 127, y);
}

void DrawLoopEvent(const EventRecord& r, int y) {
    g_graphics.SetCursor(65, y);
    g_graphics.PutLoopLabel(r.object, kFont);
    // Up to 12 the code packs two values: mode in the low two bits, reason in code / 4. Code 6 is
    // mode 2, cascade, with reason 1; code 9 is mode 1, automatic, with reason 2. Codes 0 to 3
    // carry no reason. Anything above 12 is shown as a failed controller input.
    if (r.code > 12) {
        PutText(kPvFailed.c_str(), 127, y);
        return;
    }
    PutText(TypeName(kEventLoopMode), 127, y);
    PutText(kModeNames[r.code & 3], 175, y);
    if (r.code > 3) PutText(r.code / 4 == 1 ? kReasonOne.c_str() : kReasonOther.c_str(), 313, y);
}

}  // namespace

// ---------------------------------------------------------------------------

const char* CArchMode::GetTitle() const { return GetModeTitle(kModeJournal); }

// Clamps the journal's count to 0 through kEventJournalSize, so a negative or too large count does
// not reach the footer.
int CArchMode::GetItemCount() {
    const int count = CEventJournal::GetCount();
    return count < 0 ? 0 : count > kEventJournalSize ? kEventJournalSize : count;
}

void CArchMode::DrawListHeader(bool full) {
    if (full) ClearArea();
    g_graphics.SetColours(kText, kColourWorkArea);
    for (int y : {11, 30, kListBottom}) g_graphics.DrawHLine(kLeft, kRight, y, kText, true);
    for (int x : kColumnLines) g_graphics.DrawVLine(x, 11, kListBottom, kText, true);
    PutText(kColumnNumber.c_str(), 38, 15);
    PutText(kColumnObject.c_str(), 65, 15);
    PutText(kColumnName.c_str(), 167, 15);
    PutText(kColumnDetail.c_str(), 313, 15);
    PutText(kColumnEvent.c_str(), 453, 15);
    PutText(kColumnDate.c_str(), 513, 15);
    PutText(kColumnTime.c_str(), 587, 15);

    const int y = kListBottom + 3;
    PutText(kFooterRecords.c_str(), 33, y);
    const int count = GetItemCount();
    g_graphics.SetCursor(175, y);
    // The thousands digit is printed apart from the last three: 1234 gives 1 and then 234. One
    // character is enough only up to 9999.
    g_graphics.PutChar(static_cast<uint8_t>('0' + count / 1000), kFont, false);
    g_graphics.PutNumber3(count % 1000, kFont);
    PutText(kFooterRunning.c_str(), 277, y);
    // The counter is in tenths of an hour and only its last six digits are shown. 1234567 becomes
    // 234567, that is 23456 hours and 7 tenths, so the display starts again from zero after
    // 99999.9.
    const uint32_t tenths = g_runningTime % 1000000;
    const uint32_t hours = tenths / 10;
    g_graphics.SetCursor(365, y);
    g_graphics.PutNumber2(static_cast<int>(hours / 1000), kFont, false);
    g_graphics.PutNumber3(static_cast<int>(hours % 1000), kFont);
    g_graphics.PutChar('.', kFont, false);
    g_graphics.PutChar(static_cast<uint8_t>('0' + tenths % 10), kFont, false);
}

// Lines outside the page are ignored, here and in DrawColumnLines and DrawRowText, so a caller
// need not check the row first.
void CArchMode::DrawRowBand(int line, unsigned background) {
    if (line < 0 || line >= kPageRows) return;
    const int top = 32 + 16 * line;
    g_graphics.FillRect(kLeft, top, kRight, top + 15, background, true);
}

// Restores the piece of each column line that DrawRowBand has painted over in this row.
void CArchMode::DrawColumnLines(int line) {
    if (line < 0 || line >= kPageRows) return;
    const int top = 32 + 16 * line;
    for (int x : kColumnLines) g_graphics.DrawVLine(x, top, top + 15, kText, true);
}

void CArchMode::DrawRow(int index, int line) {
    DrawRowBand(line, kColourWorkArea);
    g_graphics.SetColours(kText, kColourWorkArea);
    DrawRowText(index, line);
    DrawColumnLines(line);
}

void CArchMode::DrawRowText(int index, int line) {
    if (line < 0 || line >= kPageRows) return;
    EventRecord record{};
    // If the record cannot be fetched, the row keeps just its background and column lines.
    if (!GetEventRecord(index, record)) return;
    const int y = RowY(line);
    g_graphics.PutNumber3At(index + 1, 31, y, kFont);
    DrawEvent(record, y);
}

// The switch fills the columns that depend on the type; the date and time below are common to all
// events. An unknown type therefore still shows its row number and time.
void CArchMode::DrawEvent(const EventRecord& r, int y) {
    switch (r.type) {
    case kEventWarning:
    case kEventAlarm:
    case kEventBackToNormal:
    case kEventChannelFault:
    case kEventFaultCleared:
        DrawChannelEvent(r, y);
        break;
    case kEventOutputOn:
    case kEventOutputOff:
        DrawOutputEvent(r, y);
        break;
    case kEventSystem:
        DrawSystemEvent(r, y);
        break;
    case kEventModuleLost:
    case kEventModuleFound:
        PutText(TypeName(kEventSystem), 65, y);
        PutText(TypeName(r.type), 127, y);
        PutModulePosition(r.code, 313, y);
        break;
    case kEventLoopMode:
        DrawLoopEvent(r, y);
        break;
    case kEventGroupAcknowledged:
        PutText(kGroupLabel.c_str(), 65, y);
        // The text appears only for code 0, while the group number, counted from 1, is drawn in
        // either case.
        if (r.code == 0) PutText(TypeName(kEventGroupAcknowledged), 127, y);
        g_graphics.PutNumber2At(r.object + 1, 445, y, kFont, false);
        break;
    case kEventOutputExclusion:
        // The label is drawn only when the code is a channel number; the text beside it depends on
        // object alone.
        if (r.code < kFlatChannelCount) {
            g_graphics.SetCursor(65, y);
            g_graphics.PutObjectLabel(r.code, kFont);
        }
        PutText(r.object != 0 ? TypeName(kEventOutputExclusion) : kIncluded.c_str(), 127, y);
        break;
    default:
        break;
    }

    if (r.time.IsSet()) {
        CDateTime time;
        time.Unpack(r.time, g_commonConfig.IsSummerTimeKept());
        g_graphics.SetCursor(495, y);
        g_graphics.PutDate(time, false, true, kFont);
        g_graphics.SetCursor(569, y);
        g_graphics.PutTime(time, true, true, kFont, false);
    } else {
        // Eight dashes fill both columns, so an event without a time is not shown with an invented
        // one.
        g_graphics.SetCursor(495, y);
        g_graphics.PutCharRepeated('-', 8, kFont, false);
        g_graphics.SetCursor(569, y);
        g_graphics.PutCharRepeated('-', 8, kFont, false);
    }
}

// Highlighting repaints the entire row, since the text is drawn with its own background colour.
// The same path with on false restores the normal look.
void CArchMode::DrawCursor(bool on) {
    CScrollMode::DrawCursor(on);
    // With an empty list there is no row to highlight.
    if (g_scrollCount == 0) return;
    const unsigned background = on ? unsigned{kColourBlue} : unsigned{kColourWorkArea};
    DrawRowBand(g_scrollRow, background);
    g_graphics.SetColours(on ? kHighlightText : kText, background);
    DrawRowText(g_scrollIndex, g_scrollRow);
    DrawColumnLines(g_scrollRow);
    // Puts the normal colours back so that later drawing does not inherit the highlight.
    g_graphics.SetColours(kText, kColourWorkArea);
}

void CArchMode::OpenTrendAtSelection() {
    EventRecord r{};
    if (!GetEventRecord(g_scrollIndex, r)) return;
    CDateTime time;
    // For an event without a time the default CDateTime is passed on.
    if (r.time.IsSet()) time.Unpack(r.time, g_commonConfig.IsSummerTimeKept());
    const bool outputEvent = r.type == kEventOutputOn || r.type == kEventOutputOff;
    // Output events keep the output number in object, the others use code as the flat index. Both
    // end up as one flat number for FromFlatIndex.
    const int object = outputEvent ? kFlatFirstOutput + r.object : r.code;
    // The comparison relies on the numeric order of the event types: a new type placed below
    // kEventOutputOff would also count as known.
    const bool known = r.type <= kEventOutputOff || r.type == kEventChannelFault || r.type == kEventFaultCleared;
    // The trend view is built where this mode lives.
    g_displayManager.ShowTrendAt(time, CChannelRef::FromFlatIndex(object), known ? 1 : 0);
}

int CArchMode::OnKey(int key) {
    if (key == kKeySoft4) {
        if (g_scrollCount > 0 && g_commonConfig.GetTrendGroupCount() > 0) OpenTrendAtSelection();
        // The key counts as used even when there is nothing to open, so CScrollMode does not see
        // it.
        return kKeyUsed;
    }
    return CScrollMode::OnKey(key);
}

SoftKeyLabel CArchMode::GetSoftKeyLabel(int i) {
    // Uses the same trend group test as OnKey, so the label is not offered when no group exists.
    // An empty list still shows it.
    if (i == 6 && g_commonConfig.GetTrendGroupCount() > 0) return kTrendLabel;
    return CShowMode::GetSoftKeyLabel(i);
}
