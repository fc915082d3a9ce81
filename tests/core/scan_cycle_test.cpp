/*
 * Checks the order of the steps in one scan pass and the timing of the thread that repeats it.
 * Time comes from a test clock that the tests move by hand. An observer collects the reported
 * steps in g_steps, and on the last step of a pass it can advance the clock by a preset cost, so
 * the pass seems to take that long. Thread tests read g_steps only after Join.
 */
#include "core/scan_cycle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "core/config_records.h"
#include "core/date_time.h"
#include "core/keypad.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "tests/support/test_clock_guard.h"
#include "tests/support/test_host.h"

namespace {

// Not locked: while a scan thread runs, only its observer touches the list.
std::vector<ScanStep> g_steps;
platform::TestClock* g_clockForSteps = nullptr;
// Test-clock time that the next pass takes (used once).
std::atomic<uint32_t> g_nextPassCostMs{0};

void RecordStep(ScanStep step) {
    g_steps.push_back(step);
    // A pass "takes" its cost in test-clock time during its last step.
    if (step == ScanStep::AccountingArchive && g_clockForSteps) {
        // Taking and clearing the cost in one atomic step charges it to a single pass, though
        // another thread sets it.
        const uint32_t cost = g_nextPassCostMs.exchange(0);
        if (cost) g_clockForSteps->Advance(cost);
    }
}

class ScanCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_steps.clear();
        g_clockForSteps = &clock_;
        g_nextPassCostMs = 0;
        SetScanStepObserver(RecordStep);
    }
    // clock_ is destroyed after this, so the pointer to it must not outlive the test.
    void TearDown() override {
        SetScanStepObserver(nullptr);
        g_clockForSteps = nullptr;
    }
    // Changes bit 2 of raw byte 50 and keeps the other seven bits of that byte.
    static void SetProgramControl(bool on) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&g_commonConfig);
        bytes[50] = on ? static_cast<uint8_t>(bytes[50] | 0x04) : static_cast<uint8_t>(bytes[50] & ~0x04);
    }

    TestClockGuard clock_{{2026, 12, 17, 10, 20, 30, 450}};
};

TEST_F(ScanCycleTest, PassRunsTheStepsInOrder) {
    using S = ScanStep;
    for (bool programControl : {true, false}) {
        SCOPED_TRACE(programControl);
        g_steps.clear();
        g_testHost.Reset();
        std::vector<std::string> calls;
        const HostCallHook hook([&](const char* what) { calls.push_back(what); });
        SetProgramControl(programControl);
        RunScanPass();

        // Program control adds two steps, the triggers and the program clock: 29 entries with it,
        // 27 without.
        std::vector<S> expected = {S::Clock, S::SignalGenerators, S::KeyHoldCounters, S::ChannelTicks,
                                   S::OutputDelays, S::EventTimers, S::EvaluatedChannels, S::Alarms,
                                   S::CurrentOutputs, S::Outputs};
        if (programControl) expected.push_back(S::ProgramTriggers);
        expected.push_back(S::OutputIndicators);
        if (programControl) expected.push_back(S::ProgramClock);
        expected.push_back(S::ControlLoops);
        for (int i = 0; i < 10; ++i) expected.push_back(S::PulseSlice);
        for (S s : {S::MeasurementArchive, S::OutputIndicatorsAgain, S::OutputUpdate, S::MimicTrends,
                    S::AccountingArchive}) {
            expected.push_back(s);
        }
        EXPECT_EQ(g_steps, expected);

        // Generators once, then ten plant steps, one after each pulse step.
        std::vector<std::string> expectedCalls = {"generators"};
        for (int i = 0; i < 10; ++i) expectedCalls.push_back("plant");
        EXPECT_EQ(calls, expectedCalls);
    }
}

TEST_F(ScanCycleTest, ClockStepTakesThePcTimeAndKeepsTheSummerFlag) {
    // Months count from 0 in g_now but from 1 in the clock guard, so the guard's 12 is read back
    // as 11 below.
    g_now.Set(2026, 6, 1, 0, 0, 0, 0, false);  // July: summer time by the rule
    const int flag = g_now.GetSummerTimeFlag();
    RunScanPass();
    EXPECT_EQ(g_now.GetYear(), 2026);
    EXPECT_EQ(g_now.GetMonth(), 11);
    EXPECT_EQ(g_now.GetDay(), 17);
    EXPECT_EQ(g_now.GetHour(), 10);
    EXPECT_EQ(g_now.GetMinute(), 20);
    EXPECT_EQ(g_now.GetSecond(), 30);
    EXPECT_EQ(g_now.GetHundredths(), 45);
    EXPECT_EQ(g_now.GetSummerTimeFlag(), flag);  // December, yet the flag was kept
}

