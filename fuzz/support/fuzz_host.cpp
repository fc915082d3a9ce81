// The host of the fuzz targets: no generators, no plant, no sound, no
// windows; one thread, so the controller lock has nothing to keep apart.
#include "core/host_interface.h"

void HostStepGenerators() {}
void HostStepPlant() {}
void HostSetBuzzerLevel(int) {}
void HostShowError(const char*, const char*) {}
void HostLockController() {}
void HostUnlockController() {}
