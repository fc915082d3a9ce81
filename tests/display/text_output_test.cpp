// Text and number output, read back from the frame buffer.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/date_time.h"
#include "display/char_table.h"
#include "display/fonts.h"
#include "display/graphics.h"
#include "tests/support/png_writer.h"
#include "tests/support/screen_reader.h"

namespace {

// Raw pixel value that SetUp floods the frame buffer with. The tests take a pixel still holding it
// as one that no printer wrote, which tells an unpainted cell from a blank painted in the
// background colour. It must therefore differ from the raw values of the colours used for drawing.
constexpr uint16_t kPaper = 0x1234;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Base of the output tests. Each one draws through g_graphics and reads the pixels back from
// g_frameBuffer, so a check covers both the glyph and its place. Many tests call SetUp again
// between cases to get a fresh page with the same colours and cursor, so it has to stay
// repeatable. Such a call wipes the page before it, and TearDown finds only the last one.
class TextOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fill comes before InitDisplay, so the checks for kPaper also depend on InitDisplay
        // leaving the pixels alone.
        std::fill(std::begin(g_frameBuffer), std::end(g_frameBuffer), kPaper);
        g_graphics.InitDisplay();
        g_graphics.SetColours(kColourBlack, kColourWhite);
        g_graphics.SetCursor(0, 0);
    }
    void TearDown() override { WriteScreenIfFailed(); }

    // The buffer is row by row and there is no range check: x = 640 would give the first pixel of
    // the next row, not an error.
    static uint16_t At(int x, int y) { return g_frameBuffer[x + kScreenWidth * y]; }
    // Both corners are inclusive. A cell of kFontSmall is 6 by 8 pixels, so the one at (480, 10)
    // is asked for as 480, 10, 485, 17.
    static bool Untouched(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (At(x, y) != kPaper) return false;
            }
        }
        return true;
    }
    static std::string Codes(const char* text) { return std::string(text); }
};

// --- Characters and strings -------------------------------------------------------

TEST_F(TextOutputTest, StringsReadBackInEveryTextFont) {
    for (int font : {kFontSmall, kFontMedium, kFontText16}) {
        SetUp();
        g_graphics.PutStringAt("Abc 12.5%", 20, 40, font);
        EXPECT_EQ(screen::ReadText(20, 40, 9, font), "Abc 12.5%") << "font " << font;
        // The cursor ends right behind the last cell. In kFontSmall, with its advance of 6, that
        // is 20 + 9 * 6 = 74.
        EXPECT_EQ(g_graphics.GetCursorX(), 20 + 9 * kFontAdvance[font]);
    }
    SetUp();
    constexpr auto kRussian = "Тревога ЛЮБЫХ"_dt;
    g_graphics.PutStringAt(kRussian.c_str(), 0, 100, kFontMedium);
    // Letters with a Latin look-alike read back as the Latin ones.
    EXPECT_EQ(screen::ReadUtf8(0, 100, 13, kFontMedium), "Tpe\u0432o\u0433a \u041b\u042e\u0411\u042bX");
    // ReadText returns display codes, not UTF-8. The comparison holds only if the _dt literal
    // stores the look-alike letters under the same codes that the reader reports for their glyphs.
    EXPECT_EQ(screen::ReadText(0, 100, 13, kFontMedium), Codes(kRussian.c_str()));
}

// Eighty cells of 6 pixels end at column 479, so the 81st cell would start at 480. An unpainted
// cell also reads as a blank, so ReadText alone cannot tell a cut string from a painted space, and
// the Untouched check settles it.
TEST_F(TextOutputTest, StringStopsAtEightyCharacters) {
    const std::string hundred(100, 'x');
    g_graphics.PutStringAt(hundred.c_str(), 0, 10, kFontSmall);
    EXPECT_EQ(screen::ReadText(0, 10, 81, kFontSmall), std::string(80, 'x') + " ");
    EXPECT_TRUE(Untouched(480, 10, 485, 17));
}

TEST_F(TextOutputTest, ClippedTextRunsOnPastTheWrapColumnAndIsCutAtTheEdge) {
    // Wrapping, the text from column 634 on goes on at column 0, 8 rows lower.
    g_graphics.PutStringAt("ABC", 626, 40, kFontMedium);
    // A covers columns 626 to 633. The cursor then stands at 634, so B and C go to column 0 of row
    // 40 + 8 = 48. The step down is 8 rows although the glyphs of this font are 12 high.
    EXPECT_EQ(screen::ReadText(0, 48, 2, kFontMedium), "BC");

    SetUp();
    g_graphics.PutStringAt("ABC", 100, 100, kFontMedium);  // to compare with
    {
        const CClippedText clipped;
        {
            // The inner guard ends before anything is printed. Wrapping must still be off
            // afterwards, so a guard has to put back the state it found and not simply switch
            // wrapping on.
            const CClippedText nested;
        }
        EXPECT_FALSE(g_graphics.IsTextWrapping());
        g_graphics.PutStringAt("ABC", 626, 40, kFontMedium);
        // The cursor advances by all three cells, to 650, although only 14 columns are left on the
        // screen. Callers can thus still work out the text's full width from it.
        EXPECT_EQ(g_graphics.GetCursorX(), 626 + 3 * 8);
        EXPECT_EQ(g_graphics.GetCursorY(), 40);
    }
    EXPECT_TRUE(g_graphics.IsTextWrapping());
    // A whole, the first six columns of B, and nothing else anywhere.
    for (int y = 0; y < kScreenHeight; ++y) {
        // The whole screen is compared because a pixel written past column 639 would land at the
        // start of the next row, far from the text. Moving by -526 and +60 maps the clipped text
        // at (626, 40) onto the reference at (100, 100). Columns 626 to 639 map to 100 to 113,
        // which is all of A and six columns of B.
        for (int x = 0; x < kScreenWidth; ++x) {
            const bool shown = x >= 626 && y >= 40 && y < 52;
            const bool reference = x >= 100 && x < 124 && y >= 100 && y < 112;
            if (shown) {
                ASSERT_EQ(At(x, y), At(x - 526, y + 60)) << x << ", " << y;
            } else if (!reference) {
                ASSERT_EQ(At(x, y), kPaper) << x << ", " << y;
            }
        }
    }
}

TEST_F(TextOutputTest, PaddedTextsFillTheirWidth) {
    g_graphics.PutPaddedAt("ab", 4, 0, 0, kFontSmall, false);
    EXPECT_EQ(screen::ReadText(0, 0, 4, kFontSmall), "ab  ");
    // Columns 18 to 23 are the fourth cell, the last blank of the padding. Being painted, it wipes
    // whatever a longer text left there.
    EXPECT_FALSE(Untouched(18, 0, 23, 7));  // the blanks are painted
    // A null text counts as an empty one: four blanks are painted and the cursor moves 4 * 6 = 24
    // columns.
    g_graphics.PutPaddedAt(nullptr, 4, 0, 20, kFontSmall, false);
    EXPECT_EQ(g_graphics.GetCursorX(), 24);
    EXPECT_FALSE(Untouched(0, 20, 23, 27));
    // A field of a record need not be terminated: only width codes are read.
    const uint8_t field[3] = {'x', 'y', 'z'};
    g_graphics.PutPaddedAt(field, 3, 0, 40, kFontSmall, false);
    EXPECT_EQ(screen::ReadText(0, 40, 3, kFontSmall), "xyz");
}

