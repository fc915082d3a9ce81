// The graphic mimic elements: bars, dial gauges, flow streams, small trends
// and loop faces.
#include <algorithm>
#include <cmath>

#include "core/channel_ref.h"
#include "core/clocks.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/date_time.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/outputs.h"
#include "core/state_reset.h"
#include "display/fonts.h"
#include "display/graphics.h"
#include "display/palette.h"
#include "views/mimic_elements.h"
#include "views/mimic_screen.h"
#include "views/mimic_trends.h"
#include "views/screen_helpers.h"

// Draws five kinds of mimic element from the record bound to a shared prototype. Each Paint takes
// the record's object number, looks up the channel, output or loop behind it and turns the live
// state into pixels, adding 27 and 9 to go from picture to screen coordinates. Gauge, stream and
// loop face compare the outcome with their state cache byte to decide what to redraw, the bar
// repaints its whole rectangle, and the trend goes by its pen buffers and the ticks kept here.
// Trend and transparent loop face compose off screen, so both must select the screen again before
// they return.
uint32_t g_mnemoTrendDrawTicks[100];

CMnemoBar g_mnemoBar;
CMnemoGauge g_mnemoGauge;
CMnemoStream g_mnemoStream;
CMnemoTrend g_mnemoTrend;
CMnemoControl g_mnemoControl;

