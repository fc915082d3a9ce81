/*
 * Checks the drawing primitives, the save stack, the off-screen canvas and the backlight of
 * g_graphics by calling them and reading the results back. The drawing tests start from two
 * buffers filled with a marker colour, so a changed pixel shows as one that differs from it, and
 * shapes are judged by pixel counts and a few probed positions. g_graphics, its buffers, the
 * configuration and the LED panel are globals shared by the tests, so each test first sets up the
 * state it relies on. The backlight tests use no pixels: they set the configuration, wake the lamp
 * and then count update steps.
 */
#include "display/graphics.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/config_records.h"
#include "core/indicators.h"
#include "tests/support/png_writer.h"

namespace {

constexpr uint16_t kPaper = 0x1234;  // not a palette colour
constexpr uint16_t kInk = 0xF00F;

// Gives the drawing tests a known screen and the means to count and probe its pixels. Expected
// counts hold only if nothing but the call under test has drawn since the last SetUp().
class GraphicsTest : public ::testing::Test {
protected:
    // Tests also call this in their middle to wipe the screen between two cases, so it has to
    // reset all they depend on: both buffers, the colours and the cursor.
    void SetUp() override {
        std::fill(std::begin(g_frameBuffer), std::end(g_frameBuffer), kPaper);
        std::fill(std::begin(g_saveBuffer), std::end(g_saveBuffer), kPaper);
        g_graphics.InitDisplay();
        g_graphics.SetColours(kColourBlack, kColourWhite);
        g_graphics.SetCursor(0, 0);
    }
    // Drawing goes back to the screen first, because a test that ended while drawing off screen
    // would otherwise pass that target on to the next one.
    void TearDown() override {
        g_graphics.SelectTarget(true);
        WriteScreenIfFailed();
    }

    // There is no range check, so x and y must lie on the screen: x = 640 would read column 0 of
    // the next row.
    static uint16_t At(int x, int y, const uint16_t* buffer = g_frameBuffer) { return buffer[x + kScreenWidth * y]; }
    // Pixels that are not the paper.
    static int Drawn(const uint16_t* buffer = g_frameBuffer) {
        // A pixel drawn in the paper colour itself is not counted, so tests must draw in other
        // colours.
        return static_cast<int>(std::count_if(buffer, buffer + kScreenPixels, [](uint16_t p) { return p != kPaper; }));
    }
    static int Count(uint16_t value) {
        return static_cast<int>(std::count(std::begin(g_frameBuffer), std::end(g_frameBuffer), value));
    }
    // Bounding box of the drawn pixels.
    struct Box {
        // The limits start inside out so that the first drawn pixel sets all four. On an untouched
        // screen they stay that way, and a check such as y1 <= 108 would then pass, so a test must
        // also prove that something was drawn.
        int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    };
    static Box Bounds() {
        Box b;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                if (At(x, y) == kPaper) continue;
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
        }
        return b;
    }
};

// The palette ends at index 77; 78 and 255 both give the one out-of-palette colour. SetPixel takes
// a palette index, here 41, while calls given kInk take the 16-bit colour itself.
TEST_F(GraphicsTest, PaletteKeepsDuplicateIndicesAndBoundsIndices) {
    EXPECT_EQ(PaletteColour(15), 0xFFFF);
    EXPECT_EQ(PaletteColour(30), PaletteColour(15));
    EXPECT_EQ(PaletteColour(46), 0xDEDB);
    EXPECT_EQ(PaletteColour(77), 0x0000);
    EXPECT_EQ(PaletteColour(78), kOutOfPaletteColour);
    EXPECT_EQ(PaletteColour(255), kOutOfPaletteColour);
    g_graphics.SetPixel(3, 4, 41);
    EXPECT_EQ(At(3, 4), 0x033F);
}

