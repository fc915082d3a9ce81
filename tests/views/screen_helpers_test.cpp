// Helpers of the cell screens: stepping a settable calculated channel, the
// output cell letters, colours and state codes, the hand-switched outputs,
// the program clocks and the state cache.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/cycle_programs.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/outputs.h"
#include "core/status_bytes.h"
#include "tests/support/settable_eval.h"
#include "views/screen_helpers.h"

namespace {

constexpr int kChannel = 190;  // evaluated channel 2

// Puts a value source the cases can force on evaluated channel 2. The evaluated channels begin at
// flat index 188, so channel 190 uses record 190 - 188 = 2.
class CalculatedStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The range is far wider than the finite values forced below, so a range limit plays no
        // part in the expected results.
        g_evalConfigs[kChannel - 188].rangeLow = -1e6f;
        g_evalConfigs[kChannel - 188].rangeHigh = 1e6f;
        eval_ = &SettableEval::Install(kChannel - 188);
    }
    double Value() const { return eval_->GetValue(CChannelRef::FromFlatIndex(kChannel)); }

    SettableEval* eval_ = nullptr;
};

struct StepCase {
    double value;
    // Must be positive: the test uses it both as the expected change and, divided by 1000, as the
    // tolerance.
    double step;
};

class CalculatedStepSizeTest : public CalculatedStepTest, public ::testing::WithParamInterface<StepCase> {};

// Key code 1 steps up and 2 steps down. Both calls pass false for a held key, so each moves the
// value by a single finest step.
TEST_P(CalculatedStepSizeTest, TheStepFollowsTheDecadeOfTheValue) {
    const StepCase c = GetParam();
    eval_->Force(c.value);
    StepCalculatedValue(kChannel, 1, false, 5);
    EXPECT_NEAR(Value(), c.value + c.step, c.step * 1e-3);
    // The value is forced again because the step up has already moved it. Without this, 12.3 would
    // go to 12.31 and back to 12.3 instead of down to 12.29.
    eval_->Force(c.value);
    StepCalculatedValue(kChannel, 2, false, 5);
    EXPECT_NEAR(Value(), c.value - c.step, c.step * 1e-3);
}

// The bound of a decade belongs to the finer step: 10.0 moves by 0.001 but 10.5 by 0.01. The sign
// does not matter, as -37.5 steps like 37.5.
INSTANTIATE_TEST_SUITE_P(Values, CalculatedStepSizeTest,
                         ::testing::Values(StepCase{0.5, 0.001}, StepCase{12.3, 0.01}, StepCase{37.5, 0.01},
                                           StepCase{900.0, 0.1}, StepCase{-37.5, 0.01}, StepCase{10.0, 0.001},
                                           StepCase{10.5, 0.01}));

TEST_F(CalculatedStepTest, AHeldKeyGrowsTheStepAndANewDirectionStartsOver) {
    eval_->Force(37.5);
    std::vector<uint32_t> multipliers;
    StepCalculatedValue(kChannel, 1, false, 5);
    multipliers.push_back(g_calculatedStep.multiplier);
    for (int i = 0; i < 15; ++i) {
        StepCalculatedValue(kChannel, 1, true, 5);
        multipliers.push_back(g_calculatedStep.multiplier);
    }
    // One fresh press gives 1, then 15 repeats follow. Growth is by 1 up to 10, jumps to 20 and
    // goes on by 2. The sum is 55 + 150 = 205 steps of 0.01, so 37.5 ends at 39.55.
    const std::vector<uint32_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 22, 24, 26, 28, 30};
    EXPECT_EQ(multipliers, expected);
    // 37.5 + 0.01 x (1 + ... + 10 + 20 + ... + 30)
    EXPECT_NEAR(Value(), 37.5 + 0.01 * (55 + 150), 1e-3);

    // The multiplier stops growing from 1000 on.
    for (int i = 0; i < 200; ++i) StepCalculatedValue(kChannel, 1, true, 5);
    // The last growth starts below 1000 and overshoots it, so the multiplier rests at 1069 and not
    // at 1000 itself.
    EXPECT_EQ(g_calculatedStep.multiplier, 1069u);

    // The other direction starts again at the finest step of the value.
    eval_->Force(37.5);
    // The key is still reported as held, so the change of direction alone must reset the
    // multiplier.
    StepCalculatedValue(kChannel, 2, true, 5);
    EXPECT_EQ(g_calculatedStep.multiplier, 1u);
    EXPECT_NEAR(Value(), 37.49, 1e-4);
}

