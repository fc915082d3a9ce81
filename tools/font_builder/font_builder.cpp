// Turns the glyph sources (BDF) of the display fonts into the C++ tables of
// display/fonts.h:
//   font_builder <resources/fonts directory> <output.cpp>
//
// The text fonts (0, 1, 3) are keyed by Unicode code point and placed at the
// display code that shows the character (display/char_table.h); every code
// of a font's range that shows a character must have its glyph. The digit and
// pictogram fonts are keyed by glyph index. The composite 12x16 digits are cut
// into 6x8 quarters that become font-0 glyphs at codes that show no character.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/char_table.h"

namespace {

// A glyph as rows of pixels, the size of its font's cell.
using Bitmap = std::vector<std::vector<bool>>;

struct BdfFont {
    std::string path;
    int cellWidth = 0;
    int cellHeight = 0;
    std::map<long, Bitmap> glyphs;  // by ENCODING
};

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// Reads a BDF file whose glyphs all fit the font's bounding box (the cell);
// the baseline is FONT_DESCENT rows above the cell's bottom.
BdfFont ReadBdf(const std::string& path, int cellWidth, int cellHeight) {
    std::ifstream in(path);
    if (!in) Fail("cannot read " + path);
    BdfFont font;
    font.path = path;
    font.cellWidth = cellWidth;
    font.cellHeight = cellHeight;
    int descent = -1;
    int line_number = 0;
    std::string line;
    auto where = [&] { return path + ":" + std::to_string(line_number); };
    while (std::getline(in, line)) {
        ++line_number;
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "FONTBOUNDINGBOX") {
            int w = 0, h = 0;
            words >> w >> h;
            if (w != cellWidth || h != cellHeight) {
                Fail(where() + ": bounding box " + std::to_string(w) + "x" + std::to_string(h) + ", the cell is " +
                     std::to_string(cellWidth) + "x" + std::to_string(cellHeight));
            }
        } else if (key == "FONT_DESCENT") {
            words >> descent;
            if (descent < 0 || descent > cellHeight) Fail(where() + ": bad FONT_DESCENT");
        } else if (key == "STARTCHAR") {
            if (descent < 0) Fail(where() + ": glyph before FONT_DESCENT");
            long encoding = -1;
            int w = -1, h = -1, xo = 0, yo = 0;
            bool bitmap = false;
            while (!bitmap && std::getline(in, line)) {
                ++line_number;
                std::istringstream g(line);
                std::string k;
                g >> k;
                if (k == "ENCODING") {
                    g >> encoding;
                } else if (k == "BBX") {
                    g >> w >> h >> xo >> yo;
                } else if (k == "BITMAP") {
                    bitmap = true;
                } else if (k == "ENDCHAR") {
                    Fail(where() + ": glyph without BITMAP");
                }
            }
            if (!bitmap || w < 0 || h < 0 || w > 64 || h > 64) Fail(where() + ": bad glyph header");
            // Top-left corner of the glyph's box in the cell.
            const int left = xo;
            const int top = cellHeight - descent - yo - h;
            Bitmap cell(cellHeight, std::vector<bool>(cellWidth, false));
            const int hexDigits = (w + 7) / 8 * 2;
            for (int row = 0; row < h; ++row) {
                if (!std::getline(in, line)) Fail(where() + ": bitmap cut short");
                ++line_number;
                if (static_cast<int>(line.size()) < hexDigits) Fail(where() + ": bitmap row too short");
                for (int x = 0; x < w; ++x) {
                    const char c = line[x / 4];
                    int nibble = 0;
                    if (c >= '0' && c <= '9') nibble = c - '0';
                    else if (c >= 'A' && c <= 'F') nibble = c - 'A' + 10;
                    else if (c >= 'a' && c <= 'f') nibble = c - 'a' + 10;
                    else Fail(where() + ": bad hex digit");
                    if (!((nibble >> (3 - x % 4)) & 1)) continue;
                    const int cx = left + x;
                    const int cy = top + row;
                    if (cx < 0 || cy < 0 || cx >= cellWidth || cy >= cellHeight) {
                        Fail(where() + ": a set pixel lies outside the " + std::to_string(cellWidth) + "x" +
                             std::to_string(cellHeight) + " cell");
                    }
                    cell[cy][cx] = true;
                }
            }
            if (!std::getline(in, line)) Fail(where() + ": missing ENDCHAR");
            ++line_number;
            if (line.rfind("ENDCHAR", 0) != 0) Fail(where() + ": expected ENDCHAR");
            if (encoding < 0) Fail(where() + ": glyph without an encoding");
            if (!font.glyphs.emplace(encoding, std::move(cell)).second) {
                Fail(where() + ": encoding " + std::to_string(encoding) + " given twice");
            }
        }
    }
    return font;
}

const Bitmap& Need(const BdfFont& font, long encoding, const std::string& what) {
    auto it = font.glyphs.find(encoding);
    if (it == font.glyphs.end()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "U+%04lX / %ld", encoding, encoding);
        Fail(font.path + ": no glyph " + buf + " (" + what + ")");
    }
    return it->second;
}

