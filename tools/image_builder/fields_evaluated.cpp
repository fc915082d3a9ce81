// Description fields of the evaluated channels ("eval") beyond the head,
// initial value, kind and formula length of the shared registry: bytes
// 42-270 read by kind (formula, profile or table).
#include "tools/image_builder/field_registry.h"

namespace image_builder {

void RegisterEvaluatedFields(FieldRegistry& r) {
    const std::string s = "eval";
    // Formula: the token codes of the formula editor.
    r.Array(s, "tokens", 44, FieldType::U8, 227, 1);
    // Profile: points 0 .. last_point.
    r.Bits(s, "last_point", 42, 2, 5);
    r.Flag(s, "repeat", 42, 7);
    r.U16(s, "start_trigger", 43);  // flat channel or output number + 1
    r.U16(s, "stop_trigger", 45);
    r.Array(s, "point_target", 47, FieldType::F32, 32, 7);
    r.Array(s, "point_hours", 51, FieldType::U8, 32, 7);
    r.Array(s, "point_minutes", 52, FieldType::U8, 32, 7);
    r.Array(s, "point_seconds", 53, FieldType::U8, 32, 7);
    // Table: steps + 2 points over the range.
    r.Bits(s, "table_steps", 42, 2, 6);
    r.Flag(s, "table_range_error", 43, 0);
    r.Array(s, "table_value", 44, FieldType::F32, 56, 4);
}

}  // namespace image_builder
