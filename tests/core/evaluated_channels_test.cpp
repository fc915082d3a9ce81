/*
 * Runs formula and profile channels from their configuration records through evaluator passes and
 * checks values, states, faults and journal events. A test fills records with Formula or Profile,
 * calls Apply to build the channel objects from them, then sets network inputs and runs passes.
 * Objects are fetched after Apply, since that is what rebuilds them. Profile time advances 0.1 s a
 * pass, so 600 passes make one minute. The last test runs whole scan passes instead and follows a
 * formula value on to an alarm and an output.
 */
#include "core/evaluated_channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/alarm_pass.h"
#include "core/config_records.h"
#include "core/event_journal.h"
#include "core/formula_compiler.h"
#include "core/input_channels.h"
#include "core/outputs.h"
#include "core/scan_cycle.h"
#include "tests/support/controller_state.h"
#include "tests/support/test_clock_guard.h"
#include "tests/support/formula_tokens.h"

namespace {

constexpr unsigned kProfile = 17;  // P18

// Network channels B1-B3 (B3 two-state) feed the evaluated channels, whose
// records the tests fill; passes are evaluator passes unless a test runs
// whole scan passes.
class EvaluatedChannelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearConfigRecords();
        for (unsigned n = 0; n < 3; ++n) {
            g_externConfigs[n].source = 1;
            g_externConfigs[n].rangeHigh = 1000.0f;
        }
        g_externConfigs[2].flags = ExternChannelConfig::kDiscrete << 1;
    }
    static EvalConfig& Formula(unsigned n, const std::string& text, float low = 0.0f, float high = 100.0f) {
        EvalConfig& c = g_evalConfigs[n];
        c.flags = 0x20;
        c.kindBits = EvalConfig::kFormula;
        c.rangeLow = low;
        c.rangeHigh = high;
        const std::vector<uint8_t> tokens = FormulaTokens(text);
        // The length is kept in one byte and the copy has no bound of its own, so the text must
        // yield tokens that fit c.tokens. Empty text leaves length 0 and skips the copy.
        c.formulaLength = static_cast<uint8_t>(tokens.size());
        if (!tokens.empty()) std::memcpy(c.tokens, tokens.data(), tokens.size());
        return c;
    }
    struct Point {
        float target;
        uint8_t h, m, s;
    };
    static EvalConfig& Profile(unsigned n, std::initializer_list<Point> points, bool repeat, float initial = 0.0f) {
        EvalConfig& c = g_evalConfigs[n];
        c.flags = 0x20;
        c.rangeLow = 0.0f;
        c.rangeHigh = 100.0f;
        c.initialValue = initial;
        // The number of points less one sits from bit 2 up and the repeat flag in bit 7: three
        // repeating points add 0x88 to the kind. The list must hold at least one point, or the
        // subtraction wraps.
        c.kindBits = static_cast<uint8_t>(EvalConfig::kProfile | ((points.size() - 1) << 2) | (repeat ? 0x80 : 0));
        unsigned i = 0;
        for (const Point& p : points) c.SetProfilePoint(i++, ProfilePoint{p.target, p.h, p.m, p.s});
        return c;
    }
    static void Apply() { RebuildChannelObjects(true); }

    static CExternInput& Network(unsigned b) {
        return *static_cast<CExternInput*>(GetInputObject(CChannelRef(kExternalGroup, b - 1)));
    }
    // Clearing the status as well ends a kStatusNoValue set earlier, so the operand counts again.
    static void SetB(unsigned b, float v) {
        Network(b).SetValue(v);
        Network(b).SetStatusFlags(0);
    }
    // n counts from 0, so P(20) is the channel that formulas call P21.
    static CEval& P(unsigned n) { return *GetEvaluatorObject(n); }
    static CTaskEval& Task(unsigned n) { return *static_cast<CTaskEval*>(GetEvaluatorObject(n)); }
    static CChannelRef Ref(unsigned n) { return CChannelRef(kCalculatedGroup, n); }
    static double Value(unsigned n) { return P(n).GetValue(Ref(n)); }
    static void Passes(int count) {
        for (int i = 0; i < count; ++i) RunEvaluatorPass();
    }
    // Journal events of type 8 (fault begins) and 9 (ends) for a channel.
    static int CountEvents(uint32_t type, unsigned flat) {
        // Counts over the whole journal, so the result is a total and not the events of the latest
        // pass.
        int count = 0;
        for (int age = 0; age < CEventJournal::GetCount(); ++age) {
            EventRecord r{};
            if (GetEventRecord(age, r) && r.type == type && r.code == flat) ++count;
        }
        return count;
    }

    TestClockGuard clock_{{2026, 3, 2, 10, 0, 0, 0}};
};

