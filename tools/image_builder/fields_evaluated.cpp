// Description fields of the evaluated channels.
#include "tools/image_builder/field_registry.h"

namespace image_builder {

void RegisterEvaluatedFields(FieldRegistry& r) { (void)r; }

}  // namespace image_builder
