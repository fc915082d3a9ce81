#include "display/char_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <std::size_t N>
std::vector<int> Codes(const DisplayText<N>& t) {
    std::vector<int> v;
    for (std::size_t i = 0; i < N; ++i) v.push_back(t[i]);
    return v;
}

// The converter works at compile time; these fail the build when it breaks.
static_assert("Тревога"_dt.size() == 7);
static_assert("Тревога"_dt[0] == 'T' && "Тревога"_dt[1] == 'p' && "Тревога"_dt[3] == 150);
static_assert(""_dt.size() == 0 && ""_dt[0] == 0);
static_assert(FirstUnconvertible("ВЫХ 12.5 °C") == -1);
static_assert(FirstUnconvertible("€") == 0);
static_assert(FirstUnconvertible("ab€") == 2);
static_assert(FirstUnconvertible("Ωм") == 0);   // not in the table
static_assert(FirstUnconvertible("\xD0") == 0);  // cut short
static_assert(FirstUnconvertible("a\xC0\x80") == 1);  // overlong
static_assert(FirstUnconvertible("\x80") == 0);  // stray continuation byte
static_assert(FirstUnconvertible("\xED\xA0\x80") == 0);  // surrogate

TEST(CharTableTest, AsciiIsItself) {
    for (int c = 32; c <= 126; ++c) {
        EXPECT_EQ(DisplayCodeToUnicode(static_cast<uint8_t>(c)), static_cast<char32_t>(c));
        EXPECT_EQ(UnicodeToDisplayCode(static_cast<char32_t>(c)), c);
    }
}

// Screens print these codes by number, so their letters are fixed.
TEST(CharTableTest, CodesThatScreensUseByNumber) {
    struct Case {
        int code;
        char32_t ch;
    };
    for (const Case c : {Case{128, U'Б'}, Case{129, U'Г'}, Case{130, U'Д'}, Case{132, U'З'}, Case{133, U'И'},
                         Case{135, U'Л'}, Case{136, U'П'}, Case{139, U'Ц'}, Case{144, U'Ы'}, Case{148, U'Я'}}) {
        EXPECT_EQ(DisplayCodeToUnicode(static_cast<uint8_t>(c.code)), c.ch) << c.code;
    }
    // Symbols at their fixed codes.
    for (int code : {127, 185, 186, 187, 190, 196, 197, 198, 199, 200, 202, 219, 0xB0, 0xC0, 0xC2, 0xED, 0xEE}) {
        EXPECT_NE(DisplayCodeToUnicode(static_cast<uint8_t>(code)), 0u) << code;
    }
    EXPECT_EQ(DisplayCodeToUnicode(kCodeMenuMark), U'▼');
    EXPECT_EQ(DisplayCodeToUnicode(kCodeSetpointMark), DisplayCodeToUnicode(kCodeDirectionRight));
}

TEST(CharTableTest, EveryRussianLetterHasACodeWithinTheMediumFont) {
    const std::u32string upper = U"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
    const std::u32string lower = U"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
    for (const std::u32string* letters : {&upper, &lower}) {
        for (char32_t ch : *letters) {
            const int code = UnicodeToDisplayCode(ch);
            EXPECT_GE(code, 32) << static_cast<unsigned>(ch);
            EXPECT_LE(code, 220) << static_cast<unsigned>(ch);  // the 8x12 font ends at 220
        }
    }
    // Look-alikes take the Latin codes; Ё and ё show as Е and е.
    const std::u32string alike = U"АВЕКМНОРСТХаеорсухЁё";
    const std::string latin = "ABEKMHOPCTXaeopcyxEe";
    for (std::size_t i = 0; i < alike.size(); ++i) EXPECT_EQ(UnicodeToDisplayCode(alike[i]), latin[i]) << i;
    EXPECT_EQ(UnicodeToDisplayCode(U'б'), 149);
    EXPECT_EQ(UnicodeToDisplayCode(U'я'), 173);
}

TEST(CharTableTest, EachCharacterHasOneCode) {
    for (int code = 0; code < 256; ++code) {
        const char32_t ch = DisplayCodeToUnicode(static_cast<uint8_t>(code));
        if (code < 32) {
            EXPECT_EQ(ch, 0u) << code;
        }
        if (ch == 0) continue;
        EXPECT_EQ(UnicodeToDisplayCode(ch), code) << code;
    }
    EXPECT_EQ(UnicodeToDisplayCode(0), -1);
    EXPECT_EQ(UnicodeToDisplayCode(U'€'), -1);
    EXPECT_EQ(UnicodeToDisplayCode(0x10FFFF), -1);
}

TEST(CharTableTest, LiteralConvertsRussianLatinAndSymbols) {
    constexpr auto kTitle = "Тревога"_dt;
    EXPECT_EQ(Codes(kTitle), (std::vector<int>{'T', 'p', 'e', 150, 'o', 151, 'a'}));
    EXPECT_EQ(kTitle.c_str()[7], 0);
    EXPECT_EQ(Codes("ВЫХ"_dt), (std::vector<int>{'B', 144, 'X'}));
    EXPECT_EQ(Codes("ЁЛКА"_dt), (std::vector<int>{'E', 135, 'K', 'A'}));
    EXPECT_EQ(Codes("25 °C ▲▼ →"_dt), (std::vector<int>{'2', '5', ' ', 175, 'C', ' ', 185, 186, ' ', 196}));
    EXPECT_EQ(Codes(u8"мА"_dt), (std::vector<int>{159, 'A'}));
    constexpr auto kUnit = PadDisplayText<6>("мА"_dt);
    EXPECT_STREQ(kUnit.c_str(), "\x9F" "A    ");
    EXPECT_EQ(kUnit.data()[0], 159);
}

TEST(CharTableTest, RunTimeConversions) {
    const auto text = "Щит №2 ±5 %"_dt;
    EXPECT_EQ(DisplayToUtf8(text.data(), 100), "Щит №2 ±5 %");
    // Look-alikes come back as the Latin letters they are stored as.
    EXPECT_EQ(DisplayToUtf8("Тревога"_dt.data(), 100), "Tpeвoгa");
    // At most count codes, none after the terminator; codes without a
    // character as blanks.
    const uint8_t codes[] = {'A', 1, 'B', 0, 'C'};
    EXPECT_EQ(DisplayToUtf8(codes, 2), "A ");
    EXPECT_EQ(DisplayToUtf8(codes, 5), "A B");
    EXPECT_EQ(DisplayToUtf8(nullptr, 5), "");

    uint8_t out[8];
    const std::string lamp = "Лампа";
    EXPECT_EQ(Utf8ToDisplay(lamp.data(), lamp.size(), out, sizeof out), 5u);
    EXPECT_EQ(std::vector<int>(out, out + 6), (std::vector<int>{135, 'a', 159, 161, 'a', 0}));
    // Unknown characters become blanks, a malformed byte is dropped, and the
    // output never exceeds its capacity.
    const std::string odd = "a\xFF€b";
    EXPECT_EQ(Utf8ToDisplay(odd.data(), odd.size(), out, sizeof out), 3u);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{'a', ' ', 'b', 0}));
    EXPECT_EQ(Utf8ToDisplay("abcdef", 6, out, 4), 3u);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(Utf8ToDisplay("abc", 3, out, 0), 0u);
}

}  // namespace
