#pragma once
// The one clock of the program: the millisecond tick, the local date-time and
// timed waits all go through it, so tests can put a clock of their own in its
// place and advance it by hand.
#include <cstdint>

namespace platform {

class AutoResetEvent;

struct LocalDateTime {
    int year = 0;
    int month = 1;   // 1-12
    int day = 1;     // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

enum class WaitResult { Signalled, TimedOut, Failed };

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, never wrapping in practice.
    virtual uint64_t TickMs() = 0;
    virtual LocalDateTime LocalTime() = 0;
    // Waits for the event for at most ms milliseconds of this clock's time.
    virtual WaitResult Wait(AutoResetEvent& event, uint32_t ms) = 0;
};

// The clock in force; the system clock unless a test installed its own.
Clock& CurrentClock();
// Installs a clock (nullptr puts the system clock back). Not thread-safe:
// call it only while no thread of the controller runs.
void SetClock(Clock* clock);

inline uint64_t TickCount64() { return CurrentClock().TickMs(); }
// The 32-bit millisecond tick that the controller's code reads.
inline uint32_t TickCount() { return static_cast<uint32_t>(CurrentClock().TickMs()); }
inline LocalDateTime LocalTime() { return CurrentClock().LocalTime(); }

}  // namespace platform
