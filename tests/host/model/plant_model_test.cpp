#include "host/model/plant_model.h"

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <cmath>
#include <limits>
#include <vector>

#include "host/model/host_channel.h"
#include "tests/support/demo_device.h"

namespace {

// A unit with exact binary arithmetic: sensivity 100 quantises to whole
// percent and T = 10 ms makes a lag pass its input straight through.
Unit MakeUnit(double K_obp, double K_obm, int tau, std::vector<int> T, int K_nonlin = 0, int sensivity = 100,
              int gap = 0) {
    Unit u;
    u.set(K_obp, K_obm, tau, T, static_cast<int>(T.size()), K_nonlin, sensivity, gap, 0.0);
    return u;
}

TEST(UnitTest, DeadTimeAndLagChainFollowTheHandComputation) {
    // tau 30 ms = 3 steps; lags of 20 ms (factor 1/2) and 40 ms (factor 1/4);
    // gain 2 on a rising input.
    Unit u = MakeUnit(2.0, 0.5, 30, {20, 40});
    for (int i = 0; i < 10; ++i) ASSERT_EQ(u.step(0.0), 0.0);

    // A step to 50 %: the delayed input reaches the first lag three steps
    // later; each lag sees the previous step's output of the one before.
    //            step: 1  2  3  4  5     6       7
    const double want[] = {0, 0, 0, 0, 12.5, 28.125, 42.96875};
    const double first[] = {0, 0, 0, 50, 75, 87.5, 93.75};
    for (int n = 0; n < 7; ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(u.step(50.0), want[n]);
        EXPECT_EQ(u.stage(0), first[n]);
    }
    EXPECT_EQ(u.gain(), 2.0);
    for (int n = 0; n < 2000; ++n) u.step(50.0);
    EXPECT_NEAR(u.output(), 100.0, 1e-9);  // gain x input
}

TEST(UnitTest, FourSecondDeadTimeDelaysByExactly400Steps) {
    Unit u = MakeUnit(1.0, 1.0, 4000, {10});
    for (int i = 0; i < 500; ++i) u.step(0.0);
    ASSERT_EQ(u.delay_length(), 400u);
    u.step(50.0);  // the input steps here
    for (int i = 1; i < 400; ++i) {
        u.step(50.0);
        ASSERT_EQ(u.previous_delayed_input(), 0.0) << i;
    }
    u.step(50.0);  // 400 steps after the input's step
    EXPECT_EQ(u.previous_delayed_input(), 50.0);
    EXPECT_EQ(u.delay_length(), 400u);
}

TEST(UnitTest, GainDependsOnDirectionAndOperatingPoint) {
    struct Case {
        double K_obp, K_obm;
        int K_nonlin;
        std::vector<double> inputs, outputs;
    } cases[] = {
        // Rising 2, falling 0.5; a steady input keeps the last gain.
        {2.0, 0.5, 0, {0, 50, 50, 40, 60}, {0, 100, 100, 20, 120}},
        // 20 % operating-point dependence: x 1.1 at 75 %, x 0.9 at 25 %.
        {1.0, 1.0, 20, {75, 25, 50}, {82.5, 22.5, 50}},
        {2.0, 2.0, -20, {75, 100}, {135, 160}},
    };
    for (const Case& c : cases) {
        Unit u = MakeUnit(c.K_obp, c.K_obm, 0, {10}, c.K_nonlin);
        for (size_t k = 0; k < c.inputs.size(); ++k) {
            EXPECT_DOUBLE_EQ(u.step(c.inputs[k]), c.outputs[k]) << "K_nonlin " << c.K_nonlin << " step " << k;
        }
    }
}

TEST(UnitTest, ValveQuantisesToItsSensitivity) {
    struct Case {
        double input, output;
    } cases[] = {{0.5, 0.0}, {0.78, 0.0}, {0.79, 0.78125}, {1.6, 1.5625}, {50.0, 50.0}, {-0.79, -0.78125}};
    for (const Case& c : cases) {
        Unit u = MakeUnit(1.0, 1.0, 0, {10}, 0, 128);
        EXPECT_DOUBLE_EQ(u.step(c.input), c.output) << c.input;
    }
    // The default 2048 levels: steps of 100/2048 %.
    Unit fine;
    EXPECT_DOUBLE_EQ(fine.step(0.05), 100.0 / 2048);
}

TEST(UnitTest, BacklashHoldsTheValveUntilTheInputHasTravelledTheGap) {
    // 200 levels: half-percent steps; a backlash of 1 %.
    Unit u = MakeUnit(1.0, 1.0, 0, {10}, 0, 200, 1);
    const double inputs[] = {10, 20, 19.5, 19, 18.5, 19, 19.5, 20};
    const double outputs[] = {9.5, 19.5, 19.5, 19.5, 19.0, 19.0, 19.0, 19.5};
    for (size_t k = 0; k < std::size(inputs); ++k) {
        EXPECT_EQ(u.step(inputs[k]), outputs[k]) << "step " << k << " input " << inputs[k];
    }
}

TEST(UnitTest, InsideTheBandTheValveRepeatsThePreviousDelayedInput) {
    Unit u = MakeUnit(1.0, 1.0, 20, {10}, 0, 200, 1);
    for (int i = 0; i < 5; ++i) u.step(10.0);  // valve at 9.5, line full of 9.5
    EXPECT_EQ(u.step(20.0), 9.5);              // 19.5 enters the line
    EXPECT_EQ(u.step(19.5), 9.5);              // in the band: the valve gives 9.5 again
    EXPECT_EQ(u.step(19.5), 19.5);
    EXPECT_EQ(u.step(19.5), 9.5);
}

TEST(UnitTest, SetBoundsValuesThatWouldPoisonTheSteps) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double K_obp, K_obm;
        int tau;
        std::vector<int> T;
        int order, K_nonlin, sensivity, gap;
        double distortion;
        // Expected.
        double want_K_obp, want_K_obm;
        int want_tau, want_order, want_T0, want_sensivity, want_gap, want_K_nonlin;
        double want_distortion;
    } cases[] = {
        {"in range", 1.5, 0.5, 100, {20}, 1, 10, 512, 2, 0.3, 1.5, 0.5, 100, 1, 20, 512, 2, 10, 0.3},
        {"zero time constant", 1, 1, 0, {0}, 1, 0, 2048, 0, 0, 1, 1, 0, 1, 10, 2048, 0, 0, 0},
        {"negative time constant", 1, 1, 0, {-50}, 1, 0, 2048, 0, 0, 1, 1, 0, 1, 10, 2048, 0, 0, 0},
        {"huge time constant", 1, 1, 0, {INT_MAX}, 1, 0, 2048, 0, 0, 1, 1, 0, 1, 3600000, 2048, 0, 0, 0},
        {"order 0", 1, 1, 0, {}, 0, 0, 2048, 0, 0, 1, 1, 0, 1, 10, 2048, 0, 0, 0},
        {"absurd order", 1, 1, 0, {30}, 1000000000, 0, 2048, 0, 0, 1, 1, 0, 100, 30, 2048, 0, 0, 0},
        {"negative dead time", 1, 1, -4000, {10}, 1, 0, 2048, 0, 0, 1, 1, 0, 1, 10, 2048, 0, 0, 0},
        {"huge dead time", 1, 1, INT_MAX, {10}, 1, 0, 2048, 0, 0, 1, 1, 3600000, 1, 10, 2048, 0, 0, 0},
        {"no valve levels", 1, 1, 0, {10}, 1, 0, 0, 0, 0, 1, 1, 0, 1, 10, 1, 0, 0, 0},
        {"negative gap", 1, 1, 0, {10}, 1, 0, 2048, -3, 0, 1, 1, 0, 1, 10, 2048, 0, 0, 0},
        {"gap over 100 %", 1, 1, 0, {10}, 1, 0, 2048, 500, 0, 1, 1, 0, 1, 10, 2048, 100, 0, 0},
        {"gains not numbers", nan, inf, 0, {10}, 1, 0, 2048, 0, 0, 1, 1, 0, 1, 10, 2048, 0, 0, 0},
        {"absurd gains", 1e300, -1e300, 0, {10}, 1, 0, 2048, 0, 0, 1000, -1000, 0, 1, 10, 2048, 0, 0, 0},
        {"absurd dependence", 1, 1, 0, {10}, 1, 100000, 2048, 0, 0, 1, 1, 0, 1, 10, 2048, 0, 100, 0},
        {"noise not a number", 1, 1, 0, {10}, 1, 0, 2048, 0, nan, 1, 1, 0, 1, 10, 2048, 0, 0, 0},
        {"negative noise", 1, 1, 0, {10}, 1, 0, 2048, 0, -5, 1, 1, 0, 1, 10, 2048, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unit u;
        u.set(c.K_obp, c.K_obm, c.tau, c.T, c.order, c.K_nonlin, c.sensivity, c.gap, c.distortion);
        EXPECT_EQ(u.K_obp(), c.want_K_obp);
        EXPECT_EQ(u.K_obm(), c.want_K_obm);
        EXPECT_EQ(u.tau(), c.want_tau);
        EXPECT_EQ(u.order(), c.want_order);
        ASSERT_EQ(u.T().size(), static_cast<size_t>(c.want_order));
        EXPECT_EQ(u.T()[0], c.want_T0);
        EXPECT_EQ(u.sensivity(), c.want_sensivity);
        EXPECT_EQ(u.gap(), c.want_gap);
        EXPECT_EQ(u.K_nonlin(), c.want_K_nonlin);
        EXPECT_EQ(u.distortion(), c.want_distortion);
        for (int i = 0; i < 300; ++i) ASSERT_TRUE(std::isfinite(u.step(i % 2 ? 100.0 : -20.0)));
        ASSERT_LE(u.delay_length(), static_cast<size_t>(u.tau() / 10));
    }

    // An input that is not a number leaves the valve where it was.
    Unit u = MakeUnit(1.0, 1.0, 0, {10});
    u.step(40.0);
    EXPECT_EQ(u.step(std::numeric_limits<double>::quiet_NaN()), 40.0);
    EXPECT_EQ(u.step(std::numeric_limits<double>::infinity()), 40.0);
}

