// The host window tests run on Qt's offscreen platform: no display needed.
// Every test runs between two full resets, as in the other test binaries.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "host/model/device.h"
#include "tests/support/controller_reset.h"
#include "tests/support/test_host.h"

#if defined(__SANITIZE_THREAD__)
// Qt is not built for the thread checker: what its own threads do inside it
// (its thread pool, its event queue) looks unsynchronised from outside. The
// memory calls made from inside Qt are left alone; everything this program
// reads and writes is still checked, on every thread.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(MakeControllerResetListener());
    // Listing the tests (the build does, to register them) needs no window.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    // The windows lock the program's controller lock; so does the firmware.
    UseControllerLock(controller_lock);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
