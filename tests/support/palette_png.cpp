/*
 * Builds PNG images in memory from a description, for tests that need exact control over the
 * encoding. Pixel rows are packed and filtered, compressed as one zlib stream, then cut into data
 * chunks between the header and the end chunk. Header fields go out as given, without checks.
 * Helpers beside this give a palette colour as a 16-bit pixel and load a file's bytes.
 */
#include "tests/support/palette_png.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Takes the neighbour closest to a + b - c, with ties going to a, then b. For a = 10, b = 20, c =
// 15 the estimate is 15, so c is chosen.
uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

}  // namespace

// Gives each row as its filter byte followed by the filtered bytes. Pixels come from the indices
// for colour type 3, otherwise from the raw rows, and are zero when neither is filled.
std::vector<uint8_t> PackRows(const PalettePng& png) {
    static constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    // Bits are rounded up to whole bytes: 5 pixels of 4 bits make 20 bits, so 3 bytes. The modulo
    // keeps an illegal colour type inside the table.
    const size_t rowBytes = (static_cast<size_t>(png.width) * kChannels[png.colourType % 7] * png.depth + 7) / 8;
    std::vector<uint8_t> raw(rowBytes * png.height, 0);
    if (png.colourType == 3 && !png.indices.empty()) {
        for (uint32_t y = 0; y < png.height; ++y) {
            for (uint32_t x = 0; x < png.width; ++x) {
                const uint8_t index = png.indices[static_cast<size_t>(y) * png.width + x];
                uint8_t& byte = raw[y * rowBytes + x * png.depth / 8];
                if (png.depth == 8) byte = index;
                else if (png.depth == 4) byte |= static_cast<uint8_t>((index & 0x0F) << (x % 2 ? 0 : 4));
            }
        }
    } else if (!png.rawRows.empty()) {
        raw = png.rawRows;
        // Short raw data is padded with zeros and long data cut, so the row pointers below stay
        // inside the buffer.
        raw.resize(rowBytes * png.height, 0);
    }
    std::vector<uint8_t> out;
    std::vector<uint8_t> prior(rowBytes, 0);
    for (uint32_t y = 0; y < png.height; ++y) {
        const uint8_t filter = y < png.filters.size() ? png.filters[y] : 0;
        const uint8_t* row = raw.data() + y * rowBytes;
        out.push_back(filter);
        for (size_t i = 0; i < rowBytes; ++i) {
            const int a = i > 0 ? row[i - 1] : 0;
            const int b = prior[i];
            const int c = i > 0 ? prior[i - 1] : 0;
            int predictor = 0;
            switch (filter) {
            case 1: predictor = a; break;
            case 2: predictor = b; break;
            case 3: predictor = (a + b) / 2; break;
            case 4: predictor = Paeth(a, b, c); break;
            default: break;
            }
            // The difference wraps modulo 256: 3 minus a predictor of 5 is stored as 254, and a
            // decoder adding 5 gets 3 back.
            out.push_back(static_cast<uint8_t>(row[i] - predictor));
        }
        // The unfiltered row is kept, since a decoder predicts from restored bytes.
        prior.assign(row, row + rowBytes);
    }
    return out;
}

// The length field counts the data alone: 13 data bytes give a 25-byte chunk that says 13.
std::vector<uint8_t> MakeChunk(const char type[4], const std::vector<uint8_t>& data) {
    // Length, type, data, CRC of type and data, in one piece.
    std::vector<uint8_t> out(12 + data.size());
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    std::memcpy(out.data() + 4, type, 4);
    // An empty vector may have a null data pointer, which memcpy must not get even for zero bytes.
    if (!data.empty()) std::memcpy(out.data() + 8, data.data(), data.size());
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, out.data() + 4, static_cast<uInt>(4 + data.size())));
    for (int i = 0; i < 4; ++i) out[8 + data.size() + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return out;
}

// The buffer starts at zlib's worst-case size and is then cut to what was written. Failure, such
// as a level zlib rejects, gives an empty vector, and BuildPng then writes no IDAT chunk.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& bytes, int level) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), level) != Z_OK) return {};
    out.resize(size);
    return out;
}

std::vector<uint8_t> BuildPng(const PalettePng& png) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    PutBE32(header, png.width);
    PutBE32(header, png.height);
    header.insert(header.end(), {png.depth, png.colourType, 0, 0, png.interlace});
    const std::vector<uint8_t> ihdr = MakeChunk("IHDR", header);
    out.insert(out.end(), ihdr.begin(), ihdr.end());
    if (!png.palette.empty()) {
        std::vector<uint8_t> entries;
        for (const auto& e : png.palette) entries.insert(entries.end(), e.begin(), e.end());
        const std::vector<uint8_t> plte = MakeChunk("PLTE", entries);
        out.insert(out.end(), plte.begin(), plte.end());
    }
    const std::vector<uint8_t> data = Compress(PackRows(png), png.level);
    const size_t pieces = static_cast<size_t>(png.idatChunks < 1 ? 1 : png.idatChunks);
    // Rounding up can give fewer chunks than asked for: 5 bytes in 4 pieces become 2, 2 and 1.
    const size_t piece = (data.size() + pieces - 1) / pieces;
    for (size_t at = 0; at < data.size(); at += piece) {
        const size_t end = std::min(data.size(), at + piece);
        const std::vector<uint8_t> idat =
            MakeChunk("IDAT", std::vector<uint8_t>(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(end)));
        out.insert(out.end(), idat.begin(), idat.end());
    }
    const std::vector<uint8_t> iend = MakeChunk("IEND", {});
    out.insert(out.end(), iend.begin(), iend.end());
    return out;
}

// Red lands in the low five bits, green in the middle six, blue in the top five: {255, 0, 0} gives
// 0x001F. An index past the palette throws.
uint16_t PalettePixel(const PalettePng& png, unsigned i) {
    const auto& e = png.palette.at(i);
    return static_cast<uint16_t>((e[0] >> 3) | ((e[1] >> 2) << 5) | ((e[2] >> 3) << 11));
}

// A file that can't be opened gives the same empty result as an empty file.
std::vector<uint8_t> ReadBinaryFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
