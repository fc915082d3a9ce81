#pragma once
// The display thread: every 100 ms the display manager's key and idle steps
// and the keypad scan; every fifth pass, or at once after a key change, the
// redraw of the current mode and the copy of the frame into the window.
//
// Drawing reads what the scan pass writes, so it runs under the controller
// lock, like the copy of the frame it drew; the window's copy has a lock of
// its own (screen_lock), taken inside the controller lock and never the
// other way round, so painting waits only for a copy.
//
// It never touches a widget: it works on a display_target (the panel view),
// which copies the frame and asks the GUI thread for a repaint.
#include <cstdint>
#include <memory>
#include <mutex>

#include "display/display_thread_step.h"
#include "platform/event.h"
#include "platform/thread.h"

class display_target {
public:
    virtual ~display_target() = default;
    // The key word last written: bit k-1 clear = key k down.
    virtual uint16_t current_key_mask() const = 0;
    // Takes a key word with a press that the keypad has not seen yet (all
    // ones: none).
    virtual uint16_t take_pending_press() = 0;
    // Takes (and clears) the request for a redraw and frame copy.
    virtual bool take_copy_request() = 0;
    // Guards the window's copy of the screen.
    virtual std::mutex& screen_lock() = 0;
    // Copies the frame buffer into the window's copy and asks for a
    // repaint; the caller holds the controller lock and screen_lock().
    virtual void copy_frame_locked() = 0;
    // The indicator word and the sounder as this pass saw them.
    virtual void show_panel_state(uint16_t led_word, bool sounder_on) = 0;
};

class display_thread {
public:
    static constexpr uint32_t period_ms = 100;

    explicit display_thread(display_target& target) : target_(target) {}
    display_thread(const display_thread&) = delete;
    display_thread& operator=(const display_thread&) = delete;
    ~display_thread() { stop(); }

    // Stops a running thread first. The first pass runs at once.
    void start();
    // Signals the thread and waits for it without a time limit.
    void stop();
    bool is_running() const { return thread_.IsRunning(); }

    // One pass; the thread calls it every period_ms, tests call it directly.
    void run_pass();

private:
    int run();

    display_target& target_;
    std::unique_ptr<platform::AutoResetEvent> stop_event_;
    platform::Thread thread_;
    CDisplayPass pass_;
};
