#pragma once
// The panel view: the controller's 640 x 480 screen alone, or the whole
// front panel (900 x 570) with the screen inset, the eight two-colour
// indicators and the fourteen round buttons. Clicks on the buttons and the
// PC keys press the controller's keys; the view owns the display thread.
//
// Only the GUI thread touches the widget. The display thread writes the
// window's copy of the screen under view_lock and asks for repaints through
// queued calls.
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "host/ui/display_thread.h"
#include "host/ui/screen_copy.h"

class view : public QWidget, private display_target {
    Q_OBJECT

public:
    enum display_mode_kind { whole_panel = 0, screen_only = 1 };

    explicit view(QWidget* parent = nullptr);
    ~view() override;

    // Key code 1-16 down (every other key up), or 0: every key up. The
    // keypad sees the new word at once, so a press released at once still
    // counts; while the controller is busy the display thread hands the
    // press over at its next pass, and the window does not wait. GUI thread.
    void press_key(int code);
    uint16_t key_mask() const { return key_mask_.load(std::memory_order_relaxed); }

    // Redraws the current mode unless no_draw is set, then copies the frame
    // buffer into the window's copy and asks for a repaint of what changed.
    void copy_display(bool full, bool no_draw);

    void start_display_thread();
    void stop_display_thread();
    bool is_display_thread_running() const { return display_thread_.is_running(); }
    // One pass of the display thread, for tests that drive it by hand.
    void run_display_pass() { display_thread_.run_pass(); }

    int get_mode() const { return display_mode_; }
    // A change repaints the whole view, background included.
    void set_mode(int mode);
    QSize get_picture_size() const;

    // The key code of the round button under a point in panel coordinates,
    // 0 for none.
    static int hit_test(int x, int y);
    // The controller key of a PC key (a Qt::Key), 0 when it has none.
    static int key_code_of(int qt_key);

    // The indicators as the word gives them, in panel coordinates.
    static void draw_leds(QPainter& painter, uint16_t led_word);
    // The window's copy of the controller's screen.
    QImage screen_image() const;
    // The parts of the screen (view coordinates) waiting for a repaint.
    QRegion pending_screen_region() const;
    // The sounder icon and the front-panel picture.
    const QPixmap& sounder_icon() const { return sounder_icon_; }
    const QPixmap& panel_picture() const { return panel_bitmap_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // display_target, called on the display thread.
    uint16_t current_key_mask() const override { return key_mask(); }
    uint16_t take_pending_press() override { return pending_press_.exchange(0xFFFF, std::memory_order_relaxed); }
    bool take_copy_request() override { return copy_requested_.exchange(false, std::memory_order_relaxed); }
    std::mutex& screen_lock() override { return view_lock_; }
    void copy_frame_locked() override;
    void show_panel_state(uint16_t led_word, bool sounder_on) override;

    // Parts of the view waiting for a repaint (any thread).
    enum dirty_part : unsigned { dirty_screen = 1, dirty_leds = 2, dirty_icon = 4 };
    void request_repaint(unsigned parts);
    // Queued from the display thread by name, so that nothing of the
    // caller's travels with the call.
    Q_INVOKABLE void repaint_dirty_parts();
    QRegion dirty_screen_region(const uint32_t* tiles) const;
    QPoint screen_origin() const;
    void release_after_leave();

    std::atomic<uint16_t> key_mask_{0xFFFF};
    // A press the keypad has not seen yet (all ones: none).
    std::atomic<uint16_t> pending_press_{0xFFFF};
    std::atomic<bool> copy_requested_{false};
    int display_mode_ = screen_only;

    // Lives as long as the view: painting can happen while no display thread
    // runs (before the first start, behind a message box during a reload).
    mutable std::mutex view_lock_;
    // The controller screen as the window shows it (guarded by view_lock_).
    screen_copy screen_bitmap_;

    QPixmap panel_bitmap_;
    QPixmap sounder_icon_;

    // What the display thread saw at its last pass.
    std::atomic<uint16_t> led_word_{0};
    std::atomic<bool> sounder_on_{false};
    std::atomic<unsigned> dirty_parts_{0};

    // A press on the panel asks to hear of the mouse leaving the view.
    bool tracking_leave_ = false;

    display_thread display_thread_{*this};
};
