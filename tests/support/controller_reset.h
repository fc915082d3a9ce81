#pragma once
// One full reset of the firmware and the test host, run before and after
// every test of every test binary (tests/support/test_main.cpp installs it),
// so that each test starts as the program starts and none sees what another
// left behind.
namespace testing {
class TestEventListener;
}

// Everything the firmware, the host model and the test host keep in static
// storage goes back to its state at program start (the system clock, no
// hooks, modes, popups, objects, outputs, loops, annunciator, timers,
// journal, status bytes, EEPROM and flash store), then the built-in image is
// loaded into the configuration records, as the program does first. The
// device is not started: fixtures that need it call StartDevice. Cheap enough
// to run before every test and every fuzz input; no controller thread may
// run meanwhile.
void ResetControllerForTest();

// The listener that resets before each test starts and after it ends, and
// fails a test that left a hook installed (the clock, the test host's call
// hook).
testing::TestEventListener* MakeControllerResetListener();
