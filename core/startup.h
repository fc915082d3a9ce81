#pragma once
// The device start and the configuration apply, which set and clear the
// status bytes.
#include <cstdint>

#include "core/config_records.h"
#include "core/status_bytes.h"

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
// The network settings' module commit: bytes 7-25 (the I/O modules) of the
// working copy into the stored record, then the EEPROM asked to store them.
void CommitModuleConfig();
void WriteConfigToEeprom();

// The device start (the scan thread is not running): hardware bring-up,
// clocks from the PC, display start, then the power-up apply.
void StartDevice();

// The range repair of a channel head: low must lie below high.
void RepairRange(float& low, float& high);
