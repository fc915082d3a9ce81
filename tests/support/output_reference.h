#pragma once
// The output pass's conditions worked out the plain way, source by source and
// entry by entry from the objects as they are, for checking the pass against.
// Nothing here changes the controller: a new alarm stays new, a result stays
// where it was.
#include <cstdint>

#include "core/config_records.h"

// The three bitmaps that the next output pass builds from the sources as
// they are now: state, blocking state and new events.
struct ReferenceBitmaps {
    EventMask state{};
    EventMask blocking{};
    EventMask newEvents{};
};
ReferenceBitmaps BuildReferenceBitmaps();

// What the next output pass does with output n's logic tables when it
// evaluates them: false when it evaluates none (output not in use, a
// program participant, conditions by masks). Otherwise `results` (the 16
// bytes of logic-result bits, entry i in byte i / 8 at bit i % 8) go from
// what they are to what the tables leave, and `cause` gets the sources
// that they found true. `state` is the pass's state bitmap.
bool EvaluateReferenceTables(unsigned n, const EventMask& state, uint8_t (&results)[16], EventMask& cause);
