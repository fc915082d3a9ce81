#pragma once
// The logic tables of the outputs, compiled on first use into flat lists of
// resolved operations over one area of operand values: a table of 100
// entries per output, read every pass, costs a few nanoseconds an entry
// instead of a walk through the channel objects for every operand.
//
// A compiled table is kept with the bytes it came from and compiled again
// whenever the record's table or type differs, so an edited record counts
// at once, with or without a configuration apply.
#include <cstdint>

#include "core/config_records.h"

class COutput;

// The state byte of object (channel 0-339, 340 + output) in the running
// cycle program; -1 when it takes no part.
inline constexpr int kNoProgramParticipant = -1;
int GetProgramParticipantState(int object);

// The output pass over outputs 0 to count - 1 brackets them with these: the
// channels that the tables read are taken once, with the outputs' state bits
// of the pass and the event timers. Outside them every table takes what it
// reads afresh.
void BeginLogicPass(const EventMask& stateBits, int count);
void EndLogicPass();
bool IsLogicPassRunning();
// Within a pass: the event timers changed (an output's event reached them),
// or a profile that an output started or stopped changed its channel.
void RefreshLogicTimers();
void RefreshLogicEvaluatedChannels();

// The on-table (offTable false) or a discrete output's off-table of output
// index: 1 when its result is true, 0 otherwise (type 3 inverts). Results of
// the entries go into the output's logic-result bits, true operands into
// cause; a changed result raises the output re-evaluation request.
int EvaluateLogicTable(unsigned index, COutput& output, const OutputConfig& config, bool offTable, bool blocking,
                       EventMask& cause);
