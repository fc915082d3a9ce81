#pragma once
// The output pass: the on and off conditions of the outputs over the alarm
// and state bits of all sources, delays, time limits, latching, blocking,
// acknowledgement and the relays.
#include <cstdint>

#include "core/config_records.h"

// Before the pass: the running on-delays and on-time limits of outputs 0 to
// count - 1 count down by one pass.
void TickOutputDelays(int count);
// The conditions of outputs 0 to count - 1 (the scan cycle passes 135), then
// the event timers whose new output the pass has seen.
void RunOutputPass(int count);
// After the loops and pulse steps: the relays of all outputs.
void UpdateOutputs();
// group 0: the general acknowledge (a second one with nothing new silences);
// 1-8: the acknowledge of alarm group group - 1 for signalling outputs.
void AcknowledgeOutputs(int group);

// Something the conditions read has changed (g_runStatus bit 4); the output
// pass clears it when it starts.
void RequestOutputEvaluation();
bool IsOutputEvaluationRequested();

// The working bitmaps of the last pass, numbered like EventMask: the state
// of every source, the same for blocking outputs, the sources that came on
// since the pass before, and what made the last evaluated condition true.
const EventMask& GetOutputStateBits();
const EventMask& GetBlockingStateBits();
const EventMask& GetNewEventBits();
const EventMask& GetCauseBits();
