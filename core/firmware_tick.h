#pragma once
// The controller's free-running 10 ms tick.
#include <cstdint>

uint32_t GetFirmwareTick();
