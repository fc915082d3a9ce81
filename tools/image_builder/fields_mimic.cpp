// Description fields of the mimic schemes' element records: element k's
// field f is mnemo_scheme[s].element_f[k] (k 0-49; with 100-element schemes
// elements 50-99 of scheme s are the records of scheme s + 4). The scheme's
// name and background colour are registered with the other general fields.
#include "tools/image_builder/field_registry.h"

namespace image_builder {

namespace {

constexpr uint32_t kFirstElement = 21;
constexpr uint16_t kElements = 50;
constexpr uint16_t kElementSize = 31;

}  // namespace

void RegisterMimicFields(FieldRegistry& r) {
    const std::string s = "mnemo_scheme";
    auto element = [&](const char* name, uint32_t offset, FieldType type) {
        r.Array(s, name, kFirstElement + offset, type, kElements, kElementSize);
    };
    // Object: a flat channel (0-339), an output (340 + n) or a loop (475 + n)
    // by element type; a control element's loop 0-7; a trend's pen 0 + 1.
    element("element_object", 0, FieldType::U16);
    element("element_style", 3, FieldType::U8);
    element("element_x", 4, FieldType::U16);
    element("element_y", 6, FieldType::U16);
    element("element_width", 8, FieldType::U16);
    element("element_height", 10, FieldType::U16);
    element("element_foreground", 12, FieldType::U16);  // raw pixels: red b0-4, green b5-10, blue b11-15
    element("element_background", 14, FieldType::U16);
    // A trend's pens 1-3 (object + 1) over the text field.
    element("element_pen1", 16, FieldType::U16);
    element("element_pen2", 18, FieldType::U16);
    element("element_pen3", 20, FieldType::U16);

    // Type 0-15 in bits 0-3 of byte 2: 1 value, 2 icon, 3 panel, 4 bar,
    // 5 gauge, 6 stream, 7 trend, 8 control.
    FieldDef type{s, "element_type", kFirstElement + 2, FieldType::Bits};
    type.width = 4;
    type.count = kElements;
    type.stride = kElementSize;
    r.fields.push_back(type);
    // Style bits that mean the same for every type that has them.
    for (auto [name, bit] : {std::pair{"element_operable", 3}, std::pair{"element_transparent", 7}}) {
        FieldDef flag{s, name, kFirstElement + 3, FieldType::Bits};
        flag.shift = static_cast<uint8_t>(bit);
        flag.width = 1;
        flag.count = kElements;
        flag.stride = kElementSize;
        r.fields.push_back(flag);
    }
    // Caption or icon character: a caption ends at its first NUL, so the
    // rest of the field is NUL, not blanks.
    FieldDef text{s, "element_text", kFirstElement + 16, FieldType::Text};
    text.size = 15;
    text.count = kElements;
    text.stride = kElementSize;
    text.padding = '\0';
    r.fields.push_back(text);
}

}  // namespace image_builder
