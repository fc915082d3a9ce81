// Description fields of the measurement archive channels.
#include "tools/image_builder/field_registry.h"

namespace image_builder {

void RegisterArchiveFields(FieldRegistry& r) { (void)r; }

}  // namespace image_builder
