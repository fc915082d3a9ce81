#include "host/ui/view.h"

#include <QtCore/QMetaObject>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>

#include <algorithm>

#include "core/host_interface.h"
#include "core/keypad.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "host/model/device.h"
#include "host/ui/panel_layout.h"

// The panel pictures are compiled into the host library; a static library
// has to pull its resources in by hand.
static void load_panel_resources() { Q_INIT_RESOURCE(panel); }

namespace {

using namespace panel_layout;

constexpr uint16_t kNoKey = 0xFFFF;

struct pc_key {
    int qt_key;
    int code;
};

constexpr pc_key kPcKeys[] = {
    {Qt::Key_Return, 8}, {Qt::Key_Enter, 8}, {Qt::Key_Escape, 16}, {Qt::Key_Space, 1},
    {Qt::Key_Left, 2},   {Qt::Key_Up, 3},    {Qt::Key_Right, 6},   {Qt::Key_Down, 4},
    {Qt::Key_F1, 9},     {Qt::Key_F2, 10},   {Qt::Key_F3, 11},     {Qt::Key_F4, 12},
    {Qt::Key_F5, 15},    {Qt::Key_F6, 14},   {Qt::Key_F7, 13},
};

QRect indicator_rect(const indicator& led) {
    // The pen's pixel around the 10 x 10 circle, and one to spare.
    return QRect(led.centre.x - indicator_radius - 1, led.centre.y - indicator_radius - 1,
                 2 * indicator_radius + 3, 2 * indicator_radius + 3);
}

QPixmap load_picture(const QString& path, int width, int height) {
    QPixmap picture(path);
    if (picture.isNull() || picture.width() != width || picture.height() != height) {
        // Something to paint even if the resource went missing.
        picture = QPixmap(width, height);
        picture.fill(QColor(214, 214, 209));
    }
    return picture;
}

}  // namespace

view::view(QWidget* parent) : QWidget(parent) {
    load_panel_resources();
    panel_bitmap_ = load_picture(QStringLiteral(":/panel/front_panel.png"), picture_width, picture_height);
    sounder_icon_ = load_picture(QStringLiteral(":/panel/sounder.png"), sounder_icon_size, sounder_icon_size);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

view::~view() { stop_display_thread(); }

void view::press_key(int code) {
    const uint16_t mask =
        code >= 1 && code <= CKeypad::kKeyCount ? static_cast<uint16_t>(~(1u << (code - 1))) : kNoKey;
    key_mask_.store(mask, std::memory_order_relaxed);
    // A pass, a drawing or a configuration apply may hold the controller:
    // then the press waits for the display thread's next pass (a release
    // needs nothing, every pass scans the key word).
    std::unique_lock<std::recursive_mutex> lock(controller_lock, std::try_to_lock);
    if (lock.owns_lock()) {
        const uint16_t waiting = pending_press_.exchange(kNoKey, std::memory_order_relaxed);
        if (waiting != kNoKey) g_keypad.Scan(waiting);
        g_keypad.Scan(mask);
    } else if (mask != kNoKey) {
        pending_press_.store(mask, std::memory_order_relaxed);
    }
    copy_requested_.store(true, std::memory_order_relaxed);
}

void view::copy_display(bool full, bool no_draw) {
    // Drawing into the frame and copying it happen under the controller
    // lock, as on the display thread; the view lock is asked for inside it.
    ControllerLockGuard lock;
    if (!no_draw) g_displayManager.DrawScreen(full);
    std::lock_guard<std::mutex> guard(view_lock_);
    copy_frame_locked();
}

void view::copy_frame_locked() {
    if (screen_bitmap_.update(g_graphics.GetTargetBuffer())) request_repaint(dirty_screen);
}

QRegion view::dirty_screen_region(const uint32_t* tiles) const {
    const QPoint origin = screen_origin();
    QRegion region;
    constexpr int tw = screen_copy::tile_width;
    constexpr int th = screen_copy::tile_height;
    for (int b = 0; b < screen_copy::tile_rows; ++b) {
        // Runs of changed tiles in a band become one rectangle each.
        uint32_t bits = tiles[b];
        int t = 0;
        while (bits != 0) {
            while ((bits & 1u) == 0) {
                bits >>= 1;
                ++t;
            }
            int run = 0;
            while ((bits & 1u) != 0) {
                bits >>= 1;
                ++run;
            }
            region += QRect(origin.x() + t * tw, origin.y() + b * th, run * tw, th);
            t += run;
        }
    }
    return region;
}

QRegion view::pending_screen_region() const {
    std::lock_guard<std::mutex> guard(view_lock_);
    return dirty_screen_region(screen_bitmap_.changed_tiles());
}

void view::show_panel_state(uint16_t led_word, bool sounder_on) {
    unsigned parts = 0;
    if (led_word_.exchange(led_word, std::memory_order_relaxed) != led_word) parts |= dirty_leds;
    if (sounder_on_.exchange(sounder_on, std::memory_order_relaxed) != sounder_on) parts |= dirty_icon;
    if (parts) request_repaint(parts);
}

void view::request_repaint(unsigned parts) {
    // One queued call at a time; the GUI thread takes every part waiting.
    if (dirty_parts_.fetch_or(parts, std::memory_order_acq_rel) == 0) {
        QMetaObject::invokeMethod(this, "repaint_dirty_parts", Qt::QueuedConnection);
    }
}

void view::repaint_dirty_parts() {
    const unsigned parts = dirty_parts_.exchange(0, std::memory_order_acq_rel);
    if (parts & dirty_screen) {
        uint32_t tiles[screen_copy::tile_rows];
        {
            std::lock_guard<std::mutex> guard(view_lock_);
            screen_bitmap_.take_changed_tiles(tiles);
        }
        // Only the tiles that changed are painted again.
        const QRegion region = dirty_screen_region(tiles);
        if (!region.isEmpty()) update(region);
    }
    if ((parts & dirty_leds) && display_mode_ == whole_panel) {
        for (const indicator& led : indicators) update(indicator_rect(led));
    }
    if (parts & dirty_icon) update(QRect(0, 0, sounder_icon_size, sounder_icon_size));
}

void view::start_display_thread() { display_thread_.start(); }

void view::stop_display_thread() { display_thread_.stop(); }

void view::set_mode(int mode) {
    if (mode != whole_panel && mode != screen_only) return;
    display_mode_ = mode;
    tracking_leave_ = false;
    updateGeometry();
    update();
}

QSize view::get_picture_size() const {
    return display_mode_ == whole_panel ? QSize(picture_width, picture_height) : QSize(screen_width, screen_height);
}

QPoint view::screen_origin() const {
    return display_mode_ == whole_panel ? QPoint(panel_layout::screen_origin.x, panel_layout::screen_origin.y)
                                        : QPoint(0, 0);
}

QSize view::sizeHint() const { return QSize(picture_width, picture_height); }

int view::hit_test(int x, int y) {
    const long long r2 = static_cast<long long>(button_radius) * button_radius;
    for (const button& b : buttons) {
        const long long dx = static_cast<long long>(x) - b.centre.x;
        const long long dy = static_cast<long long>(y) - b.centre.y;
        // Far points first, so the squares stay small.
        if (dx < -button_radius || dx > button_radius || dy < -button_radius || dy > button_radius) continue;
        if (dx * dx + dy * dy <= r2) return b.key;
    }
    return 0;
}

int view::key_code_of(int qt_key) {
    for (const pc_key& k : kPcKeys) {
        if (k.qt_key == qt_key) return k.code;
    }
    return 0;
}

void view::draw_leds(QPainter& painter, uint16_t led_word) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(170, 170, 170), 1));
    for (const indicator& led : indicators) {
        // A lit green element wins over the red one.
        QColor fill = Qt::white;
        if (led_word & (1u << led.green_bit)) {
            fill = QColor(0, 255, 0);
        } else if (led_word & (1u << led.red_bit)) {
            fill = QColor(255, 0, 0);
        }
        painter.setBrush(fill);
        painter.drawEllipse(QRect(led.centre.x - indicator_radius, led.centre.y - indicator_radius,
                                  2 * indicator_radius, 2 * indicator_radius));
    }
    painter.restore();
}

