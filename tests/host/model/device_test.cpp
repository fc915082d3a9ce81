/*
 * Drives the host's device object from outside: it loads images, allocates and frees the flash
 * store, and starts and stops the scan thread. Results are read mostly from globals such as
 * g_dataFlash, g_testHost and g_changeStatus, so tests reset or mark that state before the step
 * they check. The usual order is load an image, allocate the flash, start the device, start the
 * emulation. Where a test depends on the scan thread's progress, it waits on the test clock first.
 */
#include "host/model/device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/config_image.h"
#include "core/event_journal.h"
#include "core/spi_flash.h"
#include "core/status_bytes.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "tests/support/test_clock_guard.h"
#include "tests/support/test_host.h"

namespace {

// The clock guard is declared before the device, so it is destroyed after it: a scan thread still
// running at the end of a test is stopped while the test clock is in place.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { device::show_about_screen(); }

    TestClockGuard clock_;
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
    // The size is 12288 pages of 4096 bytes behind 512 leading bytes, so page 12287, used below,
    // ends exactly at the end of the store.
    EXPECT_EQ(g_dataFlash->GetStoreSize(), size_t{0x3000000} + 512);
    EXPECT_TRUE(device_->has_flash());

    // Every allocation starts an empty flash (the last page lies beyond
    // what the archive lays out).
    const size_t lastPage = 512 + size_t{12287} * 4096;
    // A non-zero fill makes a reused store show up: the comparison after the second allocation
    // passes only if the page reads as zeros again.
    std::memset(store + lastPage, 0xA5, 4096);
    ASSERT_TRUE(device_->allocate_flash());
    store = g_dataFlash->GetStore();
    ASSERT_NE(store, nullptr);
    const std::vector<uint8_t> zeros(4096, 0);
    EXPECT_EQ(std::memcmp(store + lastPage, zeros.data(), zeros.size()), 0);

    device_->free_flash();
    // The flash object outlives its store, so g_dataFlash can still be asked after the store is
    // freed.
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
    // The pass runs on the scan thread, so the counters mean nothing until this wait returns. One
    // pass then shows as one generator step and ten plant steps.
    ASSERT_TRUE(clock_.WaitForWaits(2));
    EXPECT_EQ(g_testHost.generatorSteps, 1);
    EXPECT_EQ(g_testHost.plantSteps, 10);
    // A second start while it runs changes nothing.
    device_->start_emulation();

