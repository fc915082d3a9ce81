/*
 * Shows a configured grid of cells, each tied by its source number to an input channel, an output,
 * an event timer or the running program, and lets the operator switch outputs and set calculated
 * channels from the keypad. DrawCell routes the object number to a drawing method, which gathers
 * what it would show and stops if UpdateItemContent returns false; a cached state code then
 * decides whether the boxes behind the text are refilled. The selection is a position in the list
 * of operable cells, not a cell number. That list is built after the geometry, because cell
 * numbering depends on the row count. Editing goes from browsing to stepping a value to typing
 * one, and this state steers both the keys and the drawing.
 */
#include "views/grid_screen.h"

#include <algorithm>
#include <cstring>

#include "core/annunciator.h"
#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/cycle_programs.h"
#include "core/event_timers.h"
#include "core/flags.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/keypad.h"
#include "core/outputs.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "views/screen_helpers.h"

namespace {

// Object numbers of the cell sources.
constexpr int kFirstOutputObject = 340;
// The object ranges touch without gaps: outputs are 340 to 474, timers 475 to 484, and programs
// start at 485. DrawCell relies on this ascending order.
constexpr int kFirstTimerObject = 475;
constexpr int kFirstProgramObject = 485;
// Both ends belong to the range, so there are 24 calculated channels. They lie inside the input
// channel numbers below 340, and the distance from the first one is the evaluator's index.
constexpr int kFirstCalculated = 188;
constexpr int kLastCalculated = 211;

constexpr int kSourceRows = 10;  // entry k = column k / 10, row k % 10
constexpr int kGridLeft = 28;

// Device texts, at the lengths the cells leave them.
constexpr auto kHintSmall = "ВВОД 1с"_dt;                 // 7
constexpr auto kHintLarge = "Держите ВВОД: вкл/откл"_dt;  // 22
constexpr auto kOperatorMark = "РУЧН"_dt;                 // 4
constexpr auto kOnWord = "ВКЛ "_dt;                       // 4
constexpr auto kOffWord = "ОТКЛ"_dt;                      // 4
constexpr auto kTimerCaption = "Таймер  "_dt;             // 8
constexpr auto kTimerModeCaption = "Реж."_dt;             // 4
constexpr auto kNotConfigured = "не задан"_dt;            // 8
constexpr auto kProgramCaption = "Прогр. "_dt;            // 7
constexpr auto kPauseCaption = "Пауза "_dt;               // 6
// The drawing calls repeat these lengths as plain numbers, so a text that changes length needs its
// PutPaddedAt call changed too. Several of them also have to cover exactly what was drawn there
// before.
static_assert(kHintSmall.size() == 7 && kHintLarge.size() == 22 && kOperatorMark.size() == 4);
static_assert(kOnWord.size() == 4 && kOffWord.size() == 4 && kTimerCaption.size() == 8);
static_assert(kTimerModeCaption.size() == 4 && kNotConfigured.size() == 8 && kProgramCaption.size() == 7);
static_assert(kPauseCaption.size() == 6);


// Pictograms: four consecutive font-2 glyphs from these codes; +4 on (or
// active), +8 inverted.
constexpr uint8_t kGlyphsOutput = 11;
// The sets start 16 codes apart, which leaves room for the four variants of four glyphs. An
// inverted, active two-state input gives 27 + 8 + 4 = 39 and uses 39 to 42, just below the next
// set at 43.
constexpr uint8_t kGlyphsTwoState = 27;
constexpr uint8_t kGlyphsSignal = 43;
constexpr uint8_t kGlyphsAckSignal = 59;
constexpr uint8_t kGlyphsEnable = 75;

// The glyphs come out in the colours set last, so the caller must call SetColours first.
void PutPictogram(uint8_t first, int x, int y) {
    g_graphics.SetCursor(x, y);
    for (int k = 0; k < 4; ++k) g_graphics.PutChar(static_cast<uint8_t>(first + k), kFontLarge, false);
}

// The object number -1, which stands for no selection or an empty cell, fails this test and the
// next one, so callers need no separate check.
bool IsCalculatedChannel(int object) { return object >= kFirstCalculated && object <= kLastCalculated; }
bool IsOutputObject(int object) { return object >= kFirstOutputObject && object < kFirstTimerObject; }

// The record bytes of a channel and its length.
struct ChannelRecord {
    const uint8_t* bytes = nullptr;
    unsigned size = 0;

