#include "core/input_hooks.h"

// The timers, outputs, loops, display jumps and formula functions are not in
// the controller yet: their calls do nothing until they are.
void NotifyEventTimers(int, bool, int) {}
void AcknowledgeGroupOutputs(int) {}
void NotifyLoopsOfProfile(unsigned, bool) {}
void RequestDisplayJump(uint8_t, uint8_t) {}
void ClearFormulaEdgeMemory() {}
bool IsOutputSwitchedOn(unsigned) { return false; }
