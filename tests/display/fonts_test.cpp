#include "display/fonts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "display/char_table.h"

namespace {

using Art = std::vector<std::string>;

// Table bytes of a glyph drawn as rows of '#' and '.', in each font's layout.
std::vector<uint8_t> BytesOf(int font, const Art& art) {
    auto px = [&](int x, int y) { return art[y][x] == '#' ? 1 : 0; };
    std::vector<uint8_t> b;
    switch (font) {
    case 0:  // a byte per column from the left, bit 0 = top row
    case 5:
        for (size_t x = 0; x < art[0].size(); ++x) {
            uint8_t v = 0;
            for (size_t y = 0; y < art.size(); ++y) v |= px(x, y) << y;
            b.push_back(v);
        }
        break;
    case 1:  // a byte per row from the top, bit 7 = left column
        for (size_t y = 0; y < 12; ++y) {
            uint8_t v = 0;
            for (int x = 0; x < 8; ++x) v |= px(x, y) << (7 - x);
            b.push_back(v);
        }
        break;
    case 2:  // rows of the left 8 columns, then rows of the right 8
        for (int half = 0; half < 2; ++half)
            for (int y = 0; y < 24; ++y) {
                uint8_t v = 0;
                for (int x = 0; x < 8; ++x) v |= px(8 * half + x, y) << (7 - x);
                b.push_back(v);
            }
        break;
    case 3:  // columns of rows 0-7, then columns of rows 8-15, bit 0 = top
        for (int band = 0; band < 2; ++band)
            for (int x = 0; x < 12; ++x) {
                uint8_t v = 0;
                for (int y = 0; y < 8; ++y) v |= px(x, 8 * band + y) << y;
                b.push_back(v);
            }
        break;
    case 4:  // per row: 4 columns in the low nibble (bit 3 left), then 3 bytes
        for (int y = 0; y < 40; ++y) {
            b.push_back(static_cast<uint8_t>(px(0, y) << 3 | px(1, y) << 2 | px(2, y) << 1 | px(3, y)));
            for (int k = 0; k < 3; ++k) {
                uint8_t v = 0;
                for (int x = 0; x < 8; ++x) v |= px(4 + 8 * k + x, y) << (7 - x);
                b.push_back(v);
            }
        }
        break;
    }
    return b;
}

struct KnownGlyph {
    const char* name;
    int font;
    const uint8_t* bytes;  // the table's glyph
    Art art;               // the glyph as its BDF source draws it
};

// Asymmetric glyphs, so that a mirrored or transposed layout shows.
std::vector<KnownGlyph> KnownGlyphs() {
    return {
        {"font 0 Я", 0, kFont6x8[148],
         {"......", ".###..", "#..#..", "#..#..", ".###..", "#..#..", "#..#..", "......"}},
        {"font 1 Б", 1, kFont8x12[128 - 32],
         {"........", "#####...", "#.......", "#.......", "#.......", "#####...", "#....#..", "#....#..",
          "#....#..", "#####...", "........", "........"}},
        {"font 2 digit 7", 2, kFont16x24[7],
         {"................", "................", "................", "..#############.", "..#############.",
          "..###.......###.", "..###.......###.", "..###.......###.", "..###......###..", "...........###..",
          "..........###...", "..........###...", ".........###....", ".........###....", "........###.....",
          "........###.....", ".......###......", ".......###......", ".......###......", ".......###......",
          ".......###......", ".......###......", ".......###......", "................"}},
        {"font 3 Я", 3, kFont12x16[148],
         {"............", "............", "............", "...######...", "..##...##...", "..##...##...",
          "..##...##...", "...######...", ".....####...", "....##.##...", "...##..##...", "..##...##...",
          "..##...##...", "............", "............", "............"}},
        {"font 4 digit 7", 4, kDigits28x40[7],
         {"............................", "....####################....", "...######################...",
          "..########################..", "..########........########..", "..#######..........#######..",
          "..######............######..", "..######............######..", "...####.............######..",
          "....##..............######..", "....................######..", "...................######...",
          "...................######...", "..................######....", "..................######....",
          ".................######.....", ".................######.....", "................######......",
          "................######......", "...............######.......", "...............######.......",
          "..............######........", "..............######........", ".............######.........",
          ".............######.........", "............######..........", "............######..........",
          "...........######...........", "...........######...........", "...........######...........",
          "...........######...........", "...........######...........", "...........######...........",
          "...........######...........", "...........######...........", "...........######...........",
          "...........######...........", "...........######...........", "............####............",
          ".............##............."}},
        {"font 5 digit 2", 5, kDigits3x5[2], {"###", "..#", "###", "#..", "###"}},
    };
}

TEST(FontsTest, TablesHaveTheControllerSizes) {
    EXPECT_EQ(sizeof(kFont6x8), 256u * 6);
    EXPECT_EQ(sizeof(kFont8x12), 189u * 12);
    EXPECT_EQ(sizeof(kFont16x24), 88u * 48);
    EXPECT_EQ(sizeof(kFont12x16), 240u * 24);
    EXPECT_EQ(sizeof(kDigits28x40), 10u * 160);
    EXPECT_EQ(sizeof(kDigits3x5), 17u * 3);
    EXPECT_EQ(sizeof(kCompositeDigitPieces), 19u * 10);
    const int advance[6] = {6, 8, 16, 12, 28, 4};
    const int height[6] = {8, 12, 24, 16, 40, 6};
    const int bytes[6] = {6, 12, 48, 24, 160, 3};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(kFontAdvance[f], advance[f]) << "font " << f;
        EXPECT_EQ(kFontHeight[f], height[f]) << "font " << f;
        EXPECT_EQ(kGlyphBytes[f], bytes[f]) << "font " << f;
    }
}

