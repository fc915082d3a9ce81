#include "host/ui/display_text.h"

#include <array>

#include "display/char_table.h"
#include "host/model/windows1251.h"

namespace {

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
