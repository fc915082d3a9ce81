// The cycle programs on the running device: steps acting on outputs,
// channels and loops at their seconds, successors, output triggers, pause,
// the journal, the weekly schedule, and records that are out of range.
#include "core/cycle_programs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>

#include "core/control_loops.h"
#include "core/event_journal.h"
#include "core/journal_events.h"
#include "core/input_channels.h"
#include "core/outputs.h"
#include "tests/support/cycle_time.h"
#include "tests/support/demo_device.h"
#include "tests/support/journal_cursor.h"

namespace {

// The demo's hand-switched discrete outputs, its loop that takes the cycle
// program as setpoint source (PV channel 18) and the channel whose high
// alarm drives output 8.
constexpr unsigned kOutA = 16;
constexpr unsigned kOutB = 17;
constexpr unsigned kLoop = 6;
constexpr int kLoopPv = 18;
constexpr int kAlarmChannel = 17;
constexpr unsigned kAlarmOutput = 8;

constexpr uint16_t OutputObject(unsigned n) { return static_cast<uint16_t>(kCycleFirstOutputObject + n); }
constexpr uint16_t LoopObject(unsigned n) { return static_cast<uint16_t>(kCycleFirstLoopObject + n); }
constexpr uint16_t ChannelObject(int flat) { return static_cast<uint16_t>(flat + 1); }

struct Step {
    int seconds;
    int action;
};

class CycleProgramsTest : public DemoDeviceTest {
protected:
    void SetUp() override {
        DemoDeviceTest::SetUp();
        // The tests bring their own programs.
        for (int p = 1; p < CCycleControl::kProgramCount; ++p) std::memset(&g_cyclePrograms[p], 0, sizeof(CycleProgram));
        g_commonConfig.modeFlags |= 0x1C;  // program control, pausing and switching allowed
    }

    // Program p defined; a run time in seconds makes it switch to next.
    static CycleProgram& Define(int p, int runSeconds = -1, int next = 0) {
        CycleProgram& r = g_cyclePrograms[p];
        r.flags = 0x01;
        if (runSeconds >= 0) {
            r.flags |= 0x02;
            r.runTime = CycleAt(runSeconds);
            r.successor = static_cast<uint8_t>(next);
        }
        return r;
    }
    static void Participant(CycleProgram& r, int slot, uint16_t object, std::initializer_list<Step> steps,
                            uint16_t task = 0) {
        CycleParticipant& p = r.participants[slot];
        p.object = object;
        p.task = task;
        int k = 0;
        for (const Step& s : steps) p.steps[k++] = CycleAt(s.seconds, s.action);
    }

    static bool On(unsigned n) { return GetOutput(n)->IsOn(); }
    static CBaseControl& Loop() { return *GetLoop(kLoop); }
    static int Program() { return g_cycleControl.GetCurrentProgram(); }
    static uint32_t RunTenths() {
        const ProgramTime& t = g_cycleControl.GetRunTime();
        return t.GetSeconds() * 10 + t.tenths;
    }
    // The programs switched to with a journal record since the test began.
    std::vector<int> Switches() {
        for (const JournalEvent& e : journal_.NewEvents(kEventSystem))
            if (e.code == kSystemProgramSwitched) switches_.push_back(static_cast<int>(e.object));
        return switches_;
    }

