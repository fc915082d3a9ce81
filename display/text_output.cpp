// Character, string, number and label output of the graphics context.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/channel_ref.h"
#include "core/config_image.h"
#include "core/config_records.h"
#include "core/date_time.h"
#include "core/general_settings.h"
#include "display/char_table.h"
#include "display/fonts.h"
#include "display/graphics.h"

namespace {

// Glyph counts of the tables; a code past a table draws a blank cell.
constexpr unsigned kFont1Glyphs = kFont8x12LastCode - kFont8x12FirstCode + 1;
constexpr unsigned kHugeDigitGlyphs = 10;

// These sizes fix the layouts that the drawing code indexes by hand: 6 column bytes per small
// glyph, 12 row bytes for 8x12, two 24-byte halves for 16x24, two 12-column halves for 12x16, 40
// rows of 4 bytes for the huge digits and 3 column bytes for the tiny ones. A table in another
// layout would be read across glyph borders.
static_assert(sizeof(kFont6x8) == 256 * 6);
static_assert(sizeof(kFont8x12) == 189 * 12);
static_assert(sizeof(kFont16x24) == kFont16x24Glyphs * 48);
static_assert(sizeof(kFont12x16) == kFont12x16Glyphs * 24);
static_assert(sizeof(kDigits28x40) == kHugeDigitGlyphs * 160);
static_assert(sizeof(kDigits3x5) == kDigits3x5Glyphs * 3);

// The longest text a string operation draws, and a bound for counts of
// repeated cells (more than a screen row of the smallest font is never
// visible).
constexpr int kMaxStringLength = 80;
constexpr int kMaxCells = 256;

// Cursor positions far off the screen are held here; they only ever clip.
constexpr int kCursorLimit = 1 << 14;

// The index is not checked here, so callers pass a font that has already been through ValidFont.
int Advance(int font) { return kFontAdvance[font]; }
int Height(int font) { return kFontHeight[font]; }

}  // namespace

// ---------------------------------------------------------------------------
// Built-in texts

namespace {
// All units are padded to the same six codes, so they share one type and can be elements of one
// array.
constexpr auto kUnit0 = PadDisplayText<6>(""_dt);
constexpr auto kUnit1 = PadDisplayText<6>("°C"_dt);
constexpr auto kUnit2 = PadDisplayText<6>("K"_dt);
constexpr auto kUnit3 = PadDisplayText<6>("мА"_dt);
constexpr auto kUnit4 = PadDisplayText<6>("мВ"_dt);
constexpr auto kUnit5 = PadDisplayText<6>("В"_dt);
constexpr auto kUnit6 = PadDisplayText<6>("Ом"_dt);
constexpr auto kUnit7 = PadDisplayText<6>("кПа"_dt);
constexpr auto kUnit8 = PadDisplayText<6>("МПа"_dt);
constexpr auto kUnit9 = PadDisplayText<6>("%"_dt);
constexpr auto kUnit10 = PadDisplayText<6>("А"_dt);
constexpr auto kUnit11 = PadDisplayText<6>("м3/ч"_dt);
constexpr auto kUnit12 = PadDisplayText<6>("т/ч"_dt);
constexpr auto kUnit13 = PadDisplayText<6>("кВт"_dt);
constexpr auto kUnit14 = PadDisplayText<6>("Гц"_dt);
constexpr auto kUnit15 = PadDisplayText<6>("об/мин"_dt);
constexpr auto kUnit16 = PadDisplayText<6>("м"_dt);
}  // namespace

// The position in this array is the unit code used by PutUnitName. Codes from kUnitNameCount on
// belong to the user's own texts, so adding a unit here moves those as well.
const DisplayText<kUnitNameLength> kUnitNames[kUnitNameCount] = {
    kUnit0, kUnit1, kUnit2,  kUnit3,  kUnit4,  kUnit5,  kUnit6,  kUnit7,  kUnit8,
    kUnit9, kUnit10, kUnit11, kUnit12, kUnit13, kUnit14, kUnit15, kUnit16,
};

// Indexed by the zero-based month, so March is entry 2; PutDate adds 1 only when it writes the
// month as a number.
const DisplayText<3> kMonthNames[12] = {
    "ЯНВ"_dt, "ФЕВ"_dt, "МАР"_dt, "АПР"_dt, "МАЙ"_dt, "ИЮН"_dt,
    "ИЮЛ"_dt, "АВГ"_dt, "СЕН"_dt, "ОКТ"_dt, "НОЯ"_dt, "ДЕК"_dt,
};

namespace {
// Base-board types by display code (as the hardware settings give them: codes
// 0-9 as stored, 16 the discrete board of position 3, 17-20 the boards 20,
// 21, 81 and 82).
constexpr auto kBoard0 = "0 нет платы"_dt;
// The code before the first space is more than decoration: PutDeviceCode draws just that part
// through PutCode2. It must stay one or two codes long and be followed by a space if it has only
// one.
constexpr auto kBoard1 = "1 универсальные входы"_dt;
constexpr auto kBoard2 = "2 термопары"_dt;
constexpr auto kBoard3 = "3 термосопротивления"_dt;
constexpr auto kBoard4 = "4 токовые входы"_dt;
constexpr auto kBoard5 = "5 входы напряжения"_dt;
constexpr auto kBoard6 = "6 резерв"_dt;
constexpr auto kBoard7 = "7 частотные входы"_dt;
constexpr auto kBoard8 = "8 счётные входы"_dt;
constexpr auto kBoard9 = "9 входы 4-20 мА"_dt;
constexpr auto kBoard10 = "A резерв"_dt;
constexpr auto kBoard11 = "B резерв"_dt;
constexpr auto kBoard12 = "C резерв"_dt;
constexpr auto kBoard13 = "D резерв"_dt;
constexpr auto kBoard14 = "E резерв"_dt;
constexpr auto kBoard15 = "F резерв"_dt;
constexpr auto kBoard16 = "Д дискретные входы"_dt;
constexpr auto kBoard17 = "U универсальная плата"_dt;
constexpr auto kBoard18 = "R плата реле"_dt;
constexpr auto kBoard19 = "T4 4 токовых выхода"_dt;
constexpr auto kBoard20 = "T8 8 токовых выходов"_dt;

// I/O module types by display code (codes up to 16 as stored, 17 and 18 the
// modules 44 and 48).
constexpr auto kModule0 = "0 нет модуля"_dt;
// The same rule as for the boards holds here: the leading one or two codes go into the extended
// order code, the rest is the readable name.
constexpr auto kModule1 = "1 универсальный модуль"_dt;
constexpr auto kModule2 = "2 модуль термопар"_dt;
constexpr auto kModule3 = "3 модуль термосопротивлений"_dt;
constexpr auto kModule4 = "4 токовый модуль"_dt;
constexpr auto kModule5 = "5 модуль напряжения"_dt;
constexpr auto kModule6 = "6 частотный модуль"_dt;
constexpr auto kModule7 = "7 счётный модуль"_dt;
constexpr auto kModule8 = "8 модуль 4-20 мА"_dt;
constexpr auto kModule9 = "9 сетевой модуль"_dt;
constexpr auto kModule10 = "A резерв"_dt;
constexpr auto kModule11 = "B резерв"_dt;
constexpr auto kModule12 = "C резерв"_dt;
constexpr auto kModule13 = "D резерв"_dt;
constexpr auto kModule14 = "E резерв"_dt;
constexpr auto kModule15 = "F резерв"_dt;
constexpr auto kModule16 = "G резерв"_dt;
constexpr auto kModule17 = "M4 модуль 4 каналов"_dt;
constexpr auto kModule18 = "M8 модуль 8 каналов"_dt;

// The order code: model prefix, the text of an I/O slot of type 5.
constexpr auto kModelPrefix = "РК-100-"_dt;
constexpr auto kCurrentInputSlot = "ТВ"_dt;
}  // namespace

