#pragma once
// Reads the controller's screen back as text by matching the font glyphs,
// so that tests say "the cell at (x, y) reads 12.34" rather than comparing
// pixels.
#include <cstdint>
#include <string>

#include "display/graphics.h"

namespace screen {

// count character cells of a font at (x, y), one advance apart, as display
// codes. The colours need not be known: in each cell one of its pixel values
// is taken as the ink (the context's text colour first, then the rarer
// values) and the cell must equal a glyph exactly. A cell of one colour reads as a blank; a cell that matches
// nothing reads as '?'. Fonts 2 and 4 read their digits 0-9 (glyph 10 as a
// blank); font 3 reads its text glyphs and the composite digits; font 5 the
// tiny digits with '-' and '.'.
std::string ReadText(int x, int y, int count, int font, const uint16_t* buffer = g_frameBuffer);
// The same as UTF-8 (through the display character table).
std::string ReadUtf8(int x, int y, int count, int font, const uint16_t* buffer = g_frameBuffer);

// Everything drawn in a band of width pixels from (x, y), the height of the
// font, read without assuming a fixed pitch: digits, the narrow point and
// sign cells of fonts 2-4, the characters of fonts 0 and 1 and tiny digits.
// Blank space is dropped. The ink is the context's text colour when the
// band holds it, else its rarest pixel value, unless given. Made for numbers ("-12.34", "2.50*106").
std::string ReadNumber(int x, int y, int width, int font, const uint16_t* buffer = g_frameBuffer);
std::string ReadNumberInk(int x, int y, int width, int font, uint16_t ink, const uint16_t* buffer = g_frameBuffer);

// Pixel of a buffer, or 0 outside it.
uint16_t PixelAt(int x, int y, const uint16_t* buffer = g_frameBuffer);

}  // namespace screen
