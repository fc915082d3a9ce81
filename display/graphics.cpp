/*
 * Draws lines, areas, circles, valves and gauge arcs into a 16-bit pixel buffer, saves and
 * restores the screen under boxes, and runs the progress bar and the backlight level. Line and
 * area calls turn their colour argument into a pixel value once, then hand it to the Raw routines,
 * which clip and write through target_. The save-under stack ignores target_: it copies rectangles
 * between g_frameBuffer and g_saveBuffer, and its pops must mirror its pushes. InitDisplay points
 * target_ at the frame buffer and empties that stack.
 */
#include "display/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/config_records.h"
#include "core/indicators.h"
#include "core/state_reset.h"

// Row by row from the top, kScreenWidth pixels a row, so pixel (x, y) is at x + kScreenWidth * y.
uint16_t g_frameBuffer[kScreenPixels];
// Used in two ways: PushRect packs saved rows into it from index 0, while CopySavedRect reads it
// as a whole screen laid out like g_frameBuffer. A push therefore overwrites the start of such a
// picture.
uint16_t g_saveBuffer[kScreenPixels];
CGraphics g_graphics;

namespace {
// The object goes with its buffers because its stack counters describe what lies in g_saveBuffer;
// renewing one alone would leave them out of step.
const StateReset kStateReset([] {
    Renew(g_frameBuffer);
    Renew(g_saveBuffer);
    Renew(g_graphics);
});
}  // namespace

namespace {

// Loops that walk coordinates (lines, circles, valves) run over at most this
// range on either side of the screen, so a wild value from a record costs a
// bounded amount of work; everything outside the buffer is clipped anyway.
constexpr int kCoordLimit = 1 << 14;

// A valve fills about size squared pixels; larger ones are never on a screen.
constexpr int kMaxValveSize = 1024;

// With both ends held to 16384 either side of zero, a difference is at most 32768, so the error
// terms of the line and circle loops stay far inside an int.
int Bound(int v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

// Width of the background pictures a dashed line may show through.
constexpr int kPictureStride = 613;

}  // namespace

// ---------------------------------------------------------------------------
// Set-up and state

void CGraphics::InitDisplay() {
    // Drawing goes through target_, so it is set before the controller calls. The display is off
    // while the save stack and controller are set up and comes on last.
    target_ = g_frameBuffer;
    StartController();
    SetDisplayOn(false);
    ResetSaveStack();
    InitController();
    SetDisplayOn(true);
}

// Gives an address inside the buffer for any x and y: a point outside yields the nearest edge
// pixel, so (-5, 3) gives the first pixel of row 3. Callers that must not draw there have to clip
// first.
uint16_t* CGraphics::PixelAddress(int x, int y) const {
    x = std::clamp(x, 0, kScreenWidth - 1);
    y = std::clamp(y, 0, kScreenHeight - 1);
    return target_ + x + kScreenWidth * y;
}

void CGraphics::AdvanceCursor(int dx) {
    if (!wrapText_) {
        // Held in range: text far past the edge only clips.
        cursorX_ = Bound(cursorX_ + dx);
        return;
    }
    // Wrapping text moves down 8 rows, the height of a font 0 line, once the cursor reaches 634.
    // From 630 an advance of 6 gives 636, so the next character starts at column 0 of the next
    // line. cursorY_ itself is not limited here.
    cursorX_ += dx;
    if (cursorX_ >= 634) {
        cursorX_ = 0;
        cursorY_ += 8;
    }
}

// ---------------------------------------------------------------------------
// Lines

void CGraphics::HLineRaw(int x0, int x1, int y, uint16_t value) {
    if (x0 > x1) std::swap(x0, x1);
    // Spans wholly outside are dropped before the ends are clamped. Otherwise a span from -9 to -3
    // would become 0 to -3 and std::fill would get a reversed range.
    if (y < 0 || y >= kScreenHeight || x1 < 0 || x0 >= kScreenWidth) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, kScreenWidth - 1);
    std::fill(target_ + kScreenWidth * y + x0, target_ + kScreenWidth * y + x1 + 1, value);
}

