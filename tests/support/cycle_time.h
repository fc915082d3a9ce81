#pragma once
// Program records for tests: a time after the program's start, with a step
// action.
#include <cstdint>

#include "core/config_records.h"

inline CycleTime CycleAt(int seconds, int action = 0) {
    CycleTime t{};
    t.hourAction = static_cast<uint8_t>(seconds / 3600 | action << 6);
    t.minute = static_cast<uint8_t>(seconds / 60 % 60);
    t.second = static_cast<uint8_t>(seconds % 60);
    return t;
}
