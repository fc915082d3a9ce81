#pragma once
// A readable text description of a configuration image, applied to an
// ImageBuilder. One statement a line, '#' starts a comment:
//
//   header.device_id = "0100"
//   common.backlight_timeout = 60
//   common.unit_text[1] = "degC"
//   common.on_delay = 0 10 20 50          (an array filled from element 0)
//   hardware.board[0] = 9
//   device_address.ip = 192.168.0.172
//   input[0].tag = "TI-101"
//   input[0..7].span_correction = 99      (a range of records)
//   input[0].range_high = 250.5
//   output[3].bytes[9] = 0x01 0x20 "AB"   (raw bytes from a record offset)
//   picture[0] = "scheme0.png"            (relative to the description)
//
// Named fields come from a registry of (section, name, offset, type); the
// raw bytes form reaches everything not yet named. Texts are in quotes, in
// UTF-8 (Russian included), turned into display codes through the display's
// character table; inside them \xNN puts a display code directly, and \"
// and \\ give a quote and a backslash.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/image_builder/image_builder.h"

namespace image_builder {

enum class FieldType : uint8_t { U8, U16, U32, I32, F32, Text, Bits, Ipv4 };

struct FieldDef {
    std::string section;  // "header" or a block name of kConfigBlockLayout
    std::string name;
    uint32_t offset;      // of element 0 within the record
    FieldType type;
    uint8_t size = 0;     // Text: characters (blank-padded)
    uint8_t shift = 0;    // Bits: lowest bit
    uint8_t width = 0;    // Bits: number of bits
    uint16_t count = 1;   // array elements
    uint16_t stride = 0;  // bytes from one element to the next
    uint8_t bitStride = 0;  // Bits arrays within one byte: bits from one element to the next
    char padding = ' ';     // Text: what fills the characters after the text

    // Bytes one element covers.
    uint32_t ByteWidth() const;
};

struct Section {
    std::string name;
    uint32_t offset;  // in the image
    uint32_t recordSize;
    uint32_t count;
};

// The header and every configuration block.
const std::vector<Section>& Sections();
const std::vector<FieldDef>& Fields();
const Section* FindSection(std::string_view name);
const FieldDef* FindField(std::string_view section, std::string_view name);

// Applies a description; on the first error stops and returns false with
// "line N: reason". Picture files are read relative to baseDir.
bool ApplyDescription(ImageBuilder& image, std::string_view text, std::string* error,
                      const std::string& baseDir = ".");
bool ApplyDescriptionFile(ImageBuilder& image, const std::string& path, std::string* error);

}  // namespace image_builder
