#pragma once
// The six bitmap fonts of the display. The tables are generated at build time
// from the glyph sources in resources/fonts (tools/font_builder); their byte
// layouts are those of the controller:
//
//   font 0  kFont6x8      256 glyphs, index = code. 6 bytes, one per column
//                         from the left, bit 0 = top row.
//   font 1  kFont8x12     189 glyphs for codes 32-220, index = code - 32.
//                         12 bytes, one per row from the top, bit 7 = left.
//   font 2  kFont16x24    88 glyphs, index = code 0-87. 48 bytes: 24 row
//                         bytes of the left 8 columns (bit 7 left), then 24
//                         of the right 8 columns.
//   font 3  kFont12x16    240 glyphs, index = code 0-239. 24 bytes: 12 column
//                         bytes of rows 0-7 (bit 0 top), then 12 of rows 8-15.
//   font 4  kDigits28x40  10 digits. 160 bytes: 40 rows of 4 bytes; the first
//                         holds the 4 leftmost columns in its low nibble
//                         (bit 3 left), the others 8 columns each (bit 7 left).
//   font 5  kDigits3x5    17 glyphs by digit code. 3 bytes, one per column,
//                         bit 0 = top row, 5 rows.
//
// Font 2 holds the digits 0-9, a blank (10), the state pictograms of four
// glyphs each (64 x 24 pixels) from 11 outputs and status signals, 27 discrete
// inputs, 43 signal outputs, 59 signal outputs waiting for an acknowledgement
// and 75 enable outputs (+4 on, +8 inverted; enable outputs have no inverted
// form), and at 83-87 the loop state glyphs (72 + state 11-15: Automatic,
// Cascade, Remote, Manual, autotuning).
//
// Font 3 draws its digits from kCompositeDigitPieces: four font-0 glyphs in a
// 2 x 2 arrangement. Entries 0-9 are the digits, entries 10-18 the digit
// codes 11-19: loop states 11-15 as above, 16 high warning, 17 high alarm,
// 18 low alarm, 19 low warning. Digit code 10 is a blank made of four code-32
// glyphs. The font-0 codes of the pieces are given out by the build among the
// codes that show no character (1-31 first).
//
// Font 5 digit codes: 0-9, 10 blank, 11 plus, 12 minus, 13 point, 14 slash,
// 15 E, 16 percent. No glyph is another in reverse colours, so that a cell
// reads back the same whatever its colours.
//
// The lookups below never read outside a table, whatever the code.
#include <cstddef>
#include <cstdint>

inline constexpr int kFontAdvance[6] = {6, 8, 16, 12, 28, 4};
inline constexpr int kFontHeight[6] = {8, 12, 24, 16, 40, 6};
// The pixel size of a glyph of each table (font 5's 3 x 5 sits in a 4 x 6 cell).
inline constexpr int kGlyphWidth[6] = {6, 8, 16, 12, 28, 3};
inline constexpr int kGlyphRows[6] = {8, 12, 24, 16, 40, 5};
inline constexpr int kGlyphBytes[6] = {6, 12, 48, 24, 160, 3};

inline constexpr unsigned kFont8x12FirstCode = 32;
inline constexpr unsigned kFont8x12LastCode = 220;
inline constexpr unsigned kFont16x24Glyphs = 88;
inline constexpr unsigned kFont12x16Glyphs = 240;
inline constexpr unsigned kDigits3x5Glyphs = 17;
inline constexpr unsigned kCompositeDigitCount = 19;

extern const uint8_t kFont6x8[256][6];
extern const uint8_t kFont8x12[kFont8x12LastCode - kFont8x12FirstCode + 1][12];
extern const uint8_t kFont16x24[kFont16x24Glyphs][48];
extern const uint8_t kFont12x16[kFont12x16Glyphs][24];
extern const uint8_t kDigits28x40[10][160];
extern const uint8_t kDigits3x5[kDigits3x5Glyphs][3];

#pragma pack(push, 1)
// Four 16-bit font-0 codes (top-left, top-right, bottom-left, bottom-right)
// plus one spare word, as the controller stores them.
struct CompositeDigit {
    uint16_t pieces[4];
    uint16_t spare;
};
#pragma pack(pop)
static_assert(sizeof(CompositeDigit) == 10);

extern const CompositeDigit kCompositeDigitPieces[kCompositeDigitCount];

// A glyph's bytes and the table layout (font number 0-5) they are in.
struct GlyphRef {
    const uint8_t* bytes;
    int layout;

    int Width() const { return kGlyphWidth[layout]; }
    int Rows() const { return kGlyphRows[layout]; }
    // Whether the pixel at column x, row y of the glyph is set; false outside.
    bool Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= kGlyphWidth[layout] || y >= kGlyphRows[layout]) return false;
        switch (layout) {
        case 0:
        case 5:
            return (bytes[x] >> y) & 1;
        case 1:
            return (bytes[y] >> (7 - x)) & 1;
        case 2:
            return x < 8 ? (bytes[y] >> (7 - x)) & 1 : (bytes[24 + y] >> (15 - x)) & 1;
        case 3:
            return y < 8 ? (bytes[x] >> y) & 1 : (bytes[12 + x] >> (y - 8)) & 1;
        case 4: {
            const uint8_t* row = bytes + 4 * y;
            return x < 4 ? (row[0] >> (3 - x)) & 1 : (row[1 + (x - 4) / 8] >> (7 - (x - 4) % 8)) & 1;
        }
        default:
            return false;
        }
    }
};

namespace font_detail {
inline constexpr uint8_t kBlank28x40[160] = {};
inline constexpr CompositeDigit kBlankComposite = {{32, 32, 32, 32}, 0};
}  // namespace font_detail

// The glyph that a character code shows in a font, as CGraphics::PutChar
// draws it: font 1 glyph code - 32 (codes below 32 draw glyph 0), font 2 and
// font 3 glyph code, every other font the 6x8 glyph. Codes beyond a table
// give its blank.
inline GlyphRef FindCharGlyph(int font, unsigned code) {
    switch (font) {
    case 1:
        if (code < kFont8x12FirstCode || code > kFont8x12LastCode) return {kFont8x12[0], 1};
        return {kFont8x12[code - kFont8x12FirstCode], 1};
    case 2:
        return {kFont16x24[code < kFont16x24Glyphs ? code : 10], 2};
    case 3:
        return {kFont12x16[code < kFont12x16Glyphs ? code : 32], 3};
    default:
        return {kFont6x8[code < 256 ? code : 32], 0};
    }
}

// The digit glyph of font 2, 4 or 5 for a digit code; codes without a glyph
// give a blank. (Fonts 0 and 1 print digits as characters, font 3 through
// FindCompositeDigit.)
inline GlyphRef FindDigitGlyph(int font, unsigned digitCode) {
    switch (font) {
    case 4:
        return {digitCode < 10 ? kDigits28x40[digitCode] : font_detail::kBlank28x40, 4};
    case 5:
        return {kDigits3x5[digitCode < kDigits3x5Glyphs ? digitCode : 10], 5};
    default:
        return {kFont16x24[digitCode < kFont16x24Glyphs ? digitCode : 10], 2};
    }
}

// The four font-0 pieces of a composite 12x16 digit: codes 0-9 and 11-19;
// 10 and every other code give the blank of four code-32 glyphs.
inline const CompositeDigit& FindCompositeDigit(unsigned digitCode) {
    if (digitCode < 10) return kCompositeDigitPieces[digitCode];
    if (digitCode >= 11 && digitCode <= kCompositeDigitCount) return kCompositeDigitPieces[digitCode - 1];
    return font_detail::kBlankComposite;
}
