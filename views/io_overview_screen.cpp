/*
 * Paints the overview pages by fixed pixel arithmetic: each page method walks its channels,
 * outputs or timers, works out the cell's corner, decides whether the item is configured or
 * fitted, and hands over to a cell function. A cell function writes labels and placeholder texts
 * only on a full draw, and repaints markers and live values on the partial draws as well. All of
 * them share the colours and text cursor held in g_graphics, so a cell puts the default colours
 * back when it has changed them. OnKey changes index_ and asks the display manager for a full
 * redraw, because a partial one would leave the old page's labels standing.
 */
#include "views/io_overview_screen.h"

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/cycle_programs.h"
#include "core/event_timers.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/outputs.h"
#include "core/pulse_outputs.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "display/mode_factory.h"
#include "views/screen_helpers.h"

namespace {

// Cell positions are counted in these character steps. A channel cell has its label in columns
// 0-4, the marker in column 5 and seven value columns 6-12, so x + 13 * kAdv is the first pixel to
// its right.
constexpr int kAdv = 6;  // font 0
constexpr unsigned kText = kColourNearBlack;
constexpr unsigned kTextDim = kColourGrey;
constexpr unsigned kBack = kColourWorkArea;
constexpr uint8_t kCodeFlagged = 133;  // relay inverted, or a network channel's flag
constexpr uint8_t kCodeSeconds = 99;
constexpr unsigned kEnableOnColour = 26;

constexpr auto kHeading = "  Вход  Знач."_dt;
constexpr auto kNotConfigured = "не задан"_dt;
constexpr auto kOff = "откл."_dt;
constexpr auto kNotFitted = "нет"_dt;
constexpr auto kNotUsed = "не исп."_dt;
constexpr auto kSignalOn = " вкл.  "_dt;
constexpr auto kSignalOff = " откл. "_dt;
constexpr auto kActive = " актив "_dt;
constexpr auto kNormal = " норма "_dt;
constexpr auto kFaultText = " ***** "_dt;
constexpr auto kProgram = "Программа"_dt;
constexpr auto kProgramNumber = "номер "_dt;
constexpr auto kPause = "Пауза"_dt;
// The state texts fill the same seven columns, so a change of state overwrites the previous text
// without clearing the cell first.
static_assert(kSignalOn.size() == 7 && kSignalOff.size() == 7 && kActive.size() == 7 && kNormal.size() == 7);

constexpr auto kPage0Row1 = "Осн."_dt;
constexpr auto kPage0Row2 = "блок"_dt;
constexpr auto kPage1Row1 = "Моду"_dt;
constexpr auto kPage1Row2 = "ли"_dt;
constexpr auto kPage2Row1 = "Сеть"_dt;
// The first index is the page number, in the order of kPageBase, kPageModules and kPageNetwork.
const char* const kPageLabels[3][kSoftKeyRows] = {
    {nullptr, kPage0Row1.c_str(), kPage0Row2.c_str(), nullptr, nullptr, nullptr},
    {nullptr, kPage1Row1.c_str(), kPage1Row2.c_str(), nullptr, nullptr, nullptr},
    {nullptr, kPage2Row1.c_str(), nullptr, nullptr, nullptr, nullptr},
};

// Outputs of an I/O-slot module by its type (the first 35 outputs) and of
// an output module by its type code (outputs 35-134).
int SlotModuleOutputs(unsigned type) {
    // An unlisted type gives 0, which makes every output position of that slot count as beyond its
    // module.
    switch (type) {
    case 1: return 5;
    case 2: case 3: case 6: return 10;
    default: return 0;
    }
}
int OutputModuleOutputs(unsigned code) {
    // The range test keeps a code above 6 out of the table and treats it as a module without
    // outputs.
    static constexpr int kOutputs[7] = {0, 5, 10, 10, 20, 15, 12};
    return code < 7 ? kOutputs[code] : 0;
}

// True only during the dark phase of the blinking, and only for an active channel that has not
// been silenced yet. Callers leave out the value or the marker while it holds.
bool ValueBlinksDark(const CAbstractInput& input) {
    return input.IsActive() && !input.IsSilenced() && IsBlinkDark();
}

void SetDefaultColours() { g_graphics.SetColours(kText, kBack); }

// The label, and what a channel without a value shows instead (full draws
// only); false when the cell has nothing more to draw.
bool DrawChannelHead(CChannelRef ref, bool notConfigured, int x, int y, bool full, const CAbstractInput*& input) {
    // A false result means the cell is complete. On a partial draw the placeholder is not
    // repeated, so it stays as the last full draw left it. The input pointer is written before
    // each return and may be null when the result is false.
    g_graphics.SetColours(notConfigured ? kTextDim : kText, kBack);
    if (full) g_graphics.PutInputLabelExAt(ref, false, x, y, kFontSmall);
    input = GetInputObject(ref);
    if (notConfigured || input == nullptr) {
        // Eight characters from column 5 cover the marker and the seven value columns, so no
        // remains of an earlier value show beside the placeholder.
        if (full) g_graphics.PutPaddedAt(kNotConfigured.c_str(), 8, x + 5 * kAdv, y, kFontSmall, false);
        SetDefaultColours();
        return false;
    }
    if (input->IsOff()) {
        if (full) {
            g_graphics.SetColours(kTextDim, kBack);
            g_graphics.PutPaddedAt(kOff.c_str(), 8, x + 5 * kAdv, y, kFontSmall, false);
        }
        SetDefaultColours();
        return false;
    }
    return true;
}

void DrawAnalogCell(CChannelRef ref, bool notConfigured, int x, int y, bool full) {
    const CAbstractInput* input = nullptr;
    if (!DrawChannelHead(ref, notConfigured, x, y, full, input)) return;
    unsigned fore = kText, back = kBack;
    // The state colours apply to the marker alone; the value is written in the default colours.
    // The background is kept in back for the edge lines below.
    const uint8_t mark = GetChannelStateMark(*input, ref, fore, back);
    g_graphics.SetColours(fore, back);
    g_graphics.PutCharAt(mark, x + 5 * kAdv, y, kFontSmall, false);
    SetDefaultColours();
    // Each of the three branches writes on from the cursor the marker left in column 6. Blinking
    // is tested first, so an active channel with a fault blinks its asterisks too.
    if (ValueBlinksDark(*input)) {
        g_graphics.PutSpaces(7, kFontSmall);
    } else if (input->HasFault()) {
        g_graphics.PutCharRepeated('*', 7, kFontSmall, false);
    } else {
        g_graphics.PutFloat(NarrowToFloat(input->GetValue(ref)), 6, true, false, kFontSmall, false);
    }
    // Lines above and to the right extend the marker's background into a thin edge. For x = 42
    // they run from 72 to 119 and down at 120. In the normal state back is the work area colour,
    // which wipes the edge of a past alarm.
    g_graphics.DrawHLine(x + 5 * kAdv, x + 13 * kAdv - 1, y - 1, back, true);
    g_graphics.DrawVLine(x + 13 * kAdv, y - 1, y + 7, back, true);
    SetDefaultColours();
}

void DrawDiscreteCell(CChannelRef ref, bool notConfigured, int x, int y, bool full) {
    const CAbstractInput* input = nullptr;
    if (!DrawChannelHead(ref, notConfigured, x, y, full, input)) return;
    unsigned fore = kText, back = kBack;
    uint8_t mark = ' ';
    const bool statusSignal = input->IsStatusSignal(ref);
    // A status signal chooses its marker here, other discrete channels through
    // GetChannelStateMark. A fault replaces the inversion flag, while activity keeps the flag and
    // changes only the colours, so an inverted signal stays recognisable when it is on.
    if (statusSignal) {
        const ExternChannelConfig* config = GetExternConfig(ref);
        if (config != nullptr && config->IsInverted()) mark = kCodeFlagged;
        if (input->HasFault()) {
            mark = '*';
        } else if (input->IsActive()) {
            if (mark != kCodeFlagged) mark = '+';
            back = input->IsAlarmSignalled() ? kColourBlue : kColourDimText;
            fore = kColourWhite;
        }
    } else {
        mark = GetChannelStateMark(*input, ref, fore, back);
    }
    // Only the marker character goes dark here. Its coloured background and the state text remain,
    // unlike the analog cell, which blanks its value.
    if (ValueBlinksDark(*input)) mark = ' ';
    g_graphics.SetColours(fore, back);
    g_graphics.PutCharAt(mark, x + 5 * kAdv, y, kFontSmall, false);
    SetDefaultColours();
    const char* text;
    // The fault comes first because the active state of a faulty channel is not to be shown as a
    // valid one.
    if (input->HasFault()) text = kFaultText.c_str();
    else if (statusSignal) text = input->IsActive() ? kSignalOn.c_str() : kSignalOff.c_str();
    else text = input->IsActive() ? kActive.c_str() : kNormal.c_str();
    g_graphics.PutPadded(text, 7, kFontSmall, false);
    g_graphics.DrawHLine(x + 5 * kAdv, x + 13 * kAdv - 1, y - 1, back, true);
    SetDefaultColours();
}

// Analog or switched-off channels get an analog cell, others a discrete one.
void DrawChannelCell(CChannelRef ref, bool notConfigured, int x, int y, bool full) {
    // The null test must stand first, as the later ones use the pointer. Missing, unconfigured and
    // switched-off channels need no type decision: DrawChannelHead ends their cell with a
    // placeholder.
    const CAbstractInput* input = GetInputObject(ref);
    if (input == nullptr || notConfigured || input->IsOff() || input->IsAnalog(ref)) {
        DrawAnalogCell(ref, notConfigured, x, y, full);
    } else {
        DrawDiscreteCell(ref, notConfigured, x, y, full);
    }
}

// The label, the unit and the placeholders appear on full draws only; a partial draw repaints just
// the current of an output that is fitted and has a source.
void DrawCurrentOutputCell(unsigned n, int x, int y, bool full) {
    const bool fitted = IsAnalogOutputPresent(n);
    g_graphics.SetColours(fitted ? kText : kTextDim, kBack);
    if (full) g_graphics.PutChannelLabelAt(static_cast<int>(n), x, y, kFontSmall);
    const AnalogOutput& output = g_analogOutputs[n];
    if (!fitted) {
        if (full) g_graphics.PutPaddedAt(kNotFitted.c_str(), 7, x + 6 * kAdv, y, kFontSmall, false);
    } else if (output.HasSource()) {
        if (full) g_graphics.PutCharAt(' ', x + 5 * kAdv, y, kFontSmall, false);
        g_graphics.PutFloatAt(output.GetCurrent(), 5, false, false, x + 6 * kAdv, y, kFontSmall, false);
        // The unit goes to the cursor position right after the number and is not repeated on
        // partial draws, so the number has to keep its field width.
        if (full) {
            g_graphics.PutChar('m', kFontSmall, false);
            g_graphics.PutChar('A', kFontSmall, false);
        }
    } else if (full) {
        g_graphics.SetColours(kTextDim, kBack);
        g_graphics.PutPaddedAt(kNotUsed.c_str(), 7, x + 6 * kAdv, y, kFontSmall, false);
    }
    SetDefaultColours();
}

void DrawOutputCell(unsigned n, bool notPresent, int x, int y, bool full) {
    SetDefaultColours();
    if (full) {
        g_graphics.SetCursor(x, y);
        g_graphics.PutObjectName(kFlatFirstOutput + static_cast<int>(n), kFontSmall);
    }
    const COutput* output = GetOutput(n);
    // Without an output object the cell ends with its name alone.
    if (output == nullptr) return;
    // A disabled output gets a dash in the state column on a full draw, and nothing on the partial
    // ones.
    if (COutput::IsConfigDisabled(n)) {
        if (full) {
            g_graphics.SetColours(kTextDim, kBack);
            g_graphics.PutCharAt(' ', x + 5 * kAdv, y, kFontSmall, false);
            g_graphics.PutChar('-', kFontSmall, false);
        }
        SetDefaultColours();
        return;
    }
    g_graphics.PutCharAt(output->IsInverted() ? kCodeFlagged : static_cast<uint8_t>(' '), x + 5 * kAdv, y, kFontSmall,
                         false);
    // One pixel more than column 6, which keeps the coloured state field apart from the inversion
    // flag in column 5.
    const int xm = x + 6 * kAdv + 1;
    unsigned back = kBack, fore = kText;
    uint8_t mark = ' ';
    const bool on = output->IsOn();
    // A PWM output keeps the blank marker and plain background even while it is on.
    if (on && !output->IsPWM()) {
        // The first property that holds decides the colour: block, then enable, then alarm
        // relevance, then the dim colour for the rest. The enable colour and yellow carry
        // near-black text, the other two white.
        if (output->IsBlock()) back = kColourRed;
        else if (output->IsEnable()) back = kEnableOnColour;
        else if (output->IsAlarmRelevant()) back = kColourYellow;
        else back = kColourDimText;
        fore = back == kEnableOnColour || back == kColourYellow ? kText : unsigned{kColourWhite};
        // The beyond-module sign shows only while the output is on; an output that is off looks
        // the same with or without its module.
        mark = notPresent ? kCodeBeyondModule : static_cast<uint8_t>('+');
    }
    // An output that is on blinks until it is silenced.
    if (on && !output->IsSilenced() && IsBlinkDark()) mark = ' ';
    // The blink has removed only the character by now, so the coloured field and its edge lines
    // stay visible in the dark phase.
    g_graphics.SetColours(fore, back);
    g_graphics.PutCharAt(mark, xm, y, kFontSmall, false);
    g_graphics.DrawHLine(xm, xm + kAdv - 1, y - 1, back, true);
    g_graphics.DrawVLine(xm + kAdv, y - 1, y + 7, back, true);
    SetDefaultColours();
}

void DrawTimerCell(unsigned n, int x, int y, bool full) {
    SetDefaultColours();
    if (full) {
        g_graphics.PutCharAt('T', x, y, kFontSmall, false);
        g_graphics.PutNumber2(static_cast<int>(n) + 1, kFontSmall, false);
    }
    // The label takes columns 0-2, so a disabled timer's text starts in column 4 and column 3
    // stays unwritten.
    if (!g_eventTimerConfigs[n].IsEnabled()) {
        if (full) {
            g_graphics.SetColours(kTextDim, kBack);
            g_graphics.PutPaddedAt(kNotUsed.c_str(), 7, x + 4 * kAdv, y, kFontSmall, false);
        }
        SetDefaultColours();
        return;
    }
    const EventTimer& timer = g_eventTimers[n];
    const bool on = timer.IsOutputOn();
    g_graphics.PutCharAt(on ? '+' : ' ', x + 3 * kAdv, y, kFontSmall, false);
    if (timer.IsRunning() || on) {
        // Set after the marker was written, so only the count-down of a timer whose output is on
        // turns white on blue.
        if (on) g_graphics.SetColours(kColourWhite, kColourBlue);
        const int count = timer.GetCountdown();
        // Shows count / 10 as two pairs of digits and drops the last digit: 12345 gives 12 and
        // then 34.
        g_graphics.PutNumber2(count / 1000, kFontSmall, false);
        g_graphics.PutNumber2((count / 10) % 100, kFontSmall, false);
        g_graphics.PutChar(kCodeSeconds, kFontSmall, false);
        SetDefaultColours();
    } else {
        // Five blanks cover the four digits and the seconds sign of a count-down that has ended.
        g_graphics.PutSpaces(5, kFontSmall);
    }
}

void DrawProgramLines(int x0) {
    // Not tied to a full draw: the texts and clocks are written again on each refresh while
    // program control is on.
    if (!g_commonConfig.IsProgramControlOn()) return;
    SetDefaultColours();
    g_graphics.PutStringAt(kProgram.c_str(), x0 + 123, 370, kFontSmall);
    g_graphics.PutStringAt(kProgramNumber.c_str(), x0 + 123, 380, kFontSmall);
    PutProgramNumber(g_cycleControl.GetCurrentProgram(), kFontSmall);
    PutProgramClockAt(g_cycleControl.GetRunTimeRounded(), x0 + 137, 390, kFontSmall);
    if (!g_commonConfig.IsProgramPauseAllowed()) return;
    g_graphics.PutStringAt(kPause.c_str(), x0 + 123, 400, kFontSmall);
    if (g_cycleControl.IsPaused()) {
        PutProgramClockAt(g_cycleControl.GetPauseTimeRounded(), x0 + 137, 410, kFontSmall);
    } else {
        // The eight blanks erase the pause clock once the program runs again.
        g_graphics.SetCursor(x0 + 137, 410);
        g_graphics.PutSpaces(8, kFontSmall);
    }
}

}  // namespace

