/*
 * Recognises characters by exact comparison of bit patterns. The font tables are unpacked into
 * lists of patterns, one list per font for fixed-pitch text and one for numbers, built on first
 * use and shared by later calls. A read picks an ink colour, turns a piece of the screen into rows
 * of bits in the patterns' layout and takes the first equal pattern, so list order decides between
 * identical glyphs. Text is read in steps of the font's advance, numbers in steps of the width of
 * each matched glyph.
 */
#include "tests/support/screen_reader.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "display/char_table.h"
#include "display/fonts.h"

namespace screen {
namespace {

// A glyph as rows of bits (bit width - 1 = left column), decoded here from
// the table layouts on their own, not by the drawing code.
struct Pattern {
    char code;
    int width;
    int height;
    std::vector<uint32_t> rows;
};

// The table holds one byte per column with the top row in bit 0, so callers have to turn columns
// into rows; column 0 of a 6-pixel glyph ends up in bit 5 of its row.
bool Font0Bit(unsigned code, int x, int y) { return (kFont6x8[code][x] >> y) & 1u; }

Pattern Font0Pattern(unsigned code, char out) {
    Pattern p{out, 6, 8, std::vector<uint32_t>(8)};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 6; ++x) p.rows[y] |= static_cast<uint32_t>(Font0Bit(code, x, y)) << (5 - x);
    }
    return p;
}

// This table is already stored by rows, left column in bit 7, and needs no turning. It begins at
// code 32, so a lower code would index before its start.
Pattern Font1Pattern(unsigned code, char out) {
    Pattern p{out, 8, 12, std::vector<uint32_t>(12)};
    for (int y = 0; y < 12; ++y) p.rows[y] = kFont8x12[code - 32][y];
    return p;
}

// The left halves of all 24 rows come first and the right halves follow, so row 5 is joined from
// bytes 5 and 29.
Pattern Font2Pattern(unsigned glyph, char out) {
    Pattern p{out, 16, 24, std::vector<uint32_t>(24)};
    for (int y = 0; y < 24; ++y) p.rows[y] = (uint32_t{kFont16x24[glyph][y]} << 8) | kFont16x24[glyph][24 + y];
    return p;
}

Pattern Font3Pattern(unsigned code, char out) {
    Pattern p{out, 12, 16, std::vector<uint32_t>(16)};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Two bands of 12 column bytes: 0-11 hold rows 0-7 and 12-23 hold rows 8-15, top row
            // in bit 0. For x = 3, y = 10 this is byte 15, whose bit 2 goes to bit 8 of row 10.
            const uint8_t column = kFont12x16[code][(y < 8 ? 0 : 12) + x];
            p.rows[y] |= static_cast<uint32_t>((column >> (y % 8)) & 1u) << (11 - x);
        }
    }
    return p;
}

// Puts a 12x16 digit together from four 6x8 glyphs of font 0, in the order top left, top right,
// bottom left, bottom right. Piece 3 has dx = 6 and dy = 8, so its left column goes to bit 5 of
// rows 8-15.
Pattern CompositePattern(unsigned digitCode, char out) {
    const CompositeDigit& digit = FindCompositeDigit(digitCode);
    Pattern p{out, 12, 16, std::vector<uint32_t>(16)};
    for (int piece = 0; piece < 4; ++piece) {
        // A piece value of 256 or more is not a font-0 code; the space takes its place, which
        // keeps the table index in range.
        const unsigned code = digit.pieces[piece] < 256 ? digit.pieces[piece] : 32u;
        const int dx = piece % 2 ? 6 : 0;
        const int dy = piece / 2 ? 8 : 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 6; ++x) {
                p.rows[dy + y] |= static_cast<uint32_t>(Font0Bit(code, x, y)) << (11 - dx - x);
            }
        }
    }
    return p;
}

Pattern HugePattern(unsigned digit, char out) {
    Pattern p{out, 28, 40, std::vector<uint32_t>(40)};
    for (int y = 0; y < 40; ++y) {
        const uint8_t* b = &kDigits28x40[digit][4 * y];
        // The 28 pixels are right-aligned in four bytes. The upper half of the first byte lies
        // outside the glyph and is masked off, since a bit set there could never equal a cell read
        // from the screen with this width.
        p.rows[y] = (uint32_t{b[0] & 0x0Fu} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    }
    return p;
}

Pattern TinyPattern(unsigned glyph, char out) {
    Pattern p{out, 3, 5, std::vector<uint32_t>(5)};
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 3; ++x) p.rows[y] |= static_cast<uint32_t>((kDigits3x5[glyph][x] >> y) & 1u) << (2 - x);
    }
    return p;
}