TEST(UnitTest, SetResizesTheDelayLineAtItsNewestEndAndKeepsTheLags) {
    Unit u = MakeUnit(1.0, 1.0, 50, {10});  // 5 entries
    for (int x = 1; x <= 10; ++x) u.step(x);  // line 6..10, oldest first
    ASSERT_EQ(u.delay_length(), 5u);

    // A shorter dead time cuts the newest entries: the oldest come out next.
    u.set(1.0, 1.0, 30, std::vector<int>{10}, 1, 0, 100, 0, 0.0);
    EXPECT_EQ(u.delay_length(), 3u);
    u.step(0.0);
    EXPECT_EQ(u.previous_delayed_input(), 6.0);

    // A longer one keeps the line; it grows as the steps come.
    u.set(1.0, 1.0, 100, std::vector<int>{10}, 1, 0, 100, 0, 0.0);
    EXPECT_EQ(u.delay_length(), 3u);
    u.step(0.0);
    EXPECT_EQ(u.delay_length(), 4u);
    EXPECT_EQ(u.previous_delayed_input(), 7.0);

    // Going down again below what the line holds pads it with zeros.
    u.set(1.0, 1.0, 80, std::vector<int>{10}, 1, 0, 100, 0, 0.0);
    EXPECT_EQ(u.delay_length(), 8u);

    // More lags: the existing stage stays, the new ones start at 0; the T
    // list is padded with 10 ms.
    const double stage0 = u.stage(0);
    u.set(1.0, 1.0, 80, std::vector<int>{20}, 3, 0, 100, 0, 0.0);
    EXPECT_EQ(u.stage(0), stage0);
    EXPECT_EQ(u.stage(1), 0.0);
    EXPECT_EQ(u.T(), (std::vector<int>{20, 10, 10}));

    // A change of the gains resets the effective gain to the falling one;
    // the backlash position goes to the middle of the band.
    u.set(3.0, 0.25, 80, std::vector<int>{20}, 3, 0, 100, 4, 0.0);
    EXPECT_EQ(u.gain(), 0.25);
    EXPECT_EQ(u.backlash_position(), 2.0);
}