// Encoders of the table layouts of display/fonts.h.
std::vector<uint8_t> Encode(int layout, const Bitmap& b) {
    std::vector<uint8_t> out;
    auto px = [&](int x, int y) { return b[y][x] ? 1 : 0; };
    switch (layout) {
    case 0:  // 6 columns, bit 0 top
        for (int x = 0; x < 6; ++x) {
            uint8_t v = 0;
            for (int y = 0; y < 8; ++y) v |= px(x, y) << y;
            out.push_back(v);
        }
        break;
    case 1:  // 12 rows, bit 7 left
        for (int y = 0; y < 12; ++y) {
            uint8_t v = 0;
            for (int x = 0; x < 8; ++x) v |= px(x, y) << (7 - x);
            out.push_back(v);
        }
        break;
    case 2:  // 24 rows of the left half, then 24 of the right half
        for (int half = 0; half < 2; ++half) {
            for (int y = 0; y < 24; ++y) {
                uint8_t v = 0;
                for (int x = 0; x < 8; ++x) v |= px(half * 8 + x, y) << (7 - x);
                out.push_back(v);
            }
        }
        break;
    case 3:  // 12 columns of rows 0-7, then 12 of rows 8-15, bit 0 top
        for (int band = 0; band < 2; ++band) {
            for (int x = 0; x < 12; ++x) {
                uint8_t v = 0;
                for (int y = 0; y < 8; ++y) v |= px(x, band * 8 + y) << y;
                out.push_back(v);
            }
        }
        break;
    case 4:  // 40 rows of 4 bytes: 4 columns in the low nibble, then 3 x 8
        for (int y = 0; y < 40; ++y) {
            uint8_t v = 0;
            for (int x = 0; x < 4; ++x) v |= px(x, y) << (3 - x);
            out.push_back(v);
            for (int k = 0; k < 3; ++k) {
                v = 0;
                for (int x = 0; x < 8; ++x) v |= px(4 + 8 * k + x, y) << (7 - x);
                out.push_back(v);
            }
        }
        break;
    case 5:  // 3 columns, bit 0 top, 5 rows
        for (int x = 0; x < 3; ++x) {
            uint8_t v = 0;
            for (int y = 0; y < 5; ++y) v |= px(x, y) << y;
            out.push_back(v);
        }
        break;
    default:
        Fail("bad layout");
    }
    return out;
}

Bitmap Blank(int w, int h) { return Bitmap(h, std::vector<bool>(w, false)); }

Bitmap Quarter(const Bitmap& b, int qx, int qy) {
    Bitmap q = Blank(6, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x) q[y][x] = b[qy * 8 + y][qx * 6 + x];
    return q;
}

void WriteTable(std::ostream& out, const char* declaration, const std::vector<std::vector<uint8_t>>& glyphs,
                const std::vector<std::string>& labels) {
    out << declaration << " = {\n";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        out << "    {";
        for (size_t k = 0; k < glyphs[i].size(); ++k) {
            if (k % 24 == 0 && k > 0) out << "\n     ";
            char buf[8];
            std::snprintf(buf, sizeof buf, "0x%02X,", glyphs[i][k]);
            out << buf;
        }
        out << "},  // " << labels[i] << "\n";
    }
    out << "};\n\n";
}

std::string CodeLabel(unsigned code) {
    char buf[48];
    const char32_t cp = kDisplayCharTable[code & 0xFF];
    if (code < 256 && cp != 0) std::snprintf(buf, sizeof buf, "%u U+%04X", code, static_cast<unsigned>(cp));
    else std::snprintf(buf, sizeof buf, "%u", code);
    return buf;
}

