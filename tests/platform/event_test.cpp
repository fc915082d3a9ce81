/*
 * Checks the platform's settable clock, auto-reset event and zero-filled memory block. The
 * threaded tests keep one order: install a test clock, start a waiting thread, hold until the
 * clock has seen its wait, then signal or advance time. The thread writes the result by reference,
 * so it is read only after Join.
 */
#include "platform/event.h"

#include <gtest/gtest.h>

#include "platform/backing_store.h"
#include "platform/test_clock.h"
#include "platform/thread.h"
#include "tests/support/test_clock_guard.h"

namespace {

TEST(TestClockTest, LocalTimeFollowsTheTick) {
    platform::TestClock clock({2026, 12, 31, 23, 59, 59, 990});
    // 23:59:59.990 plus 20 ms is 00:00:00.010, which carries through second, day, month and year
    // at once.
    clock.Advance(20);
    const platform::LocalDateTime t = clock.LocalTime();
    EXPECT_EQ(t.year, 2027);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.millisecond, 10);
    clock.SetLocalTime({2024, 2, 29, 8, 0, 0, 0});
    EXPECT_EQ(clock.LocalTime().day, 29);
    EXPECT_EQ(clock.LocalTime().month, 2);
}

TEST(AutoResetEventThreadTest, SignalWakesOneWaitAndResets) {
    TestClockGuard clock;
    platform::AutoResetEvent event;
    event.Signal();
    EXPECT_EQ(event.Wait(0), platform::WaitResult::Signalled);
    EXPECT_EQ(event.Wait(0), platform::WaitResult::TimedOut);  // the signal was taken

    platform::Thread thread;
    platform::WaitResult result{};
    thread.Start([&] {
        result = event.Wait(1000);
        return 0;
    });
    // The two zero-length waits above count as well, so the thread's wait is the third.
    ASSERT_TRUE(clock.WaitForWaits(3));
    event.Signal();
    thread.Join();
    EXPECT_EQ(result, platform::WaitResult::Signalled);
}

TEST(AutoResetEventThreadTest, WaitTimesOutWhenTheTestClockPassesTheDeadline) {
    TestClockGuard clock;
    platform::AutoResetEvent event;
    platform::Thread thread;
    platform::WaitResult result{};
    thread.Start([&] {
        result = event.Wait(100);
        return 0;
    });
    ASSERT_TRUE(clock.WaitForWaits(1));
    // 99 + 1 lands exactly on the 100 ms deadline, which already counts as timed out.
    clock.Advance(99);
    clock.Advance(1);
    thread.Join();
    EXPECT_EQ(result, platform::WaitResult::TimedOut);
}

TEST(AutoResetEventThreadTest, SystemClockWaitTimesOut) {
    platform::AutoResetEvent event;
    EXPECT_EQ(event.Wait(1), platform::WaitResult::TimedOut);
    event.Signal();
    // The signal is already set, so the ten seconds are only an upper bound.
    EXPECT_EQ(event.Wait(10000), platform::WaitResult::Signalled);
}

TEST(BackingStoreTest, IsZeroFilled) {
    platform::BackingStore store = platform::AllocateBackingStore(1 << 20);
    ASSERT_TRUE(store.data);
    EXPECT_EQ(store.size, 1u << 20);
    // A stride just under 4096 samples every 4 KiB page, at a shifting offset.
    for (size_t i = 0; i < store.size; i += 4093) EXPECT_EQ(store.data[i], 0);
}

}  // namespace