void CGraphics::VLineRaw(int x, int y0, int y1, uint16_t value) {
    if (y0 > y1) std::swap(y0, y1);
    if (x < 0 || x >= kScreenWidth || y1 < 0 || y0 >= kScreenHeight) return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, kScreenHeight - 1);
    for (int y = y0; y <= y1; ++y) target_[x + kScreenWidth * y] = value;
}

// Both corners belong to the area and may come in either order: 3 to 5 fills three columns.
void CGraphics::FillRaw(int x0, int y0, int x1, int y1, uint16_t value) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x1 < 0 || x0 >= kScreenWidth || y1 < 0 || y0 >= kScreenHeight) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, kScreenWidth - 1);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, kScreenHeight - 1);
    for (int y = y0; y <= y1; ++y) {
        std::fill(target_ + kScreenWidth * y + x0, target_ + kScreenWidth * y + x1 + 1, value);
    }
}

void CGraphics::DrawHLine(int x0, int x1, int y, unsigned colour, bool isPalette) {
    HLineRaw(x0, x1, y, Colour(colour, isPalette));
}

void CGraphics::DrawVLine(int x, int y0, int y1, unsigned colour, bool isPalette) {
    VLineRaw(x, y0, y1, Colour(colour, isPalette));
}

void CGraphics::DrawLine(int x0, int y0, int x1, int y1, unsigned colour, bool isPalette) {
    if (x0 == x1) {
        DrawVLine(x0, y0, y1, colour, isPalette);
    } else if (y0 == y1) {
        DrawHLine(x0, x1, y0, colour, isPalette);
    } else {
        // Length 0 makes the segment run right to its end point.
        DrawLineSegment(x0, y0, x1, y1, 0, colour, isPalette);
    }
}

void CGraphics::DrawLineSegment(int x0, int y0, int x1, int y1, int length, unsigned colour, bool isPalette) {
    SegmentRaw(x0, y0, x1, y1, length, Colour(colour, isPalette));
}

// Steps once per pixel along the longer axis and lets an error term decide when the shorter axis
// follows. A length above 0 replaces the distance to the end point, which then only gives the
// direction; the stroke may stop short of it or run past it.
void CGraphics::SegmentRaw(int x0, int y0, int x1, int y1, int length, uint16_t value) {
    x0 = Bound(x0);
    y0 = Bound(y0);
    x1 = Bound(x1);
    y1 = Bound(y1);
    length = std::clamp(length, 0, 4 * kCoordLimit);
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    const int m = std::max(ax, ay);
    int n = m;
    if (length > 0) {
        // The length is measured along the slope but n counts steps on the longer axis, so it is
        // divided by a factor picked by the ratio of the axes in tenths: 40 by 30 gives 0.75 and
        // entry 7. Equal end points have no ratio, and the test for m == 0 avoids the division by
        // zero.
        const double r = m == 0 ? 0.0 : static_cast<double>(std::min(ax, ay)) / m;
        const double f = kSlopeFactor[std::clamp(static_cast<int>(10 * r), 0, 10)];
        n = std::max(1, static_cast<int>(length / f));
    }
    // Starting the error terms at ax and ay makes the longer axis move on every step. From (0,0)
    // to (4,2), m is 4 and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2), so both ends are
    // drawn.
    int ex = ax;
    int ey = ay;
    int x = x0;
    int y = y0;
    for (int k = 0; k <= n; ++k) {
        PlotRaw(x, y, value);
        ex += ax;
        ey += ay;
        if (ex > m / 2) {
            ex -= m;
            x += sx;
        }
        if (ey > m / 2) {
            ey -= m;
            y += sy;
        }
    }
}

