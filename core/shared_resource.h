#pragma once
// A device shared between tasks. On the controller the lock is a semaphore
// taken with a one-tick time-out; in the emulator a take always succeeds and a
// give does nothing, so neither call ever waits. The exclusion between the
// scan pass and the display thread comes from the controller lock.
#include <cstdint>

class shared_resource {
public:
    void Lock() {}
    void Unlock() {}

protected:
    uintptr_t m_semaphore = 0;
};
