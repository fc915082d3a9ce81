#pragma once
// The controller's three status bytes, through which the core, the display
// and the host signal power-up, configuration mode, changes and running
// applies. Plain bytes; bits not named here are not used.
#include <cstdint>

extern uint8_t g_runStatus;
extern uint8_t g_configStatus;
extern uint8_t g_changeStatus;

// g_runStatus
// A discrete input configured to drive it is active (the equipment runs);
// the running-time counter counts while it is set.
inline constexpr uint8_t kRunEquipmentRunning = 0x01;
// No current output is fitted and no discrete output is a pulse-width output.
inline constexpr uint8_t kRunLoopsStopped = 0x02;
// A switched-on loop mirrors a loop of another device.
inline constexpr uint8_t kRunExternalLoop = 0x04;
// The configuration menu is open.
inline constexpr uint8_t kRunConfigurationMode = 0x08;
// Something the output conditions read has changed: the output pass runs
// them again.
inline constexpr uint8_t kRunOutputsChanged = 0x10;
// The sounder is switched off.
inline constexpr uint8_t kRunQuiet = 0x40;

// g_configStatus
// Access restriction of configuration mode: level 2 or level 3 entered.
inline constexpr uint8_t kConfigAccessLevel2 = 0x01;
inline constexpr uint8_t kConfigAccessLevel3 = 0x02;
inline constexpr uint8_t kConfigAccessMask = kConfigAccessLevel2 | kConfigAccessLevel3;
// This apply follows a device start.
inline constexpr uint8_t kConfigPowerUp = 0x10;
// The configuration changed since configuration mode was entered.
inline constexpr uint8_t kConfigChanged = 0x40;
inline constexpr uint8_t kConfigApplyRunning = 0x80;

// g_changeStatus
// The measurement archive's format changed: a full rebuild is needed.
inline constexpr uint8_t kChangeArchiveFormat = 0x01;
// The measurement archive's settings changed: a rescan is needed.
inline constexpr uint8_t kChangeArchiveSettings = 0x02;
inline constexpr uint8_t kChangeArchiveRunning = 0x08;
inline constexpr uint8_t kChangeProgramSettings = 0x10;
// The running cycle program was switched.
inline constexpr uint8_t kChangeProgramSwitched = 0x20;

// Whether any of the bits is set; the bits set or cleared in place.
constexpr bool IsStatusSet(uint8_t byte, uint8_t bits) { return (byte & bits) != 0; }
constexpr void SetStatus(uint8_t& byte, uint8_t bits) { byte = static_cast<uint8_t>(byte | bits); }
constexpr void ClearStatus(uint8_t& byte, uint8_t bits) { byte = static_cast<uint8_t>(byte & ~bits); }

inline bool IsConfigurationMode() { return IsStatusSet(g_runStatus, kRunConfigurationMode); }
inline bool IsQuiet() { return IsStatusSet(g_runStatus, kRunQuiet); }
