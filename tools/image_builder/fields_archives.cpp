// Description fields of the measurement archive channels. The source is a
// flat channel number (inputs, evaluated and network channels 0-339,
// outputs 340 + n); period codes 0-7 run from 0.5 s to 5 min, depth codes
// 0-10 from 1 to 366 days. Bytes 26-29 are the archive's own.
#include "tools/image_builder/field_registry.h"

namespace image_builder {

void RegisterArchiveFields(FieldRegistry& r) {
    const std::string a = "archive";
    r.Flag(a, "enabled", 0, 0);
    r.Bits(a, "condition", 0, 1, 2);
    r.Bits(a, "aggregation", 0, 3, 3);
    r.Bits(a, "period", 1, 0, 4);
    r.Bits(a, "depth", 1, 4, 4);
    r.U16(a, "source", 2);
    r.F32(a, "scale_low", 4);
    r.F32(a, "scale_high", 8);
    r.Text(a, "name", 12, 9);
    r.U8(a, "unit", 21);
}

}  // namespace image_builder
