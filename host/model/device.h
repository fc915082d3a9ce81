#pragma once
// The emulated controller's life on the host: the built-in image, the flash
// backing store, the device start and the scan thread. No widgets here: the
// main window drives it on the GUI thread.
//
// While an image is loaded, the flash store renewed or the device restarted,
// neither the scan thread nor the display thread may run.
#include <memory>
#include <mutex>
#include <string>

#include "platform/backing_store.h"
#include "platform/event.h"
#include "platform/thread.h"

// Keeps a whole scan pass, the display thread's manager step and keypad scan,
// and the host's changes of controller state from overlapping. It exists for
// the program's whole run; the program's host functions lock it.
extern std::recursive_mutex controller_lock;

class device {
public:
    device() = default;
    device(const device&) = delete;
    device& operator=(const device&) = delete;
    // Stops the scan thread, then frees the flash store.
    ~device();

    // Graphics and display manager up: the screen shows the device
    // information screen until the first mode draws.
    static void show_about_screen();

    // Loads the built-in configuration image; its name becomes "eeprdemo.dat".
    bool load_built_in_image();
    const std::string& current_image_name() const { return current_image_name_; }

    // A new zero-filled flash store (the old one goes first), handed to the
    // data flash, then the archive area is laid out anew. A failure is
    // reported in an error box and leaves the flash without a store.
    bool allocate_flash();
    void free_flash();
    bool has_flash() const { return flash_store_.data != nullptr; }
    void reset_archive_state();

    // Restarts the emulated controller: hardware, clocks from the PC, display
    // manager, power-up apply. Stops the scan thread first if it runs.
    void start_device();

    // The emulator settings document named after the current image (the
    // built-in one when there is no such file) into g_emulatorSettings.
    // Runs while the scan thread is stopped.
    void load_settings();

    // The scan thread: its first pass runs at once.
    void start_emulation();
    // Signals the scan thread and waits for it without a time limit (the pass
    // in progress finishes); then the screen shows the information screen.
    void stop_emulation();
    bool is_emulation_running() const { return scan_thread_.IsRunning(); }

private:
    std::string current_image_name_;
    platform::BackingStore flash_store_;
    std::unique_ptr<platform::AutoResetEvent> scan_stop_event_;
    platform::Thread scan_thread_;
};