    // Each accessor checks the length before it reads, so a short or absent record yields null, -1
    // or 0 instead of a read past its end. The tag fills bytes 0 to 8 and the unit is byte 9.
    const uint8_t* Tag() const { return size >= 9 ? bytes : nullptr; }
    int Unit() const { return size >= 10 ? bytes[9] : -1; }
    // Both limits ask for the full 21 bytes, though the lower one ends at byte 16, so a record cut
    // between them shows zeros for both and not half a range.
    float RangeLow() const { return size >= 21 ? config_detail::LoadF32(bytes + 13) : 0.0f; }
    float RangeHigh() const { return size >= 21 ? config_detail::LoadF32(bytes + 17) : 0.0f; }
};

ChannelRecord RecordOf(CChannelRef ref) { return {GetChannelSettings(ref), GetChannelSettingsSize(ref)}; }

// Value box and text colours of a channel: red for an alarm on an outer
// limit, yellow for an inner one, while the alarm is signalled and the
// channel has no fault.
struct CellColours {
    unsigned background;
    unsigned text;
};

// A state code and three palette indices in one word of a cell's content.
uint32_t Colours(uint8_t code, unsigned a, unsigned b, unsigned c) {
    // Code 254 with colours 1, 2 and 3 packs to 0x030201FE. Putting the colours beside the code
    // makes a mere change of colour count as changed content.
    return uint32_t{code} | (a & 0xFFu) << 8 | (b & 0xFFu) << 16 | (c & 0xFFu) << 24;
}

CellColours ChannelColours(const CAbstractInput& input, unsigned cellColour) {
    if (input.IsActive() && input.IsAlarmSignalled() && !input.HasFault()) {
        if (input.IsOuterAlarm()) return {kCellAlarm, kCellPlain};
        return {kCellWarning, kCellBlack};
    }
    // With nothing signalled the box takes the cell's own colour and merges with it. Silencing is
    // not looked at here; it affects only the blinking.
    return {cellColour, kCellText};
}

}  // namespace

// ---------------------------------------------------------------------------
// Record and geometry

int CAnalogMode::GetScreenCount() {
    // The configured count is capped at the size of the record array, so paging cannot run past
    // its end.
    return std::min<int>(g_commonConfig.GetGridScreenCount(), static_cast<int>(kGridScreenCount));
}

const GridScreenConfig& CAnalogMode::Record() const {
    // The index is checked against the array and not the configured count, with record 0 as the
    // fallback, so the record can be read even before Validate has run.
    const int i = index_ >= 0 && index_ < static_cast<int>(kGridScreenCount) ? index_ : 0;
    return g_gridScreens[i];
}

int CAnalogMode::GetModeId() const { return kModeGrid; }

void CAnalogMode::Validate() {
    // If no screens are configured every index fails this test and 0 is used, which Record still
    // accepts.
    if (index_ < 0 || index_ >= GetScreenCount()) index_ = 0;
}

const char* CAnalogMode::GetTitle() const { return GetGroupTitle(Record().name); }

// Both layouts fill nearly the same area: 3 x 204 by 6 x 78 is 612 by 468 pixels, and 5 x 122 by
// 10 x 47 is 610 by 470. The cell positions divide by rowCount_, so this must run before any of
// them is asked for.
void CAnalogMode::SetupCellGeometry() {
    large_ = Record().HasLargeCells();
    if (large_) {
        cellWidth_ = 204;
        cellHeight_ = 78;
        columnCount_ = 3;
        rowCount_ = 6;
    } else {
        cellWidth_ = 122;
        cellHeight_ = 47;
        columnCount_ = 5;
        rowCount_ = 10;
    }
    // A half view keeps the cell size and shows only the upper rows of each column: 3 of 6 large
    // ones or 5 of 10 small ones.
    if (IsHalf()) rowCount_ /= 2;
}

void CAnalogMode::Reset(bool) {
    operableCount_ = 0;
    selection_ = 0;
    SetupCellGeometry();
}

// Cells are numbered down each column first. With ten rows, cell 13 is column 1, row 3, so it
// starts at x = 28 + 122 = 150 and 3 x 47 = 141 pixels below the top.
int CAnalogMode::GetCellX(int i) const { return kGridLeft + (i / rowCount_) * cellWidth_; }
int CAnalogMode::GetCellY(int i) const { return GetTop() + (i % rowCount_) * cellHeight_; }

// Returns the object number plus one, with 0 for an empty or out-of-range cell, so callers
// subtract one and test for a negative result.
int CAnalogMode::GetCellSource(int i) const {
    if (i < 0 || i >= CellCount()) return 0;
    // The record has ten rows a column whatever the layout, so the cell number is converted first.
    // With six rows, cell 8 is column 1, row 2 and reads entry 12.
    return Record().GetCellSource(static_cast<unsigned>((i / rowCount_) * kSourceRows + i % rowCount_));
}

unsigned CAnalogMode::GetCellColour(int i) const {
    // In the lower half the selected cell gets the same colour as the other operable ones, so its
    // background does not set it apart there.
    if (IsSelected(i)) return IsLowerHalf(*this) ? kCellOperable : kCellSelected;
    for (int k = 0; k < operableCount_; ++k)
        if (operable_[k] == i) return kCellOperable;
    return kCellPlain;
}

int CAnalogMode::SelectedObject() const {
    const int cell = SelectedCell();
    return cell < 0 ? -1 : GetCellSource(cell) - 1;
}