// Both corners belong to the rectangle and may come in either order: rows 30 down to 20 are 30 -
// 20 + 1 = 11 pixels.
TEST_F(GraphicsTest, OneColumnAndOneRowRectangles) {
    g_graphics.FillRect(10, 30, 10, 20, kInk, false);
    EXPECT_EQ(Drawn(), 11);
    EXPECT_EQ(At(10, 20), kInk);
    EXPECT_EQ(At(10, 30), kInk);
    SetUp();
    g_graphics.FillRect(40, 7, 30, 7, kInk, false);
    EXPECT_EQ(Drawn(), 11);
    EXPECT_EQ(At(30, 7), kInk);
}

TEST_F(GraphicsTest, RectangleOutlineEdgeCases) {
    g_graphics.DrawRect(10, 10, 20, 15, kInk, false);
    // Two full rows of 11 pixels, and two sides of 4 that cover rows 11 to 14, as the corners
    // already belong to the rows.
    EXPECT_EQ(Drawn(), 2 * 11 + 2 * 4);
    SetUp();
    g_graphics.DrawRect(10, 10, 20, 10, kInk, false);  // one row only
    EXPECT_EQ(Drawn(), 11);
    SetUp();
    // With equal x the corner rows 10 and 15 stay empty and just rows 11 to 14 are drawn. This
    // differs from the one-row case above, which draws its whole row.
    g_graphics.DrawRect(10, 10, 10, 15, kInk, false);  // only between the corners
    EXPECT_EQ(Drawn(), 4);
    EXPECT_EQ(At(10, 10), kPaper);
    EXPECT_EQ(At(10, 11), kInk);
    EXPECT_EQ(At(10, 15), kPaper);
}

TEST_F(GraphicsTest, LineSegmentLengths) {
    // The fifth argument is a length. Zero means the whole line to its end point, while 5 gives
    // the start pixel and five more, so 6.
    g_graphics.DrawLineSegment(0, 0, 10, 0, 0, kInk, false);
    EXPECT_EQ(Drawn(), 11);
    SetUp();
    g_graphics.DrawLineSegment(0, 0, 10, 0, 5, kInk, false);
    EXPECT_EQ(Drawn(), 6);
    SetUp();
    g_graphics.DrawLineSegment(7, 7, 7, 7, 0, kInk, false);
    EXPECT_EQ(Drawn(), 1);
    SetUp();
    // A diagonal with a length is shorter by the slope factor (1.44).
    g_graphics.DrawLineSegment(0, 0, 100, 100, 20, kInk, false);
    // 20 / 1.44 is 13.9, which fits 13 whole steps and the start pixel: 14.
    EXPECT_EQ(Drawn(), 14);
    SetUp();
    // The line runs up and to the left. Its longer side is the 8 rows between 9 and 1, so it has
    // one pixel in each of 9 rows, both ends included.
    g_graphics.DrawLine(5, 9, 2, 1, kInk, false);
    EXPECT_EQ(Drawn(), 9);
    EXPECT_EQ(At(5, 9), kInk);
    EXPECT_EQ(At(2, 1), kInk);
}

// 630 + 6 = 636 passes column 634, so the cursor goes to column 0 and 8 rows down, from 16 to 24.
// 627 + 6 = 633 still fits and stays on its row.
TEST_F(GraphicsTest, CursorWrapsAtColumn634) {
    g_graphics.SetCursor(630, 16);
    g_graphics.AdvanceCursor(6);
    EXPECT_EQ(g_graphics.GetCursorX(), 0);
    EXPECT_EQ(g_graphics.GetCursorY(), 24);
    g_graphics.SetCursor(627, 16);
    g_graphics.AdvanceCursor(6);
    EXPECT_EQ(g_graphics.GetCursorX(), 633);
}

