/*
 * Draws the screen for one bar group and handles its keys. Draw clears the bar-to-loop table, then
 * goes by layout to the vertical or horizontal path, and both take their sources from the current
 * group record. The vertical path fills the table again and picks a default selection while it
 * draws, so the keys that move the selection or open a loop trend depend on a draw having run
 * first. Scales, ticks, tags and limit marks are painted on a full draw; a refresh repaints
 * values, bars and alarm marks, and clears a value background when its cached state changes.
 */
#include "views/bar_graph_screen.h"

#include <algorithm>
#include <cmath>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/date_time.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/fonts.h"
#include "display/graphics.h"
#include "views/screen_helpers.h"

namespace {

// Objects are the stored source numbers less 1, so source 341 is object 340, loop 0.
constexpr int kFirstLoopObject = 340;
constexpr int kObjectsEnd = 348;  // channels 0-339, loops 340-347
constexpr int kRows = 12;
// With 500 pixels for the span, 1 % of a horizontal scale is 5 pixels.
constexpr int kScale = 500;  // horizontal bars

constexpr unsigned kWhite = kColourWhite;
constexpr unsigned kBlack = kColourBlack;
constexpr unsigned kEvenBar = kColourBlue;
constexpr unsigned kOddBar = 47;
constexpr unsigned kOuterLoop = kColourGreen;
constexpr unsigned kEmptyScale = 75;
constexpr unsigned kOrange = 20;
constexpr unsigned kRemote = 17;
constexpr unsigned kSeparator = kColourDimText;
constexpr unsigned kRowLine = 22;

constexpr auto kNotInUse = "не исп."_dt;

constexpr auto kTrendRow1 = "Тре-"_dt;
constexpr auto kTrendRow2 = "нд"_dt;
constexpr auto kTrendRow3 = "рег."_dt;
const char* const kTrendLabel[kSoftKeyRows] = {nullptr, kTrendRow1.c_str(), kTrendRow2.c_str(), kTrendRow3.c_str(),
                                               nullptr, nullptr};

unsigned BarColour(int i) { return i % 2 == 0 ? kEvenBar : kOddBar; }

// An analog channel's range: false when it cannot scale a bar.
bool ChannelScale(CChannelRef ref, double& low, double& span) {
    // Starting from zeros, a range that is not filled in leaves a span of 0 and the result false.
    // low and span are written even on false, because callers still print them as range text.
    float lo = 0.0f, hi = 0.0f;
    GetChannelRange(ref, lo, hi);
    low = lo;
    // Widening hi first makes the subtraction run in double, so two extreme float limits cannot
    // overflow to infinity here.
    span = static_cast<double>(hi) - lo;
    return std::isfinite(low) && std::isfinite(span) && span > 0.0;
}

// The bar's filled length in pixels, 0 to length.
int FilledLength(const CAbstractInput& input, CChannelRef ref, bool scaled, double low, double span, int length) {
    // A fault, a switched-off input or an unusable scale gives an empty bar. Testing scaled first
    // also keeps span away from zero in the division below.
    if (!scaled || input.HasFault() || input.IsOff()) return 0;
    const double v = input.GetValue(ref);
    // Infinity and NaN count as empty, so an infinite value does not fill the bar.
    if (!std::isfinite(v) || v <= low) return 0;
    // Values at or above the top return before the integer cast, which therefore sees results
    // within the bar. With low 0, span 200 and length 400, a value of 50 gives 50 / 0.5 = 100
    // pixels.
    if (v >= low + span) return length;
    return std::clamp(static_cast<int>((v - low) / (span / length)), 0, length);
}

// A position on a scale of length pixels, held within the scale.
int ScalePosition(double value, double low, double span, int length) {
    // The caller must pass a span above 0; just the value is checked here.
    if (!std::isfinite(value)) return 0;
    const double p = std::trunc((value - low) / span * length);
    // The clamp is done in double, before the cast, because converting a number outside the range
    // of int is undefined. With low 0, span 100 and length 398, a value of 25 gives 99.5, cut to
    // 99.
    return static_cast<int>(std::clamp(p, 0.0, static_cast<double>(length)));
}

// A faulted channel never counts as alarmed here, so its header keeps the normal background behind
// the asterisks.
bool IsSignalledAlarm(const CAbstractInput& input) {
    return input.IsActive() && input.IsAlarmSignalled() && !input.HasFault();
}

// Red stands for an outer alarm and yellow for another signalled one; without an alarm the
// caller's own background comes back, which lets callers compare the result with it.
unsigned AlarmColour(const CAbstractInput& input, unsigned otherwise) {
    if (!IsSignalledAlarm(input)) return otherwise;
    return input.IsOuterAlarm() ? kColourRed : kColourYellow;
}

// Callers print 9 characters from the start of the settings record, so a record shorter than that
// yields null instead of a tag.
const uint8_t* TagOf(CChannelRef ref) { return GetChannelSettingsSize(ref) >= 9 ? GetChannelSettings(ref) : nullptr; }
// The unit is the byte right after the 9 tag bytes, hence the size test above 9; -1 means that
// there is none.
int UnitOf(CChannelRef ref) {
    const uint8_t* record = GetChannelSettings(ref);
    return record != nullptr && GetChannelSettingsSize(ref) > 9 ? record[9] : -1;
}

// The value text of a bar's header, or what stands instead of it.
void PutBarValue(const CAbstractInput& input, CChannelRef ref, int x, int y, int font) {
    // Fault is tested before off, so an input that reports both shows asterisks. Both substitutes
    // are 8 characters in the small font whatever font was asked for; callers with a larger font
    // must clear what an earlier number left below them.
    if (input.HasFault()) {
        g_graphics.SetCursor(x, y);
        g_graphics.PutCharRepeated('*', 8, kFontSmall, false);
    } else if (input.IsOff()) {
        g_graphics.PutPaddedAt(kNotInUse.c_str(), 8, x, y, kFontSmall, false);
    } else {
        g_graphics.PutFloatAt(NarrowToFloat(input.GetValue(ref)), 5, true, input.IsTemperatureSensor(), x, y, font,
                              false);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Alarm mark

// H or L (blinking until silenced) and the same again for an outer limit,
// with a pixel column after them, on the alarm colour; an inactive channel
// gets the area in white. At the cursor.
void CBarsMode::DrawAlarmMark(const CAbstractInput& input, unsigned colour, int font) {
    // A font number outside 0 to 5 falls back to the small font, as it indexes the advance and
    // height tables.
    const int f = font >= 0 && font < 6 ? font : kFontSmall;
    const int x = g_graphics.GetCursorX(), y = g_graphics.GetCursorY();
    const int width = 2 * kFontAdvance[f], bottom = y + kFontHeight[f] - 1;
    // For an inactive input this is white, so the fill below wipes a mark left from an earlier
    // alarm. The filled area includes the extra column at x + width that the active case draws as
    // a line.
    const unsigned back = AlarmColour(input, kWhite);
    if (!input.IsActive()) {
        g_graphics.FillRect(x, y, x + width, bottom, back, true);
        return;
    }
    // Text is white on red and black on yellow; on white it takes the bar's own colour.
    const unsigned text = back == kColourRed ? kWhite : back == kColourYellow ? kBlack : colour;
    g_graphics.SetColours(text, back);
    PutAlarmMarksAt(input, x, y, f);
    g_graphics.DrawVLine(x + width, y, bottom, back, true);
}

// ---------------------------------------------------------------------------
// Record and state

int CBarsMode::GetGroupCount() {
    // The stored count is capped at the number of records, so an index below this count is also a
    // valid index into the record array.
    return std::min<int>(g_commonConfig.GetBarGroupCount(), static_cast<int>(kBarGroupCount));
}

// An index outside the array falls back to record 0, so the reference is valid even before
// Validate has run.
const BarGroupConfig& CBarsMode::Record() const {
    const int i = index_ >= 0 && index_ < static_cast<int>(kBarGroupCount) ? index_ : 0;
    return g_barGroups[i];
}

// Stored layouts above 2 are treated as 2, the horizontal one, so the rest of the class deals with
// no higher number.
int CBarsMode::GetLayout() const {
    const int layout = Record().GetLayout();
    return layout > 2 ? 2 : layout;
}

// Half a screen halves the number of horizontal rows, while vertical layouts keep their bars and
// shorten them instead.
int CBarsMode::GetBarCount() const {
    switch (GetLayout()) {
    case 0: return 6;
    case 1: return 8;
    default: return IsHalf() ? kRows / 2 : kRows;
    }
}

// kNoLoop is a large positive number, not a negative one, so code reading this table must test the
// upper bound kLoopCount as well as 0.
void CBarsMode::ClearLoops() { std::fill(std::begin(loopPerBar_), std::end(loopPerBar_), kNoLoop); }

// The check is against the groups in use, which may be fewer than the records that Record accepts.
void CBarsMode::Validate() {
    if (index_ < 0 || index_ >= GetGroupCount()) index_ = 0;
}

const char* CBarsMode::GetTitle() const { return GetGroupTitle(Record().name); }

// The outer bar of a pair also counts as selected when its right-hand neighbour, the main loop,
// is, so both headers of the pair are highlighted together.
bool CBarsMode::IsSelectedBar(const VerticalBar& bar) const {
    return selection_ == bar.index || (bar.kind == kOuterBar && selection_ == bar.index + 1);
}

// Relies on loopPerBar_ from the last vertical draw. The search makes as many steps as there are
// bars, so stepping in one direction comes back to the start last: a lone loop finds itself, which
// OnKey compares with the selection.
int CBarsMode::FindLoopBar(int start, int direction) const {
    if (GetLayout() == 2) return kNoSelection;
    const uint32_t last = static_cast<uint32_t>(GetBarCount() - 1);
    uint32_t bar = start < 0 ? 0u : static_cast<uint32_t>(start);
    for (uint32_t step = 0; step <= last; ++step) {
        bar = StepWrapped(bar, static_cast<uint32_t>(direction), 0, last);
        const int32_t loop = loopPerBar_[bar];
        if (loop >= 0 && loop < static_cast<int32_t>(kLoopCount) && !IsCascadeOuterLoop(static_cast<unsigned>(loop)))
            return static_cast<int>(bar);
    }
    return kNoSelection;
}

// ---------------------------------------------------------------------------
// Drawing

void CBarsMode::Draw(bool full, bool clear) {
    if (clear) ClearArea();
    // The table must be emptied before the bars are drawn, since DrawVertical writes entries just
    // for the loops it shows. The horizontal layout leaves it empty, so the trend key has nothing
    // to open there.
    ClearLoops();
    if (GetLayout() == 2) DrawHorizontal(full, clear);
    else DrawVertical(full, clear);
    g_graphics.SetColours(kColourNearBlack, kColourWorkArea);
}

// Rows are 39 pixels apart: 12 rows take 468 pixels and 6 take 234, the same heights that
// DrawVertical uses for full and half screen.
void CBarsMode::DrawHorizontal(bool full, bool clear) {
    const BarGroupConfig& record = Record();
    const int top = GetTop();
    for (int i = 0; i < GetBarCount(); ++i) {
        const int y = top + 39 * i;
        if (full && clear) {
            g_graphics.FillRect(28, y + 1, 549, y + 37, kWhite, true);
            g_graphics.FillRect(550, y + 1, 639, y + 37, kColourWorkArea, true);
            g_graphics.DrawHLine(29, 639, y + 38, kRowLine, true);
        }
        // Sources are stored from 1, so an unset 0 becomes -1 and the row stays blank.
        const int object = record.GetSource(static_cast<unsigned>(i)) - 1;
        if (object < 0 || object >= kFlatChannelCount) continue;
        const CChannelRef ref = CChannelRef::FromFlatIndex(object);
        const CAbstractInput* input = GetInputObject(ref);
        if (input != nullptr && !input->IsOff() && input->IsAnalog(ref)) DrawHBar(i, ref, full, y);
    }
}

// Walks the bars from left to right, carrying a cascade from one bar to the next in pending. For
// six bars x runs from 27 in steps of 102, for eight from 29 in steps of 76, which keeps both
// layouts within 640 pixels.
void CBarsMode::DrawVertical(bool full, bool clear) {
    const BarGroupConfig& record = Record();
    const bool six = GetLayout() == 0;
    const int bars = GetBarCount();
    const int w = six ? 102 : 76;
    const int h = IsHalf() ? 234 : 468;
    const int y = GetTop() + 2;
    int pending = 0;  // main loop + 1 that the next bar shows as the inner bar of a pair
    for (int i = 0; i < bars; ++i) {
        const int x = six ? 27 + 102 * i : 29 + 76 * i;
        if (full && clear) {
            g_graphics.FillRect(x + 1, y, x + w - 2, y + 44, kWhite, true);
            g_graphics.FillRect(x + 1, y + 45, x + w - 2, y + h - 1, kWhite, true);
        }
        VerticalBar bar{i, x, y, w, h, kChannelBar, false, nullptr};
        const int object = record.GetSource(static_cast<unsigned>(i)) - 1;
        int shownLoop = -1;
        // The second bar of a pair takes its loop from pending and ignores its own configured
        // source. The value is stored plus 1 so that loop 0 differs from "nothing pending".
        if (pending != 0) {
            shownLoop = pending - 1;
            pending = 0;
            bar.kind = kLoopBar;
            bar.cascade = true;
        } else if (object >= 0 && object < kFlatChannelCount) {
            const CChannelRef ref = CChannelRef::FromFlatIndex(object);
            const CAbstractInput* input = GetInputObject(ref);
            if (input != nullptr && input->IsAnalog(ref)) DrawVBar(bar, ref, full);
        } else if (object >= kFirstLoopObject && object < kObjectsEnd) {
            shownLoop = object - kFirstLoopObject;
            bar.kind = kLoopBar;
            const CBaseControl* loop = GetLoop(static_cast<unsigned>(shownLoop));
            // A cascade in the last bar has no room for its pair: the main
            // loop is shown alone.
            if (loop != nullptr && loop->IsActive() && loop->HasCascadeLoop() && i + 1 < bars) {
                // A cascade takes two bars, the outer loop first and the main loop to its right.
                // Source 341 in bar 2 is loop 0: pending becomes 1, bar 2 shows loop 1 as the
                // outer bar, and bar 3 then shows loop 0.
                pending = shownLoop + 1;
                shownLoop += 1;
                bar.kind = kOuterBar;
                bar.cascade = true;
                // The default selection is the main loop's bar, not the outer one. It is set
                // before DrawVBar runs, so the highlight appears in this same draw.
                if (selection_ == kNoSelection && i < 7) selection_ = i + 1;
            }
        }
        if (shownLoop >= 0) {
            const unsigned n = static_cast<unsigned>(shownLoop);
            // The main loop of a pair decides whether the pair is drawn.
            const CBaseControl* shown = GetLoop(n);
            const CBaseControl* gate = bar.kind == kOuterBar ? GetLoop(n - 1) : shown;
            if (shown != nullptr && gate != nullptr && gate->IsActive()) {
                if (bar.kind != kOuterBar && selection_ == kNoSelection) selection_ = i;
                // The loop is recorded before its process value is checked, so a loop without an
                // analog one can still be selected although its bar stays blank.
                loopPerBar_[i] = shownLoop;
                bar.loop = shown;
                const CChannelRef pv = shown->GetPvChannel();
                const CAbstractInput* input = GetInputObject(pv);
                if (input != nullptr && input->IsAnalog(pv)) DrawVBar(bar, pv, full);
            } else {
                // If the outer bar cannot be shown the pair is dropped, and the next bar goes back
                // to its own source.
                pending = 0;
            }
        }
        // While pending is set the next bar belongs to the same pair, so no separator is drawn
        // between them.
        if (full && clear && pending == 0) g_graphics.DrawVLine(x + w - 1, y, y + h, kSeparator, true);
    }
}

// Draws one bar in two passes: the fixed parts on a full draw, then the parts that change. ty and
// by are the top and bottom of the scale, H pixels apart, so a filled length of n ends n pixels
// above by.
void CBarsMode::DrawVBar(const VerticalBar& bar, CChannelRef channel, bool full) {
    const CAbstractInput* input = GetInputObject(channel);
    if (input == nullptr) return;
    const bool six = GetLayout() == 0;
    const int H = IsHalf() ? 164 : 400;
    const int x = bar.x, y = bar.y, w = bar.w;
    const int ty = y + 58, by = ty + H;
    const bool channelBar = bar.kind == kChannelBar;
    const bool innerLoop = bar.kind == kLoopBar;
    const int bw = channelBar ? 20 : 16;
    const unsigned C = bar.kind == kOuterBar ? kOuterLoop : BarColour(bar.index);
    // The highlight depends on the vertical position: a screen whose bars start at pixel 50 or
    // lower shows none.
    const unsigned G = y < 50 && IsSelectedBar(bar) ? unsigned{kColourWorkArea} : kWhite;
    const bool temperature = input->IsTemperatureSensor();
    const bool units = g_commonConfig.ShowsEngineeringUnits();
    double low = 0.0, span = 0.0;
    const bool scaled = ChannelScale(channel, low, span);

    // For loop bars this position serves just the range texts; they get another one for the scale
    // further down. Channel bars move right when engineering units are shown, because those labels
    // need more room than percentages.
    int bx = x + (six ? 42 : 30);
    if (channelBar && units) bx += six ? 10 : 14;
    if (bar.kind == kOuterBar) bx += 5;

    if (full) {
        g_graphics.FillRect(x + 1, y, x + w - 2, y + 43, G, true);
        g_graphics.SetColours(C, G);
        g_graphics.PutPaddedAt(TagOf(channel), 9, six ? x + 20 : x + 2, y + 1, kFontMedium, false);
        if (!six) g_graphics.PutUnitNameAt(UnitOf(channel), x + 20, y + 36, kFontSmall);
        g_graphics.SetColours(C, kWhite);
        g_graphics.PutFloatAt(low, 6, true, temperature, bx - 16, by + 2, kFontSmall, false);
        g_graphics.PutFloatAt(low + span, 6, true, temperature, six ? bx - 36 : bx - 16, ty - 9, kFontSmall, false);
        if (six) {
            // The unit continues at the cursor left by the upper range text, so nothing may be
            // printed between the two.
            g_graphics.PutChar(' ', kFontSmall, false);
            g_graphics.PutUnitName(UnitOf(channel), kFontSmall);
        }
    }

    // Loop bars place their scale anew.
    if (innerLoop) {
        bx = x + 25 + bw;
        if (!bar.cascade && six) bx += 20;
    } else if (bar.kind == kOuterBar) {
        // The outer bar's scale sits near its right edge, next to the main loop's bar.
        bx = x + w - 10;
    }

    if (full) {
        if (channelBar) {
            g_graphics.DrawVLine(bx + 3 + bw, ty, by, kBlack, true);
            g_graphics.DrawVLine(bx + 4 + bw, ty, by, kBlack, true);
            g_graphics.DrawHLine(bx + 2 + bw, bx + 4 + bw, ty, kBlack, true);
            g_graphics.DrawHLine(bx - 12, bx - 2, ty, kBlack, true);
            g_graphics.DrawHLine(bx - 12, bx + 2 + bw, by, kBlack, true);
        } else if (innerLoop) {
            g_graphics.DrawHLine(x + 10, x + w - 5, ty - 1, kBlack, true);
            // The outer bar's frame lines run 10 pixels into this bar, but on a clearing draw this
            // bar's background is filled after them, so the stretch is drawn again here.
            if (bar.cascade) {
                g_graphics.DrawHLine(x, x + 10, ty - 1, kBlack, true);
                g_graphics.DrawHLine(x, x + 10, by, kBlack, true);
            }
            g_graphics.DrawHLine(bx - 35, bx + 20, by, kBlack, true);
        } else {
            // Clears the columns at the pair's inner boundary, where a separator would stand, so
            // that the two bars join.
            g_graphics.FillRect(x + w - 2, y, x + w, by + 9, kWhite, true);
            g_graphics.DrawHLine(x + 12, x + w + 10, ty - 1, kBlack, true);
            g_graphics.DrawHLine(bx - 40, bx + 20, by, kBlack, true);
        }
        g_graphics.DrawVLine(bx - 1, ty, by, kBlack, true);

        for (int k = 1; k < 20; ++k) {
            // Multiplying before dividing spreads the rounding: with H = 164 the last tick lies at
            // 155, while 19 steps of 164 / 20 in whole pixels would reach just 152.
            const int yk = ty + k * H / 20;
            const int length = k == 10 ? 12 : k % 2 == 0 ? 7 : 4;
            g_graphics.DrawHLine(bx - length, innerLoop ? bx - 2 + length : bx - 2, yk, kBlack, true);
            if (k % 2 != 0) continue;
            g_graphics.SetColours(C, kWhite);
            // Loop bars keep percentages whatever the units setting, as the inner bar's scale also
            // serves the output. k = 2 prints 90 and k = 18 prints 10.
            if (!channelBar || !units) {
                g_graphics.SetCursor(bx - 12, yk - 6);
                g_graphics.PutTinyNumber2(100 - 5 * k);
            } else {
                g_graphics.PutFloatAt(low + span * (1.0 - 0.05 * k), 5, true, temperature, six ? bx - 44 : bx - 40,
                                      yk - 8, kFontSmall, false);
            }
        }

        // Limits are divided by the span, so an unusable scale gets no marks.
        if (channelBar && !channel.IsExternal() && scaled) {
            const ChannelConfig* config = GetAnalogConfig(channel);
            for (unsigned j = 0; config != nullptr && j < 4; ++j) {
                if (!config->IsLimitEnabled(j)) continue;
                // With low 0, span 200 and H = 400, a limit of 150 lies 300 pixels above the
                // bottom.
                const double p = std::trunc((config->GetLimit(j) - low) / (span / H));
                // A limit outside the scale has no place beside it.
                if (!std::isfinite(p) || p < 0.0 || p > H) continue;
                // Limits 0 and 1 are the low ones, 2 and 3 the high ones; the outermost, 0 and 3,
                // are red, the others black.
                g_graphics.SetColours(j == 1 || j == 2 ? kBlack : unsigned{kColourRed}, kWhite);
                g_graphics.PutCharAt(j < 2 ? kCodeLowLimitMark : kCodeHighLimitMark, bx + 5 + bw,
                                     by - static_cast<int>(p) - 4, kFontSmall, false);
            }
        } else if (innerLoop && bar.loop != nullptr) {
            const LoopConfig* config = bar.loop->GetConfig();
            // Without a configuration both limits are 0 and the range test below drops them.
            const float limits[2] = {config != nullptr ? config->outputLow : 0.0f,
                                     config != nullptr ? config->outputHigh : 0.0f};
            g_graphics.SetColours(kOrange, kWhite);
            for (int j = 0; j < 2; ++j) {
                // Limits at 0 or 100 % would just mark the ends and are left out. The negated form
                // also drops NaN, for which both comparisons are false.
                if (!(limits[j] > 0.0f && limits[j] < 100.0f)) continue;
                const int p = static_cast<int>(limits[j] / 100.0f * static_cast<float>(H + 1));
                g_graphics.PutCharAt(j == 0 ? kCodeLowLimitMark : kCodeHighLimitMark, bx + 14, by - p - 2,
                                     kFontSmall, false);
            }
        }
    }

    // Loop parts: state glyph, setpoint marker and output bar.
    int mx = x - 7 + bw;
    // mx is the right edge of the setpoint column and the origin of the loop's bar, and must move
    // together with bx. For an unshifted inner bar the marker spans x + 4 to x + 9, the bar x + 11
    // to x + 25, the scale stands at x + 41 and the output at x + 47 to x + 53.
    if (innerLoop && !bar.cascade && six) mx += 20;
    if (bar.kind == kOuterBar) mx = x + w - bw - 26;
    if (bar.loop != nullptr) {
        const CBaseControl& loop = *bar.loop;
        const int mode = loop.GetMode();
        if (innerLoop) {
            const uint8_t glyph = loop.GetStateGlyph();
            g_graphics.SetColours(mode == kLoopCascade ? kOuterLoop : C, kWhite);
            if (six) {
                g_graphics.PutCharAt(glyph == 10 ? uint8_t{10} : static_cast<uint8_t>(72 + glyph), mx + 37 + bw,
                                     ty + 10, kFontLarge, false);
            } else {
                g_graphics.PutCompositeDigitAt(glyph, mx + 37 + bw, ty + 10, false);
            }
        }
        // The column is wiped on each draw, so a moved marker leaves no trace and a switch to
        // manual mode removes it.
        g_graphics.FillRect(mx - 5, ty, mx, by - 1, kWhite, true);
        if (mode != kLoopManual && scaled) {
            const int p = ScalePosition(loop.PeekEffectiveSetpoint(), low, span, H - 2);
            // The position is already held within the scale, so a setpoint beyond an end and one
            // close to it get the same mark. With H = 400, positions 0 to 4 use the lower mark and
            // 396 to 398 the upper one.
            const uint8_t mark = p < 5 ? kCodeSetpointBelowScale : p > H - 5 ? kCodeSetpointAboveScale : kCodeSetpointMark;
            g_graphics.SetColours(mode == kLoopRemote ? kRemote : C, kWhite);
            g_graphics.PutCharAt(mark, mx - 5, by - p - 4, kFontSmall, false);
            g_graphics.DrawHLine(mx - 5, mx + 1, ty - 1, kBlack, true);
            g_graphics.DrawHLine(mx - 5, mx + 1, by, kBlack, true);
        }
        int status = 0;
        const float actuator = loop.GetActuatorValue(status);
        if (innerLoop && status == 2) {
            // Scaling by H + 1 gives 401 at 100 %, which the minimum brings back to H = 400; 50 %
            // gives 200.
            const int o = std::min(ScalePosition(actuator, 0.0, 100.0, H + 1), H);
            if (o != 0) g_graphics.FillRect(mx + 22 + bw, by - o + 1, mx + 28 + bw, by - 1, kOrange, true);
            if (o < H) g_graphics.FillRect(mx + 22 + bw, ty, mx + 28 + bw, by - std::max(o, 1), kWhite, true);
        }
    }

    // Value header.
    const unsigned V = AlarmColour(*input, G);
    // A fault needs a code of its own: AlarmColour ignores faulted inputs and returns the normal
    // background, so colour alone would not show the change and the old number would stay under
    // the asterisks.
    const uint8_t state = input->HasFault() ? uint8_t{255} : static_cast<uint8_t>(V);
    const int vh = six ? 26 : 18;
    uint8_t& cached = GetStateCacheByte(*this, bar.index);
    if (full || cached != state) {
        cached = state;
        g_graphics.FillRect(x + 3, y + 15, x + w - 5, y + 15 + vh, V, true);
    }
    g_graphics.SetColours(V == kColourRed ? kWhite : C, V);
    PutBarValue(*input, channel, x + 4, y + 16, six ? kFontLarge : kFontText16);
    // Fault and off texts are in the small font, so the lower part of a previous, taller number
    // has to be cleared separately.
    if (input->HasFault() || input->IsOff()) g_graphics.FillRect(x + 4, y + 24, x + 52, y + 14 + vh, V, true);

    // The bar.
    const int n = FilledLength(*input, channel, scaled, low, span, H);
    const int b = channelBar ? bx : mx;
    // No fault test is needed here, because a faulted input has a filled length of 0 and the
    // colour goes unused.
    const bool signalled = input->IsActive() && input->IsAlarmSignalled();
    unsigned fill = V;
    if (!channelBar && V == G) fill = kWhite;
    // An alarm not yet silenced alternates between the alarm colour and the bar's own; once
    // silenced it stays in the alarm colour.
    if (signalled && !input->IsSilenced() && IsBlinkDark()) fill = C;
    if (n > 0) g_graphics.FillRect(b + 2, by - n + 1, b + bw, by - 1, signalled ? fill : C, true);
    // The empty part ends right above the filled one: for n = 100 it stops at by - 100 and the
    // fill starts at by - 99. Using at least 1 keeps an empty bar from painting over the base line
    // at by.
    if (n < H) g_graphics.FillRect(b + 2, ty, b + bw, by - std::max(n, 1), channelBar ? kEmptyScale : kWhite, true);

    if (channelBar) {
        if (IsHalf()) g_graphics.SetCursor(x + 2, ty - 4);
        else g_graphics.SetCursor(bx - 26, ty + 8);
        DrawAlarmMark(*input, C, kFontSmall);
    }
}

// The horizontal counterpart of DrawVBar, for channels alone. The scale runs from pixel 35 to 535,
// with a tick every 25 pixels and a label at 20, 40, 60 and 80 %.
void CBarsMode::DrawHBar(int row, CChannelRef channel, bool full, int y) {
    const CAbstractInput* input = GetInputObject(channel);
    if (input == nullptr) return;
    constexpr int x0 = 35;
    const unsigned C = BarColour(row);
    constexpr unsigned G = kColourWorkArea;
    const bool temperature = input->IsTemperatureSensor();
    double low = 0.0, span = 0.0;
    const bool scaled = ChannelScale(channel, low, span);

    if (full) {
        g_graphics.SetColours(C, G);
        g_graphics.PutPaddedAt(TagOf(channel), 9, 556, y + 3, kFontMedium, false);
        g_graphics.SetColours(C, kWhite);
        g_graphics.PutFloatAt(low, 6, true, temperature, x0 - 6, y + 27, kFontSmall, false);
        g_graphics.PutChar(' ', kFontSmall, false);
        g_graphics.PutUnitName(UnitOf(channel), kFontSmall);
        g_graphics.PutFloatAt(low + span, 6, true, temperature, x0 + 460, y + 27, kFontSmall, false);
        g_graphics.DrawHLine(x0, x0 + kScale, y + 7, C, true);
        g_graphics.DrawHLine(x0, x0 + kScale, y + 19, C, true);
        g_graphics.DrawVLine(x0, y + 6, y + 24, C, true);
        g_graphics.DrawVLine(x0 + kScale, y + 20, y + 24, C, true);
        for (int k = 1; k < 20; ++k) {
            const int tx = x0 + kScale * k / 20;
            g_graphics.DrawVLine(tx, y + 20, y + 20 + (k % 2 == 0 ? 3 : 1), C, true);
            if (k % 4 != 0) continue;
            if (g_commonConfig.ShowsEngineeringUnits()) {
                g_graphics.PutFloatAt(low + span * 0.05 * k, 6, false, false, tx - 21, y + 27, kFontSmall, false);
            } else {
                g_graphics.SetCursor(tx + 2, y + 22);
                g_graphics.PutTinyNumber2(5 * k);
            }
        }
        // External channels and unusable scales get a null configuration, which ends the limit
        // loop before its first pass.
        const ChannelConfig* config = channel.IsExternal() || !scaled ? nullptr : GetAnalogConfig(channel);
        for (unsigned j = 0; config != nullptr && j < 4; ++j) {
            if (!config->IsLimitEnabled(j)) continue;
            // Unlike in the vertical bars, a limit outside the scale is drawn at the nearer end.
            // With low 0 and span 200, a limit of 150 gives 375, so pixel 410.
            const int px = x0 + ScalePosition(config->GetLimit(j), low, span, kScale);
            const unsigned colour = j == 1 || j == 2 ? kBlack : unsigned{kColourRed};
            // Five lines, each a pixel longer and a pixel higher than the last, make a small wedge
            // with its tip at the limit. Low limits widen to the left and high ones to the right,
            // cut off at the ends of the scale.
            for (int r = 0; r < 5; ++r) {
                const int a = j < 2 ? std::max(px - r, x0) : px;
                const int e = j < 2 ? px : std::min(px + r, x0 + kScale);
                g_graphics.DrawHLine(a, e, y + 6 - r, colour, true);
            }
        }
    }

    const unsigned V = AlarmColour(*input, G);
    uint8_t& cached = GetStateCacheByte(*this, row);
    const uint8_t code = input->GetStateCode(channel);
    // Here the cache holds the input's state code, not a colour, so a new code repaints the value
    // background even if the colour stays the same.
    if (full || cached != code) {
        cached = code;
        g_graphics.FillRect(552, y + 16, 637, y + 34, V, true);
    }
    g_graphics.SetColours(V == kColourRed ? kWhite : C, V);
    PutBarValue(*input, channel, 556, y + 17, kFontText16);

    const int n = FilledLength(*input, channel, scaled, low, span, kScale);
    const bool active = input->IsActive();
    const unsigned fill = active && !input->IsSilenced() && IsBlinkDark() ? C : V;
    // The filled and empty parts meet without overlap: n = 375 fills pixels 36 to 410 and the rest
    // starts at 411. The alarm colour applies just while the alarm is signalled.
    if (n > 0) g_graphics.FillRect(x0 + 1, y + 9, x0 + n, y + 17, active && input->IsAlarmSignalled() ? fill : C, true);
    if (n < kScale) g_graphics.FillRect(x0 + 1 + n, y + 9, x0 + kScale, y + 17, kEmptyScale, true);
    g_graphics.SetCursor(x0 + 444, y + 27);
    DrawAlarmMark(*input, C, kFontSmall);
}

// ---------------------------------------------------------------------------
// Keys

void CBarsMode::PageGroups(int step) {
    const int next = StepGroupIndex(index_, step, GetGroupCount());
    if (next == index_) return;
    index_ = next;
    // The old selection belongs to the previous group's bars. It is dropped before the redraw,
    // since drawing picks a default loop only when nothing is selected.
    Reset(true);
    Redraw(true, true);
}

int CBarsMode::OnKey(int key) {
    switch (key) {
    case kKeySoft1:
        // The manager may build the next mode where this one lives.
        g_displayManager.ShowAnalog(0, 0);
        return kKeyUsed;
    case kKeySoft2:
        PageGroups(-1);
        return kKeyUsed;
    case kKeySoft3:
        PageGroups(+1);
        return kKeyUsed;
    case kKeyLeft:
    case kKeyRight:
        // With nothing selected the value is 255, which fails this test; the key still counts as
        // used.
        if (selection_ >= 0 && selection_ < kVerticalBars) {
            const int next = FindLoopBar(selection_, key == kKeyLeft ? 1 : 2);
            if (next != kNoSelection && next != selection_) {
                selection_ = next;
                // A full draw without clearing repaints the headers, which moves the highlight,
                // and leaves the backgrounds and separators alone.
                Draw(true, false);
            }
        }
        return kKeyUsed;
    case kKeyEnter:
    case kKeySoft4:
        if (selection_ >= 0 && selection_ < kVerticalBars) {
            const int32_t loop = loopPerBar_[selection_];
            // The upper bound also rejects kNoLoop, so a bar without a loop opens nothing.
            if (loop >= 0 && loop < static_cast<int32_t>(kLoopCount)) g_displayManager.ShowLoopTrend(loop, selection_);
        }
        return kKeyUsed;
    default:
        return key;
    }
}

SoftKeyLabel CBarsMode::GetSoftKeyLabel(int i) {
    switch (i) {
    case 3:
    case 4:
    case 5: return GetGroupSoftKeyLabel(i, GetGroupCount());
    // The trend label appears under the same selection test that OnKey applies before it opens the
    // trend.
    case 6: return selection_ >= 0 && selection_ < kVerticalBars ? kTrendLabel : nullptr;
    default: return CShowMode::GetSoftKeyLabel(i);
    }
}