// Rebuilds the list of cells the operator can act on: hand-switched outputs and settable
// calculated channels. It also drops any editing in progress, since the cell being edited may no
// longer be in the list.
void CAnalogMode::CollectOperableCells() {
    operableCount_ = 0;
    editState_ = kBrowsing;
    const int cells = std::min(CellCount(), kMaxCells);
    for (int i = 0; i < cells; ++i) {
        const int object = GetCellSource(i) - 1;
        if (object < 0) continue;
        const bool operable = (IsOutputObject(object) &&
                               IsHandSwitchedOutput(static_cast<unsigned>(object - kFirstOutputObject))) ||
                              (IsCalculatedChannel(object) && IsSettableCalculatedChannel(object));
        if (operable) operable_[operableCount_++] = static_cast<uint8_t>(i);
    }
    // An earlier position survives only if it still fits the new list. With three operable cells,
    // 2 stays, 5 becomes kNoSelection, and kNoSelection turns into 0, the first operable cell.
    if (selection_ == kNoSelection && operableCount_ > 0) selection_ = 0;
    if (operableCount_ == 0 || selection_ < 0 || selection_ >= operableCount_) selection_ = kNoSelection;
}

// ---------------------------------------------------------------------------
// Drawing

void CAnalogMode::Draw(bool full, bool clear) {
    if (clear) {
        // A redraw from outside (a notification, a swap of the halves) ends
        // typing as a cancel would, so the editor gives back what it saved.
        if (editState_ == kTyping) {
            g_floatItem.OnKey(kKeyMenu);
            editState_ = kBrowsing;
        }
        ClearArea();
        SetupCellGeometry();
    }
    // This must follow SetupCellGeometry, which decides how many cells there are and which source
    // each one has. A full draw without clearing skips it and so keeps the selection and the edit
    // state.
    if (full && clear) CollectOperableCells();
    for (int i = 0; i < CellCount(); ++i) DrawCell(i, full);
}

void CAnalogMode::Refresh(bool) { Draw(false, false); }

// The refresh is the partial draw: one draw a step.
void CAnalogMode::DrawStep(bool full) { Draw(full, full); }

void CAnalogMode::DrawCell(int i, bool full) {
    const int x = GetCellX(i);
    const int y = GetCellY(i);
    const int w = cellWidth_;
    const int h = cellHeight_;
    const unsigned colour = GetCellColour(i);
    if (full) {
        g_graphics.FillRect(x + 1, y + 1, x + w - 3, y + h - 2, colour, true);
        g_graphics.DrawHLine(x + 1, x + w - 3, y + h - 1, kCellShadow, true);
        g_graphics.DrawVLine(x + w - 2, y + 1, y + h - 1, kCellShadow, true);
    }
    // Source 341 becomes object 340, the first output. An empty cell keeps its bare background and
    // shadow.
    const int object = GetCellSource(i) - 1;
    if (object < 0) return;
    // The tests run in ascending order, so each needs only its upper bound. Timer and program
    // cells get no colour because CollectOperableCells does not list them; they draw on
    // kCellPlain.
    if (object < kFirstOutputObject) DrawChannelCell(i, x, y, colour, full, object);
    else if (object < kFirstTimerObject) DrawStateCell(i, x, y, colour, full, object);
    else if (object < kFirstProgramObject) DrawTimerCell(i, x, y, full, object - kFirstTimerObject);
    else DrawProgramCell(i, x, y, full);
}

void CAnalogMode::DrawCellCaption(const uint8_t* tag, int unit, int x, int y, unsigned background) const {
    const int cx = large_ ? x + 25 : x;
    g_graphics.SetColours(kCellText, background);
    g_graphics.PutPaddedAt(tag, 9, cx + 3, y + 3, kFontMedium, false);
    // Outputs, and channels whose record is too short, pass -1 and get no unit name.
    if (unit >= 0) g_graphics.PutUnitNameAt(unit, large_ ? cx + 88 : cx + 80, y + 7, kFontSmall);
}

void CAnalogMode::DrawChannelCell(int i, int x, int y, unsigned colour, bool full, int channel) {
    const CChannelRef ref = CChannelRef::FromFlatIndex(channel);
    const CAbstractInput* input = GetInputObject(ref);
    // Without an input object only the background painted by DrawCell remains.
    if (input == nullptr) return;
    if (input->IsAnalog(ref)) DrawAnalogCell(i, x, y, colour, full, channel, *input);
    else if (input->IsStatusSignal(ref)) DrawStateCell(i, x, y, colour, full, channel);
    else DrawTwoStateCell(i, x, y, full, channel, *input);
}

