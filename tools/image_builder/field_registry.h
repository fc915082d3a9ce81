/*
 * Collects definitions that tie a field name to a place in a binary record, kept in the order they
 * are added. Helpers build a FieldDef for the common shapes and append it to one shared vector,
 * while a registrar with an unusual shape may push its own definition there. Nothing is checked on
 * the way in, neither duplicate names nor offsets beyond the record, so the caller must get them
 * right.
 */
#pragma once
// The registry of named description fields: (section, name, offset, type).
// Each subject registers its records' fields in a file of its own,
// fields_<subject>.cpp, called from BuildRegistry.
#include <string>
#include <vector>

#include "tools/image_builder/image_description.h"

namespace image_builder {

struct FieldRegistry {
    std::vector<FieldDef> fields;

    void Add(const std::string& s, const char* name, uint32_t offset, FieldType type) {
        fields.push_back({s, name, offset, type});
    }
    void U8(const std::string& s, const char* n, uint32_t o) { Add(s, n, o, FieldType::U8); }
    void U16(const std::string& s, const char* n, uint32_t o) { Add(s, n, o, FieldType::U16); }
    void U32(const std::string& s, const char* n, uint32_t o) { Add(s, n, o, FieldType::U32); }
    void F32(const std::string& s, const char* n, uint32_t o) { Add(s, n, o, FieldType::F32); }
    void Ipv4(const std::string& s, const char* n, uint32_t o) { Add(s, n, o, FieldType::Ipv4); }
    // Size and stride are both chars, so several texts lie back to back: 5 texts of 6 characters
    // from byte 18 fill bytes 18-47.
    void Text(const std::string& s, const char* n, uint32_t o, uint8_t chars, uint16_t count = 1) {
        FieldDef f{s, n, o, FieldType::Text};
        f.size = chars;
        f.count = count;
        f.stride = chars;
        fields.push_back(f);
    }
    // The field must lie within one byte, so shift + width may not exceed 8. Shift 6 and width 2
    // cover the mask 0xC0.
    void Bits(const std::string& s, const char* n, uint32_t o, uint8_t shift, uint8_t width) {
        FieldDef f{s, n, o, FieldType::Bits};
        f.shift = shift;
        f.width = width;
        fields.push_back(f);
    }
    void Flag(const std::string& s, const char* n, uint32_t o, uint8_t bit) { Bits(s, n, o, bit, 1); }
    // Elements of one or more bytes at a byte stride.
    void Array(const std::string& s, const char* n, uint32_t o, FieldType type, uint16_t count, uint16_t stride) {
        FieldDef f{s, n, o, type};
        f.count = count;
        f.stride = stride;
        fields.push_back(f);
    }
    // One-bit flags side by side in one byte.
    void FlagArray(const std::string& s, const char* n, uint32_t o, uint8_t firstBit, uint16_t count) {
        // Element i is bit firstBit + i. With firstBit 4 and count 4 the flags are bits 4-7; the
        // shift does not carry into a next byte.
        FieldDef f{s, n, o, FieldType::Bits};
        f.shift = firstBit;
        f.width = 1;
        f.count = count;
        f.bitStride = 1;
        fields.push_back(f);
    }

    // Bytes 0-12 of channel records.
    void ChannelBase(const std::string& s) {
        Text(s, "tag", 0, 9);
        U8(s, "unit", 9);
        Flag(s, "no_journal", 10, 0);
        Flag(s, "latching", 10, 2);
        Flag(s, "signalling_off", 10, 4);
        Flag(s, "enabled", 10, 5);
        Bits(s, "relay_indicator", 10, 6, 2);
        Bits(s, "on_delay_code", 11, 0, 2);
        Bits(s, "off_delay_code", 11, 2, 2);
        Bits(s, "jump_mode", 12, 0, 3);
        Bits(s, "jump_object", 12, 3, 5);
    }
    // Bytes 0-37 of analog and evaluated channel records.
    void ChannelHead(const std::string& s) {
        ChannelBase(s);
        // These take the upper half of byte 11, whose lower half holds the two delay codes of
        // ChannelBase.
        Flag(s, "ll_enabled", 11, 4);
        Flag(s, "l_enabled", 11, 5);
        Flag(s, "h_enabled", 11, 6);
        Flag(s, "hh_enabled", 11, 7);
        // The floats start at odd offsets, so they must be copied bytewise rather than read
        // through a float pointer.
        F32(s, "range_low", 13);
        F32(s, "range_high", 17);
        F32(s, "limit_ll", 21);
        F32(s, "limit_l", 25);
        F32(s, "limit_h", 29);
        F32(s, "limit_hh", 33);
        Bits(s, "accounting_mode", 37, 0, 3);
    }
};

void RegisterOutputFields(FieldRegistry& r);
void RegisterLoopFields(FieldRegistry& r);
void RegisterScreenFields(FieldRegistry& r);
void RegisterProgramFields(FieldRegistry& r);
void RegisterEvaluatedFields(FieldRegistry& r);
void RegisterArchiveFields(FieldRegistry& r);
void RegisterTimerFields(FieldRegistry& r);
void RegisterMimicFields(FieldRegistry& r);

}  // namespace image_builder
