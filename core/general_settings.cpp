/*
 * Translates between hardware codes, channel groups and the indexes the screens and settings use.
 * Module queries for a channel read the stored record g_hardwareConfig, while the slot search and
 * the output count read g_hardwareWorkingCopy, so the two can differ while settings are being
 * edited. The display functions work on whichever record the caller passes in.
 */
#include "core/general_settings.h"

uint8_t GetChannelModuleCode(CChannelRef ref) {
    const uint32_t group = ref.GetGroup();
    const HardwareConfig& hw = g_hardwareConfig;
    if (group < 3) return hw.boardCodes[group];
    if (group == 3) return 1;
    if (group <= 8) return hw.analogModules[group - 4];
    if (group <= 11) return hw.discreteModules[group - 9] == 1 ? 1 : 0;
    if (group <= 14) return hw.upperDiscreteModules[group - 12] == 1 ? 1 : 0;
    return 0;
}

uint8_t FindModuleSlotType5() {
    for (uint8_t slot = 0; slot < 4; ++slot)
        if (g_hardwareWorkingCopy.slotTypes[slot] == 5) return slot;
    return 255;
}

unsigned CountAnalogOutputs() {
    unsigned count = 0;
    if (g_hardwareWorkingCopy.boardCodes[2] == 81) count = 4;
    else if (g_hardwareWorkingCopy.boardCodes[2] == 82) count = 8;
    for (uint8_t type : g_hardwareWorkingCopy.slotTypes) {
        if (type == 4) {
            count += 8;
            // Two slots of type 4 still add only 8; with board code 82 the total is 16.
            break;
        }
    }
    return count;
}

uint8_t GetBoardDisplayCode(const HardwareConfig& config, unsigned position) {
    if (position == 3) return 16;
    if (position > 3) return 0;
    switch (const uint8_t code = config.boardCodes[position]) {
    case 20: return 17;
    case 21: return 18;
    case 81: return 19;
    case 82: return 20;
    default: return code;
    }
}

uint8_t GetModuleDisplayCode(const HardwareConfig& config, unsigned position) {
    if (g_commonConfig.AreModulesBypassed()) return 0;
    // The record is read by byte offset: positions 0-4 from bytes 7-11, 5-7 from 12-14, 8-10 from
    // 20-22. A change to the layout of HardwareConfig has to be followed here.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&config);
    if (position < 5) {
        const uint8_t code = bytes[7 + position];
        if (code == 44) return 17;
        if (code == 48) return 18;
        return code <= 16 ? code : 0;
    }
    if (position < 8) {
        const uint8_t fitted = bytes[7 + position];
        if (fitted <= 1) return fitted;
        return 255;
    }
    // Positions 8 and up read from byte 20; stop at the record's end.
    if (12 + position >= sizeof(HardwareConfig)) return 0;
    return bytes[12 + position] == 1 ? 1 : 0;
}

ChannelExtraEntry* GetChannelExtraSettings(CChannelRef ref) {
    const uint32_t group = ref.GetGroup();
    const uint32_t number = ref.GetNumber();
    // Channels 8-11 of the analog groups are discrete companions without an
    // entry of their own: the next group's entries follow at once.
    if (group >= 4 && group <= 8 && number < 8)
        return &g_channelExtras.entries[8 * group - 32 + number];
    // Group 9 starts at 108 - 68 = 40, right after entry 39, the last of group 8.
    if (group >= 9 && group <= 14 && number < 12)
        return &g_channelExtras.entries[12 * group - 68 + number];
    return nullptr;
}

uint8_t NormaliseModuleCode(uint8_t code) {
    switch (code) {
    // These codes must be picked out first, since the ranges below would turn each of them into 9.
    case 44: case 48: case 20: case 21: case 81: case 82: return code;
    default: break;
    }
    if (code < 7) return code;
    if (code <= 10) return 7;
    if (code <= 14) return 8;
    return 9;
}
