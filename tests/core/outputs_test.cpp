/*
 * Checks how output objects are built from the global configuration records, how they keep or lose
 * state across rebuilds, and how channel numbers map to mask bits and in-use answers. The fixture
 * zeroes the records, sets the clock and rebuilds the objects; a test then edits records and
 * rebuilds again, because an edited record shapes an object only when it is rebuilt.
 * RebuildOutputs(true) acts as a start-up and RebuildOutputs(false) as a change of configuration
 * during operation. The records, clock, journal and pulse states are globals, so the order of
 * edits, clock changes and rebuilds matters.
 */
#include "core/outputs.h"

#include <gtest/gtest.h>

#include "core/clocks.h"
#include "core/event_journal.h"
#include "core/event_timers.h"
#include "core/input_channels.h"
#include "core/output_pass.h"
#include "core/pulse_outputs.h"
#include "tests/support/controller_state.h"
#include "tests/support/test_clock_guard.h"

namespace {

// All records zero, objects rebuilt from them.
class OutputsTest : public ::testing::Test {
protected:
    // The records are cleared first because both rebuilds read them. The clock is set before the
    // rebuilds, since a latched output can take its switch-on time from it at start-up.
    void SetUp() override {
        ClearConfigRecords();
        g_clockStatus |= 1u;
        g_now.Set(2026, 2, 2, 9, 0, 0, 0, true);
        RebuildChannelObjects(true);
        RebuildOutputs(true);
    }

    // Returns a reference into the live record, so a test can go on editing it and see what the
    // code under test writes back. Everything except type and options is reset to zero. The index
    // is not checked and must be below 135.
    static OutputConfig& Configure(unsigned n, uint8_t type) {
        OutputConfig& c = g_outputConfigs[n];
        c = OutputConfig{};
        c.typeBits = type;
        c.options = 0x02;  // in use
        return c;
    }

