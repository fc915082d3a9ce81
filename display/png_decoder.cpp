#include "display/png_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/clocks.h"
#include "core/state_reset.h"

namespace {

CPngRasterDecoder g_pngDecoder;
const StateReset kStateReset([] { Renew(g_pngDecoder); });

// The work areas, shared by every decode. Each decode writes what it reads
// first (the data length is counted, the row buffers are cleared), so none
// carries anything from one picture to the next.
uint8_t g_compressed[CPngDecoder::kCompressedCapacity];
uint8_t g_rows[2][CPngDecoder::kRowCapacity];

// The inflater's own memory (its state and the LZ77 window) from a fixed
// arena, emptied at every decode.
alignas(std::max_align_t) uint8_t g_inflateArena[64 * 1024];
size_t g_inflateArenaUsed = 0;

voidpf ArenaAlloc(voidpf, uInt items, uInt size) {
    const size_t bytes = static_cast<size_t>(items) * size;
    const size_t at = (g_inflateArenaUsed + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    if (items == 0 || size == 0 || bytes / size != items || at > sizeof g_inflateArena ||
        bytes > sizeof g_inflateArena - at) {
        return Z_NULL;
    }
    g_inflateArenaUsed = at + bytes;
    return g_inflateArena + at;
}

void ArenaFree(voidpf, voidpf) {}

uint32_t LoadBE32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool IsType(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Memory stream

uint32_t PngMemoryStream::Read(void* destination, uint32_t n) {
    const uint32_t count = std::min(n, Remaining());
    if (count > 0) std::memcpy(destination, data + position, count);
    position += count;
    return count;
}

uint32_t PngMemoryStream::Skip(uint32_t n) {
    const uint32_t count = std::min(n, Remaining());
    position += count;
    return count;
}

// ---------------------------------------------------------------------------
// Chunks and inflating

int CPngDecoder::DecodeToRaster(PngMemoryStream& stream, uint16_t* target, int stride, int rows) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    stream.Rewind();
    uint8_t signature[8] = {};
    stream.Read(signature, 8);
    for (int i : {0, 1, 2, 3, 6, 7}) {
        if (signature[i] != kSignature[i]) return -1;
    }

    target_ = target;
    stride_ = stride;
    targetRows_ = rows;
    width_ = height_ = 0;
    bitDepth_ = colourType_ = compression_ = filter_ = interlace_ = 0;
    paletteCount_ = 0;
    transparencyCount_ = 0;
    gamma_ = 0;

    if (!ReadChunks(stream)) return -1;
    if (PrepareOutput() == 1) {
        Inflate();
        EndImage();
    }
    return 1;
}

bool CPngDecoder::ReadChunks(PngMemoryStream& stream) {
    compressedLength_ = 0;
    for (;;) {
        FeedWatchdog();
        uint8_t head[8];
        if (stream.Read(head, 8) != 8) return true;
        const uint32_t length = LoadBE32(head);
        const uint8_t* type = head + 4;
        // The chunk's data as far as the stream holds it; a chunk cut short
        // is the last one read.
        const uint8_t* data = stream.data + stream.position;
        const uint32_t available = std::min(length, stream.Remaining());
        const bool whole = available == length;

        if (IsType(type, "IHDR")) {
            if (whole && length > 12) {
                width_ = LoadBE32(data);
                height_ = LoadBE32(data + 4);
                bitDepth_ = data[8];
                colourType_ = data[9];
                compression_ = data[10];
                filter_ = data[11];
                interlace_ = data[12];
            }
        } else if (IsType(type, "PLTE")) {
            // More than 256 entries is as malformed as a partial entry.
            if (length % 3 != 0 || length / 3 > kMaxPaletteEntries) return false;
            if (whole) {
                paletteCount_ = static_cast<int>(length / 3);
                std::memcpy(palette_, data, length);
            }
        } else if (IsType(type, "tRNS")) {
            transparencyCount_ = static_cast<uint16_t>(std::min<uint32_t>(available, kMaxPaletteEntries));
            std::memcpy(transparency_, data, transparencyCount_);
        } else if (IsType(type, "gAMA")) {
            if (whole && length > 3) gamma_ = LoadBE32(data);
        } else if (IsType(type, "IDAT")) {
            // Data past the work area is dropped: the image ends there.
            const uint32_t room = kCompressedCapacity - compressedLength_;
            const uint32_t take = std::min(available, room);
            std::memcpy(g_compressed + compressedLength_, data, take);
            compressedLength_ += take;
        }
        stream.Skip(available);
        if (!whole || IsType(type, "IEND")) return true;
        uint8_t crc[4];  // not checked
        if (stream.Read(crc, 4) != 4) return true;
    }
}

void CPngDecoder::Inflate() {
    // The zlib header is checked here; the blocks go to a raw inflater, which
    // checks neither the header's check bits nor the trailing checksum.
    if (compressedLength_ < 2) return;
    const uint8_t cmf = g_compressed[0];
    const uint8_t flags = g_compressed[1];
    const int method = cmf & 0x0F;
    const int windowLog = (cmf >> 4) + 8;
    if (method != 8 || windowLog > 15) return;
    if (flags & 0x20) return;  // a preset dictionary ends decoding at once

    g_inflateArenaUsed = 0;
    z_stream z{};
    z.zalloc = ArenaAlloc;
    z.zfree = ArenaFree;
    z.opaque = Z_NULL;
    if (inflateInit2(&z, -windowLog) != Z_OK) return;
    z.next_in = g_compressed + 2;
    z.avail_in = compressedLength_ - 2;

    uint8_t out[4096];
    bool stopped = false;
    while (!stopped) {
        FeedWatchdog();
        z.next_out = out;
        z.avail_out = sizeof out;
        const int result = inflate(&z, Z_NO_FLUSH);
        const uInt produced = static_cast<uInt>(sizeof out) - z.avail_out;
        // What came out before an error is kept, as a stream that ends there.
        for (uInt i = 0; i < produced; ++i) {
            if (OutputByte(out[i]) == 0) {
                stopped = true;
                break;
            }
        }
        if (result != Z_OK || (produced == 0 && z.avail_in == 0)) break;
    }
    inflateEnd(&z);
}

// ---------------------------------------------------------------------------
// Raster output

int CPngRasterDecoder::PrepareOutput() {
    const bool accepted = (colourType_ == 0 && (bitDepth_ == 1 || bitDepth_ == 8)) ||
                          (colourType_ == 2 && (bitDepth_ == 8 || bitDepth_ == 16)) ||
                          (colourType_ == 3 && (bitDepth_ == 4 || bitDepth_ == 8)) ||
                          ((colourType_ == 4 || colourType_ == 6) && bitDepth_ == 8);
    if (!accepted || target_ == nullptr || stride_ <= 0 || targetRows_ <= 0) return 0;
    if (width_ == 0 || height_ == 0) return 0;

    static constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const uint64_t bits = uint64_t{width_} * kChannels[colourType_] * bitDepth_;
    const uint64_t rowBytes = (bits + 7) / 8;
    // A row the work area cannot hold is refused, not cut.
    if (rowBytes > kRowCapacity) return 0;

    pixelsPerRow_ = width_;
    rows_ = height_;
    currentRow_ = 0;
    position_ = -1;
    rowFilter_ = 0;
    rowBytes_ = static_cast<uint32_t>(rowBytes);
    currentBuffer_ = 0;
    // Row 0 is unfiltered against a row of zeros, not the last row of the
    // picture decoded before.
    std::memset(g_rows[0], 0, rowBytes_);
    std::memset(g_rows[1], 0, rowBytes_);
    for (int i = 0; i < paletteCount_; ++i) pixels_[i] = ToPixel(palette_[i][0], palette_[i][1], palette_[i][2]);
    return 1;
}

uint8_t CPngRasterDecoder::Unfilter(uint8_t byte, uint32_t at) const {
    const uint8_t* prior = g_rows[currentBuffer_ ^ 1];
    const uint8_t* row = g_rows[currentBuffer_];
    const int a = at > 0 ? row[at - 1] : 0;
    const int b = prior[at];
    const int c = at > 0 ? prior[at - 1] : 0;
    switch (rowFilter_) {
    case 1: return static_cast<uint8_t>(byte + a);
    case 2: return static_cast<uint8_t>(byte + b);
    case 3: return static_cast<uint8_t>(byte + (a + b) / 2);
    case 4: {
        const int p = a + b - c;
        const int pa = p > a ? p - a : a - p;
        const int pb = p > b ? p - b : b - p;
        const int pc = p > c ? p - c : c - p;
        const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        return static_cast<uint8_t>(byte + predictor);
    }
    default: return byte;  // 0, and unknown filters as none
    }
}

void CPngRasterDecoder::Plot(uint32_t x, uint8_t index) const {
    if (index >= paletteCount_) return;
    if (x >= static_cast<uint32_t>(stride_) || currentRow_ >= static_cast<uint32_t>(targetRows_)) return;
    target_[static_cast<size_t>(currentRow_) * static_cast<size_t>(stride_) + x] = pixels_[index];
}

int CPngRasterDecoder::OutputByte(uint8_t byte) {
    if (currentRow_ >= rows_) return 0;
    if (position_ < 0) {
        rowFilter_ = byte;
        position_ = 0;
        return 1;
    }
    if (interlace_ != 0 || colourType_ != 3) return 0;

    const uint32_t x = static_cast<uint32_t>(position_);
    uint8_t* row = g_rows[currentBuffer_];
    if (bitDepth_ == 4) {
        const uint32_t at = x / 2;
        const uint8_t value = Unfilter(byte, at);
        row[at] = value;
        Plot(x, value >> 4);
        position_ += 1;
        if (static_cast<uint32_t>(position_) < pixelsPerRow_) {
            Plot(x + 1, value & 0x0F);
            position_ += 1;
        }
    } else {
        const uint8_t value = Unfilter(byte, x);
        row[x] = value;
        Plot(x, value);
        position_ += 1;
    }
    if (static_cast<uint32_t>(position_) >= pixelsPerRow_) {
        ++currentRow_;
        position_ = -1;
        currentBuffer_ ^= 1;
    }
    return 1;
}

int DecodeToRaster(PngMemoryStream& stream, uint16_t* target, int stride, int rows) {
    return g_pngDecoder.DecodeToRaster(stream, target, stride, rows);
}
