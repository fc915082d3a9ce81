// The built-in image's evaluated channels on the device, pass by pass.
#include <gtest/gtest.h>

#include <string>

#include "core/formula_compiler.h"
#include "tests/support/demo_device.h"
#include "tools/image_builder/image_description.h"

namespace {

using EvaluatedDemoTest = DemoDeviceTest;

CChannelRef P(unsigned n) { return CChannelRef(kCalculatedGroup, n - 1); }

TEST_F(EvaluatedDemoTest, FormulasTableSettableChannelAndProfileComputeFromTheStart) {
    for (unsigned n : {1u, 2u, 3u, 5u}) EXPECT_GT(g_formulaPrograms[n - 1].length, 0) << "P" << n;
    const CChannelRef t201(1, 0), t202(1, 1);
    for (int i = 0; i < 3; ++i) {
        StoreSimulatedValue(t201, 20.0f);
        Drive(t202, 32.5f);
    }
    EXPECT_DOUBLE_EQ(Value(P(1)), 12.5);
    EXPECT_DOUBLE_EQ(Value(P(2)), 26.25);
    EXPECT_NEAR(Value(P(5)), 48.0, 1e-4);  // 0.6 of the way from the curve's 30 to 60
    EXPECT_EQ(Input(P(1)).GetStateCode(P(1)), kStateNormal);
    EXPECT_EQ(Input(P(4)).GetStateCode(P(4)), kStateNotInUse);  // a table shows as not in use

    CEval& setpoint = *GetEvaluatorObject(2);
    EXPECT_TRUE(setpoint.IsSettable(P(3)));
    EXPECT_EQ(Value(P(3)), 50.0);
    setpoint.SetValue(72.0, P(3));
    Passes(3);
    EXPECT_EQ(Value(P(3)), 72.0);

    // The programme started on the first pass (output 13 switched on) and
    // ramps towards 60 in 2 minutes.
    const auto& profile = *static_cast<const CTaskEval*>(GetEvaluatorObject(5));
    EXPECT_TRUE(profile.IsRunning());
    const double before = Value(P(6));
    Passes(600);
    EXPECT_NEAR(Value(P(6)) - before, 15.0, 0.1);
}

TEST(EvaluatedDemoDescriptionTest, ALaterLineOverridesAnEarlierOne) {
    image_builder::ImageBuilder image;
    std::string error;
    ASSERT_TRUE(image_builder::ApplyDescription(image,
                                                "eval[5].range_high = 100.0\n"
                                                "eval[0..5].range_high = 50.0\n"
                                                "eval[5].range_high = 150.0\n",
                                                &error))
        << error;
    EXPECT_EQ(image.Get<ConfigBlock::EvalConfigs>(5).GetRangeHigh(), 150.0f);
    EXPECT_EQ(image.Get<ConfigBlock::EvalConfigs>(4).GetRangeHigh(), 50.0f);
}

}  // namespace
