/*
 * Converts text between display codes and UTF-8 at run time. Both directions go character by
 * character through the lookups in the header, so they follow the same table as the compile-time
 * literal.
 */
#include "display/char_table.h"

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string DisplayToUtf8(const uint8_t* codes, std::size_t count) {
    std::string out;
    if (codes == nullptr) return out;
    for (std::size_t i = 0; i < count && codes[i] != 0; ++i) {
        const char32_t cp = DisplayCodeToUnicode(codes[i]);
        AppendUtf8(out, cp != 0 ? cp : U' ');
    }
    return out;
}

std::size_t Utf8ToDisplay(const char* utf8, std::size_t size, uint8_t* out, std::size_t capacity) {
    if (out == nullptr || capacity == 0) return 0;
    std::size_t n = 0;
    // The bound n + 1 < capacity keeps a byte for the terminator: with capacity 4 at most 3 codes
    // are written and the rest of the text is dropped. A null utf8 gives an empty text.
    for (std::size_t at = 0; utf8 != nullptr && at < size && n + 1 < capacity;) {
        const display_text_detail::Utf8Char c = display_text_detail::DecodeUtf8(utf8, size, at);
        if (c.length == 0) {
            // Moving on by one byte lets decoding pick up again at the next valid lead byte.
            ++at;
            continue;
        }
        at += c.length;
        const int code = UnicodeToDisplayCode(c.codePoint);
        out[n++] = static_cast<uint8_t>(code > 0 ? code : ' ');
    }
    out[n] = 0;
    return n;
}