// Writes both dashes and gaps. With dash 3, gap 2 and phase 0, three pixels get dashValue and two
// get gapValue or the source picture; phase 3 starts in the gap. source[0] belongs to the left end
// after the swap, whichever end was passed first.
void CGraphics::DrawDashedHLine(int x0, int x1, int y, int dash, int gap, uint16_t dashValue, uint16_t gapValue,
                                int phase, const uint16_t* source) {
    if (x0 > x1) std::swap(x0, x1);
    x0 = Bound(x0);
    x1 = Bound(x1);
    int counter = phase;
    for (int x = x0; x <= x1; ++x) {
        // Pixels outside are skipped but still counted, so the pattern does not shift when part of
        // the line is clipped.
        const bool inside = x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
        if (counter < dash) {
            if (inside) target_[x + kScreenWidth * y] = dashValue;
            ++counter;
        } else {
            if (inside) target_[x + kScreenWidth * y] = source != nullptr ? source[x - x0] : gapValue;
            counter = counter + 1 >= dash + gap ? 0 : counter + 1;
        }
    }
}

void CGraphics::DrawDashedVLine(int x, int y0, int y1, int dash, int gap, uint16_t dashValue, uint16_t gapValue,
                                int phase, const uint16_t* source) {
    if (y0 > y1) std::swap(y0, y1);
    y0 = Bound(y0);
    y1 = Bound(y1);
    int counter = phase;
    for (int y = y0; y <= y1; ++y) {
        const bool inside = x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
        if (counter < dash) {
            if (inside) target_[x + kScreenWidth * y] = dashValue;
            ++counter;
        } else {
            if (inside) {
                // The source runs down one column of a picture, so each row further is
                // kPictureStride entries on. The row offset counts from the upper end, even when
                // that end is off the screen.
                target_[x + kScreenWidth * y] =
                    source != nullptr ? source[static_cast<ptrdiff_t>(y - y0) * kPictureStride] : gapValue;
            }
            counter = counter + 1 >= dash + gap ? 0 : counter + 1;
        }
    }
}

// Both dotted lines count the same way from their first pixel: drawn while
// the counter is below dash, back to 0 when the next value would reach
// dash + gap. This form cannot loop for any dash or gap.
void CGraphics::DrawDottedHLine(int x0, int x1, int y, int dash, int gap, unsigned colour, bool isPalette) {
    // Gap pixels are left untouched, unlike in the dashed lines. Dash 1 and gap 2 draw x0, x0 + 3,
    // x0 + 6 and so on.
    const uint16_t value = Colour(colour, isPalette);
    if (x0 > x1) std::swap(x0, x1);
    x0 = Bound(x0);
    x1 = Bound(x1);
    int counter = 0;
    for (int x = x0; x <= x1; ++x) {
        if (counter < dash) PlotRaw(x, y, value);
        counter = counter + 1 >= dash + gap ? 0 : counter + 1;
    }
}

void CGraphics::DrawDottedVLine(int x, int y0, int y1, int dash, int gap, unsigned colour, bool isPalette) {
    const uint16_t value = Colour(colour, isPalette);
    if (y0 > y1) std::swap(y0, y1);
    y0 = Bound(y0);
    y1 = Bound(y1);
    int counter = 0;
    for (int y = y0; y <= y1; ++y) {
        if (counter < dash) PlotRaw(x, y, value);
        counter = counter + 1 >= dash + gap ? 0 : counter + 1;
    }
}

// ---------------------------------------------------------------------------
// Areas

void CGraphics::FillRect(int x0, int y0, int x1, int y1, unsigned colour, bool isPalette) {
    FillRaw(x0, y0, x1, y1, Colour(colour, isPalette));
}

void CGraphics::DrawRect(int x0, int y0, int x1, int y1, unsigned colour, bool isPalette) {
    const uint16_t value = Colour(colour, isPalette);
    if (x0 != x1) {
        HLineRaw(x0, x1, y0, value);
        if (y0 != y1) HLineRaw(x0, x1, y1, value);
    }
    if (y0 != y1) {
        // The horizontal edges already hold the corners, so the sides cover only the rows between
        // them. For rows 5 and 6 top is 6 and bottom 5, nothing is left, and the test keeps
        // VLineRaw from swapping them back into a line.
        const int top = std::min(y0, y1) + 1;
        const int bottom = std::max(y0, y1) - 1;
        if (top <= bottom) {
            VLineRaw(x0, top, bottom, value);
            if (x0 != x1) VLineRaw(x1, top, bottom, value);
        }
    }
}

