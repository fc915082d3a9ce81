#pragma once
// The display's own 8-bit character code: which character each code shows.
// One table for everything that turns codes into pictures or words: the glyph
// tables are built from it (tools/font_builder), the built-in texts are
// converted through it at compile time, and the host shows controller texts
// in its windows through it.
//
// Layout:
//   0          terminator, no character
//   1-31       no character (font 0 keeps the pieces of the composite 12x16
//              digits there, see display/fonts.h)
//   32-126     ASCII
//   127        step-output mark
//   128-148    the Cyrillic capitals that have no Latin look-alike, in
//              alphabetical order: Б Г Д Ж З И Й Л П У Ф Ц Ч Ш Щ Ъ Ы Ь Э Ю Я
//   149-173    the lower-case Cyrillic letters that have no Latin
//              look-alike: б в г д ж з и й к л м н п т ф ц ч ш щ ъ ы ь э ю я
//   174-      symbols, several at codes that screens use by number
//              (see kDisplayCharTable below)
// Cyrillic letters that look like Latin ones use the Latin codes
// (А В Е К М Н О Р С Т Х, а е о р с у х), Ё and ё are shown as Е and е.
// Every letter lies at or below 220, the last code of the 8x12 font.
//
// Built-in texts are written as UTF-8 Russian and converted at compile time:
//
//   constexpr auto kAlarmTitle = "Тревога"_dt;       // DisplayText<7>
//   g.PutString(kAlarmTitle.c_str(), 1, false);
//   constexpr auto kUnit = PadDisplayText<6>("мА"_dt);  // "мА" and 4 blanks
//
// A text holding a character that the table does not have (or text that is
// not valid UTF-8) does not compile: the literal operator is consteval and
// stops at the offending character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The character of each code as a Unicode code point; 0 = no character.
inline constexpr char32_t kDisplayCharTable[256] = {
    // 0-31: no characters.
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 32-126: ASCII.
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E,
    0x2195,  // 127 ↕ step-output mark (step controller pulsing by hand)
    // 128-148: capitals without a Latin look-alike.
    0x0411,  // 128 Б  also the blocking marker of the status line
    0x0413,  // 129 Г
    0x0414,  // 130 Д
    0x0416,  // 131 Ж
    0x0417,  // 132 З  also the quiet marker of the status line
    0x0418,  // 133 И  also the inverted relay / network flag marker
    0x0419,  // 134 Й
    0x041B,  // 135 Л
    0x041F,  // 136 П  also the Remote mode letter
    0x0423,  // 137 У
    0x0424,  // 138 Ф
    0x0426,  // 139 Ц  also the cycle-program marker of the status line
    0x0427,  // 140 Ч
    0x0428,  // 141 Ш
    0x0429,  // 142 Щ
    0x042A,  // 143 Ъ
    0x042B,  // 144 Ы
    0x042C,  // 145 Ь
    0x042D,  // 146 Э
    0x042E,  // 147 Ю
    0x042F,  // 148 Я
    // 149-173: lower case without a Latin look-alike.
    0x0431,  // 149 б
    0x0432,  // 150 в
    0x0433,  // 151 г
    0x0434,  // 152 д
    0x0436,  // 153 ж
    0x0437,  // 154 з
    0x0438,  // 155 и
    0x0439,  // 156 й
    0x043A,  // 157 к
    0x043B,  // 158 л
    0x043C,  // 159 м
    0x043D,  // 160 н
    0x043F,  // 161 п
    0x0442,  // 162 т
    0x0444,  // 163 ф
    0x0446,  // 164 ц
    0x0447,  // 165 ч
    0x0448,  // 166 ш
    0x0449,  // 167 щ
    0x044A,  // 168 ъ
    0x044B,  // 169 ы
    0x044C,  // 170 ь
    0x044D,  // 171 э
    0x044E,  // 172 ю
    0x044F,  // 173 я
    // 174-255: symbols.
    0x00AB,  // 174 « left scroll mark
    0x00B0,  // 175 ° degree
    0x2191,  // 176 ↑ direction glyph 0 (top of a lamp)
    0x00B1,  // 177 ±
    0x00B2,  // 178 ²
    0x00B3,  // 179 ³
    0x00B5,  // 180 µ
    0x00B7,  // 181 ·
    0x00D7,  // 182 ×
    0x2264,  // 183 ≤
    0x2265,  // 184 ≥
    0x25B2,  // 185 ▲ high alarm marker
    0x25BC,  // 186 ▼ low alarm marker, menu mark
    0x00BB,  // 187 » right scroll mark
    0x2116,  // 188 №
    0x2713,  // 189 ✓ check mark
    0x2B0D,  // 190 ⬍ roller mark
    0x25A0,  // 191 ■
    0x2193,  // 192 ↓ direction glyph 2 (bottom of a lamp)
    0x0394,  // 193 Δ
    0x2190,  // 194 ← direction glyph 3 (left of a lamp)
    0,       // 195
    0x2192,  // 196 → direction glyph 1 (right of a lamp), setpoint mark
    0x23EB,  // 197 ⏫ outer (HH) alarm marker
    0x23EC,  // 198 ⏬ outer (LL) alarm marker
    0x25E3,  // 199 ◣ high limit mark beside a bar (the limit on its bottom row)
    0x25E4,  // 200 ◤ low limit mark beside a bar (the limit on its top row)
    0,       // 201
    0x2502,  // 202 │ separator
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 203-218
    0x2588,  // 219 █ output beyond its module that is on
    0,       // 220
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 221-236
    0x2198,  // 237 ↘ setpoint below the bar's scale
    0x2197,  // 238 ↗ setpoint above the bar's scale
    0x22A5,  // 239 ⊥ a step controller's valve at its lower end
    0x22A4,  // 240 ⊤ a step controller's valve at its upper end
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 241-255
};

