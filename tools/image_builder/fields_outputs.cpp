// Description fields of the output conditions: the bits of the four event
// masks by source, and the entries of the logic tables.
//
//   output[20].on_mask1_ch0 = 4        channel 0's position: 1 LL (or the
//                                      active state), 2 L, 4 H, 8 HH
//   output[20].on_mask2_ch48 = 1       a one-bit source: discrete channels,
//                                      companions, outputs (_out5), timers
//   output[21].logic_op[99] = 1        entry 99 of the on-table: 0 OR, 1 AND,
//                                      2 XOR, 3 set/reset
//   output[21].logic_a[99] = 0x4001    operand: object + 1, selector bits
//                                      0x1000 LL, 0x2000 L, 0x4000 H, 0x8000 HH
//   output[22].off_logic_b[49] = 49    a discrete output's off-table
#include <string>

#include "tools/image_builder/field_registry.h"

namespace image_builder {

namespace {

// First mask bit and width of object c (0-484), as the controller numbers them.
void MaskPosition(int c, int& bit, int& width) {
    if (c < 48) {
        const int group = c / 16, number = c % 16;
        bit = number < 8 ? group * 32 + 4 * number : group * 32 + 4 * (number - 8) + 1;
        width = number < 8 ? 4 : 1;
    } else if (c < 56) {
        bit = c + 48;
        width = 1;
    } else if (c < 116) {
        const int group = 4 + (c - 56) / 12, number = (c - 56) % 12;
        bit = number < 8 ? group * 32 + 4 * number - 24 : group * 32 + 4 * (number - 8) + 1 - 24;
        width = number < 8 ? 4 : 1;
    } else if (c < 188) {
        bit = c + 148;
        width = 1;
    } else if (c < 340) {
        bit = 4 * c - 416;
        width = 4;
    } else {
        bit = c + 604;
        width = 1;
    }
}

std::string SourceName(int c) {
    if (c < 340) return "ch" + std::to_string(c);
    if (c < 475) return "out" + std::to_string(c - 340);
    return "timer" + std::to_string(c - 475);
}

void RegisterMask(FieldRegistry& r, const std::string& s, const std::string& mask, uint32_t offset) {
    for (int c = 0; c < 485; ++c) {
        int bit = 0, width = 0;
        MaskPosition(c, bit, width);
        FieldDef f{s, mask + "_" + SourceName(c), offset + static_cast<uint32_t>(bit / 8), FieldType::Bits};
        f.shift = static_cast<uint8_t>(bit % 8);
        f.width = static_cast<uint8_t>(width);
        r.fields.push_back(f);
    }
}

// A logic table of count entries of 5 bytes from offset.
void RegisterLogic(FieldRegistry& r, const std::string& s, const std::string& prefix, uint32_t offset,
                   uint16_t count) {
    auto bits = [&](const char* name, uint8_t shift, uint8_t width) {
        FieldDef f{s, prefix + name, offset, FieldType::Bits};
        f.shift = shift;
        f.width = width;
        f.count = count;
        f.stride = 5;
        r.fields.push_back(f);
    };
    bits("op", 0, 2);
    bits("invert_a", 6, 1);
    bits("invert_b", 7, 1);
    r.Array(s, (prefix + "a").c_str(), offset + 1, FieldType::U16, count, 5);
    r.Array(s, (prefix + "b").c_str(), offset + 3, FieldType::U16, count, 5);
}

}  // namespace

void RegisterOutputFields(FieldRegistry& r) {
    const std::string output = "output";
    r.Flag(output, "latch_set", 10, 0);
    RegisterMask(r, output, "on_mask1", 16);
    RegisterMask(r, output, "on_mask2", 153);
    RegisterMask(r, output, "off_mask1", 290);
    RegisterMask(r, output, "off_mask2", 427);
    // 100 entries for every type but the discrete one, whose on-table ends at
    // entry 49 and whose off-table follows from 290.
    RegisterLogic(r, output, "logic_", 16, 100);
    RegisterLogic(r, output, "off_logic_", 290, 50);
}

}  // namespace image_builder
