#pragma once
// An auto-reset event: Signal wakes one wait (or the next one), and a wait
// that takes the signal clears it again.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"

namespace platform {

class AutoResetEvent {
public:
    AutoResetEvent() = default;
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Signal();
    // Waits on the current clock for at most ms milliseconds.
    WaitResult Wait(uint32_t ms) { return CurrentClock().Wait(*this, ms); }

    // Used by the clocks to carry out a wait.
    std::mutex& Mutex() { return mutex_; }
    std::condition_variable& Condition() { return cond_; }
    // Takes the signal when set (caller holds Mutex()).
    bool TakeSignalLocked() {
        bool was = signalled_;
        signalled_ = false;
        return was;
    }
    bool IsSignalledLocked() const { return signalled_; }

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    bool signalled_ = false;
};

}  // namespace platform
