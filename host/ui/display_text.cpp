#include "host/ui/display_text.h"

#include <array>

#include "display/char_table.h"

namespace {

// windows-1251 characters 128-255 as Unicode; 0x98 is free in the code page.
constexpr char16_t kWindows1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Entry i (128-255): the display code of PC character i, 0 when the display
// has none. Built from the display's own table, so that the fonts, the
// built-in texts and the host read codes alike.
constexpr std::array<uint8_t, 256> kPcToDisplay = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned i = 128; i < 256; ++i) {
        const char16_t ch = kWindows1251High[i - 128];
        const int code = ch == 0 ? -1 : UnicodeToDisplayCode(ch);
        table[i] = code < 0 ? 0 : static_cast<uint8_t>(code);
    }
    return table;
}();

// Display codes 128-255 back to PC characters: the first PC character with
// that code, a blank when none has it.
constexpr std::array<char, 128> kDisplayToPc = [] {
    std::array<char, 128> table{};
    for (unsigned c = 128; c < 256; ++c) {
        char pc = ' ';
        for (unsigned i = 128; i < 256; ++i) {
            if (kPcToDisplay[i] == c) {
                pc = static_cast<char>(i);
                break;
            }
        }
        table[c - 128] = pc;
    }
    return table;
}();

}  // namespace

char convert_display_char(uint8_t c) {
    if (c >= 33 && c <= 122) return static_cast<char>(c);
    if (c < 128) return ' ';
    return kDisplayToPc[c - 128];
}

void convert_display_text(const uint8_t* source, char* destination, uint8_t length) {
    for (unsigned i = 0; i < length; ++i) destination[i] = convert_display_char(source[i]);
    destination[length] = 0;
}

char16_t windows1251_to_unicode(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 128) return byte;
    const char16_t ch = kWindows1251High[byte - 128];
    return ch == 0 ? u' ' : ch;
}

QString display_text_to_qstring(const uint8_t* source, uint8_t length) {
    char text[256];
    convert_display_text(source, text, length);
    QString out;
    out.reserve(length);
    for (unsigned i = 0; i < length; ++i) out.append(QChar(windows1251_to_unicode(text[i])));
    return out;
}
