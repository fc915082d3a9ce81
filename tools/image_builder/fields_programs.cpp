// Description fields of the cycle programs.
#include "tools/image_builder/field_registry.h"

namespace image_builder {

void RegisterProgramFields(FieldRegistry& r) { (void)r; }

}  // namespace image_builder
