#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tests/support/controller_reset.h"
#include "tests/support/test_host.h"

namespace {

// The system clock, as found before the first test.
platform::Clock* const g_systemClock = &platform::CurrentClock();

class ControllerResetListener final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { ResetControllerForTest(); }

    void OnTestEnd(const testing::TestInfo&) override {
        // Whatever a hook pointed at (a fixture's clock, a lambda's captures)
        // is gone by now.
        EXPECT_EQ(&platform::CurrentClock(), g_systemClock)
            << "the test left its clock installed: use a TestClockGuard";
        EXPECT_FALSE(g_testHost.onCall) << "the test left the test host's call hook set";
        ResetControllerForTest();
    }
};

}  // namespace

testing::TestEventListener* MakeControllerResetListener() { return new ControllerResetListener; }