void CAnalogMode::DrawAnalogCell(int i, int x, int y, unsigned colour, bool full, int channel,
                                 const CAbstractInput& input) {
    const CChannelRef ref = CChannelRef::FromFlatIndex(channel);
    const bool temperature = input.IsTemperatureSensor();
    if (full) {
        const ChannelRecord record = RecordOf(ref);
        DrawCellCaption(record.Tag(), record.Unit(), x, y, colour);
        if (large_) {
            g_graphics.SetColours(kCellText, colour);
            g_graphics.SetCursor(x + 25, y + 66);
            g_graphics.PutFloat(record.RangeLow(), 6, true, temperature, kFontSmall, false);
            for (uint8_t c : {' ', ' ', ':', ' '}) g_graphics.PutChar(c, kFontSmall, false);
            g_graphics.PutFloat(record.RangeHigh(), 6, true, temperature, kFontSmall, false);
        }
    }
    const bool selected = IsSelected(i);
    // The value editor stands over the value.
    if (selected && editState_ == kTyping) return;

    const int bx = large_ ? x + 20 : x;
    const int by = large_ ? y + 3 : y;
    const int bw = large_ ? 150 : 89;
    const int bh = large_ ? 42 : 25;
    const CellColours c = ChannelColours(input, colour);
    const uint8_t code = input.GetStateCode(ref);
    const bool noValue = input.HasFault() || input.IsOff();
    const bool highlighted = selected && editState_ == kAdjusting;
    const float value = NarrowToFloat(input.GetValue(ref));

    ItemContent shown;
    // The blink phase counts only while an alarm is active and not silenced. Such a cell changes
    // its content with every phase, while a quiet one is not repainted for blinking.
    shown.Add(Colours(code, colour, c.background, c.text))
        .AddFlags({input.HasFault(), input.IsOff(), input.IsActive(), input.IsHighAlarm(), input.IsOuterAlarm(),
                   input.IsActive() && !input.IsSilenced() && IsBlinkDark(), highlighted});
    // Under a fault or when switched off the value is not shown, so its changes are kept out of
    // the comparison.
    if (!noValue) shown.Add(value);
    if (!UpdateItemContent(*this, i, shown, full)) return;

    uint8_t& cached = GetStateCacheByte(*this, i);
    // The value box and the field for the marks are refilled only on a new state code, which
    // clears text or marks left from the old state. A changed value alone is written straight over
    // the old digits.
    if (full || cached != code) {
        g_graphics.FillRect(bx + 7, by + 17, bx + 7 + bw, by + 17 + bh, c.background, true);
        g_graphics.FillRect(bx + 9 + bw, by + 17, bx + 25 + bw, by + 17 + bh, colour, true);
        cached = code;
    }

    g_graphics.SetColours(c.text, c.background);
    if (noValue) {
        DrawNoValueText(bx + 15, by + 22, input.IsOff());
    } else {
        // While a value is being stepped its digits stand in the cell's colour on the text colour.
        // The normal pair is restored right after, for what is drawn next.
        if (highlighted) g_graphics.SetColours(colour, kCellText);
        g_graphics.PutFloatAt(value, 5, true, temperature, bx + 8, by + 18, large_ ? kFontHuge : kFontLarge, false);
        g_graphics.SetColours(c.text, c.background);
    }
    if (input.IsActive()) {
        // A high alarm puts its marks at the top of the value box and any other alarm near the
        // bottom, so their height tells the direction.
        const int markY = input.IsHighAlarm() ? by + 17 : (large_ ? by + 48 : by + 31);
        PutAlarmMarksAt(input, bx + 9 + bw, markY);
    }
}

void CAnalogMode::DrawTwoStateCell(int i, int x, int y, bool full, int channel, const CAbstractInput& input) {
    const CChannelRef ref = CChannelRef::FromFlatIndex(channel);
    constexpr unsigned colour = kCellPlain;
    if (full) {
        const ChannelRecord record = RecordOf(ref);
        DrawCellCaption(record.Tag(), record.Unit(), x, y, colour);
    }
    const int bx = large_ ? x + 45 : x;
    const int by = large_ ? y + 10 : y;
    const CellColours c = ChannelColours(input, colour);
    const uint8_t code = input.GetStateCode(ref);
    const bool marks = input.IsActive() && !input.HasFault();

    ItemContent shown;
    shown.Add(Colours(code, colour, c.background, c.text))
        .AddFlags({input.HasFault(), input.IsOff(), input.IsActive(), input.IsHighAlarm(), input.IsOuterAlarm(),
                   marks && !input.IsSilenced() && IsBlinkDark()});
    if (!UpdateItemContent(*this, i, shown, full)) return;

    uint8_t& cached = GetStateCacheByte(*this, i);
    // The pictogram is painted only in this branch, so it depends on the state code changing
    // whenever the fault, off or active state does.
    if (full || cached != code) {
        g_graphics.FillRect(bx + 15, by + 18, bx + 83, by + 41, c.background, true);
        g_graphics.FillRect(bx + 84, by + 18, bx + 110, by + 41, colour, true);
        g_graphics.SetColours(c.text, c.background);
        if (input.HasFault() || input.IsOff()) {
            DrawNoValueText(bx + 15, by + 22, input.IsOff());
        } else {
            const bool inverted = IsTwoStateInverted(ref);
            const int first = kGlyphsTwoState + (inverted ? 8 : 0) + (input.IsActive() ? 4 : 0);
            PutPictogram(static_cast<uint8_t>(first), bx + 17, by + 18);
        }
        cached = code;
    }

    // The marks stand outside the branch above so that they can blink while the state code stays
    // the same.
    if (marks) {
        g_graphics.SetColours(c.text, c.background);
        if (input.IsAcknowledgeKey(ref)) {
            PutAcknowledgeKeyMarkAt(ref, bx + 85, by + 30, false);
        } else {
            PutAlarmMarksAt(input, bx + 85, input.IsHighAlarm() ? by + 18 : by + 30);
            g_graphics.PutChar(' ', kFontMedium, false);
        }
    }
}

