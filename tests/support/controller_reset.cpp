#include "tests/support/controller_reset.h"

#include "core/config_image.h"
#include "core/state_reset.h"
#include "platform/clock.h"

// The listener lives in controller_reset_listener.cpp, so that programs
// without GoogleTest (the fuzz targets) can link this reset alone.
void ResetControllerForTest() {
    platform::SetClock(nullptr);
    StateReset::ResetAll();
    LoadConfigImage(kDemoImage, kDemoImageSize);
}