uint8_t GetChannelStateMark(const CAbstractInput& input, CChannelRef ref, unsigned& foreground,
                            unsigned& background) {
    // Both colours are set before the first return, so a caller gets defined values on each path.
    // The order of tests is the priority: fault, inactive, acknowledge key, then the alarm arrows.
    foreground = kText;
    background = kBack;
    if (input.HasFault()) return '*';
    if (!input.IsActive()) return ' ';
    if (input.IsAcknowledgeKey(ref)) {
        foreground = kColourWhite;
        background = kColourDimText;
        return 'K';
    }
    uint8_t mark = input.IsHighAlarm() ? kCodeHighAlarm : kCodeLowAlarm;
    if (input.IsOuterAlarm()) {
        mark = input.IsHighAlarm() ? kCodeOuterHighAlarm : kCodeOuterLowAlarm;
        foreground = kColourWhite;
        background = kColourRed;
    } else {
        background = kColourYellow;
    }
    // Comes last so that it overrides the alarm colours but not the arrow. An active inner high
    // alarm shows kCodeHighAlarm near-black on yellow; if it signals nothing, the same arrow turns
    // white on the dim colour.
    if (!input.IsAlarmSignalled()) {
        foreground = kColourWhite;
        background = kColourDimText;
    }
    return mark;
}

