#pragma once
// The controller started on its built-in image with a test clock and run
// pass by pass. The reset around every test loads the image and puts
// everything back afterwards.
#include <gtest/gtest.h>

#include "core/annunciator.h"
#include "core/config_image.h"
#include "core/indicators.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/scan_cycle.h"
#include "core/startup.h"
#include "tests/support/test_clock_guard.h"

class DemoDeviceTest : public ::testing::Test {
protected:
    explicit DemoDeviceTest(platform::LocalDateTime start = {2026, 12, 17, 9, 30, 0, 0}) : clock_(start) {}

    void SetUp() override { StartDevice(); }

    // Rebuilds the channel objects after a test changed records.
    static void Apply() { ApplyConfiguration(); }

    static CAbstractInput& Input(CChannelRef ref) { return *GetInputObject(ref); }
    static double Value(CChannelRef ref) { return GetInputObject(ref)->GetValue(ref); }

    // n scan passes of 100 ms.
    void Passes(int n) {
        for (int i = 0; i < n; ++i) {
            RunScanPass();
            clock_.Advance(100);
        }
    }
    // n passes with the input held at a value, as a generator would hold it.
    void Drive(CChannelRef ref, float value, int n = 1) {
        for (int i = 0; i < n; ++i) {
            StoreSimulatedValue(ref, value);
            RunScanPass();
            clock_.Advance(100);
        }
    }

    TestClockGuard clock_;
};