    device_->stop_emulation();
    EXPECT_FALSE(device_->is_emulation_running());
    // Still one step: neither the repeated start nor the stop ran another pass.
    EXPECT_EQ(g_testHost.generatorSteps, 1);
    // A stopped device shows its information screen.
    std::vector<uint16_t> shown(g_frameBuffer, g_frameBuffer + kScreenPixels);
    // Drawing the screen again over the frame just saved supplies the expected picture. Pixels
    // this call leaves untouched compare equal in any case.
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

TEST_F(DeviceTest, EveryLoadRenewalAndStartStopsTheDisplayThreadBeforeTheScanThread) {
    ASSERT_TRUE(device_->load_built_in_image());
    ASSERT_TRUE(device_->allocate_flash());
    device_->start_device();
    // For each stop of the display thread: whether the scan thread still ran.
    std::vector<bool> scanRunningAtDisplayStop;
    device_->set_display_stopper([&] { scanRunningAtDisplayStop.push_back(device_->is_emulation_running()); });
    // The last operation names a file that does not exist: even a load that fails has to stop both
    // threads.
    const std::function<void()> operations[] = {
        [&] { device_->start_device(); },
        [&] { device_->allocate_flash(); },
        [&] { device_->load_built_in_image(); },
        [&] { device_->open_image_file("/nonexistent/eepr01.dat"); },
    };
    for (const auto& operation : operations) {
        // Cleared for each operation, so front() is that operation's first stop. Only this one
        // must find the scan thread running; later stops in the same operation may come after it
        // has ended.
        scanRunningAtDisplayStop.clear();
        device_->start_emulation();
        ASSERT_TRUE(device_->is_emulation_running());
        operation();
        EXPECT_FALSE(device_->is_emulation_running());
        ASSERT_FALSE(scanRunningAtDisplayStop.empty());
        EXPECT_TRUE(scanRunningAtDisplayStop.front());
    }
    // The callback refers to a vector local to this test, while the device lives until the fixture
    // is destroyed, so it is removed before the vector goes.
    device_->set_display_stopper(nullptr);
}

TEST_F(DeviceTest, AFailedAllocationIsReportedAndLeavesTheArchivesWithoutAStore) {
    ASSERT_TRUE(device_->load_built_in_image());
    ASSERT_TRUE(device_->allocate_flash());
    // Cleared so that bit 0, checked after the failure, can only come from the failed allocation.
    g_changeStatus = 0;
    const std::string longReason(300, 'x');
    device_->set_flash_allocator([&](size_t, std::string* error) {
        if (error) *error = longReason;
        return platform::BackingStore{};
    });
    EXPECT_FALSE(device_->allocate_flash());
    ASSERT_EQ(g_testHost.messages.size(), 1u);
    EXPECT_EQ(g_testHost.messages[0].caption, "Ошибка");
    // The system's reason, cut to 100 characters.
    EXPECT_EQ(g_testHost.messages[0].text, std::string(100, 'x'));
    // The old store is gone and no archive area is laid out.
    EXPECT_EQ(g_dataFlash->GetStore(), nullptr);
    EXPECT_FALSE(device_->has_flash());
    EXPECT_EQ(g_changeStatus & 0x01, 0);
    // The device still starts and runs without a flash.
    device_->start_device();
    device_->start_emulation();
    ASSERT_TRUE(clock_.WaitForWaits(2));
    device_->stop_emulation();

    // A store smaller than the flash is refused the same way.
    g_testHost.Reset();
    // This allocator succeeds but returns half of the bytes asked for, so the refusal rests on the
    // size and not on a reported error.
    device_->set_flash_allocator([](size_t size, std::string*) { return platform::AllocateBackingStore(size / 2); });
    EXPECT_FALSE(device_->allocate_flash());
    EXPECT_EQ(g_testHost.messages.size(), 1u);
    EXPECT_EQ(g_dataFlash->GetStore(), nullptr);

    // A new store: the archive is laid out on it at once.
    device_->set_flash_allocator(nullptr);
    EXPECT_TRUE(device_->allocate_flash());
    EXPECT_EQ(g_changeStatus & 0x01, 0);
    uint8_t record[6];
    ASSERT_TRUE(g_dataFlash->ReadBytes(1, 0, record, 6));  // channel 0, directory page 1, record 0
    EXPECT_EQ(record[4] | (record[5] << 8), 0);             // data page 0, no time yet
    // A new store is all zeros, so the zero page number above would also match an untouched
    // record. The 0xFF shows that the layout was really written.
    EXPECT_EQ(record[0], 0xFF);
}

class DeviceFileTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The test's name is part of the folder name, so the tests of this fixture do not share
        // files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("device_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what a run that ended before TearDown may have left behind.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        ASSERT_TRUE(device_->load_built_in_image());
        ASSERT_TRUE(device_->allocate_flash());
        device_->start_device();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Mode "wb" cuts an existing file to nothing, so cases that reuse a name never see bytes of
    // the previous one. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::string WriteImage(const std::string& name, std::vector<uint8_t> bytes) {
        const std::string path = (folder_ / name).string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
    static std::vector<uint8_t> DemoImage() { return std::vector<uint8_t>(kDemoImage, kDemoImage + kDemoImageSize); }

    std::filesystem::path folder_;
};

