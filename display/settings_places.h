#pragma once
// Fixed places for the rows of the denser settings screens (general and
// network settings, profiles, tables, display groups): rows set at given
// places with .At(x, y) (display/placed_rows.h), lines of a column at the
// settings pitch, frames fitted round groups of rows, rules, and the plain
// value forms their rollers share. A table is
// still passed through LayOutRows, which fills in label and controlling
// rows and checks the row count.
#include <array>
#include <cstddef>
#include <cstdint>

#include "display/placed_rows.h"
#include "display/settings_rows.h"

// Lines of a column: line n has its text top at PlaceY(n).
inline constexpr int kPlaceTop = 40;
inline constexpr int kPlacePitch = 14;
constexpr int PlaceY(int line) { return kPlaceTop + kPlacePitch * line; }

// Rules: frames one pixel thin.
constexpr RowDraft HRuleAt(int x0, int x1, int y) { return FixedBox(x0, y, x1 - x0, 0); }
constexpr RowDraft VRuleAt(int x, int y0, int y1) { return FixedBox(x, y0, 0, y1 - y0); }
// A static row that shows nothing.
constexpr RowDraft NothingAt(int x, int y) { return Empty().At(x, y); }

// Row `box` of a table becomes a frame round rows first..last, margin
// pixels outside their text.
template <std::size_t N>
constexpr void FrameRows(std::array<RowDraft, N>& rows, int box, int first, int last, int margin) {
    int x0 = 4095, y0 = 4095, x1 = 0, y1 = 0;
    for (int r = first; r <= last; ++r) {
        const DialogItemDesc& d = rows[static_cast<std::size_t>(r)].row;
        if (d.type == kRowBox || d.width == 0) continue;
        const int x = d.xField & 0x0FFF;
        x0 = x < x0 ? x : x0;
        y0 = d.y < y0 ? d.y : y0;
        x1 = x + d.width > x1 ? x + d.width : x1;
        y1 = d.y + 12 > y1 ? d.y + 12 : y1;
    }
    DialogItemDesc& b = rows[static_cast<std::size_t>(box)].row;
    b.xField = static_cast<uint16_t>((b.xField & 0xF000) | ((x0 - margin) & 0x0FFF));
    b.y = static_cast<uint16_t>(y0 - margin);
    b.width = static_cast<uint16_t>(x1 - x0 + 2 * margin);
    b.height = static_cast<uint16_t>(y1 - y0 + 2 * margin);
}

// Rows first..last (fields only) are labelled by row label (0-based).
template <std::size_t N>
constexpr void LabelRows(std::array<RowDraft, N>& rows, int first, int last, int label) {
    for (int r = first; r <= last; ++r) {
        DialogItemDesc& d = rows[static_cast<std::size_t>(r)].row;
        if (d.type != kRowStatic && d.type != kRowBox) d.labelRow = static_cast<uint8_t>(label + 1);
    }
}

// Display callbacks (RollerDisplayFn): the value itself (not value + 1) in
// two or three digits.
bool ShowValue2(uint8_t* value, const uint8_t* recordByte);
bool ShowValue3(uint8_t* value, const uint8_t* recordByte);
