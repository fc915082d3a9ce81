/*
 * Tests the control loops in two ways. LoopTest builds loop records by hand, applies them, puts
 * values on the input channels and steps the loops pass by pass, so that outputs, modes, journal
 * records and relay pulses can be compared with worked numbers. DemoLoopTest applies the built-in
 * configuration and closes the loops over simulated plant objects, checking that they settle. Both
 * work on the global records and loop objects, so the order is: edit the records, apply them, set
 * the process values, then change modes and step. A test that leaves Manual usually returns to it
 * before it ends.
 */
#include "core/control_loops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "core/annunciator.h"
#include "core/config_image.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/outputs.h"
#include "core/pulse_outputs.h"
#include "core/scan_cycle.h"
#include "core/startup.h"
#include "tests/support/controller_state.h"
#include "tests/support/journal_cursor.h"
#include "tests/support/loop_rig.h"
#include "tests/support/test_clock_guard.h"
#include "tests/support/test_host.h"

namespace {

// ---------------------------------------------------------------------------
// A plant as the emulator's plant objects make it: first-order lags behind a
// dead time, stepped every 10 ms, writing the analog target every 500 ms; a
// step controller's valve is integrated from its relays.

struct Lag {
    double gain = 1.0;
    int deadMs = 0;
    // Time constants in order from input to output. The list needs at least one entry, since Step
    // starts its loop at size() - 1, and each entry should be 10 or more: at 10 the weight is 1
    // and the stage simply copies its input.
    std::vector<int> lagsMs{10};
    // Inputs still inside the dead time, oldest at the front.
    std::deque<double> line;
    std::vector<double> stage;

    // Advances the object by 10 ms and returns the last stage. The input passes the dead time
    // first, then the gain, then the lags; the gain is applied once, at stage 0.
    double Step(double x) {
        // The lags are assigned after construction, so the stages are sized at the first step. A
        // later change in the number of lags restarts every stage at zero.
        if (stage.size() != lagsMs.size()) stage.assign(lagsMs.size(), 0.0);
        line.push_back(x);
        const double d = line.front();
        // With a dead time of 4000 ms the line holds 400 values between calls, so an input comes
        // out 400 steps later. Until the line has filled, the front stays at the very first input.
        // With no dead time the value just pushed is used and removed at once.
        if (line.size() > static_cast<size_t>(deadMs / 10)) line.pop_front();
        // Runs from the last stage down so that each one reads its predecessor's value from the
        // previous step; going upwards would let an input pass through all stages within one step.
        // Stopping at 1 also keeps the unsigned index from wrapping below zero.
        for (size_t j = lagsMs.size() - 1; j >= 1; --j) {
            const double a = 10.0 / lagsMs[j];
            stage[j] = (1 - a) * stage[j] + a * stage[j - 1];
        }
        // Share of the remaining distance covered in one step: a lag of 1000 ms gives 0.01, or 1 %
        // every 10 ms.
        const double a = 10.0 / lagsMs[0];
        stage[0] = (1 - a) * stage[0] + a * gain * d;
        return stage.back();
    }
    double Output() const { return stage.empty() ? 0.0 : stage.back(); }
};

// Object i is driven by loop i, or by object i - 1 when loop i - 1 is a cascade.
struct Plant {
    Lag units[kLoopCount];
    CChannelRef targets[kLoopCount];
    // Valve positions in percent for loops that are step controllers; they start fully closed and
    // keep their value between ticks.
    double positions[kLoopCount] = {};
    int counter = 0;

    Plant() {
        for (CChannelRef& t : targets) t = CChannelRef(255, 255);
    }

    // Gives the drive of object i in percent. For an active step controller it also moves the
    // valve by one tick, so it must be called just once per tick and loop.
    double InputOf(unsigned i) {
        CBaseControl* loop = GetLoop(i);
        if (!loop->IsActive() || !loop->IsStepController()) return loop->GetOutputValue();
        const double travel = LoopTravelSeconds(*loop->GetConfig());
        // Percent per 10 ms tick: a travel of 10 s gives 0.1, so 1000 ticks cover the full stroke.
        // A travel time of zero would divide by zero and is taken as a full stroke in one tick.
        const double move = travel > 0 ? 1.0 / travel : 100.0;
        const COutput* more = loop->GetOutput(0);
        const COutput* less = loop->GetOutput(1);
        // The two relays are handled independently; if both were energised, the moves would cancel
        // out.
        if (more && more->IsRelayEnergised()) positions[i] += move;
        if (less && less->IsRelayEnergised()) positions[i] -= move;
        positions[i] = std::fmin(100.0, std::fmax(0.0, positions[i]));
        return positions[i];
    }

    // One 10 ms step of all objects. Ascending order matters for a cascade: object i - 1 has
    // already been stepped when object i reads its output in the same tick.
    void Tick() {
        for (unsigned i = 0; i < kLoopCount; ++i) {
            // An object without a valid analog target is passed over completely, so neither its
            // lag nor its valve position advances.
            if (!targets[i].IsValid() || !targets[i].IsAnalog()) continue;
            const bool series = i % 2 == 1 && GetLoop(i - 1)->HasCascadeLoop();
            const double in = series ? units[i - 1].Output() : InputOf(i);
            const double out = units[i].Step(in);
            if (counter == 0) {
                const ChannelConfig* c = GetAnalogConfig(targets[i]);
                const double low = c->GetRangeLow(), high = c->GetRangeHigh();
                // The object works in percent and the channel in engineering units: 40 % on a
                // range of 0 to 250 is stored as 100. The lag steps every tick, but the channel
                // sees a new value only every 50th, beginning with the first.
                StorePlantValue(targets[i], static_cast<float>((high - low) * out / 100.0 + low));
            }
        }
        if (++counter == 50) counter = 0;
    }
};

// ---------------------------------------------------------------------------
// Loops on hand-built records: group 0 current inputs 0-100 as process
// values, current outputs 0-7 on a module in slot 3, outputs 0-4 pulse-width.

using Event = JournalEvent;

class LoopTest : public ::testing::Test {
protected:
    // The records are global and outlive a test, so they are cleared first; the hardware set-up
    // then writes into the cleared records and would be lost in the reverse order.
    void SetUp() override {
        ClearConfigRecords();
        MakeLoopTestHardware(8, 5);
    }

    static LoopConfig& Loop(unsigned n) { return MakeTestLoop(n); }
    // Loop n as a step controller on outputs 0 (more) and 1 (less).
    static LoopConfig& StepLoop(unsigned n) {
        LoopConfig& c = Loop(n);
        // Assigned rather than or-ed, so any flags set by the helper are dropped.
        c.flags = 0x10 | 0x04;  // on, discrete outputs, output kind 0
        // Output numbers in the records count from 1, with 0 meaning none: 1 here is output 0, and
        // the 2 below is output 1.
        c.outputNumber = 1;
        c.lessOutput = 2;
        c.travelTime = 10;
        c.minPulse = 1;    // 10 ticks of the 1000-tick period
        c.maxPulse = 100;
        return c;
    }
    static void Apply(bool restore = true) { ApplyLoopTestRecords(true, restore); }
    static void SetPv(unsigned channel, float v) { StorePlantValue(CChannelRef(0, channel), v); }
    // A sensor fault on the channel (out of range with range faults on), and its end.
    static void FailPv(unsigned channel) {
        g_inputConfigs[channel].inputOptions |= 0x04;
        StoreSimulatedValue(CChannelRef(0, channel), 1000.0f);
    }
    // The fault ends after the input's restore delay of 100 passes.
    static void RestorePv(unsigned channel, float v) {
        // 102 passes outlast the delay of 100. The value is written again before every pass, and
        // the loops themselves are not stepped here, so a test must step them afterwards to see
        // the recovery.
        for (int i = 0; i < 102; ++i) {
            StoreSimulatedValue(CChannelRef(0, channel), v);
            TickChannelsAndGroups();
        }
    }
    static void StepLoop1(CBaseControl& loop) {
        // One 100 ms pass for a single loop of any number, without stepping its partner. Step
        // computes the demand before DriveStepOutputs turns it into pulses; tests of cascades or
        // of several loops use StepAllLoops instead.
        loop.Step();
        loop.DriveStepOutputs();
        loop.RetainLoopState();
    }
    static void Slices(int n) {
        // One slice is a 10 ms tick of the pulse outputs, so ten slices go with one loop step.
        for (int i = 0; i < n; ++i) StepPulseOutputs();
    }
    // The loops' journal events since the last call.
    std::vector<Event> NewEvents() { return journal_.NewEvents(13); }

