// The main of the test binaries: every test runs between two full resets of
// the firmware and the test host.
#include <gtest/gtest.h>

#include "tests/support/controller_reset.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(MakeControllerResetListener());
    return RUN_ALL_TESTS();
}
