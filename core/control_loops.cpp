#include "core/control_loops.h"

#include "core/general_settings.h"
#include "core/pulse_outputs.h"
#include "core/startup.h"

// No loop objects exist yet.
void StepAllLoops() {}

void InitAllLoops(bool) {
    UpdateLoopsStoppedFlag();
    g_runStatus &= static_cast<uint8_t>(~0x04);
}

void UpdateLoopsStoppedFlag() {
    if (CountAnalogOutputs() == 0 && CountPwmOutputs() == 0) g_runStatus |= 0x02;
    else g_runStatus &= static_cast<uint8_t>(~0x02);
}