QImage view::screen_image() const {
    std::lock_guard<std::mutex> guard(view_lock_);
    return QImage(reinterpret_cast<const uchar*>(screen_bitmap_.pixels()), screen_width, screen_height,
                  screen_width * 4, QImage::Format_RGB32)
        .copy();
}

void view::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QSize picture = get_picture_size();

    // Right of and below the picture the window colour shows; the picture
    // area itself is painted over completely.
    const QRegion margins = QRegion(rect()).subtracted(QRegion(0, 0, picture.width(), picture.height()));
    const QRegion to_fill = margins.intersected(event->region());
    for (const QRect& r : to_fill) painter.fillRect(r, palette().color(QPalette::Base));

    // Only the parts asked for: the toolkit works on a whole picture with
    // helper threads, which a few changed tiles do not need.
    const QRect screen_rect(screen_origin(), QSize(screen_width, screen_height));
    const QRegion picture_part = event->region().intersected(QRect(QPoint(0, 0), picture));
    if (display_mode_ == whole_panel) {
        for (const QRect& r : picture_part.subtracted(screen_rect)) painter.drawPixmap(r, panel_bitmap_, r);
    }
    {
        std::lock_guard<std::mutex> guard(view_lock_);
        const QImage screen(reinterpret_cast<const uchar*>(screen_bitmap_.pixels()), screen_width, screen_height,
                            screen_width * 4, QImage::Format_RGB32);
        for (const QRect& r : picture_part.intersected(screen_rect))
            painter.drawImage(r, screen, r.translated(-screen_rect.topLeft()));
    }
    if (display_mode_ == whole_panel) draw_leds(painter, led_word_.load(std::memory_order_relaxed));
    if (sounder_on_.load(std::memory_order_relaxed)) painter.drawPixmap(0, 0, sounder_icon_);
}

void view::keyPressEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) {
        // Holding a key does not press it again; the screen follows faster.
        copy_requested_.store(true, std::memory_order_relaxed);
        return;
    }
    const int code = key_code_of(event->key());
    if (code == 0) {
        event->ignore();
        return;
    }
    press_key(code);
}

void view::keyReleaseEvent(QKeyEvent* event) {
    // The window system sends a release before every repeated press.
    if (event->isAutoRepeat()) return;
    press_key(0);
}

void view::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    if (display_mode_ != whole_panel) return;
    const QPoint point = event->position().toPoint();
    press_key(hit_test(point.x(), point.y()));
    tracking_leave_ = true;
}

void view::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    tracking_leave_ = false;
    press_key(0);
}

void view::mouseMoveEvent(QMouseEvent* event) {
    // While the button is held the view keeps the mouse, so leaving it shows
    // only as a move outside.
    if (tracking_leave_ && !rect().contains(event->position().toPoint())) release_after_leave();
}

void view::leaveEvent(QEvent*) {
    if (tracking_leave_) release_after_leave();
}

void view::release_after_leave() {
    tracking_leave_ = false;
    press_key(0);
}

void view::focusOutEvent(QFocusEvent* event) {
    // The key-up of a held PC key would go to another window.
    if (key_mask() != kNoKey) press_key(0);
    QWidget::focusOutEvent(event);
}
