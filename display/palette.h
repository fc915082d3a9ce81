#pragma once
// The controller's colours: 16-bit pixels with red in bits 0-4, green in
// bits 5-10 and blue in bits 11-15, and the 78-entry palette that drawing
// code names colours by.
#include <cstdint>

inline constexpr int kPaletteSize = 78;

extern const uint16_t kPalette[kPaletteSize];

// Zone colours of a gauge ring, zones 0-4 (palette indices).
extern const uint8_t kGaugeZoneColours[5];

// Palette indices the framework relies on.
enum PaletteIndex : uint8_t {
    kColourNearBlack = 0,
    kColourDarkBlue = 1,
    kColourGrey = 7,
    kColourDimText = 8,
    kColourScrollTrack = 9,
    kColourWhite = 15,
    kColourBlack = 16,
    kColourBlue = 18,
    kColourGreen = 19,
    kColourRed = 28,
    kColourYellow = 29,
    kColourOrange = 41,
    kColourWorkArea = 46,
    kColourSoftKey = 76,
};

// Raw pixel of a palette index; an index past the table gives black, so a
// colour byte from a record never reads outside the palette.
constexpr uint16_t kOutOfPaletteColour = 0x0000;
uint16_t PaletteColour(unsigned index);

// Pixel from 5-6-5 channel values (red 0-31, green 0-63, blue 0-31).
constexpr uint16_t MakePixel(unsigned red, unsigned green, unsigned blue) {
    return static_cast<uint16_t>((red & 0x1F) | ((green & 0x3F) << 5) | ((blue & 0x1F) << 11));
}
