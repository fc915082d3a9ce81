// The built-in image with its built-in settings document, run pass by pass
// with the host's generators and plant in the loop: the plant objects close
// the demo's control loops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/control_loops.h"
#include "host/model/emulator_settings.h"
#include "tests/host/model/host_demo.h"
#include "tests/support/test_host.h"

namespace {

using ClosedLoopsTest = HostDemoTest;

TEST_F(ClosedLoopsTest, EveryDemoLoopHoldsItsProcessValueNearItsSetpoint) {
    struct Loop {
        unsigned n;
        int mode;
        float setpoint;
        CChannelRef pv;
        float tolerance;  // 2 % of the range
    } loops[] = {
        {0, kLoopAutomatic, 50.0f, CChannelRef(0, 0), 2.0f},
        // The cascade: its inner loop takes the outer loop's output as its
        // setpoint and puts the outer loop into Automatic.
        {2, kLoopCascade, 0.0f, CChannelRef(0, 2), 0.0f},
        {3, kLoopAutomatic, 100.0f, CChannelRef(0, 1), 5.0f},
        {4, kLoopAutomatic, 60.0f, CChannelRef(1, 0), 4.0f},
        {6, kLoopAutomatic, 80.0f, CChannelRef(1, 2), 4.0f},
    };
    Passes(5);
    // Automatic starts from the process value; the setpoint is set after.
    for (const Loop& l : loops) {
        CBaseControl* loop = GetLoop(l.n);
        ASSERT_TRUE(loop->IsActive()) << l.n;
        loop->SetMode(l.mode, 0);
        EXPECT_EQ(loop->GetMode(), l.mode) << l.n;
        if (l.mode == kLoopAutomatic) loop->SetLocalSetpoint(l.setpoint);
    }

    Passes(6000);  // ten minutes
    for (int k = 0; k < 60; ++k) {
        Passes(10);
        for (const Loop& l : loops) {
            if (l.tolerance == 0.0f) continue;
            const double pv = Value(l.pv);
            ASSERT_NEAR(pv, l.setpoint, l.tolerance) << "loop " << l.n << " after " << k << " s";
        }
    }
}

}  // namespace
