#pragma once
// What the firmware needs of the program it runs in. The firmware only
// declares these; the desktop program defines them, and the tests link a
// host of their own (tests/support/test_host.cpp).
#include <cstdint>

// One step of the signal generators: every generator drives its input.
void HostStepGenerators();
// One 10 ms step of the simulated plant objects.
void HostStepPlant();
// The sounder's level: 0 silent, higher levels louder or more urgent.
void HostSetBuzzerLevel(int level);
// A modal error box. Both texts are UTF-8.
void HostShowError(const char* text, const char* caption);

// The controller lock keeps a scan pass apart from the display thread's
// manager step and the host's changes of controller state.
void HostLockController();
void HostUnlockController();

class ControllerLockGuard {
public:
    ControllerLockGuard() { HostLockController(); }
    ~ControllerLockGuard() { HostUnlockController(); }
    ControllerLockGuard(const ControllerLockGuard&) = delete;
    ControllerLockGuard& operator=(const ControllerLockGuard&) = delete;
};