const char* CTechMode::GetTitle() const { return GetModeTitle(kModeTech); }

void CTechMode::Validate() {
    // A page number outside the three pages falls back to the base page, so that no soft key label
    // or page lookup works with a bad index.
    if (index_ < kPageBase || index_ > kPageNetwork) index_ = kPageBase;
}

void CTechMode::Draw(bool full, bool clear) {
    // Clearing makes sense only together with full: labels and placeholders are skipped on a
    // partial draw and would be missing from the wiped area.
    if (clear) ClearArea();
    SetDefaultColours();
    if (full) DrawHeadings();
    switch (index_) {
    case kPageModules: DrawModulePage(full); break;
    case kPageNetwork: DrawNetworkPage(full); break;
    default: DrawBasePage(full); break;
    }
    SetDefaultColours();
}

void CTechMode::DrawHeadings() const {
    static constexpr int kColumns[3] = {5, 6, 4};
    static constexpr int kWidths[3] = {123, 103, 153};
    // The same fallback as the default branch in Draw; it keeps the two tables from being read
    // outside their three entries.
    const int page = index_ >= kPageBase && index_ <= kPageNetwork ? index_ : kPageBase;
    const int columns = kColumns[page];
    const int width = kWidths[page];
    for (int c = 0; c < columns; ++c) {
        g_graphics.PutStringAt(kHeading.c_str(), 27 + c * width, 12, kFontSmall);
        // The separator stands six pixels left of the next column's heading, and the last column
        // gets none. On the base page the first one is at 27 + 123 - 6 = 144.
        if (c + 1 < columns) g_graphics.DrawVLine(27 + (c + 1) * width - 6, 12, 479, kColourDimText, true);
    }
}

