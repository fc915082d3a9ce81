/*
 * Finds what changed between two frames and converts just that. shown_ holds the last frame in its
 * 16-bit form for comparing, and pixels_ holds the same picture widened, so both must change
 * together. update() adds to the marks in changed_, which pile up over several frames until
 * take_changed_tiles() collects them.
 */
#include "host/ui/screen_copy.h"

#include <algorithm>
#include <cstring>

static_assert(screen_copy::width % screen_copy::tile_width == 0 && screen_copy::height % screen_copy::tile_height == 0);
static_assert(screen_copy::tile_columns <= 32, "a band's tiles fit one word");

namespace {

// A plain loop, so that the compiler widens several pixels at a time.
void widen_pixels(const uint16_t* in, uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = widen_pixel(in[i]);
}

}  // namespace

// Both buffers start as the same black picture; otherwise update() would skip zero pixels that
// pixels_ does not yet show.
screen_copy::screen_copy()
    : pixels_(static_cast<size_t>(width) * height, widen_pixel(0)), shown_(static_cast<size_t>(width) * height, 0) {}

bool screen_copy::update(const uint16_t* frame) {
    constexpr size_t kRowBytes = width * sizeof(uint16_t);
    constexpr size_t kTileBytes = tile_width * sizeof(uint16_t);
    bool changed = false;
    for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * width;
        const uint16_t* in = frame + row;
        uint16_t* last = shown_.data() + row;
        // Most rows of a step are as they were.
        if (std::memcmp(in, last, kRowBytes) == 0) continue;
        uint32_t& band = changed_[y / tile_height];
        for (int t = 0; t < tile_columns; ++t) {
            const int x = t * tile_width;
            if (std::memcmp(in + x, last + x, kTileBytes) == 0) continue;
            std::memcpy(last + x, in + x, kTileBytes);
            widen_pixels(in + x, pixels_.data() + row + x, tile_width);
            // A change at x = 70, y = 20 sets bit 2 of word 1.
            band |= 1u << t;
            changed = true;
        }
    }
    return changed;
}

void screen_copy::take_changed_tiles(uint32_t (&tiles)[tile_rows]) {
    std::copy(std::begin(changed_), std::end(changed_), tiles);
    std::fill(std::begin(changed_), std::end(changed_), 0u);
}
