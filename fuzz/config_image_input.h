#pragma once
// The input of the configuration image target and how its seeds are written.
//
// Operator steps, one byte each: the low nibble is the key code (0 stands
// for key 16, acknowledge), the high nibble h how long. A key is held for
// kHoldPasses[h] passes' time: one pass sees it go down and, held longer, one
// more sees it still down, the hold counters aged in between as the passes
// between would age them; the next key goes down as it goes up, and the same
// key again after a pass with no key down. Codes 5 and 7 are no keys on the
// panel: 5 waits 5 (h + 1) passes, 7 stalls the host for (h + 1) x 30 s
// before the next pass. A script is a head byte and as many steps as its
// low six bits say; it ends early once it has had kMaxScriptPasses passes
// (the held passes between not counted).
// Bit 7 of the head byte: the device runs without a flash store (as after a
// failed allocation), so the archives stay off.
//
// Patches apply to the built-in image, whose mimic pictures are left out
// (their sizes zero: decoding them costs two thirds of a run) unless bit 6 of
// the head byte keeps them. Each patch is a selector byte (modulo 23: a block
// in ConfigBlock order, 21 the header, 22 the tail from 0x20200 on, which
// starts with the picture sizes), a little-endian 24-bit offset (modulo the
// region's size), a length byte (low four bits + 1), then the bytes, cut at
// the region's end. A patch past the image's end makes the image longer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/config_image.h"

struct OperatorStep {
    enum class Kind : uint8_t { Wait, Gap, Key };
    Kind kind = Kind::Wait;
    uint8_t key = 0;        // 1-16
    uint16_t passes = 0;    // Wait, Key
    uint32_t milliseconds = 0;  // Gap
};

inline constexpr size_t kMaxOperatorSteps = 63;
// A run stays short whatever its script asks for: passes, and time that
// the archives catch up on.
inline constexpr int kMaxScriptPasses = 32;
inline constexpr uint32_t kMaxStallMs = 8 * 60 * 1000;
// Up to the long presses of 2 s and 3 s.
inline constexpr uint8_t kHoldPasses[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 20, 22, 25, 32};
inline constexpr uint8_t kNoFlashStore = 0x80;
inline constexpr uint8_t kKeepPictures = 0x40;
// The picture sizes at the tail's start: eight little-endian u32.
inline constexpr size_t kPictureSizesLength = 32;
// Where a whole image keeps its script: reserved header bytes no loader reads.
inline constexpr size_t kImageScriptOffset = 32;
inline constexpr uint8_t kImageSignature[4] = {'e', 'e', 'p', 'r'};

struct ConfigImageInput {
    const uint8_t* image = nullptr;
    size_t size = 0;
    OperatorStep steps[kMaxOperatorSteps];
    size_t stepCount = 0;
    bool flashStore = true;
};

inline constexpr size_t kPatchRegionCount = kConfigBlockCount + 2;
inline constexpr size_t kHeaderRegion = kConfigBlockCount;
inline constexpr size_t kTailRegion = kConfigBlockCount + 1;

inline OperatorStep DecodeOperatorStep(uint8_t b) {
    const int code = (b & 0x0F) == 0 ? 16 : (b & 0x0F);
    const int h = b >> 4;
    OperatorStep s;
    if (code == 5) {
        s.kind = OperatorStep::Kind::Wait;
        s.passes = static_cast<uint16_t>(5 * (h + 1));
    } else if (code == 7) {
        s.kind = OperatorStep::Kind::Gap;
        s.milliseconds = static_cast<uint32_t>(30000 * (h + 1));
    } else {
        s.kind = OperatorStep::Kind::Key;
        s.key = static_cast<uint8_t>(code);
        s.passes = kHoldPasses[h];
    }
    return s;
}

// Reads a script; returns the bytes it took.
inline size_t DecodeScript(const uint8_t* data, size_t size, ConfigImageInput& out) {
    if (size == 0) return 0;
    out.flashStore = (data[0] & kNoFlashStore) == 0;
    const size_t count = std::min<size_t>(data[0] & 0x3F, size - 1);
    for (size_t i = 0; i < count; ++i) out.steps[i] = DecodeOperatorStep(data[1 + i]);
    out.stepCount = count;
    return 1 + count;
}