void CTechMode::DrawBasePage(bool full) const {
    constexpr int x0 = 42;
    const HardwareConfig& hardware = g_hardwareConfig;
    for (uint32_t g = 0; g < 3; ++g) {
        const int x = g < 2 ? x0 : x0 + 123;
        for (uint32_t k = 0; k < 16; ++k) {
            const CChannelRef ref(g, k);
            // Groups 0 and 1 stand below each other in the first column, group 2 opens the second.
            // Six pixels separate the groups and three the halves of a group: group 1, channel 8
            // gives 25 + 14 * 24 + 6 + 3 = 370.
            const int y = 25 + 14 * static_cast<int>(16 * (g % 2) + k) + 6 * static_cast<int>(g % 2) + (k > 7 ? 3 : 0);
            DrawChannelCell(ref, GetChannelInputType(ref, false, false) == kInputNone, x, y, full);
        }
    }
    for (uint32_t k = 0; k < 8; ++k) {
        const CChannelRef ref(3, k);
        const int y = 255 + 14 * static_cast<int>(k);
        // This group is never asked whether it is analog. An unconfigured channel takes the analog
        // function only for its placeholder.
        if (GetChannelInputType(ref, false, false) == kInputNone) DrawAnalogCell(ref, true, x0 + 123, y, full);
        else DrawDiscreteCell(ref, false, x0 + 123, y, full);
    }
    for (uint32_t k = 0; k < kEvaluatorCount; ++k) {
        const int y = 25 + 14 * static_cast<int>(k) + 3 * static_cast<int>(k / 8);
        DrawAnalogCell(CChannelRef(kCalculatedGroup, k), false, x0 + 246, y, full);
    }
    for (unsigned n = 0; n < kAnalogOutputCount; ++n) {
        DrawCurrentOutputCell(n, x0 + 369, 25 + 14 * static_cast<int>(n) + 3 * static_cast<int>(n / 8), full);
    }
    for (unsigned n = 0; n < kEventTimerCount; ++n) DrawTimerCell(n, x0 + 369, 255 + 14 * static_cast<int>(n), full);
    for (unsigned n = 0; n < 35; ++n) {
        // Outputs come as one block of 5 and three of 10, with five pixels between blocks. Output
        // 17 is position 2 of slot 2, at y = 25 + 204 + 10 = 239.
        const int gap = n < 5 ? 0 : n < 15 ? 5 : n < 25 ? 10 : 15;
        const unsigned module = n < 5 ? 0 : 1 + (n - 5) / 10;
        const unsigned position = n < 5 ? n : (n - 5) % 10;
        const bool notPresent = static_cast<int>(position) >= SlotModuleOutputs(hardware.slotTypes[module]);
        DrawOutputCell(n, notPresent, x0 + 492, 25 + 12 * static_cast<int>(n) + gap, full);
    }
    // Uses the free space under group 3, whose last row is at y = 353, in the same column.
    DrawProgramLines(x0);
}

