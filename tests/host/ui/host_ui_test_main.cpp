// The host window tests run on Qt's offscreen platform: no display needed.
// Every test runs between two full resets, as in the other test binaries.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "tests/support/controller_reset.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(MakeControllerResetListener());
    // Listing the tests (the build does, to register them) needs no window.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
