// Description fields of the event timers. Every field of the 4-byte record
// (mode, event_code, start_on_begin, duration_long, enabled, object,
// duration) is in the shared registry already; nothing is added here.
#include "tools/image_builder/field_registry.h"

namespace image_builder {

void RegisterTimerFields(FieldRegistry& r) { (void)r; }

}  // namespace image_builder
