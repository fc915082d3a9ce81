#include "core/pulse_outputs.h"

#include "core/config_records.h"

namespace {
constexpr unsigned kPulseOutputCount = 35;
}

// No loop drives an output yet.
void UpdateAnalogOutputs() {}
void StepPulseOutputs() {}
void BindAnalogOutputs() {}

bool IsPwmOutput(unsigned i) {
    return i < kPulseOutputCount && g_outputConfigs[i].IsActive() && g_outputConfigs[i].GetType() == OutputConfig::kPwm;
}

unsigned CountPwmOutputs() {
    unsigned n = 0;
    for (unsigned i = 0; i < kPulseOutputCount; ++i) n += IsPwmOutput(i) ? 1 : 0;
    return n;
}
