// The tuning rule over a test's result and the apply into the other
// parameter set of a loop's record.
#include "core/autotune.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/control_loops.h"
#include "tests/support/controller_state.h"

namespace {

struct RuleCase {
    const char* name;
    AutotuneResult result;
    bool derivative;
    bool negative;
    bool ok;
    TuningProposal expected;
};

TEST(TuningRule, ProposalsAndRefusals) {
    const RuleCase cases[] = {
        {"plain", {2.0f, 100.0f, 20.0f, 0.8f}, false, false, true, {0.4f, 1.828f, 28.6f, 0.0f}},
        {"derivative", {2.0f, 100.0f, 20.0f, 0.8f}, true, false, true, {0.4f, 2.3764f, 20.02f, 50.0f}},
        {"reverse", {2.0f, 100.0f, 20.0f, 0.8f}, false, true, true, {-0.4f, 1.828f, 28.6f, 0.0f}},
        {"long dead time", {1.0f, 10.0f, 30.0f, 0.8f}, false, false, true, {0.8f, 0.02f, 42.9f, 0.0f}},
        {"gain too small", {0.0009f, 100.0f, 20.0f, 0.8f}, false, false, false, {}},
        {"time constant too small", {2.0f, 0.09f, 20.0f, 0.8f}, false, false, false, {}},
        {"no dead time", {2.0f, 100.0f, 0.0f, 0.8f}, false, false, false, {}},
        {"negative dead time", {2.0f, 100.0f, -3.0f, 0.8f}, false, false, false, {}},
        {"not a number", {NAN, 100.0f, 20.0f, 0.8f}, false, false, false, {}},
    };
    for (const RuleCase& c : cases) {
        TuningProposal p{1.0f, 1.0f, 1.0f, 1.0f};
        EXPECT_EQ(ComputeTuningRule(c.result, c.derivative, c.negative, p), c.ok) << c.name;
        EXPECT_NEAR(p.a, c.expected.a, 1e-4) << c.name;
        EXPECT_NEAR(p.b, c.expected.b, 1e-4) << c.name;
        EXPECT_NEAR(p.c, c.expected.c, 1e-3) << c.name;
        EXPECT_NEAR(p.d, c.expected.d, 1e-4) << c.name;
    }
}

// Loop 0's record with set 0 configured; the apply fills set 1 and makes it
// the configured one, within the editor's limits.
TEST(TuningApply, WritesTheOtherSetWithinLimits) {
    ControllerStateGuard guard(true);
    LoopConfig& c = *GetLoopConfig(0);
    c.gain[0] = 1.0f;
    c.proportional[0] = 0.5f;
    c.integral[0] = 10.0f;
    c.derivative[0] = 0.0f;
    c.parameterSet = 0;

    ApplyTuning(*GetLoop(0), {0.4f, 1.828f, 28.6f, 0.0f});
    EXPECT_EQ(c.parameterSet, 1);
    EXPECT_FLOAT_EQ(c.gain[1], 0.4f);
    EXPECT_FLOAT_EQ(c.proportional[1], 1.828f);
    EXPECT_FLOAT_EQ(c.integral[1], 28.6f);
    EXPECT_FLOAT_EQ(c.gain[0], 1.0f) << "the configured set stays as it was";
    EXPECT_EQ(GetLoop(0)->GetActiveParameterSet(), 1u);

    // Back into set 0, with values past what the editor would take.
    ApplyTuning(*GetLoop(0), {-20000.0f, 12000.0f, 5000.0f, NAN});
    EXPECT_EQ(c.parameterSet, 0);
    EXPECT_FLOAT_EQ(c.gain[0], -9999.0f);
    EXPECT_FLOAT_EQ(c.proportional[0], 9999.0f);
    EXPECT_FLOAT_EQ(c.integral[0], 999.9f);
    EXPECT_FLOAT_EQ(c.derivative[0], 0.0f);
}

}  // namespace