    // As a member it is constructed before SetUp and destroyed after the test body, so it spans
    // every change a test makes to g_now.
    TestClockGuard clock_;
};

TEST(OutputMaskBits, FollowTheSourceNumbering) {
    struct Case {
        int channel;
        int bit;
        int width;
    };
    // Mostly the first and last channel of each run. Channels 0-7 take four bits each, so channel
    // 7 starts at 7 * 4 = 28. Companion 8 + k has the single bit 4k + 1, inside the slot of
    // channel k: channel 15 gives 4 * 7 + 1 = 29. Numbers outside 0-484 give bit -1 and width 0.
    const Case cases[] = {
        {0, 0, 4},       {7, 28, 4},       {8, 1, 1},         {15, 29, 1},      // group 0 and its companions
        {16, 32, 4},     {47, 93, 1},      {48, 96, 1},       {55, 103, 1},     // group 3
        {56, 104, 4},    {63, 132, 4},     {64, 105, 1},      {67, 117, 1},     // group 4
        {68, 136, 4},    {115, 245, 1},    {116, 264, 1},     {187, 335, 1},    // groups 8-14
        {188, 336, 4},   {211, 428, 4},    {212, 432, 4},     {339, 940, 4},    // evaluated, network
        {340, 944, 1},   {474, 1078, 1},   {475, 1079, 1},    {484, 1088, 1},   // outputs, timers
        {485, -1, 0},    {-1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(GetChannelMaskBit(c.channel), c.bit);
        EXPECT_EQ(GetChannelMaskWidth(c.channel), c.width);
    }
}

TEST_F(OutputsTest, EachTypeBuildsItsClass) {
    struct Case {
        uint8_t type;
        bool signal, discrete, block, enable, pwm;
    };
    // Exactly one predicate holds per type; types 3, 5, 6 and 7 all count as enable outputs.
    const Case cases[] = {
        {0, true, false, false, false, false}, {1, false, true, false, false, false},
        {2, false, false, true, false, false}, {3, false, false, false, true, false},
        {4, false, false, false, false, true}, {5, false, false, false, true, false},
        {6, false, false, false, true, false}, {7, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        Configure(30, c.type);
        RebuildOutputs(false);
        const COutput* o = GetOutput(30);
        // A fatal assertion, because the lines below dereference the pointer.
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->IsSignal(), c.signal);
        EXPECT_EQ(o->IsDiscrete(), c.discrete);
        EXPECT_EQ(o->IsBlock(), c.block);
        EXPECT_EQ(o->IsEnable(), c.enable);
        EXPECT_EQ(o->IsPWM(), c.pwm);
    }
    // Outputs are numbered 0 to 134, so 135 is the first index past the end.
    EXPECT_EQ(GetOutput(135), nullptr);
    EXPECT_EQ(GetOutputConfig(135), nullptr);
}

TEST_F(OutputsTest, RebuildKeepsTheStateOfAnUnchangedClass) {
    Configure(20, OutputConfig::kSignal);
    Configure(21, OutputConfig::kSignal);
    Configure(3, OutputConfig::kPwm);
    RebuildOutputs(true);
    for (unsigned n : {20u, 21u, 3u}) {
        GetOutput(n)->SetStatus(kOutputOn | kOutputAcknowledged);
        GetOutput(n)->SetLogicResult(7, true);
    }
    // Set after the first rebuild, so that the stopped state seen later must come from the second
    // one.
    g_pulseOutputStates[3].state = kPulseWidth;

    // Output 21 becomes discrete: a new object, started afresh.
    Configure(21, OutputConfig::kDiscrete);
    // Kept to compare addresses: an unchanged type must keep the very same object, not an equal
    // copy.
    const COutput* before = GetOutput(20);
    RebuildOutputs(false);
    EXPECT_EQ(GetOutput(20), before);
    EXPECT_EQ(GetOutput(20)->GetStatus(), kOutputOn | kOutputAcknowledged);
    EXPECT_TRUE(GetOutput(20)->GetLogicResult(7));
    EXPECT_TRUE(GetOutput(21)->IsDiscrete());
    EXPECT_EQ(GetOutput(21)->GetStatus(), 0u);
    EXPECT_FALSE(GetOutput(21)->GetLogicResult(7));
    // A pulse-width output always starts afresh, its generator stopped.
    EXPECT_EQ(GetOutput(3)->GetStatus(), 0u);
    EXPECT_EQ(g_pulseOutputStates[3].state, kPulseStopped);

    // A start-up initialises everything, results included.
    RebuildOutputs(true);
    EXPECT_EQ(GetOutput(20)->GetStatus(), 0u);
    EXPECT_FALSE(GetOutput(20)->GetLogicResult(7));
}

TEST_F(OutputsTest, LatchedBlockingOutputComesBackOnWithItsLastSwitchOnTime) {
    OutputConfig& c = Configure(40, OutputConfig::kBlock);
    c.flags = 0x01 | 0x02 | 0x40;  // latch set, latching, relay inverted
    c.options |= 0x01;              // not an alarm
    // The clock is moved back so that the journal entries carry 08:15:30, then forward to 09:00
    // for the restart. The two times differ so the test can tell which one the output took.
    g_now.Set(2026, 2, 2, 8, 15, 30, 0, true);
    CEventJournal::LogEvent(3, 0x0030, 40);
    CEventJournal::LogEvent(3, 0xFFFF, 41);  // another output's switch-on
    g_now.Set(2026, 2, 2, 9, 0, 0, 0, true);

    RebuildOutputs(true);
    const COutput* o = GetOutput(40);
    // The last two flags come from the record: options bit 0x01 gives kOutputNotAlarm and flags
    // bit 0x40 gives kOutputInverted.
    EXPECT_EQ(o->GetStatus(), 0xD0Eu | kOutputNotAlarm | kOutputInverted);
    EXPECT_TRUE(o->IsOn());
    EXPECT_TRUE(o->IsBlocked());
    EXPECT_EQ(o->GetSwitchTime().GetHour(), 8);
    EXPECT_EQ(o->GetSwitchTime().GetMinute(), 15);
    EXPECT_EQ(o->GetSwitchTime().GetSecond(), 30);

    // Without journalling the time is that of the restart.
    c.flags |= 0x80;
    // The 08:15:30 entry was logged earlier, yet the output now takes 09:00 from g_now.
    RebuildOutputs(true);
    EXPECT_TRUE(GetOutput(40)->IsBlocked());
    EXPECT_EQ(GetOutput(40)->GetSwitchTime().GetHour(), 9);

    // Without the latch bit it starts off.
    c.flags &= static_cast<uint8_t>(~0x01);
    RebuildOutputs(true);
    EXPECT_EQ(GetOutput(40)->GetStatus(), 0u);
}

TEST_F(OutputsTest, ReleaseClearsTheLatchAndSwitchesOff) {
    OutputConfig& c = Configure(40, OutputConfig::kBlock);
    c.flags = 0x03;
    RebuildOutputs(true);
    ASSERT_TRUE(GetOutput(40)->IsBlocked());
    ReleaseBlockedOutput(40);
    // Read through the reference to the live record, so this shows that the release cleared the
    // stored latch and not just the object's state.
    EXPECT_FALSE(c.IsLatchSet());
    EXPECT_FALSE(GetOutput(40)->IsOn());
    EXPECT_TRUE(IsOutputEvaluationRequested());
    EventRecord r{};
    // Fatal on failure, since the checks below need a filled record.
    ASSERT_TRUE(GetEventRecord(0, r));
    EXPECT_EQ(r.type, 4u);
    EXPECT_EQ(r.object, 40);
}

// Object numbers are a base plus an index: discrete channels start at 48, outputs at 340 and
// timers at 475. Output 5 is therefore 345 and timer 2 is 477. Each used object is paired with an
// unused neighbour, and numbers outside the range count as not in use.
TEST_F(OutputsTest, ObjectsNotInUse) {
    g_discreteConfigs[0].flags = 0x20;  // channel 48 enabled
    g_eventTimerConfigs[2].flags = 0x80;
    Configure(5, OutputConfig::kSignal);
    RebuildChannelObjects(true);
    EXPECT_FALSE(IsObjectNotInUse(48));
    EXPECT_TRUE(IsObjectNotInUse(49));
    EXPECT_FALSE(IsObjectNotInUse(345));
    EXPECT_TRUE(IsObjectNotInUse(346));
    // Takes the output's own index, 6, not its object number 346.
    EXPECT_TRUE(COutput::IsConfigDisabled(6));
    EXPECT_FALSE(IsObjectNotInUse(477));
    EXPECT_TRUE(IsObjectNotInUse(478));
    EXPECT_TRUE(IsObjectNotInUse(485));
    EXPECT_TRUE(IsObjectNotInUse(-1));
}

TEST(OutputConfigReaders, JumpKindAndDurations) {
    OutputConfig c{};
    // 0x2B is 43 = 5 * 8 + 3: the low three bits hold the kind and the bits above them the index.
    c.displayJump = 0x2B;  // kind 3, index 5
    c.onDelay = 4;
    c.onTimeLimit = 3;
    c.flags = 0x20;        // on-time limit in 5 s units
    EXPECT_EQ(GetOutputJumpKind(c), 3);
    EXPECT_EQ(c.GetJumpIndex(), 5);
    EXPECT_EQ(GetOnDelayPasses(c), 4);
    // 3 units of 5 s make 15 s, and 150 passes for that means ten passes per second. The on-delay
    // above is already counted in passes.
    EXPECT_EQ(GetOnTimeLimitPasses(c), 150);
    // displayJump still holds 0x2B, so the zero kind comes from the option bit alone.
    c.options = 0x01;      // not an alarm: no jump
    EXPECT_EQ(GetOutputJumpKind(c), 0);
}

}  // namespace
