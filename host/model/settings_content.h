#pragma once
// The emulator settings document as plain values: what the reader found in
// the document (each attribute present or not) and what the writer puts in
// it. The XML side is host/model/settings_document.h; the generators and the
// plant turn these values into their own state.
#include <cstdint>
#include <optional>
#include <vector>

// One `Input` element. A missing attribute, or one whose text is not a number
// of the attribute's kind, is empty.
struct input_element {
    std::optional<uint32_t> num;
    std::optional<uint32_t> type;
    std::optional<float> period;
    std::optional<float> low;
    std::optional<float> high;
};

// One element child of `objects` (a `Unit`).
struct unit_element {
    std::optional<uint16_t> num;
    std::optional<double> K_obp;
    std::optional<double> K_obm;
    std::optional<int> tau;
    std::optional<int> order;
    std::optional<int> K_nonlin;
    std::optional<int> sensivity;
    std::optional<int> gap;
    std::optional<double> distortion;
    // The `val` of the element children in order (no more than a unit can
    // have time constants).
    std::vector<std::optional<int>> T;
};

struct settings_content {
    // Whether the document has the root `emulator` and in it `inputs` and
    // `objects`.
    bool has_emulator = false;
    bool has_inputs = false;
    bool has_objects = false;
    // The element children of `inputs`, in document order.
    std::vector<input_element> inputs;
    // The first eight element children of `objects`.
    std::vector<unit_element> units;
};