TEST_F(TextOutputTest, TransparentBlankOnlyAdvances) {
    g_graphics.SetCursor(10, 10);
    g_graphics.PutChar(' ', kFontSmall, true);
    g_graphics.PutChar(' ', kFontMedium, true);
    // The two blanks advance by the width of their own font, 6 and then 8, so the cursor goes from
    // 10 to 24 with no pixel changed.
    EXPECT_EQ(g_graphics.GetCursorX(), 10 + 6 + 8);
    EXPECT_TRUE(Untouched(0, 0, 100, 30));
    g_graphics.SetCursor(10, 10);
    g_graphics.PutChar('W', kFontSmall, true);
    EXPECT_EQ(screen::ReadText(10, 10, 1, kFontSmall), "W");
}

TEST_F(TextOutputTest, CodeTwoSkipsABlankSecondCharacter) {
    g_graphics.SetCursor(0, 0);
    // The trailing blank takes no cell, so the cursor stands at 6 and the next code joins on
    // directly. Had it been printed, the three cells would read "A B" and not "ABC".
    g_graphics.PutCode2("A ", kFontSmall);
    EXPECT_EQ(g_graphics.GetCursorX(), 6);
    g_graphics.PutCode2("BC", kFontSmall);
    EXPECT_EQ(screen::ReadText(0, 0, 3, kFontSmall), "ABC");
}

TEST_F(TextOutputTest, CodesOutsideAFontsRangeDrawBlanks) {
    struct Case {
        int font;
        uint8_t code;
    };
    for (const Case c : {Case{kFontMedium, 221}, Case{kFontMedium, 255}, Case{kFontMedium, 5},
                         Case{kFontLarge, 88}, Case{kFontLarge, 255}, Case{kFontText16, 240},
                         Case{kFontText16, 255}}) {
        SetUp();
        // Drawn opaque on purpose: the first and last pixel of the cell must have the background
        // colour. The " " from ReadText is not enough, since a cell that was skipped altogether
        // reads the same.
        g_graphics.PutCharAt(c.code, 100, 100, c.font, false);
        const int w = kFontAdvance[c.font];
        const int h = kFontHeight[c.font];
        EXPECT_EQ(screen::ReadText(100, 100, 1, c.font), " ") << c.font << "/" << int(c.code);
        EXPECT_EQ(At(100, 100), g_graphics.GetBackRaw());
        EXPECT_EQ(At(100 + w - 1, 100 + h - 1), g_graphics.GetBackRaw());
    }
    // Digit codes past the digit tables, and font numbers past the fonts.
    for (int font = 0; font < kFontCount; ++font) {
        // These calls have no expectation of their own. They only have to return without reading
        // beyond the glyph tables, and the SetUp after them throws the drawing away.
        for (int code : {11, 14, 17, 19, 20, 99, 255}) g_graphics.PutDigit(font, static_cast<uint8_t>(code), false);
    }
    g_graphics.PutCompositeDigitAt(200, 0, 0, false);
    g_graphics.PutTinyDigit(200, false);
    g_graphics.PutDigit28x40(200, false);
    SetUp();
    // A font number outside the range, above or below, falls back to kFontSmall, which is why both
    // strings are read back in that font.
    g_graphics.PutStringAt("ok", 0, 0, 7);
    EXPECT_EQ(screen::ReadText(0, 0, 2, kFontSmall), "ok");
    g_graphics.PutStringAt("ok", 0, 20, -3);
    EXPECT_EQ(screen::ReadText(0, 20, 2, kFontSmall), "ok");
}

// The drawings must not come out mirrored, flipped or transposed: an 'L' has
// its stroke on the left and its bar at the bottom; a '7' its bar on top
// and its foot left of the bar's right end.
TEST_F(TextOutputTest, GlyphsAreDrawnTheRightWayRound) {
    // Bounding box of the ink in a cell. It starts inside out, so a cell without ink leaves x1 at
    // -1, and the ASSERT_GE on x1 stops the test before the other bounds are used.
    struct Ink {
        int x0 = 1000, x1 = -1, y0 = 1000, y1 = -1;
    };
    const auto inkOf = [](int w, int h) {
        Ink ink;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (At(x, y) != g_graphics.GetForeRaw()) continue;
                ink.x0 = std::min(ink.x0, x);
                ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y);
                ink.y1 = std::max(ink.y1, y);
            }
        }
        return ink;
    };
    // Finds the first and last ink column of one row, both -1 when the row is empty. Only pixels
    // in the exact foreground colour count.
    const auto rowInk = [](int y, int w, int& first, int& last) {
        first = -1;
        last = -1;
        for (int x = 0; x < w; ++x) {
            if (At(x, y) != g_graphics.GetForeRaw()) continue;
            if (first < 0) first = x;
            last = x;
        }
    };
    for (int font : {kFontSmall, kFontMedium, kFontText16}) {
        SetUp();
        g_graphics.PutCharAt('L', 0, 0, font, false);
        const int w = kFontAdvance[font];
        const Ink ink = inkOf(w, kFontHeight[font]);
        ASSERT_GE(ink.x1, 0) << font;
        // Middle column of the ink, not of the cell, so uneven margins around the glyph do not
        // shift the comparison.
        const int mid = (ink.x0 + ink.x1) / 2;
        int first = 0;
        int last = 0;
        rowInk(ink.y0, w, first, last);
        EXPECT_LE(last, mid) << "font " << font << ": top of the L not on the left";
        rowInk(ink.y1, w, first, last);
        EXPECT_GT(last, mid) << "font " << font << ": bar of the L not at the bottom";
    }
    for (int font : {kFontLarge, kFontHuge, kFontTiny, kFontText16}) {
        SetUp();
        g_graphics.SetCursor(0, 0);
        g_graphics.PutDigit(font, 7, false);
        const int w = kGlyphWidth[font];
        const Ink ink = inkOf(w, kGlyphRows[font]);
        ASSERT_GE(ink.x1, 0) << font;
        int first = 0;
        int last = 0;
        int topFirst = 0;
        int topLast = 0;
        rowInk(ink.y0, w, topFirst, topLast);
        // The bar has to span at least half of the ink's width. That leaves room for rounded or
        // cut corners but fails when the thin foot of the 7 is on top.
        EXPECT_GE(topLast - topFirst, (ink.x1 - ink.x0) / 2) << "font " << font << ": no bar on top of the 7";
        rowInk(ink.y1, w, first, last);
        EXPECT_LT(last - first, topLast - topFirst) << "font " << font << ": the 7 stands on its bar";
        // A row one third down the ink, below the bar: with 24 rows of ink it is row 8. All its
        // ink must lie in the right half, which a mirrored 7 would fail although its top bar looks
        // the same.
        rowInk(ink.y0 + (ink.y1 - ink.y0 + 1) / 3, w, first, last);
        EXPECT_GE(first, (ink.x0 + ink.x1) / 2) << "font " << font << ": the 7's stroke is on the left";
    }
}