// A narrow cell of a digit font (point or sign) with a filled rectangle.
Pattern BoxPattern(char out, int width, int height, int x0, int y0, int x1, int y1) {
    Pattern p{out, width, height, std::vector<uint32_t>(height)};
    // Both corners are included: the point of font 2, columns 2-4 and rows 20-22 in a cell 6 wide,
    // is a 3x3 square whose rows are each binary 001110.
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) p.rows[y] |= 1u << (width - 1 - x);
    }
    return p;
}

// The minus of fonts 2 and 3: the font-0 low bar placed in a 6-pixel cell.
Pattern BarMinusPattern(int height, int dy) {
    Pattern p{'-', 6, height, std::vector<uint32_t>(height)};
    const Pattern bar = Font0Pattern('_', '-');
    // The bar keeps its place within the 8 font-0 rows and is moved down by dy; with dy = 4 those
    // rows become 4-11 of the cell. Rows that would fall below the cell are dropped.
    for (int y = 0; y < 8 && dy + y < height; ++y) p.rows[dy + y] = bar.rows[y];
    return p;
}

bool IsBlank(const Pattern& p) {
    return std::all_of(p.rows.begin(), p.rows.end(), [](uint32_t r) { return r == 0; });
}

// Going through uint8_t keeps the byte pattern of codes above 127, whether char is signed or not.
char Code(unsigned c) { return static_cast<char>(static_cast<uint8_t>(c)); }

// Display codes in the order a reading prefers them when glyphs repeat.
std::vector<unsigned> CodeOrder(unsigned last) {
    // ReadCell stops at the first equal glyph, so a code in 32-126 wins over any later code that
    // looks the same. For last = 220 the order is 32-126, 128-220, 127, 1-31; code 0 is left out.
    std::vector<unsigned> order;
    for (unsigned c = 32; c <= std::min(last, 126u); ++c) order.push_back(c);
    for (unsigned c = 128; c <= last; ++c) order.push_back(c);
    if (last >= 127) order.push_back(127);
    for (unsigned c = 1; c < 32; ++c) order.push_back(c);
    return order;
}

char TinyCode(unsigned glyph) {
    if (glyph < 10) return Code('0' + glyph);
    switch (glyph) {
    case 10: return ' ';
    case 11: return '+';
    case 12: return '-';
    case 13: return '.';
    case 14: return ':';
    case 15: return 'E';
    default: return '%';
    }
}

// Glyphs of the fixed-pitch reading of each font.
const std::vector<Pattern>& TextPatterns(int font) {
    // The array is indexed by font number, so the initialisers have to stay in font order. The
    // index is not checked here; ReadText passes the font through ValidFont before it gets this
    // far.
    static const std::vector<Pattern> patterns[kFontCount] = {
        [] {
            std::vector<Pattern> v;
            for (unsigned c : CodeOrder(255)) v.push_back(Font0Pattern(c, Code(c)));
            return v;
        }(),
        [] {
            std::vector<Pattern> v;
            for (unsigned c : CodeOrder(220)) {
                // CodeOrder ends with codes 1-31, which lie before the start of this font's table.
                if (c >= 32) v.push_back(Font1Pattern(c, Code(c)));
            }
            return v;
        }(),
        [] {
            std::vector<Pattern> v;
            for (unsigned d = 0; d < 10; ++d) v.push_back(Font2Pattern(d, Code('0' + d)));
            return v;
        }(),
        [] {
            std::vector<Pattern> v;
            // Composite digits go in ahead of the font's own glyphs, so a shape found in both
            // reads as the digit.
            for (unsigned d = 0; d < 10; ++d) v.push_back(CompositePattern(d, Code('0' + d)));
            for (unsigned c : CodeOrder(239)) v.push_back(Font3Pattern(c, Code(c)));
            return v;
        }(),
        [] {
            std::vector<Pattern> v;
            for (unsigned d = 0; d < 10; ++d) v.push_back(HugePattern(d, Code('0' + d)));
            return v;
        }(),
        [] {
            std::vector<Pattern> v;
            for (unsigned g = 0; g < kDigits3x5Glyphs; ++g) v.push_back(TinyPattern(g, TinyCode(g)));
            return v;
        }(),
    };
    return patterns[font];
}