// Offset and size of a patch region in the image.
inline void PatchRegion(size_t region, uint32_t& offset, uint32_t& size) {
    if (region < kConfigBlockCount) {
        offset = kConfigBlockLayout[region].offset;
        size = kConfigBlockLayout[region].Size();
    } else if (region == kHeaderRegion) {
        offset = 0;
        size = kImageHeaderSize;
    } else {
        offset = kImageTailOffset;
        size = kImageTailMaxSize;
    }
}

// work holds the patched image when the input is a patch list.
inline ConfigImageInput ParseConfigImageInput(const uint8_t* data, size_t size, std::vector<uint8_t>& work) {
    ConfigImageInput in;
    const bool signed_ = size >= sizeof kImageSignature && std::memcmp(data, kImageSignature, 4) == 0;
    if (size >= kImageBlocksEnd || signed_) {
        in.image = data;
        in.size = size;
        if (size > kImageScriptOffset) {
            DecodeScript(data + kImageScriptOffset, std::min<size_t>(size, kImageHeaderSize) - kImageScriptOffset, in);
        }
        return in;
    }
    work.assign(kDemoImage, kDemoImage + kDemoImageSize);
    if (size == 0 || !(data[0] & kKeepPictures)) {
        const size_t end = std::min<size_t>(work.size(), kImageTailOffset + kPictureSizesLength);
        if (end > kImageTailOffset) std::fill(work.begin() + kImageTailOffset, work.begin() + end, 0);
    }
    size_t at = DecodeScript(data, size, in);
    while (at + 5 <= size) {
        uint32_t offset = 0, regionSize = 0;
        PatchRegion(data[at] % kPatchRegionCount, offset, regionSize);
        const uint32_t start = (data[at + 1] | uint32_t{data[at + 2]} << 8 | uint32_t{data[at + 3]} << 16) % regionSize;
        size_t length = (data[at + 4] & 0x0F) + 1u;
        at += 5;
        length = std::min({length, size - at, size_t{regionSize - start}});
        const size_t first = offset + start;
        if (work.size() < first + length) work.resize(first + length, 0);
        std::memcpy(work.data() + first, data + at, length);
        at += length;
    }
    in.image = work.data();
    in.size = work.size();
    return in;
}

// Seeds: the bytes of a patch input.
class PatchInputWriter {
public:
    // At most kMaxOperatorSteps steps.
    PatchInputWriter(const std::vector<uint8_t>& steps, bool flashStore, bool pictures) {
        const size_t n = std::min(steps.size(), kMaxOperatorSteps);
        bytes_.push_back(static_cast<uint8_t>(n | (flashStore ? 0 : kNoFlashStore) | (pictures ? kKeepPictures : 0)));
        bytes_.insert(bytes_.end(), steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(n));
    }

    // Bytes at an offset of a region (split into patches of 16).
    PatchInputWriter& Patch(size_t region, uint32_t offset, const void* data, size_t length) {
        const auto* p = static_cast<const uint8_t*>(data);
        while (length > 0) {
            const size_t n = std::min<size_t>(length, 16);
            bytes_.push_back(static_cast<uint8_t>(region));
            bytes_.push_back(static_cast<uint8_t>(offset & 0xFF));
            bytes_.push_back(static_cast<uint8_t>(offset >> 8 & 0xFF));
            bytes_.push_back(static_cast<uint8_t>(offset >> 16));
            bytes_.push_back(static_cast<uint8_t>(n - 1));
            bytes_.insert(bytes_.end(), p, p + n);
            p += n;
            offset += static_cast<uint32_t>(n);
            length -= n;
        }
        return *this;
    }
    PatchInputWriter& Patch(ConfigBlock block, uint32_t offset, const void* data, size_t length) {
        return Patch(static_cast<size_t>(block), offset, data, length);
    }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Step bytes for the seeds.
constexpr uint8_t Press(int key, int holdNibble = 0) {
    return static_cast<uint8_t>((holdNibble << 4) | (key == 16 ? 0 : key));
}
constexpr uint8_t Wait(int fives) { return static_cast<uint8_t>(((fives - 1) << 4) | 5); }
constexpr uint8_t Stall(int halfMinutes) { return static_cast<uint8_t>(((halfMinutes - 1) << 4) | 7); }
