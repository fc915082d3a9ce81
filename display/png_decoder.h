#pragma once
// The pictures of the mimic schemes: PNG streams read from memory and
// decoded straight into a raster of 16-bit pixels (red in bits 0-4, green
// 5-10, blue 11-15, as the frame buffer). Only palette images of bit depth
// 4 or 8 without interlacing give pixels; every other image passes the
// checks and decodes to nothing.
//
// The streams come from the configuration image, so nothing in them is
// trusted: every write stays inside the raster the caller names, the work
// areas are fixed and never overrun, and a lying or broken stream only
// leaves pixels out. No heap is used; the work areas are static and shared
// by all decodes, so decodes never run at the same time.
#include <cstdint>

// The picture buffers' geometry.
inline constexpr int kPictureWidth = 613;
inline constexpr int kPictureHeight = 471;

// PNG bytes in memory. A read of n bytes copies what is left of them, at
// most n, and advances by that count: a short count means the end.
struct PngMemoryStream {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t position = 0;

    PngMemoryStream() = default;
    PngMemoryStream(const uint8_t* bytes, uint32_t length) : data(bytes), size(bytes ? length : 0) {}

    void Rewind() { position = 0; }
    uint32_t Read(void* destination, uint32_t n);
    uint32_t Remaining() const { return size - position; }
    // Moves on by up to n bytes without copying them; the count moved.
    uint32_t Skip(uint32_t n);
};

// The chunk reader and inflater; what becomes of the inflated bytes is the
// derived class's.
class CPngDecoder {
public:
    // Work-area capacities: the compressed data of one image, and one row.
    static constexpr uint32_t kCompressedCapacity = 160000;
    static constexpr uint32_t kRowCapacity = 10000;
    static constexpr int kMaxPaletteEntries = 256;

    // Decodes the stream into target, a raster of `rows` rows of `stride`
    // pixels. -1 when the signature is wrong or the palette chunk is
    // malformed (nothing written); else 1, whatever could be drawn. Pixels
    // the image does not give are left as they were.
    int DecodeToRaster(PngMemoryStream& stream, uint16_t* target, int stride, int rows = kPictureHeight);

    // 1 when the image can be written, 0 when it is not supported.
    virtual int PrepareOutput() = 0;
    // One inflated byte; 1 to go on, 0 to stop.
    virtual int OutputByte(uint8_t byte) = 0;
    // Inflated bytes as they come, as many OutputByte calls would take
    // them: the count taken, less than n when the output stops.
    virtual uint32_t OutputBytes(const uint8_t* bytes, uint32_t n);
    virtual int EndImage() { return 1; }

    uint32_t GetWidth() const { return width_; }
    uint32_t GetHeight() const { return height_; }
    uint8_t GetBitDepth() const { return bitDepth_; }
    uint8_t GetColourType() const { return colourType_; }
    uint8_t GetInterlace() const { return interlace_; }
    int GetPaletteCount() const { return paletteCount_; }

protected:
    CPngDecoder() = default;
    ~CPngDecoder() = default;

    // Header (IHDR).
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint8_t bitDepth_ = 0;
    uint8_t colourType_ = 0;
    uint8_t compression_ = 0;
    uint8_t filter_ = 0;
    uint8_t interlace_ = 0;
    // PLTE: red, green, blue per entry.
    int paletteCount_ = 0;
    uint8_t palette_[kMaxPaletteEntries][3] = {};
    // tRNS and gAMA are kept, not used.
    uint16_t transparencyCount_ = 0;
    uint8_t transparency_[kMaxPaletteEntries] = {};
    uint32_t gamma_ = 0;
    // Output raster.
    uint16_t* target_ = nullptr;
    int32_t stride_ = 0;
    int32_t targetRows_ = 0;

private:
    uint32_t compressedLength_ = 0;

    // false: a malformed palette.
    bool ReadChunks(PngMemoryStream& stream);
    void Inflate();
};

// The decoder that writes the palette colours into the raster.
class CPngRasterDecoder final : public CPngDecoder {
public:
    CPngRasterDecoder() = default;

    int PrepareOutput() override;
    int OutputByte(uint8_t byte) override;
    uint32_t OutputBytes(const uint8_t* bytes, uint32_t n) override;

    // A palette entry as a frame-buffer pixel.
    static uint16_t ToPixel(uint8_t red, uint8_t green, uint8_t blue) {
        return static_cast<uint16_t>((red >> 3) | ((green >> 2) << 5) | ((blue >> 3) << 11));
    }

private:
    // Row bytes at .. at + n - 1 of the current row, unfiltered into its
    // row buffer; then their pixels.
    void UnfilterRun(const uint8_t* bytes, uint32_t at, uint32_t n);
    void PlotRun(uint32_t at, uint32_t n) const;

    uint32_t pixelsPerRow_ = 0;
    uint32_t rows_ = 0;
    uint32_t currentRow_ = 0;
    int32_t position_ = -1;  // -1: the next byte is the row's filter type
    uint8_t rowFilter_ = 0;
    uint32_t rowBytes_ = 0;
    uint8_t currentBuffer_ = 0;  // which row buffer holds the current row
    uint16_t pixels_[kMaxPaletteEntries] = {};
};

// The shared decoder: the picture loader's and the tests' way in.
int DecodeToRaster(PngMemoryStream& stream, uint16_t* target, int stride, int rows = kPictureHeight);
