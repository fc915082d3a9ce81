/*
 * Resets first, so that the clock and image set afterwards are not wiped; a refused image aborts.
 */
#include "fuzz/support/fuzz_start.h"

#include <cstdlib>

#include "core/config_image.h"
#include "core/startup.h"
#include "core/state_reset.h"
#include "platform/clock.h"

void StartOnBuiltInImage(platform::Clock& clock) {
    StateReset::ResetAll();
    platform::SetClock(&clock);
    if (!LoadConfigImage(kDemoImage, kDemoImageSize)) std::abort();
    StartDevice();
}