TEST_F(GraphicsTest, DottedLinesShareTheirPattern) {
    // The horizontal call takes x0, x1, y and the vertical one x, y0, y1. The lines lie in row 5
    // and column 5 from 10 onwards and so never cross, which keeps the two checks apart.
    g_graphics.DrawDottedHLine(10, 29, 5, 2, 3, kInk, false);
    g_graphics.DrawDottedVLine(5, 10, 29, 2, 3, kInk, false);
    for (int k = 0; k < 20; ++k) {
        // Two pixels on and three off make a period of 5: offsets 0 and 1 are drawn, 2 to 4 are
        // not, and 5 starts over.
        const bool on = k % 5 < 2;
        EXPECT_EQ(At(10 + k, 5) == kInk, on) << k;
        EXPECT_EQ(At(5, 10 + k) == kInk, on) << k;
    }
    // No period at all must not hang or draw.
    g_graphics.DrawDottedHLine(0, 639, 100, 0, 0, kInk, false);
    EXPECT_EQ(At(0, 100), kPaper);
}

TEST_F(GraphicsTest, DashedLineShowsThePictureInItsGaps) {
    // The picture is 613 pixels wide, and the line starts at its first pixel, not at the screen
    // position. Numbering the first row makes a gap that shows the wrong picture pixel visible.
    std::vector<uint16_t> picture(613 * 20, 0x0101);
    for (int k = 0; k < 20; ++k) picture[k] = static_cast<uint16_t>(0x0200 + k);
    // The gap colour 0x7777 must not appear, because a picture is given and takes its place.
    g_graphics.DrawDashedHLine(100, 119, 50, 3, 2, kInk, 0x7777, 1, picture.data());
    for (int k = 0; k < 20; ++k) {
        // The counter starts at the phase (1): two dash pixels first.
        const int counter = (k + 1) % 5;
        // Counters 0 to 2 are dash and 3 to 4 gap. For k = 2 the counter is 3, so the pixel shows
        // picture value 0x0202.
        const uint16_t want = counter < 3 ? kInk : static_cast<uint16_t>(0x0200 + k);
        EXPECT_EQ(At(100 + k, 50), want) << k;
    }
    std::vector<uint16_t> column(613 * 10, 0);
    // Going down the screen the picture advances by a whole row of 613 for each pixel. Row 11 is k
    // = 1 and shows 0x0301, row 13 is k = 3 and shows 0x0303.
    for (int k = 0; k < 10; ++k) column[613 * k] = static_cast<uint16_t>(0x0300 + k);
    g_graphics.DrawDashedVLine(200, 10, 19, 1, 1, kInk, 0, 0, column.data());
    EXPECT_EQ(At(200, 10), kInk);
    EXPECT_EQ(At(200, 11), 0x0301);
    EXPECT_EQ(At(200, 13), 0x0303);
}

TEST_F(GraphicsTest, DialOutlineLeavesOutTheBottom) {
    g_graphics.DrawCircle(100, 100, 10, kInk);
    EXPECT_EQ(At(100, 90), kInk);
    EXPECT_EQ(At(100, 110), kInk);
    EXPECT_EQ(At(90, 100), kInk);
    // The full circle's count is kept before the wipe, to prove that the dial outline draws fewer
    // pixels than the circle of the same radius.
    const int circle = Drawn();
    SetUp();
    g_graphics.DrawDialOutline(100, 100, 10, kInk);
    EXPECT_EQ(At(100, 90), kInk);
    EXPECT_EQ(At(100, 110), kPaper);
    EXPECT_EQ(At(110, 100), kInk);
    EXPECT_LT(Drawn(), circle);
    EXPECT_LE(Bounds().y1, 108);
}

TEST_F(GraphicsTest, FilledCircleHasNoHoles) {
    g_graphics.FillCircle(50, 50, 12, kInk, 0x0F0F);
    EXPECT_EQ(At(50, 50), 0x0F0F);
    for (int y = 40; y <= 60; ++y) {
        for (int x = 40; x <= 60; ++x) {
            const int dx = x - 50;
            const int dy = y - 50;
            // Testing a radius of 10 inside a circle of 12 keeps clear of the rounded rim, where a
            // pixel may rightly be left out.
            if (dx * dx + dy * dy <= 10 * 10) {
                EXPECT_NE(At(x, y), kPaper) << x << "," << y;
            }
        }
    }
}

