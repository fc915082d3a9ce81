/*
 * Simulates time for tests: the tick moves on request, and local time is a base plus that tick. A
 * wait registers its event and sleeps until a signal or its deadline; moving the tick wakes the
 * registered events so that they check again. Where both locks are needed, the clock's mutex is
 * taken before the event's.
 */
#include "platform/test_clock.h"

#include <chrono>

#include "platform/event.h"

namespace platform {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years start in March here, which puts the leap day last: 1970-01-01 counts as day 306 of
    // 1969, and the final sum comes to 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Undoes DaysFromCivil: z = 0 gives day 306 of the March-based year 1969, mp 10, hence 1 January
// 1970.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

}  // namespace

int64_t CivilToMs(const LocalDateTime& t) {
    const int64_t days = DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
    return ((days * 24 + t.hour) * 60 + t.minute) * 60000 + t.second * 1000 + t.millisecond;
}

LocalDateTime MsToCivil(int64_t ms) {
    int64_t days = ms / 86400000;
    int64_t rest = ms % 86400000;
    // Division truncates towards zero, so -1 ms would stay on day 0; the correction makes it
    // 23:59:59.999 of 1969-12-31.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    LocalDateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600000);
    t.minute = static_cast<int>(rest / 60000 % 60);
    t.second = static_cast<int>(rest / 1000 % 60);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
}

TestClock::TestClock(LocalDateTime start) : baseMs_(CivilToMs(start)) {}

uint64_t TestClock::TickMs() { return tick_.load(); }

LocalDateTime TestClock::LocalTime() {
    std::lock_guard<std::mutex> lock(mutex_);
    return MsToCivil(baseMs_ + static_cast<int64_t>(tick_.load()));
}

void TestClock::SetLocalTime(const LocalDateTime& t) {
    std::lock_guard<std::mutex> lock(mutex_);
    // With the tick at 5000, setting 12:00:00 stores 11:59:55 as the base, so the time reads
    // 12:00:00 now and moves on with the tick.
    baseMs_ = CivilToMs(t) - static_cast<int64_t>(tick_.load());
}

void TestClock::FailWaits(bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    failWaits_ = fail;
}

WaitResult TestClock::Wait(AutoResetEvent& event, uint32_t ms) {
    uint64_t deadline;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counted before the failure check, so WaitForWaits sees failed waits too. The lock is
        // held until the event is registered, so a test released by the count finds the deadline
        // already fixed.
        ++waitsBegun_;
        waitLengths_.push_back(ms);
        waitsChanged_.notify_all();
        if (failWaits_) return WaitResult::Failed;
        deadline = tick_.load() + ms;
        waiting_.insert(&event);
    }
    WaitResult result;
    {
        std::unique_lock<std::mutex> lock(event.Mutex());
        event.Condition().wait(lock, [&] {
            // The tick is atomic so that this check never takes the clock's
            // mutex while the event's is held (Advance takes them the other way).
            return event.IsSignalledLocked() || tick_.load() >= deadline;
        });
        // A signal wins even when the deadline has passed as well.
        result = event.TakeSignalLocked() ? WaitResult::Signalled : WaitResult::TimedOut;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.erase(&event);
    return result;
}

void TestClock::Advance(uint64_t ms) {
    // Moved before locking: a wait that read the old tick is registered by the time the lock is
    // ours, and gets woken.
    tick_ += ms;
    std::lock_guard<std::mutex> lock(mutex_);
    for (AutoResetEvent* event : waiting_) {
        // Taking the event's mutex orders this wake-up after a waiter that is
        // between its check and its sleep.
        std::lock_guard<std::mutex> eventLock(event->Mutex());
        event->Condition().notify_all();
    }
}

void TestClock::SetTick(uint64_t ms) {
    // Deadlines stay absolute: a 500 ms wait begun at 1000 still ends at 1500 after a step back to
    // 200.
    tick_ = ms;
    std::lock_guard<std::mutex> lock(mutex_);
    for (AutoResetEvent* event : waiting_) {
        std::lock_guard<std::mutex> eventLock(event->Mutex());
        event->Condition().notify_all();
    }
}

bool TestClock::WaitForWaits(uint64_t waitCount, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The count is cumulative, so a total already reached returns true at once.
    return waitsChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return waitsBegun_ >= waitCount; });
}

uint64_t TestClock::WaitsBegun() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waitsBegun_;
}

uint32_t TestClock::LastWaitMs() {
    std::lock_guard<std::mutex> lock(mutex_);
    // 0 also stands for no wait so far.
    return waitLengths_.empty() ? 0 : waitLengths_.back();
}

std::vector<uint32_t> TestClock::WaitLengths() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waitLengths_;
}

}  // namespace platform