TEST_F(ScanCycleTest, HoldCountersCountPassesUpTo150) {
    // The scan word is active low: clearing bit 2 gives 0xFFFB, key 3 pressed.
    g_keypad.Scan(static_cast<uint16_t>(~(1u << 2)));  // key 3 down
    for (int i = 0; i < 10; ++i) RunScanPass();
    EXPECT_EQ(g_keypad.GetHoldCount(3), 10);
    for (int i = 0; i < 200; ++i) RunScanPass();
    EXPECT_EQ(g_keypad.GetHoldCount(3), 150);
    g_keypad.GetKey(1000);
    g_keypad.Scan(0xFFFF);
    EXPECT_EQ(g_keypad.GetHoldCount(3), 0);
}

// The wait is 100 ms less the pass time, and 0 from 100 ms up; the 250 ms overrun of the 1350 case
// is not made up for. Unsigned subtraction keeps the wrapped case right: 0x0A - 0xFFFFFFF0 is 26,
// so 74 remain.
TEST(ScanWaitTest, FixedPeriodWithoutCatchUp) {
    struct Case {
        uint32_t t0, t1, wait;
    } cases[] = {
        {1000, 1030, 70}, {1000, 1000, 100}, {1000, 1099, 1}, {1000, 1100, 0},
        {1000, 1350, 0},  {0xFFFFFFF0u, 0x0000000Au, 74},  // the tick wrapped during the pass
    };
    for (const Case& c : cases) EXPECT_EQ(ScanWaitAfterPass(c.t0, c.t1), c.wait) << c.t0 << " " << c.t1;
}

TEST(FirmwareTickTest, IsMillisecondsOverTenWrappingAt32Bits) {
    TestClockGuard clock;
    clock.SetTick(12345);
    EXPECT_EQ(GetFirmwareTick(), 1234u);
    // Divided by ten this is 2^32 + 7, of which 32 bits keep 7.
    clock.SetTick((uint64_t{1} << 32) * 10 + 70);
    EXPECT_EQ(GetFirmwareTick(), 7u);
}

// The scan thread on the test clock: each wait ends only when the test
// advances the clock or signals the stop.
TEST_F(ScanCycleTest, ThreadWaitsTheRestOfThePeriodAndStops) {
    platform::AutoResetEvent stop;
    platform::Thread thread;
    g_nextPassCostMs = 30;
    thread.Start([&] { return ScanCycleThread(&stop); });

    ASSERT_TRUE(clock_.WaitForWaits(2));  // the first wait (0 ms), one pass, the second wait
    EXPECT_EQ(g_testHost.generatorSteps, 1);

    // Set while the scan thread is blocked in its 70 ms wait, so pass 2 is the one that takes it.
    g_nextPassCostMs = 150;  // an overrun is followed at once by the next pass
    clock_.Advance(70);
    // Pass 2 overran, pass 3 took no time and was followed by a full wait.
    ASSERT_TRUE(clock_.WaitForWaits(4));

    stop.Signal();
    EXPECT_EQ(thread.Join(), 0);
    EXPECT_EQ(clock_.WaitLengths(), (std::vector<uint32_t>{0, 70, 0, 100}));
    EXPECT_EQ(g_testHost.generatorSteps, 3);
    EXPECT_EQ(g_steps.back(), ScanStep::AccountingArchive);  // no pass was cut short
}

TEST_F(ScanCycleTest, ThreadStopBeforeTheFirstWaitRunsNoPass) {
    platform::AutoResetEvent stop;
    // The event stays set until a wait consumes it, so the thread's first wait, though 0 ms long,
    // already sees the stop.
    stop.Signal();
    platform::Thread thread;
    thread.Start([&] { return ScanCycleThread(&stop); });
    EXPECT_EQ(thread.Join(), 0);
    EXPECT_EQ(g_testHost.generatorSteps, 0);
    EXPECT_TRUE(g_steps.empty());
}

TEST_F(ScanCycleTest, ThreadStopDuringAPassLetsItFinish) {
    platform::AutoResetEvent stop;
    static platform::AutoResetEvent* stopDuringPass = nullptr;
    stopDuringPass = &stop;
    SetScanStepObserver([](ScanStep step) {
        g_steps.push_back(step);
        // The stop comes in mid-pass; it takes effect only at the next wait, after the remaining
        // steps have run.
        if (step == ScanStep::Alarms) stopDuringPass->Signal();
    });
    platform::Thread thread;
    thread.Start([&] { return ScanCycleThread(&stop); });
    EXPECT_EQ(thread.Join(), 0);
    EXPECT_EQ(g_testHost.generatorSteps, 1);
    EXPECT_EQ(g_steps.back(), ScanStep::AccountingArchive);
}

TEST_F(ScanCycleTest, ThreadFailedWaitEndsTheLoop) {
    // A failed wait must end the loop, or passes would follow each other without pacing.
    clock_.FailWaits(true);
    platform::AutoResetEvent stop;
    platform::Thread thread;
    thread.Start([&] { return ScanCycleThread(&stop); });
    EXPECT_EQ(thread.Join(), 0);
    EXPECT_EQ(g_testHost.generatorSteps, 0);
}

}  // namespace