// --- Digits -------------------------------------------------------------------------

TEST_F(TextOutputTest, DigitsOfEveryFont) {
    for (int font = 0; font < kFontCount; ++font) {
        SetUp();
        g_graphics.SetCursor(10, 10);
        for (uint8_t d = 0; d < 10; ++d) g_graphics.PutDigit(font, d, false);
        EXPECT_EQ(screen::ReadText(10, 10, 10, font), "0123456789") << "font " << font;
        EXPECT_EQ(g_graphics.GetCursorX(), 10 + 10 * kFontAdvance[font]);
    }
    SetUp();
    g_graphics.SetCursor(0, 0);
    g_graphics.PutDigit(kFontSmall, kDigitMinus, false);
    g_graphics.PutDigit(kFontSmall, kDigitPoint, false);
    g_graphics.PutDigit(kFontSmall, kDigitBlank, false);
    g_graphics.PutDigit(kFontTiny, kDigitMinus, false);
    g_graphics.PutDigit(kFontTiny, kDigitPoint, false);
    EXPECT_EQ(screen::ReadText(0, 0, 3, kFontSmall), "-. ");
    // The tiny digits follow three cells of kFontSmall on the same cursor, so they start at column
    // 3 * 6 = 18.
    EXPECT_EQ(screen::ReadText(18, 0, 2, kFontTiny), "-.");
}

// The transparent blank neither paints nor moves the cursor, unlike PutChar, which advances for a
// transparent blank. The opaque one fills its box of 28 by 40 pixels, columns 100 to 127 and rows
// 100 to 139, and advances by 28.
TEST_F(TextOutputTest, HugeBlankDigitPaintsOnlyWhenOpaque) {
    g_graphics.SetCursor(100, 100);
    g_graphics.PutDigit28x40(kDigitBlank, true);
    EXPECT_EQ(g_graphics.GetCursorX(), 100);
    EXPECT_TRUE(Untouched(100, 100, 127, 139));
    g_graphics.PutDigit28x40(kDigitBlank, false);
    EXPECT_EQ(g_graphics.GetCursorX(), 128);
    EXPECT_EQ(At(100, 100), g_graphics.GetBackRaw());
    EXPECT_EQ(At(127, 139), g_graphics.GetBackRaw());
}

TEST_F(TextOutputTest, CompositeDigitsAndTheModeNumber) {
    g_graphics.PutCompositeDigitAt(4, 30, 50, false);
    EXPECT_EQ(g_graphics.GetCursorX(), 42);
    EXPECT_EQ(g_graphics.GetCursorY(), 50);
    g_graphics.PutCompositeNumber2At(27, 1, 0);
    // Composite digits are read back with kFontText16, so they have to match that font's glyphs
    // pixel for pixel. Each is 12 by 16: the one drawn at column 30 leaves the cursor at 42, and
    // the last pixel of its cell is (41, 65).
    EXPECT_EQ(screen::ReadText(1, 0, 2, kFontText16), "27");
    EXPECT_EQ(screen::ReadText(30, 50, 1, kFontText16), "4");
    // The blank is four blank quarters, painted.
    g_graphics.PutCompositeDigitAt(kDigitBlank, 30, 50, false);
    EXPECT_EQ(screen::ReadText(30, 50, 1, kFontText16), " ");
    EXPECT_EQ(At(41, 65), g_graphics.GetBackRaw());
}

TEST_F(TextOutputTest, IntegersPercentAndTinyNumbers) {
    g_graphics.PutNumber2At(7, 0, 0, kFontSmall, false);
    g_graphics.PutNumber3(42, kFontSmall);
    g_graphics.PutNumber2(123, kFontSmall, false);  // no room: stars
    // The three printers share one cursor and make seven cells: "07" and "042" with leading zeros,
    // then two stars because 123 does not fit in two digits. The field keeps its width even when
    // the value is too large.
    EXPECT_EQ(screen::ReadText(0, 0, 7, kFontSmall), "07042**");
    g_graphics.PutPercentAt(100, true, 0, 20, kFontMedium, false);
    g_graphics.PutPercent(5, true, kFontMedium, false);
    g_graphics.PutPercent(-3, false, kFontMedium, false);
    // 100 takes three digits where other values take two. -3 is shown as 00, so values below zero
    // are held at zero, and its false flag drops the percent sign.
    EXPECT_EQ(screen::ReadText(0, 20, 9, kFontMedium), "100%05%00");
    g_graphics.SetCursor(0, 50);
    g_graphics.PutTinyNumber2(39);
    EXPECT_EQ(screen::ReadText(0, 50, 2, kFontTiny), "39");
}

TEST_F(TextOutputTest, DecimalPointCellsOfTheDigitFonts) {
    struct Case {
        int font, x0, y0, x1, y1;
    };
    // The rectangle is the dot inside the point's cell, with inclusive corners. The cell is 6
    // pixels wide in all three fonts and as high as the font. Every pixel of it is checked, so the
    // part around the dot has to be painted in the background colour.
    for (const Case c : {Case{kFontLarge, 2, 20, 4, 22}, Case{kFontText16, 2, 14, 3, 15},
                         Case{kFontHuge, 0, 36, 3, 39}}) {
        SetUp();
        g_graphics.SetCursor(50, 50);
        g_graphics.PutDecimalPoint(c.font, false);
        EXPECT_EQ(g_graphics.GetCursorX(), 56);
        for (int y = 0; y < kFontHeight[c.font]; ++y) {
            for (int x = 0; x < 6; ++x) {
                const bool ink = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                ASSERT_EQ(At(50 + x, 50 + y), ink ? g_graphics.GetForeRaw() : g_graphics.GetBackRaw())
                    << c.font << " " << x << "," << y;
            }
        }
    }
}

// --- Numbers ------------------------------------------------------------------------

struct FloatCase {
    // One call of PutFloatAt. The field cells counts digits and the decimal point but not the
    // sign, which gets a cell of its own when signCell is set: -5 in 3 cells reads "-5.0", four
    // cells in all. Without padLeft spare room goes to decimals, as in 0.30 for 0.3. With it the
    // spare room becomes blanks in front of the number and its sign.
    double value;
    int cells;
    bool signCell;
    bool padLeft;
    const char* reads;  // in font 0, cell by cell
};

