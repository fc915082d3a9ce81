// The picture decoder: palette images of depth 4 and 8 to exact pixels, the
// PNG filters, data over several chunks and in stored blocks, and what is
// left of the raster when a stream lies, breaks off or is not supported.
#include "display/png_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/support/palette_png.h"

namespace {

constexpr uint16_t kPaper = 0xBEEF;

// A raster of rows x stride pixels with a guard band after it, pre-filled
// with the paper colour.
struct Raster {
    Raster(int stride_, int rows_) : stride(stride_), rows(rows_), pixels(static_cast<size_t>(stride_) * rows_ + 64, kPaper) {}
    int Decode(const std::vector<uint8_t>& bytes) {
        PngMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return DecodeToRaster(stream, pixels.data(), stride, rows);
    }
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * stride + x]; }
    int Painted() const {
        return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [](uint16_t p) { return p != kPaper; }));
    }
    bool GuardIntact() const {
        return std::all_of(pixels.end() - 64, pixels.end(), [](uint16_t p) { return p == kPaper; });
    }
    int stride, rows;
    std::vector<uint16_t> pixels;
};

// Every pixel of the picture as the palette gives it, the rest paper.
void ExpectPicture(const Raster& raster, const PalettePng& png) {
    for (int y = 0; y < raster.rows; ++y) {
        for (int x = 0; x < raster.stride; ++x) {
            const bool inside = x < static_cast<int>(png.width) && y < static_cast<int>(png.height);
            const uint16_t want = inside ? PalettePixel(png, png.indices[y * png.width + x]) : kPaper;
            ASSERT_EQ(raster.At(x, y), want) << "pixel " << x << "," << y;
        }
    }
    EXPECT_TRUE(raster.GuardIntact());
}

uint8_t Pattern(uint32_t x, uint32_t y) { return static_cast<uint8_t>((x * 7 + y * 3 + x * y) % 13); }

TEST(PngDecoderTest, PaletteImagesOfDepthFourAndEightGiveExactPixels) {
    struct Case {
        const char* name;
        uint8_t depth;
        uint32_t width, height;
        std::vector<uint8_t> filters;
    };
    const Case cases[] = {
        {"depth 8, no filter", 8, 7, 3, {}},
        {"depth 8, every filter", 8, 9, 6, {0, 1, 2, 3, 4, 2}},
        {"depth 4, odd width", 4, 5, 4, {1, 2, 3, 4}},
        {"depth 4, even width, Paeth", 4, 8, 3, {4, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PalettePng png = MakePicture(c.width, c.height, c.depth, 13, Pattern);
        png.filters = c.filters;
        Raster raster(12, 8);
        EXPECT_EQ(raster.Decode(BuildPng(png)), 1);
        ExpectPicture(raster, png);
    }
}

TEST(PngDecoderTest, AFullSizePictureFillsThePictureBuffer) {
    const PalettePng png = MakePicture(kPictureWidth, kPictureHeight, 8, 200, [](uint32_t x, uint32_t y) {
        return (x / 16 + y / 16) % 200;
    });
    Raster raster(kPictureWidth, kPictureHeight);
    EXPECT_EQ(raster.Decode(BuildPng(png)), 1);
    ExpectPicture(raster, png);
    EXPECT_EQ(raster.Painted(), kPictureWidth * kPictureHeight);
}

TEST(PngDecoderTest, SplitAndStoredDataDecodeAsOneStream) {
    PalettePng png = MakePicture(31, 17, 8, 13, Pattern);
    png.filters = {2, 1, 4, 3};
    for (int chunks : {1, 2, 7}) {
        for (int level : {0, 9}) {
            SCOPED_TRACE(testing::Message() << chunks << " chunks, level " << level);
            png.idatChunks = chunks;
            png.level = level;
            Raster raster(31, 17);
            EXPECT_EQ(raster.Decode(BuildPng(png)), 1);
            ExpectPicture(raster, png);
        }
    }
}

TEST(PngDecoderTest, IndicesPastThePaletteLeaveTheirPixels) {
    PalettePng png = MakePicture(6, 2, 8, 4, [](uint32_t x, uint32_t) { return x; });  // indices 0-5
    Raster raster(6, 2);
    EXPECT_EQ(raster.Decode(BuildPng(png)), 1);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x) EXPECT_EQ(raster.At(x, y), x < 4 ? PalettePixel(png, x) : kPaper) << x;
    }
}

TEST(PngDecoderTest, ATruncatedStreamKeepsTheRowsBeforeTheCut) {
    PalettePng png = MakePicture(40, 40, 8, 13, Pattern);
    png.level = 0;  // stored: the cut falls at a known row
    const std::vector<uint8_t> whole = BuildPng(png);
    // Signature, IHDR, PLTE, the IDAT head, the zlib header and the stored
    // block head, then ten rows of 41 bytes and a half.
    const size_t dataStart = 8 + 25 + (12 + 13 * 3) + 8 + 2 + 5;
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(dataStart + 10 * 41 + 20));
    Raster raster(40, 40);
    EXPECT_EQ(raster.Decode(cut), 1);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool decoded = y < 10 || (y == 10 && x < 19);
            ASSERT_EQ(raster.At(x, y), decoded ? PalettePixel(png, Pattern(x, y)) : kPaper) << x << "," << y;
        }
    }
}