// Serves both outputs and status signals from the network. The first part reduces either one to
// the same set of local values, and everything after the caption works on those, apart from the
// operator mark.
void CAnalogMode::DrawStateCell(int i, int x, int y, unsigned colour, bool full, int object) {
    const bool isOutput = IsOutputObject(object);
    bool on = false, silenced = false, inverted = false, notInUse = false, fault = false;
    bool enable = false;
    unsigned background = colour;
    uint8_t code = 0;
    // Status signals keep this letter and the plain output pictograms; only the output branch
    // replaces them.
    uint8_t letter = 0x42;
    uint8_t glyphs = kGlyphsOutput;
    const uint8_t* tag = nullptr;
    int unit = -1;

    if (isOutput) {
        const unsigned n = static_cast<unsigned>(object - kFirstOutputObject);
        const COutput* output = GetOutput(n);
        const OutputConfig* config = GetOutputConfig(n);
        if (output == nullptr || config == nullptr) return;
        on = output->IsOn();
        silenced = output->IsSilenced();
        enable = output->IsEnable();
        // An enable output is not shown as inverted, so it uses just the first two variants of its
        // glyph set.
        inverted = output->IsInverted() && !enable;
        notInUse = COutput::IsConfigDisabled(n);
        background = GetOutputCellColour(*output, colour);
        code = GetOutputStateCode(n);
        letter = GetOutputTypeLetter(*output);
        if (enable) glyphs = kGlyphsEnable;
        else if (output->IsSignal()) glyphs = IsAckSignalMode(static_cast<int>(n)) ? kGlyphsAckSignal : kGlyphsSignal;
        tag = config->tag;
    } else {
        const CChannelRef ref = CChannelRef::FromFlatIndex(object);
        const CAbstractInput* input = GetInputObject(ref);
        const ExternChannelConfig* config = GetExternConfig(ref);
        if (input == nullptr || config == nullptr) return;
        on = input->IsActive();
        silenced = input->IsSilenced();
        inverted = config->IsInverted();
        notInUse = input->IsOff();
        fault = input->HasFault();
        // Network channels are never operable; their caption stands on white.
        colour = kCellPlain;
        background = on && input->IsAlarmSignalled() ? unsigned{kCellText} : colour;
        code = input->GetStateCode(ref);
        tag = config->tag;
        unit = config->GetUnitCode();
    }

    if (full) {
        DrawCellCaption(tag, unit, x, y, colour);
        if (isOutput && IsSelected(i)) {
            g_graphics.SetColours(kCellSelected, kCellText);
            if (large_) {
                g_graphics.FillRect(x + 31, y + 62, x + 172, y + 72, kCellText, true);
                g_graphics.PutPaddedAt(kHintLarge.c_str(), 22, x + 37, y + 64, kFontSmall, false);
            } else {
                g_graphics.FillRect(x + 76, y + 2, x + 120, y + 11, kCellText, true);
                g_graphics.PutPaddedAt(kHintSmall.c_str(), 7, x + 77, y + 3, kFontSmall, false);
            }
        }
    }

    const int bx = large_ ? x + 45 : x;
    const int by = large_ ? y + 10 : y;
    // An output's cell colour differs from kCellPlain only if the cell is operable, so the colour
    // itself tells that the mark belongs here in place of the type letter.
    const bool operatorMark = isOutput && colour != kCellPlain;
    unsigned text;
    // An enable output shows its state by the text colour, so its background is kept neutral and
    // the colour from GetOutputCellColour is dropped.
    if (enable) {
        text = on ? kCellEnableOn : kCellAlarm;
        background = colour == kCellOperable ? kCellOperable : kCellPlain;
    } else {
        // The text has to switch colour here: kCellText on a background of kCellText would be
        // invisible.
        text = background == kCellAlarm || background == kCellText || background == kCellEnableAlarm ? kCellPlain
                                                                                                       : kCellText;
    }

    ItemContent shown;
    // Letter and glyph set share one word: 0x42 with set 11 gives 0x0B42.
    shown.Add(Colours(code, colour, background, text))
        .Add(uint32_t{letter} | uint32_t{glyphs} << 8)
        .AddFlags({on, silenced, inverted, notInUse, fault, operatorMark, on && !silenced && IsBlinkDark()});
    if (!UpdateItemContent(*this, i, shown, full)) return;

    uint8_t& cached = GetStateCacheByte(*this, i);
    if (full || cached != code) {
        g_graphics.FillRect(bx + 10, by + 18, bx + 76, by + 41, colour, true);
        if (!notInUse && !fault) g_graphics.DrawVLine(bx + 77, by + 18, by + 29, background, true);
        cached = code;
    }

    g_graphics.SetColours(text, background);
    if (notInUse || fault) {
        DrawNoValueText(bx + 15, by + 22, notInUse);
        return;
    }
    if (operatorMark) {
        g_graphics.PutPaddedAt(kOperatorMark.c_str(), 4, bx + 77, by + 18, kFontMedium, false);
    } else {
        // One letter and three spaces take the same four places as the operator mark, so either
        // one fully overwrites the other.
        g_graphics.PutCharAt(letter, bx + 77, by + 18, kFontMedium, false);
        g_graphics.PutSpaces(3, kFontMedium);
    }
    const int first = glyphs + (inverted ? 8 : 0) + (on ? 4 : 0);
    PutPictogram(static_cast<uint8_t>(first), bx + 12, by + 18);
    // In the dark phase four spaces replace the word, which is also four characters long. Only the
    // word blinks; letter and pictogram stay.
    if (on && !silenced && IsBlinkDark()) {
        g_graphics.SetCursor(bx + 77, by + 30);
        g_graphics.PutSpaces(4, kFontMedium);
    } else {
        g_graphics.PutPaddedAt((on ? kOnWord : kOffWord).c_str(), 4, bx + 77, by + 30, kFontMedium, false);
    }
}