class PutFloatTest : public TextOutputTest, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(PutFloatTest, ReadsAsExpected) {
    const FloatCase& c = GetParam();
    g_graphics.PutFloatAt(c.value, c.cells, c.signCell, c.padLeft, 12, 30, kFontSmall, false);
    const int n = static_cast<int>(std::strlen(c.reads));
    EXPECT_EQ(screen::ReadText(12, 30, n, kFontSmall), c.reads);
    // The cursor proves the real width of the field, also where it differs from cells. 123.4 in 2
    // cells grows to the four cells " 123", so the cursor ends at 12 + 24 = 36.
    EXPECT_EQ(g_graphics.GetCursorX(), 12 + 6 * n);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PutFloatTest,
    ::testing::Values(
        FloatCase{12.345, 5, false, false, "12.34"},
        FloatCase{1234, 5, false, false, " 1234"},
        FloatCase{0.00123, 6, false, false, "0.0012"},
        FloatCase{-5, 3, true, false, "-5.0"},
        FloatCase{5, 3, true, false, " 5.0"},
        FloatCase{1e20, 6, false, false, "******"},
        FloatCase{-1e18, 5, true, false, "******"},
        // Cut, not rounded, at the last shown digit; a carry still reaches it.
        FloatCase{1.2399, 4, false, false, "1.23"},
        FloatCase{1.99999, 4, false, false, "2.00"},
        FloatCase{9.99999, 4, false, false, "10.0"},
        FloatCase{0.3, 4, false, false, "0.30"},
        FloatCase{0, 4, false, false, "0.00"},
        FloatCase{0.0000001, 6, false, false, "0.0000"},
        FloatCase{-0.5, 4, true, false, "-0.50"},
        // A field too small for the integer part grows to it.
        FloatCase{123.4, 2, false, false, " 123"},
        // Padding on the left keeps the number at the right of its field.
        FloatCase{-1.5, 6, true, true, "   -1.5"},
        FloatCase{42.25, 7, false, true, "   42.2"}),
    [](const ::testing::TestParamInfo<FloatCase>& info) { return std::to_string(info.index); });

TEST_F(TextOutputTest, FloatWithExponent) {
    g_graphics.PutFloatAt(2500000, 8, false, false, 0, 0, kFontSmall, false);
    // Seven cells of 6 pixels hold the mantissa and "*10", so the small exponent starts at column
    // 42. With the sign cell of the negative number below it starts at 48.
    EXPECT_EQ(screen::ReadText(0, 0, 7, kFontSmall), "2.50*10");
    EXPECT_EQ(screen::ReadText(42, 0, 1, kFontTiny), "6");
    // ReadNumber joins the exponent to the text before it: "2.50*106" stands for 2.50 times 10 to
    // the power of 6, not for 106.
    EXPECT_EQ(screen::ReadNumber(0, 0, 60, kFontSmall), "2.50*106");
    g_graphics.PutFloatAt(-1.5e12, 8, true, false, 0, 20, kFontSmall, false);
    EXPECT_EQ(screen::ReadText(0, 20, 8, kFontSmall), "-1.50*10");
    EXPECT_EQ(screen::ReadText(48, 20, 2, kFontTiny), "12");
    // Digit fonts print the mantissa's '*' and exponent in font 1.
    SetUp();
    g_graphics.PutFloatAt(3.5e7, 8, false, false, 0, 0, kFontLarge, false);
    EXPECT_EQ(screen::ReadNumber(0, 0, 300, kFontLarge), "3.50*107");
}

TEST_F(TextOutputTest, NonFiniteValuesShowStars) {
    for (double v : {kNaN, kInf, -kInf}) {
        SetUp();
        g_graphics.PutFloatAt(v, 5, true, false, 0, 0, kFontSmall, false);
        // Stars fill the sign cell too, so 5 cells become 6 stars, and negative infinity looks
        // like the other two values. The blank in the seventh cell shows that the stars stop
        // there.
        EXPECT_EQ(screen::ReadText(0, 0, 7, kFontSmall), "****** ");
        g_graphics.PutFloatAt(v, 4, false, true, 0, 20, kFontMedium, false);
        EXPECT_EQ(screen::ReadText(0, 20, 4, kFontMedium), "****");
        g_graphics.PutFloatAt(v, 4, false, false, 0, 40, kFontHuge, false);
        // The huge digit font's field is read with kFontSmall, because that is the font its stars
        // are printed in.
        EXPECT_EQ(screen::ReadText(0, 40, 4, kFontSmall), "****");
    }
    // The raw pattern of a record's float field.
    SetUp();
    // PutFloatValue takes the bits of a 32-bit float, here a quiet NaN. Its three stars leave the
    // cursor at column 18, where the 2.5 printed next is read.
    g_graphics.PutFloatValue(0x7FC00001u, 3, false, false, kFontSmall, false);
    EXPECT_EQ(screen::ReadText(0, 0, 3, kFontSmall), "***");
    g_graphics.PutFloatValue(std::bit_cast<uint32_t>(2.5f), 3, false, false, kFontSmall, false);
    EXPECT_EQ(screen::ReadText(18, 0, 3, kFontSmall), "2.5");
}

// In the digit fonts the point is a narrow cell; a gap in front keeps the
// field as wide as cells digits, and the sign cell is narrow too.
TEST_F(TextOutputTest, FloatFieldWidthInTheDigitFonts) {
    struct Case {
        int font;
        int signWidth;
    };
    for (const Case c : {Case{kFontLarge, 6}, Case{kFontText16, 6}, Case{kFontHuge, 11}}) {
        SetUp();
        g_graphics.PutFloatAt(-12.34, 5, true, false, 20, 20, c.font, false);
        // In -12.34 the point takes 6 columns in place of a full digit cell, and the gap in front
        // makes up the difference. The field is thus five full advances plus the sign, whatever
        // the digits are, and columns of numbers stay aligned.
        EXPECT_EQ(g_graphics.GetCursorX(), 20 + 5 * kFontAdvance[c.font] + c.signWidth) << c.font;
        EXPECT_EQ(screen::ReadNumberInk(20, 20, 200, c.font, g_graphics.GetForeRaw()), "-12.34") << c.font;
        SetUp();
        // An integer has no point to make up for. Four digits in five cells leave one whole blank
        // cell in front, and the total width is again five advances.
        g_graphics.PutFloatAt(1234, 5, false, false, 20, 20, c.font, false);
        EXPECT_EQ(g_graphics.GetCursorX(), 20 + 5 * kFontAdvance[c.font]) << c.font;
        EXPECT_EQ(screen::ReadNumberInk(20, 20, 200, c.font, g_graphics.GetForeRaw()), "1234") << c.font;
    }
    SetUp();
    g_graphics.PutFloatAt(-0.25, 4, true, false, 0, 0, kFontTiny, false);
    EXPECT_EQ(screen::ReadText(0, 0, 5, kFontTiny), "-0.25");
}

