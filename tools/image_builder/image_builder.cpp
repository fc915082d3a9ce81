/*
 * Holds a configuration image as one zero-filled body plus a separate byte vector for each
 * picture, and joins them only in Build. Record access goes through a bounds check against the
 * block layout table and yields a pointer into the body. Build checks the sizes first, then
 * appends the size table and the streams. The file helpers at the end report failure by return
 * value and an optional reason.
 */
#include "tools/image_builder/image_builder.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace image_builder {

namespace {

// Writes the low byte first whatever the host's byte order; 0x0102 becomes 02 01 00 00.
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Callers may pass null when they do not want the reason.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

ImageBuilder::ImageBuilder() : body_(kImageTailOffset, 0) {
    // The header as the built-in image has it.
    std::memcpy(body_.data(), "eepr", 4);
    PutU32(body_.data() + 4, 1);
    PutU32(body_.data() + 8, kImageHeaderSize);
    std::memcpy(body_.data() + kImageDeviceIdOffset, "0100", 4);
    body_[20] = 30;
    body_[kImageControllerTypeOffset] = kImageControllerType[0];
    body_[kImageControllerTypeOffset + 1] = kImageControllerType[1];
    body_[kImageFirmwareVersionOffset] = kImageFirmwareVersion[0];
    body_[kImageFirmwareVersionOffset + 1] = kImageFirmwareVersion[1];
    const uint8_t rest[7] = {15, 15, 0, 1, 6, 6, 4};
    std::memcpy(body_.data() + 25, rest, sizeof rest);
}

// The field is exactly four bytes without a terminator, so another length throws before anything
// is written.
void ImageBuilder::SetDeviceId(std::string_view id) {
    if (id.size() != 4) throw std::invalid_argument("the device identifier has 4 characters");
    std::memcpy(body_.data() + kImageDeviceIdOffset, id.data(), 4);
}

uint8_t* ImageBuilder::RecordBytes(ConfigBlock block, uint32_t index) {
    // Reuses the const overload so that the range checks exist once; dropping const is allowed
    // because this object is not const here.
    return const_cast<uint8_t*>(static_cast<const ImageBuilder*>(this)->RecordBytes(block, index));
}

const uint8_t* ImageBuilder::RecordBytes(ConfigBlock block, uint32_t index) const {
    const size_t b = static_cast<size_t>(block);
    if (b >= kConfigBlockCount) throw std::out_of_range("no such configuration block");
    const ConfigBlockLayout& layout = kConfigBlockLayout[b];
    if (index >= layout.count) {
        throw std::out_of_range(std::string(layout.name) + " has " + std::to_string(layout.count) + " records");
    }
    return body_.data() + layout.offset + size_t{index} * layout.recordSize;
}

// Only the scheme number is checked here; the size limit is applied in Build. An empty vector
// removes the picture.
void ImageBuilder::SetPicture(unsigned scheme, std::vector<uint8_t> png) {
    if (scheme >= kPictureCount) throw std::out_of_range("picture scheme 0-7");
    pictures_[scheme] = std::move(png);
}

const std::vector<uint8_t>& ImageBuilder::GetPicture(unsigned scheme) const {
    if (scheme >= kPictureCount) throw std::out_of_range("picture scheme 0-7");
    return pictures_[scheme];
}

bool ImageBuilder::Build(std::vector<uint8_t>& out, std::string* error) const {
    size_t storeSize = kPictureTableSize;
    for (unsigned k = 0; k < kPictureCount; ++k) {
        if (pictures_[k].size() >= kMaxPictureSize) {
            SetError(error, "picture " + std::to_string(k) + " is " + std::to_string(pictures_[k].size()) +
                                " bytes; a picture must stay below " + std::to_string(kMaxPictureSize));
            return false;
        }
        storeSize += pictures_[k].size();
    }
    // Runs before out is assigned, so a refused build leaves the caller's buffer as it was.
    if (storeSize > kImageTailMaxSize) {
        SetError(error, "the picture store does not fit the EEPROM");
        return false;
    }
    out = body_;
    out.resize(kImageTailOffset + kPictureTableSize, 0);
    for (unsigned k = 0; k < kPictureCount; ++k) {
        // An absent picture has size 0. With 100 bytes in scheme 0 and 50 in scheme 2, the table
        // reads 100, 0, 50 and zeros, and the streams start 32 and 132 bytes after the tail
        // offset.
        PutU32(out.data() + kImageTailOffset + 4 * k, static_cast<uint32_t>(pictures_[k].size()));
    }
    for (const std::vector<uint8_t>& png : pictures_) out.insert(out.end(), png.begin(), png.end());
    return true;
}

std::vector<uint8_t> ImageBuilder::Build() const {
    std::vector<uint8_t> out;
    std::string error;
    if (!Build(out, &error)) throw std::runtime_error(error);
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write error may show up only now; the state is therefore
    // tested after it.
    if (file) file.close();
    if (!file) {
        SetError(error, "cannot write " + path);
        return false;
    }
    return true;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        SetError(error, "cannot read " + path);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        SetError(error, "cannot read " + path);
        return false;
    }
    return true;
}

}  // namespace image_builder
