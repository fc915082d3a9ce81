#pragma once
// Controller texts (tags and names in the display's own character code) as
// the host's windows show them. The display code is turned into the PC's
// code page, windows-1251, through the inverse of the display's one
// character table (display/char_table.h); the windows show the result as
// Unicode.
#include <QtCore/QString>

#include <cstdint>

// The windows-1251 character that shows display code c: printable ASCII
// 33-122 as it is, the other codes below 128 as a blank, a code above 127
// as the first PC character of that code, a blank when none has it.
char convert_display_char(uint8_t c);

// convert_display_char on each of the length bytes of source into
// destination, then a zero byte at destination[length]: destination holds
// length + 1 bytes.
void convert_display_text(const uint8_t* source, char* destination, uint8_t length);

// A windows-1251 character as Unicode (0x98, which the code page leaves
// free, as a blank).
char16_t windows1251_to_unicode(char c);

// convert_display_text of the length bytes of source, as a string.
QString display_text_to_qstring(const uint8_t* source, uint8_t length);