    JournalCursor journal_;
    std::vector<int> switches_;
};

TEST_F(CycleProgramsTest, StepsActOnOutputsChannelsAndLoopsAtTheirSeconds) {
    CycleProgram& r = Define(1);
    Participant(r, 0, OutputObject(kOutA), {{2, 2}, {5, 1}});  // on at 2 s, off at 5 s
    Participant(r, 1, OutputObject(kOutB), {{0, 3}});          // toggled at the switch
    Participant(r, 2, LoopObject(kLoop), {{3, 2}, {4, 3}});    // set 2, then the configured set
    Participant(r, 3, ChannelObject(kAlarmChannel), {{0, 2}, {1, 1}, {2, 3}});
    Participant(r, 4, 484, {{0, 2}});                          // no such object
    Participant(r, 5, 0x0FFF, {{0, 2}});

    g_cycleControl.SwitchTo(1);
    // A step at 00:00:00 acts at once; toggling an output that is off switches it on.
    EXPECT_TRUE(On(kOutB));
    EXPECT_EQ(g_cycleControl.GetParticipantState(3), 2);
    EXPECT_EQ(g_cycleControl.GetParticipantObject(4), 0);
    EXPECT_EQ(g_cycleControl.GetParticipantObject(5), 0);
    EXPECT_EQ(g_cycleControl.GetEntryState(1), 0);  // off at the switch
    EXPECT_EQ(Loop().GetActiveParameterSet(), 0u);

    struct Expect {
        int passes;  // after the switch
        bool outA;
        unsigned set;
        uint8_t channelState;
    } table[] = {
        {9, false, 0, 2}, {10, false, 0, 1}, {19, false, 0, 1}, {20, true, 0, 0},  {29, true, 0, 0},
        {30, true, 1, 0}, {40, true, 0, 0},  {49, true, 0, 0},  {50, false, 0, 0},
    };
    int done = 0;
    for (const Expect& e : table) {
        Passes(e.passes - done);
        done = e.passes;
        EXPECT_EQ(On(kOutA), e.outA) << e.passes;
        EXPECT_EQ(Loop().GetActiveParameterSet(), e.set) << e.passes;
        EXPECT_EQ(g_cycleControl.GetParticipantState(3), e.channelState) << e.passes;
    }
    // Forced outputs ignore the operator.
    GetOutput(kOutB)->SetStatusBits(kOutputSwitchOffRequest);
    Passes(1);
    EXPECT_TRUE(On(kOutB));
    // Leaving the program hands the outputs back; a hand output keeps its state.
    g_cycleControl.SwitchTo(0);
    Passes(1);
    EXPECT_TRUE(On(kOutB));
    GetOutput(kOutB)->SetStatusBits(kOutputSwitchOffRequest);
    Passes(1);
    EXPECT_FALSE(On(kOutB));
}

TEST_F(CycleProgramsTest, AChannelWhoseAlarmsAreIgnoredDoesNotSwitchItsOutputs) {
    Participant(Define(1), 0, ChannelObject(kAlarmChannel), {{0, 2}, {10, 3}});
    g_cycleControl.SwitchTo(1);
    const CChannelRef ref = CChannelRef::FromFlatIndex(kAlarmChannel);
    Drive(ref, 45.0f, 60);  // above its high limit of 42
    ASSERT_TRUE(Input(ref).IsActive());
    EXPECT_FALSE(On(kAlarmOutput));
    // Normal again at 10 s: the output's 2 s on-delay then runs.
    Drive(ref, 45.0f, 40);
    EXPECT_FALSE(On(kAlarmOutput));
    Drive(ref, 45.0f, 22);
    EXPECT_TRUE(On(kAlarmOutput));
}

TEST_F(CycleProgramsTest, ChannelParticipantsReadFalseInTheLogicTablesTheyAreLeftOutOf) {
    // State 1 from the start, 2 at 1 s, 0 at 2 s.
    Participant(Define(1), 0, ChannelObject(kAlarmChannel), {{0, 1}, {1, 2}, {2, 3}});
    g_commonConfig.controlFlags |= 0x01;  // blocking outputs allowed
    constexpr unsigned kSignal = 100, kBlocking = 101;
    for (unsigned n : {kSignal, kBlocking}) {
        OutputConfig& c = g_outputConfigs[n];
        c = OutputConfig{};
        c.typeBits = n == kBlocking ? OutputConfig::kBlock : OutputConfig::kSignal;
        c.options = 0x02;
        c.flags = 0x04;
        LogicEntry high{};
        high.operandA = static_cast<uint16_t>(0x4000 | ChannelObject(kAlarmChannel));
        c.SetLogicEntry(false, 99, high);
    }
    Apply();
    const CChannelRef ref = CChannelRef::FromFlatIndex(kAlarmChannel);
    Drive(ref, 45.0f, 5);  // above its high limit of 42
    ASSERT_TRUE(Input(ref).IsActive());
    ASSERT_TRUE(On(kSignal));
    ASSERT_TRUE(On(kBlocking));

    g_cycleControl.SwitchTo(1);
    const struct {
        int passes;  // after the switch
        bool signal;
        bool blocking;
    } table[] = {{5, true, false}, {15, false, false}, {25, true, true}};
    int done = 0;
    for (const auto& e : table) {
        Drive(ref, 45.0f, e.passes - done);
        done = e.passes;
        EXPECT_EQ(On(kSignal), e.signal) << e.passes;
        EXPECT_EQ(On(kBlocking), e.blocking) << e.passes;
    }
}

TEST_F(CycleProgramsTest, SuccessorsFollowTheRunTimeOfARunningProgramOnly) {
    Define(1, 10, 2);
    Define(2);
    CycleProgram& endless = Define(3);
    endless.runTime = CycleAt(10);
    endless.successor = 2;

    g_cycleControl.SwitchTo(1);
    Passes(99);
    EXPECT_EQ(Program(), 1);
    Passes(1);
    EXPECT_EQ(Program(), 2);
    EXPECT_EQ(RunTenths(), 0u);

    g_cycleControl.SwitchTo(3);
    Passes(200);
    EXPECT_EQ(Program(), 3);

    // Program 0 is idle: it never switches to a successor.
    g_cycleControl.SwitchTo(0);
    g_cyclePrograms[0].flags |= 0x02;
    g_cyclePrograms[0].runTime = CycleAt(1);
    g_cyclePrograms[0].successor = 2;
    Passes(30);
    EXPECT_EQ(Program(), 0);
}

TEST_F(CycleProgramsTest, AZeroRunTimeSwitchesAfterOneSecondSoAChainOfThemEnds) {
    CycleProgram& self = Define(1, 0, 1);
    self.flags |= 0x04;
    Define(2, 0, 3).flags |= 0x04;
    Define(3, 0, 2).flags |= 0x04;

    g_cycleControl.SwitchTo(1);  // returns: no switch while the program is applied
    EXPECT_EQ(Program(), 1);
    Passes(9);
    EXPECT_EQ(Switches(), (std::vector<int>{1}));
    Passes(1);
    EXPECT_EQ(Switches(), (std::vector<int>{1, 1}));
    EXPECT_EQ(RunTenths(), 0u);

    g_cycleControl.SwitchTo(2);
    Passes(20);
    EXPECT_EQ(Switches(), (std::vector<int>{1, 1, 2, 3, 2}));
}

TEST_F(CycleProgramsTest, TheFirstTriggerWhoseOutputIsOnSwitches) {
    CycleProgram& r = Define(1);
    r.triggers[0] = {static_cast<uint8_t>(kOutB + 1), 3};
    r.triggers[1] = {200, 4};  // no such output
    r.triggers[2] = {static_cast<uint8_t>(kOutA + 1), 2};
    Define(2);
    Define(3);

    g_cycleControl.SwitchTo(1);
    Passes(5);
    EXPECT_EQ(Program(), 1);
    GetOutput(kOutA)->SetStatus(kOutputOn);
    Passes(1);
    EXPECT_EQ(Program(), 2);
    Passes(5);  // program 2 has no triggers: its clock runs
    EXPECT_EQ(RunTenths(), 6u);

    g_cycleControl.SwitchTo(1);
    GetOutput(kOutB)->SetStatus(kOutputOn);
    Passes(1);
    EXPECT_EQ(Program(), 3);

    // A trigger to its own program, while its output stays on, switches again
    // in every pass: the clock never gets past the first tenth.
    r.triggers[0] = {static_cast<uint8_t>(kOutB + 1), 1};
    g_cycleControl.SwitchTo(1);
    Passes(20);
    EXPECT_EQ(Program(), 1);
    EXPECT_EQ(RunTenths(), 1u);
}

TEST_F(CycleProgramsTest, PauseHoldsTheRunClockTheStepsAndTheProfiles) {
    // Evaluated channel 5 as a setpoint profile, the loop's task.
    EvalConfig& e = g_evalConfigs[5];
    e.kindBits = EvalConfig::kProfile;
    e.SetEnabled(true);
    Apply();
    auto* profile = dynamic_cast<CTaskEval*>(GetEvaluatorObject(5));
    ASSERT_NE(profile, nullptr);

    CycleProgram& r = Define(1);
    Participant(r, 0, OutputObject(kOutA), {{3, 2}});
    Participant(r, 1, LoopObject(kLoop), {}, static_cast<uint16_t>(kFlatFirstCalculated + 5 + 1));
    Define(2);

    g_cycleControl.SwitchTo(1);
    EXPECT_TRUE(profile->IsRunning());
    Passes(23);
    g_cycleControl.Pause();
    EXPECT_TRUE(profile->IsPaused());
    Passes(15);
    EXPECT_EQ(RunTenths(), 23u);
    EXPECT_EQ(g_cycleControl.GetPauseTime().GetSeconds(), 1u);
    EXPECT_EQ(g_cycleControl.GetPauseTime().tenths, 5);
    EXPECT_EQ(g_cycleControl.GetPauseTimeRounded().GetSeconds(), 2u);
    EXPECT_FALSE(On(kOutA));

    g_cycleControl.Resume();
    EXPECT_FALSE(profile->IsPaused());
    Passes(6);
    EXPECT_FALSE(On(kOutA));
    Passes(1);
    EXPECT_TRUE(On(kOutA));

    // The next program does not name the profile: it stops.
    g_cycleControl.SwitchTo(2);
    EXPECT_FALSE(profile->IsRunning());
}

TEST_F(CycleProgramsTest, ALoopWithATaskTakesItsSetpointFromItUntilTheProgramEnds) {
    const CChannelRef pv = CChannelRef::FromFlatIndex(kLoopPv);
    const CChannelRef task = CChannelRef::FromFlatIndex(kAlarmChannel);
    StoreSimulatedValue(task, 35.0f);
    Drive(pv, 20.0f, 2);
    Participant(Define(1), 0, LoopObject(kLoop), {}, ChannelObject(kAlarmChannel));
    Define(2);

    g_cycleControl.SwitchTo(1);
    EXPECT_EQ(Loop().GetMode(), kLoopRemote);
    Drive(pv, 20.0f);
    EXPECT_FLOAT_EQ(Loop().GetEffectiveSetpoint(), 35.0f);

    g_cycleControl.SwitchTo(2);
    EXPECT_EQ(Loop().GetMode(), kLoopAutomatic);
    StoreSimulatedValue(task, 25.0f);
    Drive(pv, 20.0f);
    EXPECT_FLOAT_EQ(Loop().GetEffectiveSetpoint(), 35.0f);  // the setpoint it had
}

TEST_F(CycleProgramsTest, SwitchesAreJournalledByTheFlagOfTheProgramSwitchedTo) {
    Define(2).flags |= 0x04;
    Define(3);
    g_cyclePrograms[0].flags |= 0x04;
    struct Case {
        int to;
        int current;
        std::vector<int> journal;
    } cases[] = {
        {2, 2, {2}},
        {3, 3, {2}},
        {7, 0, {2, 0}},   // not defined
        {13, 0, {2, 0, 0}},
        {-1, 0, {2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        g_cycleControl.SwitchTo(c.to);
        EXPECT_EQ(Program(), c.current) << c.to;
        EXPECT_EQ(Switches(), c.journal) << c.to;
    }
    // After a device start (File/Open too) nothing of the old program is left,
    // and the first switch is not journalled.
    const std::size_t before = Switches().size();
    g_cycleControl.SwitchTo(2);
    StartDevice();
    EXPECT_EQ(Program(), 0);
    EXPECT_EQ(Switches().size(), before + 1);
}

TEST_F(CycleProgramsTest, TheWeeklyScheduleStartsTheFirstProgramDueOncePerSecond) {
    // 2026-12-17 is a Thursday (bit 3).
    clock_.SetLocalTime({2026, 12, 17, 9, 29, 59, 0});
    CycleProgram& other = Define(1);
    other.schedule = 0x80 | 0x01;  // Mondays only
    other.startTime = CycleAt(9 * 3600 + 30 * 60);
    for (int p : {2, 3}) {
        CycleProgram& r = Define(p);
        r.schedule = 0x80 | 0x08;
        r.startTime = CycleAt(9 * 3600 + 30 * 60);
    }
    g_cyclePrograms[4].schedule = 0x80 | 0x08;  // not defined: it would only stop the running one
    g_cyclePrograms[4].startTime = CycleAt(9 * 3600 + 29 * 60 + 59);

    Passes(10);
    EXPECT_EQ(Program(), 0);
    Passes(1);
    EXPECT_EQ(Program(), 2);
    Passes(9);  // the same second: program 3 is due too, but only once
    EXPECT_EQ(Program(), 2);
    EXPECT_EQ(RunTenths(), 10u);

    // Without the schedule bit nothing starts.
    g_cycleControl.SwitchTo(0);
    for (int p : {2, 3}) g_cyclePrograms[p].schedule = 0x08;
    clock_.SetLocalTime({2026, 12, 24, 9, 29, 59, 900});
    Passes(3);
    EXPECT_EQ(Program(), 0);
}

}  // namespace
