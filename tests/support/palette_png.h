#pragma once
// PNG streams made in the test, byte by byte, so that a test can give the
// picture decoder exactly the image it needs: palette images of any depth
// with chosen row filters, compressed data split over several IDAT chunks or
// kept in stored blocks, and headers, palettes and chunks that lie.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PalettePng {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t depth = 8;
    uint8_t colourType = 3;
    uint8_t interlace = 0;
    std::vector<std::array<uint8_t, 3>> palette;
    // width x height palette indices (for colour type 3); other types take
    // the raw row bytes from rawRows when it is not empty.
    std::vector<uint8_t> indices;
    std::vector<uint8_t> rawRows;
    // Filter type per row (0-4), applied when the rows are packed; rows
    // past the list use filter 0.
    std::vector<uint8_t> filters;
    // zlib level; 0 gives stored blocks.
    int level = 9;
    // The compressed data in this many IDAT chunks of about equal size.
    int idatChunks = 1;
};

// The packed, filtered rows (filter byte first) of an image.
std::vector<uint8_t> PackRows(const PalettePng& png);
// The whole stream: signature, IHDR, PLTE, IDAT, IEND, with CRCs.
std::vector<uint8_t> BuildPng(const PalettePng& png);
// One chunk with its length and CRC.
std::vector<uint8_t> MakeChunk(const char type[4], const std::vector<uint8_t>& data);
// The zlib stream of the rows (header, deflate data, checksum).
std::vector<uint8_t> Compress(const std::vector<uint8_t>& bytes, int level);

// A picture whose pixel (x, y) has palette index f(x, y).
template <class F>
PalettePng MakePicture(uint32_t width, uint32_t height, uint8_t depth, int colours, F f) {
    PalettePng png;
    png.width = width;
    png.height = height;
    png.depth = depth;
    for (int i = 0; i < colours; ++i) {
        png.palette.push_back({static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11),
                               static_cast<uint8_t>(i * 91)});
    }
    png.indices.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) png.indices[y * width + x] = static_cast<uint8_t>(f(x, y));
    return png;
}

// The frame-buffer pixel of palette entry i of a picture.
uint16_t PalettePixel(const PalettePng& png, unsigned i);

// Reads a whole file (for the committed demo pictures); empty when missing.
std::vector<uint8_t> ReadBinaryFile(const std::string& path);
