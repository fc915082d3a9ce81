// The host of the fuzz targets: no sound, no windows; one thread, so the
// controller lock has nothing to keep apart.
#include "fuzz/support/fuzz_host.h"

#include "core/host_interface.h"

FuzzHost g_fuzzHost;

void HostStepGenerators() {
    if (g_fuzzHost.stepGenerators) g_fuzzHost.stepGenerators();
}
void HostStepPlant() {
    if (g_fuzzHost.stepPlant) g_fuzzHost.stepPlant();
}
void HostSetBuzzerLevel(int) {}
void HostShowError(const char*, const char*) {}
void HostLockController() {}
void HostUnlockController() {}