void CAnalogMode::DrawTimerCell(int i, int x, int y, bool full, int timer) {
    // The range of timer objects is fixed by the numbers above, while the arrays have their own
    // size, so the index is checked again here.
    if (timer < 0 || timer >= static_cast<int>(kEventTimerCount)) return;
    const EventTimerConfig& config = g_eventTimerConfigs[timer];
    const EventTimer& state = g_eventTimers[timer];
    const bool configured = config.IsEnabled();
    const int bx = large_ ? x + 48 : x + 8;
    const int by = large_ ? y + 18 : y + 8;

    if (full) {
        g_graphics.SetColours(kCellText, kCellPlain);
        g_graphics.PutPaddedAt(kTimerCaption.c_str(), 8, bx + 3, by + 3, kFontMedium, false);
        g_graphics.PutNumber2(timer + 1, kFontMedium, false);
        if (configured) {
            g_graphics.PutPaddedAt(kTimerModeCaption.c_str(), 4, bx + 58, by + 21, kFontMedium, false);
            g_graphics.PutChar(static_cast<uint8_t>('0' + config.GetMode()), kFontMedium, false);
        }
    }

    // The code joins two facts: 253 is idle, 254 output on, 251 running, and 252 running with the
    // output on. Only 253 shows no count-down.
    uint8_t code = state.IsOutputOn() ? 254 : 253;
    if (state.IsRunning()) code = static_cast<uint8_t>(code - 2);
    const unsigned fore = state.IsOutputOn() ? kCellPlain : kCellText;
    const unsigned back = state.IsOutputOn() ? kCellText : kCellPlain;

    const int countdown = state.GetCountdown();
    ItemContent shown;
    shown.Add(Colours(code, kCellPlain, back, fore)).AddFlags({configured});
    // The count-down shows whole seconds.
    if (configured && code != 253) shown.Add(static_cast<uint32_t>(countdown / 10));
    if (!UpdateItemContent(*this, i, shown, full)) return;

    uint8_t& cached = GetStateCacheByte(*this, i);
    // Going back to 253 writes no new text, so this fill is what removes the last count-down.
    if (full || cached != code) {
        g_graphics.FillRect(bx + 3, by + 20, bx + 48, by + 34, back, true);
        cached = code;
    }
    g_graphics.SetColours(fore, back);
    if (!configured) {
        g_graphics.PutPaddedAt(kNotConfigured.c_str(), 8, bx + 5, by + 22, kFontMedium, false);
    } else if (code != 253) {
        // The count is in tenths of a second: 754 gives 754 / 600 = 1 minute and 154 / 10 = 15
        // seconds, shown as 01:15.
        g_graphics.PutNumber2At(countdown / 600, bx + 5, by + 22, kFontMedium, false);
        g_graphics.PutChar(':', kFontMedium, false);
        g_graphics.PutNumber2((countdown % 600) / 10, kFontMedium, false);
    }
}

