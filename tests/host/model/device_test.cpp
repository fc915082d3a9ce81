#include "host/model/device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/config_image.h"
#include "core/spi_flash.h"
#include "display/graphics.h"
#include "platform/test_clock.h"
#include "tests/support/test_host.h"

namespace {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock_);
        g_testHost.Reset();
        device::show_about_screen();
    }
    void TearDown() override {
        device_.reset();
        LoadConfigImage(kDemoImage, kDemoImageSize);
        g_testHost.Reset();
        platform::SetClock(nullptr);
    }

    platform::TestClock clock_;
    std::unique_ptr<device> device_ = std::make_unique<device>();
};

TEST_F(DeviceTest, TheBuiltInImageLoadsUnderItsName) {
    EXPECT_TRUE(device_->current_image_name().empty());
    ASSERT_TRUE(device_->load_built_in_image());
    EXPECT_EQ(device_->current_image_name(), "eeprdemo.dat");
}

TEST_F(DeviceTest, TheFlashGetsAnEmptyStoreOfItsCapacityAndLosesItOnFree) {
    ASSERT_TRUE(device_->allocate_flash());
    ASSERT_NE(g_dataFlash, nullptr);
    uint8_t* store = g_dataFlash->GetStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(g_dataFlash->GetStoreSize(), size_t{0x3000000} + 512);
    EXPECT_TRUE(device_->has_flash());

    // Every allocation starts an empty flash.
    std::memset(store + 512, 0xA5, 4096);
    ASSERT_TRUE(device_->allocate_flash());
    store = g_dataFlash->GetStore();
    ASSERT_NE(store, nullptr);
    const std::vector<uint8_t> zeros(4096, 0);
    EXPECT_EQ(std::memcmp(store + 512, zeros.data(), zeros.size()), 0);

    device_->free_flash();
    EXPECT_EQ(g_dataFlash->GetStore(), nullptr);
    EXPECT_FALSE(device_->has_flash());
    EXPECT_TRUE(g_testHost.messages.empty());
}

TEST_F(DeviceTest, TheScanThreadRunsAPassAtOnceAndStopsOnRequest) {
    ASSERT_TRUE(device_->load_built_in_image());
    ASSERT_TRUE(device_->allocate_flash());
    device_->start_device();
    EXPECT_FALSE(device_->is_emulation_running());

    device_->start_emulation();
    ASSERT_TRUE(device_->is_emulation_running());
    ASSERT_TRUE(clock_.WaitForWaits(2));
    EXPECT_EQ(g_testHost.generatorSteps, 1);
    EXPECT_EQ(g_testHost.plantSteps, 10);
    // A second start while it runs changes nothing.
    device_->start_emulation();

    device_->stop_emulation();
    EXPECT_FALSE(device_->is_emulation_running());
    EXPECT_EQ(g_testHost.generatorSteps, 1);
    // A stopped device shows its information screen.
    std::vector<uint16_t> shown(g_frameBuffer, g_frameBuffer + kScreenPixels);
    g_graphics.DrawAboutScreen();
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), g_frameBuffer));
    device_->stop_emulation();  // nothing to stop
}

TEST_F(DeviceTest, StartingTheDeviceStopsTheScanThreadFirst) {
    ASSERT_TRUE(device_->load_built_in_image());
    device_->start_emulation();
    ASSERT_TRUE(clock_.WaitForWaits(2));
    device_->start_device();
    EXPECT_FALSE(device_->is_emulation_running());
}

TEST_F(DeviceTest, DestroyingARunningDeviceEndsTheThreadAndFreesTheFlash) {
    ASSERT_TRUE(device_->load_built_in_image());
    ASSERT_TRUE(device_->allocate_flash());
    device_->start_device();
    device_->start_emulation();
    ASSERT_TRUE(clock_.WaitForWaits(2));
    device_.reset();
    EXPECT_EQ(g_dataFlash->GetStore(), nullptr);
}

}  // namespace
