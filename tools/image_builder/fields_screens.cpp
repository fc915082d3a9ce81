// Description fields of the grid, trend and bar groups and mimic schemes.
#include "tools/image_builder/field_registry.h"

namespace image_builder {

void RegisterScreenFields(FieldRegistry& r) { (void)r; }

}  // namespace image_builder
