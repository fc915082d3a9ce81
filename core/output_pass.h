#pragma once
// The output pass: on and off conditions, delays and relays of the outputs.

// Counts the delays of outputs 0 to count - 1 down.
void TickOutputDelays(int count);
// The on and off conditions of outputs 0 to count - 1.
void RunOutputPass(int count);
// The relays of all outputs and the current-output frame.
void UpdateOutputs();
