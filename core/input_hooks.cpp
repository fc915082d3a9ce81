/*
 * Passes channel events on to the timers, outputs and loops with unchanged arguments; the output
 * query turns a 1-based number into an index and answers false for 0.
 */
#include "core/input_hooks.h"

#include "core/control_loops.h"
#include "core/event_timers.h"
#include "core/output_pass.h"
#include "core/outputs.h"

void NotifyEventTimers(int object, bool begins, int kind) { TimersOnEvent(object, begins, kind); }

void AcknowledgeGroupOutputs(int group) { AcknowledgeOutputs(group); }

bool IsOutputSwitchedOn(unsigned number) {
    const COutput* output = number >= 1 ? GetOutput(number - 1) : nullptr;
    return output && output->IsOn();
}

void NotifyLoopsOfProfile(unsigned profile, bool started) { NotifyLoopsProfileEvent(profile, started); }

