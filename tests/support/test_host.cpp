/*
 * Takes the firmware's host calls and keeps them in g_testHost, where tests read the step counts,
 * messages and buzzer level.
 */
#include "tests/support/test_host.h"

#include <mutex>

#include "core/host_interface.h"
#include "core/state_reset.h"

TestHost g_testHost;

namespace {
std::recursive_mutex g_ownControllerLock;
std::recursive_mutex* g_controllerLock = &g_ownControllerLock;
const StateReset kStateReset([] { g_testHost.Reset(); });
}  // namespace

// Reset leaves this choice in force. Swapping while the lock is held would send the unlock to a
// different mutex.
void UseControllerLock(std::recursive_mutex& lock) { g_controllerLock = &lock; }

void TestHost::Reset() {
    messages.clear();
    generatorSteps = 0;
    plantSteps = 0;
    buzzerLevel = 0;
    onCall = nullptr;
}

void HostStepGenerators() {
    // The count goes up first, so a hook already sees its own step counted.
    ++g_testHost.generatorSteps;
    if (g_testHost.onCall) g_testHost.onCall("generators");
}

void HostStepPlant() {
    ++g_testHost.plantSteps;
    if (g_testHost.onCall) g_testHost.onCall("plant");
}

void HostSetBuzzerLevel(int level) { g_testHost.buzzerLevel = level; }

void HostShowError(const char* text, const char* caption) {
    g_testHost.messages.push_back({text ? text : "", caption ? caption : ""});
}

void HostLockController() { g_controllerLock->lock(); }
void HostUnlockController() { g_controllerLock->unlock(); }
