#pragma once
// The controller started on its built-in image with a test clock, for the
// host model's tests; everything is put back afterwards.
#include <gtest/gtest.h>

#include "core/config_image.h"
#include "core/indicators.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/startup.h"
#include "platform/test_clock.h"

class DemoDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock_);
        ASSERT_TRUE(LoadConfigImage(kDemoImage, kDemoImageSize));
        g_runStatus = 0;
        g_configStatus = 0;
        g_changeStatus = 0;
        StartDevice();
    }

    void TearDown() override {
        LoadConfigImage(kDemoImage, kDemoImageSize);
        g_ledPanel = CLedPanel{};
        platform::SetClock(nullptr);
    }

    // Rebuilds the channel objects after a test changed records.
    static void Apply() { ApplyConfiguration(); }

    static CAbstractInput& Input(CChannelRef ref) { return *GetInputObject(ref); }
    static double Value(CChannelRef ref) { return GetInputObject(ref)->GetValue(ref); }

    platform::TestClock clock_{{2026, 12, 17, 9, 30, 0, 0}};
};