// The delay line against a plain queue of its entries, oldest first, over
// changes of the dead time at every stage of its filling: before it is
// full, just full, come round part-way, and down and up again. A shorter
// line keeps its oldest entries and is padded with zeros at the newest end;
// a longer one keeps what it holds. The copy must step the same as well.
TEST(UnitTest, DelayLineAcrossResizesIsAQueueOfItsEntries) {
    struct Change {
        int steps;  // steps before the change, inputs 1, 2, 3 ...
        int tau;
    } changes[] = {{0, 50}, {3, 50}, {2, 80}, {9, 80}, {4, 30}, {1, 30}, {2, 120}, {5, 20},
                   {13, 0},  {3, 60}, {6, 60}, {7, 10}, {2, 100}, {40, 70}, {3, 90}};
    Unit u;
    std::deque<double> queue;
    size_t length = 0;
    int x = 0;
    const auto step_both = [&](Unit& unit, std::deque<double>& q) {
        ++x;
        q.push_back(x);
        const double want = q.front();
        if (q.size() > length) q.pop_front();
        unit.step(x);
        EXPECT_EQ(unit.previous_delayed_input(), want) << "input " << x;
        EXPECT_EQ(unit.delay_length(), q.size()) << "input " << x;
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(testing::Message() << "tau " << c.tau);
        for (int k = 0; k < c.steps; ++k) step_both(u, queue);
        const size_t next = static_cast<size_t>(c.tau / 10);
        if (c.tau < u.tau()) queue.resize(next, 0.0);
        length = next;
        u.set(1.0, 1.0, c.tau, std::vector<int>{10}, 1, 0, 100, 0, 0.0);
        ASSERT_EQ(u.delay_length(), queue.size());
    }
    Unit copy = u;
    std::deque<double> copied = queue;
    const int from = x;
    for (int k = 0; k < 20; ++k) step_both(u, queue);
    x = from;
    for (int k = 0; k < 20; ++k) step_both(copy, copied);
}

