// The picture decoder on random PNG streams: into a picture buffer of its
// full size and into a small raster, each exactly as large as it says, so
// that a write outside either is caught.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "display/png_decoder.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void Decode(const uint8_t* data, size_t size, int stride, int rows) {
    const size_t pixels = static_cast<size_t>(stride) * rows;
    auto raster = std::make_unique<uint16_t[]>(pixels);
    PngMemoryStream stream(data, static_cast<uint32_t>(size));
    const int result = DecodeToRaster(stream, raster.get(), stride, rows);
    Check(result == 1 || result == -1);
    Check(stream.position <= stream.size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A stream's own copy, so that a read past its end is caught too.
    auto bytes = std::make_unique<uint8_t[]>(size ? size : 1);
    for (size_t i = 0; i < size; ++i) bytes[i] = data[i];
    Decode(bytes.get(), size, kPictureWidth, kPictureHeight);
    Decode(bytes.get(), size, 37, 23);
    return 0;
}