// Glyphs a number may hold in each font, for the reading without a pitch.
const std::vector<Pattern>& NumberPatterns(int font) {
    static const std::vector<Pattern> patterns[kFontCount] = {
        [] {
            std::vector<Pattern> v;
            for (char c : std::string("0123456789.-*")) v.push_back(Font0Pattern(static_cast<unsigned>(c), c));
            for (unsigned d = 0; d < 10; ++d) v.push_back(TinyPattern(d, Code('0' + d)));
            return v;
        }(),
        [] {
            std::vector<Pattern> v;
            for (char c : std::string("0123456789.-*")) v.push_back(Font1Pattern(static_cast<unsigned>(c), c));
            for (unsigned d = 0; d < 10; ++d) v.push_back(TinyPattern(d, Code('0' + d)));
            return v;
        }(),
        [] {
            std::vector<Pattern> v;
            for (unsigned d = 0; d < 10; ++d) v.push_back(Font2Pattern(d, Code('0' + d)));
            v.push_back(BoxPattern('.', 6, 24, 2, 20, 4, 22));
            v.push_back(BarMinusPattern(24, 4));
            // Font-1 characters are only 12 rows high and match at the top of the 24-row band.
            // They let a reading such as "2.50*106" take in a small multiplication sign and small
            // digits next to the large ones.
            for (char c : std::string("0123456789*")) v.push_back(Font1Pattern(static_cast<unsigned>(c), c));
            return v;
        }(),
        [] {
            std::vector<Pattern> v;
            for (unsigned d = 0; d < 10; ++d) v.push_back(CompositePattern(d, Code('0' + d)));
            v.push_back(BoxPattern('.', 6, 16, 2, 14, 3, 15));
            v.push_back(BarMinusPattern(16, 1));
            for (char c : std::string("0123456789*")) v.push_back(Font1Pattern(static_cast<unsigned>(c), c));
            return v;
        }(),
        [] {
            std::vector<Pattern> v;
            for (unsigned d = 0; d < 10; ++d) v.push_back(HugePattern(d, Code('0' + d)));
            v.push_back(BoxPattern('.', 6, 40, 0, 36, 3, 39));
            v.push_back(BoxPattern('-', 11, 40, 0, 17, 8, 18));
            for (char c : std::string("0123456789*")) v.push_back(Font1Pattern(static_cast<unsigned>(c), c));
            return v;
        }(),
        [] {
            std::vector<Pattern> v;
            for (unsigned g = 0; g < 14; ++g) {
                // Leaves out the blank (10) and the plus (11), so the list holds the ten digits,
                // '-' (12) and '.' (13).
                if (g != 10 && g != 11) v.push_back(TinyPattern(g, TinyCode(g)));
            }
            for (char c : std::string("0123456789*")) v.push_back(Font1Pattern(static_cast<unsigned>(c), c));
            return v;
        }(),
    };
    return patterns[font];
}

// An unknown font falls back to font 0, which keeps the indexes into the per-font tables in range.
int ValidFont(int font) { return font >= 0 && font < kFontCount ? font : 0; }

// Rows of a cell as bits: set where the pixel is the ink.
std::vector<uint32_t> CellBits(int x, int y, int width, int height, uint16_t ink, const uint16_t* buffer) {
    std::vector<uint32_t> rows(height);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // PixelAt gives 0 off the screen, so pixels beyond the edge count as ink when the ink
            // is itself 0.
            if (PixelAt(x + c, y + r, buffer) == ink) rows[r] |= 1u << (width - 1 - c);
        }
    }
    return rows;
}

// Pixel values of a rectangle with their counts, rarest first.
std::vector<std::pair<uint16_t, int>> Colours(int x, int y, int width, int height, const uint16_t* buffer) {
    std::map<uint16_t, int> counts;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) ++counts[PixelAt(x + c, y + r, buffer)];
    }
    std::vector<std::pair<uint16_t, int>> v(counts.begin(), counts.end());
    // The map hands over the values in ascending order and a stable sort keeps that order among
    // equal counts, so a tie goes to the lower pixel value and the reading is repeatable.
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return v;
}

