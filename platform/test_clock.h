#pragma once
// A clock that only moves when it is told to. Waits on it end when the event
// is signalled or when Advance moves the clock past their deadline.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include "platform/clock.h"

namespace platform {

class TestClock : public Clock {
public:
    explicit TestClock(LocalDateTime start = {2026, 1, 1, 12, 0, 0, 0});

    uint64_t TickMs() override;
    LocalDateTime LocalTime() override;
    WaitResult Wait(AutoResetEvent& event, uint32_t ms) override;

    void Advance(uint64_t ms);
    void SetTick(uint64_t ms);
    void SetLocalTime(const LocalDateTime& t);
    // Makes every following wait fail at once, as a broken wait would.
    void FailWaits(bool fail);

    // Blocks (in real time, at most timeoutMs) until waitCount waits have begun
    // in total since the clock was made. Lets a test hand over to a thread
    // and know where that thread stands.
    bool WaitForWaits(uint64_t waitCount, uint32_t timeoutMs = 10000);
    uint64_t WaitsBegun();
    // Length of the last wait that was asked for, and of every wait so far.
    uint32_t LastWaitMs();
    std::vector<uint32_t> WaitLengths();

private:
    std::mutex mutex_;
    std::condition_variable waitsChanged_;
    std::set<AutoResetEvent*> waiting_;
    std::atomic<uint64_t> tick_{0};
    int64_t baseMs_ = 0;  // local time at tick 0, in ms since 1970-01-01 local
    uint64_t waitsBegun_ = 0;
    std::vector<uint32_t> waitLengths_;
    bool failWaits_ = false;
};

// Milliseconds since 1970-01-01 00:00 of a civil date-time, and back.
int64_t CivilToMs(const LocalDateTime& t);
LocalDateTime MsToCivil(int64_t ms);

}  // namespace platform
