#pragma once
// Calls of the channel objects and the alarm pass into parts of the
// controller that sit beside them: event timers, outputs, loops and the
// formula evaluator's edge memory. Each forwards to its owner.
#include <cstdint>

// A channel event for the event timers: begins or ends, kind 0 LL, 1 L,
// 2 H, 3 HH, 4 discrete active.
void NotifyEventTimers(int object, bool begins, int kind);
// An acknowledge-key input acknowledges the outputs of alarm group
// group - 1 (group 0 is the general acknowledge).
void AcknowledgeGroupOutputs(int group);
// A setpoint profile started or stopped by a channel event.
void NotifyLoopsOfProfile(unsigned profile, bool started);
// Forgets the formula functions' edge memory before a rebuild.
void ClearFormulaEdgeMemory();
// Whether output number 1-135 is on (a pulse input's reset).
bool IsOutputSwitchedOn(unsigned number);
