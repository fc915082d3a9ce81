#pragma once
// Rows of tables that stand at places of their own (grids, sections built at
// run time) rather than where a RowLayout puts them.
#include "display/settings_rows.h"

// A row at (x, y). label: the row (0-based) that labels it, -1 none;
// control: the controlling row, 1-based as the record keeps it, 0 none.
constexpr RowDraft Put(RowDraft d, int x, int y, int label = -1, int control = 0) {
    d = d.At(x, y);
    d.row.labelRow = static_cast<uint8_t>(label < 0 ? 0 : label + 1);
    d.row.controllingRow = static_cast<uint8_t>(control);
    return d;
}

// A frame at (x, y); below 2 pixels of width or height, a line.
constexpr RowDraft FixedBox(int x, int y, int width, int height) {
    RowDraft d = Box().At(x, y);
    d.row.width = static_cast<uint16_t>(width);
    d.row.height = static_cast<uint16_t>(height);
    return d;
}

// A double frame: outer at (x, y), inner two pixels inside it.
constexpr void PlaceDoubleFrame(DialogItemDesc& outer, DialogItemDesc& inner, int x, int y, int width, int height) {
    DialogItemDesc* boxes[2] = {&outer, &inner};
    for (int b = 0; b < 2; ++b) {
        DialogItemDesc& box = *boxes[b];
        box.xField = static_cast<uint16_t>((box.xField & 0xF000) | ((x + 2 * b) & 0x0FFF));
        box.y = static_cast<uint16_t>(y + 2 * b);
        box.width = static_cast<uint16_t>(width - 4 * b);
        box.height = static_cast<uint16_t>(height - 4 * b);
    }
}