void CTechMode::DrawModulePage(bool full) const {
    for (uint32_t i = 0; i < 11; ++i) {
        // Slots fill the page three to a column, and place 5, at the bottom of the second column,
        // is left empty. Module 5 therefore moves to slot 6, at x = 241 and y = 25.
        const int slot = static_cast<int>(i < 5 ? i : i + 1);
        const int x = 35 + 103 * (slot / 3);
        const int y0 = 25 + 149 * (slot % 3);
        for (uint32_t c = 0; c < 12; ++c) {
            const CChannelRef ref(4 + i, c);
            DrawChannelCell(ref, QueryChannelKind(ref, false) == kInputNone, x, y0 + 12 * static_cast<int>(c), full);
        }
    }
    for (unsigned k = 0; k < 100; ++k) {
        // Each module has 20 outputs in two half columns of ten, three modules below each other.
        // For k = 75 that is module 3, position 15, at x = 439 + 103 + 51 = 593 and y = 27 + 70 =
        // 97.
        const int x = 439 + (k >= 60 ? 103 : 0) + (k % 20 > 9 ? 51 : 0);
        const int y = 27 + 150 * static_cast<int>((k % 60) / 20) + 14 * static_cast<int>(k % 10);
        const bool notPresent =
            static_cast<int>(k % 20) >= OutputModuleOutputs(g_hardwareWorkingCopy.moduleOptions[k / 20]);
        DrawOutputCell(35 + k, notPresent, x, y, full);
    }
}

