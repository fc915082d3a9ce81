#include "host/model/device.h"

#include <cstring>

#include "core/config_image.h"
#include "core/host_interface.h"
#include "core/measurement_archive.h"
#include "core/scan_cycle.h"
#include "core/spi_flash.h"
#include "core/startup.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "host/model/emulator_settings.h"
#include "host/model/settings_document.h"

std::recursive_mutex controller_lock;

namespace {
// The system's reason for a failed allocation is cut to this length.
constexpr size_t kErrorTextLimit = 100;
}  // namespace

device::~device() {
    stop_emulation();
    free_flash();
}

void device::show_about_screen() {
    g_graphics.InitDisplay();
    g_graphics.DrawAboutScreen();
    g_displayManager.Start();
}

bool device::load_built_in_image() {
    if (!LoadConfigImage(kDemoImage, kDemoImageSize)) return false;
    current_image_name_ = "eeprdemo.dat";
    return true;
}

bool device::allocate_flash() {
    SelectDataFlash();
    free_flash();
    const size_t size = g_dataFlash->GetStoreSize();
    std::string error;
    platform::BackingStore store = platform::AllocateBackingStore(size, &error);
    if (!store.data || !g_dataFlash->AttachStore(store.data.get(), store.size)) {
        // The archives then find no store and leave the flash alone.
        if (error.empty()) error = std::strerror(ENOMEM);
        if (error.size() > kErrorTextLimit) error.resize(kErrorTextLimit);
        HostShowError(error.c_str(), "Ошибка");
        return false;
    }
    flash_store_ = std::move(store);
    reset_archive_state();
    return true;
}

void device::free_flash() {
    if (g_dataFlash && g_dataFlash->GetStore() == flash_store_.data.get()) g_dataFlash->DetachStore();
    flash_store_ = {};
}

void device::reset_archive_state() {
    // The store is empty: the archive area is laid out anew.
    g_changeStatus |= 0x01;
    InitArchive(true);
}

void device::start_device() {
    if (is_emulation_running()) stop_emulation();
    StartDevice();
}

void device::load_settings() {
    const settings_load_result result = g_emulatorSettings.load(derive_file_name(current_image_name_, "emul"));
    // A damaged file is not lost without a word; the defaults are in force.
    if (result.from == settings_load_result::source::damaged_file && !result.message.empty()) {
        HostShowError(result.message.c_str(), "Ошибка");
    }
    g_emulatorSettings.clear_no_value_flags();
}

void device::start_emulation() {
    if (is_emulation_running()) return;
    scan_stop_event_ = std::make_unique<platform::AutoResetEvent>();
    platform::AutoResetEvent* stop = scan_stop_event_.get();
    scan_thread_.Start([stop] { return ScanCycleThread(stop); });
}

void device::stop_emulation() {
    if (!is_emulation_running()) return;
    scan_stop_event_->Signal();
    scan_thread_.Join();
    scan_stop_event_.reset();
    // A stopped device shows its information screen.
    g_graphics.DrawAboutScreen();
}
