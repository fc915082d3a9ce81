/*
 * Models the EEPROM as a byte array that reads and writes copy from and to in page-sized pieces,
 * feeding the watchdog before each one.
 */
#include "core/eeprom.h"

#include <cstring>

#include "core/clocks.h"
#include "core/state_reset.h"

uint8_t g_eepromMemory[kEepromSize];

namespace {
const StateReset kStateReset([] { Renew(g_eepromMemory); });
}  // namespace

bool ReadEeprom(uint32_t address, uint32_t length, void* destination) {
    if (!destination || !IsRangeInside(address, length, kEepromSize)) return false;
    auto* out = static_cast<uint8_t*>(destination);
    // 16 bytes at address 120 go as 8 at 120 and 8 at 128.
    ForEachPagePiece(address, length, kEepromPageSize, [&](uint32_t at, uint32_t piece) {
        FeedWatchdog();
        std::memcpy(out + (at - address), g_eepromMemory + at, piece);
    });
    return true;
}

bool WriteEeprom(uint32_t address, uint32_t length, const void* source) {
    // Checked before the first piece, so a refused write changes nothing.
    if (!source || !IsRangeInside(address, length, kEepromSize)) return false;
    const auto* in = static_cast<const uint8_t*>(source);
    ForEachPagePiece(address, length, kEepromPageSize, [&](uint32_t at, uint32_t piece) {
        FeedWatchdog();
        std::memcpy(g_eepromMemory + at, in + (at - address), piece);
    });
    return true;
}