// ---------------------------------------------------------------------------
// The plant on the built-in image.

class fake_loops final : public plant_loops {
public:
    bool active[8] = {};
    bool step[8] = {};
    double output[8] = {};
    bool more[8] = {};
    bool less[8] = {};
    bool cascade[8] = {};
    LoopConfig configs[8] = {};

    bool is_active(int n) const override { return active[n]; }
    bool is_step_controller(int n) const override { return step[n]; }
    double output_value(int n) const override { return output[n]; }
    bool relay_energised(int n, int role) const override { return role == 0 ? more[n] : less[n]; }
    bool has_cascade(int n) const override { return cascade[n]; }
    const LoopConfig* config(int n) const override { return &configs[n]; }
};

class PlantTest : public DemoDeviceTest {
protected:
    void SetUp() override {
        DemoDeviceTest::SetUp();
        plant_.set_loops(loops_);
    }

    // Whole-percent valve levels by default, so the numbers stay exact.
    void SetObject(int i, CChannelRef target, double K_obp, int tau, std::vector<int> T, double distortion = 0.0,
                   int sensivity = 100) {
        plant_.set_target(i, target);
        plant_.object(i).set(K_obp, K_obp, tau, T, static_cast<int>(T.size()), 0, sensivity, 0, distortion);
    }

