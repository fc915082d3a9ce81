/*
 * Runs the loops' self-tuning against simulated plants and checks the gain, time constant and dead
 * time it reports, along with its phases and result codes. In the fixture tests a pass steps the
 * loops, integrates the plant over the same tenth of a second and stores the PV for the next pass,
 * which closes the loop. Plant parameters come first, then Settle, then StartAutotune, so that a
 * test begins from a steady state. The last test leaves the loops out and feeds hand-made states
 * to EvaluateAutotuneState.
 */
#include "core/autotune.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

#include "core/control_loops.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/outputs.h"
#include "core/pulse_outputs.h"
#include "tests/support/controller_state.h"
#include "tests/support/loop_rig.h"
#include "tests/support/test_clock_guard.h"

namespace {

// A first-order plant with dead time, stepped every 10 ms: gain in % of the
// PV range per % of output, time constant and dead time in seconds.
struct Fopdt {
    double gain = 1.0, lag = 10.0, dead = 2.0, bias = 0.0;
    double state = 0.0;
    std::deque<double> line;

    double Step(double u) {
        // The queue holds dead x 100 past inputs, one per 10 ms. With dead = 2.0 and a settled
        // queue of 200 entries, the push makes 201, the front is the input of 200 steps ago, and
        // the pop brings the queue back to 200.
        line.push_back(u);
        const auto delay = static_cast<size_t>(dead * 100.0);
        double d = line.front();
        if (line.size() > delay) line.pop_front();
        if (delay == 0) d = u;
        state += (gain * d - state) * 0.01 / lag;
        return Pv();
    }
    double Pv() const { return bias + state; }
    void Settle(double u) {
        // Puts the lag at its final value gain x u and fills the whole delay with u, so nothing
        // drifts afterwards. The queue is sized from the present dead, so set dead before calling
        // this. bias stays out of state and is added in Pv.
        state = gain * u;
        line.assign(static_cast<size_t>(dead * 100.0), u);
    }
};

// Loop 0 (analog on current output 1) on channel 0 (0-100), or a step
// controller on outputs 0 and 1 whose valve the test integrates; loop 1 its
// cascade outer loop on channel 1 when asked.
class AutotuneTest : public ::testing::Test {
public:
    void SetUp() override {
        ClearConfigRecords();
        MakeLoopTestHardware(4, 2);
        LoopConfig& c = g_mainLoopConfigs[0];
        // 0x10 switches the loop on. pvChannel and outputNumber count from 1, whereas
        // CChannelRef(0, 0) and GetOutput(0) count from 0.
        c.flags = 0x10 | (LoopConfig::kDirect << 5);
        c.pvChannel = 1;
        c.outputNumber = 1;
        c.outputLow = 0.0f;
        c.outputHigh = 100.0f;
        c.gain[0] = 1.0f;
        c.proportional[0] = 1.0f;
        c.integral[0] = 10.0f;
        c.pulsesPerHour = 360.0f;
    }
    void MakeStepController() {
        LoopConfig& c = g_mainLoopConfigs[0];
        // Replaces the flags outright, so the kDirect bits from SetUp go. outputNumber stays 1 and
        // opens the valve, lessOutput 2 closes it. travelTime must agree with the 20 written into
        // Actuator.
        c.flags = 0x10 | 0x04;
        c.lessOutput = 2;
        c.travelTime = 20;
        c.minPulse = 1;
        c.maxPulse = 100;
    }
    void MakeCascade() {
        g_mainLoopConfigs[0].flags |= 0x01;
        LoopConfig& a = g_auxLoopConfigs[0];
        a.flags = 0x10 | (LoopConfig::kDirect << 5);
        a.pvChannel = 2;
        a.outputLow = 0.0f;
        a.outputHigh = 100.0f;
        a.gain[0] = 1.0f;
        a.proportional[0] = 1.0f;
        a.integral[0] = 10.0f;
    }
    static void Apply() { ApplyLoopTestRecords(); }
    // The loop's actuator: the output, or the valve of a step controller.
    double Actuator() {
        // For a step controller this integrates as well as reads, so it must be called exactly
        // once per 10 ms step: a call with one relay on moves the valve by 100 / 2000 = 0.05 %, a
        // full stroke in 20 s.
        CBaseControl& loop = *GetLoop(0);
        if (!loop.IsStepController()) return loop.GetOutputValue();
        if (GetOutput(0)->IsRelayEnergised()) valve_ += 100.0 / (20 * 100);
        if (GetOutput(1)->IsRelayEnergised()) valve_ -= 100.0 / (20 * 100);
        valve_ = std::fmin(100.0, std::fmax(0.0, valve_));
        return valve_;
    }
    void Pass() {
        // The loops run first, on the PV stored by the previous pass; ten plant steps of 10 ms
        // then cover the 100 ms the clock moves on. Pulse outputs are stepped before Actuator
        // reads their relays, and the outer plant takes the inner PV at every step.
        StepAllLoops();
        for (int i = 0; i < 10; ++i) {
            StepPulseOutputs();
            const double pv = plant_.Step(Actuator());
            if (outer_) outer_->Step(pv);
        }
        StorePlantValue(CChannelRef(0, 0), static_cast<float>(plant_.Pv()));
        if (outer_) StorePlantValue(CChannelRef(0, 1), static_cast<float>(outer_->Pv()));
        clock_.Advance(100);
    }
    // Starts from a steady state at output u.
    void Settle(double u) {
        CBaseControl& loop = *GetLoop(0);
        // The outer plant settles on the inner plant's PV, so the inner one goes first. For a step
        // controller the starting point is valve_ alone; its output is not preset.
        plant_.Settle(u);
        if (outer_) outer_->Settle(plant_.Pv());
        valve_ = u;
        StorePlantValue(CChannelRef(0, 0), static_cast<float>(plant_.Pv()));
        if (outer_) StorePlantValue(CChannelRef(0, 1), static_cast<float>(outer_->Pv()));
        if (!loop.IsStepController()) loop.SetOutput(static_cast<float>(u));
    }
    // Runs until the test is done; false when it is not done by then.
    bool RunTest(int maxPasses) {
        // The callers' bound of 40000 passes is above the 36000 they give StartAutotune, so a test
        // that runs into its own time limit can still end with a code before this gives up.
        for (int i = 0; i < maxPasses; ++i) {
            if (GetLoop(0)->IsAutotuneDone()) return true;
            Pass();
        }
        return GetLoop(0)->IsAutotuneDone();
    }