TEST_F(GraphicsTest, GaugeWithoutLimitsIsAllGreen) {
    // A negative limit means that the limit is not set.
    const float none[4] = {-1, -1, -1, -1};
    g_graphics.DrawGaugeArc(300, 200, 40, 6, none);
    const uint16_t green = PaletteColour(kColourGreen);
    EXPECT_GT(Count(green), 0);
    EXPECT_EQ(Count(green), Drawn());
    // The gap at the bottom.
    EXPECT_EQ(At(300, 238), kPaper);
    // This point and the one at the bottom both lie 38 pixels from the centre, within the ring of
    // radius 40 and thickness 6, so the difference between them is the gap and not the ring's
    // width.
    EXPECT_NE(At(300, 162), kPaper);
}

TEST_F(GraphicsTest, GaugeZonesColourFromTheLimits) {
    const float limits[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    g_graphics.DrawGaugeArc(300, 200, 40, 4, limits);
    // The scale runs clockwise from the lower left: its ends (left and right
    // of the centre, fraction 1/6 and 5/6) are beyond the outer limits, the
    // top is in the middle zone, and the yellow zones lie between.
    EXPECT_EQ(At(260, 200), PaletteColour(kColourRed));
    EXPECT_EQ(At(300, 161), PaletteColour(kColourGreen));
    EXPECT_EQ(At(340, 200), PaletteColour(kColourRed));
    EXPECT_GT(Count(PaletteColour(kColourYellow)), 0);
    // The three zone colours together must account for all drawn pixels, so no other colour may
    // slip in between the zones.
    EXPECT_EQ(Count(PaletteColour(kColourYellow)) + Count(PaletteColour(kColourRed)) +
                  Count(PaletteColour(kColourGreen)),
              Drawn());
    // A NaN limit counts as no limit.
    SetUp();
    const float bad[4] = {std::numeric_limits<float>::quiet_NaN(), -1, -1, -1};
    g_graphics.DrawGaugeArc(300, 200, 40, 4, bad);
    EXPECT_EQ(Count(PaletteColour(kColourGreen)), Drawn());
}

// A limit is held as a depth, the rows below the ring's top, with the sign telling the side. The
// scale spans 270 degrees, so fraction 0.25 lies 67.5 degrees left of the top: 40 * (1 - cos 67.5)
// = 24.7, rounded to 25. Fractions above 1 are held at the end of the scale, at -68.
TEST_F(GraphicsTest, GaugeLimitDepthsAndZones) {
    struct Offset {
        float fraction;
        int depth;  // below the top of a ring of radius 40; negative on the right
    };
    for (const Offset c : {Offset{0.0f, 68}, Offset{0.25f, 25}, Offset{0.5f, 0}, Offset{0.75f, -25},
                           Offset{1.0f, -68}, Offset{1.5f, -68}}) {
        EXPECT_EQ(GaugeLimitOffset(40, c.fraction, 99), c.depth) << c.fraction;
    }
    // An unset limit returns the caller's third argument instead of a depth.
    EXPECT_EQ(GaugeLimitOffset(40, -0.1f, 99), 99);

    // Borders 34, 4, -4, -34 for these limits.
    const float limits[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    // GetGaugeZone takes no limits of its own: it answers for the borders of the gauge drawn last,
    // so this call has to come first.
    g_graphics.DrawGaugeArc(300, 200, 40, 4, limits);
    struct Zone {
        bool right;
        int depth;
        int zone;
    };
    // On the left, depth 40 is below border 34 and so zone 0, 10 lies between 34 and 4 and is zone
    // 1, and 0 is above both and is zone 2. The right side mirrors this with zones 2, 3 and 4.
    for (const Zone c : {Zone{false, 40, 0}, Zone{false, 10, 1}, Zone{false, 0, 2}, Zone{true, 0, 2},
                         Zone{true, 10, 3}, Zone{true, 40, 4}}) {
        EXPECT_EQ(g_graphics.GetGaugeZone(c.right, c.depth), c.zone) << c.right << " " << c.depth;
    }

    // The inner strokes of a step come after all six outer ones: in a ring
    // as thick as its radius the yellow inner stroke ends last next to the
    // centre.
    SetUp();
    // With just the second limit set, yellow covers the short stretch from the start of the scale
    // to 0.05 and the rest is green.
    const float one[4] = {-1.0f, 0.05f, -1.0f, -1.0f};
    g_graphics.DrawGaugeArc(300, 200, 8, 8, one);
    EXPECT_EQ(At(299, 200), PaletteColour(kColourYellow));
}

TEST_F(GraphicsTest, ValveHorizontalIsTheVerticalTransposed) {
    g_graphics.DrawValveV(20, 30, 9, kInk, 0x0F0F, 2, true);
    // The upright valve is copied out before the wipe, as the comparison below needs both
    // drawings.
    std::vector<uint16_t> vertical(g_frameBuffer, g_frameBuffer + kScreenPixels);
    EXPECT_EQ(At(20, 30), kInk);       // bar
    EXPECT_EQ(At(28, 48), kInk);       // the other bar, row y + 2 size
    EXPECT_EQ(At(24, 39), kInk);       // tip
    EXPECT_EQ(At(20, 31), kInk);       // outline
    EXPECT_EQ(At(22, 31), kPaper);
    EXPECT_EQ(At(21, 32), 0x0F0F);     // the left side's fill
    EXPECT_EQ(At(26, 32), kPaper);     // the right side has none
    SetUp();
    // The position is swapped along with the axes. The valve then has to match the stored one with
    // x and y exchanged, which is why At takes y first.
    g_graphics.DrawValveH(30, 20, 9, kInk, 0x0F0F, 2, true);
    for (int y = 0; y < 100; ++y) {
        // ASSERT ends the test at the first wrong pixel, where EXPECT could report up to 10000 of
        // them.
        for (int x = 0; x < 100; ++x) ASSERT_EQ(At(y, x), vertical[x + kScreenWidth * y]) << x << "," << y;
    }
}

TEST_F(GraphicsTest, ProgressBlockMovesAndStartsAgain) {
    g_graphics.BeginProgress(20);
    const uint16_t orange = PaletteColour(kColourOrange);
    for (int n = 0; n < 21; ++n) {
        g_graphics.StepProgress();
        // The bar spans columns 180 to 460, so 20 steps are 280 / 20 = 14 pixels apart. Step 19
        // starts at 446, and step 20 is back at 180.
        const int left = 180 + 14 * (n % 20);
        EXPECT_EQ(At(left, 240), orange) << n;
        EXPECT_EQ(At(left + 14, 240), orange) << n;
        if (left > 180) {
            EXPECT_NE(At(left - 1, 240), orange) << n;
        }
        // The last block ends at column 460. What lies right of the bar is not the block's
        // concern, so that neighbour is not checked.
        if (left + 15 <= 460) {
            EXPECT_NE(At(left + 15, 240), orange) << n;
        }
    }
    // A bar of no steps is one block, not a division by zero.
    g_graphics.BeginProgress(0);
    g_graphics.StepProgress();
    EXPECT_EQ(At(180, 240), orange);
    EXPECT_EQ(At(460, 240), orange);
}

TEST_F(GraphicsTest, SaveUnderRestoresInReverseOrder) {
    // Neighbouring pixels get different values, so an area restored one pixel or one row off would
    // be noticed.
    for (size_t i = 0; i < kScreenPixels; ++i) g_frameBuffer[i] = static_cast<uint16_t>(i * 7);
    const std::vector<uint16_t> before(g_frameBuffer, g_frameBuffer + kScreenPixels);
    g_graphics.PushRect(100, 100, 300, 200);
    g_graphics.FillRect(100, 100, 300, 200, kInk, false);
    // The two areas overlap, so this save already holds ink from the fill before it. Restoring in
    // the other order would bring that ink back onto the screen.
    g_graphics.SaveUnder(150, 150, 200, 100, false);
    // SaveUnder takes a width and height, so its area ends at 350 and 250. The fill starts 14 rows
    // below 150, where a box without a caption begins.
    g_graphics.FillRect(150, 164, 350, 250, 0x0F0F, false);
    g_graphics.RestoreUnder(150, 150, 200, 100, false);
    g_graphics.PopRect(100, 100, 300, 200);
    EXPECT_EQ(g_graphics.GetSaveStackTop(), 0u);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g_frameBuffer));
}