TEST_F(TextOutputTest, TransparentFloatLeavesTheBackground) {
    g_graphics.PutFloatAt(7.5, 6, true, true, 0, 0, kFontLarge, true);
    // Scans the top 24 rows over the full width. A single pixel in the background colour fails,
    // including one in the padding, the sign cell or the cell of the point.
    for (int i = 0; i < kScreenWidth * 24; ++i) {
        const uint16_t p = g_frameBuffer[i];
        ASSERT_TRUE(p == kPaper || p == g_graphics.GetForeRaw()) << i;
    }
    EXPECT_EQ(screen::ReadNumber(0, 0, 200, kFontLarge), "7.5");
}

TEST_F(TextOutputTest, FormatDecimalDigitsAndRounding) {
    int point = 0;
    bool negative = false;
    // The result holds digits only. The value is 0.DIGITS times 10 to the power of point, so
    // "1235" with point 2 is 12.35. FormatFloat takes the number of decimals, while FormatDecimal
    // with true takes the number of significant digits: 123.456 at 4 gives "1235" with point 3,
    // which is 123.5. Both round, where PutFloat cuts.
    EXPECT_STREQ(g_graphics.FormatFloat(-12.345, 2, point, negative), "1235");
    EXPECT_EQ(point, 2);
    EXPECT_TRUE(negative);
    EXPECT_STREQ(g_graphics.FormatDecimal(123.456, 4, point, negative, true), "1235");
    EXPECT_EQ(point, 3);
    // The carry runs through all the digits and lengthens the integer part, so point becomes 3 for
    // a value that has two digits before its point.
    EXPECT_STREQ(g_graphics.FormatDecimal(99.97, 3, point, negative, true), "100");
    EXPECT_EQ(point, 3);
    EXPECT_STREQ(g_graphics.FormatFloat(0.7, 0, point, negative), "1");
    EXPECT_EQ(point, 1);
    // 0.0009 rounds to 0.001, which is 0.1 times 10 to the power of -2, hence the negative point.
    // 0.00009 rounds to nothing at three decimals and gives an empty string, so a caller must be
    // ready for a result without digits.
    EXPECT_STREQ(g_graphics.FormatFloat(0.0009, 3, point, negative), "1");
    EXPECT_EQ(point, -2);
    EXPECT_STREQ(g_graphics.FormatFloat(0.00009, 3, point, negative), "");
    // Nothing that loops or overruns the scratch.
    EXPECT_STREQ(g_graphics.FormatFloat(kNaN, 4, point, negative), "");
    EXPECT_STREQ(g_graphics.FormatFloat(kInf, 4, point, negative), "");
    // A request for 500 decimals is held to what the scratch can take. The point still tells the
    // true size: DBL_MAX has 309 digits before its decimal point, far more than the 99 returned.
    EXPECT_EQ(std::strlen(g_graphics.FormatFloat(DBL_MAX, 500, point, negative)), 99u);
    EXPECT_EQ(point, 309);
    EXPECT_EQ(std::strlen(g_graphics.FormatFloat(1.0 / 3.0, 500, point, negative)), 98u);
    EXPECT_EQ(std::strlen(g_graphics.FormatFloat(5e-324, 98, point, negative)), 0u);
}

// --- Times and dates ------------------------------------------------------------------

TEST_F(TextOutputTest, TimesAndTenths) {
    struct Case {
        int value;
        bool asClock;
        bool noneWhenZero;
        const char* reads;
    };
    constexpr auto kNone = " НЕТ "_dt;
    // As a clock the value counts steps of five minutes: 30 is 150 minutes, 02:30, and 287 is 1435
    // minutes, 23:55. Otherwise it counts tenths, so 125 is 12.5, with the whole part filled to
    // two digits. noneWhenZero replaces only a zero, and the result is five cells wide in every
    // case, so one text overwrites another completely.
    const Case cases[] = {
        {30, true, false, "02:30"}, {0, true, false, "00:00"},   {287, true, true, "23:55"},
        {125, false, false, " 12.5"}, {7, false, true, " 00.7"}, {0, false, true, kNone.c_str()},
        {0, true, true, kNone.c_str()},
    };
    for (const Case& c : cases) {
        SetUp();
        g_graphics.SetCursor(0, 0);
        g_graphics.PutTimeOrTenths(c.value, c.asClock, c.noneWhenZero, kFontSmall);
        EXPECT_EQ(screen::ReadText(0, 0, 5, kFontSmall), c.reads) << c.value;
    }
}

TEST_F(TextOutputTest, DatesWithAndWithoutMonthNames) {
    CDateTime date;
    // Months count from 0 and days from 1: month 11 with day 7 prints as 07.12, and month 4 below
    // is May.
    date.Set(2026, 11, 7, 9, 5, 3, 0, true);
    g_graphics.SetCursor(0, 0);
    g_graphics.PutDate(date, true, true, kFontSmall);
    EXPECT_EQ(screen::ReadUtf8(0, 0, 7, kFontSmall), "07ДEK26");
    g_graphics.SetCursor(0, 10);
    g_graphics.PutDate(date, false, true, kFontSmall);
    EXPECT_EQ(screen::ReadText(0, 10, 8, kFontSmall), "07.12.26");
    g_graphics.SetCursor(0, 20);
    g_graphics.PutDate(date, false, false, kFontSmall);
    // The sixth cell is read as well, to show that without the year there is no second point
    // either.
    EXPECT_EQ(screen::ReadText(0, 20, 6, kFontSmall), "07.12 ");
    date.Set(2025, 4, 31, 0, 0, 0, 0, true);
    g_graphics.SetCursor(0, 30);
    g_graphics.PutDate(date, true, false, kFontMedium);
    EXPECT_EQ(screen::ReadUtf8(0, 30, 5, kFontMedium), "31MAЙ");
}

TEST_F(TextOutputTest, TimeColonBlinksWithTheCurrentSecond) {
    CDateTime time;
    time.Set(2026, 0, 1, 12, 34, 56, 0, true);
    // The blink follows the second of g_now, not that of the time printed. At second 2 the colon
    // is blank and at second 3 it shows, while the printed time stays at second 56. The first call
    // passes true for both flags and keeps its colons although the second is even.
    g_now.Set(2026, 0, 1, 8, 0, 2, 0, true);
    g_graphics.SetCursor(0, 0);
    g_graphics.PutTime(time, true, true, kFontSmall, false);
    EXPECT_EQ(screen::ReadText(0, 0, 8, kFontSmall), "12:34:56");
    g_graphics.SetCursor(0, 10);
    g_graphics.PutTime(time, false, false, kFontSmall, false);
    EXPECT_EQ(screen::ReadText(0, 10, 5, kFontSmall), "12 34");
    g_now.Set(2026, 0, 1, 8, 0, 3, 0, true);
    g_graphics.SetCursor(0, 10);
    // Printed over the same cells without clearing them. The opaque cells replace the blank with
    // the colon, which is how a blinking time is redrawn in place.
    g_graphics.PutTime(time, false, false, kFontSmall, false);
    EXPECT_EQ(screen::ReadText(0, 10, 5, kFontSmall), "12:34");
    g_graphics.PutProgramTimeAt(1, 2, 4, 0, 30);
    EXPECT_EQ(screen::ReadText(0, 30, 8, kFontMedium), "01:02:04");
}