TEST(FontsTest, GlyphBytesFollowEachFontsLayout) {
    for (const KnownGlyph& g : KnownGlyphs()) {
        SCOPED_TRACE(g.name);
        ASSERT_EQ(static_cast<int>(g.art.size()), kGlyphRows[g.font]);
        ASSERT_EQ(static_cast<int>(g.art[0].size()), kGlyphWidth[g.font]);
        const std::vector<uint8_t> expected = BytesOf(g.font, g.art);
        ASSERT_EQ(static_cast<int>(expected.size()), kGlyphBytes[g.font]);
        EXPECT_EQ(std::vector<uint8_t>(g.bytes, g.bytes + expected.size()), expected);
        // The pixel reader that the printers use agrees with the art.
        const GlyphRef ref{g.bytes, g.font};
        for (int y = 0; y < ref.Rows(); ++y)
            for (int x = 0; x < ref.Width(); ++x)
                EXPECT_EQ(ref.Pixel(x, y), g.art[y][x] == '#') << "x " << x << " y " << y;
        EXPECT_FALSE(ref.Pixel(-1, 0));
        EXPECT_FALSE(ref.Pixel(0, ref.Rows()));
    }
}

bool IsBlank(const GlyphRef& g) {
    for (int y = 0; y < g.Rows(); ++y)
        for (int x = 0; x < g.Width(); ++x)
            if (g.Pixel(x, y)) return false;
    return true;
}

std::vector<uint8_t> Pixels(const GlyphRef& g) {
    std::vector<uint8_t> p;
    for (int y = 0; y < g.Rows(); ++y)
        for (int x = 0; x < g.Width(); ++x) p.push_back(g.Pixel(x, y));
    return p;
}

// A glyph's pixels as a key of a set.
std::string Key(const std::vector<uint8_t>& pixels) { return std::string(pixels.begin(), pixels.end()); }

