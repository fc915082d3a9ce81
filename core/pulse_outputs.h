#pragma once
// Pulse, pulse-width and current outputs driven by the control loops.

// Once per scan pass: the current outputs follow their sources.
void UpdateAnalogOutputs();
// One 10 ms step of the pulse and pulse-width outputs.
void StepPulseOutputs();
// Binds the 16 current outputs to their configured source codes.
void BindAnalogOutputs();
// Outputs 0-34 in use and configured as pulse-width outputs.
unsigned CountPwmOutputs();
bool IsPwmOutput(unsigned i);