// --- Labels ---------------------------------------------------------------------------

struct LabelCase {
    int n;
    const char* reads;
};

TEST_F(TextOutputTest, OutputLabels) {
    // The cases sit on the edges of the groups, which differ in size: W1 has 5 outputs (0 to 4),
    // W2 to W4 have 10 each (5 to 34) and W5 to W9 have 20 each (35 to 134). For 34, 34 - 5 = 29
    // is the tenth output of the third group of ten, W4.10. Outside 0 to 134 the label is dashes.
    const LabelCase cases[] = {{0, "W1.01"},  {4, "W1.05"},  {5, "W2.01"},   {34, "W4.10"},
                               {35, "W5.01"}, {134, "W9.20"}, {135, "W----"}, {-1, "W----"}};
    for (const LabelCase& c : cases) {
        SetUp();
        g_graphics.SetCursor(0, 0);
        g_graphics.PutOutputLabel(c.n, kFontSmall);
        EXPECT_EQ(screen::ReadText(0, 0, 5, kFontSmall), c.reads) << c.n;
    }
}

TEST_F(TextOutputTest, ObjectLabels) {
    constexpr auto kLogic1 = "АЛГ01"_dt;
    constexpr auto kLogic100 = "АЛГРЗ"_dt;
    constexpr auto kLogic99 = "АЛГ99"_dt;
    // One running number covers all the kinds of object, and the cases sit on the borders between
    // their ranges. From 340 to 474 it is an output number plus 340, so 474 gives output 134,
    // W9.20. The logic labels have two digits, so the hundredth, 584, has a text of its own. A
    // change to the size of one range moves all the labels after it.
    const LabelCase cases[] = {
        {0, "01.01"},   {15, "01.16"},  {16, "02.01"},  {48, "04.01"},   {56, "11.01"},  {116, "21.01"},
        {152, "31.01"}, {187, "33.12"}, {188, " P.01"}, {211, " P.24"},  {212, "B.001"}, {339, "B.128"},
        {340, "W1.01"}, {474, "W9.20"}, {475, " T.01"}, {484, " T.10"},  {485, kLogic1.c_str()},
        {583, kLogic99.c_str()},        {584, kLogic100.c_str()},        {-7, "-----"},
    };
    for (const LabelCase& c : cases) {
        SetUp();
        g_graphics.SetCursor(0, 0);
        g_graphics.PutObjectLabel(c.n, kFontSmall);
        EXPECT_EQ(screen::ReadText(0, 0, 5, kFontSmall), c.reads) << c.n;
    }
    SetUp();
    g_graphics.SetCursor(0, 0);
    g_graphics.PutObjectName(475, kFontSmall);
    // PutObjectName differs from PutObjectLabel past the outputs. 475 is treated as output 475 -
    // 340 = 135, which is out of range and gives dashes, where PutObjectLabel prints " T.01".
    // Below that the two agree: 200 is 12 past 188 and reads P.13.
    EXPECT_EQ(screen::ReadText(0, 0, 5, kFontSmall), "W----");
    g_graphics.SetCursor(0, 10);
    g_graphics.PutObjectName(200, kFontSmall);
    EXPECT_EQ(screen::ReadText(0, 10, 5, kFontSmall), " P.13");
}

TEST_F(TextOutputTest, InputLabelsWithAndWithoutSeparator) {
    // Both parts of a reference count from 0 and the label counts from 1, so number 4 prints as
    // 005. With the flag false the label is four cells wide: B loses its point and P its leading
    // blank.
    g_graphics.PutInputLabelExAt(CChannelRef(16, 4), false, 0, 0, kFontSmall);
    EXPECT_EQ(screen::ReadText(0, 0, 4, kFontSmall), "B005");
    g_graphics.PutInputLabelExAt(CChannelRef(15, 9), false, 0, 10, kFontSmall);
    EXPECT_EQ(screen::ReadText(0, 10, 4, kFontSmall), "P.10");
    g_graphics.PutInputLabelAt(CChannelRef(5, 11), 0, 20, kFontMedium);
    EXPECT_EQ(screen::ReadText(0, 20, 5, kFontMedium), "12.12");
    // A reference with a wild number shows stars, not a wrapped number.
    g_graphics.PutInputLabelAt(CChannelRef(2, 0xFFFFFFFFu), 0, 40, kFontSmall);
    EXPECT_EQ(screen::ReadText(0, 40, 5, kFontSmall), "03.**");
}

TEST_F(TextOutputTest, LoopChannelAndModeLabels) {
    g_graphics.SetCursor(0, 0);
    g_graphics.PutLoopLabel(0, kFontSmall);
    g_graphics.PutLoopLabel(7, kFontSmall);
    EXPECT_EQ(screen::ReadText(0, 0, 10, kFontSmall), " K.01 K.08");
    const LabelCase channels[] = {{0, "V1.01"}, {7, "V1.08"}, {8, "V2.01"}, {15, "V2.08"}, {16, "V----"}};
    for (const LabelCase& c : channels) {
        g_graphics.PutChannelLabelAt(c.n, 0, 20, kFontSmall);
        EXPECT_EQ(screen::ReadText(0, 20, 5, kFontSmall), c.reads) << c.n;
    }
    g_graphics.SetCursor(0, 40);
    for (int mode = 0; mode < 5; ++mode) g_graphics.PutLoopModeLetter(mode, false, kFontSmall, false);
    g_graphics.PutLoopModeLetter(1, true, kFontSmall, false);
    // Modes 0 to 3 print a letter and mode 4 a blank. The last cell is mode 1 again with the flag
    // set, which prints C in place of A.
    EXPECT_EQ(screen::ReadText(0, 40, 6, kFontSmall), "PA\x88K C");
}

