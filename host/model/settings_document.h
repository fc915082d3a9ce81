#pragma once
// The emulator settings document on disk: an XML file in windows-1251 with
// the root `emulator`, its `inputs` (one `Input` per generator) and
// `objects` (one `Unit` per plant object, with `T` children). Numbers are
// written with a decimal comma and read with a comma or a point, whatever the
// process locale says.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/model/settings_content.h"

// A larger file is not a settings document (the largest one this program
// writes is a few tens of kilobytes).
inline constexpr std::size_t kMaxSettingsDocumentSize = 4u << 20;

// Number text. Fractional numbers in their shortest form that reads back to
// the same value, with a comma ("100", "0,3", "1,1", "1E+20"); a value that
// is not finite is written as "0".
std::string format_single(float v);
std::string format_double(double v);
std::string format_integer(long long v);

// Blanks around the text are allowed; a sign, digits with one ',' or '.',
// an exponent. Anything else (hexadecimal, "inf", "nan", thousands
// separators, a value beyond the type's range) is not a number.
std::optional<float> parse_single(std::string_view text);
std::optional<double> parse_double(std::string_view text);
// A plain decimal integer with an optional sign, within low..high.
std::optional<long long> parse_integer(std::string_view text, long long low, long long high);

struct document_read_result {
    enum class status {
        ok,       // read and parsed
        missing,  // no file of that name
        damaged,  // unreadable, not well-formed, or not an emulator settings document
    };
    status state = status::missing;
    settings_content content;
    std::string reason;  // for a damaged document: what is wrong, UTF-8
};

// Parses a document held in memory. A damaged document gives the content of
// a document without `emulator`.
document_read_result parse_settings_document(const void* bytes, std::size_t size);
document_read_result read_settings_file(const std::string& path);

// The document as the bytes of its file.
std::string write_settings_document(const settings_content& content);
// Replaces the file as a whole (a new file is written beside it and renamed
// over it), so a failed save leaves the old file as it was. A file without
// any write permission is not replaced. False with the reason on failure.
bool write_settings_file(const std::string& path, const settings_content& content, std::string* reason);

// The settings document's name for a configuration image: in the image's
// file name (its folders are left alone) the last "EEPR", found without
// regard to case from the name's second character on, is replaced by the
// letters; with none, the name's first four characters are (a shorter name
// is extended). Should that give the image's own name back, ".emul" is
// appended, so that saving the settings never overwrites the image.
std::string derive_file_name(std::string_view image_name, std::string_view letters = "emul");