TEST_F(CalculatedStepTest, AValueThatIsNotFiniteIsLeftAlone) {
    eval_->Force(std::numeric_limits<double>::infinity());
    StepCalculatedValue(kChannel, 1, false, 5);
    EXPECT_TRUE(std::isinf(Value()));
    eval_->Force(std::numeric_limits<double>::quiet_NaN());
    // NaN compares unequal even to itself, so the result is checked with isnan and not against the
    // forced value.
    StepCalculatedValue(kChannel, 2, false, 5);
    EXPECT_TRUE(std::isnan(Value()));
}

// 187 and 212 are the neighbours of the evaluated channels 188-211. Taken as record numbers they
// would give -1 and 24, so the calls have to return before any table is indexed.
TEST(CalculatedChannelTest, OnlyCalculatedChannelsAreStepped) {
    EXPECT_FALSE(IsSettableCalculatedChannel(0));
    EXPECT_FALSE(IsSettableCalculatedChannel(212));
    // Nothing to step and nothing touched outside the evaluated channels.
    StepCalculatedValue(187, 1, false, 5);
    StepCalculatedValue(212, 1, false, 5);
}

// --- Output cells ----------------------------------------------------------------

struct OutputKindCase {
    const char* name;
    // Also the index into the outputs array of the test, whose order must therefore follow the
    // type numbers 0 to 4.
    int kind;  // OutputConfig type
    uint32_t status;
    uint8_t letter;
    unsigned colour;  // value background on a cell of colour 46
};

class OutputCellTest : public ::testing::TestWithParam<OutputKindCase> {};

TEST_P(OutputCellTest, LetterAndColourByKindAndState) {
    const OutputKindCase& c = GetParam();
    CSigOutput sig;
    CDscOutput dsc;
    CBlockOutput block;
    CEnableOutput enable;
    CPWMOutput pwm;
    COutput* outputs[] = {&sig, &dsc, &block, &enable, &pwm};
    COutput& o = *outputs[c.kind];
    o.SetStatus(c.status);
    EXPECT_EQ(GetOutputTypeLetter(o), c.letter);
    EXPECT_EQ(GetOutputCellColour(o, kCellOperable), c.colour);
}

// An output that is off keeps the colour passed in, and so does one marked as no alarm. Blocking
// changes the letter from 0x80 to 0x88 but not the colour, while enable and pulse-width outputs
// share a letter and differ in colour. The names become part of the test names, so they must be
// unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OutputCellTest,
    ::testing::Values(OutputKindCase{"SignalOff", 0, 0, 0x43, kCellOperable},
                      OutputKindCase{"SignalOn", 0, kOutputOn, 0x43, kCellWarning},
                      OutputKindCase{"SignalOnNotAnAlarm", 0, kOutputOn | kOutputNotAlarm, 0x43, kCellOperable},
                      // An output held off by its time limit is not on.
                      OutputKindCase{"SignalTimedOut", 0, kOutputOn | kOutputTimeLimitReached, 0x43, kCellOperable},
                      OutputKindCase{"DiscreteOn", 1, kOutputOn, 0x82, kCellWarning},
                      OutputKindCase{"BlockingOn", 2, kOutputOn, 0x80, kCellAlarm},
                      OutputKindCase{"Blocked", 2, kOutputOn | kOutputBlocked, 0x88, kCellAlarm},
                      OutputKindCase{"EnableOn", 3, kOutputOn, 0x50, kCellEnableAlarm},
                      OutputKindCase{"PulseWidthOn", 4, kOutputOn, 0x50, kCellWarning}),
    [](const ::testing::TestParamInfo<OutputKindCase>& info) { return std::string(info.param.name); });

