// The built-in image with its settings document: loop 4 follows the
// temperature programme P6 from the first start.
#include <gtest/gtest.h>

#include "core/control_loops.h"
#include "tests/host/model/host_demo.h"

namespace {

using EvaluatedDemoHostTest = HostDemoTest;

TEST_F(EvaluatedDemoHostTest, LoopFourFollowsTheProgrammeAsItsSetpoint) {
    const CChannelRef p6(kCalculatedGroup, 5);
    Passes(2);
    CBaseControl& loop = *GetLoop(4);
    EXPECT_EQ(loop.GetMode(), kLoopRemote);
    for (int minute = 0; minute < 4; ++minute) {
        Passes(600);
        EXPECT_NEAR(loop.GetEffectiveSetpoint(), Value(p6), 1e-3) << minute;
    }
    // Two minutes up to 60, then three there.
    EXPECT_NEAR(Value(p6), 60.0, 1e-3);
}

}  // namespace
