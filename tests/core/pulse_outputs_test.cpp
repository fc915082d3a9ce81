#include "core/pulse_outputs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/outputs.h"
#include "tests/support/controller_state.h"
#include "tests/support/loop_rig.h"
#include "tests/support/test_clock_guard.h"

namespace {

// Group 0 current inputs 0-100, current outputs 0-7 on a module in slot 3,
// outputs 0-4 pulse-width; loop 0 a pulse-width loop on output 0.
class PulseOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearConfigRecords();
        MakeLoopTestHardware(8, 5);
    }

    static LoopConfig& PwmLoop(unsigned n, float rate, uint8_t minPulse, uint8_t maxPulse) {
        LoopConfig& c = *GetLoopConfig(n);
        std::memset(&c, 0, GetLoop(n)->GetConfigSize());
        c.flags = 0x10 | 0x04 | (LoopConfig::kDirect << 5);
        c.pvChannel = static_cast<uint16_t>(n + 1);
        c.outputNumber = 1;
        c.outputLow = 0.0f;
        c.outputHigh = 100.0f;
        c.gain[0] = 1.0f;
        c.integral[0] = kNoIntegralAction;
        c.pulsesPerHour = rate;
        c.minPulse = minPulse;
        c.maxPulse = maxPulse;
        c.outputSpan = 99;
        c.outputZero = 99;
        return c;
    }
    // Keeps a rate that the settings check would repair.
    static void Apply() { ApplyLoopTestRecords(false); }
    // Relay-on ticks of output n over the next count ticks.
    static int OnTicks(unsigned n, int count) {
        int on = 0;
        for (int i = 0; i < count; ++i) {
            StepPulseOutputs();
            on += GetOutput(n)->IsRelayEnergised() ? 1 : 0;
        }
        return on;
    }

    TestClockGuard clock_{{2026, 5, 4, 8, 0, 0, 0}};
};

TEST_F(PulseOutputTest, TimingFromTheRate) {
    struct Case {
        float rate;
        uint8_t minPulse, maxPulse;
        int32_t min, max, period;
    } cases[] = {
        {60.0f, 10, 90, 600, 5400, 6000},
        {360.5f, 2, 100, 20, 1000, 1000},  // the rate counts as a whole number
        {0.0f, 5, 50, 18000, 180000, 360000},  // a rate of 0 counts as 1, never a division by zero
        {0.4f, 5, 50, 18000, 180000, 360000},
        {1.0e9f, 100, 100, 5, 5, 5},  // at most 65535 pulses an hour
    };
    for (const Case& c : cases) {
        PwmLoop(0, c.rate, c.minPulse, c.maxPulse);
        Apply();
        ASSERT_TRUE(GetLoop(0)->IsActive()) << c.rate;
        EXPECT_EQ(g_loopRetained.pulseTiming[0][0], c.min) << c.rate;
        EXPECT_EQ(g_loopRetained.pulseTiming[0][1], c.max) << c.rate;
        EXPECT_EQ(g_loopRetained.pulseTiming[0][2], c.period) << c.rate;
        EXPECT_EQ(g_pulseOutputStates[0].state, kPulseWidth);
    }
}

TEST_F(PulseOutputTest, PulseWidthCarriesShortPulses) {
    // 60 periods an hour (6000 ticks), 5 % minimum (300 ticks), output 3 %.
    PwmLoop(0, 60.0f, 5, 100);
    Apply();
    CBaseControl& loop = *GetLoop(0);
    loop.SetOutput(3.0f);
    // The period loaded at the apply had 0 %; from here each window starts
    // with the tick that loads a period.
    EXPECT_EQ(OnTicks(0, 5999), 0);
    // 180 ticks are below the minimum: nothing, carried.
    EXPECT_EQ(OnTicks(0, 6000), 0);
    EXPECT_EQ(g_pulseOutputStates[0].remainder, 180);
    // With the carry 360 ticks: sent.
    EXPECT_EQ(OnTicks(0, 6000), 360);
    EXPECT_EQ(g_pulseOutputStates[0].remainder, 0);
    EXPECT_EQ(OnTicks(0, 6000), 0);
    EXPECT_EQ(OnTicks(0, 6000), 360);
}

TEST_F(PulseOutputTest, PulseWidthOutputAtFullAndHalfDuty) {
    PwmLoop(0, 360.0f, 0, 100);
    Apply();
    CBaseControl& loop = *GetLoop(0);
    loop.SetOutput(100.0f);
    OnTicks(0, 1000);
    EXPECT_EQ(OnTicks(0, 1000), 1000);  // always on
    loop.SetOutput(50.0f);
    EXPECT_EQ(OnTicks(0, 1000), 1000);  // 999 of the full period, then the new one loads on
    EXPECT_EQ(OnTicks(0, 1000), 500);
    // Reverse output kind: the output goes out as 100 - output.
    g_mainLoopConfigs[0].flags = static_cast<uint8_t>((g_mainLoopConfigs[0].flags & ~0x60) | (LoopConfig::kReverse << 5));
    loop.SetOutput(20.0f);
    OnTicks(0, 1000);
    EXPECT_EQ(OnTicks(0, 1000), 800);
}

