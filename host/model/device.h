#pragma once
// The emulated controller's life on the host: the built-in image, File/Open
// of an image file, the flash backing store, the device start, the scan
// thread and the emulator settings document. No widgets here: the main
// window drives it on the GUI thread.
//
// While an image is loaded, the flash store renewed or the device restarted,
// neither the scan thread nor the display thread may run: every operation
// that does one of these stops both threads first (the display thread
// through the stopper the window registers), display thread first.
#include <functional>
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
    // Gets the flash store; a failure leaves data null and says why.
    using flash_allocator = std::function<platform::BackingStore(size_t size, std::string* error)>;

    device();
    device(const device&) = delete;
    device& operator=(const device&) = delete;
    // Stops both threads, then frees the flash store.
    ~device();

    // Graphics and display manager up: the screen shows the device
    // information screen until the first mode draws.
    static void show_about_screen();

    // How the display thread is stopped; called before the scan thread is.
    void set_display_stopper(std::function<void()> stop_display_thread);
    // Display thread first, then the scan thread.
    void stop_threads();

    // Loads the built-in configuration image; its name becomes "eeprdemo.dat".
    bool load_built_in_image();
    const std::string& current_image_name() const { return current_image_name_; }
    // The emulator settings document that goes with the current image.
    std::string settings_file_name() const;

    // File/Open's work once a path is chosen: both threads stopped, the image
    // loaded from the file. On success the path becomes the current image's
    // name, the flash starts empty, the device restarts and the settings
    // document of the new name is read. On failure the loader has shown its
    // message and changed nothing; the current mode is asked to redraw in
    // full. Either way the caller starts the threads again.
    bool open_image_file(const std::string& path);

    // A new zero-filled flash store (the old one goes first), handed to the
    // data flash, then the archive area is laid out anew. A failure is
    // reported in an error box and leaves the flash without a store, so the
    // archives do not run.
    bool allocate_flash();
    void free_flash();
    bool has_flash() const { return flash_store_.data != nullptr; }
    void reset_archive_state();
    // Tests put a failing allocator here.
    void set_flash_allocator(flash_allocator allocator);

    // Restarts the emulated controller: hardware, clocks from the PC, display
    // manager, power-up apply. Stops both threads first if they run.
    void start_device();

    // The emulator settings document named after the current image (the
    // built-in one when there is no such file) into g_emulatorSettings; a
    // damaged file is reported. Runs while the scan thread is stopped.
    void load_settings();

    // The settings document of the current image is written. A file that the
    // last load found damaged is replaced only with replace_damaged. False
    // with the reason (UTF-8) on failure. Runs while both threads run: it
    // only reads what only the GUI thread changes.
    bool save_settings(std::string* message, bool replace_damaged);
    // Whether saving would replace a file the last load could not read.
    bool settings_file_is_damaged() const;

    // The scan thread: its first pass runs at once.
    void start_emulation();
    // Signals the scan thread and waits for it without a time limit (the pass
    // in progress finishes); then the frame buffer holds the information
    // screen. Nothing happens when no thread runs.
    void stop_emulation();
    bool is_emulation_running() const { return scan_thread_.IsRunning(); }

private:
    std::string current_image_name_;
    platform::BackingStore flash_store_;
    flash_allocator allocator_;
    std::function<void()> stop_display_thread_;
    std::unique_ptr<platform::AutoResetEvent> scan_stop_event_;
    platform::Thread scan_thread_;
};
