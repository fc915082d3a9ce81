#pragma once
// The built-in image with the built-in settings document: the host's
// generators and plant objects are bound into the passes as the program
// binds them.
#include <cstring>

#include "host/model/emulator_settings.h"
#include "tests/support/demo_device.h"
#include "tests/support/test_host.h"

class HostDemoTest : public DemoDeviceTest {
protected:
    void SetUp() override {
        DemoDeviceTest::SetUp();
        g_emulatorSettings.load_builtin();
        g_emulatorSettings.clear_no_value_flags();
    }

    HostCallHook hostSteps_{[](const char* what) {
        if (std::strcmp(what, "generators") == 0) g_emulatorSettings.step_generators();
        else g_emulatorSettings.plant().tick();
    }};
};
