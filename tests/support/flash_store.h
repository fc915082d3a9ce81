#pragma once
// An empty flash store attached to the data flash for the life of one test
// (or benchmark). At the end the store is detached and the measurement
// archive is switched off again.
#include <cstdint>

// The one flash store of the run, cleared, attached to the data flash; it
// stays attached until the reset around the next test (or a guard's end).
void AttachEmptyFlashStore();

class FlashStoreGuard {
public:
    FlashStoreGuard();
    ~FlashStoreGuard();
    FlashStoreGuard(const FlashStoreGuard&) = delete;
    FlashStoreGuard& operator=(const FlashStoreGuard&) = delete;

    // The bytes of flash page p.
    static uint8_t* Page(unsigned p);
    // What the host does with a new store: every archive channel is flagged
    // for formatting and the archive is set up.
    static void FormatArchive();
};