// The object number is not passed on, so every source in the program range shows the same thing:
// the current program of g_cycleControl. With program control off the cell stays blank.
void CAnalogMode::DrawProgramCell(int i, int x, int y, bool full) {
    if (!g_commonConfig.IsProgramControlOn()) return;
    const int bx = large_ ? x + 45 : x;
    const int by = large_ ? y + 15 : y;
    const int program = g_cycleControl.GetCurrentProgram();
    const ProgramTime run = g_cycleControl.GetRunTimeRounded();
    const bool paused = IsProgramPauseShown();
    // A hidden pause counts as zero, so a pause time that is not on screen cannot cause a repaint.
    const ProgramTime pause = paused ? g_cycleControl.GetPauseTimeRounded() : ProgramTime{};
    const auto clock = [](const ProgramTime& t) {
        // One byte for each part: 1 h 2 min 3 s packs to 0x030201.
        return uint32_t{t.hours} | uint32_t{t.minutes} << 8 | uint32_t{t.seconds} << 16;
    };
    ItemContent shown;
    shown.Add(static_cast<uint32_t>(program)).Add(clock(run)).AddFlags({paused}).Add(clock(pause));
    if (!UpdateItemContent(*this, i, shown, full)) return;

    g_graphics.SetColours(kCellText, kCellPlain);
    g_graphics.PutPaddedAt(kProgramCaption.c_str(), 7, bx + 25, by + 3, kFontMedium, false);
    PutProgramNumber(program, kFontMedium);
    PutProgramClockAt(run, bx + 51, by + 18, kFontMedium);
    if (paused) {
        g_graphics.PutPaddedAt(kPauseCaption.c_str(), 6, bx + 3, by + 32, kFontMedium, false);
        PutProgramClockAt(pause, g_graphics.GetCursorX(), by + 32, kFontMedium);
    } else {
        // There is no cached state code for this cell, so the pause line is wiped on each repaint
        // without a pause.
        g_graphics.FillRect(bx + 3, by + 32, bx + 115, by + 43, kCellPlain, true);
    }
}

// ---------------------------------------------------------------------------
// Keys

void CAnalogMode::ToggleSelectedOutput() {
    const int object = SelectedObject();
    if (IsOutputObject(object)) RequestOutputToggle(static_cast<unsigned>(object - kFirstOutputObject));
}

void CAnalogMode::BeginAdjust() {
    const int object = SelectedObject();
    // For an output, or a channel that cannot be set, the state stays at browsing, so callers may
    // call this for whatever is selected.
    if (IsCalculatedChannel(object) && IsSettableCalculatedChannel(object)) editState_ = kAdjusting;
}

void CAnalogMode::StepSelectedValue(int direction, bool fast) {
    const int object = SelectedObject();
    if (IsCalculatedChannel(object)) StepCalculatedValue(object, direction, fast, 5);
}

void CAnalogMode::OpenValueEditor() {
    const int object = SelectedObject();
    if (!IsCalculatedChannel(object)) return;
    const CChannelRef ref = CChannelRef::FromFlatIndex(object);
    const CAbstractInput* input = GetInputObject(ref);
    if (input == nullptr) return;

    const int cell = SelectedCell();
    const int x = GetCellX(cell);
    const int y = GetCellY(cell);
    // The editor needs a clear field. A large cell loses only the strip with its value and keeps
    // caption and range, while a small one is cleared whole, caption included.
    if (large_) g_graphics.FillRect(x + 1, y + 18, x + cellWidth_ - 3, y + 61, kCellSelected, true);
    else g_graphics.FillRect(x + 1, y + 1, x + cellWidth_ - 3, y + cellHeight_ - 2, kCellSelected, true);

    // Value and description are members because FinishValueEditor needs the same pair again on a
    // later key press.
    editValue_ = NarrowToFloat(input->GetValue(ref));
    itemDesc_ = DialogItemDesc{};
    itemDesc_.valueOffset = 0;
    itemDesc_.mask = 1;
    itemDesc_.count = 6;
    itemDesc_.width = 48;
    itemDesc_.xField = static_cast<uint16_t>(x + (large_ ? 40 : 8));
    itemDesc_.y = static_cast<uint16_t>(y + (large_ ? 24 : 8));
    g_floatItem.Activate(&itemDesc_, &editValue_);
    // From here on OnKey hands the keys to the editor, and DrawAnalogCell leaves the value field
    // alone.
    editState_ = kTyping;
}

int CAnalogMode::FinishValueEditor(int result) {
    // Any other result means that typing goes on or the editor did not use the key, so it is
    // passed back unchanged.
    if (result != kItemFinished) return result;
    bool accepted = false;
    g_floatItem.GetResult(accepted);
    if (accepted) {
        // Store has to come before SetValue, which takes the number from editValue_. A rejected
        // entry skips both, and the channel keeps its value.
        g_floatItem.Store(&itemDesc_, &editValue_);
        const int object = SelectedObject();
        if (IsCalculatedChannel(object)) {
            const CChannelRef ref = CChannelRef::FromFlatIndex(object);
            if (CEval* eval = GetEvaluatorObject(static_cast<unsigned>(object - kFirstCalculated)))
                eval->SetValue(editValue_, ref);
        }
    }
    // The state must change before the redraw, or DrawAnalogCell would still skip the value. The
    // frame is redrawn because the soft key labels depend on this state too.
    editState_ = kBrowsing;
    g_displayManager.DrawFrame(true, false);
    Draw(true, false);
    return kKeyUsed;
}