// Expects width * height palette indices, top row first and without padding between rows. No index
// is transparent: each visible pixel is overwritten.
void CGraphics::DrawIndexedBitmap(int x, int y, int width, int height, const uint8_t* pixels) {
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    // Only the part of the bitmap that lies on the buffer is visited.
    const int64_t col0 = std::max<int64_t>(0, -static_cast<int64_t>(x));
    // The 64-bit sums keep extreme positions from overflowing. With x = -10 and width 30, columns
    // 10 to 29 land on screen columns 0 to 19; a bitmap wholly outside gives an empty range and
    // the loops do not run.
    const int64_t row0 = std::max<int64_t>(0, -static_cast<int64_t>(y));
    const int64_t col1 = std::min<int64_t>(width, static_cast<int64_t>(kScreenWidth) - x);
    const int64_t row1 = std::min<int64_t>(height, static_cast<int64_t>(kScreenHeight) - y);
    for (int64_t row = row0; row < row1; ++row) {
        const uint8_t* src = pixels + static_cast<size_t>(row) * static_cast<size_t>(width);
        const int64_t line = kScreenWidth * (y + row) + x;
        for (int64_t col = col0; col < col1; ++col) target_[line + col] = PaletteColour(src[col]);
    }
}

void CGraphics::DrawCaptionBox(int x, int y, int width, int height, const char* caption, unsigned frameIndex,
                               unsigned fillIndex, unsigned textIndex) {
    // Without a caption the top moves down by the 14 rows of the caption bar while the bottom edge
    // stays. SaveUnder and RestoreUnder make the same shift, so their withCaption must agree with
    // whether a caption is given here.
    if (caption == nullptr) {
        y += 14;
        height -= 14;
    }
    FillRect(x + 1, y + 1, x + width - 1, y + height - 1, fillIndex, true);
    DrawRect(x, y, x + width, y + height, frameIndex, true);
    // Runs with or without a caption, so the text colours are changed after either form of the
    // box.
    SetColours(textIndex, frameIndex);
    if (caption != nullptr) {
        FillRect(x + 1, y + 1, x + width - 1, y + 14, frameIndex, true);
        PutStringAt(caption, x + 14, y + 2, kFontMedium);
    }
}

// ---------------------------------------------------------------------------
// Circles and symbols

void CGraphics::CircleOutline(int cx, int cy, int r, uint16_t value, bool dial) {
    // Walks one eighth of the circle, from i = 0 until i passes c, and mirrors each point. The
    // sign of d tells whether c stays or shrinks: radius 3 visits (0,3), (1,3), (2,2). A small
    // negative radius draws nothing, as c starts below i.
    cx = Bound(cx);
    cy = Bound(cy);
    r = std::min(r, kCoordLimit);
    int d = 3 - 2 * r;
    int i = 0;
    int c = r;
    while (c >= i) {
        PlotRaw(cx + i, cy - c, value);
        PlotRaw(cx - i, cy - c, value);
        // A dial leaves out the two eighths at the bottom, which opens the ring by a quarter turn,
        // matching the scale of DrawGaugeArc.
        if (!dial) {
            PlotRaw(cx + i, cy + c, value);
            PlotRaw(cx - i, cy + c, value);
        }
        PlotRaw(cx + c, cy - i, value);
        PlotRaw(cx - c, cy - i, value);
        PlotRaw(cx + c, cy + i, value);
        PlotRaw(cx - c, cy + i, value);
        if (d < 0) {
            d += 4 * i + 6;
        } else {
            d += 4 * (i - c) + 10;
            --c;
        }
        ++i;
    }
}

