// Draws every glyph of the six display fonts, and a few texts, on one sheet:
//   font_sheet <output.png> [scale [x y width height]]
// (the last four cut out a part of the sheet, in sheet pixels).
// Cells are tinted in a checker pattern so that each glyph's cell shows.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/char_table.h"
#include "display/fonts.h"

namespace {

struct Colour {
    uint8_t r, g, b;
};

constexpr Colour kPaper = {255, 255, 255};
constexpr Colour kInk = {0, 0, 0};
constexpr Colour kTintA = {222, 232, 255};
constexpr Colour kTintB = {255, 236, 214};
constexpr Colour kLabel = {90, 90, 90};
constexpr Colour kHeading = {150, 0, 0};

// An RGB picture in memory, three bytes a pixel, row after row from the top, white at the start.
// Drawing ends in Set, which drops pixels outside the sheet, so callers may draw over an edge.
class Sheet {
public:
    Sheet(int w, int h) : w_(w), h_(h), rgb_(static_cast<size_t>(w) * h * 3, 255) {}

    void Set(int x, int y, Colour c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        // On a sheet 760 wide, pixel (2, 1) starts at byte (760 + 2) * 3 = 2286. The cast makes
        // the product a size_t before it can overflow an int.
        uint8_t* p = &rgb_[(static_cast<size_t>(y) * w_ + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    void Fill(int x, int y, int w, int h, Colour c) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) Set(x + i, y + j, c);
    }
    // Paints set pixels only, so a tint filled in beforehand stays visible around the shape. A
    // cell must therefore be filled before its glyph is drawn.
    void Glyph(const GlyphRef& g, int x, int y, Colour c) {
        for (int j = 0; j < g.Rows(); ++j)
            for (int i = 0; i < g.Width(); ++i)
                if (g.Pixel(i, j)) Set(x + i, y + j, c);
    }
    // A text in display codes, font 0 unless given.
    int Text(const char* codes, int x, int y, Colour c, int font = 0) {
        // Display codes go up to 255, and a plain char may be signed, so each one is cast to
        // uint8_t before the lookup. Code 0 ends the text. The result is the x just after the last
        // character.
        for (; *codes != 0; ++codes) {
            Glyph(FindCharGlyph(font, static_cast<uint8_t>(*codes)), x, y, c);
            x += kFontAdvance[font];
        }
        return x;
    }
    // Writes n in decimal with font 5, whose glyph index for a digit is the digit itself, and
    // returns the x after the last one.
    int Tiny(unsigned n, int x, int y, Colour c) {
        const std::string s = std::to_string(n);
        for (char ch : s) {
            Glyph(FindDigitGlyph(5, static_cast<unsigned>(ch - '0')), x, y, c);
            x += kFontAdvance[5];
        }
        return x;
    }
    // Copies the part at (cx, cy), cw by ch pixels, with each pixel enlarged to a square of scale
    // by scale. It reads the buffer without clipping, so the part must lie inside the sheet.
    bool WritePng(const char* path, int scale, int cx, int cy, int cw, int ch) const;
    int Width() const { return w_; }
    int Height() const { return h_; }

private:
    int w_, h_;
    std::vector<uint8_t> rgb_;
};

bool Sheet::WritePng(const char* path, int scale, int cx, int cy, int cw, int ch) const {
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // One exit for a failed setup and for later libpng errors, which jump back here and make
    // setjmp return nonzero. The null tests come first because png_jmpbuf needs a valid struct.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, cw * scale, ch * scale, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One output line, built once for each sheet row and written scale times. At scale 2 the
    // second pixel of a row fills output pixels 2 and 3, which are bytes 6 to 11.
    std::vector<uint8_t> row(static_cast<size_t>(cw) * scale * 3);
    for (int y = cy; y < cy + ch; ++y) {
        for (int x = cx; x < cx + cw; ++x)
            for (int k = 0; k < scale; ++k)
                for (int c = 0; c < 3; ++c)
                    row[(static_cast<size_t>(x - cx) * scale + k) * 3 + c] =
                        rgb_[(static_cast<size_t>(y) * w_ + x) * 3 + c];
        for (int k = 0; k < scale; ++k) png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only at the close, so a failure here also counts as a
    // failed write.
    return std::fclose(f) == 0;
}

constexpr int kLeft = 24;  // room for the row labels

// A grid of a text font's codes, 16 a row, with the first code of each row.
int CodeGrid(Sheet& s, int y, int font, unsigned first, unsigned last, const char* heading) {
    s.Text(heading, 4, y, kHeading);
    y += 10;
    const int cw = kFontAdvance[font] + 4;
    const int ch = kFontHeight[font] + 2;
    for (unsigned i = 0; i < 16; ++i) s.Tiny(i, kLeft + static_cast<int>(i) * cw + 1, y, kLabel);
    y += 7;
    // Starts at the multiple of 16 at or below first, which keeps each code in column code % 16.
    // With first = 35 the row would start at 32, get its label, and leave the cells of 32 to 34
    // empty.
    for (unsigned code = first & ~15u; code <= last; ++code) {
        const int col = static_cast<int>(code % 16);
        const int row = static_cast<int>((code - (first & ~15u)) / 16);
        const int x = kLeft + col * cw;
        const int yy = y + row * ch;
        if (col == 0) s.Tiny(code, 2, yy + 1, kLabel);
        if (code < first) continue;
        s.Fill(x, yy, kFontAdvance[font], kFontHeight[font], (col + row) % 2 ? kTintB : kTintA);
        s.Glyph(FindCharGlyph(font, code), x, yy, kInk);
    }
    // The y below the grid with a gap of 8. Codes 32 to 220 take (220 - 32) / 16 + 1 = 12 rows,
    // the last one partly filled.
    return y + static_cast<int>(((last - (first & ~15u)) / 16) + 1) * ch + 8;
}

// The tint has its own size, so it can be larger than the glyph, as for font 5, where 3x5 digits
// sit in 4x6 cells.
void Cell(Sheet& s, const GlyphRef& g, int x, int y, int w, int h, bool tintB) {
    s.Fill(x, y, w, h, tintB ? kTintB : kTintA);
    s.Glyph(g, x, y, kInk);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: font_sheet <output.png> [scale]\n");
        return 2;
    }
    // atoi gives 0 for text that is not a number, which the range check then refuses.
    const int scale = argc > 2 ? std::atoi(argv[2]) : 2;
    if (scale < 1 || scale > 8) {
        std::fprintf(stderr, "font_sheet: scale 1-8\n");
        return 2;
    }
    // The size is fixed and y moves down it section by section. Whatever passes the bottom edge is
    // dropped without a message, so a new section needs a look at the height.
    Sheet s(760, 1000);
    int y = 4;
    y = CodeGrid(s, y, 0, 0, 255, "Font 0  6x8  (codes 0-255)");
    y = CodeGrid(s, y, 1, 32, 220, "Font 1  8x12  (codes 32-220)");

    // Font 3 on the right of fonts 0 and 1.
    {
        // This block uses fixed positions and leaves y alone, since it stands beside the two grids
        // already drawn. Code 239 is column 15, row 14, and lands at x = 300 + 18 + 15 * 14 = 528,
        // y = 21 + 14 * 18 = 273.
        int x0 = 300;
        s.Text("Font 3  12x16  (codes 0-239)", x0 + 4, 4, kHeading);
        const int cw = 14, ch = 18;
        for (unsigned code = 0; code < 240; ++code) {
            const int col = static_cast<int>(code % 16), row = static_cast<int>(code / 16);
            if (col == 0) s.Tiny(code, x0 + 2, 22 + row * ch, kLabel);
            Cell(s, FindCharGlyph(3, code), x0 + 18 + col * cw, 21 + row * ch, 12, 16, (col + row) % 2);
        }
    }

    // Font 2: digits, pictograms in their runs of four, loop states.
    s.Text("Font 2  16x24  (glyphs 0-87): digits, blank; pictograms (off, on, inverted off, inverted on);"
           " loop states",
           4, y, kHeading);
    y += 10;
    for (unsigned i = 0; i <= 10; ++i) {
        Cell(s, FindDigitGlyph(2, i), kLeft + static_cast<int>(i) * 18, y, 16, 24, i % 2);
        s.Tiny(i, kLeft + static_cast<int>(i) * 18, y + 25, kLabel);
    }
    // The loop states share the row of the digits, starting 10 pixels after the eleven 18-pixel
    // steps those take.
    for (unsigned i = 83; i <= 87; ++i) {
        const int x = kLeft + 11 * 18 + 10 + static_cast<int>(i - 83) * 18;
        Cell(s, FindDigitGlyph(2, i), x, y, 16, 24, i % 2);
        s.Tiny(i, x, y + 25, kLabel);
    }
    y += 34;
    // First glyph of each pictogram. Four variants of four glyphs make 16, hence the steps from 11
    // to 75; the last has two variants, 75 to 82, and ends just before the loop states at 83.
    const unsigned runs[] = {11, 27, 43, 59, 75};
    for (unsigned r = 0; r < 5; ++r) {
        s.Tiny(runs[r], 2, y + 9, kLabel);
        const int variants = runs[r] == 75 ? 2 : 4;
        for (int v = 0; v < variants; ++v) {
            const unsigned first = runs[r] + static_cast<unsigned>(v) * 4;
            const int x = kLeft + v * 70;
            // The four glyphs are 16 wide and 16 apart, so they touch. The next variant starts 70
            // further on, leaving a gap of 6.
            for (unsigned k = 0; k < 4; ++k) Cell(s, FindDigitGlyph(2, first + k), x + static_cast<int>(k) * 16, y, 16, 24, k % 2);
        }
        y += 28;
    }
    y += 4;

    // Composite 12x16 digits from their font-0 pieces, and the font-3 text digits.
    s.Text("Composite 12x16 digits (codes 0-19) from font-0 pieces; below: font-3 '0'-'9' as text", 4, y, kHeading);
    y += 10;
    for (unsigned code = 0; code <= 19; ++code) {
        const CompositeDigit& d = FindCompositeDigit(code);
        const int x = kLeft + static_cast<int>(code) * 16;
        s.Fill(x, y, 12, 16, code % 2 ? kTintB : kTintA);
        // Pieces run left to right, then top to bottom: q = 1 is at (6, 0), q = 2 at (0, 8), q = 3
        // at (6, 8). This must match the order in which font_builder cuts the quarters.
        for (int q = 0; q < 4; ++q) s.Glyph(FindCharGlyph(0, d.pieces[q]), x + (q % 2) * 6, y + (q / 2) * 8, kInk);
        s.Tiny(code, x, y + 17, kLabel);
    }
    y += 25;
    for (unsigned d = 0; d < 10; ++d) Cell(s, FindCharGlyph(3, '0' + d), kLeft + static_cast<int>(d) * 16, y, 12, 16, d % 2);
    y += 22;

    // Font 4 and font 5.
    s.Text("Font 4  28x40 digits (0-9)", 4, y, kHeading);
    s.Text("Font 5  3x5 (0-16)", 340, y, kHeading);
    y += 10;
    for (unsigned d = 0; d < 10; ++d) Cell(s, FindDigitGlyph(4, d), kLeft + static_cast<int>(d) * 30, y, 28, 40, d % 2);
    for (unsigned d = 0; d < 17; ++d) {
        Cell(s, FindDigitGlyph(5, d), 340 + static_cast<int>(d) * 6, y, 4, 6, d % 2);
        // Cells are only 6 apart, too narrow for two digits side by side with a gap, so odd
        // numbers go 7 pixels lower than even ones.
        s.Tiny(d, 340 + static_cast<int>(d) * 6, y + 8 + static_cast<int>(d % 2) * 7, kLabel);
    }
    y += 48;

    // Texts as the screens show them.
    s.Text("Texts", 4, y, kHeading);
    y += 10;
    // Text expects display codes, so these strings go through _dt before they are drawn.
    constexpr auto kPangram = "Съешь же ещё этих мягких французских булок, да выпей чаю."_dt;
    constexpr auto kCaps = "СЪЕШЬ ЖЕ ЕЩЁ ЭТИХ МЯГКИХ ФРАНЦУЗСКИХ БУЛОК, ДА ВЫПЕЙ ЧАЮ."_dt;
    constexpr auto kLatin = "The quick brown fox jumps over the lazy dog 0123456789"_dt;
    constexpr auto kUnits = "Канал 12: 35.7 °C  Давление 0.25 МПа  Расход 12 м³/ч  ±1.5 %"_dt;
    constexpr auto kMarks = "Тревога ▲ ▼ ⏫ ⏬  уставка → 50  меню ▼  ⬍  « »  ↑ → ↓ ←  ✓ № █"_dt;
    // These three fonts are looked up by display code; the others hold numbered glyphs and cannot
    // show text.
    for (int font : {0, 1, 3}) {
        for (const char* t : {kPangram.c_str(), kCaps.c_str(), kLatin.c_str(), kUnits.c_str(), kMarks.c_str()}) {
            s.Text(t, 4, y, kInk, font);
            y += kFontHeight[font] + 2;
        }
        y += 4;
    }
    // Numbers in the digit fonts.
    int x = 4;
    // The four sizes below share one middle line, based on the 24 rows of font 2: 16 rows start at
    // y + 4, 40 rows at y - 8, and 5 rows at y + 10.
    for (unsigned d : {1u, 2u, 3u, 4u, 5u}) {
        s.Glyph(FindDigitGlyph(2, d), x, y, kInk);
        x += 16;
    }
    x += 8;
    for (unsigned d : {6u, 7u, 8u, 9u, 0u}) {
        const CompositeDigit& c = FindCompositeDigit(d);
        for (int q = 0; q < 4; ++q) s.Glyph(FindCharGlyph(0, c.pieces[q]), x + (q % 2) * 6, y + 4 + (q / 2) * 8, kInk);
        x += 12;
    }
    x += 8;
    for (unsigned d : {4u, 2u, 0u}) {
        s.Glyph(FindDigitGlyph(4, d), x, y - 8, kInk);
        x += 28;
    }
    x += 8;
    for (unsigned d : {1u, 2u, 13u, 5u, 12u, 3u}) {
        s.Glyph(FindDigitGlyph(5, d), x, y + 10, kInk);
        x += 4;
    }

    // The whole sheet, unless all four numbers of a part are given.
    int cx = 0, cy = 0, cw = s.Width(), ch = s.Height();
    if (argc == 7) {
        cx = std::atoi(argv[3]);
        cy = std::atoi(argv[4]);
        cw = std::atoi(argv[5]);
        ch = std::atoi(argv[6]);
        // WritePng relies on this check for its bounds. A width or height below 1 is refused too,
        // since a PNG cannot be empty.
        if (cx < 0 || cy < 0 || cw < 1 || ch < 1 || cx + cw > s.Width() || cy + ch > s.Height()) {
            std::fprintf(stderr, "font_sheet: the part lies outside the %dx%d sheet\n", s.Width(), s.Height());
            return 2;
        }
    }
    if (!s.WritePng(argv[1], scale, cx, cy, cw, ch)) {
        std::fprintf(stderr, "font_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