TEST_F(TextOutputTest, UnitNames) {
    g_graphics.SetCursor(0, 0);
    g_graphics.PutUnitName(9, kFontSmall);
    // A unit name fills six cells whatever its length, so a shorter name wipes a longer one. Unit
    // 0 is six blanks, which still moves the cursor to 36.
    EXPECT_EQ(screen::ReadText(0, 0, 6, kFontSmall), "%     ");
    g_graphics.PutUnitNameAt(10, 0, 10, kFontSmall);
    EXPECT_EQ(screen::ReadUtf8(0, 10, 6, kFontSmall), "A     ");
    g_graphics.PutUnitNameAt(3, 0, 20, kFontSmall);
    EXPECT_EQ(screen::ReadUtf8(0, 20, 6, kFontSmall), "мA    ");
    g_graphics.PutUnitNameAt(0, 0, 30, kFontSmall);
    EXPECT_EQ(screen::ReadText(0, 30, 6, kFontSmall), "      ");
    EXPECT_EQ(g_graphics.GetCursorX(), 36);
    // The user's texts: six codes, not necessarily terminated.
    std::memcpy(g_commonConfig.unitNames[0], "kg/m3h", 6);
    // Units 17 to 21 are the user's entries 0 to 4. This one ends at its zero byte, so the two
    // letters after it must not appear and blanks fill the cells up to six.
    std::memcpy(g_commonConfig.unitNames[4], "ab\0zz", 6);
    g_graphics.PutUnitNameAt(17, 0, 40, kFontSmall);
    g_graphics.PutUnitName(21, kFontSmall);
    EXPECT_EQ(screen::ReadText(0, 40, 12, kFontSmall), "kg/m3hab    ");
    // 22 and up print nothing.
    g_graphics.PutUnitNameAt(22, 0, 60, kFontSmall);
    g_graphics.PutUnitName(255, kFontSmall);
    g_graphics.PutUnitName(-1, kFontSmall);
    // PutUnitNameAt has set the cursor to column 0, and neither it nor the two calls after it move
    // it. An unknown unit takes no room at all, unlike unit 0.
    EXPECT_EQ(g_graphics.GetCursorX(), 0);
    EXPECT_TRUE(Untouched(0, 60, 100, 67));
}

TEST_F(TextOutputTest, DeviceOrderCode) {
    HardwareConfig hw{};
    hw.boardCodes[0] = 1;
    hw.boardCodes[1] = 20;
    hw.boardCodes[2] = 81;
    hw.slotTypes[1] = 1;
    hw.slotTypes[2] = 5;
    hw.slotTypes[3] = 6;
    hw.analogModules[0] = 2;
    hw.analogModules[1] = 44;
    hw.discreteModules[1] = 1;
    hw.upperDiscreteModules[2] = 2;
    hw.moduleOptions[0] = 3;
    hw.moduleOptions[4] = 6;
    // The shared configuration is set here so that the code does not depend on what an earlier
    // test left in it.
    g_commonConfig.modeFlags = 0;
    constexpr auto kShort = "РК-100-1UT4-1ТВ5-M"_dt;
    g_graphics.SetCursor(0, 0);
    g_graphics.PutDeviceCode(hw, false, false, kFontSmall);
    EXPECT_EQ(screen::ReadText(0, 0, static_cast<int>(kShort.size()), kFontSmall), Codes(kShort.c_str()));
    // The long form appends the module lists: five analog entries each followed by a point, then
    // the discrete, upper discrete and option digits. Digits are not always the stored values: the
    // analog entry 44 prints as M4, and the 2 in upperDiscreteModules prints as 1.
    constexpr auto kLong = "РК-100-1UT4-1ТВ5-M 2.M4.0.0.0.-010-001-30006"_dt;
    g_graphics.SetCursor(0, 10);
    g_graphics.PutDeviceCode(hw, true, false, kFontSmall);
    EXPECT_EQ(screen::ReadText(0, 10, static_cast<int>(kLong.size()), kFontSmall), Codes(kLong.c_str()));
    constexpr auto kZeroed = "РК-100-1UT4-1ТВ5-M 2.M4.0.0.0.-000-000-00000"_dt;
    g_graphics.SetCursor(0, 20);
    // The last flag replaces the discrete, upper discrete and option digits with zeros. The first
    // part and the analog entries stay as they are.
    g_graphics.PutDeviceCode(hw, true, true, kFontSmall);
    EXPECT_EQ(screen::ReadText(0, 20, static_cast<int>(kZeroed.size()), kFontSmall), Codes(kZeroed.c_str()));
}

TEST_F(TextOutputTest, ScreenReaderTellsUnknownCells) {
    g_graphics.FillRect(0, 0, 2, 7, kColourRed, true);  // matches no glyph
    // A cell with ink that fits no glyph reads as a question mark, while the cell beside it, which
    // has no ink at all, reads as a blank.
    EXPECT_EQ(screen::ReadText(0, 0, 2, kFontSmall), "? ");
}

// --- ParseDecimal ------------------------------------------------------------------------

TEST(ParseDecimalTest, Cases) {
    struct Case {
        const char* text;
        double value;
    };
    // Leading blanks and tabs are skipped, and reading stops at the first character that does not
    // belong to the number. There are no exponents, so "1e3" is 1. A text without digits gives 0.
    const Case cases[] = {
        {"  -12.50", -12.5}, {".", 0},   {"1e3", 1},      {"", 0},     {"+7", 7},     {"-", 0},
        {"\t3.25x", 3.25},   {"0.1", 0.1}, {"007.000", 7}, {"-0.004", -0.004},        {"12.", 12},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"0.000000000000000000000000000012345", 1.2345e-29},
    };
    for (const Case& c : cases) {
        const double v = ParseDecimal(c.text);
        // The tolerance is relative, so very large and very small values are held to the same
        // number of digits. For an expected 0 it is 0 too, and the result must be exact.
        EXPECT_NEAR(v, c.value, std::fabs(c.value) * 1e-15) << '"' << c.text << '"';
    }
    EXPECT_EQ(ParseDecimal(static_cast<const char*>(nullptr)), 0.0);
}

TEST(ParseDecimalTest, LongDigitStringsStayFinite) {
    const std::string nines(500, '9');
    // 500 nines are far beyond the largest double, about 1.8e308. The result stops at DBL_MAX with
    // the sign kept and does not become infinite, so code using it has no infinity to deal with.
    EXPECT_EQ(ParseDecimal(nines.c_str()), DBL_MAX);
    EXPECT_EQ(ParseDecimal(("-" + nines).c_str()), -DBL_MAX);
    EXPECT_NEAR(ParseDecimal((nines + "." + nines).c_str()), DBL_MAX, 0);
    const std::string tiny = "0." + std::string(500, '0') + "1";
    // 1e-501 is below the smallest double and ends as a plain 0.
    EXPECT_EQ(ParseDecimal(tiny.c_str()), 0.0);
    const std::string manyFraction = "1." + std::string(1000, '5');
    EXPECT_NEAR(ParseDecimal(manyFraction.c_str()), 1.5555555555555556, 1e-15);
    const std::string longInteger = std::string(30, '1') + ".75";
    // 1e14 is about 1e-15 of the value. Neighbouring doubles of this size are some 1.8e13 apart,
    // so only a few steps of rounding are allowed.
    EXPECT_NEAR(ParseDecimal(longInteger.c_str()), 1.1111111111111111e29, 1e14);
}

}  // namespace