TEST_F(PulseOutputTest, MaximumPulseLimitsAndCarriesTheRest) {
    PwmLoop(0, 360.0f, 10, 40);  // min 100, max 400 ticks of 1000
    Apply();
    GetLoop(0)->SetOutput(60.0f);  // 600 ticks
    OnTicks(0, 1000);  // its last tick loads 400 and carries 200
    EXPECT_EQ(OnTicks(0, 1000), 400);
    EXPECT_EQ(g_pulseOutputStates[0].remainder, 400);  // 600 + 200 > max: 400 more carried
    EXPECT_EQ(OnTicks(0, 1000), 400);
    EXPECT_EQ(g_pulseOutputStates[0].remainder, 0);  // 600 + 400 fills the period
    EXPECT_EQ(OnTicks(0, 1000), 1000);
    EXPECT_EQ(g_pulseOutputStates[0].remainder, 200);
}

TEST_F(PulseOutputTest, StepPulseEndsItsRelayAtTheEndPosition) {
    // A step controller with valve feedback on channel 5 and limits 0-100 %.
    LoopConfig& c = PwmLoop(0, 360.0f, 1, 100);
    c.flags = 0x10 | 0x04;  // step controller
    c.lessOutput = 2;
    c.travelTime = 10;
    c.positionChannel = 6;
    Apply();
    CBaseControl& loop = *GetLoop(0);
    ASSERT_TRUE(loop.IsStepController());
    StorePlantValue(CChannelRef(0, 5), 90.0f);
    StartStepPulse(0, 20.0f);  // 200 ticks toward the upper end
    EXPECT_EQ(OnTicks(0, 50), 50);
    StorePlantValue(CChannelRef(0, 5), 100.0f);
    EXPECT_TRUE(loop.IsValveAtUpperEnd());
    EXPECT_EQ(OnTicks(0, 50), 0);
    EXPECT_EQ(g_pulseOutputStates[0].state, kPulseStep);  // the pulse time runs on
    EXPECT_EQ(g_pulseOutputStates[0].countdown, 100u);
}

TEST_F(PulseOutputTest, StepPulseLongerThanTheMaximum) {
    LoopConfig& c = PwmLoop(0, 360.0f, 1, 20);  // max 200 ticks
    c.flags = 0x10 | 0x04;
    c.lessOutput = 2;
    c.travelTime = 10;
    Apply();
    StartStepPulse(0, 50.0f);  // 500 ticks: 200, 200, then a last piece of 100
    EXPECT_EQ(g_pulseOutputStates[0].onTime, 200u);
    EXPECT_EQ(g_pulseOutputStates[0].remainder, 300);
    EXPECT_EQ(OnTicks(0, 1000), 200);  // 199, and the tick that loads the next piece
    EXPECT_EQ(OnTicks(0, 1000), 200);
    // The last piece ends its period with it.
    EXPECT_EQ(g_pulseOutputStates[0].countdown, 100u);
    EXPECT_EQ(g_pulseOutputStates[0].onTime, 100u);
    EXPECT_EQ(g_pulseOutputStates[0].remainder, 0);
}

TEST_F(PulseOutputTest, MaximumPulseOfZeroStillEnds) {
    LoopConfig& c = PwmLoop(0, 360.0f, 1, 0);
    c.flags = 0x10 | 0x04;
    c.lessOutput = 2;
    c.travelTime = 10;
    Apply();
    StartStepPulse(0, 5.0f);
    OnTicks(0, 100);
    EXPECT_EQ(g_pulseOutputStates[0].state, kPulseIdle);
}

TEST_F(PulseOutputTest, TimedPulse) {
    PwmLoop(0, 360.0f, 0, 100);
    Apply();
    StopPulse(2);
    InitPulseState(2, 0, kPulseRoleSingle);
    StartTimedPulse(2, 30);
    EXPECT_EQ(OnTicks(2, 40), 29);
    EXPECT_EQ(g_pulseOutputStates[2].state, kPulseIdle);
    StartTimedPulse(2, 0);  // nothing to send, nothing to wrap
    EXPECT_EQ(OnTicks(2, 5), 0);
}

TEST_F(PulseOutputTest, ModuleOutputBytes) {
    Apply();
    for (unsigned o = 0; o < 15; ++o) GetOutput(o)->SetRelayEnergised(false);
    GetOutput(0)->SetRelayEnergised(true);
    GetOutput(6)->SetRelayEnergised(true);  // slot 1, entry 1
    g_hardwareWorkingCopy.slotTypes[0] = 1;
    g_hardwareWorkingCopy.slotTypes[1] = 2;
    uint8_t bytes[4];
    ASSERT_EQ(BuildModuleOutputBytes(0, bytes), 1u);
    // 255, 4, 3, 2, 1, 0, 255, 255 from bit 7 down.
    EXPECT_EQ(bytes[0], 0x87);
    ASSERT_EQ(BuildModuleOutputBytes(1, bytes), 2u);
    // 128-131 are outputs 5-8 inverted, 8 output 13: byte 0 = 1 0 1 1 0 1 1 1.
    EXPECT_EQ(bytes[0], 0xB7);
    EXPECT_EQ(bytes[1], 0xF7);
    EXPECT_EQ(BuildModuleOutputBytes(3, bytes), 0u);  // the current-output module
    EXPECT_EQ(BuildModuleOutputBytes(4, bytes), 0u);
}

