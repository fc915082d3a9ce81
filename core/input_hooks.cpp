#include "core/input_hooks.h"

#include "core/event_timers.h"
#include "core/output_pass.h"
#include "core/outputs.h"

void NotifyEventTimers(int object, bool begins, int kind) { TimersOnEvent(object, begins, kind); }

void AcknowledgeGroupOutputs(int group) { AcknowledgeOutputs(group); }

bool IsOutputSwitchedOn(unsigned number) {
    const COutput* output = number >= 1 ? GetOutput(number - 1) : nullptr;
    return output && output->IsOn();
}

// The loops, display jumps and formula functions are not in the controller
// yet: their calls do nothing until they are.
void NotifyLoopsOfProfile(unsigned, bool) {}
void RequestDisplayJump(uint8_t, uint8_t) {}
void ClearFormulaEdgeMemory() {}
