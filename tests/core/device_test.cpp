// The controller as a whole: started on its built-in image and run pass by
// pass on the test clock.
#include <gtest/gtest.h>

#include "core/channel_ref.h"
#include "core/event_journal.h"
#include "tests/support/demo_device.h"

namespace {

class DeviceTest : public DemoDeviceTest {
protected:
    static bool Logged(uint32_t type, uint32_t code, uint8_t object) {
        for (int age = 0; age < CEventJournal::GetCount(); ++age) {
            EventRecord r{};
            GetEventRecord(age, r);
            if (r.type == type && r.code == code && r.object == object) return true;
        }
        return false;
    }
};

// Input 0 ("Расход 1") has a high warning at 80 and a high alarm at 90.
TEST_F(DeviceTest, AnInputDrivenAcrossItsLimitsAlarmsAndClears) {
    const CChannelRef flow(0, 0);
    Drive(flow, 50.0f, 5);
    EXPECT_EQ(GetInputObject(flow)->GetStateCode(flow), 0);
    EXPECT_FALSE(Logged(1, 0, 1));

    Drive(flow, 85.0f, 5);
    EXPECT_EQ(GetInputObject(flow)->GetStateCode(flow), 0xC0);  // warning high
    EXPECT_TRUE(Logged(0, 0, 1));

    Drive(flow, 95.0f, 5);
    EXPECT_EQ(GetInputObject(flow)->GetStateCode(flow), 0xCF);  // alarm high
    EXPECT_TRUE(Logged(1, 0, 1));
    EXPECT_TRUE(g_ledPanel.IsOn(0));  // the channel's alarm relay element

    Drive(flow, 20.0f, 5);
    EXPECT_EQ(GetInputObject(flow)->GetStateCode(flow), 0);
    EXPECT_TRUE(Logged(2, 0, 0));  // back to normal
}

}  // namespace