    // The history test relies on time moving only when it calls Advance.
    TestClockGuard clock_{{2026, 5, 4, 8, 0, 0, 0}};
    // Tests also call NewEvents and drop the result, to discard records made during their set-up.
    JournalCursor journal_;
};

// Even numbers are main loops and odd ones auxiliary, with the pair index being n / 2. Loop 5 is
// auxiliary record 2 at offset 160, so those records take 80 bytes; loop 4 is main record 2 at
// offset 208, which fits the 104 bytes checked at the end. Number 8 is the first past the last
// loop and gives null from both lookups.
TEST_F(LoopTest, LoopNumbersMapToPairsAndRecords) {
    EXPECT_EQ(GetLoop(4), &g_mainLoops[2]);
    EXPECT_EQ(GetLoop(5), &g_auxLoops[2]);
    EXPECT_EQ(GetLoop(8), nullptr);
    // Record offsets in the image: auxiliary records from 116172, main from 116492.
    const uint8_t* aux = GetConfigBlockData(ConfigBlock::AuxLoops);
    const uint8_t* main = GetConfigBlockData(ConfigBlock::MainLoops);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(GetLoopConfig(5)), aux + (116332 - 116172));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(GetLoopConfig(4)), main + (116700 - 116492));
    EXPECT_EQ(GetLoopConfig(8), nullptr);
    EXPECT_FALSE(GetLoop(4)->IsAuxiliary());
    EXPECT_TRUE(GetLoop(5)->IsAuxiliary());
    EXPECT_EQ(GetLoop(4)->GetConfigSize(), 104u);
}

TEST_F(LoopTest, ConfiguredAndActive) {
    struct Case {
        const char* what;
        // Edits the global records before the apply. The lambdas capture nothing, which is what
        // lets them convert to a plain function pointer.
        void (*edit)();
        unsigned loop;
        bool configured, active;
    } cases[] = {
        {"analog loop", [] {}, 0, true, true},
        {"switched off", [] { g_mainLoopConfigs[0].flags &= ~0x10; }, 0, true, false},
        {"no PV channel", [] { g_mainLoopConfigs[0].pvChannel = 0; }, 0, false, false},
        {"no output", [] { g_mainLoopConfigs[0].outputNumber = 0; }, 0, false, false},
        {"current output not fitted", [] { g_mainLoopConfigs[0].outputNumber = 9; }, 0, false, false},
        {"pulse output that is not pulse-width",
         [] {
             g_mainLoopConfigs[0].flags |= 0x04;
             g_mainLoopConfigs[0].outputNumber = 6;
         },
         0, false, false},
        {"step controller without a less output",
         [] {
             StepLoop(0);
             g_mainLoopConfigs[0].lessOutput = 0;
         },
         0, false, false},
        {"PV channel off", [] { g_inputConfigs[0].flags = 0; }, 0, false, false},
        {"cascade outer loop follows its main loop",
         [] {
             g_mainLoopConfigs[0].flags = 0x10 | 0x01 | (LoopConfig::kDirect << 5);
             Loop(1).flags = LoopConfig::kDirect << 5;  // itself off
         },
         1, true, true},
        {"remote-setpoint auxiliary loop is never active",
         [] {
             g_mainLoopConfigs[0].remoteOptions = 0x04;  // remote from input
             g_mainLoopConfigs[0].remoteSource = 5;
             Loop(1);
         },
         1, true, false},
    };
    // Each case rebuilds loop 0 and switches loop 1 and the PV channel back to their starting
    // state, because the records keep the edits of the case before. The channel flag has to be
    // restored by hand, as the "PV channel off" case clears it.
    for (const Case& c : cases) {
        Loop(0);
        Loop(1).flags = 0;
        g_inputConfigs[0].flags = 0x20;
        c.edit();
        Apply();
        EXPECT_EQ(GetLoop(c.loop)->IsConfigured(), c.configured) << c.what;
        EXPECT_EQ(GetLoop(c.loop)->IsActive(), c.active) << c.what;
    }
}

// Removes both kinds of output a loop could drive: the current module in slot 3 and the
// pulse-width option of outputs 0 to 4. The manual output of 40 must come through a pass
// unchanged.
TEST_F(LoopTest, LoopsStopWithoutCurrentOrPulseOutputs) {
    Loop(0);
    g_hardwareConfig.slotTypes[3] = 0;
    for (unsigned o = 0; o < 5; ++o) g_outputConfigs[o].options = 0;
    Apply();
    EXPECT_TRUE(AreLoopsStopped());
    EXPECT_FALSE(GetLoop(0)->IsConfigured());
    SetPv(0, 10.0f);
    GetLoop(0)->SetOutput(40.0f);
    StepAllLoops();  // nothing runs
    EXPECT_EQ(GetLoop(0)->GetOutputRaw(), 40.0f);
}

// Exact comparisons are intended. Entering Automatic makes the setpoint equal to the PV, so the
// error is zero, and the present output becomes the base to which the control terms are added; the
// first step then adds nothing.
TEST_F(LoopTest, BumplessStartKeepsTheOutputExactly) {
    Loop(0).proportional[0] = 2.0f;
    g_mainLoopConfigs[0].integral[0] = 10.0f;
    Apply();
    CBaseControl& loop = *GetLoop(0);
    SetPv(0, 47.3f);
    loop.SetOutput(30.25f);
    loop.SetMode(kLoopAutomatic, 0);
    ASSERT_EQ(loop.GetMode(), kLoopAutomatic);
    EXPECT_EQ(loop.GetLocalSetpoint(), 47.3f);  // after a restart the PV becomes the setpoint
    StepLoop1(loop);
    EXPECT_EQ(loop.GetOutputRaw(), 30.25f);
    EXPECT_EQ(loop.GetOutputBase(), 30.25f);
}

// The first change to Automatic after an apply takes the PV even with the keep option, since no
// earlier setpoint is valid yet. The second change finds the restart flag gone and keeps 65
// although the PV is still 20.
TEST_F(LoopTest, KeepSetpointOnAutomaticExceptAfterARestart) {
    Loop(0).remoteOptions = 0x10;  // keep the setpoint
    Apply();
    CBaseControl& loop = *GetLoop(0);
    SetPv(0, 20.0f);
    loop.SetMode(kLoopAutomatic, 0);
    EXPECT_EQ(loop.GetLocalSetpoint(), 20.0f);  // restart flag: the PV
    loop.SetLocalSetpoint(65.0f);
    loop.SetMode(kLoopManual, 0);
    loop.SetMode(kLoopAutomatic, 0);
    EXPECT_EQ(loop.GetLocalSetpoint(), 65.0f);  // kept
}