TEST_F(GraphicsTest, PushCutShortAtTheLimitRestoresOnlyWhatItSaved) {
    for (size_t i = 0; i < kScreenPixels; ++i) g_frameBuffer[i] = static_cast<uint16_t>(i * 3);
    const std::vector<uint16_t> before(g_frameBuffer, g_frameBuffer + kScreenPixels);
    g_graphics.PushRect(0, 0, 639, 99);      // 100 rows
    g_graphics.PushRect(0, 0, 639, 479);     // fits only 380 rows
    // The stack holds one screen of 480 rows. After the first 100, the second push keeps 380 rows
    // and is cut off there.
    EXPECT_EQ(g_graphics.GetSaveStackTop(), kScreenPixels);
    g_graphics.FillRect(0, 0, 639, 479, kInk, false);
    // The pop gets the same rectangle as the push, although fewer rows were saved; the stack
    // itself has to know how many to put back.
    g_graphics.PopRect(0, 0, 639, 479);
    // The 380 saved rows are back; the last 100 were never saved.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 640 * 380, g_frameBuffer));
    EXPECT_EQ(At(0, 380), kInk);
    EXPECT_EQ(At(639, 479), kInk);
    g_graphics.PopRect(0, 0, 639, 99);
    // These rows were already right after the first pop, so this shows that the older entry came
    // through the cut-off push undamaged.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 640 * 100, g_frameBuffer));
    EXPECT_EQ(g_graphics.GetSaveStackTop(), 0u);
    // Popping an empty stack changes nothing.
    g_graphics.PopRect(0, 0, 10, 10);
    EXPECT_EQ(g_graphics.GetSaveStackTop(), 0u);
}

