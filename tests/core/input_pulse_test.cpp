#include <gtest/gtest.h>

#include "core/input_channels.h"
#include "core/outputs.h"
#include "tests/support/controller_state.h"
#include "tests/support/test_clock_guard.h"

namespace {

// A pulse input of its own over record 0 (channel 01.01): range 0-10,
// divider 1000 (one pulse weighs 1.0), totalising, accounting mode 2.
class PulseInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearConfigRecords();
        InputConfig& c = Record();
        c.flags = 0x20;
        c.rangeLow = 0.0f;
        c.rangeHigh = 10.0f;
        c.spanCorrection = 0x01;  // totalising
        c.SetPulseDivider(1000);
        c.inputOptions = 0;       // no resetting output
        c.archiveMode = 2;
        c.SetOvrPulseCount(100);
        pulse_.Init(true, ref_);
    }
    static InputConfig& Record() { return g_inputConfigs[0]; }

    const CChannelRef ref_{0, 0};
    CPulseInput pulse_;
    TestClockGuard clock_{{2026, 3, 2, 9, 0, 0, 0}};
};

TEST_F(PulseInputTest, WeightFromRangeAndDivider) {
    EXPECT_FLOAT_EQ(pulse_.GetPulseWeight(), 1.0f);
    Record().SetPulseDivider(0);
    pulse_.UpdateHysteresis(ref_);
    EXPECT_EQ(pulse_.GetPulseWeight(), 0.0f);  // no division by zero
}

TEST_F(PulseInputTest, CountsAcrossTheCounterWrap) {
    pulse_.CountPulses(ref_, 65530);
    pulse_.CountPulses(ref_, 4);  // wrapped once: 10 pulses
    EXPECT_EQ(pulse_.GetTotal(), 65540);
    EXPECT_EQ(pulse_.GetPulses(), 65540);
    pulse_.AddToSum();
    EXPECT_FLOAT_EQ(pulse_.Statistics().sum, 65540.0f);
    EXPECT_EQ(pulse_.GetPulses(), 0);

    // Without an accounting mode the statistics count nothing; without
    // totalising the total stays.
    Record().archiveMode = 0;
    Record().spanCorrection = 0;
    pulse_.CountPulses(ref_, 104);
    EXPECT_EQ(pulse_.GetTotal(), 65540);
    EXPECT_EQ(pulse_.GetPulses(), 0);

    // An input that is off counts nothing and keeps its last reading.
    Record().flags = 0;
    pulse_.Init(false, ref_);
    pulse_.CountPulses(ref_, 2000);
    Record().flags = 0x20;
    Record().spanCorrection = 1;
    pulse_.Init(false, ref_);
    pulse_.CountPulses(ref_, 2004);
    EXPECT_EQ(pulse_.GetTotal(), 65540 + 1900);
}

TEST_F(PulseInputTest, TotalStopsGrowingAtABillion) {
    int reading = 0;
    while (pulse_.GetTotal() < 1000000000) {
        reading = (reading + 60000) & 0xFFFF;
        pulse_.CountPulses(ref_, reading);
    }
    const int32_t total = pulse_.GetTotal();
    EXPECT_LT(total, 1000000000 + 65536);
    pulse_.CountPulses(ref_, (reading + 500) & 0xFFFF);
    EXPECT_EQ(pulse_.GetTotal(), total);
}

TEST_F(PulseInputTest, OverflowStepsHoldForTheirPasses) {
    pulse_.CountPulses(ref_, 250);
    // S = 100, hold 3: passes 1-6 give 1 (the total drops to 150 in pass 1
    // and to 50 in pass 4), pass 7 gives 0.
    const int expected[] = {1, 1, 1, 1, 1, 1, 0, 0};
    for (int pass = 0; pass < 8; ++pass) EXPECT_EQ(pulse_.TakeOverflow(ref_, 3), expected[pass]) << pass + 1;
    EXPECT_EQ(pulse_.GetTotal(), 50);

    // A negative hold is no hold; totalising off gives 0.
    pulse_.CountPulses(ref_, 450);
    EXPECT_EQ(pulse_.TakeOverflow(ref_, -5), 1);
    EXPECT_EQ(pulse_.TakeOverflow(ref_, -5), 1);
    EXPECT_EQ(pulse_.TakeOverflow(ref_, -5), 0);
    Record().spanCorrection = 0;
    pulse_.CountPulses(ref_, 1000);
    EXPECT_EQ(pulse_.TakeOverflow(ref_, 3), 0);
}

TEST_F(PulseInputTest, RateValueAndResetByOutput) {
    Record().SetPulseDivider(2000);  // 0.5 a pulse
    pulse_.UpdateHysteresis(ref_);
    pulse_.Convert(8.0f, ref_);
    EXPECT_DOUBLE_EQ(pulse_.GetValue(ref_), 4.0);
    pulse_.Convert(30.0f, ref_);  // held at the range top, never a fault
    EXPECT_DOUBLE_EQ(pulse_.GetValue(ref_), 10.0);
    EXPECT_FALSE(pulse_.TestStatus(kStatusSensorFault));

    pulse_.CountPulses(ref_, 77);
    Record().inputOptions = 5;  // output 5 resets the total
    pulse_.Tick(ref_);
    EXPECT_EQ(pulse_.GetTotal(), 77);
    GetOutput(4)->SetStatusBits(kOutputOn);
    pulse_.Tick(ref_);
    EXPECT_EQ(pulse_.GetTotal(), 0);
}

}  // namespace
