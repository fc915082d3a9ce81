/*
 * Backs the platform clock with the host's real time: ticks come from the steady clock, dates from
 * the system clock, and waits sleep on the event's own condition. The functions at the end choose
 * the clock in force.
 */
#include <chrono>
#include <ctime>

#include "platform/clock.h"
#include "platform/event.h"

namespace platform {
namespace {

class SystemClock final : public Clock {
public:
    uint64_t TickMs() override {
        using namespace std::chrono;
        // Steady time, so setting the wall clock cannot make the tick jump.
        return static_cast<uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }

    LocalDateTime LocalTime() override {
        using namespace std::chrono;
        const auto now = system_clock::now();
        const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
        const std::time_t secs = static_cast<std::time_t>(ms / 1000);
        std::tm tm{};
        localtime_r(&secs, &tm);
        LocalDateTime t;
        t.year = tm.tm_year + 1900;
        t.month = tm.tm_mon + 1;
        t.day = tm.tm_mday;
        t.hour = tm.tm_hour;
        t.minute = tm.tm_min;
        t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second is held at 59
        t.millisecond = static_cast<int>(ms % 1000);
        return t;
    }

    WaitResult Wait(AutoResetEvent& event, uint32_t ms) override {
        std::unique_lock<std::mutex> lock(event.Mutex());
        // The predicate absorbs spurious wake-ups and accepts a signal set beforehand, even with
        // ms 0.
        const bool got = event.Condition().wait_for(lock, std::chrono::milliseconds(ms),
                                                    [&] { return event.IsSignalledLocked(); });
        if (!got) return WaitResult::TimedOut;
        // Cleared under the same lock, so one signal ends one wait.
        event.TakeSignalLocked();
        return WaitResult::Signalled;
    }
};

SystemClock g_systemClock;
Clock* g_clock = &g_systemClock;

}  // namespace

Clock& CurrentClock() { return *g_clock; }

// Keeps only the pointer: an installed clock must outlive its use.
void SetClock(Clock* clock) { g_clock = clock ? clock : &g_systemClock; }

}  // namespace platform