namespace {

// Lists each global defined above; another one that holds state needs its own Renew here to be
// handled like the rest.
const StateReset kStateReset([] {
    Renew(g_mnemoTrendDrawTicks);
    Renew(g_mnemoBar);
    Renew(g_mnemoGauge);
    Renew(g_mnemoStream);
    Renew(g_mnemoTrend);
    Renew(g_mnemoControl);
});

// Objects share one flat numbering: input channels first, then outputs, then loops. The range
// tests in the bar and the stream rely on that order and subtract this base to get an output or
// loop index.
constexpr int kFirstOutputObject = kFlatFirstOutput;
constexpr int kFirstLoopObject = kFlatFirstLoop;

// The analog channel of an object 0-339; null for anything else.
const CAbstractInput* AnalogChannel(int object, CChannelRef& ref) {
    if (object >= kFlatChannelCount) return nullptr;
    // The reference is filled in even when the result is null, so callers use it only after
    // testing the returned pointer.
    ref = CChannelRef::FromFlatIndex(object);
    const CAbstractInput* input = ref.IsValid() ? GetInputObject(ref) : nullptr;
    return input != nullptr && input->IsAnalog(ref) ? input : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// CMnemoBar

int CMnemoBar::FilledLength(double value, float low, float high, int length, bool bad) {
    // A fault, a value that is not finite or one at or below the low end gives an empty bar. The
    // negated comparison and the finite test keep NaN away from the integer cast below.
    if (length <= 0 || bad || !std::isfinite(value) || !(value > low)) return 0;
    // This test comes before the division: with an empty or inverted range, a value above low is
    // also at or above high and returns here, so the step is never zero.
    if (value >= high) return length;
    // Units per pixel. For a range of 0 to 50 on 100 pixels the step is 0.5, and a value of 12.3
    // fills 24 pixels, the fraction being dropped.
    const double step = (static_cast<double>(high) - low) / length;
    // Only reached for low < value < high, so the step is positive.
    return std::clamp(static_cast<int>((value - low) / step), 0, length);
}

// Keeps nothing between draws: the filled part and the cleared rest together cover the rectangle
// exactly, so full makes no difference. Horizontal bars grow from the left and vertical ones from
// the bottom; style bit 1 reverses either.
void CMnemoBar::Paint(int, bool, int) {
    const int object = Object();
    float low = 0.0f, high = 100.0f;
    double value = 0.0;
    bool bad = false;
    uint16_t colour = record_->foreground;
    CChannelRef ref;
    if (const CAbstractInput* input = AnalogChannel(object, ref)) {
        GetChannelRange(ref, low, high);
        value = input->GetValue(ref);
        bad = input->HasFault() || input->IsOff();
        // An unsilenced alarm bar flashes in the second half of each second.
        if ((Style() & 4) && input->IsActive() && input->IsAlarmSignalled() && !input->HasFault() &&
            (input->IsSilenced() || g_mnemoBlinkPhase > 50)) {
            colour = PaletteColour(input->IsOuterAlarm() ? 28 : 29);
        }
    } else if (object >= kFirstOutputObject && object < kFirstOutputObject + 8) {
        // The flat output number selects the loop of the same index, and its actuator value is
        // drawn on the default range of 0 to 100.
        const CBaseControl* loop = GetLoop(static_cast<unsigned>(object - kFirstOutputObject));
        if (loop == nullptr) return;
        int status = 0;
        value = loop->GetActuatorValue(status);
        bad = !loop->IsConfigured() || status < 2;
    } else {
        return;
    }

    const bool horizontal = (Style() & 1) != 0;
    const bool reversed = (Style() & 2) != 0;
    const int length = horizontal ? W() : H();
    // With X 100, W 50 and 20 filled pixels, a horizontal bar fills screen columns 127 to 146, and
    // the rest is cleared from picture column 120, which is screen column 147. There is neither a
    // gap nor an overlap.
    const int n = FilledLength(value, low, high, length, bad);
    const int x0 = X() + 27, y0 = Y() + 9;
    const int x1 = X() + 26 + W(), y1 = Y() + 8 + H();
    if (n > 0) {
        if (horizontal) {
            if (reversed) g_graphics.FillRect(x1 - n + 1, y0, x1, y1, colour, false);
            else g_graphics.FillRect(x0, y0, x0 + n - 1, y1, colour, false);
        } else {
            if (reversed) g_graphics.FillRect(x0, y0, x1, y0 + n - 1, colour, false);
            else g_graphics.FillRect(x0, y1 - n + 1, x1, y1, colour, false);
        }
    }
    if (n >= length) return;
    // The rest of the bar, in picture coordinates.
    if (horizontal) ClearRect(reversed ? X() : X() + n, Y(), W() - n, H());
    else ClearRect(X(), reversed ? Y() + n : Y(), W(), H() - n);
}

// ---------------------------------------------------------------------------
// CMnemoGauge

uint8_t CMnemoGauge::NeedlePosition(double value, float low, float high, bool shown) {
    // 255 stands outside the scale of 0 to 100, so it can share the cache byte with real
    // positions. An empty or inverted range gives it too, which keeps the division below from a
    // zero span.
    if (!shown || !(high > low) || !std::isfinite(value)) return 255;
    const double p = (value - low) * 100.0 / (static_cast<double>(high) - low);
    if (!(p > 0.0)) return 0;
    return static_cast<uint8_t>(p >= 100.0 ? 100 : static_cast<int>(p));
}

// Position 0 gives an angle of 3.927 rad (225 degrees), 50 gives 90 degrees and 100 gives -45, a
// sweep of 270 degrees clockwise. The sine is subtracted because screen rows grow downwards.
void CMnemoGauge::GaugeNeedlePoint(int p, int r, int cx, int cy, int& x, int& y) {
    p = std::min(p, 100);
    const double a = (100 - p) * 4.7124 / 100 - 0.7854;
    x = static_cast<int>(cx + r * std::cos(a) + 0.5);
    y = static_cast<int>(cy - (r * std::sin(a) + 0.5));
}

// One radius for every draw: inside the zone ring on full and partial draws
// alike, so the old needle is always erased whole.
int CMnemoGauge::GetNeedleRadius() const {
    // For a radius of 60 the ring lies at 57 and the needle ends at 57 - (4 + 7) = 46.
    const int r = GetRadius() - 3;
    return r - (GetRadius() / 15 + 7);
}

void CMnemoGauge::Paint(int element, bool full, int) {
    CChannelRef ref;
    const CAbstractInput* input = AnalogChannel(Object(), ref);
    if (input == nullptr) return;
    const int r = GetRadius();
    const int t = r / 15;
    const int cx = GetCentreX();
    const int cy = GetCentreY();
    float low = 0.0f, high = 0.0f;
    GetChannelRange(ref, low, high);
    const uint8_t p = NeedlePosition(input->GetValue(ref), low, high, !input->IsOff() && !input->HasFault());
    const uint16_t fore = record_->foreground;

    uint8_t& cached = GetStateCacheByte(false, element);
    // A full draw stores the new position first, so the erase step further down is skipped: there
    // is no old needle to remove once the face has been repainted.
    if (full) {
        cached = p;
        if (!IsTransparent()) g_graphics.FillRect(X() + 27, Y() + 9, X() + 26 + W(), Y() + 8 + H(), record_->background, false);
        g_graphics.DrawDialOutline(cx, cy, r, fore);
        const int ring = r - 3;
        // Limits are passed as fractions of the range: 150 on a range of 100 to 300 becomes 0.25.
        // Entries stay at -1 for disabled limits, external channels and an empty range.
        float limits[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        if (!ref.IsExternal() && high > low) {
            if (const ChannelConfig* config = GetAnalogConfig(ref)) {
                for (unsigned k = 0; k < 4; ++k) {
                    if (config->IsLimitEnabled(k)) limits[k] = (config->GetLimit(k) - low) / (high - low);
                }
            }
        }
        g_graphics.DrawGaugeArc(cx, cy, ring, t, limits);
        for (int tick = 0; tick <= 100; tick += 25) {
            int x = 0, y = 0;
            GaugeNeedlePoint(tick, ring + 6 + t, cx, cy, x, y);
            g_graphics.DrawLineSegment(x, y, cx, cy, t + 3, fore, false);
        }
    }
    const int needle = GetNeedleRadius();
    // Clears the box spanned by the old needle's tip and the centre, with a pixel to spare. Its
    // corners lie no further out than the tip, so the zone ring survives. It must happen before
    // the new needle is drawn, as both boxes share the centre.
    if (cached != p) {
        int x = 0, y = 0;
        GaugeNeedlePoint(cached, needle, cx, cy, x, y);
        const int left = std::min(x, cx), top = std::min(y, cy);
        const int w = std::abs(x - cx) + 2, h = std::abs(y - cy) + 2;
        if (IsTransparent()) RestoreFromPicture(left - 27, top - 9, w, h);
        else g_graphics.FillRect(left, top, left + w - 1, top + h - 1, record_->background, false);
        cached = p;
    }
    if (p < 255) {
        int x = 0, y = 0;
        GaugeNeedlePoint(p, needle, cx, cy, x, y);
        g_graphics.DrawLine(x, y, cx, cy, fore, false);
    }
}

// ---------------------------------------------------------------------------
// CMnemoStream

void CMnemoStream::Paint(int element, bool full, int) {
    const int object = Object();
    bool idle = false, fault = false;
    if (object < kFlatChannelCount) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(object);
        const CAbstractInput* input = ref.IsValid() ? GetInputObject(ref) : nullptr;
        if (input == nullptr) return;
        // For a channel, idle means not active. Objects from the first loop number on match
        // neither branch and count as active.
        idle = !input->IsActive();
        fault = input->HasFault();
    } else if (object < kFirstLoopObject) {
        const COutput* output = GetOutput(static_cast<unsigned>(object - kFirstOutputObject));
        idle = output == nullptr || !output->IsOn();
    }

    uint8_t& cached = GetStateCacheByte(false, element);
    uint8_t phase;
    if (fault) {
        // A fault overrides both the idle state and the inverting style bit: phase 1 in the first
        // half of each second, 0 in the second.
        phase = g_mnemoBlinkPhase < 50 ? 1 : 0;
    } else {
        if (Style() & 4) idle = !idle;
        // The cache byte doubles as the animation counter: 1 is solid, and 2 to 10 are nine dash
        // positions, one for each pixel of the 6 + 3 dash pattern. After 10, or coming from 0 or
        // 1, it starts again at 2. It moves one step per draw, so the speed follows the draw rate.
        phase = !idle ? 1 : (cached >= 2 && cached <= 9 ? static_cast<uint8_t>(cached + 1) : 2);
    }
    if (!full && phase == cached) return;
    cached = phase;
    if (phase == 0) {
        // The dark half of a faulty stream: it blinks rather than staying
        // solid from its last bright half.
        ClearRect(X(), Y(), W(), H());
        return;
    }

    const uint16_t fore = record_->foreground;
    const uint16_t back = record_->background;
    const int d = Style() & 3;
    const bool horizontal = d == 1 || d == 3;
    // Both forms run over 0 to 8, one rising and one falling with the phase, which makes the
    // dashes travel in opposite directions.
    const int dashPhase = (d == 3 || d == 0) ? phase - 2 : 10 - phase;
    const int x0 = X() + 27, y0 = Y() + 9;
    const int x1 = X() + 26 + W(), y1 = Y() + 8 + H();
    if (horizontal) {
        for (int row = 0; row < H(); ++row) {
            const int y = y0 + row;
            if (phase == 1) {
                g_graphics.DrawHLine(x0, x1, y, fore, false);
                continue;
            }
            // Rows past the bottom of the picture have no pixels to read, so null is passed for
            // them; the vertical case guards its columns in the same way.
            const bool source = IsTransparent() && Y() + row < kPictureHeight;
            g_graphics.DrawDashedHLine(x0, x1, y, 6, 3, fore, back, dashPhase,
                                       source ? Picture(X(), Y() + row) : nullptr);
        }
    } else {
        for (int column = 0; column < W(); ++column) {
            const int x = x0 + column;
            if (phase == 1) {
                g_graphics.DrawVLine(x, y0, y1, fore, false);
                continue;
            }
            const bool source = IsTransparent() && X() + column < kPictureWidth;
            g_graphics.DrawDashedVLine(x, y0, y1, 6, 3, fore, back, dashPhase,
                                       source ? Picture(X() + column, Y()) : nullptr);
        }
    }
}

// ---------------------------------------------------------------------------
// CMnemoTrend

void CMnemoTrend::Paint(int element, bool full, int) {
    const int w = W();
    const int h = H();
    if (w <= 0 || h <= 0) return;
    const int x0 = X() + 27, y0 = Y() + 9;
    const int plot = GetPlotHeight();
    const int code = Style() & 7;
    const int period = kArchivePeriods[code];

    const uint32_t now = g_clockSelector.GetTicks();
    uint32_t& last = g_mnemoTrendDrawTicks[std::clamp(element, 0, 99)];
    // The unsigned subtraction stays right when the tick counter wraps round. Elements numbered
    // above 99 share the last slot.
    const bool due = now - last >= static_cast<uint32_t>(period) * 50u;
    if (due) last = now;

    MnemoTrendBuffer* pens[4] = {};
    bool fresh = false;
    // The loop does not stop at the first pen with news: each buffer found is asked in the same
    // pass, so one redraw serves them all. Pens without an object or a buffer stay null and are
    // skipped later.
    for (unsigned k = 0; k < 4; ++k) {
        const unsigned object = record_->GetTrendPen(k);
        if (object == 0) continue;
        pens[k] = FindMnemoTrendBuffer(object, w, code);
        if (pens[k] != nullptr && pens[k]->TakeNewData()) fresh = true;
    }
    if (!full && !due && !fresh) return;

    // Composed off screen and copied back inside the element's rectangle
    // only: lanes and labels of a small element never reach past it.
    g_graphics.SelectTarget(false);
    ClearRect(X(), Y(), w, h);
    const CDateTime time = g_now;
    DrawGrid(plot, period, time);

    for (int k = 0; k < 4; ++k) {
        const MnemoTrendBuffer* pen = pens[k];
        if (pen == nullptr) continue;
        const unsigned colour = kPenColours[k];
        const bool twoState = pen->IsTwoState();
        // Two-state pens get fixed lanes five pixels high: pens 0 and 1 near the top at 12 and 22,
        // pens 2 and 3 near the bottom. With a plot height of 100 the last two start at 72 and 82.
        const int lane = k < 2 ? 12 + 10 * k : plot - 48 + 10 * k;
        bool previous = false;
        int yPrevious = 0;
        for (int q = 0; q <= w - 4; ++q) {
            // Sample 0 is at the right edge, and higher indexes go back in time towards the left.
            const int x = x0 + w - 2 - q;
            const uint16_t v = pen->GetSample(q);
            // A missing sample also ends the current line, so the next valid one starts with a
            // single pixel and the gap is not bridged.
            if (v >= kMnemoNoSample) {
                previous = false;
                continue;
            }
            if (twoState) {
                if (v == 0) g_graphics.SetPixel(x, y0 + 4 + lane, colour);
                else g_graphics.DrawVLine(x, y0 + lane, y0 + lane + 4, colour, true);
                continue;
            }
            // Scales 0 to 4095 onto rows 0 to plot - 1, counted from the bottom. With a plot
            // height of 98, a sample of 2048 gives 49, and full scale lands on y0 + 1, just inside
            // the frame.
            const int y = static_cast<int>(v / 4095.0 * (plot - 1) + 0.5);
            if (previous) {
                g_graphics.DrawLine(x, y0 + plot - yPrevious, x - 1, y0 + plot - y, colour, true);
                // The second line, one row higher, makes the trace thicker. At full scale it
                // touches the frame row, which is why the frame is drawn after the pens.
                if (Style() & 0x20) g_graphics.DrawLine(x, y0 + plot - yPrevious - 1, x - 1, y0 + plot - y - 1, colour, true);
            } else {
                g_graphics.SetPixel(x, y0 + plot - y, colour);
            }
            previous = true;
            yPrevious = y;
        }
    }

    DrawLabels(plot, period, time);
    g_graphics.DrawRect(x0, y0, x0 + w - 1, y0 + plot + 1, record_->foreground, false);

    if (Style() & 0x10) {
        // The legend has as many equal slots as the highest pen in use needs; an unused pen below
        // that keeps its slot empty.
        int m = 3;
        for (int k = 3; k >= 0; --k) {
            if (pens[k] != nullptr) {
                m = k;
                break;
            }
        }
        for (int k = 0; k <= m; ++k) {
            if (pens[k] == nullptr) continue;
            // Centres a 68-pixel entry in its slot: with a width of 300 and three slots, pen 1
            // starts at 100 + 16 = 116. In slots narrower than 68 the offset turns negative and
            // entries overlap.
            const int lx = x0 + (w * k) / (m + 1) + (w / (m + 1) - 68) / 2;
            g_graphics.FillRect(lx, y0 + plot + 3, lx + 8, y0 + h - 3, kPenColours[k], true);
            g_graphics.SetForeRaw(record_->foreground);
            g_graphics.SetBackRaw(record_->background);
            g_graphics.PutPaddedAt(pens[k]->GetSourceRecord(), 9, lx + 10, y0 + plot + 4, kFontSmall, IsTransparent());
        }
    }

    g_graphics.CopySavedRect(x0, y0, x0 + w - 1, y0 + h - 1);
    g_graphics.SelectTarget(true);
}

void CMnemoTrend::DrawGrid(int plot, int period, const CDateTime& time) const {
    const int x0 = X() + 27, y0 = Y() + 9;
    const int w = W();
    const int divisions = GetDivisions(H());
    const int step = plot / divisions;
    for (int j = 1; j < divisions; ++j) g_graphics.DrawDottedHLine(x0 + 1, x0 + w - 2, y0 + 1 + j * step, 1, 2, 7, true);

    // One pixel per sample: lines 60 samples apart, on wall-clock multiples
    // of 30 periods.
    const int seconds = 3600 * time.GetHour() + 60 * time.GetMinute() + time.GetSecond();
    // Pixels from the right edge back to the latest grid time. With a period of 4 at 00:02:30, 150
    // % 120 leaves 30 seconds, hence 15 pixels. The result stays within 0 to 59, and the period
    // must not be zero.
    const int shift = (seconds % (30 * period)) * 2 / period;
    for (int j = 0; j <= (w - 2) / 60; ++j) {
        const int x = x0 + w - 2 - shift - 60 * j;
        if (x > x0) g_graphics.DrawDottedVLine(x, y0 + 1, y0 + plot, 1, 2, 7, true);
    }
}

void CMnemoTrend::DrawLabels(int plot, int period, const CDateTime& time) const {
    const int x0 = X() + 27, y0 = Y() + 9;
    const int w = W();
    const bool transparent = IsTransparent();
    g_graphics.SetForeRaw(record_->foreground);
    g_graphics.SetBackRaw(record_->background);
    const int divisions = GetDivisions(H());
    const int step = plot / divisions;
    // Labels every second division: four divisions give 100, 50 and 0, ten give steps of 20. The
    // divisions must be computed as in DrawGrid, or labels and lines drift apart.
    for (int j = 0; j <= divisions / 2; ++j) {
        const int y = j == 0 ? y0 + 2 : y0 + 1 + 2 * step * j - 8;
        g_graphics.PutPercentAt(100 - 2 * (100 / divisions) * j, true, x0 + 1, y, kFontSmall, transparent);
    }

    const int seconds = 3600 * time.GetHour() + 60 * time.GetMinute() + time.GetSecond();
    // The time labels use twice the grid interval, so each belongs to every second grid line. With
    // a period of 4 at 00:02:30 the rest is 150 seconds, the shift 75 pixels and the first label
    // 00:00:00.
    const int rest = seconds % (60 * period);
    const int shift = rest * 2 / period;
    CDateTime label = time;
    label.SubtractSeconds(static_cast<uint32_t>(rest));
    for (int j = 0; j < ((w - 2) / 60 + 1) / 2; ++j) {
        int lx = x0 + w - shift - 120 * j - 16;
        // Tested before the clamp, which would otherwise pull labels from far off the left edge
        // back onto the plot.
        if (lx < x0 - 30) break;
        // Keeps the time clear of the percentages on the left and inside the right edge. The inner
        // max holds the upper bound at or above the lower one on narrow trends, as std::clamp
        // requires.
        lx = std::clamp(lx, x0 + 20, std::max(x0 + 20, x0 + w - 32));
        g_graphics.SetCursor(lx, y0 + plot - 9);
        g_graphics.PutTime(label, false, true, kFontSmall, transparent);
        label.SubtractSeconds(static_cast<uint32_t>(60 * period));
    }
}

// ---------------------------------------------------------------------------
// CMnemoControl

int CMnemoControl::GetWidth() const {
    const int f = GetFont();
    return f == 4 ? 181 : 7 * kFontAdvance[f] + 9;
}

int CMnemoControl::GetHeight() const { return kFontHeight[GetFont()] + 8; }

void CMnemoControl::Paint(int element, bool full, int selection) {
    const int object = Object();
    // Here the object is the loop index 0 to 7 itself, not a flat number as in the bar.
    CBaseControl* loop = object >= 0 && object < 8 ? GetLoop(static_cast<unsigned>(object)) : nullptr;
    if (loop == nullptr || !loop->IsConfigured()) return;

    // The clamp keeps the mode inside the four entries of kModeColours.
    const int mode = std::clamp<int>(loop->GetMode(), 0, 3);
    const int fx = X() + 30, fy = Y() + 12;
    const int fw = GetWidth() - 7, fh = GetHeight() - 8;
    const int f = GetFont();
    const int g = f > 1 ? kFontText16 : f;
    const int advance = kFontAdvance[f];
    const uint16_t modeColour = PaletteColour(kModeColours[mode]);
    const uint16_t back = record_->background;
    const bool transparent = IsTransparent();

    uint8_t& cached = GetStateCacheByte(false, element);
    // The selection frame, the background and the mode mark are redrawn only on a full draw or a
    // mode change, while the value below is printed each time. A new selection therefore needs a
    // full draw for its frame to change.
    if (full || mode != cached) {
        cached = static_cast<uint8_t>(mode);
        DrawSelectionFrame(selection != kMnemoNotSelected);
        if (!transparent) g_graphics.FillRect(fx, fy, fx + fw, fy + 1 + fh, back, false);
        else if (!full) RestoreFromPicture(X() + 3, Y() + 3, fw + 2, fh + 2);
        g_graphics.SetForeRaw(modeColour);
        g_graphics.SetBackRaw(back);
        if (f <= 1) {
            g_graphics.SetCursor(fx + 1, fy + 1);
            g_graphics.PutLoopModeLetter(mode, loop->IsAutotuning(), f, transparent);
        } else {
            const uint8_t glyph = loop->GetStateGlyph();
            g_graphics.PutCharAt(glyph == 10 ? 10 : static_cast<uint8_t>(72 + glyph), fx + 1, Y() + fh / 2, kFontLarge,
                                 transparent);
        }
    }

    // In remote mode the value is highlighted only if the setpoint has an input or evaluator
    // source.
    bool highlight = selection == kMnemoWorked &&
                     (mode != kLoopRemote || loop->HasInputSetpointSource() || loop->HasEvaluatorSetpointSource());
    int digits = mode == kLoopManual ? 4 : 5;
    // Sets the value against the right edge. With an advance of 8, fw is 58, so the field starts
    // at fx + 18 in manual mode and at fx + 10 otherwise, leaving the first cell to the mode mark.
    int vx = fx + fw - advance * (digits + 1);
    if (f > 1 && mode != kLoopManual) vx += advance / 2;

    // Drawing runs beside the scan pass: the setpoints are read, never
    // taken over into the loop.
    double value = 0.0;
    const bool sourced = loop->HasInputSetpointSource() || loop->HasEvaluatorSetpointSource();
    switch (mode) {
    case kLoopAutomatic:
    case kLoopRemote:
        value = sourced ? loop->GetSetpointSetting() : loop->PeekEffectiveSetpoint();
        break;
    case kLoopCascade: {
        // In cascade the value shown is the setpoint of the next loop; when there is none, the
        // loop's own is used.
        const CBaseControl* inner = GetLoop(static_cast<unsigned>(object + 1));
        value = inner != nullptr ? inner->PeekEffectiveSetpoint() : loop->PeekEffectiveSetpoint();
        break;
    }
    default:
        value = loop->GetOutputValue();
        break;
    }

    if (highlight) {
        g_graphics.SetForeColour(kColourWhite);
        g_graphics.SetBackRaw(modeColour);
    } else {
        g_graphics.SetForeRaw(modeColour);
        g_graphics.SetBackRaw(back);
    }
    const bool opaque = highlight || !transparent;
    if (mode == kLoopManual) {
        if (loop->IsStepController()) {
            const bool stepping = loop->UsesPulseStepping();
            g_graphics.PutCharAt(stepping ? kCodeStepOutputMark : ' ', vx - kFontAdvance[g],
                                 fy + fh / 2 - kFontHeight[g] / 2, g, !opaque);
            // While a pulse train runs the highlight is dropped, and the colours set for it above
            // have to be put back before the value is printed.
            if (stepping && loop->IsPulseTrainRunning()) {
                highlight = false;
                g_graphics.SetForeRaw(modeColour);
                g_graphics.SetBackRaw(back);
            }
        }
        // The start moves right by one cell as a digit is dropped, so the right edge stays put.
        // Without the clearing, the leading digit of an earlier, longer value would remain.
        if (std::fabs(value) < 10.0) {
            // One digit less: its cell is cleared.
            if (!transparent) g_graphics.FillRect(vx, fy + 1, vx + advance - 1, fy + fh, back, false);
            else RestoreFromPicture(vx - 27, fy - 8, advance, fh);
            vx += advance;
            --digits;
        }
    }

    if (highlight || !transparent) {
        g_graphics.SetCursor(vx, fy + 1);
        g_graphics.PutFloat(value, digits, true, false, f, false);
        return;
    }
    // Transparent text does not cover the old digits, so the picture is restored under them first.
    // Doing this off screen keeps the blank moment out of sight. The text colour is saved here and
    // set again after the restore.
    const uint16_t fore = g_graphics.GetForeRaw();
    g_graphics.SelectTarget(false);
    // The restored area runs from vx to fx + 1 + fw and from fy + 1 to fy + 1 + fh, exactly what
    // is copied back below; the two must change together.
    RestoreFromPicture(vx - 27, fy - 8, fx + 2 + fw - vx, fh + 1);
    g_graphics.SetForeRaw(fore);
    g_graphics.SetCursor(vx, fy + 1);
    g_graphics.PutFloat(value, digits, true, false, f, true);
    g_graphics.SelectTarget(true);
    g_graphics.CopySavedRect(vx, fy + 1, fx + 1 + fw, fy + 1 + fh);
}