// Every code of a text font's range that shows a character has a glyph of
// its own (the screen reader tells codes apart by their glyphs).
TEST(FontsTest, EveryCharacterOfATextFontHasItsOwnGlyph) {
    struct Range {
        int font;
        unsigned first, last;
    };
    for (const Range r : {Range{0, 0, 255}, Range{1, 32, 220}, Range{3, 0, 239}}) {
        SCOPED_TRACE("font " + std::to_string(r.font));
        std::set<std::string> seen;
        for (unsigned code = r.first; code <= r.last; ++code) {
            const char32_t ch = kDisplayCharTable[code];
            if (ch == 0 || ch == U' ') continue;
            const GlyphRef g = FindCharGlyph(r.font, code);
            EXPECT_FALSE(IsBlank(g)) << "code " << code;
            EXPECT_TRUE(seen.insert(Key(Pixels(g))).second) << "code " << code << " looks like another code";
        }
        EXPECT_TRUE(IsBlank(FindCharGlyph(r.font, ' ')));
    }
}

std::vector<uint8_t> Reversed(std::vector<uint8_t> p) {
    for (uint8_t& v : p) v = !v;
    return p;
}

// The screen reader knows a cell's ink only from its pixels: no glyph may be
// another one of its font in reverse colours.
TEST(FontsTest, NoGlyphIsAnotherInReverseColours) {
    struct Font {
        int font;
        std::vector<GlyphRef> glyphs;
    };
    std::vector<Font> fonts(6);
    for (int f = 0; f < 6; ++f) fonts[f].font = f;
    for (unsigned c = 0; c < 256; ++c) fonts[0].glyphs.push_back(FindCharGlyph(0, c));
    for (unsigned c = 32; c <= 220; ++c) fonts[1].glyphs.push_back(FindCharGlyph(1, c));
    for (unsigned c = 0; c < 88; ++c) fonts[2].glyphs.push_back(FindDigitGlyph(2, c));
    for (unsigned c = 0; c < 240; ++c) fonts[3].glyphs.push_back(FindCharGlyph(3, c));
    for (unsigned c = 0; c < 10; ++c) fonts[4].glyphs.push_back(FindDigitGlyph(4, c));
    for (unsigned c = 0; c < 17; ++c) fonts[5].glyphs.push_back(FindDigitGlyph(5, c));
    for (const Font& f : fonts) {
        std::set<std::string> all;
        for (const GlyphRef& g : f.glyphs) all.insert(Key(Pixels(g)));
        for (size_t i = 0; i < f.glyphs.size(); ++i) {
            EXPECT_EQ(all.count(Key(Reversed(Pixels(f.glyphs[i])))), 0u) << "font " << f.font << " glyph " << i;
        }
    }
}

TEST(FontsTest, DigitFontsHaveEveryGlyph) {
    for (unsigned d = 0; d < 10; ++d) {
        EXPECT_FALSE(IsBlank(FindDigitGlyph(2, d))) << d;
        EXPECT_FALSE(IsBlank(FindDigitGlyph(4, d))) << d;
        EXPECT_FALSE(IsBlank(FindDigitGlyph(5, d))) << d;
    }
    EXPECT_TRUE(IsBlank(FindDigitGlyph(2, 10)));
    EXPECT_TRUE(IsBlank(FindDigitGlyph(5, 10)));
    for (unsigned g = 11; g < 88; ++g) EXPECT_FALSE(IsBlank(FindDigitGlyph(2, g))) << g;
    for (unsigned g = 11; g < 17; ++g) EXPECT_FALSE(IsBlank(FindDigitGlyph(5, g))) << g;
}