void CGraphics::DrawCircle(int cx, int cy, int r, uint16_t value) { CircleOutline(cx, cy, r, value, false); }

void CGraphics::DrawDialOutline(int cx, int cy, int r, uint16_t value) { CircleOutline(cx, cy, r, value, true); }

void CGraphics::FillCircle(int cx, int cy, int r, uint16_t outlineValue, uint16_t fillValue) {
    cx = Bound(cx);
    cy = Bound(cy);
    r = std::min(r, kCoordLimit);
    int d = 3 - 2 * r;
    int i = 0;
    int c = r;
    while (c >= i) {
        PlotRaw(cx + i, cy - c, outlineValue);
        PlotRaw(cx - i, cy - c, outlineValue);
        PlotRaw(cx + i, cy + c, outlineValue);
        PlotRaw(cx - i, cy + c, outlineValue);
        PlotRaw(cx + c, cy - i, outlineValue);
        PlotRaw(cx - c, cy - i, outlineValue);
        PlotRaw(cx + c, cy + i, outlineValue);
        PlotRaw(cx - c, cy + i, outlineValue);
        // The fill lies between the outline pixels of the row. At c = 0 its ends are reversed, and
        // plain HLineRaw would swap them and paint over the outline.
        HLineRawIfOrdered(cx - c + 1, cx + c - 1, cy - i, fillValue);
        // For i = 0 both rows are the centre row, which is already filled.
        if (i > 0) HLineRawIfOrdered(cx - c + 1, cx + c - 1, cy + i, fillValue);
        if (d < 0) {
            d += 4 * i + 6;
        } else {
            // When c is about to shrink, the next row inwards is filled from -i to i; its own
            // outline pixels start at i + 1, so they are not covered.
            HLineRawIfOrdered(cx - i, cx + i, cy - c + 1, fillValue);
            HLineRawIfOrdered(cx - i, cx + i, cy + c - 1, fillValue);
            d += 4 * (i - c) + 10;
            --c;
        }
        ++i;
    }
}

// Depth counts rows below the top of the circle; the right half is negated, so k falls steadily
// from the start of the scale at the lower left, through 0 at the top, to its end at the lower
// right. With limits 80, 60, -60, -80, depth 70 is zone 1 on the left and zone 3 on the right. The
// limits must already be set, in falling order.
int CGraphics::GetGaugeZone(bool rightSide, int depth) const {
    const int k = rightSide ? -depth : depth;
    for (int i = 0; i < 4; ++i) {
        if (k > gaugeLimits_[i]) return i;
    }
    return 4;
}

int GaugeLimitOffset(int r, float f, int fallback) {
    if (!(f >= 0.0f)) return fallback;  // no limit; NaN counts as none too
    // The scale covers 270 degrees: f = 0 is at 225 degrees, 0.5 straight up and 1 at -45 degrees;
    // larger values count as 1. The result is the depth below the top, negative on the right half.
    // For r = 100, 0.25 gives 62, 0.75 gives -62 and 1 gives -171.
    const double a = 4.7124 * (1.0 - std::min(static_cast<double>(f), 1.0)) - 0.7854;
    const int v = static_cast<int>(r - r * std::sin(a) + 0.5);
    return a < 1.5708 ? -v : v;
}