TEST_F(GraphicsTest, OffScreenCanvasCopiesToTheScreen) {
    g_graphics.SelectTarget(false);
    EXPECT_EQ(g_graphics.GetTargetBuffer(), g_saveBuffer);
    g_graphics.FillRect(10, 10, 19, 19, kInk, false);
    EXPECT_EQ(Drawn(), 0);
    EXPECT_EQ(At(15, 15, g_saveBuffer), kInk);
    // The copy reads the off-screen buffer and writes to the screen even while drawing is still
    // directed off screen.
    g_graphics.CopySavedRect(12, 12, 700, 500);  // clipped to the screen
    g_graphics.SelectTarget(true);
    EXPECT_EQ(At(12, 12), kInk);
    EXPECT_EQ(At(11, 12), kPaper);
    // The square covers 10 to 19 and the copy starts at 12, leaving 12 to 19 in both directions.
    // The rest of the copied area is paper and does not count.
    EXPECT_EQ(Drawn(), 8 * 8);
}

TEST_F(GraphicsTest, CaptionBoxWithoutCaptionStartsLower) {
    // The box is given as x, y, width and height, and its colours as palette indices. Without a
    // caption the frame begins at row 100 + 14 and still ends at 140.
    g_graphics.DrawCaptionBox(100, 100, 50, 40, nullptr, kColourGrey, kColourWhite, kColourBlack);
    EXPECT_EQ(At(100, 113), kPaper);
    EXPECT_EQ(At(100, 114), PaletteColour(kColourGrey));
    EXPECT_EQ(At(150, 140), PaletteColour(kColourGrey));
    EXPECT_EQ(At(120, 120), PaletteColour(kColourWhite));
}