TEST(PngDecoderTest, BrokenDeflateDataStopsWithoutAFault) {
    PalettePng png = MakePicture(40, 40, 8, 13, Pattern);
    std::vector<uint8_t> bytes = BuildPng(png);
    // Scramble the middle of the compressed data.
    const size_t idat = 8 + 25 + (12 + 13 * 3) + 8;
    for (size_t i = idat + 20; i < bytes.size() - 20; i += 3) bytes[i] ^= 0x5A;
    Raster raster(40, 40);
    EXPECT_EQ(raster.Decode(bytes), 1);
    EXPECT_TRUE(raster.GuardIntact());
}

TEST(PngDecoderTest, UnsupportedImagesPassTheChecksAndDrawNothing) {
    const PalettePng base = MakePicture(8, 4, 8, 13, Pattern);
    struct Case {
        const char* name;
        std::function<void(PalettePng&)> change;
        std::function<void(std::vector<uint8_t>&)> patch;
    };
    const size_t zlibHeader = 8 + 25 + (12 + 13 * 3) + 8;
    const Case cases[] = {
        {"RGB", [](PalettePng& p) { p.colourType = 2; p.rawRows.assign(8 * 4 * 3, 0x77); p.palette.clear(); }, {}},
        {"grey", [](PalettePng& p) { p.colourType = 0; p.rawRows.assign(8 * 4, 0x77); p.palette.clear(); }, {}},
        {"palette depth 2", [](PalettePng& p) { p.depth = 2; }, {}},
        {"interlaced palette", [](PalettePng& p) { p.interlace = 1; }, {}},
        {"compression method 7", {}, [&](std::vector<uint8_t>& b) { b[zlibHeader] = 0x77; }},
        {"window past 32 KB", {}, [&](std::vector<uint8_t>& b) { b[zlibHeader] = 0x88; }},
        {"preset dictionary", {}, [&](std::vector<uint8_t>& b) { b[zlibHeader + 1] |= 0x20; }},
        {"zero width", [](PalettePng& p) { p.width = 0; p.indices.clear(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PalettePng png = base;
        if (c.change) c.change(png);
        std::vector<uint8_t> bytes = BuildPng(png);
        if (c.patch) c.patch(bytes);
        Raster raster(8, 4);
        EXPECT_EQ(raster.Decode(bytes), 1);
        EXPECT_EQ(raster.Painted(), 0);
    }
}

TEST(PngDecoderTest, AWrongSignatureOrAMalformedPaletteFails) {
    const PalettePng base = MakePicture(8, 4, 8, 13, Pattern);
    const std::vector<uint8_t> good = BuildPng(base);
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
    };
    const Case cases[] = {
        {"first byte", [&] { auto b = good; b[0] = 0x88; return b; }},
        {"byte 7", [&] { auto b = good; b[7] = 0; return b; }},
        {"empty", [] { return std::vector<uint8_t>{}; }},
        {"palette of 40 bytes", [&] {
             PalettePng p = base;
             auto b = BuildPng(p);
             // The PLTE length 39 becomes 40, one byte taken from IDAT.
             b[8 + 25 + 3] = 40;
             return b;
         }},
        {"palette of 257 entries", [&] {
             PalettePng p = base;
             p.palette.resize(257);
             return BuildPng(p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Raster raster(8, 4);
        EXPECT_EQ(raster.Decode(c.bytes()), -1);
        EXPECT_EQ(raster.Painted(), 0);
    }
    // Bytes 4 and 5 of the signature are not looked at.
    std::vector<uint8_t> odd = good;
    odd[4] = 0;
    odd[5] = 0;
    Raster raster(8, 4);
    EXPECT_EQ(raster.Decode(odd), 1);
    ExpectPicture(raster, base);
}

TEST(PngDecoderTest, ALyingHeaderNeverWritesOutsideTheRaster) {
    // The image is larger than the raster in both directions: what fits is
    // drawn, nothing beyond it.
    const PalettePng big = MakePicture(50, 30, 8, 13, Pattern);
    Raster raster(20, 10);
    EXPECT_EQ(raster.Decode(BuildPng(big)), 1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(raster.At(x, y), PalettePixel(big, Pattern(x, y)));
    EXPECT_TRUE(raster.GuardIntact());

    // A header claiming rows longer than the row work area is refused.
    PalettePng wide = MakePicture(8, 4, 8, 13, Pattern);
    std::vector<uint8_t> bytes = BuildPng(wide);
    const uint32_t width = 20001;
    for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    Raster small(8, 4);
    EXPECT_EQ(small.Decode(bytes), 1);
    EXPECT_EQ(small.Painted(), 0);

    // A chunk length past the end of the stream ends the chunks there.
    std::vector<uint8_t> longChunk = BuildPng(MakePicture(8, 4, 8, 13, Pattern));
    const size_t idat = 8 + 25 + (12 + 13 * 3);
    longChunk[idat] = 0x7F;
    Raster rest(8, 4);
    EXPECT_EQ(rest.Decode(longChunk), 1);
    EXPECT_TRUE(rest.GuardIntact());
}

TEST(PngDecoderTest, TheFirstRowIsUnfilteredAgainstZeros) {
    // A picture decoded before must not show through the Up filter of the
    // next picture's first row.
    Raster first(10, 2);
    EXPECT_EQ(first.Decode(BuildPng(MakePicture(10, 2, 8, 13, [](uint32_t, uint32_t) { return 12; }))), 1);
    PalettePng next = MakePicture(10, 2, 8, 13, Pattern);
    next.filters = {2, 2};
    Raster second(10, 2);
    EXPECT_EQ(second.Decode(BuildPng(next)), 1);
    ExpectPicture(second, next);
}

}  // namespace