TEST_F(DeviceFileTest, AGoodFileBecomesTheImageWithAnEmptyFlashAndItsOwnSettingsName) {
    std::vector<uint8_t> image = DemoImage();
    // A tag of its own, so the new configuration shows.
    image[GetBlockLayout(ConfigBlock::InputConfigs).offset] = 'Q';
    const std::string path = WriteImage("EEPR01.DAT", image);
    std::memset(g_dataFlash->GetStore() + kFlashStoreHeader, 0xA5, 64);
    // What a device start writes into an empty journal.
    const int16_t startEvents = CEventJournal::GetCount();
    // One event more than a start leaves, so the count compared after the load would not match if
    // old entries had stayed.
    CEventJournal::LogEvent(1, 1, 1);

    ASSERT_TRUE(device_->open_image_file(path));
    EXPECT_TRUE(g_testHost.messages.empty());
    EXPECT_EQ(device_->current_image_name(), path);
    // EEPR01.DAT gives emul01.DAT in the same folder: the first four letters are replaced, the
    // number and the extension keep their spelling.
    EXPECT_EQ(device_->settings_file_name(), (folder_ / "emul01.DAT").string());
    EXPECT_EQ(GetConfigBlockData(ConfigBlock::InputConfigs)[0], 'Q');
    EXPECT_EQ(g_dataFlash->GetStore()[kFlashStoreHeader], 0);
    // The journal was emptied by the load; only the new start's events are in it.
    EXPECT_EQ(CEventJournal::GetCount(), startEvents);
    // Opening a file starts the device but not the scan thread; that takes a separate
    // start_emulation.
    EXPECT_FALSE(device_->is_emulation_running());
}

TEST_F(DeviceFileTest, ABadFileChangesNothingAndAsksTheModeToRedraw) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<uint8_t> wrongType = DemoImage();
    // Flipping all bits gives a value that differs from the right one whatever that is.
    wrongType[kImageControllerTypeOffset] ^= 0xFF;
    std::vector<uint8_t> wrongVersion = DemoImage();
    wrongVersion[kImageFirmwareVersionOffset + 1] ^= 0xFF;
    std::vector<uint8_t> shortFile = DemoImage();
    // One byte short of the end of the blocks, the smallest shortage that must be refused.
    shortFile.resize(kImageBlocksEnd - 1);
    const Case cases[] = {
        {"wrong type", wrongType, "Несовпадение типа контроллера"},
        {"wrong version", wrongVersion, "Неподдерживаемая версия контроллера, обратитесь в техподдержку"},
        {"short", shortFile, "Ошибка при загрузке конфигурации"},
        {"missing", {}, "Ошибка при загрузке конфигурации"},
    };
    const uint8_t* inputs = GetConfigBlockData(ConfigBlock::InputConfigs);
    // A copy, while inputs points at the live block, so the comparison after each refused load
    // catches a change made in place.
    const std::vector<uint8_t> before(inputs, inputs + GetBlockLayout(ConfigBlock::InputConfigs).Size());
    uint8_t* store = g_dataFlash->GetStore();
    store[kFlashStoreHeader] = 0x5A;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_testHost.Reset();
        g_displayManager.Start();  // no request waiting
        // Empty bytes stand for the missing file: nothing is written and only the path is passed
        // on.
        const std::string path =
            c.bytes.empty() ? (folder_ / "eepr_missing.dat").string() : WriteImage("eepr02.dat", c.bytes);
        EXPECT_FALSE(device_->open_image_file(path));
        ASSERT_EQ(g_testHost.messages.size(), 1u);
        EXPECT_EQ(g_testHost.messages[0].text, c.message);
        EXPECT_EQ(g_testHost.messages[0].caption, "Ошибка загрузки");
        EXPECT_EQ(device_->current_image_name(), "eeprdemo.dat");
        EXPECT_TRUE(std::equal(before.begin(), before.end(), inputs));
        // The archives keep their flash.
        EXPECT_EQ(g_dataFlash->GetStore(), store);
        // A new store could land at the same address, so the pointer alone proves little. The
        // marker byte would read zero in a fresh store.
        EXPECT_EQ(store[kFlashStoreHeader], 0x5A);
        EXPECT_TRUE(g_displayManager.IsNotified(kNotifyEverything));
    }
}

}  // namespace
