#pragma once
// Readers of the hardware configuration: which boards and modules are
// fitted, their codes as the screens show them, and the network-bus
// settings of module channels. The general settings themselves are read
// through the CommonConfig members (core/config_records.h).
#include <cstdint>

#include "core/channel_ref.h"
#include "core/config_records.h"

// Module or board code of the channel's group, from the stored record:
// groups 0-2 the board code, group 3 always 1, groups 4-8 the analog module
// code, groups 9-14 1 when the discrete module is fitted, else 0.
uint8_t GetChannelModuleCode(CChannelRef ref);

// Index 0-3 of the first I/O slot of the working copy holding a
// current-input board (type 5); 255 when there is none.
uint8_t FindModuleSlotType5();

// Current outputs fitted, by the working copy: 4 or 8 on a board of code
// 81 or 82 at position 2, plus 8 for a current-output board in an I/O slot.
unsigned CountAnalogOutputs();

// Index into the screens' board-name texts: positions 0-2 the board codes
// (20, 21, 81, 82 shown as 17-20), position 3 the fixed 16, others 0.
uint8_t GetBoardDisplayCode(const HardwareConfig& config, unsigned position);

// Index into the screens' module-name texts: positions 0-4 the analog
// modules of groups 4-8, 5-7 the discrete modules of groups 9-11 (255 for
// an unknown byte), 8-10 those of groups 12-14; 0 while the module slots
// are bypassed.
uint8_t GetModuleDisplayCode(const HardwareConfig& config, unsigned position);

// The network-bus entry of a channel of groups 4-8 (channels 0-7) or 9-14
// (channels 0-11); null for every other reference.
ChannelExtraEntry* GetChannelExtraSettings(CChannelRef ref);

// Folds the variants of a module or board code into its kind: 44, 48, 20,
// 21, 81, 82 and codes below 7 stay, 7-10 give 7, 11-14 give 8, others 9.
uint8_t NormaliseModuleCode(uint8_t code);