char ReadCell(int x, int y, int font, const uint16_t* buffer) {
    const int width = kGlyphWidth[font];
    const int height = kGlyphRows[font];
    auto colours = Colours(x, y, width, height, buffer);
    if (colours.size() <= 1) return ' ';
    // The context's text colour is the likeliest ink (a dense glyph has
    // fewer paper pixels than ink), then the rarer values.
    const uint16_t fore = g_graphics.GetForeRaw();
    std::stable_partition(colours.begin(), colours.end(), [fore](const auto& c) { return c.first == fore; });
    const std::vector<Pattern>& patterns = TextPatterns(font);
    // Colour order outranks pattern order: all glyphs are tried with the first colour before the
    // second is looked at. Whatever is not the ink counts as paper, however many colours the cell
    // has. The ink occurs in the cell, so the bits are not all zero and a blank glyph cannot match
    // here.
    for (const auto& [ink, count] : colours) {
        const std::vector<uint32_t> bits = CellBits(x, y, width, height, ink, buffer);
        for (const Pattern& p : patterns) {
            if (p.rows == bits) return p.code;
        }
    }
    return '?';
}

}  // namespace

uint16_t PixelAt(int x, int y, const uint16_t* buffer) {
    if (buffer == nullptr || x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
    return buffer[x + kScreenWidth * y];
}

std::string ReadText(int x, int y, int count, int font, const uint16_t* buffer) {
    font = ValidFont(font);
    std::string out;
    for (int k = 0; k < count; ++k) out += ReadCell(x + k * kFontAdvance[font], y, font, buffer);
    return out;
}

std::string ReadUtf8(int x, int y, int count, int font, const uint16_t* buffer) {
    const std::string codes = ReadText(x, y, count, font, buffer);
    return DisplayToUtf8(reinterpret_cast<const uint8_t*>(codes.data()), codes.size());
}

// Walks from left to right. A match appends its character and moves on by the full glyph width;
// otherwise the position moves by one pixel. In font 2 from x = 100, a minus (6 wide) leads to 106
// and a digit (16 wide) to 122. Only the start of a glyph has to lie within width; its cell may
// reach past the end.
std::string ReadNumberInk(int x, int y, int width, int font, uint16_t ink, const uint16_t* buffer) {
    font = ValidFont(font);
    const int band = kGlyphRows[font];
    const std::vector<Pattern>& patterns = NumberPatterns(font);
    std::string out;
    bool unknown = false;
    for (int pos = x; pos < x + width;) {
        const Pattern* match = nullptr;
        for (const Pattern& p : patterns) {
            // A blank pattern would match empty space and jump by its whole width, perhaps into
            // the middle of the next glyph. A pattern taller than the band would be cut by the
            // resize below and could match on its upper part alone.
            if (IsBlank(p) || p.height > band) continue;
            std::vector<uint32_t> bits = CellBits(pos, y, p.width, band, ink, buffer);
            std::vector<uint32_t> want = p.rows;
            // Shorter glyphs are filled up with empty rows, so they match only at the top of the
            // band with nothing beneath them: a 5-row digit in an 8-row band needs rows 5-7 clear.
            want.resize(band, 0);
            if (bits == want) {
                match = &p;
                break;
            }
        }
        if (match != nullptr) {
            out += match->code;
            pos += match->width;
            unknown = false;
            continue;
        }
        // A column with ink that starts no known glyph.
        if (CellBits(pos, y, 1, band, ink, buffer) != std::vector<uint32_t>(band, 0)) {
            if (!unknown) out += '?';
            unknown = true;
        } else {
            unknown = false;
        }
        ++pos;
    }
    return out;
}

std::string ReadNumber(int x, int y, int width, int font, const uint16_t* buffer) {
    // Needed here as well as in ReadNumberInk, because the font indexes kGlyphRows on the next
    // line.
    font = ValidFont(font);
    const auto colours = Colours(x, y, width, kGlyphRows[font], buffer);
    if (colours.size() <= 1) return {};
    const uint16_t fore = g_graphics.GetForeRaw();
    const bool hasFore = std::any_of(colours.begin(), colours.end(), [fore](const auto& c) { return c.first == fore; });
    // The front entry is the rarest value. With 500 pixels of paper, 40 of the text colour and 12
    // of another, the text colour is still taken; the 12 would win only if the text colour were
    // absent.
    return ReadNumberInk(x, y, width, font, hasFore ? fore : colours.front().first, buffer);
}

}  // namespace screen