// The output is base + B x e + sum, where the sum grows by e / 100 per step. The setpoint is 60
// and the base 30, so the first row gives 30 + 2 x 10 + 0.1 = 50.1 and the second 30 + 2 x 8 +
// 0.18 = 46.18.
TEST_F(LoopTest, PositionFormPidSteps) {
    // A = 1, B = 2, C = 10 s (100 steps), k = 1 (range 0-100); D = 1 with derivative.
    struct Row {
        float pv, output;
    };
    struct Case {
        bool derivative;
        std::vector<Row> rows;
    } cases[] = {
        {false, {{50, 50.1f}, {52, 46.18f}, {55, 40.23f}, {60, 30.23f}, {62, 26.21f}}},
        // d = e - e5 every fifth step, held in between; the first step takes d = e.
        {true, {{50, 60.1f}, {52, 56.18f}, {55, 50.23f}, {60, 40.23f}, {62, 36.21f}, {61, 17.2f}}},
    };
    for (const Case& c : cases) {
        LoopConfig& r = Loop(0);
        r.proportional[0] = 2.0f;
        r.integral[0] = 10.0f;
        r.derivative[0] = 1.0f;
        if (c.derivative) r.flags |= 0x08;
        Apply();
        CBaseControl& loop = *GetLoop(0);
        SetPv(0, 50.0f);
        loop.SetOutput(30.0f);
        loop.SetMode(kLoopAutomatic, 0);
        // Must follow the mode change, which overwrites the setpoint with the PV.
        loop.SetLocalSetpoint(60.0f);
        for (const Row& row : c.rows) {
            SetPv(0, row.pv);
            StepLoop1(loop);
            EXPECT_NEAR(loop.GetOutputRaw(), row.output, 1e-3) << "derivative " << c.derivative << " pv " << row.pv;
        }
        // The next case needs a real change from Manual to Automatic to start bumpless again; a
        // request for the present mode would do nothing.
        loop.SetMode(kLoopManual, 0);
    }
}

// The sum is limited so that base + gain x sum stays within the output limits. With gain -2 and
// the upper limit 80 that is (80 - 50) / -2 = -15, which is why a negative gain swaps the two
// bounds.
TEST_F(LoopTest, IntegralIsLimitedToTheOutputRange) {
    struct Case {
        float gain;
        float error;       // sp - pv while saturating
        float limitOutput; // where the output saturates
        float integral;    // the limited sum
    } cases[] = {
        {1.0f, 40.0f, 80.0f, 30.0f},    // Ihi = (80 - 50) / 1
        {1.0f, -40.0f, 20.0f, -30.0f},  // Ilo = (20 - 50) / 1
        {-1.0f, 40.0f, 20.0f, 30.0f},   // negative gain: the bounds swap
        {-2.0f, -40.0f, 80.0f, -15.0f},
    };
    for (const Case& c : cases) {
        LoopConfig& r = Loop(0);
        r.gain[0] = c.gain;
        r.proportional[0] = 0.0f;
        r.integral[0] = 1.0f;  // 10 steps
        r.outputLow = 20.0f;
        r.outputHigh = 80.0f;
        Apply();
        CBaseControl& loop = *GetLoop(0);
        SetPv(0, 50.0f);
        loop.SetOutput(50.0f);
        loop.SetMode(kLoopAutomatic, 0);
        loop.SetLocalSetpoint(50.0f + c.error);
        // An error of 40 adds 4 to the sum per step, so a limit of 30 is reached at the eighth
        // step and the rest of the 50 would expose wind-up.
        for (int i = 0; i < 50; ++i) StepLoop1(loop);
        EXPECT_EQ(loop.GetOutputRaw(), c.limitOutput) << c.gain << " " << c.error;
        EXPECT_NEAR(loop.GetIntegralSum(), c.integral, 1e-4) << c.gain << " " << c.error;
        // No wind-up: the output leaves the limit at the first step of the
        // other sign.
        loop.SetLocalSetpoint(50.0f - c.error / 40.0f);
        StepLoop1(loop);
        EXPECT_NE(loop.GetOutputRaw(), c.limitOutput) << c.gain << " " << c.error;
        loop.SetMode(kLoopManual, 0);
    }
}

// Both values mean that the sum is held, neither cleared nor divided by zero. Five steps at an
// error of 10 with 5 s, or 50 steps, give a sum of 1, and five more steps must leave it there.
TEST_F(LoopTest, IntegralTimeZeroOrNoneHoldsTheSum) {
    for (float c : {0.0f, kNoIntegralAction}) {
        Loop(0).proportional[0] = 0.0f;
        g_mainLoopConfigs[0].integral[0] = 5.0f;
        Apply();
        CBaseControl& loop = *GetLoop(0);
        SetPv(0, 40.0f);
        loop.SetOutput(50.0f);
        loop.SetMode(kLoopAutomatic, 0);
        loop.SetLocalSetpoint(50.0f);
        for (int i = 0; i < 5; ++i) StepLoop1(loop);
        const float sum = loop.GetIntegralSum();
        EXPECT_NEAR(sum, 5 * 10.0f / 50.0f, 1e-4);
        g_mainLoopConfigs[0].integral[0] = c;  // changed after the apply's repair
        for (int i = 0; i < 5; ++i) StepLoop1(loop);
        EXPECT_NEAR(loop.GetIntegralSum(), sum, 1e-4) << c;
        loop.SetMode(kLoopManual, 0);
    }
}

// Requests and journal records number the modes differently. Mode 2 is Remote and 3 is Cascade,
// while the record codes are 3 for Remote and 2 for Cascade. Reason 2, a change from the network,
// adds 8 to the code, so Automatic is recorded as 9. The last member of a record is the loop
// number.
TEST_F(LoopTest, ModeChangesAndTheirJournalRecords) {
    using E = Event;
    struct Case {
        const char* what;
        void (*setUp)();
        std::vector<std::pair<int32_t, int32_t>> requests;  // mode, reason
        int32_t mode;
        std::vector<E> events;
    } cases[] = {
        {"Manual to Automatic and back", [] {}, {{1, 0}, {0, 0}}, 0, {{13, 1, 0}, {13, 0, 0}}},
        {"a request for the present mode records nothing", [] {}, {{1, 0}, {1, 0}}, 1, {{13, 1, 0}}},
        {"from the network", [] {}, {{1, 2}, {0, 2}}, 0, {{13, 9, 0}, {13, 8, 0}}},
        {"Remote from Manual passes Automatic",
         [] {
             g_mainLoopConfigs[0].setpointOptions = LoopConfig::kChannelSource;
             g_mainLoopConfigs[0].remoteSource = 3;
         },
         {{3, 0}},
         2,
         {{13, 1, 0}, {13, 3, 0}}},
        {"Remote straight from Manual; Automatic is refused",
         [] {
             g_mainLoopConfigs[0].setpointOptions = LoopConfig::kChannelSource;
             g_mainLoopConfigs[0].remoteSource = 3;
             g_mainLoopConfigs[0].remoteOptions = 0x01;
         },
         {{3, 0}, {1, 0}},
         2,
         {{13, 3, 0}}},
        {"Remote again after Remote writes a new record",
         [] {
             g_mainLoopConfigs[0].setpointOptions = LoopConfig::kChannelSource;
             g_mainLoopConfigs[0].remoteSource = 3;
         },
         {{3, 0}, {3, 0}, {1, 0}},
         1,
         {{13, 1, 0}, {13, 3, 0}, {13, 3, 0}, {13, 1, 0}}},
        {"no remote source: Remote ends in Automatic", [] {}, {{3, 0}}, 1, {{13, 1, 0}}},
        {"Cascade, then Manual",
         [] {
             g_mainLoopConfigs[0].flags |= 0x01;
             Loop(1);
         },
         {{3, 0}, {0, 0}},
         0,
         {{13, 1, 0}, {13, 2, 0}, {13, 0, 0}}},
    };
    // A request for mode 3 is resolved by the record: Cascade with a cascade partner, Remote with
    // a remote source, otherwise Automatic. On the way up from Manual, Automatic is entered and
    // recorded first unless option 0x01 rules it out.
    for (const Case& c : cases) {
        Loop(0);
        Loop(1).flags = 0;
        c.setUp();
        Apply();
        SetPv(0, 30.0f);
        SetPv(1, 30.0f);
        SetPv(3, 30.0f);
        // Drops what the apply and the previous case's return to Manual have recorded.
        NewEvents();
        CBaseControl& loop = *GetLoop(0);
        for (auto [mode, reason] : c.requests) loop.SetMode(mode, reason);
        EXPECT_EQ(loop.GetMode(), c.mode) << c.what;
        EXPECT_EQ(NewEvents(), c.events) << c.what;
        loop.SetMode(kLoopManual, 0);
    }
}

