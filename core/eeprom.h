#pragma once
// The controller's EEPROM: 0x50000 bytes in 128-byte pages. In the emulator it
// holds only the picture store from 0x20000, filled from the image tail.
#include <cstdint>

constexpr uint32_t kEepromSize = 0x50000;
constexpr uint32_t kEepromPageSize = 128;
// Where the image tail (the picture store and what follows it) lands.
constexpr uint32_t kPictureStoreAddress = 0x20000;

extern uint8_t g_eepromMemory[kEepromSize];

// Whether [address, address + length) is a non-empty range inside a memory of
// `size` bytes, written so that no sum can wrap.
constexpr bool IsRangeInside(uint32_t address, uint32_t length, uint32_t size) {
    return length != 0 && length <= size && address <= size - length;
}

// Calls fn(start, pieceLength) for consecutive pieces of [start, start + length)
// that never cross a multiple of pageSize: the first piece runs to the end of
// its page, then whole pages, then the rest. The chip transfers one page at a
// time, and the flash driver programs 256-byte pieces the same way.
template <typename Fn>
void ForEachPagePiece(uint32_t start, uint32_t length, uint32_t pageSize, Fn&& fn) {
    uint32_t done = 0;
    while (done < length) {
        uint32_t piece = pageSize - (start + done) % pageSize;
        if (piece > length - done) piece = length - done;
        fn(start + done, piece);
        done += piece;
    }
}

// False (and nothing copied) for a zero length or a range beyond the EEPROM.
bool ReadEeprom(uint32_t address, uint32_t length, void* destination);
bool WriteEeprom(uint32_t address, uint32_t length, const void* source);
