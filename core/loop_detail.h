#pragma once
// Helpers shared by the control-loop sources (control_loops.cpp,
// loop_modes.cpp, loop_step.cpp, autotune.cpp); not an interface for others.
#include <cstdint>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/input_channels.h"

class CAbstractInput;
class CTaskEval;

namespace loop_detail {

// The range of a channel's record (GetChannelRange), falling back on
// channel 0's record.
void GetRangeOrChannel0(CChannelRef ref, float& low, float& high);
// The value of a channel as a float; false when it has no object or the
// value is not a finite number.
bool GetChannelValue(CChannelRef ref, float& value);
// The setpoint profile behind an evaluated channel; null for anything else.
CTaskEval* GetProfile(CChannelRef ref);
// A flat channel number 0-339 as a reference; invalid otherwise.
CChannelRef FlatChannel(uint32_t number);

// The loop's participant in the current cycle program, and its state.
const CycleParticipant* FindCycleParticipant(unsigned loop);
uint8_t GetCycleParticipantState(unsigned loop);
// The task channel of a participant (task word bits 0-11 minus 1).
CChannelRef GetTaskChannel(const CycleParticipant& p);

// A trend sample: truncated toward zero; anything that is not a number in
// 0-65535 reads as no value.
uint16_t ToHistorySample(double x);

// Pulse periods per hour as a whole number, at least 1 (a rate of zero
// or below one would divide by zero) and at most 65535.
uint32_t GetPulseRate(const LoopConfig& c);

}  // namespace loop_detail
