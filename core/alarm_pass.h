#pragma once
// The alarm pass: limit and state alarms of all channels, the alarm relay
// indicators and the channels' sound level.
#include <cstdint>

#include "core/channel_ref.h"

// Front-panel elements of alarm relays 0-3 (the red halves of the lower row).
inline constexpr int kAlarmRelayElements[4] = {0, 5, 7, 2};

// Once per scan pass, after the evaluated channels; once more by every
// rebuild of the channel objects.
void RunAlarmPass();

// The operator's general acknowledge for flat channels 0 to count - 1: the
// first marks every active channel acknowledged, a second one (when none was
// left to acknowledge) silences them.
void AcknowledgeInputAlarms(int count);

// Age of the journal event that began the channel's present state; 0xFFFF
// when there is none (no journal, acknowledge key, no value yet, not found).
uint16_t GetAlarmEventAge(CChannelRef ref);
// The journal type that began the channel's present state (fault, alarm or
// warning), with which GetAlarmEventAge searches; false when it searches
// none.
bool GetAlarmEventType(CChannelRef ref, uint32_t& type);

// Starts or stops the setpoint profiles triggered by the activation of
// object 0-474 (channel, or 340 + output); true when one of them started or
// stopped.
bool RunProfileTriggers(unsigned object);
