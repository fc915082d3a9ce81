#include "host/ui/display_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "core/config_image.h"
#include "core/indicators.h"
#include "core/keypad.h"
#include "core/startup.h"
#include "display/graphics.h"
#include "tests/support/test_clock_guard.h"

namespace {

// Stands in for the panel view and counts what the thread asks of it.
class recording_target : public display_target {
public:
    uint16_t current_key_mask() const override { return key_mask.load(); }
    uint16_t take_pending_press() override { return pending_press.exchange(0xFFFF); }
    bool take_copy_request() override { return copy_requested.exchange(false); }
    std::mutex& screen_lock() override { return lock; }
    void copy_frame_locked() override {
        // The thread holds the lock around the copy.
        EXPECT_FALSE(lock.try_lock());
        ++copies;
    }
    void show_panel_state(uint16_t word, bool sounder) override {
        led_word = word;
        sounder_on = sounder;
        ++passes;
    }

    std::atomic<uint16_t> key_mask{0xFFFF};
    std::atomic<uint16_t> pending_press{0xFFFF};
    std::atomic<bool> copy_requested{false};
    std::mutex lock;
    std::atomic<int> copies{0};
    std::atomic<int> passes{0};
    std::atomic<uint16_t> led_word{0};
    std::atomic<bool> sounder_on{false};
};

class DisplayThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_graphics.InitDisplay();
        StartDevice();
    }
    void TearDown() override { thread_.stop(); }

    TestClockGuard clock_;
    recording_target target_;
    display_thread thread_{target_};
};

TEST_F(DisplayThreadTest, CopiesEveryFifthPassOrAtOnceOnRequest) {
    for (int pass = 1; pass <= 12; ++pass) {
        thread_.run_pass();
        EXPECT_EQ(target_.copies, pass / 5) << pass;
    }
    // Pass 12 was the second since the last copy; a request copies at once
    // and starts the count again.
    target_.copy_requested = true;
    thread_.run_pass();
    EXPECT_EQ(target_.copies, 3);
    for (int pass = 1; pass <= 4; ++pass) thread_.run_pass();
    EXPECT_EQ(target_.copies, 3);
    thread_.run_pass();
    EXPECT_EQ(target_.copies, 4);
    EXPECT_FALSE(target_.copy_requested);
}

TEST_F(DisplayThreadTest, HandsTheKeyWordToTheKeypadAndTheIndicatorsToTheView) {
    target_.key_mask = static_cast<uint16_t>(~(1u << 2));  // key 3 down
    g_ledPanel.SwitchOn(4, 1, 0);
    thread_.run_pass();
    // The manager took the press in its key step before the scan, so the key is
    // down and taken, not new.
    EXPECT_TRUE(g_keypad.IsKeyDown(3));
    EXPECT_EQ(target_.led_word & (1u << 4), 1u << 4);
    EXPECT_FALSE(target_.sounder_on);
}

TEST_F(DisplayThreadTest, RunsEveryHundredMillisecondsFromTheFirstPassOnAndStops) {
    thread_.start();
    ASSERT_TRUE(thread_.is_running());
    // The first pass runs at once; then the thread waits out the period.
    ASSERT_TRUE(clock_.WaitForWaits(2));
    EXPECT_EQ(clock_.WaitLengths().front(), 0u);
    EXPECT_EQ(clock_.LastWaitMs(), display_thread::period_ms);
    EXPECT_EQ(target_.passes, 1);
    clock_.Advance(display_thread::period_ms);
    ASSERT_TRUE(clock_.WaitForWaits(3));
    EXPECT_EQ(target_.passes, 2);

    thread_.stop();
    EXPECT_FALSE(thread_.is_running());
    EXPECT_EQ(target_.passes, 2);
    // A second stop, and a start after a stop, are fine.
    thread_.stop();
    thread_.start();
    ASSERT_TRUE(clock_.WaitForWaits(4));
    thread_.stop();
}

TEST_F(DisplayThreadTest, AFailedWaitEndsTheThread) {
    clock_.FailWaits(true);
    thread_.start();
    thread_.stop();  // joins a thread that has ended by itself
    EXPECT_EQ(target_.passes, 0);
}

}  // namespace