TEST_F(EvaluatedChannelsTest, FormulaValueRangeClampAndRangeFault) {
    Formula(0, "B1");  // hysteresis 1: out of range beyond 0.01
    Apply();
    // An excess of 0.005 is only clamped, while 0.02 also raises the fault. The last step is still
    // below the range but inside the band, and that is enough to end the fault.
    struct {
        float in;
        double value;
        bool fault;
    } steps[] = {
        {50.0f, 50.0, false}, {100.005f, 100.0, false}, {100.02f, 100.0, true},
        {60.0f, 60.0, false}, {-0.02f, 0.0, true},      {-0.005f, 0.0, false},
    };
    for (const auto& s : steps) {
        SetB(1, s.in);
        Passes(1);
        EXPECT_NEAR(Value(0), s.value, 1e-6) << s.in;
        EXPECT_EQ(P(0).TestStatus(kStatusSensorFault), s.fault) << s.in;
    }
    EXPECT_EQ(CountEvents(8, 188), 2);
    EXPECT_EQ(CountEvents(9, 188), 2);
}

TEST_F(EvaluatedChannelsTest, EvaluationFaultNoValueAndEmptyFormula) {
    Formula(0, "SQR(B1-50)");
    Formula(1, "B2+1");
    EvalConfig& empty = Formula(2, "");
    empty.initialValue = 7.0f;
    Formula(3, "MAX(1)");  // does not compile
    Apply();
    EXPECT_EQ(g_formulaPrograms[3].length, 0);
    EXPECT_GT(g_formulaPrograms[0].length, 0);

    // 10 - 50 is negative and has no square root, so P1 faults; at 66 below, the root of 16 gives
    // 4.
    SetB(1, 10.0f);
    SetB(2, 4.0f);
    Passes(3);
    EXPECT_TRUE(P(0).TestStatus(kStatusOtherFault));
    EXPECT_EQ(P(0).GetStateCode(Ref(0)), kStateFault);
    EXPECT_EQ(CountEvents(8, 188), 1);  // once, on entering the fault
    EXPECT_TRUE(P(2).TestStatus(kStatusOtherFault));
    EXPECT_EQ(Value(2), 7.0);
    EXPECT_TRUE(P(3).TestStatus(kStatusOtherFault));
    EXPECT_EQ(Value(1), 5.0);

    SetB(1, 66.0f);
    Passes(1);
    EXPECT_FALSE(P(0).TestStatus(kStatusOtherFault | kStatusActive));
    EXPECT_EQ(Value(0), 4.0);
    EXPECT_EQ(CountEvents(9, 188), 1);

    // An operand without a value: no value, the last value kept.
    Network(2).SetStatusFlags(kStatusNoValue);
    Passes(1);
    EXPECT_TRUE(P(1).TestStatus(kStatusNoValue));
    EXPECT_FALSE(P(1).TestStatus(kStatusOtherFault));
    EXPECT_EQ(Value(1), 5.0);
    SetB(2, 9.0f);
    Passes(1);
    EXPECT_FALSE(P(1).TestStatus(kStatusNoValue));
    EXPECT_EQ(Value(1), 10.0);
}