void CTechMode::DrawNetworkPage(bool full) const {
    for (uint32_t k = 0; k < kExternChannelCount; ++k) {
        const CChannelRef ref(kExternalGroup, k);
        // Columns of 32 with three extra pixels after every eighth row: channel 45 lands at x =
        // 200, y = 25 + 182 + 3 = 210.
        const int x = 47 + 153 * static_cast<int>(k / 32);
        const int y = 25 + 14 * static_cast<int>(k % 32) + 3 * static_cast<int>((k % 32) / 8);
        const CAbstractInput* input = GetInputObject(ref);
        const ExternChannelConfig* config = GetExternConfig(ref);
        // Anything not proven to be an enabled discrete channel goes to the analog function, whose
        // head also copes with a missing input object.
        const bool discrete = input != nullptr && !input->IsAnalog(ref) && config != nullptr && config->IsEnabled();
        if (discrete) DrawDiscreteCell(ref, false, x, y, full);
        else DrawAnalogCell(ref, false, x, y, full);
    }
}

int CTechMode::OnKey(int key) {
    // Relies on the three key codes being consecutive. The key of the page already shown is
    // returned unhandled, like a foreign key.
    if (key < kKeySoft1 || key > kKeySoft3) return key;
    const int page = key - kKeySoft1;
    if (page == index_) return key;
    index_ = page;
    g_displayManager.RedrawMode(true, true);
    return kKeyUsed;
}

SoftKeyLabel CTechMode::GetSoftKeyLabel(int i) {
    // Labels 3 to 5 belong to pages 0 to 2. The current page has no label, in step with OnKey,
    // which ignores its key.
    if (i >= 3 && i <= 5) return i - 3 == index_ ? nullptr : kPageLabels[i - 3];
    return CShowMode::GetSoftKeyLabel(i);
}