namespace {

// A screen with every kind of printer on it, for a person to look at: set
// EMU_TEST_OUTPUT to a folder and it is written there as printers.png.
TEST_F(TextOutputTest, SampleScreen) {
    CDateTime now;
    now.Set(2026, 11, 17, 9, 41, 7, 0, true);
    g_now = now;
    g_graphics.FillRect(0, 0, 639, 8, kColourGrey, true);
    g_graphics.FillRect(0, 0, 26, 16, kColourGrey, true);
    g_graphics.DrawVLine(26, 17, 479, kColourBlack, true);
    g_graphics.FillRect(27, 9, 639, 479, kColourWorkArea, true);
    g_graphics.SetColours(kColourNearBlack, kColourGrey);
    g_graphics.PutCompositeNumber2At(14, 1, 0);
    constexpr auto kTitle = "Тренды группы 3"_dt;
    g_graphics.PutStringAt(kTitle.c_str(), 40, 1, kFontSmall);
    // Date, blank and time are 7 + 1 + 8 = 16 cells of 6 pixels. Starting at column 541 they end
    // at 636, just inside the screen, so the wrap is not reached.
    g_graphics.SetCursor(541, 1);
    g_graphics.PutDate(now, true, true, kFontSmall);
    g_graphics.PutChar(' ', kFontSmall, false);
    g_graphics.PutTime(now, true, true, kFontSmall, false);

    g_graphics.SetColours(kColourBlack, kColourWorkArea);
    constexpr auto kFont0 = "Шрифт 0: АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдежзийклмнопрстуфхцчшщъыьэюя"_dt;
    constexpr auto kFont1 = "Шрифт 1: Съешь же ещё этих мягких булок"_dt;
    constexpr auto kFont3 = "Шрифт 3: Давление 12,5 кПа"_dt;
    g_graphics.PutStringAt(kFont0.c_str(), 32, 14, kFontSmall);
    g_graphics.PutStringAt(kFont1.c_str(), 32, 26, kFontMedium);
    g_graphics.PutStringAt(kFont3.c_str(), 32, 42, kFontText16);

    // Numbers in every font: a value with a sign, a small one, an integer
    // that fills its field and one with an exponent.
    const double values[] = {-12.345, 0.0123, 1234, 2500000};
    // Top row of each font's line, indexed by font number. The rows do not follow the font order:
    // font 5 stands at 140, above font 4 at 186. A new font needs an entry here.
    const int rowY[kFontCount] = {64, 76, 92, 120, 186, 140};
    for (int font = 0; font < kFontCount; ++font) {
        g_graphics.SetCursor(32, rowY[font]);
        for (double v : values) {
            if (font == kFontHuge && std::fabs(v) > 100) continue;
            g_graphics.PutFloat(v, 6, true, false, font, false);
            g_graphics.PutSpaces(1, kFontSmall);
        }
    }
    g_graphics.SetCursor(32, 240);
    g_graphics.PutFloat(7.25, 8, true, true, kFontHuge, false);
    g_graphics.PutSpaces(1, kFontSmall);
    g_graphics.PutFloat(-99.5, 4, true, false, kFontLarge, true);
    g_graphics.SetCursor(32, 300);
    g_graphics.PutFloat(kNaN, 5, true, false, kFontSmall, false);
    g_graphics.PutChar(' ', kFontSmall, false);
    g_graphics.PutTimeOrTenths(30, true, false, kFontSmall);
    g_graphics.PutTimeOrTenths(125, false, false, kFontSmall);
    g_graphics.PutTimeOrTenths(0, false, true, kFontSmall);
    g_graphics.PutPercent(87, true, kFontSmall, false);
    g_graphics.SetCursor(32, 312);
    // Numbers from different ranges of PutObjectLabel, to show its kinds of label side by side:
    // 190 is P.03, 345 is W2.01 and 476 is T.02.
    for (int n : {0, 60, 190, 230, 345, 476, 490}) {
        g_graphics.PutObjectLabel(n, kFontMedium);
        g_graphics.PutChar(' ', kFontMedium, false);
    }
    g_graphics.SetCursor(32, 328);
    for (int unit : {1, 3, 7, 9, 11, 15}) g_graphics.PutUnitName(unit, kFontMedium);
    g_graphics.SetCursor(32, 344);
    g_graphics.PutDeviceCode(g_hardwareConfig, true, false, kFontSmall);
    g_graphics.SetCursor(32, 356);
    for (uint8_t d = 11; d <= 19; ++d) g_graphics.PutCompositeDigit(d, false);

    const float limits[4] = {0.1f, 0.25f, 0.75f, 0.9f};
    g_graphics.DrawGaugeArc(420, 400, 50, 8, limits);
    g_graphics.DrawValveV(520, 370, 14, 0x0000, PaletteColour(kColourGreen), 1, true);
    g_graphics.DrawValveH(560, 380, 14, 0x0000, PaletteColour(kColourRed), 2, false);
    g_graphics.FillCircle(600, 440, 15, 0x0000, PaletteColour(kColourYellow));

    constexpr auto kCaption = "Уставка"_dt;
    g_graphics.DrawCaptionBox(60, 380, 200, 60, kCaption.c_str(), kColourGrey, kColourWhite, kColourBlack);
    g_graphics.SetColours(kColourBlack, kColourWhite);
    g_graphics.PutFloatAt(-273.15, 6, true, false, 80, 405, kFontText16, false);
    // Puts back the colours of the work area after the white caption box, so anything printed
    // later does not get a white background.
    g_graphics.SetColours(kColourBlack, kColourWorkArea);

    // Only three places are checked: the mode number, the date and time, and the value in the
    // caption box. The rest of the screen is judged by eye from the picture.
    EXPECT_EQ(screen::ReadText(1, 0, 2, kFontText16), "14");
    EXPECT_EQ(screen::ReadUtf8(541, 1, 16, kFontSmall), "17ДEK26 09:41:07");
    EXPECT_EQ(screen::ReadNumberInk(80, 405, 120, kFontText16, PaletteColour(kColourBlack)), "-273.15");
    // A variable that is set but empty counts as not set, and then no picture is written. When it
    // names a folder, failing to write the file fails the test.
    if (const char* dir = std::getenv("EMU_TEST_OUTPUT"); dir != nullptr && *dir != 0) {
        EXPECT_TRUE(WriteFrameBufferPng(TestOutputPath("printers.png")));
    }
}

}  // namespace

namespace {

TEST_F(TextOutputTest, AboutScreenShowsTheVersion) {
    g_graphics.DrawAboutScreen();
    // Orange in two opposite corners shows that the screen was painted to its edges, since SetUp
    // had left kPaper there.
    EXPECT_EQ(At(0, 0), PaletteColour(kColourOrange));
    EXPECT_EQ(At(639, 479), PaletteColour(kColourOrange));
    // The version text is fixed here, so a change of the version on the screen needs the same
    // change in this line.
    EXPECT_EQ(screen::ReadText(356, 230, 8, kFontMedium), "01.72.00");
    if (const char* dir = std::getenv("EMU_TEST_OUTPUT"); dir != nullptr && *dir != 0) {
        EXPECT_TRUE(WriteFrameBufferPng(TestOutputPath("about.png")));
    }
}

}  // namespace
