// The controller as a whole: started on its built-in image and run pass by
// pass on the test clock.
#include <gtest/gtest.h>

#include "core/channel_ref.h"
#include "core/config_image.h"
#include "core/event_journal.h"
#include "core/indicators.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/scan_cycle.h"
#include "core/startup.h"
#include "platform/test_clock.h"

namespace {

class DeviceTest : public ::testing::Test {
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
    void Passes(int n, CChannelRef ref, float value) {
        for (int i = 0; i < n; ++i) {
            StoreSimulatedValue(ref, value);
            RunScanPass();
            clock_.Advance(100);
        }
    }
    static bool Logged(uint32_t type, uint32_t code, uint8_t object) {
        for (int age = 0; age < CEventJournal::GetCount(); ++age) {
            EventRecord r{};
            GetEventRecord(age, r);
            if (r.type == type && r.code == code && r.object == object) return true;
        }
        return false;
    }
    platform::TestClock clock_{{2026, 12, 17, 9, 30, 0, 0}};
};

// Input 0 ("Расход 1") has a high warning at 80 and a high alarm at 90.
TEST_F(DeviceTest, AnInputDrivenAcrossItsLimitsAlarmsAndClears) {
    const CChannelRef flow(0, 0);
    Passes(5, flow, 50.0f);
    EXPECT_EQ(GetInputObject(flow)->GetStateCode(flow), 0);
    EXPECT_FALSE(Logged(1, 0, 1));

    Passes(5, flow, 85.0f);
    EXPECT_EQ(GetInputObject(flow)->GetStateCode(flow), 0xC0);  // warning high
    EXPECT_TRUE(Logged(0, 0, 1));

    Passes(5, flow, 95.0f);
    EXPECT_EQ(GetInputObject(flow)->GetStateCode(flow), 0xCF);  // alarm high
    EXPECT_TRUE(Logged(1, 0, 1));
    EXPECT_TRUE(g_ledPanel.IsOn(0));  // the channel's alarm relay element

    Passes(5, flow, 20.0f);
    EXPECT_EQ(GetInputObject(flow)->GetStateCode(flow), 0);
    EXPECT_TRUE(Logged(2, 0, 0));  // back to normal
}

}  // namespace