// Every primitive with coordinates at and past the edges: the part on the
// screen is drawn and nothing outside the buffers is touched (the sanitizer
// sees any stray write into the globals around them).
TEST_F(GraphicsTest, PrimitivesClipAtAndBeyondTheEdges) {
    g_graphics.FillRect(-10, -10, 5, 5, kInk, false);
    // Columns and rows 0 to 5 remain on the screen, 6 * 6 pixels.
    EXPECT_EQ(Drawn(), 36);
    SetUp();
    g_graphics.DrawHLine(-100, 1000, 479, kInk, false);
    g_graphics.DrawVLine(639, INT_MIN, INT_MAX, kInk, false);
    // The row of 640 and the column of 480 share the corner pixel (639, 479), which counts once.
    EXPECT_EQ(Drawn(), 640 + 479);
    SetUp();
    g_graphics.DrawLine(-1000, -1000, 1000, 1000, kInk, false);
    EXPECT_EQ(At(0, 0), kInk);
    EXPECT_EQ(At(479, 479), kInk);
    // The diagonal leaves the screen at the bottom after row 479, so it has one pixel in each of
    // the 480 rows.
    EXPECT_EQ(Drawn(), 480);

    // The values lie on both sides of the screen edges and at the ends of int, where a width
    // worked out as x1 - x0 + 1 would overflow.
    const int wild[] = {INT_MIN, -100000, -1, 0, 639, 640, 479, 480, 100000, INT_MAX};
    const float limits[4] = {0.1f, 0.3f, 0.7f, 0.9f};
    const uint8_t bitmap[4 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 200, 250, 255, 78};
    for (int a : wild) {
        for (int b : wild) {
            g_graphics.SetPixelRaw(a, b, kInk);
            g_graphics.DrawLine(a, b, b, a, kInk, false);
            g_graphics.DrawLineSegment(a, b, 320, 240, 50, kInk, false);
            g_graphics.FillRect(a, b, 320, 240, kInk, false);
            g_graphics.DrawRect(a, b, 100, 100, kInk, false);
            g_graphics.DrawDottedHLine(a, b, b, 2, 2, kInk, false);
            g_graphics.DrawDottedVLine(a, a, b, 2, 2, kInk, false);
            g_graphics.DrawDashedHLine(a, b, b, 2, 2, kInk, kInk, 0, nullptr);
            g_graphics.DrawDashedVLine(a, a, b, 2, 2, kInk, kInk, 0, nullptr);
            g_graphics.DrawCircle(a, b, 30, kInk);
            g_graphics.FillCircle(a, b, 30, kInk, kInk);
            g_graphics.DrawGaugeArc(a, b, 20, 5, limits);
            g_graphics.DrawValveV(a, b, 12, kInk, kInk, 1, true);
            g_graphics.DrawValveH(a, b, 12, kInk, kInk, 1, false);
            g_graphics.DrawIndexedBitmap(a, b, 4, 4, bitmap);
            // Push and pop get the same arguments, so whatever was saved is taken off again. The
            // check for an empty stack at the end of the test depends on this pairing.
            g_graphics.PushRect(a, b, b, a);
            g_graphics.PopRect(a, b, b, a);
            g_graphics.CopySavedRect(a, b, b, a);
            g_graphics.SetCursor(a, b);
            for (int font = 0; font < kFontCount; ++font) g_graphics.PutChar('8', font, false);
            g_graphics.PutFloat(-12.5, 6, true, true, kFontHuge, false);
            // Writing through the pointer makes the sanitizer check that the address lies inside
            // the buffer for these coordinates too.
            g_graphics.PixelAddress(a, b)[0] = kInk;
        }
    }
    // Sizes of INT_MAX must neither overflow nor keep the call looping.
    g_graphics.DrawCircle(320, 240, INT_MAX, kInk);
    g_graphics.DrawLineSegment(0, 0, 1, 1, INT_MAX, kInk, false);
    g_graphics.DrawValveV(0, 0, INT_MAX, kInk, kInk, 1, true);
    EXPECT_EQ(g_graphics.GetSaveStackTop(), 0u);
}