TEST_F(EvaluatedChannelsTest, OnlyAFormulaOfItsOwnNameIsSettable) {
    EvalConfig& own = Formula(20, "P21", 0.0f, 100.0f);
    own.initialValue = 5.0f;
    Formula(21, "P21");
    Formula(22, "P23+0");
    Apply();
    // P21 consists of its own name alone. P22 names another channel, and P23 adds an operation to
    // its own name, so neither takes a set value.
    EXPECT_TRUE(P(20).IsSettable(Ref(20)));
    EXPECT_FALSE(P(21).IsSettable(Ref(21)));
    EXPECT_FALSE(P(22).IsSettable(Ref(22)));
    EXPECT_EQ(Value(20), 5.0);

    P(20).SetValue(42.5, Ref(20));
    Passes(5);
    EXPECT_EQ(Value(20), 42.5);
    EXPECT_EQ(Value(21), 42.5);  // P22 reads it
    P(20).SetValue(150.0, Ref(20));
    EXPECT_EQ(Value(20), 100.0);
    P(20).SetValue(-3.0, Ref(20));
    EXPECT_EQ(Value(20), 0.0);
    // NaN compares false with both limits, so a clamp by comparison alone would not catch it.
    P(20).SetValue(NAN, Ref(20));
    EXPECT_EQ(Value(20), 0.0);
    P(22).SetValue(9.0, Ref(22));  // not settable: ignored
    Passes(1);
    EXPECT_NE(Value(22), 9.0);

    double out = 0.0;
    EXPECT_TRUE(P(21).EvaluateInto(Ref(21), out));
    EXPECT_EQ(out, 0.0);
    EXPECT_FALSE(P(kProfile).EvaluateInto(Ref(kProfile), out));
}

TEST_F(EvaluatedChannelsTest, ProfileRampsHoldsAndEnds) {
    // 60 s up to 10, 5 min at 10, then a zero-length point to 50.
    Profile(kProfile, {{10, 0, 1, 0}, {10, 0, 5, 0}, {50, 0, 0, 0}}, false);
    Apply();
    CTaskEval& t = Task(kProfile);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.GetPointIndex(), CTaskEval::kNoPoint);
    ASSERT_TRUE(t.Start(Ref(kProfile)));
    EXPECT_FALSE(t.Start(Ref(kProfile)));  // running already
    EXPECT_EQ(t.GetPointIndex(), 0);

    Passes(300);
    // 30 s of the 60 s ramp take the value halfway from 0 to 10.
    EXPECT_NEAR(Value(kProfile), 5.0, 1e-4);
    EXPECT_EQ(t.GetElapsed(), 300u);
    Passes(300);
    EXPECT_EQ(Value(kProfile), 10.0);  // the target exactly
    EXPECT_EQ(t.GetPointIndex(), 1);
    // The 5 minute hold takes 3000 passes; this stops one short of its end.
    Passes(2999);
    EXPECT_EQ(Value(kProfile), 10.0);
    EXPECT_TRUE(t.IsRunning());
    // The last pass of the hold passes over the zero-length point and ends.
    Passes(1);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(Value(kProfile), 0.0);
}

TEST_F(EvaluatedChannelsTest, RepeatingProfileStartsAgainFromItsInitialValue) {
    Profile(kProfile, {{10, 0, 1, 0}, {10, 0, 5, 0}, {50, 0, 0, 0}}, true, 4.0f);
    Apply();
    CTaskEval& t = Task(kProfile);
    EXPECT_EQ(Value(kProfile), 4.0);
    ASSERT_TRUE(t.Start(Ref(kProfile)));
    // 600 ramp passes and 3000 hold passes make exactly one cycle, so the last of them already
    // restarts at point 0 with no time elapsed.
    Passes(3600);
    EXPECT_TRUE(t.IsRunning());
    EXPECT_EQ(Value(kProfile), 4.0);
    EXPECT_EQ(t.GetPointIndex(), 0);
    EXPECT_EQ(t.GetElapsed(), 0u);
    Passes(300);
    EXPECT_NEAR(Value(kProfile), 7.0, 1e-4);

    // Held by a program: the value stands still.
    t.SetPaused(true);
    Passes(100);
    EXPECT_NEAR(Value(kProfile), 7.0, 1e-4);
    t.SetPaused(false);
    // The 100 paused passes took no profile time, so 300 more complete the 600 of the ramp.
    Passes(300);
    EXPECT_EQ(Value(kProfile), 10.0);

    // Stopping restores the profile's own initial value.
    g_evalConfigs[0].initialValue = 99.0f;
    // Record 0 belongs to another channel; its 99 would appear here if the wrong record were read.
    t.Stop(Ref(kProfile));
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(Value(kProfile), 4.0);
}

