#include "core/firmware_tick.h"

#include "platform/clock.h"

uint32_t GetFirmwareTick() {
    // Derived from the 64-bit count so that the tick wraps at 2^32 like any
    // other unsigned counter.
    return static_cast<uint32_t>(platform::TickCount64() / 10);
}