class OutputTableTest : public ::testing::Test {
protected:
    // Clears the whole record first, since the table is global and could carry conditions over
    // from another case. Callers add their settings through the returned reference before
    // RebuildOutputs.
    static OutputConfig& Discrete(int n) {
        OutputConfig& c = g_outputConfigs[n];
        std::memset(&c, 0, sizeof c);
        c.typeBits = OutputConfig::kDiscrete;
        c.options = 0x02;  // in use
        return c;
    }
};

TEST_F(OutputTableTest, StateCodes) {
    Discrete(5);
    RebuildOutputs(false);
    COutput* o = GetOutput(5);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(GetOutputStateCode(5), 0x00);
    o->SetStatusBits(kOutputOn);
    EXPECT_EQ(GetOutputStateCode(5), 0xFF);
    // The outputs are not rebuilt here and the object is still on, so the code has to come from
    // the current record before the object's state counts.
    g_outputConfigs[5].options = 0;  // not in use wins
    EXPECT_EQ(GetOutputStateCode(5), 0x49);
    EXPECT_EQ(GetOutputStateCode(135), 0x49);
    EXPECT_EQ(GetOutputStateCode(100000), 0x49);
}

// Each record differs from the plain discrete output 1 in one respect. A mask condition counts
// only when both masks have a bit, and a logic condition only when entry 49, the last, is filled.
TEST_F(OutputTableTest, HandSwitchedOutputsAreDiscreteWithoutASwitchOnCondition) {
    Discrete(1);  // no condition at all
    Discrete(2).onMasks[0].Set(3);  // one mask empty: still none
    OutputConfig& both = Discrete(3);
    both.onMasks[0].Set(3);
    both.onMasks[1].Set(3);
    OutputConfig& logicEmpty = Discrete(4);
    logicEmpty.flags = 0x04;  // on-logic
    logicEmpty.SetLogicEntry(false, 0, LogicEntry{0, 1, 0});  // the result is the last entry only
    OutputConfig& logic = Discrete(5);
    logic.flags = 0x04;
    logic.SetLogicEntry(false, 49, LogicEntry{0, 0, 1});
    OutputConfig& signal = Discrete(6);
    // Output 6 has no switch-on condition either, so its type alone rules it out.
    signal.typeBits = OutputConfig::kSignal;
    RebuildOutputs(false);

    EXPECT_TRUE(IsHandSwitchedOutput(1));
    EXPECT_TRUE(IsHandSwitchedOutput(2));
    EXPECT_FALSE(IsHandSwitchedOutput(3));
    EXPECT_TRUE(IsHandSwitchedOutput(4));
    EXPECT_FALSE(IsHandSwitchedOutput(5));
    EXPECT_FALSE(IsHandSwitchedOutput(6));
    EXPECT_FALSE(IsHandSwitchedOutput(135));
}

TEST_F(OutputTableTest, TheToggleRequestsTheOtherStateAndAnOutputPass) {
    Discrete(7);
    RebuildOutputs(false);
    COutput* o = GetOutput(7);
    // Cleared so that bit 0x10, the request for an output pass, can only come from the toggle.
    g_runStatus = 0;
    RequestOutputToggle(7);
    EXPECT_TRUE(o->TestStatus(kOutputSwitchOnRequest));
    EXPECT_FALSE(o->TestStatus(kOutputSwitchOffRequest));
    EXPECT_EQ(g_runStatus & 0x10, 0x10);
    o->SetStatus(kOutputOn);
    RequestOutputToggle(7);
    EXPECT_TRUE(o->TestStatus(kOutputSwitchOffRequest));
    RequestOutputToggle(135);  // no such output: nothing happens
}

// --- Program clocks ----------------------------------------------------------------

struct RoundCase {
    ProgramTime time;
    ProgramTime rounded;
};

class ProgramClockRoundTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(ProgramClockRoundTest, ClocksShowTheNextWholeSecond) {
    const RoundCase& c = GetParam();
    const ProgramTime r = c.time.RoundedUp();
    EXPECT_EQ(r.hours, c.rounded.hours);
    EXPECT_EQ(r.minutes, c.rounded.minutes);
    EXPECT_EQ(r.seconds, c.rounded.seconds);
    EXPECT_EQ(r.tenths, 0);
}

INSTANTIATE_TEST_SUITE_P(Times, ProgramClockRoundTest,
                         ::testing::Values(RoundCase{{1, 2, 3, 1}, {1, 2, 4, 0}}, RoundCase{{23, 59, 59, 5}, {0, 0, 0, 0}},
                                           RoundCase{{0, 0, 5, 0}, {0, 0, 5, 0}}, RoundCase{{0, 59, 59, 9}, {1, 0, 0, 0}},
                                           // A tenths field no tick would make still ends.
                                           RoundCase{{0, 0, 1, 200}, {0, 0, 2, 0}}));

TEST(ProgramClockTest, TheRunClockStandsWhilePausedAndThePauseClockCounts) {
    CCycleControl control;
    EXPECT_EQ(control.GetCurrentProgram(), 12);  // before the first switch
    control.SwitchTo(40);                         // no such program: the idle one
    EXPECT_EQ(control.GetCurrentProgram(), 0);
    EXPECT_FALSE(control.IsRunning());
    // A tick is a tenth of a second. The run clock counts even for the idle program, which does
    // not report itself as running.
    for (int i = 0; i < 25; ++i) control.TickClocks();
    control.Pause();
    for (int i = 0; i < 7; ++i) control.TickClocks();
    EXPECT_TRUE(control.IsPaused());
    EXPECT_EQ(control.GetRunTimeRounded().seconds, 3);  // 2.5 s
    EXPECT_EQ(control.GetPauseTimeRounded().seconds, 1);  // 0.7 s
    control.Resume();
    control.TickClocks();
    // The one tick after Resume takes the run clock from 2.5 to 2.6 s, while the pause clock keeps
    // its 0.7 s.
    EXPECT_EQ(control.GetRunTime().tenths, 6);
    EXPECT_EQ(control.GetPauseTime().tenths, 7);
}

// Works on the global control because IsProgramPauseShown takes no argument. The same pause is
// hidden with 0x08 and shown with 0x18, and with both bits still set it disappears once the
// program resumes.
TEST(ProgramClockTest, ThePauseClockShowsOnlyWhenPausingIsAllowed) {
    g_cycleControl.SwitchTo(0);
    g_cycleControl.Pause();
    g_commonConfig.modeFlags = 0x08;  // pausing needs both bits
    EXPECT_FALSE(IsProgramPauseShown());
    g_commonConfig.modeFlags = 0x18;
    EXPECT_TRUE(IsProgramPauseShown());
    g_cycleControl.Resume();
    EXPECT_FALSE(IsProgramPauseShown());
}

// --- State cache ------------------------------------------------------------------

TEST(StateCacheTest, EachHalfHasItsOwnBytesAndOutsideIndexesHitNone) {
    // Row 0 of the cache is the upper half and row 1 the lower; passing true selects row 1.
    uint8_t upperBefore = g_itemStateCache[0][7];
    GetStateCacheByte(true, 7) = 0xAB;
    EXPECT_EQ(g_itemStateCache[1][7], 0xAB);
    EXPECT_EQ(g_itemStateCache[0][7], upperBefore);
    // Both halves are copied because a bad index could land in the other one: kStateCacheSize in
    // row 0 would be the first byte of row 1.
    uint8_t before[2][kStateCacheSize];
    std::memcpy(before, g_itemStateCache, sizeof before);
    // The function returns a reference, so an index outside the cache must still yield a byte that
    // can be written, one that lies outside both halves.
    GetStateCacheByte(false, -1) = 1;
    GetStateCacheByte(false, kStateCacheSize) = 1;
    GetStateCacheByte(true, 100000) = 1;
    EXPECT_EQ(std::memcmp(before, g_itemStateCache, sizeof before), 0);
}

}  // namespace
