#pragma once
// The window's copy of the controller's screen: the 16-bit frame widened to
// 8 bits a channel. A copy compares the frame with the one copied last, row
// by row and then in tiles, and widens only the tiles that changed; those
// are noted for the repaint. No lock here: the view keeps it under its
// view lock. No widgets either, so it is measured on its own.
#include <cstdint>
#include <vector>

// Red in bits 0-4, green 5-10, blue 11-15; red and blue are widened by a
// shift of 3, green by 2. The result is opaque 0xAARRGGBB.
inline uint32_t widen_pixel(uint16_t p) {
    const uint32_t r = (p & 0x1Fu) << 3;
    const uint32_t g = ((p >> 5) & 0x3Fu) << 2;
    const uint32_t b = ((p >> 11) & 0x1Fu) << 3;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

class screen_copy {
public:
    static constexpr int width = 640;
    static constexpr int height = 480;
    static constexpr int tile_width = 32;
    static constexpr int tile_height = 16;
    static constexpr int tile_columns = width / tile_width;
    static constexpr int tile_rows = height / tile_height;

    // All black, as an all-zero frame widens.
    screen_copy();

    // Copies a frame of width x height pixels; true when a tile changed.
    bool update(const uint16_t* frame);

    // Rows top to bottom, width pixels a row.
    const uint32_t* pixels() const { return pixels_.data(); }
    // Per band of tile_height rows a bit for each tile column that changed
    // since the last take; the take clears them.
    const uint32_t* changed_tiles() const { return changed_; }
    void take_changed_tiles(uint32_t (&tiles)[tile_rows]);

private:
    std::vector<uint32_t> pixels_;
    std::vector<uint16_t> shown_;
    uint32_t changed_[tile_rows] = {};
};