int Run(const std::string& dir, const std::string& output) {
    const BdfFont f0 = ReadBdf(dir + "/font0_6x8.bdf", 6, 8);
    const BdfFont f1 = ReadBdf(dir + "/font1_8x12.bdf", 8, 12);
    const BdfFont f2 = ReadBdf(dir + "/font2_16x24.bdf", 16, 24);
    const BdfFont f3 = ReadBdf(dir + "/font3_12x16.bdf", 12, 16);
    const BdfFont f4 = ReadBdf(dir + "/font4_digits_28x40.bdf", 28, 40);
    const BdfFont f5 = ReadBdf(dir + "/font5_digits_3x5.bdf", 3, 5);
    const BdfFont fc = ReadBdf(dir + "/composite_12x16.bdf", 12, 16);

    // Font 0: every code that shows a character.
    std::vector<Bitmap> font0(256, Blank(6, 8));
    std::vector<std::string> labels0(256);
    for (unsigned code = 0; code < 256; ++code) {
        labels0[code] = CodeLabel(code);
        if (kDisplayCharTable[code] != 0) font0[code] = Need(f0, kDisplayCharTable[code], "font 0 code " + labels0[code]);
    }

    // Composite digits: quarters reuse an identical font-0 glyph or take a
    // code that shows no character.
    std::vector<unsigned> freeCodes;
    for (unsigned c = 1; c < 32; ++c) freeCodes.push_back(c);
    for (unsigned c = 255; c >= 128; --c)
        if (kDisplayCharTable[c] == 0) freeCodes.push_back(c);
    size_t nextFree = 0;
    std::vector<bool> used(256, false);
    for (unsigned c = 32; c < 256; ++c) used[c] = kDisplayCharTable[c] != 0;
    std::vector<std::array<uint16_t, 4>> composite;
    const int compositeCodes[19] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    for (int code : compositeCodes) {
        const Bitmap& b = Need(fc, code, "composite digit");
        std::array<uint16_t, 4> pieces{};
        for (int q = 0; q < 4; ++q) {
            const Bitmap part = Quarter(b, q % 2, q / 2);
            int found = -1;
            for (unsigned c = 32; c < 256 && found < 0; ++c)
                if (used[c] && font0[c] == part) found = static_cast<int>(c);
            for (unsigned c = 1; c < 32 && found < 0; ++c)
                if (used[c] && font0[c] == part) found = static_cast<int>(c);
            if (found < 0) {
                if (nextFree >= freeCodes.size()) Fail("no free font-0 code left for a composite digit piece");
                found = static_cast<int>(freeCodes[nextFree++]);
                font0[found] = part;
                used[found] = true;
                labels0[found] = std::to_string(found) + " piece of composite digit " + std::to_string(code);
            }
            pieces[q] = static_cast<uint16_t>(found);
        }
        composite.push_back(pieces);
    }

    // Font 1: codes 32-220.
    std::vector<std::vector<uint8_t>> t1;
    std::vector<std::string> labels1;
    for (unsigned code = 32; code <= 220; ++code) {
        const char32_t cp = kDisplayCharTable[code];
        t1.push_back(Encode(1, cp ? Need(f1, cp, "font 1 code " + CodeLabel(code)) : Blank(8, 12)));
        labels1.push_back(CodeLabel(code));
    }
    // Font 3: codes 0-239.
    std::vector<std::vector<uint8_t>> t3;
    std::vector<std::string> labels3;
    for (unsigned code = 0; code < 240; ++code) {
        const char32_t cp = kDisplayCharTable[code];
        t3.push_back(Encode(3, cp ? Need(f3, cp, "font 3 code " + CodeLabel(code)) : Blank(12, 16)));
        labels3.push_back(CodeLabel(code));
    }
    // Fonts 2, 4, 5 by index.
    auto byIndex = [](const BdfFont& f, int layout, int count, std::vector<std::string>& labels) {
        std::vector<std::vector<uint8_t>> t;
        for (int i = 0; i < count; ++i) {
            t.push_back(Encode(layout, Need(f, i, "glyph " + std::to_string(i))));
            labels.push_back(std::to_string(i));
        }
        if (static_cast<int>(f.glyphs.size()) != count) Fail(f.path + ": glyphs beyond the table");
        return t;
    };
    std::vector<std::string> labels2, labels4, labels5;
    const auto t2 = byIndex(f2, 2, 88, labels2);
    const auto t4 = byIndex(f4, 4, 10, labels4);
    const auto t5 = byIndex(f5, 5, 17, labels5);
    std::vector<std::vector<uint8_t>> t0;
    for (const Bitmap& b : font0) t0.push_back(Encode(0, b));

    std::ostringstream out;
    out << "// Generated by tools/font_builder from resources/fonts/*.bdf; do not edit.\n"
           "#include \"display/fonts.h\"\n\n";
    WriteTable(out, "const uint8_t kFont6x8[256][6]", t0, labels0);
    WriteTable(out, "const uint8_t kFont8x12[kFont8x12LastCode - kFont8x12FirstCode + 1][12]", t1, labels1);
    WriteTable(out, "const uint8_t kFont16x24[kFont16x24Glyphs][48]", t2, labels2);
    WriteTable(out, "const uint8_t kFont12x16[kFont12x16Glyphs][24]", t3, labels3);
    WriteTable(out, "const uint8_t kDigits28x40[10][160]", t4, labels4);
    WriteTable(out, "const uint8_t kDigits3x5[kDigits3x5Glyphs][3]", t5, labels5);
    out << "const CompositeDigit kCompositeDigitPieces[kCompositeDigitCount] = {\n";
    for (size_t i = 0; i < composite.size(); ++i) {
        out << "    {{" << composite[i][0] << ", " << composite[i][1] << ", " << composite[i][2] << ", "
            << composite[i][3] << "}, 0},  // digit code " << compositeCodes[i] << "\n";
    }
    out << "};\n";

    std::ofstream o(output, std::ios::binary);
    o << out.str();
    if (!o) Fail("cannot write " + output);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: font_builder <fonts directory> <output.cpp>\n");
        return 2;
    }
    try {
        return Run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "font_builder: %s\n", e.what());
        return 1;
    }
}