// Loop 1 is the outer loop of loop 0. Only the inner loop is asked for Cascade; the outer one is
// put into Automatic along with it, and only the inner loop writes journal records.
TEST_F(LoopTest, CascadeOuterOutputBecomesTheInnerSetpoint) {
    Loop(0).flags |= 0x01;  // cascade
    Loop(1).proportional[0] = 1.0f;
    Apply();
    CBaseControl& inner = *GetLoop(0);
    CBaseControl& outer = *GetLoop(1);
    SetPv(0, 30.0f);
    SetPv(1, 40.0f);
    inner.SetMode(kLoopCascade, 0);
    ASSERT_EQ(inner.GetMode(), kLoopCascade);
    EXPECT_EQ(outer.GetMode(), kLoopAutomatic);
    // The outer loop starts bumpless at the inner setpoint's place in its range.
    EXPECT_NEAR(outer.GetOutputRaw(), 30.0f, 1e-4);
    outer.SetLocalSetpoint(50.0f);
    // Needs the full pass: the outer loop has to be stepped before the inner one for its new
    // output to arrive as a setpoint without a pass of delay.
    StepAllLoops();
    // Outer: 30 + 1 x (50 - 40) = 40 %, the inner setpoint of the same pass.
    EXPECT_NEAR(outer.GetOutputValue(), 40.0f, 1e-4);
    EXPECT_NEAR(inner.GetLocalSetpoint(), 40.0f, 1e-4);
    // The outer PV fails: the inner loop records it and falls back to Automatic.
    NewEvents();
    FailPv(1);
    StepAllLoops();
    EXPECT_EQ(inner.GetMode(), kLoopAutomatic);
    EXPECT_EQ(outer.GetMode(), kLoopManual);
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{13, 13, 0}, {13, 1, 0}}));
    inner.SetMode(kLoopManual, 0);
}

TEST_F(LoopTest, CascadeWithoutAutomaticFallsBackToManualOnce) {
    Loop(0).flags |= 0x01;
    g_mainLoopConfigs[0].remoteOptions = 0x01;  // no Automatic mode
    Loop(1);
    Apply();
    CBaseControl& inner = *GetLoop(0);
    SetPv(0, 30.0f);
    SetPv(1, 40.0f);
    inner.SetMode(kLoopCascade, 0);
    ASSERT_EQ(inner.GetMode(), kLoopCascade);
    NewEvents();
    FailPv(1);
    // Three passes with the fault still present must produce a single pair of records, the failure
    // (13) and the change to Manual (0).
    for (int i = 0; i < 3; ++i) StepAllLoops();
    EXPECT_EQ(inner.GetMode(), kLoopManual);
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{13, 13, 0}, {13, 0, 0}}));
}

TEST_F(LoopTest, EffectiveSetpointSourcesAndClamps) {
    struct Case {
        const char* what;
        void (*setUp)();
        // A ratio or source of 0 in a case without a remote input source is just a filler.
        float local, ratio, source;
        float effective;
    } cases[] = {
        {"own limits", [] {
             g_mainLoopConfigs[0].remoteOptions = 0x02;
             g_mainLoopConfigs[0].setpointLow = 10.0f;
             g_mainLoopConfigs[0].setpointHigh = 40.0f;
         }, 60.0f, 0.0f, 0.0f, 40.0f},
        {"PV range", [] {}, 150.0f, 0.0f, 0.0f, 100.0f},
        {"PV range low end", [] {}, -3.0f, 0.0f, 0.0f, 0.0f},
        {"channel source", [] {
             g_mainLoopConfigs[0].setpointOptions = LoopConfig::kChannelSource;
             g_mainLoopConfigs[0].remoteSource = 3;
         }, 10.0f, 0.0f, 33.0f, 33.0f},
        {"input source times the ratio", [] {
             g_mainLoopConfigs[0].remoteOptions = 0x04 | 0x08;
             g_mainLoopConfigs[0].remoteSource = 3;
         }, 10.0f, 2.0f, 20.0f, 40.0f},
        {"input source over the ratio", [] {
             g_mainLoopConfigs[0].remoteOptions = 0x04;
             g_mainLoopConfigs[0].remoteSource = 3;
         }, 10.0f, 4.0f, 20.0f, 5.0f},
        {"a ratio near zero keeps the local setpoint", [] {
             g_mainLoopConfigs[0].remoteOptions = 0x04;
             g_mainLoopConfigs[0].remoteSource = 3;
         }, 10.0f, 0.0005f, 20.0f, 10.0f},
    };
    // Without a source the Cascade request ends in Automatic and the local setpoint counts. The
    // source is 20 in the ratio cases: 2 x 20 = 40 with option 0x08, 20 / 4 = 5 without it. For a
    // ratio of 0.0005 the division would give 40000, so the local setpoint of 10 is used instead.
    for (const Case& c : cases) {
        Loop(0);
        Loop(1).flags = 0;
        c.setUp();
        Apply();
        CBaseControl& loop = *GetLoop(0);
        SetPv(0, 50.0f);
        SetPv(3, c.source);
        loop.SetMode(kLoopCascade, 0);  // Remote where a source is set
        // Set after the mode change, since entering Automatic would replace it with the PV of 50.
        loop.SetLocalSetpoint(c.local);
        if (loop.GetMode() == kLoopRemote) loop.SetRemoteRatio(c.ratio);
        EXPECT_NEAR(loop.GetEffectiveSetpoint(), c.effective, 1e-4) << c.what;
        loop.SetMode(kLoopManual, 0);
    }
}

// With an input source the auxiliary loop does not regulate; its setpoint and the main loop's
// ratio are one value seen from two sides. Writing 3 through the auxiliary loop therefore gives
// the main loop 3 x 25 = 75.
TEST_F(LoopTest, RemoteAuxiliaryMirrorsTheMainSetpoint) {
    Loop(0).remoteOptions = 0x04 | 0x08;  // remote from input 3, ratio x source
    g_mainLoopConfigs[0].remoteSource = 3;
    Loop(1);
    Apply();
    CBaseControl& main = *GetLoop(0);
    CBaseControl& aux = *GetLoop(1);
    SetPv(0, 50.0f);
    SetPv(3, 25.0f);
    main.SetMode(kLoopCascade, 0);
    ASSERT_EQ(main.GetMode(), kLoopRemote);
    // Entering Remote aligns the ratio: 50 = ratio x 25.
    EXPECT_NEAR(main.GetRemoteRatio(), 2.0f, 1e-5);
    EXPECT_NEAR(aux.GetEffectiveSetpoint(), 2.0f, 1e-5);
    aux.SetLocalSetpoint(3.0f);  // the aux loop's setpoint is the main loop's ratio
    EXPECT_NEAR(main.GetRemoteRatio(), 3.0f, 1e-5);
    EXPECT_NEAR(main.GetEffectiveSetpoint(), 75.0f, 1e-4);
    main.SetMode(kLoopManual, 0);
    // A zero source: the ratio becomes the edit maximum (the source's range).
    SetPv(3, 0.0f);
    main.SetMode(kLoopCascade, 0);
    EXPECT_EQ(main.GetRemoteRatio(), 100.0f);
    main.SetMode(kLoopManual, 0);
}