// Codes that screens use by number. Letters are named by what they show.
inline constexpr uint8_t kCodeStepOutputMark = 127;
inline constexpr uint8_t kCodeLeftScrollMark = 174;
inline constexpr uint8_t kCodeDegree = 175;
inline constexpr uint8_t kCodeHighAlarm = 185;
inline constexpr uint8_t kCodeLowAlarm = 186;
inline constexpr uint8_t kCodeMenuMark = 186;
inline constexpr uint8_t kCodeRightScrollMark = 187;
inline constexpr uint8_t kCodeRollerMark = 190;
inline constexpr uint8_t kCodeDirectionUp = 0xB0;
inline constexpr uint8_t kCodeDirectionRight = 0xC4;
inline constexpr uint8_t kCodeDirectionDown = 0xC0;
inline constexpr uint8_t kCodeDirectionLeft = 0xC2;
inline constexpr uint8_t kCodeSetpointMark = 0xC4;
inline constexpr uint8_t kCodeOuterHighAlarm = 197;
inline constexpr uint8_t kCodeOuterLowAlarm = 198;
inline constexpr uint8_t kCodeHighLimitMark = 0xC7;
inline constexpr uint8_t kCodeLowLimitMark = 0xC8;
inline constexpr uint8_t kCodeSeparator = 202;
inline constexpr uint8_t kCodeBeyondModule = 219;
inline constexpr uint8_t kCodeSetpointBelowScale = 0xED;
inline constexpr uint8_t kCodeSetpointAboveScale = 0xEE;
inline constexpr uint8_t kCodeValveLowerEnd = 239;
inline constexpr uint8_t kCodeValveUpperEnd = 240;

// The character that a code shows, 0 when it shows none.
constexpr char32_t DisplayCodeToUnicode(uint8_t code) { return kDisplayCharTable[code]; }

// The code that shows a character, -1 when none does. Cyrillic letters with
// a Latin look-alike give the Latin code; Ё and ё give those of Е and е.
constexpr int UnicodeToDisplayCode(char32_t ch) {
    if (ch >= 0x20 && ch <= 0x7E) return static_cast<int>(ch);
    switch (ch) {
    case U'А': return 'A';
    case U'В': return 'B';
    case U'Е': case U'Ё': return 'E';
    case U'К': return 'K';
    case U'М': return 'M';
    case U'Н': return 'H';
    case U'О': return 'O';
    case U'Р': return 'P';
    case U'С': return 'C';
    case U'Т': return 'T';
    case U'Х': return 'X';
    case U'а': return 'a';
    case U'е': case U'ё': return 'e';
    case U'о': return 'o';
    case U'р': return 'p';
    case U'с': return 'c';
    case U'у': return 'y';
    case U'х': return 'x';
    default: break;
    }
    if (ch == 0) return -1;
    for (int code = 127; code < 256; ++code) {
        if (kDisplayCharTable[code] == ch) return code;
    }
    return -1;
}

