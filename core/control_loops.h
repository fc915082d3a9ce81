#pragma once
// The eight control loops in four main/auxiliary pairs.

// One 100 ms step of the eight loops (nothing while the loops are stopped).
void StepAllLoops();
// Re-initialises every loop after a configuration apply; restore = start-up.
void InitAllLoops(bool restore);
// Run status bit 1: the loops are stopped when no current output is fitted
// and no discrete output 0-34 is a pulse-width output.
void UpdateLoopsStoppedFlag();