TEST_F(EvaluatedChannelsTest, ProfilesOfZeroLengthPointsEndAtOnce) {
    Profile(kProfile, {{10, 0, 0, 0}, {20, 0, 0, 0}}, true, 1.0f);
    Profile(kProfile + 1, {{10, 0, 0, 0}, {20, 0, 0, 0}}, false, 1.0f);
    Apply();
    // Repeating: it would step forever; it switches itself off.
    EXPECT_TRUE(Task(kProfile).Start(Ref(kProfile)));
    EXPECT_FALSE(Task(kProfile).IsRunning());
    // Switching off clears the enable in the configuration record too, not just the running state.
    EXPECT_FALSE(g_evalConfigs[kProfile].IsEnabled());
    EXPECT_TRUE(Task(kProfile).IsOff());
    // Not repeating: the steps are taken and the profile stops.
    EXPECT_TRUE(Task(kProfile + 1).Start(Ref(kProfile + 1)));
    EXPECT_FALSE(Task(kProfile + 1).IsRunning());
    EXPECT_EQ(Value(kProfile + 1), 1.0);
    EXPECT_TRUE(g_evalConfigs[kProfile + 1].IsEnabled());
}

TEST_F(EvaluatedChannelsTest, TriggersStartAndStopAProfile) {
    EvalConfig& c = Profile(kProfile, {{50, 0, 0, 10}}, false);
    // Triggers hold a flat channel number plus one: index 2 in the external group is B3, and the
    // final 1 is that offset.
    c.SetStartTrigger(static_cast<uint16_t>(kFlatFirstExternal + 2 + 1));  // B3
    c.SetStopTrigger(static_cast<uint16_t>(kFlatFirstOutput + 5 + 1));     // output 5
    Apply();
    StoreSimulatedValue(CChannelRef(kExternalGroup, 2), 1.0f);  // B3 becomes active
    EXPECT_TRUE(Task(kProfile).IsRunning());
    Passes(50);
    EXPECT_NEAR(Value(kProfile), 25.0, 1e-4);
    RunProfileTriggers(kFlatFirstOutput + 5);  // output 5 switches on
    EXPECT_FALSE(Task(kProfile).IsRunning());
    EXPECT_EQ(Value(kProfile), 0.0);
}

TEST_F(EvaluatedChannelsTest, AFormulaChannelDrivesAnAlarmAndAnOutput) {
    EvalConfig& c = Formula(0, "B1*2", 0.0f, 200.0f);
    c.delayCodes |= 0x40;  // H
    c.limits[kLimitH] = 80.0f;
    OutputConfig& out = g_outputConfigs[8];
    out.typeBits = 1;  // discrete
    out.options = 0x02;
    // The channel's mask bits start at GetChannelMaskBit, and the one at offset 2 belongs to limit
    // H.
    const unsigned h = static_cast<unsigned>(GetChannelMaskBit(188)) + 2;
    out.onMasks[0].Set(h);
    out.onMasks[1].Set(h);
    Apply();
    RebuildOutputs(true);

    // The input is set before the scan so the same pass evaluates it, and the clock then moves on
    // 100 ms for the next one.
    auto pass = [&](float b1) {
        SetB(1, b1);
        RunScanPass();
        clock_.Advance(100);
    };
    pass(30.0f);
    EXPECT_EQ(P(0).GetStateCode(Ref(0)), kStateNormal);
    EXPECT_FALSE(GetOutput(8)->IsOn());
    pass(45.0f);
    EXPECT_EQ(Value(0), 90.0);
    EXPECT_EQ(P(0).GetStateCode(Ref(0)), kStateWarningHigh);
    EXPECT_TRUE(GetOutput(8)->IsOn());
    // Back below the limit less its hysteresis (2).
    pass(39.5f);
    // 39.5 * 2 = 79 is under the limit of 80 but not under 78, so the warning stays; 38.5 * 2 = 77
    // ends it.
    EXPECT_EQ(P(0).GetStateCode(Ref(0)), kStateWarningHigh);
    pass(38.5f);
    EXPECT_EQ(P(0).GetStateCode(Ref(0)), kStateNormal);
}

}  // namespace
