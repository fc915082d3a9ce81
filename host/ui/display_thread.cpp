#include "host/ui/display_thread.h"

#include "core/host_interface.h"
#include "core/indicators.h"
#include "core/keypad.h"
#include "core/scan_cycle.h"
#include "platform/clock.h"

void display_thread::start() {
    stop();
    pass_.Reset();
    stop_event_ = std::make_unique<platform::AutoResetEvent>();
    thread_.Start([this] { return run(); });
}

void display_thread::stop() {
    if (!thread_.IsRunning()) return;
    stop_event_->Signal();
    thread_.Join();
    stop_event_.reset();
}

int display_thread::run() {
    uint32_t wait = 0;
    for (;;) {
        // Anything but a time-out (the stop, or a failed wait) ends the thread.
        if (stop_event_->Wait(wait) != platform::WaitResult::TimedOut) return 0;
        const uint32_t t0 = platform::TickCount();
        run_pass();
        const uint32_t t1 = platform::TickCount();
        // A long pass is followed at once by the next; none is made up.
        wait = ScanWaitAfterPass(t0, t1);
    }
}

void display_thread::run_pass() {
    // A press the window could not hand over, before the key step takes keys.
    const uint16_t pending = target_.take_pending_press();
    if (pending != 0xFFFF) {
        ControllerLockGuard lock;
        g_keypad.Scan(pending);
    }
    // The manager's key and idle steps and the keypad scan; the screen is
    // due every fifth pass or after a key.
    const bool due = pass_.RunKeyStep(target_.current_key_mask(), target_.take_copy_request());
    uint16_t led_word;
    bool sounder_on;
    {
        ControllerLockGuard lock;
        if (due) {
            CDisplayPass::DrawScreen();
            std::lock_guard<std::mutex> guard(target_.screen_lock());
            target_.copy_frame_locked();
        }
        led_word = g_ledPanel.GetLedWord();
        sounder_on = g_ledPanel.IsSounderOn();
    }
    target_.show_panel_state(led_word, sounder_on);
}
