#pragma once
// A test clock installed for as long as the guard lives; the clock that was in
// force comes back when it goes. Advance it, set its tick or time, as any
// test clock:
//
//     TestClockGuard clock_{{2026, 12, 17, 9, 30, 0, 0}};
//     ...
//     clock_.Advance(100);
#include "platform/clock.h"
#include "platform/test_clock.h"

class TestClockGuard : public platform::TestClock {
public:
    explicit TestClockGuard(platform::LocalDateTime start = {2026, 1, 1, 12, 0, 0, 0})
        : platform::TestClock(start), previous_(&platform::CurrentClock()) {
        platform::SetClock(this);
    }
    ~TestClockGuard() { platform::SetClock(previous_); }
    TestClockGuard(const TestClockGuard&) = delete;
    TestClockGuard& operator=(const TestClockGuard&) = delete;

private:
    platform::Clock* previous_;
};