// The position is the board display code, so the order must match the numbering above. The
// pointers lead into the constants of this namespace, which live as long as the program.
const char* const kBoardTypeTexts[kBoardTypeCount] = {
    kBoard0.c_str(),  kBoard1.c_str(),  kBoard2.c_str(),  kBoard3.c_str(),  kBoard4.c_str(),  kBoard5.c_str(),
    kBoard6.c_str(),  kBoard7.c_str(),  kBoard8.c_str(),  kBoard9.c_str(),  kBoard10.c_str(), kBoard11.c_str(),
    kBoard12.c_str(), kBoard13.c_str(), kBoard14.c_str(), kBoard15.c_str(), kBoard16.c_str(), kBoard17.c_str(),
    kBoard18.c_str(), kBoard19.c_str(), kBoard20.c_str(),
};

// The position is the module display code. PutDeviceCode compares a code with kModuleTypeCount
// before it indexes this array.
const char* const kModuleTypeTexts[kModuleTypeCount] = {
    kModule0.c_str(),  kModule1.c_str(),  kModule2.c_str(),  kModule3.c_str(),  kModule4.c_str(),
    kModule5.c_str(),  kModule6.c_str(),  kModule7.c_str(),  kModule8.c_str(),  kModule9.c_str(),
    kModule10.c_str(), kModule11.c_str(), kModule12.c_str(), kModule13.c_str(), kModule14.c_str(),
    kModule15.c_str(), kModule16.c_str(), kModule17.c_str(), kModule18.c_str(),
};

namespace {
constexpr auto kNone = "НЕТ"_dt;
// Prefix of a logic-result label, and the text of result 100.
constexpr auto kLogicPrefix = "АЛГ"_dt;
constexpr auto kLogicHundred = "РЗ"_dt;
}  // namespace

// ---------------------------------------------------------------------------
// Glyph drawing

void CGraphics::SetCursor(int x, int y) {
    SetCursorX(x);
    SetCursorY(y);
}

// Holding the position within 16384 either way keeps later sums, such as cursor plus cell width,
// far from integer overflow. A request for x = 100000 becomes 16384 and is still clipped.
void CGraphics::SetCursorX(int x) { cursorX_ = std::clamp(x, -kCursorLimit, kCursorLimit); }

void CGraphics::SetCursorY(int y) { cursorY_ = std::clamp(y, -kCursorLimit, kCursorLimit); }

// Common end of the glyph routines: each brings its font's layout into row masks, and this copies
// them to the target with clipping. Bit (width - 1) of a mask is the left column, so width may be
// at most 32. The cursor is not moved; that is left to the caller.
void CGraphics::BlitRows(int x, int y, int width, int height, const uint32_t* rows, bool transparent) {
    // Cells wholly off the screen end here, so the ranges below are not empty for a cell of
    // positive size.
    if (x >= kScreenWidth || y >= kScreenHeight || x <= -width || y <= -height) return;
    // Only the visible part of the cell is walked. With x = -2 and width 6, c0 is 2, so the first
    // pixel written is screen column 0; without this the writes would land outside the row.
    const int r0 = std::max(0, -y);
    const int r1 = std::min(height, kScreenHeight - y);
    const int c0 = std::max(0, -x);
    const int c1 = std::min(width, kScreenWidth - x);
    for (int r = r0; r < r1; ++r) {
        const uint32_t bits = rows[r];
        uint16_t* row = target_ + kScreenWidth * (y + r);
        for (int c = c0; c < c1; ++c) {
            // The left column is tested first: at width 6, c = 0 looks at bit 5 and c = 5 at bit
            // 0. Clear bits are painted only in opaque mode, which is what erases an older
            // character under the new one.
            if ((bits >> (width - 1 - c)) & 1u) {
                row[x + c] = foreground_;
            } else if (!transparent) {
                row[x + c] = background_;
            }
        }
    }
}

// Stands in for a glyph that has no picture: an opaque cell must still erase what was there, a
// transparent one leaves it. The cursor stays, so the caller has to advance it.
void CGraphics::PaintCell(int width, int height, bool transparent) {
    if (transparent || width <= 0 || height <= 0) return;
    // FillRaw takes the last column and row as included, hence the - 1.
    FillRaw(cursorX_, cursorY_, cursorX_ + width - 1, cursorY_ + height - 1, background_);
}

namespace {

// Rows of a glyph as bit masks, bit (width - 1) = left column. The font
// stores columns; the rows of all its glyphs are turned once, as the small
// font is what most screens are written in.
using Font0RowTable = std::array<std::array<uint8_t, 8>, 256>;

// Turns the column bytes of the 6x8 font into row masks for BlitRows. Bit 0 of a column byte is
// the top row.
Font0RowTable TurnFont0() {
    Font0RowTable table{};
    for (int code = 0; code < 256; ++code) {
        const uint8_t* g = kFont6x8[code];
        for (int r = 0; r < 8; ++r) {
            uint32_t bits = 0;
            // Collects bit r of the six columns, left column first, so it ends up as the highest
            // bit. If only g[0] has bit 0 set, row 0 becomes binary 100000 and the other rows get
            // 0 from it.
            for (int c = 0; c < 6; ++c) bits = (bits << 1) | ((g[c] >> r) & 1u);
            table[static_cast<size_t>(code)][static_cast<size_t>(r)] = static_cast<uint8_t>(bits);
        }
    }
    return table;
}

void Font0Rows(uint8_t code, uint32_t rows[8]) {
    // A local static is built on the first call and then kept, so the turning is paid for once.
    // The language also makes this first build safe when several threads arrive together.
    static const Font0RowTable kRows = TurnFont0();
    // An 8-bit code cannot leave the 256 entries, so no range check is needed.
    const std::array<uint8_t, 8>& glyph = kRows[code];
    for (int r = 0; r < 8; ++r) rows[r] = glyph[static_cast<size_t>(r)];
}

}  // namespace

// Draws at the cursor without advancing it, unlike PutChar. The composite digits and the minus
// sign in PutFloat depend on this, as they place small glyphs at positions of their own.
void CGraphics::PutFont0Glyph(uint8_t code, bool transparent) {
    uint32_t rows[8];
    Font0Rows(code, rows);
    BlitRows(cursorX_, cursorY_, 6, 8, rows, transparent);
}

