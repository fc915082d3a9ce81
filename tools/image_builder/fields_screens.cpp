// Description fields of the grid, trend and bar groups and mimic schemes.
#include "tools/image_builder/field_registry.h"

namespace image_builder {

void RegisterScreenFields(FieldRegistry& r) {
    // Bar groups: source[k] holds the object number + 1 of bar k (0 empty):
    // channels 1-340, loops 341-348 (vertical layouts only); layout 0 six
    // vertical bars, 1 eight, 2 twelve horizontal ones.
    const std::string bars = "bar_group";
    r.Text(bars, "name", 0, 19);
    r.Bits(bars, "layout", 19, 0, 2);
    r.Array(bars, "source", 20, FieldType::U16, 12, 2);

    // Grid screens: cell[k] is column k / 10, row k % 10, holding the
    // object number + 1 (0 empty): channels 1-340, outputs 341-475, event
    // timers 476-485, the program clock 486.
    const std::string grid = "grid_screen";
    r.Text(grid, "name", 0, 19);
    r.Flag(grid, "large_cells", 19, 0);
    r.Array(grid, "cell", 20, FieldType::U16, 50, 2);

    // Trend groups: pen[k] holds the archive channel number 1-72 (0 empty);
    // the view (offset, zoom, time scale) is kept by the trend screen.
    const std::string trend = "trend_group";
    r.Text(trend, "name", 0, 19);
    r.Bits(trend, "offset", 19, 0, 5);
    r.Bits(trend, "zoom", 20, 0, 4);
    r.Bits(trend, "time_scale", 20, 4, 4);
    r.Flag(trend, "twelve_pens", 21, 0);
    r.Array(trend, "pen", 22, FieldType::U8, 12, 1);
}

}  // namespace image_builder
