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

    uint8_t out[16384];
    bool stopped = false;
    while (!stopped) {
        FeedWatchdog();
        z.next_out = out;
        z.avail_out = sizeof out;
        const int result = inflate(&z, Z_NO_FLUSH);
        const uInt produced = static_cast<uInt>(sizeof out) - z.avail_out;
        // What came out before an error is kept, as a stream that ends there.
        if (produced > 0 && OutputBytes(out, produced) < produced) stopped = true;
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

void CPngRasterDecoder::UnfilterRun(const uint8_t* bytes, uint32_t at, uint32_t n) {
    uint8_t* row = g_rows[currentBuffer_];
    const uint8_t* prior = g_rows[currentBuffer_ ^ 1];
    const uint32_t end = at + n;
    switch (rowFilter_) {
    case 1:
        for (uint32_t x = at; x < end; ++x) row[x] = static_cast<uint8_t>(bytes[x - at] + (x > 0 ? row[x - 1] : 0));
        break;
    case 2:
        for (uint32_t x = at; x < end; ++x) row[x] = static_cast<uint8_t>(bytes[x - at] + prior[x]);
        break;
    case 3:
        for (uint32_t x = at; x < end; ++x) {
            const int a = x > 0 ? row[x - 1] : 0;
            row[x] = static_cast<uint8_t>(bytes[x - at] + (a + prior[x]) / 2);
        }
        break;
    case 4:
        for (uint32_t x = at; x < end; ++x) {
            const int a = x > 0 ? row[x - 1] : 0;
            const int b = prior[x];
            const int c = x > 0 ? prior[x - 1] : 0;
            const int p = a + b - c;
            const int pa = p > a ? p - a : a - p;
            const int pb = p > b ? p - b : b - p;
            const int pc = p > c ? p - c : c - p;
            row[x] = static_cast<uint8_t>(bytes[x - at] + ((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c)));
        }
        break;
    default:  // 0, and unknown filters as none
        std::memcpy(row + at, bytes, n);
        break;
    }
}

void CPngRasterDecoder::PlotRun(uint32_t at, uint32_t n) const {
    if (currentRow_ >= static_cast<uint32_t>(targetRows_)) return;
    const uint8_t* row = g_rows[currentBuffer_];
    uint16_t* line = target_ + static_cast<size_t>(currentRow_) * static_cast<size_t>(stride_);
    // Pixels past the image's width or the raster's are not written.
    const uint32_t width = std::min(pixelsPerRow_, static_cast<uint32_t>(stride_));
    const int entries = paletteCount_;
    auto plot = [&](uint32_t x, uint8_t index) {
        if (x < width && index < entries) line[x] = pixels_[index];
    };
    if (bitDepth_ == 4) {
        for (uint32_t i = at; i < at + n; ++i) {
            plot(2 * i, row[i] >> 4);
            plot(2 * i + 1, row[i] & 0x0F);
        }
    } else {
        for (uint32_t x = at; x < at + n; ++x) plot(x, row[x]);
    }
}

uint32_t CPngDecoder::OutputBytes(const uint8_t* bytes, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        if (OutputByte(bytes[i]) == 0) return i;
    }
    return n;
}

int CPngRasterDecoder::OutputByte(uint8_t byte) { return OutputBytes(&byte, 1) == 1 ? 1 : 0; }

uint32_t CPngRasterDecoder::OutputBytes(const uint8_t* bytes, uint32_t n) {
    uint32_t used = 0;
    while (used < n) {
        if (currentRow_ >= rows_) return used;
        if (position_ < 0) {
            rowFilter_ = bytes[used++];
            position_ = 0;
            continue;
        }
        // Only palette pictures without interlacing give pixels.
        if (interlace_ != 0 || colourType_ != 3) return used;
        // The rest of the row, or what came of it: depth 4 packs two pixels
        // a byte, the second of the last byte dropped at an odd width.
        const uint32_t at = bitDepth_ == 4 ? static_cast<uint32_t>(position_) / 2 : static_cast<uint32_t>(position_);
        const uint32_t take = std::min(rowBytes_ - at, n - used);
        UnfilterRun(bytes + used, at, take);
        PlotRun(at, take);
        used += take;
        const uint32_t next = bitDepth_ == 4 ? 2 * (at + take) : at + take;
        position_ = static_cast<int32_t>(std::min(next, pixelsPerRow_));
        if (static_cast<uint32_t>(position_) >= pixelsPerRow_) {
            ++currentRow_;
            position_ = -1;
            currentBuffer_ ^= 1;
        }
    }
    return used;
}

int DecodeToRaster(PngMemoryStream& stream, uint16_t* target, int stride, int rows) {
    return g_pngDecoder.DecodeToRaster(stream, target, stride, rows);
}