// Draws one cell at the cursor and moves the cursor on by the font's advance; the string and label
// routines rely on this to write cell after cell. In the small and medium fonts code is a
// character code, while in the 16x24 and 12x16 tables it is the plain glyph index.
void CGraphics::PutChar(uint8_t code, int font, bool transparent) {
    font = ValidFont(font);
    // A transparent space would change no pixel, so only the cursor moves. The shortcut is limited
    // to the two fonts in which code 32 means a space.
    if (code == ' ' && transparent && (font == kFontSmall || font == kFontMedium)) {
        AdvanceCursor(Advance(font));
        return;
    }
    uint32_t rows[24];
    switch (font) {
    case kFontMedium: {
        // The table starts at the space, so 'A' (65) is glyph 33. Codes below 32 would wrap to a
        // huge unsigned index and are sent to the blank as well.
        unsigned index = code < 32 ? 0u : code - 32u;
        if (index >= kFont1Glyphs) index = 0;  // past the table: the blank
        const uint8_t* g = kFont8x12[index];
        for (int r = 0; r < 12; ++r) rows[r] = g[r];
        BlitRows(cursorX_, cursorY_, 8, 12, rows, transparent);
        break;
    }
    case kFontLarge:
        // Without an offset, the digits 0 to 9 are the codes 0 to 9 here. Codes past the table
        // still take up a cell, so the text after them keeps its place.
        if (code >= kFont16x24Glyphs) {
            PaintCell(16, 24, transparent);
        } else {
            const uint8_t* g = kFont16x24[code];
            // The first 24 bytes are the left half of the glyph and the next 24 the right half:
            // row 5 is made of g[5] and g[29].
            for (int r = 0; r < 24; ++r) rows[r] = (static_cast<uint32_t>(g[r]) << 8) | g[24 + r];
            BlitRows(cursorX_, cursorY_, 16, 24, rows, transparent);
        }
        break;
    case kFontText16:
        if (code >= kFont12x16Glyphs) {
            PaintCell(12, 16, transparent);
        } else {
            const uint8_t* g = kFont12x16[code];
            for (int r = 0; r < 16; ++r) {
                // Twelve column bytes hold the upper eight rows and twelve more the lower eight.
                // Row 10 is therefore bit 2 (10 & 7) of bytes 12 to 23.
                const uint8_t* half = r < 8 ? g : g + 12;
                uint32_t bits = 0;
                for (int c = 0; c < 12; ++c) bits = (bits << 1) | ((half[c] >> (r & 7)) & 1u);
                rows[r] = bits;
            }
            BlitRows(cursorX_, cursorY_, 12, 16, rows, transparent);
        }
        break;
    default:
        PutFont0Glyph(code, transparent);
        break;
    }
    // One advance for all the branches above, including those that only painted a blank cell.
    AdvanceCursor(Advance(font));
}

void CGraphics::PutCharAt(uint8_t code, int x, int y, int font, bool transparent) {
    SetCursor(x, y);
    PutChar(code, font, transparent);
}

void CGraphics::PutCharRepeated(uint8_t code, int count, int font, bool transparent) {
    // The upper limit bounds the work for a wild count; a zero or negative count draws nothing.
    count = std::min(count, kMaxCells);
    for (int i = 0; i < count; ++i) PutChar(code, font, transparent);
}

// Stops at the zero code or after 80 codes, whichever comes first, so a text without a terminator
// cannot run on for ever. A null text draws nothing and leaves the cursor alone.
void CGraphics::PutString(const uint8_t* text, int font, bool transparent) {
    if (text == nullptr) return;
    for (int i = 0; i < kMaxStringLength && text[i] != 0; ++i) PutChar(text[i], font, transparent);
}

void CGraphics::PutStringAt(const uint8_t* text, int x, int y, int font) {
    SetCursor(x, y);
    PutString(text, font, false);
}

// Fills exactly width cells, up to kMaxCells, so a shorter text wipes out the rest of a longer one
// drawn before it. A two-code text at width 6 gives two characters and four spaces; a null text
// gives spaces only.
void CGraphics::PutPadded(const uint8_t* text, int width, int font, bool transparent) {
    width = std::min(width, kMaxCells);
    bool ended = text == nullptr;
    for (int i = 0; i < width; ++i) {
        // Once set, the flag stays set, so nothing is read behind the terminator. A text that
        // fills the whole width needs no terminator at all, which PutUnitName uses.
        if (!ended && text[i] == 0) ended = true;
        PutChar(ended ? static_cast<uint8_t>(' ') : text[i], font, transparent);
    }
}

void CGraphics::PutPaddedAt(const uint8_t* text, int width, int x, int y, int font, bool transparent) {
    SetCursor(x, y);
    PutPadded(text, width, font, transparent);
}

void CGraphics::PutSpaces(int count, int font) { PutCharRepeated(' ', count, font, false); }

// Draws the short code at the head of a board or module text. "T4 4 ..." gives T4, while "7 ..."
// gives just 7, because a space or terminator in second place is left out instead of taking a
// cell.
void CGraphics::PutCode2(const char* code, int font) {
    if (code == nullptr || code[0] == 0) return;
    PutChar(static_cast<uint8_t>(code[0]), font, false);
    if (code[1] != ' ' && code[1] != 0) PutChar(static_cast<uint8_t>(code[1]), font, false);
}

void CGraphics::PutCodes(const char* text, int font) { PutString(text, font, false); }

// ---------------------------------------------------------------------------
// Digits and integers

void CGraphics::PutDigitChar(int digit, int font, bool transparent) {
    // The space is the starting value, so the blank and any other code without a character of its
    // own come out as an empty cell.
    uint8_t code = ' ';
    if (digit >= 0 && digit <= 9) {
        code = static_cast<uint8_t>('0' + digit);
    } else if (digit == kDigitMinus) {
        code = '-';
    } else if (digit == kDigitPoint) {
        code = '.';
    }
    PutChar(code, font, transparent);
}

// Takes digit codes, meaning the values 0 to 9 and the special kDigit codes, not characters, and
// sends them to the routine that knows the font's digits. This lets PutFloat write its number
// without caring how each font stores them.
void CGraphics::PutDigit(int font, uint8_t digitCode, bool transparent) {
    switch (ValidFont(font)) {
    // The 16x24 table is indexed by digit code already, so the code goes to PutChar without adding
    // '0'.
    case kFontLarge: PutChar(digitCode, kFontLarge, transparent); break;
    case kFontText16: PutCompositeDigit(digitCode, transparent); break;
    case kFontHuge: PutDigit28x40(digitCode, transparent); break;
    case kFontTiny: PutTinyDigit(digitCode, transparent); break;
    default: PutDigitChar(digitCode, ValidFont(font), transparent); break;
    }
}