TEST_F(LoopTest, OperatorEdits) {
    Loop(0).setpointOptions = 2 << 3;  // edit step code 2: grid 0.1
    Apply();
    CBaseControl& loop = *GetLoop(0);
    SetPv(0, 50.0f);
    loop.SetOutput(20.0f);
    // BeginEdit picks the edited value by the present mode and copies it, so it has to be called
    // again after a mode change. SetEditValue alone leaves the loop untouched until ApplyEdit.
    loop.BeginEdit();  // Manual: the output
    EXPECT_EQ(loop.GetEditValue(), 20.0f);
    EXPECT_EQ(loop.GetEditIncrement(1), 0.1f);
    loop.SetEditValue(35.0f);
    loop.ApplyEdit();
    EXPECT_EQ(loop.GetOutputRaw(), 35.0f);
    // Counted in loop steps: 25 steps are 2.5 s. A step controller waits this long before it
    // moves.
    EXPECT_EQ(loop.GetHoldCount(), 25);
    loop.SetMode(kLoopAutomatic, 0);
    loop.BeginEdit();
    EXPECT_EQ(loop.GetEditValue(), 50.0f);
    EXPECT_EQ(loop.GetEditMin(), 0.0f);
    EXPECT_EQ(loop.GetEditMax(), 100.0f);
    loop.SetEditValue(52.5f);
    loop.ApplyEdit();
    EXPECT_EQ(loop.GetLocalSetpoint(), 52.5f);
    loop.SetMode(kLoopManual, 0);
}

// In Remote a main loop steps its edit by the ratio on the auxiliary loop's
// grid, also when the source is a plain channel.
TEST_F(LoopTest, RemoteEditIncrementFollowsTheRatio) {
    Loop(0).setpointOptions = LoopConfig::kChannelSource;
    g_mainLoopConfigs[0].remoteSource = 3;
    Loop(1).flags = 0;
    g_auxLoopConfigs[0].setpointOptions = 3 << 3;  // edit step code 3: grid 1
    Apply();
    // From a ratio of 12.34 the step up on a grid of 1 leads to 13 and is 0.66, the step down
    // leads to 12 and is 0.34. The grid comes from the auxiliary record even though that loop is
    // switched off here.
    CBaseControl& loop = *GetLoop(0);
    SetPv(0, 50.0f);
    SetPv(3, 20.0f);
    loop.SetMode(kLoopCascade, 0);
    ASSERT_EQ(loop.GetMode(), kLoopRemote);
    loop.SetRemoteRatio(12.34f);
    EXPECT_NEAR(loop.GetEditIncrement(1), 0.66f, 1e-4);
    EXPECT_NEAR(loop.GetEditIncrement(2), 0.34f, 1e-4);
    loop.SetMode(kLoopManual, 0);
}

// Direction 1 is up and 2 is down. Code 0 gives a base step that grows with the value, 0.001 at 5
// and 1 at 5000, or 0.1 at 5 for a temperature. A grid code returns the distance to the next grid
// point: 12.34 goes up 0.06 to 12.4, while 12.3 already lies on the grid and gets a whole step of
// 0.1.
TEST(EditIncrementTest, Table) {
    struct Case {
        int direction;
        float value;
        unsigned code;
        bool temperature;
        float step;
    } cases[] = {
        {1, 5.0f, 0, false, 0.001f},   {1, 50.0f, 0, false, 0.01f},  {1, 500.0f, 0, false, 0.1f},
        {1, 5000.0f, 0, false, 1.0f},  {1, 5.0f, 0, true, 0.1f},     {1, 12.34f, 2, false, 0.06f},
        {2, 12.34f, 2, false, 0.04f},  {1, 12.3f, 2, false, 0.1f},   {1, 5.0f, 3, false, 1.0f},
        {1, 12.34f, 7, false, 0.01f},  // codes beyond the grid table give the base step
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CalcEditIncrement(c.direction, c.value, c.code, c.temperature), c.step, 1e-4)
            << c.direction << " " << c.value << " " << c.code;
    }
}

TEST_F(LoopTest, PvFailureRecordsOnceAndAcknowledges) {
    Loop(0);
    Loop(2).flags |= 0x80;  // retained: stays in Automatic
    Apply();
    CBaseControl& plain = *GetLoop(0);
    CBaseControl& retained = *GetLoop(2);
    SetPv(0, 40.0f);
    SetPv(2, 40.0f);
    plain.SetMode(kLoopAutomatic, 0);
    retained.SetMode(kLoopAutomatic, 0);
    NewEvents();
    FailPv(0);
    FailPv(2);
    // Two passes, to show that a lasting fault is recorded once. The expected records have loop 2
    // before loop 0, so they also fix the order in which the loops are stepped.
    StepAllLoops();
    StepAllLoops();
    EXPECT_EQ(plain.GetMode(), kLoopManual);
    EXPECT_EQ(retained.GetMode(), kLoopAutomatic);
    // Bit 0x1 is the present failure and bit 0x2 the missing acknowledgement. The first goes with
    // the fault, the second only through AcknowledgeLoopFaults, and the annunciator stays on while
    // either is set.
    EXPECT_EQ(plain.GetStatus(), 0x3u);
    EXPECT_EQ(retained.GetStatus(), 0x3u);
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{13, 13, 2}, {13, 13, 0}, {13, 0, 0}}));
    EXPECT_TRUE(g_annunciator.GetActive() & CAnnunciator::kLoopFault);

    RestorePv(0, 40.0f);
    RestorePv(2, 40.0f);
    StepAllLoops();
    EXPECT_EQ(plain.GetStatus(), 0x2u);  // back, not yet acknowledged
    EXPECT_TRUE(g_annunciator.GetActive() & CAnnunciator::kLoopFault);
    EXPECT_TRUE(AcknowledgeLoopFaults());
    EXPECT_FALSE(AcknowledgeLoopFaults());
    // The annunciator is brought up to date by a loop pass, not by the acknowledgement itself.
    StepAllLoops();
    EXPECT_FALSE(g_annunciator.GetActive() & CAnnunciator::kLoopFault);
    retained.SetMode(kLoopManual, 0);
}

// Flag 0x80 lets a loop return to Automatic after a restart. A loop retained in Manual stays there
// with its restart flag set, so its next change to Automatic takes the PV as setpoint.
TEST_F(LoopTest, RestartRestoresOnlyAutomatic) {
    Loop(0).flags |= 0x80;
    Loop(2).flags |= 0x80;
    Apply();
    SetPv(0, 40.0f);
    SetPv(2, 40.0f);
    GetLoop(0)->SetMode(kLoopAutomatic, 0);
    GetLoop(0)->SetLocalSetpoint(44.0f);
    GetLoop(2)->SetMode(kLoopManual, 0);
    for (int i = 0; i < 11; ++i) StepAllLoops();  // retained every 11th step
    EXPECT_EQ(g_loopRetained.mode[0], kLoopAutomatic);
    EXPECT_EQ(g_loopRetained.setpoint[0], 44.0f);
    // Happens after the retained copy was written, so the restart must bring back Automatic from
    // that copy and not from the loop's present state.
    GetLoop(0)->SetMode(kLoopManual, 0);
    NewEvents();
    InitAllLoops(true);  // as at a device start
    EXPECT_EQ(GetLoop(0)->GetMode(), kLoopAutomatic);
    EXPECT_EQ(GetLoop(0)->GetLocalSetpoint(), 44.0f);
    EXPECT_EQ(GetLoop(2)->GetMode(), kLoopManual);
    EXPECT_TRUE(GetLoop(2)->GetRestartFlag());
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{13, 1, 0}}));
    GetLoop(0)->SetMode(kLoopManual, 0);
}

