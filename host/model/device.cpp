#include "host/model/device.h"

#include <cerrno>
#include <cstring>

#include "core/accounting_archive.h"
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
constexpr const char* kBuiltInImageName = "eeprdemo.dat";
constexpr const char* kSettingsLetters = "emul";

// Cuts a UTF-8 text to at most limit bytes without splitting a character.
void cut_text(std::string& text, size_t limit) {
    if (text.size() <= limit) return;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}
}  // namespace

device::device() : allocator_(platform::AllocateBackingStore) {}

device::~device() {
    stop_threads();
    free_flash();
}

void device::show_about_screen() {
    g_graphics.InitDisplay();
    g_graphics.DrawAboutScreen();
    g_displayManager.Start();
}

void device::set_display_stopper(std::function<void()> stop_display_thread) {
    stop_display_thread_ = std::move(stop_display_thread);
}

void device::stop_threads() {
    if (stop_display_thread_) stop_display_thread_();
    stop_emulation();
}

bool device::load_built_in_image() {
    stop_threads();
    if (!LoadConfigImage(kDemoImage, kDemoImageSize)) return false;
    current_image_name_ = kBuiltInImageName;
    return true;
}

std::string device::settings_file_name() const { return derive_file_name(current_image_name_, kSettingsLetters); }

bool device::open_image_file(const std::string& path) {
    stop_threads();
    if (!LoadConfigImageFile(path.c_str())) {
        // The information screen drawn at the stop gives way to the mode
        // again once the display thread runs.
        g_displayManager.RequestFullRedraw();
        return false;
    }
    current_image_name_ = path;
    // The archives of the new configuration start on an empty flash.
    allocate_flash();
    start_device();
    load_settings();
    return true;
}

void device::set_flash_allocator(flash_allocator allocator) {
    allocator_ = allocator ? std::move(allocator) : flash_allocator(platform::AllocateBackingStore);
}

bool device::allocate_flash() {
    stop_threads();
    SelectDataFlash();
    free_flash();
    const size_t size = g_dataFlash->GetStoreSize();
    std::string error;
    platform::BackingStore store = allocator_(size, &error);
    if (!store.data || store.size < size || !g_dataFlash->AttachStore(store.data.get(), store.size)) {
        // Without a store the flash has no pages, and the archive area is not
        // laid out on it.
        if (error.empty()) error = std::strerror(ENOMEM);
        cut_text(error, kErrorTextLimit);
        HostShowError(error.c_str(), "Ошибка");
        return false;
    }
    flash_store_ = std::move(store);
    reset_archive_state();
    return true;
}

void device::free_flash() {
    stop_threads();
    if (g_dataFlash && g_dataFlash->GetStore() && g_dataFlash->GetStore() == flash_store_.data.get()) {
        g_dataFlash->DetachStore();
    }
    flash_store_ = {};
}

void device::reset_archive_state() {
    // The store is empty: every archive channel is laid out anew, and the
    // accounting archive starts as at a program start.
    MarkArchiveForFormat();
    InitArchive(true);
    ResetAccountingArchive();
}

void device::start_device() {
    stop_threads();
    StartDevice();
}

void device::load_settings() {
    const settings_load_result result = g_emulatorSettings.load(settings_file_name());
    // A damaged file is not lost without a word; the defaults are in force.
    if (result.from == settings_load_result::source::damaged_file && !result.message.empty()) {
        HostShowError(result.message.c_str(), "Ошибка");
    }
    g_emulatorSettings.clear_no_value_flags();
}

bool device::save_settings(std::string* message, bool replace_damaged) {
    return g_emulatorSettings.save(settings_file_name(), message, replace_damaged);
}

bool device::settings_file_is_damaged() const {
    const std::string& damaged = g_emulatorSettings.damaged_file();
    return !damaged.empty() && damaged == settings_file_name();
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
