#include "host/ui/display_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "display/char_table.h"

namespace {

TEST(DisplayTextTest, CodesConvertToThePcCodePage) {
    struct Case {
        uint8_t code;
        unsigned char want;
    } cases[] = {
        {'!', '!'}, {'A', 'A'}, {'0', '0'},
        {'z', 'z'},                        // the last code kept
        {'{', ' '}, {'~', ' '},            // above z: a blank
        {' ', ' '}, {0, ' '}, {10, ' '},   // the blank and control codes
        {127, ' '},                        // step-output mark: no PC character
        {128, 0xC1},                       // Б
        {144, 0xDB},                       // Ы
        {148, 0xDF},                       // Я
        {149, 0xE1},                       // б
        {173, 0xFF},                       // я
        {kCodeDegree, 0xB0},
        {188, 0xB9},                       // №
        {kCodeLeftScrollMark, 0xAB},
        {182, ' '},                        // × is not in the code page
        {kCodeHighAlarm, ' '},
        {195, ' '}, {255, ' '},            // codes without a character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<unsigned char>(convert_display_char(c.code)), c.want) << int(c.code);
    }
}

// The conversion is the inverse of the display's own table: every code that
// shows a character of the code page comes back as that character.
TEST(DisplayTextTest, FollowsTheDisplayCharacterTable) {
    for (int code = 128; code < 256; ++code) {
        const char32_t shown = kDisplayCharTable[code];
        bool in_code_page = false;
        for (int b = 128; b < 256 && shown != 0; ++b) {
            in_code_page = in_code_page || char32_t(windows1251_to_unicode(static_cast<char>(b))) == shown;
        }
        const char pc = convert_display_char(static_cast<uint8_t>(code));
        if (in_code_page) EXPECT_EQ(char32_t(windows1251_to_unicode(pc)), shown) << code;
        else EXPECT_EQ(pc, ' ') << code;
    }
}

TEST(DisplayTextTest, TagsReadAsTheScreenShowsThem) {
    struct Case {
        const char* name;
        std::string codes;
        const char16_t* want;
    } cases[] = {
        // Cyrillic letters without a Latin look-alike come back as they are.
        {"Cyrillic", std::string(PadDisplayText<9>("Щит Ж-14"_dt).c_str(), 9), u"Щит Ж-14 "},
        // Look-alikes are stored as Latin letters, and read so.
        {"look-alikes", std::string(PadDisplayText<9>("Расход 1"_dt).c_str(), 9), u"Pacxoд 1 "},
        {"symbols", std::string(PadDisplayText<9>("T°№±"_dt).c_str(), 9), u"T°№±     "},
        // Codes without a PC character, the terminator and control codes:
        // blanks.
        {"without a character", std::string("\xB6\xC3\x7F" "ab\0\x01z{", 9), u"   ab  z "},
        {"nine blanks", std::string(9, ' '), u"         "},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.codes.size(), 9u) << c.name;
        EXPECT_EQ(display_text_to_qstring(reinterpret_cast<const uint8_t*>(c.codes.data()), 9),
                  QString::fromUtf16(c.want))
            << c.name;
    }
}

TEST(DisplayTextTest, TextEndsWithAZeroAfterLengthBytes) {
    const uint8_t source[9] = {'A', 128, 'b', 0, ' ', 'z', '{', 149, ' '};
    char out[12];
    std::memset(out, '#', sizeof out);
    convert_display_text(source, out, 9);
    EXPECT_EQ(std::string(out, 9), std::string("A\xC1" "b  z \xE1 "));
    EXPECT_EQ(out[9], 0);
    EXPECT_EQ(out[10], '#');

    convert_display_text(source, out, 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], '\xC1');  // untouched
}

}  // namespace