    void Ticks(int n) {
        for (int k = 0; k < n; ++k) plant_.tick();
    }

    fake_loops loops_;
    plant_model plant_;
    const CChannelRef flow_{0, 0};      // range 0-100
    const CChannelRef pressure_{0, 1};  // range 0-250
};

TEST_F(PlantTest, TargetIsWrittenEveryFiftiethStep) {
    SetObject(0, pressure_, 1.0, 0, {10});
    loops_.output[0] = 40.0;
    Input(pressure_).SetStatusBits(kStatusNoValue);
    plant_.tick();  // step 0 writes, and the input has a value now
    EXPECT_FLOAT_EQ(Value(pressure_), 100.0f);
    EXPECT_FALSE(Input(pressure_).TestStatus(kStatusNoValue));

    StoreSimulatedValue(pressure_, 77.0f);
    loops_.output[0] = 80.0;
    Ticks(49);  // the objects step, the input is left alone
    EXPECT_EQ(plant_.step_counter(), 0);
    EXPECT_FLOAT_EQ(Value(pressure_), 77.0f);
    EXPECT_DOUBLE_EQ(plant_.object(0).output(), 80.0);
    plant_.tick();
    EXPECT_FLOAT_EQ(Value(pressure_), 200.0f);
}

TEST_F(PlantTest, OutputMapsOntoTheTargetRangeAndANegativeGainCountsFromTheTop) {
    // 1.1 x 50 % (exactly 1024 of 2048 levels) = 55 % of 0-250.
    SetObject(0, pressure_, 1.1, 0, {10}, 0.0, 2048);
    loops_.output[0] = 50.0;
    Ticks(100);
    plant_.tick();
    EXPECT_FLOAT_EQ(Value(pressure_), 137.5f);

    // Not clamped to the range, and no out-of-range fault from the plant.
    loops_.output[0] = 100.0;
    Ticks(100);
    plant_.tick();
    EXPECT_FLOAT_EQ(Value(pressure_), 275.0f);
    EXPECT_FALSE(Input(pressure_).HasFault());

    SetObject(2, flow_, -1.0, 0, {10});
    loops_.output[2] = 0.0;
    Ticks(50);
    EXPECT_FLOAT_EQ(Value(flow_), 100.0f);
    loops_.output[2] = 30.0;
    Ticks(50);
    EXPECT_FLOAT_EQ(Value(flow_), 70.0f);
}

TEST_F(PlantTest, NoiseStaysWithinHalfTheDistortionEitherSide) {
    SetObject(0, flow_, 1.0, 0, {10}, 0.3);
    loops_.output[0] = 50.0;
    const auto record = [&](uint32_t seed) {
        plant_.seed_noise(seed);
        std::vector<float> values;
        for (int k = 0; k < 200; ++k) {
            Ticks(50);
            values.push_back(static_cast<float>(Value(flow_)));
        }
        return values;
    };
    const std::vector<float> a = record(7);
    float low = a[0], high = a[0];
    for (float v : a) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, 50.0f - 0.15f);
    EXPECT_LT(high, 50.0f + 0.15f);
    EXPECT_GT(high - low, 0.2f);  // the noise is there, spread over its band
    EXPECT_EQ(record(7), a);     // and the same for the same seed
}

TEST_F(PlantTest, ObjectWithoutAnAnalogTargetNeitherStepsNorWrites) {
    const CChannelRef cases[] = {kNoChannel, CChannelRef(3, 0), CChannelRef(16, 0), CChannelRef(15, 0)};
    for (const CChannelRef& target : cases) {
        SCOPED_TRACE(host_channel_number(target));
        plant_model plant;
        plant.set_loops(loops_);
        plant.set_target(0, target);
        loops_.output[0] = 50.0;
        const double before = Input(CChannelRef(3, 0)).GetRawState();
        for (int k = 0; k < 100; ++k) plant.tick();
        EXPECT_EQ(plant.object(0).output(), 0.0);
        EXPECT_EQ(Input(CChannelRef(3, 0)).GetRawState(), before);
        EXPECT_FALSE(plant.is_driven(target));
    }
}