    TestClockGuard clock_{{2026, 5, 4, 8, 0, 0, 0}};
    Fopdt plant_;
    std::unique_ptr<Fopdt> outer_;
    double valve_ = 0.0;
};

struct Plant {
    double k, t, l;
};

TEST_F(AutotuneTest, StepAndOscillationIdentifyThePlant) {
    // Phase 1 finds the response, phase 2 the relay oscillation around the
    // starting PV; the result comes from the oscillation.
    for (const Plant p : {Plant{1.0, 10.0, 2.0}, Plant{2.0, 20.0, 5.0}, Plant{0.5, 30.0, 10.0}}) {
        Apply();
        plant_ = Fopdt{};
        plant_.gain = p.k;
        plant_.lag = p.t;
        plant_.dead = p.l;
        Settle(30.0);
        // Twenty passes give 2 s of constant PV ahead of the step. StartAutotune then adds its 10
        // to the settled 30, hence the 40 below.
        for (int i = 0; i < 20; ++i) Pass();
        CBaseControl& loop = *GetLoop(0);
        ASSERT_TRUE(loop.StartAutotune(10.0f, 36000));
        EXPECT_EQ(loop.GetOutputRaw(), 40.0f);
        EXPECT_FALSE(loop.StartAutotune(10.0f, 36000));  // one test at a time
        loop.SetOutput(70.0f);                            // only the test moves the output
        EXPECT_EQ(loop.GetOutputRaw(), 40.0f);
        ASSERT_TRUE(RunTest(40000)) << p.k;
        EXPECT_EQ(loop.GetAutotuneResult(), kAutotuneSuccess);
        EXPECT_TRUE(loop.IsAutotuneSuccessful());
        EXPECT_EQ(loop.GetAutotuneState().phase, kAutotuneDone);
        const AutotuneResult& r = loop.GetAutotuneResultValues();
        // Within 3 % in gain, 10 % in time constant and dead time.
        EXPECT_NEAR(r.gain, p.k, 0.03 * p.k);
        EXPECT_NEAR(r.timeConstant, p.t, 0.1 * p.t);
        EXPECT_NEAR(r.deadTime, p.l, 0.1 * p.l);
        EXPECT_EQ(r.factor, 0.8f);
        EXPECT_EQ(loop.GetMode(), kLoopManual);
        EXPECT_EQ(loop.GetOutputRaw(), 30.0f);  // back to the middle of the relay
        loop.ExitAutotune();
        EXPECT_FALSE(loop.IsAutotuning());
    }
}

TEST_F(AutotuneTest, StepControllerKeepsItsStepResponse) {
    for (const Plant p : {Plant{1.0, 10.0, 2.0}, Plant{2.0, 20.0, 5.0}}) {
        MakeStepController();
        Apply();
        plant_ = Fopdt{};
        plant_.gain = p.k;
        plant_.lag = p.t;
        plant_.dead = p.l;
        Settle(30.0);
        for (int i = 0; i < 20; ++i) Pass();
        CBaseControl& loop = *GetLoop(0);
        ASSERT_TRUE(loop.StartAutotune(10.0f, 36000));
        ASSERT_TRUE(RunTest(40000));
        EXPECT_EQ(loop.GetAutotuneResult(), kAutotuneSuccess);
        // A step controller gets no relay phase, so its successful test ends with the phase still
        // at the step response.
        EXPECT_EQ(loop.GetAutotuneState().phase, kAutotuneStepResponse);
        const AutotuneResult& r = loop.GetAutotuneResultValues();
        // The valve takes 2 s for the step: it lengthens the lag and the dead time.
        EXPECT_NEAR(r.gain, p.k, 0.05 * p.k);
        // A 10 % step at 5 % per second is a 2 s ramp, not a jump. For the first plant the bounds
        // allow a time constant of 10 to 16 s and a dead time of 2 to 4 s.
        EXPECT_GE(r.timeConstant, p.t);
        EXPECT_LE(r.timeConstant, 1.6 * p.t);
        EXPECT_GE(r.deadTime, p.l);
        EXPECT_LE(r.deadTime, p.l + 2.0);
        loop.ExitAutotune();
    }
}

TEST_F(AutotuneTest, PlantWithoutDeadTimeGivesNoResult) {
    // The oscillation's rule would give a negative time constant here.
    Apply();
    plant_.lag = 5.0;
    plant_.dead = 0.0;
    // With dead at 0 the delay queue is empty and the plant answers the step at once. A rejected
    // result is zeroed, so the time constant reads 0 and not a negative figure.
    Settle(30.0);
    Pass();
    CBaseControl& loop = *GetLoop(0);
    ASSERT_TRUE(loop.StartAutotune(10.0f, 36000));
    ASSERT_TRUE(RunTest(40000));
    EXPECT_EQ(loop.GetAutotuneResult(), kAutotuneNoResponse);
    EXPECT_FALSE(loop.IsAutotuneSuccessful());
    EXPECT_EQ(loop.GetAutotuneResultValues().timeConstant, 0.0f);
    loop.ExitAutotune();
}

TEST_F(AutotuneTest, ReverseActingLoopOscillatesTheRightWay) {
    // A negative gain and a plant whose PV falls as the output rises.
    g_mainLoopConfigs[0].gain[0] = -1.0f;
    Apply();
    plant_.gain = -1.0;
    plant_.bias = 90.0;
    plant_.lag = 10.0;
    plant_.dead = 2.0;
    // Output 30 gives a state of -30 and, with the bias of 90, a PV of 60; the step to 40 drives
    // it towards 50, still inside 0-100. The gain is reported as a magnitude, so 1.0 is expected
    // from a plant of -1.
    Settle(30.0);
    for (int i = 0; i < 20; ++i) Pass();
    CBaseControl& loop = *GetLoop(0);
    ASSERT_TRUE(loop.StartAutotune(10.0f, 36000));
    ASSERT_TRUE(RunTest(40000));
    EXPECT_EQ(loop.GetAutotuneResult(), kAutotuneSuccess);
    EXPECT_EQ(loop.GetAutotuneState().crossings, 4);
    const AutotuneResult& r = loop.GetAutotuneResultValues();
    EXPECT_NEAR(r.gain, 1.0, 0.03);
    EXPECT_NEAR(r.timeConstant, 10.0, 1.0);
    EXPECT_NEAR(r.deadTime, 2.0, 0.2);
    loop.ExitAutotune();
}

TEST_F(AutotuneTest, CascadePairIsTestedTogether) {
    MakeCascade();
    Apply();
    plant_.gain = 1.0;
    plant_.lag = 5.0;
    plant_.dead = 1.0;
    outer_ = std::make_unique<Fopdt>();
    outer_->gain = 2.0;  // % of the outer range per % of the inner one
    outer_->lag = 20.0;
    outer_->dead = 3.0;
    Settle(20.0);
    for (int i = 0; i < 20; ++i) Pass();
    CBaseControl& inner = *GetLoop(0);
    CBaseControl& outer = *GetLoop(1);
    ASSERT_TRUE(inner.StartAutotune(10.0f, 36000));
    EXPECT_TRUE(outer.IsAutotuning());
    // Guards against an empty check: unless the inner response settles (t4 set) while the outer
    // test still runs, the phase check in the loop is never reached.
    bool innerWaited = false;
    for (int i = 0; i < 40000 && !inner.IsAutotuneDone(); ++i) {
        Pass();
        // The inner loop does not oscillate before the outer test is done.
        if (!outer.IsAutotuneDone() && inner.GetAutotuneState().t4 != 0) {
            innerWaited = true;
            EXPECT_EQ(inner.GetAutotuneState().phase, kAutotuneStepResponse);
        }
    }
    ASSERT_TRUE(inner.IsAutotuneDone());
    EXPECT_TRUE(innerWaited);
    EXPECT_TRUE(inner.IsAutotuneSuccessful());
    EXPECT_NEAR(inner.GetAutotuneResultValues().gain, 1.0, 0.03);
    // The outer gain per % of the inner loop's range.
    EXPECT_NEAR(outer.GetAutotuneResultValues().gain, 2.0, 0.1);
    // The inner plant lies in series before the outer one, so its lag and delay add to the outer
    // figures and only lower bounds are checked.
    EXPECT_GT(outer.GetAutotuneResultValues().timeConstant, 20.0f);
    EXPECT_GT(outer.GetAutotuneResultValues().deadTime, 3.0f);
    inner.ExitAutotune();
    EXPECT_FALSE(outer.IsAutotuning());
}

TEST_F(AutotuneTest, TestsEndedWithoutAResult) {
    // end is a plain function pointer, so its lambdas cannot capture and get the fixture as an
    // argument. Switching to manual leaves the test altogether; the other endings keep the loop in
    // its testing state until ExitAutotune.
    struct Case {
        const char* what;
        void (*end)(AutotuneTest&);
        int32_t code;
        bool stillTesting;
    } cases[] = {
        {"Manual", [](AutotuneTest&) { GetLoop(0)->SetMode(kLoopManual, 0); }, kAutotuneEndedNoResult, false},
        {"operator end in phase 1 before the response", [](AutotuneTest&) { GetLoop(0)->EvaluateAutotune(true); },
         kAutotuneEndedNoResult, true},
        {"PV failed",
         [](AutotuneTest& t) {
             g_inputConfigs[0].inputOptions |= 0x04;
             // 1000 lies far outside the channel's 0-100. Pass runs the loops before it stores the
             // plant's PV, so the loop meets this value first.
             StoreSimulatedValue(CChannelRef(0, 0), 1000.0f);
             t.Pass();
         },
         kAutotunePvFailed, true},
        {"loop switched off",
         [](AutotuneTest& t) {
             g_mainLoopConfigs[0].flags &= ~0x10;
             t.Pass();
         },
         kAutotuneLoopOff, true},
    };
    for (const Case& c : cases) {
        // The rows edit these records, and Apply has to follow the reset so that the loop takes
        // them. Without it, 0x04 from the PV row would carry over into the row after it.
        g_mainLoopConfigs[0].flags |= 0x10;
        g_inputConfigs[0].inputOptions = 0;
        Apply();
        plant_ = Fopdt{};
        Settle(30.0);
        Pass();
        CBaseControl& loop = *GetLoop(0);
        ASSERT_TRUE(loop.StartAutotune(10.0f, 36000)) << c.what;
        loop.SetMode(kLoopAutomatic, 0);  // refused while testing
        EXPECT_EQ(loop.GetMode(), kLoopManual) << c.what;
        Pass();
        c.end(*this);
        EXPECT_EQ(loop.GetAutotuneResult(), c.code) << c.what;
        EXPECT_FALSE(loop.IsAutotuneSuccessful()) << c.what;
        EXPECT_EQ(loop.IsAutotuning(), c.stillTesting) << c.what;
        EXPECT_EQ(loop.GetAutotuneResultValues().gain, 0.0f) << c.what;
        // A finished test keeps its code.
        Pass();
        EXPECT_EQ(loop.GetAutotuneResult(), c.code) << c.what;
        loop.ExitAutotune();
    }
}

TEST_F(AutotuneTest, OperatorEndDuringTheOscillationHasNoResult) {
    Apply();
    plant_.lag = 10.0;
    plant_.dead = 2.0;
    Settle(30.0);
    Pass();
    CBaseControl& loop = *GetLoop(0);
    ASSERT_TRUE(loop.StartAutotune(10.0f, 36000));
    for (int i = 0; i < 40000 && loop.GetAutotuneState().phase != kAutotuneOscillation; ++i) Pass();
    ASSERT_EQ(loop.GetAutotuneState().phase, kAutotuneOscillation);
    // The step response has been measured by now, but ending during the oscillation does not fall
    // back on it: the result stays empty.
    loop.EvaluateAutotune(true);
    EXPECT_TRUE(loop.IsAutotuneDone());
    EXPECT_EQ(loop.GetAutotuneResult(), kAutotuneEndedNoResult);
    EXPECT_EQ(loop.GetAutotuneResultValues().timeConstant, 0.0f);
}

// The evaluation on recorded states.
TEST(AutotuneEvaluationTest, Codes) {
    // Times are in tenths of a second; the 300 in the first worked row is t4 - t2 = 350 - 50. The
    // gain is the PV change in % of pvSpan per % of step: (40 - 30) / 10 = 1.
    AutotuneState step;
    step.active = 1;
    step.phase = kAutotuneStepResponse;
    step.t = 500;
    step.limit = 36000;
    step.step = 10.0f;
    step.startPv = 30.0f;
    step.ref = 40.0f;
    step.t2 = 50;
    step.t3 = 80;
    step.t4 = 350;
    step.maxResponse = 5.0f;
    AutotuneState osc = step;
    osc.phase = kAutotuneOscillation;
    osc.crossings = 4;
    osc.amplitude1 = 10.0f;
    osc.amplitude2 = 3.0f;
    osc.amplitude3 = -3.0f;
    osc.crossTime = 300.0f;

    AutotuneContext plain;
    plain.pvSpan = 100.0f;
    AutotuneContext cascadeOuter = plain;
    // An outer loop's figures are corrected for the inner one: the gain is multiplied, 1 x 2.5 =
    // 2.5, and the offset comes off the dead time, (50 - 30) / 10 = 2 s. An offset of 80 would
    // give -3 s, which is rejected.
    cascadeOuter.gainScale = 2.5f;
    cascadeOuter.deadTimeOffset = 30;

    struct Case {
        const char* what;
        AutotuneState s;
        AutotuneContext c;
        bool early;
        int32_t code;
        AutotuneResult r;
    };
    // Takes the state by value, so a row edits its own copy and the shared step, osc and contexts
    // stay as set up.
    auto with = [](auto s, auto edit) {
        edit(s);
        return s;
    };
    // Once the response has settled, an early end or the time limit changes only the code and the
    // figures stay those of the plain step row. A small response keeps its figures too: 1.5 over a
    // step of 10 gives 0.15. Rows that cannot be a plant expect an empty result.
    const Case cases[] = {
        // D = 10: K = 1; Tc = 300 / 30 = 10 s; 80 - 0.5 x 10 x 10 = 30 is before T2, so Td = 50 / 10.
        {"step response", step, plain, false, kAutotuneSuccess, {1.0f, 10.0f, 5.0f, 0.8f}},
        {"ended early", step, plain, true, kAutotuneEndedWithResult, {1.0f, 10.0f, 5.0f, 0.8f}},
        {"time limit", with(step, [](AutotuneState& s) { s.t = 36001; }), plain, false, kAutotuneTimeLimit,
         {1.0f, 10.0f, 5.0f, 0.8f}},
        {"below 2 % of the range", with(step, [](AutotuneState& s) { s.ref = 31.5f; }), plain, false,
         kAutotuneSmallResponse, {0.15f, 10.0f, 5.0f, 0.8f}},
        {"cascade outer loop", step, cascadeOuter, false, kAutotuneSuccess, {2.5f, 10.0f, 2.0f, 0.8f}},
        // What cannot be a plant is no result, not a success.
        {"never settled at the limit", with(step, [](AutotuneState& s) { s.t = 36001; s.t4 = 0; }), plain, false,
         kAutotuneNoResponse, {}},
        {"never settled, ended early", with(step, [](AutotuneState& s) { s.t4 = 0; }), plain, true,
         kAutotuneEndedNoResult, {}},
        {"dead time before the step", step, with(cascadeOuter, [](AutotuneContext& c) { c.deadTimeOffset = 80; }),
         false, kAutotuneNoResponse, {}},
        {"no response at all", with(step, [](AutotuneState& s) { s.ref = 30.0f; }), plain, false,
         kAutotuneNoResponse, {}},
        {"no step", with(step, [](AutotuneState& s) { s.step = 0.0f; }), plain, false, kAutotuneNoResponse, {}},
        {"no response start yet", with(step, [](AutotuneState& s) { s.t2 = 0; }), plain, false,
         kAutotuneNoResponse, {}},
        // r = 0.3: q = 1.457 x 0.3 - 0.073; Tc = 200 / 10 / (62.5 q + 2.5) x 20; Td = Tc x q.
        {"oscillation", osc, plain, false, kAutotuneSuccess, {1.0f, 15.8378f, 5.7665f, 0.8f}},
        // r = 0.6: q = 2.502 x 0.6 - 0.564 = 0.9372, above 0.672: u = 48.31, v = 12.04.
        {"oscillation, middle ratio", with(osc, [](AutotuneState& s) { s.amplitude2 = 6.0f; s.amplitude3 = -6.0f; }),
         plain, false, kAutotuneSuccess, {1.0f, 6.9788f, 6.5406f, 0.8f}},
        // r = 0.98 is taken as 0.93: q = 5.405 x 0.93 - 2.727 = 2.29965.
        {"oscillation, high ratio limited",
         with(osc, [](AutotuneState& s) { s.amplitude2 = 9.8f; s.amplitude3 = -9.8f; }), plain, false,
         kAutotuneSuccess, {1.0f, 3.2484f, 7.4703f, 0.8f}},
        // r = 0.02 gives q below zero: a negative dead time.
        {"oscillation too weak for the rule",
         with(osc, [](AutotuneState& s) { s.amplitude2 = 0.2f; s.amplitude3 = 0.2f; }), plain, false,
         kAutotuneNoResponse, {}},
        {"oscillation of no amplitude", with(osc, [](AutotuneState& s) { s.amplitude1 = 0.0f; }), plain, false,
         kAutotuneNoResponse, {}},
        {"three crossings, ended", with(osc, [](AutotuneState& s) { s.crossings = 3; }), plain, true,
         kAutotuneEndedNoResult, {}},
    };
    for (const Case& c : cases) {
        // Starting from ones shows whether the evaluator also writes the result when it fails: a
        // field left alone would still read 1.
        AutotuneResult r{1, 1, 1, 1};
        EXPECT_EQ(EvaluateAutotuneState(c.s, c.c, c.early, r), c.code) << c.what;
        EXPECT_NEAR(r.gain, c.r.gain, 1e-3) << c.what;
        EXPECT_NEAR(r.timeConstant, c.r.timeConstant, 1e-3) << c.what;
        EXPECT_NEAR(r.deadTime, c.r.deadTime, 1e-3) << c.what;
        EXPECT_EQ(r.factor, c.r.factor) << c.what;
    }
}

}  // namespace
