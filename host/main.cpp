// The desktop program's entry point.
#include <cstdio>
#include <mutex>

#include "core/host_interface.h"

namespace {
std::recursive_mutex g_controllerLock;
}

void HostStepGenerators() {}
void HostStepPlant() {}
void HostSetBuzzerLevel(int) {}
void HostShowError(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}
void HostLockController() { g_controllerLock.lock(); }
void HostUnlockController() { g_controllerLock.unlock(); }

int main() {
    std::printf(
        "The controller emulator was built, but its desktop window is not there yet:\n"
        "this build has the controller's core only, which the tests exercise.\n");
    return 0;
}
