/*
 * Turns text lines such as input[0..3].enabled = 1 into bytes of an ImageBuilder's body. Sections
 * come from the block layout table and fields from the registry; both lists are built on first use
 * and stay unchanged afterwards. ApplyDescription cuts the text into lines, ApplyStatement parses
 * one line and finds its records and field, and WriteValue or WriteRawBytes stores the values.
 * Lines take effect in order, directly in the image, so a later one overrides an earlier one, and
 * an error leaves the preceding lines applied.
 */
#include "tools/image_builder/image_description.h"

#include "display/char_table.h"
#include "tools/image_builder/field_registry.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace image_builder {

// Bits counts as one byte because a bit field never crosses a byte boundary. Text has no fixed
// width and uses the definition's own size.
uint32_t FieldDef::ByteWidth() const {
    switch (type) {
        case FieldType::U8:
        case FieldType::Bits: return 1;
        case FieldType::U16: return 2;
        case FieldType::U32:
        case FieldType::I32:
        case FieldType::F32:
        case FieldType::Ipv4: return 4;
        case FieldType::Text: return size;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Registry

namespace {

using Registry = FieldRegistry;

// Section names used here must equal those in the block layout table, or "header": ApplyStatement
// looks up the section first, so a field under any other name cannot be reached. Fields may
// overlap where a record has several readings.
Registry BuildRegistry() {
    Registry r;

    const std::string header = "header";
    r.Text(header, "signature", 0, 4);
    r.U32(header, "format", 4);
    r.U32(header, "first_block", 8);
    r.Text(header, "device_id", kImageDeviceIdOffset, 4);
    r.Array(header, "controller_type", kImageControllerTypeOffset, FieldType::U8, 2, 1);
    r.Array(header, "firmware_version", kImageFirmwareVersionOffset, FieldType::U8, 2, 1);

    const std::string common = "common";
    r.U8(common, "address", 0);
    r.Flag(common, "port1_modbus", 1, 0);
    r.Bits(common, "port1_rate", 1, 1, 4);
    r.Bits(common, "port1_parity", 1, 5, 2);
    r.Flag(common, "port1_two_stop_bits", 1, 7);
    r.Flag(common, "blocking_enabled", 2, 0);
    r.Flag(common, "list_blocked_outputs", 2, 1);
    r.Bits(common, "archive_layout", 2, 2, 3);
    r.Bits(common, "shift_mode", 2, 5, 2);
    r.Flag(common, "auto_summer_time", 2, 7);
    r.U8(common, "backlight_timeout", 3);
    r.U8(common, "brightness", 4);
    r.U8(common, "scheme_count", 5);
    r.U8(common, "trend_group_count", 6);
    r.U8(common, "bar_group_count", 7);
    r.U8(common, "grid_screen_count", 8);
    r.Array(common, "on_delay", 9, FieldType::U8, 4, 1);
    r.Array(common, "off_delay", 13, FieldType::U8, 4, 1);
    // Long flags for the four delays above, packed into one byte: on_delay_long[2] is bit 2 of
    // byte 17 and off_delay_long[2] is bit 6.
    r.FlagArray(common, "on_delay_long", 17, 0, 4);
    r.FlagArray(common, "off_delay_long", 17, 4, 4);
    r.Text(common, "unit_text", 18, 6, 5);
    r.U8(common, "report_offset", 48);
    r.Flag(common, "extrapolate_hourly_sums", 49, 0);
    r.Flag(common, "network_option", 49, 1);
    r.Flag(common, "thick_trend_lines", 49, 2);
    r.Flag(common, "network_word_swap", 49, 3);
    r.Bits(common, "network_value", 49, 4, 4);
    r.Flag(common, "engineering_units", 50, 1);
    r.Flag(common, "program_control", 50, 2);
    r.Flag(common, "program_pause", 50, 3);   // pausing needs this and program_switch
    r.Flag(common, "program_switch", 50, 4);
    r.Flag(common, "loop_tuning", 50, 5);
    r.Flag(common, "large_schemes", 50, 6);
    r.Flag(common, "modules_bypassed", 50, 7);
    r.Flag(common, "key13_input", 51, 0);
    r.Flag(common, "key13_latching", 51, 1);
    r.Flag(common, "key14_input", 51, 2);
    r.Flag(common, "key14_latching", 51, 3);
    r.Flag(common, "key15_used", 51, 4);
    r.Flag(common, "key15_input", 51, 5);
    r.Flag(common, "key15_latching", 51, 6);
    r.Flag(common, "network_interface_option", 51, 7);
    // Six labels of four characters fill bytes 52-75, so the next key's labels start at 76 and the
    // last key's at 100.
    r.Text(common, "key13_label", 52, 4, 6);
    r.Text(common, "key14_label", 76, 4, 6);
    r.Text(common, "key15_label", 100, 4, 6);

    const std::string hardware = "hardware";
    r.Array(hardware, "board", 0, FieldType::U8, 3, 1);
    r.Array(hardware, "slot_type", 3, FieldType::U8, 4, 1);
    r.Array(hardware, "module", 7, FieldType::U8, 5, 1);           // groups 4-8
    r.Array(hardware, "discrete_module", 12, FieldType::U8, 3, 1);  // groups 9-11
    r.Array(hardware, "module_option", 15, FieldType::U8, 5, 1);   // groups 4-8
    r.Array(hardware, "upper_discrete_module", 20, FieldType::U8, 3, 1);  // groups 12-14

    r.Ipv4("device_address", "ip", 0);
    r.Ipv4("network_entry", "ip", 0);
    r.U8("network_entry", "number", 4);

    const std::string extras = "channel_extras";
    r.Bits(extras, "port2_rate", 0, 1, 4);
    r.Bits(extras, "port2_parity", 0, 5, 2);
    r.Flag(extras, "port2_two_stop_bits", 0, 7);
    // Three interleaved arrays over 112 entries of four bytes, starting at byte 1. Entry 5 has its
    // device at byte 21, its function at 22 and its register at 23-24.
    r.Array(extras, "entry_device", 1, FieldType::U8, 112, 4);
    r.Array(extras, "entry_function", 2, FieldType::U8, 112, 4);
    r.Array(extras, "entry_register", 3, FieldType::U16, 112, 4);

    const std::string input = "input";
    r.ChannelHead(input);
    r.U8(input, "span_correction", 38);
    r.U8(input, "zero_correction", 39);
    r.Bits(input, "sensor_range", 40, 0, 4);
    r.Bits(input, "subtype", 40, 5, 3);
    r.Flag(input, "square_root", 41, 0);
    r.Flag(input, "range_fault", 41, 2);
    r.Flag(input, "as_discrete", 41, 3);
    r.U8(input, "averaging", 42);
    // The value has seven bits, 0-127, because bit 7 of the same byte is the hysteresis_given
    // flag.
    r.Bits(input, "hysteresis", 43, 0, 7);
    r.Flag(input, "hysteresis_given", 43, 7);
    r.U8(input, "range_extension", 44);

    const std::string discrete = "discrete";
    r.ChannelBase(discrete);
    r.Text(discrete, "state_text", 13, 5);
    r.Bits(discrete, "alarm_kind", 18, 0, 2);
    r.Flag(discrete, "acknowledge_key", 18, 2);
    r.Bits(discrete, "alarm_group", 18, 3, 3);
    r.Flag(discrete, "counts_running_time", 18, 6);
    r.Flag(discrete, "inverted", 18, 7);

    const std::string eval = "eval";
    r.ChannelHead(eval);
    r.F32(eval, "initial_value", 38);
    r.Bits(eval, "kind", 42, 0, 2);
    // Byte 43 is also part of start_trigger and holds table_range_error, registered in
    // RegisterEvaluatedFields. Setting one of them changes the others, so a description should use
    // the fields of one kind only.
    r.U8(eval, "formula_length", 43);

    const std::string ext = "extern";
    r.Text(ext, "tag", 0, 9);
    r.U8(ext, "unit", 9);
    r.Flag(ext, "no_journal", 10, 0);
    r.Bits(ext, "kind", 10, 1, 2);
    r.Flag(ext, "no_range", 10, 3);
    r.Flag(ext, "signalling_off", 10, 4);
    r.U8(ext, "source", 11);
    r.U8(ext, "value_number", 12);
    r.F32(ext, "range_low", 13);
    r.F32(ext, "range_high", 17);

    const std::string output = "output";
    r.Text(output, "tag", 0, 9);
    r.Bits(output, "type", 9, 0, 3);
    r.Bits(output, "off_mask_kind", 9, 4, 2);
    r.Bits(output, "on_mask_kind", 9, 6, 2);
    r.Flag(output, "latching", 10, 1);
    r.Flag(output, "on_logic", 10, 2);
    r.Flag(output, "off_logic", 10, 3);
    r.Flag(output, "on_delay_long", 10, 4);
    r.Flag(output, "on_time_limit_long", 10, 5);
    r.Flag(output, "relay_inverted", 10, 6);
    r.Flag(output, "no_journal", 10, 7);
    r.Flag(output, "not_alarm", 11, 0);
    r.Flag(output, "in_use", 11, 1);
    r.U8(output, "on_delay", 12);
    r.U8(output, "on_time_limit", 13);
    r.Bits(output, "alarm_group", 14, 0, 3);
    r.Bits(output, "signal_source", 14, 3, 2);
    r.Bits(output, "blink_mode", 14, 5, 2);
    r.Flag(output, "group_ack_silences", 14, 7);
    r.Bits(output, "jump_kind", 15, 0, 3);
    r.Bits(output, "jump_index", 15, 3, 5);

    const std::string timer = "event_timer";
    r.Bits(timer, "mode", 0, 0, 2);
    r.Bits(timer, "event_code", 0, 2, 2);
    r.Flag(timer, "start_on_begin", 0, 4);
    r.Flag(timer, "duration_long", 0, 6);
    r.Flag(timer, "enabled", 0, 7);
    r.U16(timer, "object", 1);
    r.U8(timer, "duration", 3);

    r.U16("analog_output_source", "code", 0);
    r.U16("network_parameter", "channel", 0);

    r.Text("mnemo_scheme", "name", 0, 19);
    r.U16("mnemo_scheme", "background", 19);
    // The masks and the logic tables registered here both begin at byte 16 of the output record. A
    // statement for one form overwrites bytes of the other.
    RegisterOutputFields(r);
    RegisterLoopFields(r);
    RegisterScreenFields(r);
    RegisterProgramFields(r);
    RegisterEvaluatedFields(r);
    RegisterArchiveFields(r);
    RegisterTimerFields(r);
    RegisterMimicFields(r);
    return r;
}

std::vector<Section> BuildSections() {
    std::vector<Section> sections;
    // The header is not a configuration block, so it gets a section of its own with a single
    // record at offset 0. That lets header.device_id be written like any other field.
    sections.push_back({"header", 0, kImageHeaderSize, 1});
    for (const ConfigBlockLayout& b : kConfigBlockLayout) {
        sections.push_back({b.name, b.offset, b.recordSize, b.count});
    }
    return sections;
}

}  // namespace

// The list is built at the first call and never changed, so pointers into it, such as those from
// FindSection, stay valid for the rest of the run.
const std::vector<Section>& Sections() {
    static const std::vector<Section> sections = BuildSections();
    return sections;
}

const std::vector<FieldDef>& Fields() {
    static const std::vector<FieldDef> fields = BuildRegistry().fields;
    return fields;
}

const Section* FindSection(std::string_view name) {
    for (const Section& s : Sections()) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

// A linear search that returns the first match, or null. If a name is registered twice in a
// section, the later definition is never found.
const FieldDef* FindField(std::string_view section, std::string_view name) {
    for (const FieldDef& f : Fields()) {
        if (f.section == section && f.name == name) return &f;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Parser

namespace {

// The quoted flag is kept because "12" in quotes is a text and a bare 12 a number, and because an
// empty quoted text still counts as a value.
struct Value {
    bool quoted = false;
    std::string text;       // quoted: the bytes after escapes; bare: the token
};

// A cursor over one line. It keeps a view, not a copy, so the line must outlive the parser. The
// reading methods skip blanks first, and a failed Accept or AcceptText consumes nothing else.
class LineParser {
public:
    explicit LineParser(std::string_view line) : s_(line) {}

    void SkipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r')) ++pos_;
    }
    // A '#' outside quotes starts a comment, so it counts as the end of the line.
    bool AtEnd() {
        SkipSpace();
        return pos_ >= s_.size() || s_[pos_] == '#';
    }
    bool Accept(char c) {
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool AcceptText(std::string_view t) {
        SkipSpace();
        // Near the end of the line substr returns a shorter piece, which simply does not match.
        if (s_.substr(pos_, t.size()) == t) {
            pos_ += t.size();
            return true;
        }
        return false;
    }
    // Returns an empty string when no name starts here; the caller decides whether that is an
    // error.
    std::string Identifier() {
        SkipSpace();
        const size_t start = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
        return std::string(s_.substr(start, pos_ - start));
    }
    // Takes the whole run of letters and digits before converting it, so 0x1F is one number and
    // 12ab fails instead of yielding 12. In 3..7 the run stops at the first dot.
    std::optional<uint32_t> Number() {
        SkipSpace();
        const size_t start = pos_;
        while (pos_ < s_.size() && std::isalnum(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        return ParseUnsigned(s_.substr(start, pos_ - start));
    }
    // Values up to the end of the line or a comment, separated by blanks or
    // commas.
    bool Values(std::vector<Value>& out, std::string& error) {
        for (;;) {
            SkipSpace();
            // Commas are skipped like blanks, so "1, 2", "1 2" and "1,,2" all give two values.
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ >= s_.size() || s_[pos_] == '#') return true;
            Value v;
            if (s_[pos_] == '"') {
                v.quoted = true;
                ++pos_;
                bool closed = false;
                while (pos_ < s_.size()) {
                    const char c = s_[pos_++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c != '\\') {
                        // UTF-8 text becomes display codes through the display's table.
                        const size_t at = pos_ - 1;
                        // Decodes from the character just read, hence the index one back. A length
                        // of 0 is treated as a character that cannot be shown.
                        const auto ch = display_text_detail::DecodeUtf8(s_.data(), s_.size(), at);
                        const int code = ch.length ? UnicodeToDisplayCode(ch.codePoint) : -1;
                        // A one-byte character with a code below 0x20 is a raw control character
                        // and is refused. Longer sequences may map to such low display codes, and
                        // the \x escape can give any code.
                        if (code < 0 || (code < 0x20 && ch.length == 1)) {
                            // The column counts bytes from 1, so it runs ahead of the visible
                            // column after multi-byte characters.
                            error = "a character of the text at column " + std::to_string(at + 1) +
                                    " is not in the display's character table";
                            return false;
                        }
                        // Only one byte has been consumed so far; this steps over the whole
                        // sequence.
                        pos_ = at + ch.length;
                        v.text += static_cast<char>(code);
                        continue;
                    }
                    // A backslash at the very end of the line leaves the text unclosed, which is
                    // reported below.
                    if (pos_ >= s_.size()) break;
                    const char e = s_[pos_++];
                    if (e == '"' || e == '\\') {
                        v.text += e;
                    } else if (e == 'x' && pos_ + 2 <= s_.size()) {
                        unsigned code = 0;
                        auto [p, ec] = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 2, code, 16);
                        // Both characters must be used up: for \x4G the conversion stops after the
                        // 4 and the escape is refused.
                        if (ec != std::errc() || p != s_.data() + pos_ + 2) {
                            error = "\\x needs two hex digits";
                            return false;
                        }
                        // Stored as it is, without the character table. \x00 is possible too,
                        // since the string carries its own length.
                        v.text += static_cast<char>(code);
                        pos_ += 2;
                    } else {
                        error = std::string("unknown escape \\") + e;
                        return false;
                    }
                }
                if (!closed) {
                    error = "unterminated text";
                    return false;
                }
            } else {
                const size_t start = pos_;
                // A bare token is not interpreted here. Its meaning depends on the field's type,
                // so WriteValue or WriteRawBytes converts it later.
                while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t' && s_[pos_] != ',' &&
                       s_[pos_] != '#' && s_[pos_] != '\r') {
                    ++pos_;
                }
                v.text = std::string(s_.substr(start, pos_ - start));
            }
            out.push_back(std::move(v));
        }
    }

    // Accepts decimal or 0x-prefixed hexadecimal and demands that the whole text is used. A
    // leading zero does not mean octal: 010 is 10. A sign, an empty text, a lone 0x and values
    // above 4294967295 give nullopt.
    static std::optional<uint32_t> ParseUnsigned(std::string_view t) {
        int base = 10;
        if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
            base = 16;
            t.remove_prefix(2);
        }
        uint32_t v = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, base);
        if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
        return v;
    }

    // The 64-bit result holds the full unsigned range as well as negative values, so the caller
    // can compare against the limits of any field type. The sign comes off before the prefix is
    // read, so -0x10 is -16.
    static std::optional<int64_t> ParseInteger(std::string_view t) {
        if (t == "true" || t == "yes" || t == "on") return 1;
        if (t == "false" || t == "no" || t == "off") return 0;
        const bool negative = !t.empty() && t[0] == '-';
        if (negative) t.remove_prefix(1);
        const std::optional<uint32_t> v = ParseUnsigned(t);
        if (!v) return std::nullopt;
        return negative ? -static_cast<int64_t>(*v) : static_cast<int64_t>(*v);
    }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

// Writes byte by byte, so dst needs no alignment. A negative value arrives in two's complement: -2
// in four bytes becomes FE FF FF FF.
void PutLittleEndian(uint8_t* p, uint64_t v, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes one value into element `dst` of a field.
bool WriteValue(const FieldDef& f, uint8_t* dst, const Value& v, std::string& error) {
    if (v.quoted && f.type != FieldType::Text) {
        error = "field " + f.name + " takes a number, not a text";
        return false;
    }
    switch (f.type) {
        case FieldType::Text: {
            // Display codes (the parser converted UTF-8 and \xNN already).
            if (!v.quoted) {
                error = "a text must be in quotes";
                return false;
            }
            // A text may fill the field completely; no terminator is reserved.
            if (v.text.size() > f.size) {
                error = "text \"" + v.text + "\" is longer than " + std::to_string(f.size) + " characters";
                return false;
            }
            // The whole field is filled first so that nothing of a longer earlier text remains.
            // "AB" in a five-byte field is followed by three padding bytes.
            std::memset(dst, f.padding, f.size);
            std::memcpy(dst, v.text.data(), v.text.size());
            return true;
        }
        case FieldType::F32: {
            float x = 0;
            const char* b = v.text.data();
            const char* e = b + v.text.size();
            // from_chars ignores the locale, so the decimal separator is always a point. The end
            // check rejects trailing characters, as in 1.5x.
            auto [p, ec] = std::from_chars(b, e, x);
            if (v.text.empty() || ec != std::errc() || p != e) {
                error = "\"" + v.text + "\" is not a number";
                return false;
            }
            // Copied bytewise because many floats lie at unaligned offsets, such as range_low at
            // byte 13.
            std::memcpy(dst, &x, 4);
            return true;
        }
        case FieldType::Ipv4: {
            uint8_t ip[4];
            size_t start = 0;
            for (int i = 0; i < 4; ++i) {
                // The first three parts end at a dot and the last takes all that is left, so
                // 1.2.3.4.5 fails because "4.5" is no number. A missing dot ends the loop with the
                // error below.
                const size_t dot = i < 3 ? v.text.find('.', start) : v.text.size();
                if (dot == std::string::npos) break;
                const std::optional<uint32_t> n =
                    LineParser::ParseUnsigned(std::string_view(v.text).substr(start, dot - start));
                if (!n || *n > 255) break;
                ip[i] = static_cast<uint8_t>(*n);
                if (i == 3) {
                    // The bytes go out in the order written, and only once all four are valid, so
                    // a bad address leaves the old one in place.
                    std::memcpy(dst, ip, 4);
                    return true;
                }
                start = dot + 1;
            }
            error = "\"" + v.text + "\" is not an address a.b.c.d";
            return false;
        }
        default: break;
    }

    // What remains are the integer types and Bits. They share one conversion, so true, on or yes
    // works for a flag as 1.
    const std::optional<int64_t> n = LineParser::ParseInteger(v.text);
    if (!n) {
        error = "\"" + v.text + "\" is not an integer";
        return false;
    }
    int64_t low = 0, high = 0;
    uint32_t bytes = f.ByteWidth();
    switch (f.type) {
        case FieldType::U8: high = 0xFF; break;
        case FieldType::U16: high = 0xFFFF; break;
        case FieldType::U32: high = 0xFFFFFFFFll; break;
        case FieldType::I32: low = INT32_MIN; high = INT32_MAX; break;
        // A width of 3 allows 0..7, a flag 0..1.
        case FieldType::Bits: high = (1ll << f.width) - 1; break;
        default: break;
    }
    // Refuses the value rather than cutting it to the field's width; 256 for a U8 is an error, not
    // 0.
    if (*n < low || *n > high) {
        error = v.text + " is outside " + std::to_string(low) + ".." + std::to_string(high) + " for " + f.name;
        return false;
    }
    // Only the field's own bits are replaced. Writing 2 with shift 6 and width 2 into 0x35 uses
    // the mask 0xC0 and gives 0xB5.
    if (f.type == FieldType::Bits) {
        // Element shift is applied by the caller through f.shift.
        const unsigned mask = ((1u << f.width) - 1u) << f.shift;
        *dst = static_cast<uint8_t>((*dst & ~mask) | ((static_cast<unsigned>(*n) << f.shift) & mask));
        return true;
    }
    PutLittleEndian(dst, static_cast<uint64_t>(*n), bytes);
    return true;
}

// Raw bytes: numbers 0-255 and texts, one after the other.
bool WriteRawBytes(uint8_t* record, uint32_t recordSize, uint32_t offset, const std::vector<Value>& values,
                   std::string& error) {
    // Everything is gathered and checked before the copy, so a bad value or an overrun leaves this
    // record unchanged.
    std::string bytes;
    for (const Value& v : values) {
        if (v.quoted) {
            bytes += v.text;
            continue;
        }
        const std::optional<int64_t> n = LineParser::ParseInteger(v.text);
        if (!n || *n < 0 || *n > 255) {
            error = "\"" + v.text + "\" is not a byte 0-255";
            return false;
        }
        bytes += static_cast<char>(*n);
    }
    // The offset is tested first because recordSize - offset would wrap around otherwise. In a
    // 5-byte record, offset 4 leaves room for one byte.
    if (offset > recordSize || bytes.size() > recordSize - offset) {
        error = "bytes run past the end of the " + std::to_string(recordSize) + "-byte record";
        return false;
    }
    std::memcpy(record + offset, bytes.data(), bytes.size());
    return true;
}

// Handles one line of the form section[a..b].field[e] = values, where both brackets are optional.
// Returns false with a reason in error. Blank lines and pure comments succeed without effect.
bool ApplyStatement(ImageBuilder& image, std::string_view line, const std::string& baseDir, std::string& error) {
    LineParser p(line);
    if (p.AtEnd()) return true;

    const std::string sectionName = p.Identifier();
    if (sectionName.empty()) {
        error = "expected a section name";
        return false;
    }
    // Record index or range.
    uint32_t first = 0, last = 0;
    bool indexed = false;
    if (p.Accept('[')) {
        indexed = true;
        const std::optional<uint32_t> a = p.Number();
        if (!a) {
            error = "expected an index";
            return false;
        }
        // Without brackets both bounds stay 0, so the statement addresses record 0. A range
        // includes both ends.
        first = last = *a;
        if (p.AcceptText("..")) {
            const std::optional<uint32_t> b = p.Number();
            if (!b || *b < first) {
                error = "expected an index range a..b";
                return false;
            }
            last = *b;
        }
        if (!p.Accept(']')) {
            error = "expected ']'";
            return false;
        }
    }

    // Handled before the section lookup because a picture is no record: it has no entry in
    // Sections() and no field name.
    if (sectionName == "picture") {
        std::vector<Value> values;
        if (!p.Accept('=') || !p.Values(values, error)) {
            // Values sets its own reason; an empty one means that the '=' was missing.
            if (error.empty()) error = "expected '='";
            return false;
        }
        if (!indexed || first != last || first >= kPictureCount) {
            error = "picture needs one scheme index 0-7";
            return false;
        }
        if (values.size() != 1 || !values[0].quoted) {
            error = "picture takes one file name in quotes";
            return false;
        }
        std::vector<uint8_t> png;
        // An empty name reads no file and stores an empty stream, which removes the scheme's
        // picture.
        if (!values[0].text.empty()) {
            const std::string path = (std::filesystem::path(baseDir) / values[0].text).string();
            if (!ReadFile(path, png, &error)) return false;
        }
        // Build applies the same limit, but checking here ties the error to the line that names
        // the file.
        if (png.size() >= kMaxPictureSize) {
            error = "picture " + values[0].text + " is not below " + std::to_string(kMaxPictureSize) + " bytes";
            return false;
        }
        image.SetPicture(first, std::move(png));
        return true;
    }

    const Section* section = FindSection(sectionName);
    if (!section) {
        error = "unknown section " + sectionName;
        return false;
    }
    // Testing last is enough, since first is never greater.
    if (last >= section->count) {
        error = sectionName + " has records 0.." + std::to_string(section->count - 1);
        return false;
    }
    if (!p.Accept('.')) {
        error = "expected '.' and a field name";
        return false;
    }
    const std::string fieldName = p.Identifier();
    std::optional<uint32_t> element;
    if (p.Accept('[')) {
        element = p.Number();
        if (!element || !p.Accept(']')) {
            error = "expected an element index";
            return false;
        }
    }
    std::vector<Value> values;
    if (!p.Accept('=')) {
        error = "expected '='";
        return false;
    }
    if (!p.Values(values, error)) return false;
    if (values.empty()) {
        error = "expected a value";
        return false;
    }

    uint8_t* const body = image.Body();
    for (uint32_t r = first; r <= last; ++r) {
        // Goes through Body() instead of RecordBytes because the header section has no
        // ConfigBlock. The index was checked against the section's count above.
        uint8_t* record = body + section->offset + size_t{r} * section->recordSize;
        // The name bytes is reserved for raw access, so a registered field of that name could not
        // be reached. The element index serves as the byte offset here and is required.
        if (fieldName == "bytes") {
            if (!element) {
                error = "bytes needs an offset: bytes[n]";
                return false;
            }
            if (!WriteRawBytes(record, section->recordSize, *element, values, error)) return false;
            continue;
        }
        const FieldDef* f = FindField(sectionName, fieldName);
        if (!f) {
            error = "unknown field " + sectionName + "." + fieldName + " (the bytes[n] form reaches any byte)";
            return false;
        }
        const uint32_t start = element.value_or(0);
        // An index of 0 is accepted on a single field, so name[0] and name mean the same.
        if (f->count == 1 && element && *element != 0) {
            error = fieldName + " is not an array";
            return false;
        }
        if (values.size() > 1 && f->count == 1) {
            error = fieldName + " takes one value";
            return false;
        }
        // The start is tested first so that the subtraction cannot wrap. With 12 elements and a
        // start of 10, two values fit and three are refused.
        if (start >= f->count || values.size() > f->count - start) {
            error = fieldName + " has elements 0.." + std::to_string(f->count - 1);
            return false;
        }
        for (size_t k = 0; k < values.size(); ++k) {
            const uint32_t i = start + static_cast<uint32_t>(k);
            // A copy, because the shared definition must not change. For flags packed in one byte
            // the element moves the shift: schedule_day[3] has shift 0 + 3 * 1 = 3.
            FieldDef elementDef = *f;
            elementDef.shift = static_cast<uint8_t>(f->shift + i * f->bitStride);
            uint8_t* dst = record + f->offset + size_t{i} * f->stride;
            // Elements written before a bad value keep their new contents.
            if (!WriteValue(elementDef, dst, values[k], error)) return false;
        }
    }
    return true;
}

}  // namespace

bool ApplyDescription(ImageBuilder& image, std::string_view text, std::string* error, const std::string& baseDir) {
    int lineNumber = 0;
    size_t start = 0;
    // The bound is inclusive so that a last line without a newline, or an empty text, still gets
    // its pass. A text ending in a newline yields one more empty line, which has no effect.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++lineNumber;
        std::string reason;
        // The line is passed without its '\n'. A '\r' before it is skipped as a blank, so both
        // line ending styles work.
        if (!ApplyStatement(image, text.substr(start, end - start), baseDir, reason)) {
            if (error) *error = "line " + std::to_string(lineNumber) + ": " + reason;
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool ApplyDescriptionFile(ImageBuilder& image, const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    // ReadFile's reason already contains the path, so it is handed on unchanged.
    if (!ReadFile(path, bytes, error)) return false;
    const std::string text(bytes.begin(), bytes.end());
    std::string reason;
    const std::string baseDir = std::filesystem::path(path).parent_path().string();
    // Picture names are resolved against the description's own directory, not the working
    // directory. A path without a directory part has an empty parent, for which "." stands in.
    if (!ApplyDescription(image, text, &reason, baseDir.empty() ? "." : baseDir)) {
        if (error) *error = path + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace image_builder