// Codes outside a table give its blank and never read past it (the
// sanitizers catch a stray read; the checks say which glyph was taken).
TEST(FontsTest, CodesOutsideATableGiveItsBlank) {
    EXPECT_EQ(FindCharGlyph(1, 31).bytes, kFont8x12[0]);
    EXPECT_EQ(FindCharGlyph(1, 0).bytes, kFont8x12[0]);
    EXPECT_EQ(FindCharGlyph(1, 221).bytes, kFont8x12[0]);
    EXPECT_EQ(FindCharGlyph(1, 220).bytes, kFont8x12[188]);
    EXPECT_EQ(FindCharGlyph(2, 87).bytes, kFont16x24[87]);
    EXPECT_EQ(FindCharGlyph(2, 88).bytes, kFont16x24[10]);
    EXPECT_EQ(FindCharGlyph(3, 239).bytes, kFont12x16[239]);
    EXPECT_EQ(FindCharGlyph(3, 240).bytes, kFont12x16[32]);
    EXPECT_EQ(FindCharGlyph(0, 256).bytes, kFont6x8[32]);
    // Fonts other than 1-3 print characters in the 6x8 glyphs.
    EXPECT_EQ(FindCharGlyph(4, 'A').bytes, kFont6x8['A']);
    EXPECT_EQ(FindCharGlyph(-1, 'A').bytes, kFont6x8['A']);
    EXPECT_EQ(FindDigitGlyph(5, 17).bytes, kDigits3x5[10]);
    EXPECT_EQ(FindDigitGlyph(2, 200).bytes, kFont16x24[10]);
    EXPECT_TRUE(IsBlank(FindDigitGlyph(4, 10)));
    for (int font = -1; font <= 6; ++font) {
        for (unsigned code : {0u, 31u, 32u, 87u, 88u, 127u, 220u, 221u, 239u, 240u, 255u, 256u, 1000u, UINT_MAX}) {
            IsBlank(FindCharGlyph(font, code));
            IsBlank(FindDigitGlyph(font, code));
            const CompositeDigit& c = FindCompositeDigit(code);
            for (uint16_t piece : c.pieces) EXPECT_LT(piece, 256);
        }
    }
}

TEST(FontsTest, CompositeDigitsAreTheFont3DigitsAndTheirCodes) {
    auto draw = [](const CompositeDigit& c) {
        std::vector<uint8_t> p(12 * 16, 0);
        for (int q = 0; q < 4; ++q) {
            EXPECT_LT(c.pieces[q], 256);
            const GlyphRef g = FindCharGlyph(0, c.pieces[q]);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 6; ++x) p[(8 * (q / 2) + y) * 12 + 6 * (q % 2) + x] = g.Pixel(x, y);
        }
        return p;
    };
    for (unsigned d = 0; d < 10; ++d) {
        EXPECT_EQ(draw(FindCompositeDigit(d)), Pixels(FindCharGlyph(3, '0' + d))) << "digit " << d;
    }
    // Code 10 is a blank of four code-32 glyphs; codes 11 and up use entry
    // code - 1; digit codes beyond the table are blank too.
    for (unsigned code : {10u, 20u, 300u}) {
        for (uint16_t piece : FindCompositeDigit(code).pieces) EXPECT_EQ(piece, 32) << code;
    }
    EXPECT_EQ(&FindCompositeDigit(11), &kCompositeDigitPieces[10]);
    EXPECT_EQ(&FindCompositeDigit(19), &kCompositeDigitPieces[18]);
    std::set<std::string> states;
    for (unsigned code = 11; code <= 19; ++code) {
        EXPECT_TRUE(states.insert(Key(draw(FindCompositeDigit(code)))).second) << code;
    }
}

// Fonts 2 and 3 print their minus sign as the 6x8 code 95 at y + 4 and y + 1:
// its bar has to land in the middle of their digits.
TEST(FontsTest, Code95IsALowBarThatServesAsTheBigMinus) {
    const GlyphRef bar = FindCharGlyph(0, 95);
    for (int y = 0; y < 8; ++y) {
        int set = 0;
        for (int x = 0; x < 6; ++x) set += bar.Pixel(x, y);
        if (y < 6) {
            EXPECT_EQ(set, 0) << "row " << y;
        } else {
            EXPECT_GE(set, 4) << "row " << y;
        }
    }
}

}  // namespace