void CAnalogMode::PageScreens(int step) {
    const int next = StepGroupIndex(index_, step, GetScreenCount());
    // With nowhere else to go, as with a single screen, the selection and the picture are left as
    // they are.
    if (next == index_) return;
    index_ = next;
    // The old position means nothing on another screen; without it the next collection starts at
    // the first operable cell.
    selection_ = kNoSelection;
    Redraw(true, true);
}

int CAnalogMode::OnKey(int key) {
    // The hold is checked on each call, whatever key came in, and is the only way to switch an
    // output here: a short press of Enter ends in BeginAdjust, which ignores outputs.
    if (HasSelection() && IsOutputObject(SelectedObject()) && g_keypad.IsLongPress(1, kKeyEnter)) {
        ToggleSelectedOutput();
    }
    if (editState_ == kTyping) return FinishValueEditor(g_floatItem.OnKey(key));

    const bool adjusting = editState_ == kAdjusting;
    // A key held past 1 s: its hold count, asked without taking a key event
    // (taking one here would lose a key pressed meanwhile).
    auto held = [](int a, int b) { return g_keypad.GetHoldCount(a) > 10 || g_keypad.GetHoldCount(b) > 10; };
    switch (key) {
    case kKeyMenu:
        // When no value is being stepped the key goes back to the caller unused, so it can act
        // outside this screen.
        if (!adjusting || !HasSelection()) return key;
        editState_ = kBrowsing;
        Redraw(true, false);
        return kKeyUsed;
    case kKeyLeft:
    case kKeyUp:
        // This return also protects the step below: with an empty list, operableCount_ - 1u would
        // wrap round to the largest unsigned number.
        if (operableCount_ == 0) return kKeyUsed;
        if (adjusting) {
            StepSelectedValue(1, held(kKeyLeft, kKeyUp));
        } else {
            selection_ = static_cast<int32_t>(StepWrapped(static_cast<uint32_t>(selection_), 1, 0, operableCount_ - 1u));
            Redraw(true, false);
        }
        return kKeyUsed;
    case kKeyDown:
    case kKeyRight:
        if (operableCount_ == 0) return kKeyUsed;
        if (adjusting) {
            StepSelectedValue(2, held(kKeyDown, kKeyRight));
        } else {
            selection_ = static_cast<int32_t>(StepWrapped(static_cast<uint32_t>(selection_), 2, 0, operableCount_ - 1u));
            Redraw(true, false);
        }
        return kKeyUsed;
    case kKeyEnter:
        // Enter works both ways: it ends stepping if that is under way, and otherwise starts it
        // for a settable channel.
        if (adjusting) {
            editState_ = kBrowsing;
            Redraw(true, false);
        } else if (HasSelection()) {
            BeginAdjust();
            g_displayManager.DrawFrame(true, false);
        }
        return kKeyUsed;
    case kKeySoft1:
        // The manager may build the next mode where this one lives.
        g_displayManager.ShowMnemo(0, 0, false, kNoSelection);
        // No member may be touched between the call above and this return, because this object may
        // already be gone.
        return kKeyUsed;
    case kKeySoft2:
        PageScreens(-1);
        return kKeyUsed;
    case kKeySoft3:
        PageScreens(+1);
        return kKeyUsed;
    case kKeySoft4:
        if (!HasSelection()) return kKeyUsed;
        // The first press starts stepping and the second opens the editor, so typing is reached
        // only through stepping.
        if (adjusting) {
            OpenValueEditor();
            g_displayManager.DrawFrame(true, false);
        } else {
            BeginAdjust();
        }
        return kKeyUsed;
    default:
        return key;
    }
}

SoftKeyLabel CAnalogMode::GetSoftKeyLabel(int i) {
    if (editState_ == kTyping) {
        // While typing, labels 3 to 5 carry the editor's captions 0 to 2 and the rest stay empty,
        // since the screen's own soft keys do not work then.
        if (i >= 3 && i <= 5) return GetEditorKeyLabel(g_floatItem.GetKeyCaption(i - 3));
        return nullptr;
    }
    switch (i) {
    case 3:
    case 4:
    case 5: return GetGroupSoftKeyLabel(i, GetScreenCount());
    case 6:
        // This label follows what kKeySoft4 does next: start stepping, or open the editor once
        // stepping. A selected output gets none, as it is switched by holding Enter.
        if (!HasSelection()) return nullptr;
        if (editState_ == kAdjusting) return GetTypeValueLabel();
        return IsCalculatedChannel(SelectedObject()) ? GetAdjustLabel() : nullptr;
    default: return CShowMode::GetSoftKeyLabel(i);
    }
}