// In transparent mode a blank takes no width at all here: the cursor is not moved. The other digit
// routines advance over a blank in both modes.
void CGraphics::PutDigit28x40(uint8_t digitCode, bool transparent) {
    if (digitCode >= kHugeDigitGlyphs) {
        // The blank (and anything past the digits): an opaque blank cell,
        // or nothing at all.
        if (transparent) return;
        PaintCell(28, 40, false);
        AdvanceCursor(28);
        return;
    }
    const uint8_t* g = kDigits28x40[digitCode];
    uint32_t rows[40];
    for (int r = 0; r < 40; ++r) {
        const uint8_t* b = g + 4 * r;
        // A row has 28 pixels in four bytes, highest first. Only the low four bits of the first
        // byte belong to the glyph, and its bit 3 becomes bit 27, the left column.
        rows[r] = (static_cast<uint32_t>(b[0] & 0x0F) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                  (static_cast<uint32_t>(b[2]) << 8) | b[3];
    }
    BlitRows(cursorX_, cursorY_, 28, 40, rows, transparent);
    AdvanceCursor(28);
}

// Codes past the small table give a blank cell, and the cursor moves on either way.
void CGraphics::PutTinyDigit(uint8_t digitCode, bool transparent) {
    if (digitCode >= kDigits3x5Glyphs) {
        PaintCell(3, 5, transparent);
    } else {
        const uint8_t* g = kDigits3x5[digitCode];
        uint32_t rows[5];
        for (int r = 0; r < 5; ++r) {
            uint32_t bits = 0;
            // Columns are turned into rows as in TurnFont0, with three columns and bit 0 at the
            // top.
            for (int c = 0; c < 3; ++c) bits = (bits << 1) | ((g[c] >> r) & 1u);
            rows[r] = bits;
        }
        BlitRows(cursorX_, cursorY_, 3, 5, rows, transparent);
    }
    AdvanceCursor(kFontAdvance[kFontTiny]);
}

void CGraphics::PutTinyNumber2(int n) {
    // Numbers that do not fit still take two cells, so whatever follows keeps its position.
    if (n < 0 || n > 99) {
        PutTinyDigit(kDigitMinus, false);
        PutTinyDigit(kDigitMinus, false);
        return;
    }
    PutTinyDigit(static_cast<uint8_t>(n / 10), false);
    PutTinyDigit(static_cast<uint8_t>(n % 10), false);
}

void CGraphics::PutCompositeDigit(uint8_t digitCode, bool transparent) {
    PutCompositeDigitAt(digitCode, cursorX_, cursorY_, transparent);
}

// Builds a 12x16 digit from four 6x8 glyphs, two above and two below, and leaves the cursor one
// digit further on.
void CGraphics::PutCompositeDigitAt(uint8_t digitCode, int x, int y, bool transparent) {
    SetCursor(x, y);
    // SetCursor may have limited the position, so the values it stored are used for the four
    // pieces.
    x = cursorX_;
    y = cursorY_;
    const uint16_t* pieces = FindCompositeDigit(digitCode).pieces;
    // The order of the pieces is upper left, upper right, lower left, lower right.
    static constexpr int kOffsets[4][2] = {{0, 0}, {6, 0}, {0, 8}, {6, 8}};
    for (int k = 0; k < 4; ++k) {
        cursorX_ = x + kOffsets[k][0];
        cursorY_ = y + kOffsets[k][1];
        // Pieces are 16 bits wide, and a value of 256 or more draws a space. Without the test, the
        // cast to 8 bits would turn it into some unrelated glyph.
        PutFont0Glyph(static_cast<uint8_t>(pieces[k] < 256 ? pieces[k] : ' '), transparent);
    }
    // The pieces left the cursor at the lower right quarter. It is put back on the top line, 12
    // pixels on, so that digits can follow each other.
    cursorX_ = x + 12;
    cursorY_ = y;
}

void CGraphics::PutCompositeNumber2At(int n, int x, int y) {
    // A number out of range blanks both digits, which also erases the value shown before.
    if (n < 0 || n > 99) {
        PutCompositeDigitAt(kDigitBlank, x, y, false);
        PutCompositeDigitAt(kDigitBlank, x + 12, y, false);
        return;
    }
    PutCompositeDigitAt(static_cast<uint8_t>(n / 10), x, y, false);
    PutCompositeDigitAt(static_cast<uint8_t>(n % 10), x + 12, y, false);
}

void CGraphics::PutStars(int count, int font) {
    count = std::clamp(count, 0, kMaxCells);
    for (int i = 0; i < count; ++i) PutChar('*', font, false);
}

// Makes no range check: n must be 0 to 99, or the sums give characters other than digits. A
// leading zero is kept, so 7 is drawn as 07.
void CGraphics::PutTwoDigits(int n, int font, bool transparent) {
    PutChar(static_cast<uint8_t>('0' + n / 10), font, transparent);
    PutChar(static_cast<uint8_t>('0' + n % 10), font, transparent);
}

// Always two cells wide: 5 gives 05, and anything outside 0 to 99 gives two stars. Other routines
// pass -1 on purpose to get the stars for an invalid value.
void CGraphics::PutNumber2(int n, int font, bool transparent) {
    if (n < 0 || n > 99) {
        PutChar('*', font, transparent);
        PutChar('*', font, transparent);
        return;
    }
    PutTwoDigits(n, font, transparent);
}

void CGraphics::PutNumber3(int n, int font) {
    if (n < 0 || n > 999) {
        PutStars(3, font);
        return;
    }
    PutChar(static_cast<uint8_t>('0' + n / 100), font, false);
    // PutTwoDigits keeps the inner zero: 305 is drawn as 3 and then 05.
    PutTwoDigits(n % 100, font, false);
}

void CGraphics::PutNumber2At(int n, int x, int y, int font, bool transparent) {
    SetCursor(x, y);
    PutNumber2(n, font, transparent);
}

void CGraphics::PutNumber3At(int n, int x, int y, int font) {
    SetCursor(x, y);
    PutNumber3(n, font);
}

// The small, medium and tiny fonts have the point as a digit of full width. In the others it is a
// square in a narrow 6-pixel cell, a width PutFloat reckons with when it lays out its field.
void CGraphics::PutDecimalPoint(int font, bool transparent) {
    font = ValidFont(font);
    if (font == kFontSmall || font == kFontMedium || font == kFontTiny) {
        PutDigit(font, kDigitPoint, transparent);
        return;
    }
    // The cell has to be painted before the square, or the background would cover the point.
    PaintCell(6, Height(font), transparent);
    const int x = cursorX_;
    const int y = cursorY_;
    switch (font) {
    // FillRaw includes both ends, so the squares are 2, 3 and 4 pixels wide for the three fonts,
    // each near the bottom of its cell.
    case kFontText16: FillRaw(x + 2, y + 14, x + 3, y + 15, foreground_); break;
    case kFontLarge: FillRaw(x + 2, y + 20, x + 4, y + 22, foreground_); break;
    default: FillRaw(x, y + 36, x + 3, y + 39, foreground_); break;
    }
    AdvanceCursor(6);
}

// ---------------------------------------------------------------------------
// Numbers

const char* CGraphics::FormatDecimal(double value, int count, int& pointPosition, bool& negative,
                                     bool significantMode) {
    // The digits are returned without sign or point and read as 0.ddd times ten to pointPosition:
    // 12.5 gives 125... with 2, and 0.05 gives 5... with -1. They stay in scratch_, so the next
    // call overwrites them and a caller must use or copy them first.
    char* s = scratch_;
    // One byte is kept back for the terminator.
    constexpr int kMaxDigits = static_cast<int>(sizeof scratch_) - 1;
    count = std::min(count, 98);
    pointPosition = 0;
    negative = false;
    s[0] = 0;
    // NaN would never divide down to an integer part of 0; such values have
    // no digits.
    if (!std::isfinite(value)) return s;
    // Negative zero does not compare below zero, so it is given no sign.
    if (value < 0) {
        negative = true;
        value = -value;
    }
    double integer = 0;
    double fraction = std::modf(value, &integer);

    int length = 0;
    if (integer != 0) {
        // Digits from the last; the 0.03 takes up the error of the division.
        char reversed[330];
        // For 123 the digits come out as 3, 2, 1. Dividing by 10 may leave 0.29999 in place of
        // 0.3, and the added 0.03 lifts this to 3 again. The largest double has 309 integer
        // digits, so 330 places are enough.
        int n = 0;
        do {
            double rest = 0;
            const double f = std::modf(integer / 10, &rest);
            integer = rest;
            reversed[n++] = static_cast<char>('0' + std::clamp(static_cast<int>((f + 0.03) * 10), 0, 9));
        } while (integer != 0 && n < static_cast<int>(sizeof reversed));
        // The number of integer digits is the point position. It is taken from n and not from the
        // shortened length, so the magnitude stays right even if the buffer cannot hold all
        // digits.
        pointPosition = n;
        length = std::min(n, kMaxDigits);
        for (int i = 0; i < length; ++i) s[i] = reversed[n - 1 - i];
    } else if (fraction > 0) {
        // Zeros after the point are not stored but counted: 0.004 becomes 0.4 with position -2.
        // Zero itself must not get here, as multiplying would never bring it up to 1; the test on
        // fraction above sees to that.
        while (fraction * 10 < 1) {
            fraction *= 10;
            --pointPosition;
        }
    }

    // r is the number of digits to keep. In significant mode that is count itself; otherwise count
    // means decimals, so the integer digits are added: 12.345 with two decimals keeps 4. A
    // negative position takes digits away, as they would lie behind the last decimal.
    const int r = significantMode ? count : count + pointPosition;
    if (r < 0) {
        s[0] = 0;  // nothing left at this precision
        return s;
    }
    // One digit more than wanted is produced, and it decides the rounding.
    const int wanted = std::min(r + 1, kMaxDigits);
    length = std::min(length, wanted);
    // After the integer digits the fraction supplies the rest, one digit per multiplication by 10.
    while (length < wanted) {
        fraction *= 10;
        double digit = 0;
        fraction = std::modf(fraction, &digit);
        s[length++] = static_cast<char>('0' + std::clamp(static_cast<int>(digit), 0, 9));
    }
    // Rounds half up on the extra digit s[r], which is then cut off. When the buffer is too short
    // to hold that digit, the result stays unrounded. The test also leaves room for the one digit
    // a carry may add.
    if (r + 1 <= kMaxDigits) {
        bool carry = s[r] - '0' + 5 > 9;
        length = r;
        // The carry moves left through the nines: 1299 with a carry becomes 1300.
        for (int k = r - 1; carry && k >= 0; --k) {
            if (s[k] == '9') {
                s[k] = '0';
            } else {
                ++s[k];
                carry = false;
            }
        }
        // Still a carry means that every kept digit was a nine and is now zero. 9.996 in three
        // significant digits turns into 100 with position 2, that is 10.0. With two decimals a
        // digit is put in front, giving 1000, that is 10.00. The same path makes 0.006 with two
        // decimals into 0.01, although r was 0.
        if (carry) {
            ++pointPosition;
            if (significantMode) {
                if (length > 0) s[0] = '1';
            } else {
                std::memmove(s + 1, s, static_cast<size_t>(length));
                s[0] = '1';
                ++length;
            }
        }
    }
    s[length] = 0;
    return s;
}

// Writes a number into a field of fixed size. cells counts digits and point; the sign cell is
// extra, and the *10 suffix of large values is taken out of cells. The order is padding, sign,
// number, exponent, each step going on from the cursor the last one left.
void CGraphics::PutFloat(double value, int cells, bool signCell, bool padLeft, int font, bool transparent) {
    font = ValidFont(font);
    cells = std::clamp(cells, 0, kMaxCells);
    const bool bigFont = font == kFontLarge || font == kFontText16 || font == kFontHuge;
    // Values that cannot be shown fill the field with stars, sign cell included. They are drawn in
    // the medium or small font, because the larger tables are indexed by digit and not by
    // character.
    if (!std::isfinite(value) || std::fabs(value) >= 1e18) {
        PutStars(cells + (signCell ? 1 : 0), font == kFontMedium ? kFontMedium : kFontSmall);
        return;
    }
    int exponent = 0;
    // From a million on, the value becomes a mantissa below 10 and an exponent: 12345678 is shown
    // as 1.23... times ten to the 7. The limit of 1e18 above keeps the exponent at two digits.
    // Four cells are given up for the suffix.
    if (std::fabs(value) >= 1000000.0) {
        value /= 1000000.0;
        exponent = 6;
        while (std::fabs(value) >= 10) {
            value /= 10;
            ++exponent;
        }
        cells -= 4;
    }
    const double m = std::fabs(value);
    // n is the room for the integer digits, the point and one decimal: 25.4 needs 4. A narrower
    // field is widened to n - 1, which still holds the integer part, so the number may then run
    // past the width asked for.
    const int n = m < 10 ? 3 : m < 100 ? 4 : m < 1000 ? 5 : 6;
    if (cells < n - 1) {
        cells = n - 1;
    } else if (padLeft && cells > n) {
        // With padLeft the spare cells become one empty block on the left: 25.4 in 8 cells gets 4
        // blank cells and then 25.4. Without it they are filled with further decimals.
        const int surplus = (cells - n) * Advance(font);
        PaintCell(surplus, Height(font), transparent);
        AdvanceCursor(surplus);
        cells = n;
    }

    int point = 0;
    bool negative = false;
    const char* digits = FormatFloat(value, cells, point, negative);
    int next = 0;
    // When the digits run out, this returns 0 and stays on the terminator, so the cells left over
    // show zeros and nothing is read behind the text.
    const auto nextDigit = [&]() -> uint8_t {
        if (digits[next] == 0) return 0;
        return static_cast<uint8_t>(digits[next++] - '0');
    };

    if (point == cells - 1) {
        // An integer that fills the field loses its point.
        PutDigit(font, kDigitBlank, transparent);
        // The blank used up one cell. With cells now equal to point, the loop below never comes to
        // the point: 250 in 4 cells is a blank and then 2, 5, 0.
        --cells;
    } else if (point < cells - 1 && bigFont) {
        // The narrow point cell: keep the field's total width.
        const int gap = Advance(font) - 6;
        // The point will take only 6 pixels of its cell, so the remainder is painted here, left of
        // sign and digits, and the right edge of the number does not move.
        PaintCell(gap, Height(font), transparent);
        AdvanceCursor(gap);
    }

    // The cell is drawn for positive numbers too, so the digits do not shift when the sign
    // changes.
    if (signCell) {
        if (bigFont) {
            const int width = font == kFontHuge ? 11 : 6;
            PaintCell(width, Height(font), transparent);
            if (negative) {
                const int x = cursorX_;
                const int y = cursorY_;
                if (font == kFontHuge) {
                    FillRaw(x, y + 17, x + 8, y + 18, foreground_);
                } else {
                    // In these two fonts the minus is the small underscore, moved to a height that
                    // suits the font. It is drawn transparent since its cell has just been
                    // painted, and cursorY_ is put back because the digits after it use the same
                    // line.
                    cursorY_ = y + (font == kFontLarge ? 4 : 1);
                    PutFont0Glyph('_', true);
                    cursorY_ = y;
                }
            }
            AdvanceCursor(width);
        } else {
            PutDigit(font, negative ? kDigitMinus : kDigitBlank, transparent);
        }
    }

    // Below 1 the leading zero and the point are written first, followed by the zeros that a
    // negative position stands for. 0.05 in 5 cells is 0 and the point, one zero from position -1,
    // then 5 and 0.
    if (point <= 0) {
        PutDigit(font, 0, transparent);
        PutDecimalPoint(font, transparent);
        cells -= 2;
        // The test on cells ends this for very small values, which then show zeros only.
        while (point < 0 && cells > 0) {
            PutDigit(font, 0, transparent);
            ++point;
            --cells;
        }
        for (int k = 0; k < cells; ++k) PutDigit(font, nextDigit(), transparent);
    } else {
        for (int k = 0; k < cells; ++k) {
            // The point uses a cell but no digit: 12.5 in 5 cells is 1, 2, point, 5, 0.
            if (k == point) {
                PutDecimalPoint(font, transparent);
            } else {
                PutDigit(font, nextDigit(), transparent);
            }
        }
    }

    if (exponent != 0) {
        if (font == kFontSmall || font == kFontMedium) {
            PutChar('*', font, transparent);
            PutChar('1', font, transparent);
            PutChar('0', font, transparent);
            // The tiny digits start at the top of the cell and so stand as a superscript. The tens
            // are drawn only when there are any, so this suffix has four or five characters.
            if (exponent >= 10) PutTinyDigit(static_cast<uint8_t>(exponent / 10), transparent);
            PutTinyDigit(static_cast<uint8_t>(exponent % 10), transparent);
        } else {
            PutChar('*', kFontMedium, transparent);
            PutDigit(font, 1, transparent);
            PutDigit(font, 0, transparent);
            if (exponent >= 10) PutChar(static_cast<uint8_t>('0' + exponent / 10), kFontMedium, transparent);
            PutChar(static_cast<uint8_t>('0' + exponent % 10), kFontMedium, transparent);
        }
    }
}

void CGraphics::PutFloatValue(uint32_t bits, int cells, bool signCell, bool padLeft, int font, bool transparent) {
    // The bits are taken over as a float and not converted as a number: 0x41480000 is 12.5.
    // Patterns for infinity or not-a-number end as stars in PutFloat.
    PutFloat(std::bit_cast<float>(bits), cells, signCell, padLeft, font, transparent);
}

void CGraphics::PutFloatAt(double value, int cells, bool signCell, bool padLeft, int x, int y, int font,
                           bool transparent) {
    SetCursor(x, y);
    PutFloat(value, cells, signCell, padLeft, font, transparent);
}

// Values are limited and never starred: 150 shows 100 and -5 shows 00. The width is three digits
// at 100 and two below, so a caller must allow for the change.
void CGraphics::PutPercent(int n, bool withSign, int font, bool transparent) {
    if (n > 99) {
        PutChar('1', font, transparent);
        PutChar('0', font, transparent);
        PutChar('0', font, transparent);
    } else {
        PutNumber2(std::max(n, 0), font, transparent);
    }
    if (withSign) PutChar('%', font, transparent);
}

void CGraphics::PutPercentAt(int n, bool withSign, int x, int y, int font, bool transparent) {
    SetCursor(x, y);
    PutPercent(n, withSign, font, transparent);
}

// All forms are five cells wide, so they can replace each other in place. As a clock, value counts
// steps of five minutes: 30 gives 02:30. Otherwise it counts tenths: 125 gives a blank and 12.5.
// The zero text comes before both.
void CGraphics::PutTimeOrTenths(int value, bool asClock, bool noneWhenZero, int font) {
    if (noneWhenZero && value == 0) {
        PutChar(' ', font, false);
        PutCodes(kNone.c_str(), font);
        PutChar(' ', font, false);
    } else if (asClock) {
        // Negative values are passed on as -1 to get stars; dividing first would turn a small
        // negative such as -5 into 0 and show it as valid.
        PutNumber2(value < 0 ? -1 : value / 12, font, false);
        PutChar(':', font, false);
        PutNumber2(value < 0 ? -1 : (value % 12) * 5, font, false);
    } else {
        PutChar(' ', font, false);
        PutNumber2(value < 0 ? -1 : value / 10, font, false);
        PutChar('.', font, false);
        PutDigitChar(value < 0 ? kDigitBlank : value % 10, ValidFont(font), false);
    }
}

void CGraphics::PutDate(const CDateTime& date, bool monthName, bool withYear, int font) {
    PutNumber2(date.GetDay(), font, false);
    if (monthName) {
        const unsigned month = date.GetMonth();
        // The month counts from 0. One past the table draws three dashes, as wide as a name,
        // instead of reading outside kMonthNames.
        if (month < 12) {
            PutCodes(kMonthNames[month].c_str(), font);
        } else {
            PutCharRepeated('-', 3, font, false);
        }
    } else {
        PutChar('.', font, false);
        PutNumber2(date.GetMonth() + 1, font, false);
    }
    if (withYear) {
        if (!monthName) PutChar('.', font, false);
        // Only the last two digits are shown, so 2024 gives 24. The remainder takes the sign of
        // the year, and a negative one would come out as stars in PutNumber2.
        const int year = date.GetYear() % 100;
        PutNumber2(year < 0 ? -year : year, font, false);
    }
}

void CGraphics::PutTime(const CDateTime& time, bool withSeconds, bool steadyColon, int font, bool transparent) {
    PutNumber2(time.GetHour(), font, transparent);
    // The colon follows the seconds of g_now and not those of the time being drawn, so it also
    // blinks for a stored time and all blinking colons change together. It is visible in odd
    // seconds, and the space in its place keeps the width.
    const bool colon = steadyColon || (g_now.GetSecond() & 1) != 0;
    PutChar(colon ? ':' : ' ', font, transparent);
    PutNumber2(time.GetMinute(), font, transparent);
    if (withSeconds) {
        PutChar(':', font, transparent);
        PutNumber2(time.GetSecond(), font, transparent);
    }
}

void CGraphics::PutProgramTimeAt(int hours, int minutes, int seconds, int x, int y, int font) {
    SetCursor(x, y);
    PutNumber2(hours, font, false);
    PutChar(':', font, false);
    PutNumber2(minutes, font, false);
    PutChar(':', font, false);
    PutNumber2(seconds, font, false);
}

// ---------------------------------------------------------------------------
// Labels

namespace {

// number + 1 of a reference, or -1 (shown as stars) when it is too large
// for any label.
int LabelNumber(uint32_t number) { return number < 100000 ? static_cast<int>(number) + 1 : -1; }

}  // namespace

// Numbers in labels count from 1. With the separator all three forms are five cells wide. Without
// it the B form loses its point and the P form its leading blank, while the module form keeps its
// point as it would be unreadable without one.
void CGraphics::PutInputLabelEx(const CChannelRef& reference, bool separator, int font) {
    const uint32_t group = reference.GetGroup();
    const int number = LabelNumber(reference.GetNumber());
    if (group == kExternalGroup) {
        PutChar('B', font, false);
        if (separator) PutChar('.', font, false);
        PutNumber3(number, font);
    } else if (group == kCalculatedGroup) {
        if (separator) PutChar(' ', font, false);
        PutChar('P', font, false);
        PutChar('.', font, false);
        PutNumber2(number, font, false);
    } else {
        PutNumber2(static_cast<int>(reference.GetModuleCode()), font, false);
        PutChar('.', font, false);
        PutNumber2(number, font, false);
    }
}

void CGraphics::PutInputLabelAt(const CChannelRef& reference, int x, int y, int font) {
    SetCursor(x, y);
    PutInputLabelEx(reference, true, font);
}

void CGraphics::PutInputLabelExAt(const CChannelRef& reference, bool separator, int x, int y, int font) {
    SetCursor(x, y);
    PutInputLabelEx(reference, separator, font);
}

// Splits a running output index into module and place: the first 5 belong to module 1, the next 30
// to modules 2 to 4 with ten each, and from 35 on each module has twenty. Index 17 gives (17 - 5)
// / 10 = 1, so module 3, place 2, drawn as W3.03.
void CGraphics::PutOutputLabel(int i, int font) {
    int module = 0;
    int n = 0;
    if (i < 0) {
        module = -1;
    } else if (i < 5) {
        module = 1;
        n = i;
    } else if (i < 35) {
        module = 2 + (i - 5) / 10;
        n = (i - 5) % 10;
    } else {
        module = 5 + (i - 35) / 20;
        n = (i - 35) % 20;
    }
    PutChar('W', font, false);
    // The label has room for a single module digit. Index 135 would be module 10, so dashes begin
    // there; they fill the same five cells.
    if (module < 1 || module > 9) {
        // No such module: a label of dashes, not a wrong digit.
        PutCharRepeated('-', 4, font, false);
        return;
    }
    PutChar(static_cast<uint8_t>('0' + module), font, false);
    PutChar('.', font, false);
    PutNumber2(n + 1, font, false);
}

// One index runs through inputs, outputs, timers and logic results in this order. Each test relies
// on the ones before it having failed, so the branches must stay in rising order.
void CGraphics::PutObjectLabel(int n, int font) {
    if (n < 0) {
        PutCharRepeated('-', 5, font, false);
    } else if (n < kFlatFirstOutput) {
        PutInputLabelEx(CChannelRef::FromFlatIndex(n), true, font);
    } else if (n < kFlatFirstTimer) {
        PutOutputLabel(n - kFlatFirstOutput, font);
    } else if (n < kFlatFirstLogicResult) {
        PutChar(' ', font, false);
        PutChar('T', font, false);
        PutChar('.', font, false);
        PutNumber2(n - 474, font, false);
    } else {
        PutCodes(kLogicPrefix.c_str(), font);
        // Result 100, at index 584, has a text of its own, because PutNumber2 has no room for
        // three digits. Higher results appear as stars.
        const int k = n - 484;
        if (k == 100) {
            PutCodes(kLogicHundred.c_str(), font);
        } else {
            PutNumber2(k, font, false);
        }
    }
}

// Knows inputs and outputs only: any index from kFlatFirstOutput on is taken as an output, and one
// too high ends as W with dashes. Indexes that may be timers or logic results need PutObjectLabel.
void CGraphics::PutObjectName(int n, int font) {
    if (n >= kFlatFirstOutput) {
        PutOutputLabel(n - kFlatFirstOutput, font);
    } else if (n < 0) {
        PutCharRepeated('-', 5, font, false);
    } else {
        PutInputLabelEx(CChannelRef::FromFlatIndex(n), true, font);
    }
}

void CGraphics::PutLoopLabel(int loop, int font) {
    PutChar(' ', font, false);
    PutChar('K', font, false);
    PutChar('.', font, false);
    // Loops count from 0 and are shown from 1, so loop 2 gives 03. The sign is tested first, or -1
    // would become a believable 00.
    PutNumber2(loop < 0 ? -1 : loop + 1, font, false);
}

void CGraphics::PutLoopModeLetter(int mode, bool autotuning, int font, bool transparent) {
    // These are raw display codes, indexed by mode. Autotuning takes precedence over the mode, and
    // an unknown mode gives a space, which in opaque mode clears the old letter.
    static constexpr uint8_t kLetters[4] = {0x50, 0x41, 0x88, 0x4B};
    uint8_t code = ' ';
    if (autotuning) {
        code = 0x43;
    } else if (mode >= 0 && mode < 4) {
        code = kLetters[mode];
    }
    PutChar(code, font, transparent);
}

void CGraphics::PutChannelLabel(int channel, int font) {
    PutChar('V', font, false);
    // The sixteen channels form two groups of eight: channel 11 is in group 2 with 11 % 8 + 1 = 4
    // and is drawn as V2.04. Outside the range, dashes keep the five cells.
    if (channel < 0 || channel > 15) {
        PutCharRepeated('-', 4, font, false);
        return;
    }
    PutChar(channel < 8 ? '1' : '2', font, false);
    PutChar('.', font, false);
    PutNumber2(channel % 8 + 1, font, false);
}

void CGraphics::PutChannelLabelAt(int channel, int x, int y, int font) {
    SetCursor(x, y);
    PutChannelLabel(channel, font);
}

// Codes below kUnitNameCount are the built-in texts and the next five the user's. Any other code
// draws nothing and does not move the cursor, so an older unit text stays on the screen.
void CGraphics::PutUnitName(int code, int font) {
    if (code >= 0 && code < kUnitNameCount) {
        PutPadded(kUnitNames[code].c_str(), kUnitNameLength, font, false);
    } else if (code >= kUnitNameCount && code < kUnitNameCount + 5) {
        // The user's texts are 6 codes in the record, not always terminated.
        PutPadded(g_commonConfig.GetUnitName(static_cast<unsigned>(code - kUnitNameCount)), kUnitNameLength, font,
                  false);
    }
}

void CGraphics::PutUnitNameAt(int code, int x, int y, int font) {
    SetCursor(x, y);
    PutUnitName(code, font);
}

// ---------------------------------------------------------------------------
// Device order code

namespace {

// The option byte follows the five identifier characters of the device.
uint8_t DeviceOptionByte() { return static_cast<uint8_t>(g_deviceIdText[5]); }

}  // namespace

// Writes the order code piece by piece at the cursor; its length depends on the hardware. zeroed
// affects only the last three groups of the extended form, which then show zeros whatever is
// configured.
void CGraphics::PutDeviceCode(const HardwareConfig& hardware, bool extended, bool zeroed, int font) {
    PutCodes(kModelPrefix.c_str(), font);
    if (DeviceOptionByte() & 1) {
        PutChar('O', font, false);
        PutChar('-', font, false);
    }
    bool moduleBoards = false;
    for (int position = 0; position < 3; ++position) {
        const unsigned code = GetBoardDisplayCode(hardware, static_cast<unsigned>(position));
        PutCode2(code < kBoardTypeCount ? kBoardTypeTexts[code] : "??", font);
        // Any of these boards adds the M part further down, which is why the flag is gathered here
        // and used after the slots.
        if ((code >= 2 && code <= 15) || code == 17) moduleBoards = true;
    }
    PutChar('-', font, false);
    // The slots count from 1, so element 0 of slotTypes is not used here.
    for (int slot = 1; slot <= 3; ++slot) {
        const unsigned type = hardware.slotTypes[slot];
        if (type <= 4) {
            PutChar(static_cast<uint8_t>('0' + type), font, false);
        } else if (type == 5) {
            PutCodes(kCurrentInputSlot.c_str(), font);
        } else if (type <= 10) {
            // Type 5 is written as letters, so the digits go on one lower after it: type 6 is
            // drawn as 5 and type 10 as 9. A plain digit therefore does not give the stored type
            // back directly.
            PutChar(static_cast<uint8_t>('0' + type - 1), font, false);
        } else {
            PutChar('*', font, false);
        }
    }
    if (moduleBoards) {
        PutChar('-', font, false);
        PutChar('M', font, false);
    }
    if (!extended) return;

    PutChar(' ', font, false);
    for (int position = 0; position < 5; ++position) {
        const unsigned code = GetModuleDisplayCode(hardware, static_cast<unsigned>(position));
        PutCode2(code < kModuleTypeCount ? kModuleTypeTexts[code] : "??", font);
        PutChar('.', font, false);
    }
    PutChar('-', font, false);
    for (int k = 0; k < 3; ++k) {
        // Only the value 1 counts as fitted here, while the next group takes any value other than
        // 0.
        PutChar(!zeroed && hardware.discreteModules[k] == 1 ? '1' : '0', font, false);
    }
    PutChar('-', font, false);
    for (int k = 0; k < 3; ++k) {
        PutChar(!zeroed && hardware.upperDiscreteModules[k] != 0 ? '1' : '0', font, false);
    }
    PutChar('-', font, false);
    for (int k = 0; k < 5; ++k) {
        const unsigned option = zeroed ? 0u : hardware.moduleOptions[k];
        // A group has one character per module, so options above 9 become a star to keep the
        // positions aligned.
        PutChar(option <= 9 ? static_cast<uint8_t>('0' + option) : static_cast<uint8_t>('*'), font, false);
    }
}

// ---------------------------------------------------------------------------
// About screen

namespace {

constexpr int kIconSize = 16;
using Icon = std::array<uint8_t, kIconSize * kIconSize>;

// A picture drawn as text: '.' background, '#' black, 'o' white, 'r' red,
// 'g' green, 'y' yellow.
consteval Icon MakeIcon(const char (&art)[kIconSize * kIconSize + 1]) {
    Icon icon{};
    // The pictures are read row by row. The parameter type demands exactly 256 characters and the
    // terminator, so a picture with a missing or extra character does not compile.
    for (int i = 0; i < kIconSize * kIconSize; ++i) {
        switch (art[i]) {
        case '#': icon[i] = kColourBlack; break;
        case 'o': icon[i] = kColourWhite; break;
        case 'r': icon[i] = kColourRed; break;
        case 'g': icon[i] = kColourGreen; break;
        case 'y': icon[i] = kColourYellow; break;
        // The dot and any unlisted character become orange, the colour with which DrawAboutScreen
        // fills the screen, so the icons show no frame.
        default: icon[i] = kColourOrange; break;
        }
    }
    return icon;
}

constexpr Icon kGaugeIcon = MakeIcon(
    "................"
    ".....######....."
    "...##oooooo##..."
    "..#oooooooooo#.."
    ".#ooooooooooor#."
    ".#oooooooooorr#."
    "#ooooooooooroo.#"
    "#oooooooo#roooo#"
    "#ooooooo##ooooo#"
    "#ooooooo##ooooo#"
    "#ggoooooooooyyo#"
    ".#ggoooooooyyo#."
    ".#ooooooooooooo#"
    "..#oooooooooo#.."
    "...##......##..."
    "................");

constexpr Icon kThermometerIcon = MakeIcon(
    "......####......"
    ".....#oooo#....."
    ".....#oooo#.##.."
    ".....#oooo#....."
    ".....#orro#.##.."
    ".....#orro#....."
    ".....#orro#.##.."
    ".....#orro#....."
    ".....#orro#.##.."
    "....#orrrro#...."
    "...#orrrrrro#..."
    "...#rrrrrrrr#..."
    "...#rrrrrrrr#..."
    "....#rrrrrr#...."
    ".....######....."
    "................");

constexpr Icon kValveIcon = MakeIcon(
    "................"
    "......####......"
    ".......##......."
    ".......##......."
    "#.............#."
    "##...........##."
    "#o#.........#o#."
    "#oo#.......#oo#."
    "#ooo#.....#ooo#."
    "#oooo#...#gggg#."
    "#ooooo#.#ggggg#."
    "#oooooo#gggggg#."
    "#ooooo#.#ggggg#."
    "#oooo#...#gggg#."
    "#########......."
    "................");

constexpr auto kAboutTitle = "МНОГОКАНАЛЬНЫЙ КОНТРОЛЛЕР"_dt;
constexpr auto kAboutVersion = "Версия программы "_dt;
constexpr auto kAboutCode = "Код заказа: "_dt;
constexpr auto kAboutLine1 = "Измерение, регулирование и сигнализация"_dt;
constexpr auto kAboutLine2 = "Эмулятор прибора для настольного компьютера"_dt;

// The length comes from the type of the text and not from its content; the argument is there only
// so that N can be deduced. It suits texts drawn at one advance per code.
template <std::size_t N>
int CentredX(const DisplayText<N>&, int font) {
    return (kScreenWidth - static_cast<int>(N) * kFontAdvance[font]) / 2;
}

}  // namespace

// The fill has to come first, as it covers the whole screen, and the colours next, as the texts
// are drawn opaque and paint their own cells in the background colour. The colours set here stay
// in force afterwards.
void CGraphics::DrawAboutScreen() {
    FillRect(0, 0, kScreenWidth - 1, kScreenHeight - 1, kColourOrange, true);
    SetColours(kColourBlack, kColourOrange);
    DrawIndexedBitmap(200, 96, kIconSize, kIconSize, kGaugeIcon.data());
    DrawIndexedBitmap(312, 96, kIconSize, kIconSize, kThermometerIcon.data());
    DrawIndexedBitmap(424, 96, kIconSize, kIconSize, kValveIcon.data());
    PutStringAt(kAboutTitle.c_str(), CentredX(kAboutTitle, kFontText16), 140, kFontText16);
    PutStringAt(kAboutLine1.c_str(), CentredX(kAboutLine1, kFontMedium), 180, kFontMedium);

    // "Версия программы nn.nn.nn" in font 1, centred.
    const int versionWidth = static_cast<int>(kAboutVersion.size() + 8) * kFontAdvance[kFontMedium];
    // Centred for the text plus the eight cells of nn.nn.nn. These follow from the cursor that
    // this call leaves, so no other drawing may come between.
    PutStringAt(kAboutVersion.c_str(), (kScreenWidth - versionWidth) / 2, 230, kFontMedium);
    PutNumber2(kImageFirmwareVersion[0], kFontMedium, false);
    PutChar('.', kFontMedium, false);
    PutNumber2(kImageFirmwareVersion[1], kFontMedium, false);
    PutChar('.', kFontMedium, false);
    PutNumber2(0, kFontMedium, false);

    PutStringAt(kAboutCode.c_str(), 160, 260, kFontMedium);
    // Goes on behind the caption. In the short form the function returns before zeroed is looked
    // at, so that argument has no effect here.
    PutDeviceCode(g_hardwareConfig, false, false, kFontMedium);

    PutStringAt(kAboutLine2.c_str(), CentredX(kAboutLine2, kFontSmall), 440, kFontSmall);
}