TEST_F(LoopTest, FilterAndHistories) {
    Loop(0).filterTime = 30;
    g_mainLoopConfigs[0].trendPeriodCode = 0;
    Apply();
    CBaseControl& loop = *GetLoop(0);
    // At ten samples per second 30 s would need 300 samples; the length is limited to 250.
    EXPECT_EQ(loop.GetFilterLength(), 250);
    for (uint16_t s : loop.GetPvHistory().samples) ASSERT_EQ(s, kLoopNoSample);
    SetPv(0, 25.0f);
    loop.SetOutput(50.0f);
    // Reading the flag also clears it, so this call removes one left from before.
    loop.TakeHistoryFlag();
    StepLoop1(loop);  // less than 0.5 s since the apply
    EXPECT_FALSE(loop.TakeHistoryFlag());
    clock_.Advance(500);
    StepLoop1(loop);
    EXPECT_TRUE(loop.TakeHistoryFlag());
    EXPECT_FALSE(loop.TakeHistoryFlag());
    // The product is cut, not rounded: 25 x 40.945 = 1023.6 is stored as 1023.
    EXPECT_EQ(loop.GetPvHistory().Newest(), 1023);      // 25 % x 40.945
    EXPECT_EQ(loop.GetOutputHistory().Newest(), 2047);  // 50 % x 40.945
    // The slot before the newest is still empty, so just one sample was taken for the 0.5 s that
    // passed.
    EXPECT_EQ(loop.GetPvHistory().samples[kLoopHistoryLength - 2], kLoopNoSample);
    g_mainLoopConfigs[0].filterTime = 0;
    // Takes the edited filter time from the record without a complete apply.
    loop.UpdatePvFilterAndScale();
    EXPECT_EQ(loop.GetFilterLength(), 0);
}

// The mean covers the samples taken so far, not the full length, so the first step already shows
// 60. Once ten samples are held, each new one replaces the oldest: (9 x 60 + 50) / 10 = 59 and the
// error is 50 - 59 = -9.
TEST_F(LoopTest, FilterAveragesThePv) {
    Loop(0).filterTime = 1;  // 10 samples
    g_mainLoopConfigs[0].proportional[0] = 1.0f;
    Apply();
    CBaseControl& loop = *GetLoop(0);
    SetPv(0, 50.0f);
    loop.SetOutput(50.0f);
    loop.SetMode(kLoopAutomatic, 0);  // setpoint 50
    SetPv(0, 60.0f);
    StepLoop1(loop);  // mean of one sample: 60
    EXPECT_NEAR(loop.GetError(), -10.0f, 1e-4);
    for (int i = 0; i < 9; ++i) StepLoop1(loop);
    EXPECT_NEAR(loop.GetError(), -10.0f, 1e-4);
    SetPv(0, 50.0f);
    StepLoop1(loop);  // nine of 60 and one of 50
    EXPECT_NEAR(loop.GetError(), -9.0f, 1e-4);
    loop.SetMode(kLoopManual, 0);
}

TEST_F(LoopTest, NonlinearModesOfMainLoops) {
    MainLoopConfig& c = g_mainLoopConfigs[0];
    Loop(0);
    c.proportional[0] = 1.0f;
    c.integral[0] = 10.0f;
    c.altProportional = 3.0f;
    c.altIntegral = 20.0f;
    c.negativeErrorGain = 0.5f;
    c.errorThreshold1 = 2.0f;
    c.errorThreshold2 = 5.0f;
    struct Case {
        uint8_t mode;
        float error;
        int steps;  // the first step after a start takes d = e, the sixth d = 0
        // Expected gain, proportional factor and integral time in use after the last step; they
        // come from the normal or the alternative parameters.
        float a, b, ci;
    } cases[] = {
        {1, 1.0f, 1, 1.0f, 0.0f, 20.0f}, {1, 3.0f, 1, 1.0f, 1.0f, 10.0f}, {1, 6.0f, 1, 1.0f, 3.0f, kNoIntegralAction},
        {2, 1.0f, 6, 1.0f, 1.0f, 10.0f}, {2, 3.0f, 6, 1.0f, 1.0f, 20.0f},
        {2, 3.0f, 1, 1.0f, 3.0f, 20.0f},  // e - d x 5 < 0: a zero crossing is predicted
        {3, -1.0f, 1, 0.5f, 1.0f, 10.0f}, {3, 1.0f, 1, 1.0f, 1.0f, 10.0f}, {0, 1.0f, 1, 1.0f, 1.0f, 10.0f},
    };
    // In mode 1 the size of the error selects the parameters: below 2 no proportional action and
    // the alternative integral time, between 2 and 5 the normal set, above 5 the alternative
    // proportional factor without integral. In mode 2 an error of 3 with d = 3 predicts 3 - 15 =
    // -12, so the proportional factor rises to 3; with d = 0 it stays at 1. Mode 3 halves the gain
    // for negative errors only.
    for (const Case& k : cases) {
        c.nonlinearMode = k.mode;
        Apply();
        CBaseControl& loop = *GetLoop(0);
        SetPv(0, 50.0f);
        loop.SetMode(kLoopAutomatic, 0);
        loop.SetLocalSetpoint(50.0f + k.error);
        for (int i = 0; i < k.steps; ++i) StepLoop1(loop);
        EXPECT_EQ(loop.GetGain(), k.a) << int(k.mode) << " " << k.error;
        EXPECT_EQ(loop.GetProportionalFactor(), k.b) << int(k.mode) << " " << k.error;
        EXPECT_EQ(loop.GetIntegralTime(), k.ci) << int(k.mode) << " " << k.error;
        loop.SetMode(kLoopManual, 0);
    }
    // Discrete outputs switch the modes off.
    c.flags |= 0x04;
    c.outputNumber = 1;
    Apply();
    EXPECT_EQ(static_cast<CMainControl*>(GetLoop(0))->GetNonlinearMode(), 0);
}