TEST_F(PulseOutputTest, ModuleCheckRestoresTheConfiguredSlots) {
    Apply();
    ClearJournal();
    g_hardwareWorkingCopy.slotTypes[3] = 0;
    for (int i = 0; i < 101; ++i) StepPulseOutputs();
    EXPECT_EQ(g_hardwareWorkingCopy.slotTypes[3], 4);
    EventRecord r{};
    ASSERT_TRUE(GetEventRecord(0, r));
    EXPECT_EQ(r.type, 11u);
    EXPECT_EQ(r.code, 8u);
}

// ---------------------------------------------------------------------------
// Current outputs

TEST_F(PulseOutputTest, CurrentOutputFollowsAChannel) {
    g_inputConfigs[1].rangeLow = 20.0f;
    g_inputConfigs[1].rangeHigh = 120.0f;
    g_analogOutputSources[0] = 2;  // channel 1
    Apply();
    AnalogOutput& out = g_analogOutputs[0];
    EXPECT_TRUE(out.HasSource());
    struct Case {
        float value, current;
    } cases[] = {{10.0f, 4.0f}, {20.0f, 4.0f}, {70.0f, 12.0f}, {120.0f, 20.0f}, {500.0f, 20.0f}};
    for (const Case& c : cases) {
        StorePlantValue(CChannelRef(0, 1), c.value);
        UpdateAnalogOutputs();
        EXPECT_NEAR(out.GetCurrent(), c.current, 1e-5) << c.value;
    }
}

TEST_F(PulseOutputTest, CurrentOutputSources) {
    g_discreteConfigs[0].flags = 0x20;
    struct Case {
        uint16_t code;
        bool source;
    } cases[] = {
        {0, false},
        {49, false},      // channel 48: a discrete input
        {1, true},        // channel 0
        {189, true},      // evaluated channel 188, always accepted
        {2000, false},    // no such channel
        {0xF003, true},   // loop 3
    };
    for (const Case& c : cases) {
        g_analogOutputSources[1] = c.code;
        Apply();
        EXPECT_EQ(g_analogOutputs[1].HasSource(), c.source) << c.code;
        if (!c.source) {
            EXPECT_EQ(g_analogOutputs[1].GetCurrent(), 4.0f) << c.code;
        }
    }
}

TEST_F(PulseOutputTest, LoopCurrentWithCorrections) {
    struct Case {
        uint8_t span, zero;
        float output, current;
    } cases[] = {
        {99, 99, 50.0f, 12.0f},
        {99, 99, 0.0f, 4.0f},
        {99, 99, 100.0f, 20.0f},
        {199, 99, 50.0f, 12.4f},     // span 1.05
        {99, 0, 0.0f, 3.208f},       // zero -0.792 mA
        {255, 255, 100.0f, 22.0f},   // limited
    };
    for (const Case& c : cases) {
        LoopConfig& l = PwmLoop(0, 360.0f, 0, 100);
        l.flags = 0x10 | (LoopConfig::kDirect << 5);  // analog: current output 1
        l.outputSpan = c.span;
        l.outputZero = c.zero;
        Apply();
        ASSERT_TRUE(g_analogOutputs[0].HasLoopSource());
        GetLoop(0)->SetOutput(c.output);
        UpdateAnalogOutputs();
        EXPECT_NEAR(g_analogOutputs[0].GetCurrent(), c.current, 1e-4) << int(c.span) << " " << int(c.zero);
    }
}

TEST_F(PulseOutputTest, PresenceAndFrame) {
    struct Case {
        uint8_t board2, slot3;
        bool present[16];
        uint8_t extension, module;
    } cases[] = {
        {0, 0, {}, 255, 255},
        {81, 0, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0}, 81, 255},
        {82, 4, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 82, 3},
    };
    for (const Case& c : cases) {
        g_hardwareWorkingCopy.boardCodes[2] = c.board2;
        g_hardwareWorkingCopy.slotTypes[3] = c.slot3;
        for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(IsAnalogOutputPresent(i), c.present[i]) << int(c.board2) << " " << i;
        EXPECT_FALSE(IsAnalogOutputPresent(16));
        EXPECT_EQ(FindAnalogOutputModule(true), c.extension);
        EXPECT_EQ(FindAnalogOutputModule(false), c.module);
    }
    g_analogOutputSources[0] = 1;
    Apply();
    StorePlantValue(CChannelRef(0, 0), 50.0f);
    UpdateAnalogOutputs();
    uint8_t frame[kCurrentOutputFrameSize];
    BuildAnalogOutputFrame(frame);
    EXPECT_EQ(frame[0], 0x96);
    float first, second;
    std::memcpy(&first, frame + 1, 4);
    std::memcpy(&second, frame + 5, 4);
    EXPECT_EQ(first, 12.0f);
    EXPECT_EQ(second, 4.0f);  // no source
}

}  // namespace