TEST_F(PlantTest, StepControllerValveFollowsItsRelaysAndFeedsItsChannels) {
    const CChannelRef position(0, 3), upper(3, 0), lower(3, 1);
    LoopConfig& c = loops_.configs[0];
    c.travelTime = 60;
    c.positionChannel = 4;      // flat channel 3 + 1
    c.upperLimitSwitch = 49;    // flat 48 (group 3 number 0) + 1
    c.lowerLimitSwitch = 0xF032;  // upper bits unused: flat 49 + 1
    loops_.active[0] = true;
    loops_.step[0] = true;
    loops_.output[0] = 33.0;  // not used: the valve is
    SetObject(0, flow_, 1.0, 0, {10});

    loops_.more[0] = true;
    plant_.tick();
    EXPECT_DOUBLE_EQ(plant_.position(0), 1.0 / 60);
    EXPECT_FLOAT_EQ(Value(position), static_cast<float>(1.0 / 60));
    EXPECT_FALSE(Input(upper).GetRawState());
    EXPECT_FALSE(Input(lower).GetRawState());

    Ticks(6100);  // a full stroke takes 60 s
    EXPECT_EQ(plant_.position(0), 100.0);
    EXPECT_TRUE(Input(upper).GetRawState());
    EXPECT_FLOAT_EQ(Value(position), 100.0f);

    loops_.more[0] = false;
    loops_.less[0] = true;
    c.setpointOptions = 0x04;  // travel time in 5 s units: 300 s
    plant_.tick();
    EXPECT_DOUBLE_EQ(plant_.position(0), 100.0 - 1.0 / 60 / 5);
    EXPECT_FALSE(Input(upper).GetRawState());
    Ticks(30100);
    EXPECT_EQ(plant_.position(0), 0.0);
    EXPECT_TRUE(Input(lower).GetRawState());
    EXPECT_TRUE(plant_.is_driven(position));
    EXPECT_TRUE(plant_.is_driven(upper));
    EXPECT_TRUE(plant_.is_driven(lower));

    // An inactive loop gives its output, and its valve stays.
    loops_.active[0] = false;
    EXPECT_EQ(plant_.input_of(0), 33.0);
    EXPECT_EQ(plant_.position(0), 0.0);
}

TEST_F(PlantTest, ZeroTravelTimeJumpsToTheEndTheRelayAsksFor) {
    loops_.active[0] = true;
    loops_.step[0] = true;
    struct Case {
        bool more, less;
        double want;
    } cases[] = {{true, false, 100.0}, {true, true, 100.0}, {false, true, 0.0}, {true, true, 0.0}, {false, false, 0.0}};
    for (const Case& k : cases) {
        loops_.more[0] = k.more;
        loops_.less[0] = k.less;
        EXPECT_EQ(plant_.input_of(0), k.want) << k.more << k.less;
    }
}

TEST_F(PlantTest, SecondObjectOfACascadeFollowsTheFirst) {
    SetObject(0, flow_, 1.0, 0, {10});
    SetObject(1, pressure_, 1.0, 0, {10});
    loops_.output[0] = 50.0;
    loops_.output[1] = 90.0;
    loops_.cascade[0] = true;
    Ticks(51);
    EXPECT_DOUBLE_EQ(plant_.object(1).output(), 50.0);
    EXPECT_FLOAT_EQ(Value(pressure_), 125.0f);

    loops_.cascade[0] = false;
    Ticks(50);
    EXPECT_DOUBLE_EQ(plant_.object(1).output(), 90.0);
}

TEST_F(PlantTest, InitialTargetsAreNone) {
    plant_model plant;
    for (int i = 0; i < plant_model::object_count; ++i) EXPECT_EQ(plant.target(i), kNoChannel);
    EXPECT_FALSE(plant.is_driven(CChannelRef(0, 0)));
}

}  // namespace