TEST_F(LoopTest, ExternalLoopOnlyRecords) {
    // The PV is network channel 0 (flat 212): the loop mirrors another device.
    g_externConfigs[0].source = 1;
    g_externConfigs[0].rangeLow = 0.0f;
    g_externConfigs[0].rangeHigh = 100.0f;
    // PV channel numbers count from 1, so 213 is flat channel 212. No output is left in the
    // hardware, which an external loop does not need.
    Loop(0).pvChannel = 213;
    g_mainLoopConfigs[0].setpointOptions = LoopConfig::kChannelSource;
    g_mainLoopConfigs[0].remoteSource = 3;
    g_hardwareConfig.slotTypes[3] = 0;
    for (unsigned o = 0; o < 5; ++o) g_outputConfigs[o].options = 0;
    Apply();
    CBaseControl& loop = *GetLoop(0);
    EXPECT_TRUE(loop.IsExternal());
    EXPECT_TRUE(loop.IsActive());
    EXPECT_FALSE(AreLoopsStopped());         // an external loop runs the loops
    EXPECT_TRUE(g_runStatus & 0x04);
    loop.SetMode(kLoopAutomatic, 0);
    EXPECT_EQ(loop.GetMode(), kLoopAutomatic);
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{13, 1, 0}}));
    // Local changes to an external loop are collected as marks that say which parameters are to be
    // sent to the other device.
    EXPECT_EQ(loop.GetChangeMask(), kChangeMode);
    loop.SetMode(kLoopRemote, 0);  // the other device has not offered a remote setpoint
    EXPECT_EQ(loop.GetMode(), kLoopAutomatic);
    loop.SetRemoteState(2);
    loop.SetMode(kLoopRemote, 0);
    EXPECT_EQ(loop.GetMode(), kLoopRemote);
    loop.SetLocalSetpoint(12.5f);
    loop.SetOutput(7.0f);
    EXPECT_EQ(loop.GetChangeMask(), kChangeMode | kChangeSetpoint | kChangeOutput);
    // Zeroed so that fields not marked as changed can be recognised after packing.
    LoopParameterRecord r{};
    EXPECT_EQ(loop.PackChangedParameters(r), 49u);
    // Packed fields are copied out before they are compared.
    const uint8_t state = r.remoteState, mode = r.mode;
    const float setpoint = r.setpoint, output = r.output, gain = r.gain;
    EXPECT_EQ(state, 2);
    EXPECT_EQ(mode, kLoopRemote);
    EXPECT_EQ(setpoint, 12.5f);
    EXPECT_EQ(output, 7.0f);
    EXPECT_EQ(gain, 0.0f);  // not marked
    // An incoming record takes only what did not change here.
    r.setpoint = 99.0f;
    r.proportional = 4.0f;
    r.filterTime = 50;
    // Packing did not clear the marks, so the incoming setpoint of 99 is still refused, while the
    // unmarked proportional factor is taken. The filter time arrives as 50 and is read back as 5.
    loop.ApplyParameterRecord(r);
    EXPECT_EQ(loop.GetLocalSetpoint(), 12.5f);
    EXPECT_EQ(*loop.GetProportionalFactorPtr(), 4.0f);
    EXPECT_EQ(loop.GetFilterTime(), 5);
    // An external loop is not regulated: the step keeps its output.
    StepLoop1(loop);
    EXPECT_EQ(loop.GetOutputRaw(), 7.0f);
    loop.SetMode(kLoopManual, 0);
}

// ---------------------------------------------------------------------------
// Step controllers

TEST_F(LoopTest, StepControllerSendsItsMoveAsPulses) {
    StepLoop(0);
    Apply();
    CBaseControl& loop = *GetLoop(0);
    ASSERT_TRUE(loop.IsStepController());
    ASSERT_TRUE(loop.IsActive());
    EXPECT_EQ(g_loopRetained.pulseTiming[0][0], 10);
    EXPECT_EQ(g_loopRetained.pulseTiming[0][2], 1000);
    SetPv(0, 50.0f);
    // For a step controller the raw output is centred on 50, which means no move. An edit to 62 is
    // thus a demand of +12 %, and GetOutputValue shows the difference.
    EXPECT_EQ(loop.GetOutputRaw(), 50.0f);
    // Manual without feedback: the edit waits out its hold, then moves.
    loop.BeginEdit();
    loop.SetEditValue(62.0f);
    loop.ApplyEdit();
    EXPECT_NEAR(loop.GetOutputValue(), 12.0f, 1e-5);  // the pending move
    for (int i = 0; i < 24; ++i) StepLoop1(loop);
    EXPECT_FALSE(loop.IsPulsing());
    StepLoop1(loop);  // the hold ran out
    EXPECT_TRUE(loop.IsPulsing());
    EXPECT_NEAR(loop.GetStepDemand(), 12.0f, 1e-5);
    // 12 % of a 10 s travel: 120 ticks, one piece that ends its period.
    EXPECT_EQ(g_pulseOutputStates[0].state, kPulseStep);
    EXPECT_EQ(g_pulseOutputStates[0].countdown, 120u);
    // Each tick is counted after the outputs were stepped, so the tick that ends the pulse already
    // finds the relay off: a countdown of 120 gives 119.
    int on = 0;
    for (int tick = 0; tick < 200; ++tick) {
        StepPulseOutputs();
        on += GetOutput(0)->IsRelayEnergised() ? 1 : 0;
        EXPECT_FALSE(GetOutput(1)->IsRelayEnergised());
    }
    EXPECT_EQ(on, 119);
    EXPECT_FALSE(loop.IsPulsing());
    EXPECT_EQ(g_pulseOutputStates[0].state, kPulseIdle);
}

TEST_F(LoopTest, StepControllerInAutomatic) {
    StepLoop(0).proportional[0] = 1.0f;
    g_mainLoopConfigs[0].integral[0] = kNoIntegralAction;
    Apply();
    CBaseControl& loop = *GetLoop(0);
    SetPv(0, 50.0f);
    loop.SetMode(kLoopAutomatic, 0);
    // A change of the error below the minimum pulse never moves the valve.
    loop.SetLocalSetpoint(50.05f);  // 0.05 % x 10 s = 0.5 tick
    StepLoop1(loop);
    EXPECT_FALSE(loop.IsPulsing());
    // A demand that was too small to send does not start a pause either, so the next step can act
    // at once.
    EXPECT_EQ(loop.GetPauseCount(), 0);
    // A large one is sent as 50 % at most, and the loop pauses a period.
    loop.SetLocalSetpoint(100.0f);
    SetPv(0, 30.0f);  // v = 70 - 0.05
    // The demand is the change of the error, 70 - 0.05 = 69.95, limited to 50. Half of the
    // 1000-tick period is 500 ticks on, and the pause of 100 steps covers the whole period.
    StepLoop1(loop);
    EXPECT_TRUE(loop.IsPulsing());
    EXPECT_EQ(loop.GetStepDemand(), 50.0f);
    EXPECT_EQ(g_pulseOutputStates[0].remainder, 0);
    EXPECT_EQ(g_pulseOutputStates[0].onTime, 500u);
    EXPECT_EQ(loop.GetPauseCount(), 100);
    // Falling: the less output.
    loop.SetLocalSetpoint(0.0f);
    // 100 steps with ten ticks each work off the pause and the pulse in step with one another;
    // only then can the fall of the error appear as a pulse on the less output.
    for (int i = 0; i < 100; ++i) {
        Slices(10);
        StepLoop1(loop);
    }
    EXPECT_EQ(g_pulseOutputStates[1].state, kPulseStep);
    EXPECT_LT(loop.GetStepDemand(), 0.0f);
    loop.SetMode(kLoopManual, 0);
    // Leaving Automatic breaks off a running pulse. The output is then stopped rather than idle,
    // and the raw output returns to 50, no move.
    EXPECT_EQ(g_pulseOutputStates[1].state, kPulseStopped);
    EXPECT_FALSE(loop.IsPulsing());
    EXPECT_EQ(loop.GetOutputRaw(), 50.0f);
}