void CGraphics::DrawGaugeArc(int cx, int cy, int r, int thickness, const float limits[4]) {
    cx = Bound(cx);
    cy = Bound(cy);
    r = std::min(r, kCoordLimit);
    // Thickness 0 reaches SegmentRaw as length 0, so the first strokes then run all the way to the
    // centre.
    thickness = std::clamp(thickness, 0, kCoordLimit);
    const float none[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    if (limits == nullptr) limits = none;
    // A missing outer limit lies beyond the arc, whose depth stays below 2 * r, so its zone never
    // shows. A missing inner limit takes the outer one's place and leaves the zone between them
    // empty, which is why index 3 is worked out before 2. With no limits at all the whole arc is
    // zone 2.
    gaugeLimits_[0] = GaugeLimitOffset(r, limits[0], 2 * r);
    gaugeLimits_[1] = GaugeLimitOffset(r, limits[1], gaugeLimits_[0]);
    gaugeLimits_[3] = GaugeLimitOffset(r, limits[3], -2 * r);
    gaugeLimits_[2] = GaugeLimitOffset(r, limits[2], gaugeLimits_[3]);

    int d = 3 - 2 * r;
    int i = 0;
    int c = r;
    while (c >= i) {
        struct Point {
            int x, y, depth;
            bool right;
        };
        // Six of the eight mirrored points; the two at the bottom are left out, where the scale is
        // open. Depth is the row's distance from the top of the circle, as GetGaugeZone expects.
        const Point points[6] = {
            {cx - i, cy - c, r - c, false}, {cx - c, cy - i, r - i, false}, {cx - c, cy + i, r + i, false},
            {cx + i, cy - c, r - c, true},  {cx + c, cy + i, r + i, true},  {cx + c, cy - i, r - i, true},
        };
        uint16_t values[6];
        for (int k = 0; k < 6; ++k) {
            values[k] = PaletteColour(kGaugeZoneColours[GetGaugeZone(points[k].right, points[k].depth)]);
            SegmentRaw(points[k].x, points[k].y, cx, cy, thickness, values[k]);
        }
        if (c < r) {
            // All six again, one pixel nearer the centre row: closes the
            // gaps between the radial strokes.
            for (int k = 0; k < 6; ++k) {
                const Point& p = points[k];
                const int y = p.y < cy ? p.y + 1 : (p.y > cy ? p.y - 1 : p.y);
                SegmentRaw(p.x, y, cx, cy, thickness > 1 ? thickness - 1 : 1, values[k]);
            }
        }
        if (d < 0) {
            d += 4 * i + 6;
        } else {
            d += 4 * (i - c) + 10;
            --c;
        }
        ++i;
    }
}

// Draws two tapering halves that meet at a waist, size wide and 2 * size + 1 long, always in the
// coordinates of the upright form. ValvePlot gets the horizontal flag with each pixel.
void CGraphics::Valve(int x, int y, int size, uint16_t outlineValue, uint16_t fillValue, int fillMode,
                      bool leftSide, bool horizontal) {
    x = Bound(x);
    y = Bound(y);
    size = std::clamp(size, 0, kMaxValveSize);
    for (int k = 0; k < size; ++k) {
        ValvePlot(x + k, y, outlineValue, horizontal);
        ValvePlot(x + k, y + 2 * size, outlineValue, horizontal);
    }
    ValvePlot(x + size / 2, y + size, outlineValue, horizontal);
    // The edges move in one column for every two rows. For size 8 the left edge goes through
    // columns 0, 1, 1, 2, 2, 3, 3 and the right one through 7, 6, 6, 5, 5, 4, 4.
    for (int i = 1; i < size; ++i) {
        ValvePlot(x + i / 2, y + i, outlineValue, horizontal);
        ValvePlot(x + i / 2, y + 2 * size - i, outlineValue, horizontal);
        ValvePlot(x + size - 1 - i / 2, y + i, outlineValue, horizontal);
        ValvePlot(x + size - 1 - i / 2, y + 2 * size - i, outlineValue, horizontal);
    }
    if (fillMode == 0) return;
    for (int i = 1; i < size; ++i) {
        // Mode 1 fills from both sides; any other mode except 0 fills part of one side, chosen by
        // leftSide.
        const bool left = fillMode == 1 || (leftSide && i < size / 2);
        const bool right = fillMode == 1 || (!leftSide && i >= size / 2);
        for (int side = 0; side < 2; ++side) {
            if (side == 0 ? !left : !right) continue;
            const int col = side == 0 ? x + i / 2 : x + size - 1 - i / 2;
            for (int row = y + 1; row <= y + i - 1; ++row) ValvePlot(col, row, fillValue, horizontal);
            for (int row = y + 2 * size - i + 1; row <= y + 2 * size - 1; ++row) {
                ValvePlot(col, row, fillValue, horizontal);
            }
        }
    }
}

void CGraphics::DrawValveV(int x, int y, int size, uint16_t outlineValue, uint16_t fillValue, int fillMode,
                           bool leftSide) {
    Valve(x, y, size, outlineValue, fillValue, fillMode, leftSide, false);
}

void CGraphics::DrawValveH(int x, int y, int size, uint16_t outlineValue, uint16_t fillValue, int fillMode,
                           bool leftSide) {
    // x and y change places, because Valve takes the position across the valve first and the one
    // along it second.
    Valve(y, x, size, outlineValue, fillValue, fillMode, leftSide, true);
}

// ---------------------------------------------------------------------------
// Save-under stack

namespace {

// Corners are inclusive, hence the + 1. Check Empty before using Width: a rectangle just left of
// the screen has width 0 and others go negative, which would break the unsigned sizes and the
// division in PopRect.
struct ClippedRect {
    int x0, y0, x1, y1;
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
    bool Empty() const { return x1 < x0 || y1 < y0; }
};

ClippedRect Clip(int x0, int y0, int x1, int y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return {std::max(x0, 0), std::max(y0, 0), std::min(x1, kScreenWidth - 1), std::min(y1, kScreenHeight - 1)};
}

}  // namespace

void CGraphics::ResetSaveStack() {
    saveTop_ = 0;
    saveDepth_ = 0;
    lostPushes_ = 0;
}

// Packs the clipped rows onto the stack and notes how many pixels were stored, which is all the
// pop has to go by. The position is not kept, so the caller must pass the same rectangle again.
void CGraphics::PushRect(int x0, int y0, int x1, int y1) {
    if (saveDepth_ >= kMaxSaveDepth) {
        // Nothing is saved; the matching pop restores nothing.
        ++lostPushes_;
        return;
    }
    const ClippedRect rc = Clip(x0, y0, x1, y1);
    uint32_t saved = 0;
    if (!rc.Empty()) {
        const uint32_t w = static_cast<uint32_t>(rc.Width());
        for (int y = rc.y0; y <= rc.y1; ++y) {
            if (saveTop_ + w > kScreenPixels) break;  // a row that does not fit is not saved
            std::memcpy(g_saveBuffer + saveTop_, g_frameBuffer + kScreenWidth * y + rc.x0, w * sizeof(uint16_t));
            saveTop_ += w;
            saved += w;
        }
    }
    // An empty rectangle still takes an entry, of 0 pixels, so that pushes and pops stay paired.
    savedPixels_[saveDepth_++] = saved;
}

void CGraphics::PopRect(int x0, int y0, int x1, int y1) {
    // Pushes that found the stack full are the most recent ones, so their pops come first and must
    // not touch the entries below. After two lost pushes, the next two pops restore nothing.
    if (lostPushes_ > 0) {
        --lostPushes_;
        return;
    }
    if (saveDepth_ == 0) return;
    const uint32_t saved = savedPixels_[--saveDepth_];
    const uint32_t bottom = saveTop_ - saved;
    const ClippedRect rc = Clip(x0, y0, x1, y1);
    if (!rc.Empty() && saved > 0) {
        // Only the rows the push really saved (its top rows) come back; the
        // rest of a rectangle cut short at the limit stays as it is.
        const uint32_t w = static_cast<uint32_t>(rc.Width());
        // The row count comes from what was stored: 300 pixels at width 100 give 3 rows, even if
        // the rectangle has 5. The height caps it should the caller pass a smaller rectangle.
        const int rows = static_cast<int>(std::min<uint32_t>(saved / w, static_cast<uint32_t>(rc.Height())));
        for (int k = rows - 1; k >= 0; --k) {
            std::memcpy(g_frameBuffer + kScreenWidth * (rc.y0 + k) + rc.x0, g_saveBuffer + bottom + w * k,
                        w * sizeof(uint16_t));
        }
    }
    saveTop_ = bottom;
}

// Covers the same area as DrawCaptionBox, edges included, and has to be called before the box is
// drawn. RestoreUnder needs the same arguments, in reverse order for nested boxes.
void CGraphics::SaveUnder(int x, int y, int width, int height, bool withCaption) {
    PushRect(x, withCaption ? y : y + 14, x + width, y + height);
}

void CGraphics::RestoreUnder(int x, int y, int width, int height, bool withCaption) {
    PopRect(x, withCaption ? y : y + 14, x + width, y + height);
}

void CGraphics::CopySavedRect(int x0, int y0, int x1, int y1) {
    const ClippedRect rc = Clip(x0, y0, x1, y1);
    if (rc.Empty()) return;
    for (int y = rc.y0; y <= rc.y1; ++y) {
        // One offset serves both buffers, so this does not read the packed rows of PushRect and
        // leaves the stack counters alone.
        const size_t at = static_cast<size_t>(kScreenWidth) * y + rc.x0;
        std::memcpy(g_frameBuffer + at, g_saveBuffer + at, static_cast<size_t>(rc.Width()) * sizeof(uint16_t));
    }
}

// ---------------------------------------------------------------------------
// Progress bar and backlight

void CGraphics::BeginProgress(int steps) {
    FillRect(179, 235, 461, 245, kColourWhite, true);
    DrawRect(178, 236, 462, 244, kColourOrange, true);
    progressStep_ = 0;
    // Held to 255, the most the byte-sized counter can take.
    progressSteps_ = static_cast<uint8_t>(std::clamp(steps, 0, 255));
}

void CGraphics::StepProgress() {
    // After the last step the block starts again at the left.
    if (progressStep_ >= progressSteps_) progressStep_ = 0;
    const int n = progressStep_;
    progressStep_ = static_cast<uint8_t>(n + 1);
    // The track is cleared first, so one block moves along instead of a bar growing. With 4 steps
    // w is 70, and the third call draws columns 320 to 390.
    FillRect(180, 238, 460, 242, kColourWhite, true);
    // A bar of no steps is one block over the whole width.
    const double w = 280.0 / std::max<int>(progressSteps_, 1);
    const int left = 180 + static_cast<int>(n * w);
    FillRect(left, 238, static_cast<int>(left + w), 242, kColourOrange, true);
}

void CGraphics::WakeBacklight() {
    idleCount_ = 0;
    brightness_ = g_commonConfig.GetBrightness();
}

// Each call counts as one tick. While the sounder is on, only its counter runs, from 0 to 9 and
// round, and both the idle count and the dimming stand still.
void CGraphics::UpdateBacklight() {
    if (g_ledPanel.IsSounderOn()) {
        sounderCounter_ = static_cast<uint8_t>(sounderCounter_ >= 9 ? 0 : sounderCounter_ + 1);
        return;
    }
    const int32_t timeout = g_commonConfig.GetBacklightTimeout() * 50;
    if (timeout == 0) return;  // a time-out of 0 never dims
    // A time-out setting of 2 gives a limit of 100 calls. Once the count has passed it, brightness
    // falls by one a call to a quarter of the configured level, so 40 takes 30 calls to reach 10.
    // WakeBacklight undoes both.
    if (idleCount_ <= timeout) {
        ++idleCount_;
        return;
    }
    const uint8_t dimmed = static_cast<uint8_t>(g_commonConfig.GetBrightness() / 4);
    if (brightness_ > dimmed) --brightness_;
}

// Leaves the idle count alone, so a level set here can still be dimmed by UpdateBacklight, and
// WakeBacklight replaces it with the configured one.
void CGraphics::SetBrightness(uint8_t level) {
    brightness_ = level;
    ApplyBacklight();
}

// The lamp line is on from brightness 8; the emulator has no lamp.
void CGraphics::ApplyBacklight() {}