namespace display_text_detail {

// One decoded UTF-8 character: its code point and byte length, or length 0
// for a malformed sequence.
struct Utf8Char {
    char32_t codePoint;
    std::size_t length;
};

constexpr Utf8Char DecodeUtf8(const char* s, std::size_t size, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned lead = byte(at);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        return {lead, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return {0, 0};
    }
    if (at + length > size) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned b = byte(at + i);
        if ((b & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (b & 0x3F);
    }
    constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, length};
}

// A string literal as a template argument (its bytes with the terminator).
template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
    constexpr Utf8Literal(const char8_t (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<char>(s[i]);
    }
    static constexpr std::size_t kSize = N - 1;
};

// Scans a UTF-8 text: the number of characters, or the byte offset of the
// first one that is malformed or has no display code.
struct ScanResult {
    std::size_t count;
    std::ptrdiff_t badOffset;  // -1 when every character converts
};

constexpr ScanResult ScanUtf8(const char* s, std::size_t size) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < size;) {
        const Utf8Char c = DecodeUtf8(s, size, at);
        if (c.length == 0 || UnicodeToDisplayCode(c.codePoint) < 0) {
            return {count, static_cast<std::ptrdiff_t>(at)};
        }
        at += c.length;
        ++count;
    }
    return {count, -1};
}

}  // namespace display_text_detail

// A text in display codes, N characters and a terminator.
template <std::size_t N>
struct DisplayText {
    char text[N + 1]{};

    static constexpr std::size_t size() { return N; }
    constexpr const char* c_str() const { return text; }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(text); }
    constexpr uint8_t operator[](std::size_t i) const { return static_cast<uint8_t>(text[i]); }
};

// Offset of the first byte of a UTF-8 text that does not convert (-1 when
// all of it does). The literal below refuses such a text.
constexpr std::ptrdiff_t FirstUnconvertible(std::string_view utf8) {
    return display_text_detail::ScanUtf8(utf8.data(), utf8.size()).badOffset;
}

template <display_text_detail::Utf8Literal S>
consteval auto operator""_dt() {
    constexpr display_text_detail::ScanResult scan = display_text_detail::ScanUtf8(S.bytes, S.kSize);
    static_assert(scan.badOffset < 0, "the text has a character that the display table does not have");
    DisplayText<scan.count> out{};
    std::size_t n = 0;
    for (std::size_t at = 0; at < S.kSize && n < scan.count;) {
        const auto c = display_text_detail::DecodeUtf8(S.bytes, S.kSize, at);
        out.text[n++] = static_cast<char>(UnicodeToDisplayCode(c.codePoint));
        at += c.length;
    }
    out.text[n] = 0;
    return out;
}

// A text padded with blanks to a fixed width (fields of fixed length).
template <std::size_t Width, std::size_t N>
consteval DisplayText<Width> PadDisplayText(const DisplayText<N>& text) {
    static_assert(N <= Width, "text longer than its field");
    DisplayText<Width> out{};
    for (std::size_t i = 0; i < Width; ++i) out.text[i] = i < N ? text.text[i] : ' ';
    out.text[Width] = 0;
    return out;
}

// Run-time conversions for the host and for tests (not used in a scan pass).
// Display codes up to the terminator or count, whichever comes first, as
// UTF-8; codes without a character become blanks.
std::string DisplayToUtf8(const uint8_t* codes, std::size_t count);
// UTF-8 into display codes, terminated; characters without a code become
// blanks, a malformed byte is skipped. Returns the number of codes written
// (without the terminator); out holds capacity bytes, capacity >= 1.
std::size_t Utf8ToDisplay(const char* utf8, std::size_t size, uint8_t* out, std::size_t capacity);