// Each coordinate is clamped by itself: (-5, 1000) becomes column 0 of row 479, and (5000, -3)
// becomes column 639 of row 0.
TEST_F(GraphicsTest, PixelAddressStaysInsideTheBuffer) {
    EXPECT_EQ(g_graphics.PixelAddress(3, 2), g_frameBuffer + 3 + 2 * 640);
    EXPECT_EQ(g_graphics.PixelAddress(-5, 1000), g_frameBuffer + 479 * 640);
    EXPECT_EQ(g_graphics.PixelAddress(5000, -3), g_frameBuffer + 639);
}

TEST_F(GraphicsTest, IndexedBitmapUsesThePalette) {
    // The pixels come row by row, three to a row, so index 200 is the middle one of the second
    // row. It lies outside the palette and is drawn in the replacement colour, not skipped.
    const uint8_t pixels[6] = {15, 16, 28, 19, 200, 41};
    g_graphics.DrawIndexedBitmap(10, 20, 3, 2, pixels);
    EXPECT_EQ(At(10, 20), 0xFFFF);
    EXPECT_EQ(At(12, 20), 0x001F);
    EXPECT_EQ(At(10, 21), 0x0580);
    EXPECT_EQ(At(11, 21), kOutOfPaletteColour);
    EXPECT_EQ(At(12, 21), 0x033F);
    EXPECT_EQ(Drawn(), 6);
}

TEST(BacklightTest, DimsToAQuarterAfterTheTimeOut) {
    g_commonConfig.brightness = 12;
    g_commonConfig.backlightTimeout = 1;  // 50 steps
    g_graphics.WakeBacklight();
    EXPECT_EQ(g_graphics.GetBrightness(), 12);
    EXPECT_TRUE(g_graphics.IsLampOn());
    // The first 51 updates leave the brightness alone. From the 52nd on it falls by one level per
    // update, so 8 more give 12 - 8 = 4, and the next one reaches the floor of 12 / 4 = 3.
    for (int i = 0; i < 51; ++i) g_graphics.UpdateBacklight();
    EXPECT_EQ(g_graphics.GetBrightness(), 12);
    for (int i = 0; i < 8; ++i) g_graphics.UpdateBacklight();
    EXPECT_EQ(g_graphics.GetBrightness(), 4);
    g_graphics.UpdateBacklight();
    EXPECT_EQ(g_graphics.GetBrightness(), 3);
    for (int i = 0; i < 20; ++i) g_graphics.UpdateBacklight();
    EXPECT_EQ(g_graphics.GetBrightness(), 3);
    EXPECT_FALSE(g_graphics.IsLampOn());
    g_graphics.WakeBacklight();
    EXPECT_EQ(g_graphics.GetBrightness(), 12);
    EXPECT_EQ(g_graphics.GetBacklightIdleCount(), 0);
}

TEST(BacklightTest, SounderHoldsTheBacklight) {
    g_commonConfig.brightness = 12;
    g_commonConfig.backlightTimeout = 1;
    g_graphics.WakeBacklight();
    g_ledPanel.SwitchOn(CLedPanel::kSounder, 1, 1);
    ASSERT_TRUE(g_ledPanel.IsSounderOn());
    // 100 updates are twice the time-out of 50 steps, so without the sounder the light would be
    // dimmed by now.
    for (int i = 0; i < 100; ++i) g_graphics.UpdateBacklight();
    // The panel is shared with other tests, so the sounder goes off before the checks.
    g_ledPanel.SwitchOff(CLedPanel::kSounder);
    EXPECT_EQ(g_graphics.GetBacklightIdleCount(), 0);
    EXPECT_EQ(g_graphics.GetBrightness(), 12);
}

TEST(BacklightTest, TimeOutZeroNeverDims) {
    g_commonConfig.brightness = 15;
    g_commonConfig.backlightTimeout = 0;
    g_graphics.WakeBacklight();
    for (int i = 0; i < 1000; ++i) g_graphics.UpdateBacklight();
    EXPECT_EQ(g_graphics.GetBrightness(), 15);
    // Setting the brightness directly takes effect at once and does not depend on the time-out.
    g_graphics.SetBrightness(5);
    EXPECT_EQ(g_graphics.GetBrightness(), 5);
}

}  // namespace
