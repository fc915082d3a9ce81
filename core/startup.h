#pragma once
// Controller status bytes, the device start and the configuration apply.
#include <cstdint>

#include "core/config_records.h"

// Run status: bit 0 equipment running, 1 loops stopped, 2 loop mirrors another
// device, 3 configuration mode, 4 outputs changed, 6 quiet (sounder off).
extern uint8_t g_runStatus;
// Configuration status: bits 0-1 access restriction, 4 power-up, 6 changed
// since configuration mode was entered, 7 apply running.
extern uint8_t g_configStatus;
// Change status: bit 0 archive format changed, 1 archive settings changed,
// 3 archive running, 4 cycle-program settings changed, 5 running program switched.
extern uint8_t g_changeStatus;

// Brings every run-time object into line with the configuration records.
void ApplyConfiguration();
// The checks at the start of every apply; the result of the hardware check.
bool PrepareConfiguration(bool checkSettings);
// Repairs out-of-range values in the channel, evaluator, archive, loop and
// cycle-program records, and bounds the group counts.
void CheckSettings();
// An access code with a nibble above 9 is cleared to zero (false).
bool CheckAccessCode(uint8_t* code);
// With repair, invalid bytes become 0 and the result is false when any was.
bool ValidateHardwareConfig(HardwareConfig& record, bool repair);
void CommitHardwareConfig();
void WriteConfigToEeprom();

// The device start (the scan thread is not running): hardware bring-up,
// clocks from the PC, display start, then the power-up apply.
void StartDevice();

// The range repair of a channel head: low must lie below high.
void RepairRange(float& low, float& high);