// The first incremental step after a bumpless start (e1 = e2 = 0) with a
// pulse period of 100 steps: each term of the law alone.
TEST_F(LoopTest, StepControllerIncrementalLawTerms) {
    struct Case {
        const char* what;
        float b, c, d;
        bool derivative;
        float demand;
    } cases[] = {
        {"proportional: B x (e - e1)", 1.0f, kNoIntegralAction, 0.0f, false, 13.0f},
        {"integral: (e + e1) / 2 / C / 6.5 x T", 0.0f, 10.0f, 0.0f, false, 10.0f},
        {"derivative: (e - 2 e1 + e2) x D / T", 0.0f, kNoIntegralAction, 50.0f, true, 6.5f},
        {"derivative off: no D term", 0.0f, kNoIntegralAction, 50.0f, false, 0.0f},
    };
    // T is the pulse period in steps, 100. With e = 13 and e1 = e2 = 0 the integral term is 6.5 /
    // 10 / 6.5 x 100 = 10 and the derivative term 13 x 50 / 100 = 6.5. The raw output shows each
    // demand on top of 50.
    for (const Case& c : cases) {
        LoopConfig& config = StepLoop(0);
        config.proportional[0] = c.b;
        config.integral[0] = c.c;
        config.derivative[0] = c.d;
        if (c.derivative) config.flags |= 0x08;
        Apply();
        CBaseControl& loop = *GetLoop(0);
        SetPv(0, 50.0f);
        loop.SetMode(kLoopAutomatic, 0);
        loop.SetLocalSetpoint(63.0f);  // e = 13
        StepLoop1(loop);
        EXPECT_NEAR(loop.GetOutputRaw(), 50.0f + c.demand, 1e-4) << c.what;
        loop.SetMode(kLoopManual, 0);
    }
}

TEST_F(LoopTest, ThirdOutputPulsesAfterEachMove) {
    StepLoop(0).thirdOutput = 3;  // output 2
    g_mainLoopConfigs[0].thirdPulseLength = 5;  // 0.5 s
    Apply();
    CBaseControl& loop = *GetLoop(0);
    SetPv(0, 50.0f);
    loop.BeginEdit();
    loop.SetEditValue(51.0f);  // 10 ticks
    loop.ApplyEdit();
    // The edit's hold has to run out before the move starts; the 25th step sends it.
    for (int i = 0; i < 25; ++i) StepLoop1(loop);
    ASSERT_EQ(g_pulseOutputStates[0].state, kPulseStep);
    int third = 0;
    // 100 ticks leave room for the 10 of the move and the 50 of the third output that follow it.
    // As with the move itself, the count is one below the pulse length.
    for (int tick = 0; tick < 100; ++tick) {
        StepPulseOutputs();
        third += GetOutput(2)->IsRelayEnergised() ? 1 : 0;
    }
    EXPECT_EQ(third, 49);  // a timed pulse of 50 ticks
    EXPECT_EQ(g_pulseOutputStates[2].state, kPulseIdle);
    EXPECT_FALSE(loop.IsPulsing());
}

// ---------------------------------------------------------------------------
// The demo loops closed over plant objects with the built-in document's gains,
// lags and dead times.

class DemoLoopTest : public ::testing::Test {
protected:
    // The power-up apply of the built-in image, without the display.
    void SetUp() override {
        // Set before the apply, which is to run as at power-up.
        g_configStatus = 0x10;
        ApplyConfiguration();
    }
    void Unit(unsigned i, CChannelRef target, double gain, int deadMs, std::vector<int> lags) {
        plant_.targets[i] = target;
        plant_.units[i].gain = gain;
        plant_.units[i].deadMs = deadMs;
        plant_.units[i].lagsMs = std::move(lags);
    }
    void Pass() {
        // The scan pass makes the host calls that step the plant; the clock then moves on by the
        // 100 ms of one pass.
        RunScanPass();
        clock_.Advance(100);
    }
    void Run(int seconds, unsigned loop, std::vector<float>* pv) {
        for (int i = 0; i < seconds * 10; ++i) {
            // A null pv runs the passes without sampling; otherwise one value is kept per second.
            Pass();
            if (pv && i % 10 == 0) pv->push_back(GetLoop(loop)->GetPvValue());
        }
    }

    TestClockGuard clock_{{2026, 5, 4, 8, 0, 0, 0}};
    Plant plant_;
    // Declared after plant_, which it uses: members are destroyed in reverse order, so the hook is
    // gone before the plant.
    HostCallHook plantSteps_{[this](const char* what) {
        if (std::strcmp(what, "plant") == 0) plant_.Tick();
    }};
};

// Settled: within the band of the setpoint over the last stretch, and not
// swinging (the range over that stretch is small).
void ExpectSettled(const std::vector<float>& pv, float setpoint, float band, const char* what) {
    // Also keeps size() - 60 from wrapping. With one sample per second the window is the last
    // minute. A failure returns from this function only, and the calling test goes on.
    ASSERT_GT(pv.size(), 60u);
    float lo = pv.back(), hi = pv.back();
    for (size_t i = pv.size() - 60; i < pv.size(); ++i) {
        lo = std::fmin(lo, pv[i]);
        hi = std::fmax(hi, pv[i]);
    }
    EXPECT_NEAR(pv.back(), setpoint, band) << what;
    // Catches a loop that happens to end near its setpoint while it still swings: for a band of 1
    // the values of the last minute must span less than 2.
    EXPECT_LT(hi - lo, 2 * band) << what << " swings " << lo << ".." << hi;
}

// Loops 2 and 3 form a cascade, so object 3 is driven by object 2 and not by an output. A pressure
// of 100 on 0 to 250 is 40 %; object 3 has gain 1 and object 2 gain 0.8, so loop 2 has to settle
// at an output of about 50 %.
TEST_F(DemoLoopTest, EachDemoLoopSettlesAtItsSetpoint) {
    // Targets, gains, dead times and lags of the built-in settings document.
    Unit(0, CChannelRef(0, 0), 1.1, 4000, {3000, 2000});
    Unit(2, CChannelRef(0, 2), 0.8, 1000, {1000, 2000, 3000});
    Unit(3, CChannelRef(0, 1), 1.0, 2000, {1000, 2000});
    Unit(4, CChannelRef(1, 0), 0.9, 1000, {1000});
    Unit(6, CChannelRef(1, 2), 0.8, 3000, {1000, 2000});
    // Lets plant values reach the inputs before any loop starts, because entering Automatic takes
    // the PV as setpoint.
    Run(5, 0, nullptr);

    CBaseControl& flow = *GetLoop(0);
    CBaseControl& level = *GetLoop(2);
    CBaseControl& pressure = *GetLoop(3);
    CBaseControl& pwm = *GetLoop(4);
    CBaseControl& step = *GetLoop(6);
    for (unsigned n : {0u, 2u, 3u, 4u, 6u}) ASSERT_TRUE(GetLoop(n)->IsActive()) << n;
    EXPECT_TRUE(pwm.UsesDiscreteOutputs());
    EXPECT_TRUE(step.IsStepController());
    EXPECT_TRUE(level.HasCascadeLoop());

    flow.SetMode(kLoopAutomatic, 0);
    flow.SetLocalSetpoint(40.0f);
    level.SetMode(kLoopCascade, 0);
    ASSERT_EQ(level.GetMode(), kLoopCascade);
    // Set after the level loop has entered Cascade, which puts this outer loop into Automatic and
    // starts it bumpless.
    pressure.SetLocalSetpoint(100.0f);  // kPa of 0-250
    pwm.SetMode(kLoopAutomatic, 0);
    pwm.SetLocalSetpoint(60.0f);
    step.SetMode(kLoopAutomatic, 0);
    step.SetLocalSetpoint(70.0f);

    std::vector<float> pv0, pv2, pv3, pv4, pv6;
    for (int s = 0; s < 300; ++s) {
        Run(1, 0, nullptr);
        pv0.push_back(flow.GetPvValue());
        pv2.push_back(level.GetPvValue());
        pv3.push_back(pressure.GetPvValue());
        pv4.push_back(pwm.GetPvValue());
        pv6.push_back(step.GetPvValue());
    }
    ExpectSettled(pv0, 40.0f, 1.0f, "flow");
    ExpectSettled(pv3, 100.0f, 2.5f, "pressure");
    ExpectSettled(pv4, 60.0f, 2.0f, "pwm");
    ExpectSettled(pv6, 70.0f, 2.0f, "step");
}

}  // namespace
