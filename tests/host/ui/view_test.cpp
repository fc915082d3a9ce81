#include "host/ui/view.h"

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <atomic>
#include <climits>
#include <cstring>
#include <thread>

#include "core/config_image.h"
#include "core/indicators.h"
#include "core/keypad.h"
#include "core/startup.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "host/model/device.h"
#include "host/ui/panel_layout.h"
#include "tests/support/test_clock_guard.h"

namespace {

constexpr uint16_t kNoKey = 0xFFFF;

uint16_t MaskOf(int code) { return static_cast<uint16_t>(~(1u << (code - 1))); }

// Takes every press the keypad holds; returns the first one taken (0 for none).
int TakeKeypadPress() {
    const int key = g_keypad.GetKey(1000);  // no auto-repeat
    while (g_keypad.GetKey(1000) != 0) {
    }
    g_keypad.Scan(kNoKey);
    return key;
}

void SendKey(QWidget& widget, QEvent::Type type, int key, bool autoRepeat) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(&widget, &event);
}

void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Holds the controller lock on another thread for its lifetime.
class busy_controller {
public:
    busy_controller()
        : thread_([this] {
              std::lock_guard<std::recursive_mutex> lock(controller_lock);
              held_ = true;
              while (!release_) std::this_thread::yield();
          }) {
        while (!held_) std::this_thread::yield();
    }
    ~busy_controller() {
        release_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

// A view over a started device on the built-in image, with a clock that
// stands still, so the screen changes only when the controller is told
// something.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_graphics.InitDisplay();
        StartDevice();
        TakeKeypadPress();
        view_ = std::make_unique<view>();
        view_->resize(panel_layout::picture_width, panel_layout::picture_height);
    }
    void TearDown() override { view_.reset(); }
    // A pass that copies the screen because it was asked to; the count to
    // the next regular copy starts afresh after it.
    void CopyNow() {
        view_->press_key(0);
        view_->run_display_pass();
    }

    TestClockGuard clock_{{2026, 3, 2, 10, 15, 0, 0}};
    std::unique_ptr<view> view_;
};

TEST(ViewHitTest, RadiusSeventeenWithTheEdgeIncluded) {
    struct Case {
        int dx, dy;
        bool inside;
    } cases[] = {
        {0, 0, true},   {17, 0, true},  {-17, 0, true}, {0, 17, true},  {0, -17, true}, {8, 15, true},
        {18, 0, false}, {-18, 0, false}, {0, 18, false}, {9, 15, false}, {13, 12, false},
    };
    for (const panel_layout::button& b : panel_layout::buttons) {
        for (const Case& c : cases) {
            EXPECT_EQ(view::hit_test(b.centre.x + c.dx, b.centre.y + c.dy), c.inside ? b.key : 0)
                << "key " << b.key << " dx " << c.dx << " dy " << c.dy;
        }
    }
    EXPECT_EQ(view::hit_test(0, 0), 0);
    EXPECT_EQ(view::hit_test(400, 300), 0);  // on the screen
    EXPECT_EQ(view::hit_test(INT_MAX, INT_MIN), 0);
}

TEST(ViewHitTest, EveryKeyHasOneButton) {
    int seen[17] = {};
    for (const panel_layout::button& b : panel_layout::buttons) {
        ASSERT_GE(b.key, 1);
        ASSERT_LE(b.key, 16);
        ++seen[b.key];
    }
    for (int code = 1; code <= 16; ++code) EXPECT_EQ(seen[code], code == 5 || code == 7 ? 0 : 1) << code;
}

TEST_F(ViewTest, EveryPcKeyPressesItsCodeAndAnyReleaseLetsGo) {
    const struct {
        int qtKey;
        int code;
    } table[] = {
        {Qt::Key_Return, 8}, {Qt::Key_Enter, 8}, {Qt::Key_Escape, 16}, {Qt::Key_Space, 1}, {Qt::Key_Left, 2},
        {Qt::Key_Up, 3},     {Qt::Key_Right, 6}, {Qt::Key_Down, 4},    {Qt::Key_F1, 9},     {Qt::Key_F2, 10},
        {Qt::Key_F3, 11},    {Qt::Key_F4, 12},   {Qt::Key_F5, 15},     {Qt::Key_F6, 14},    {Qt::Key_F7, 13},
    };
    for (const auto& k : table) {
        EXPECT_EQ(view::key_code_of(k.qtKey), k.code);
        SendKey(*view_, QEvent::KeyPress, k.qtKey, false);
        EXPECT_EQ(view_->key_mask(), MaskOf(k.code)) << k.code;
        SendKey(*view_, QEvent::KeyRelease, k.qtKey, false);
        EXPECT_EQ(view_->key_mask(), kNoKey) << k.code;
        EXPECT_EQ(TakeKeypadPress(), k.code);
    }
    for (int unmapped : {Qt::Key_A, Qt::Key_F8, Qt::Key_Tab, Qt::Key_Backspace, Qt::Key_5}) {
        EXPECT_EQ(view::key_code_of(unmapped), 0) << unmapped;
        SendKey(*view_, QEvent::KeyPress, unmapped, false);
        EXPECT_EQ(view_->key_mask(), kNoKey) << unmapped;
    }
    EXPECT_EQ(TakeKeypadPress(), 0);
}

TEST_F(ViewTest, TheReleaseOfAnotherKeyReleasesToo) {
    SendKey(*view_, QEvent::KeyPress, Qt::Key_Up, false);
    SendKey(*view_, QEvent::KeyRelease, Qt::Key_Shift, false);
    EXPECT_EQ(view_->key_mask(), kNoKey);
}

TEST_F(ViewTest, APressReleasedAtOnceIsStillSeenByTheKeypad) {
    view_->press_key(8);
    view_->press_key(0);
    EXPECT_EQ(view_->key_mask(), kNoKey);
    EXPECT_EQ(g_keypad.GetKey(1000), 8);
    EXPECT_EQ(g_keypad.GetKey(1000), 0);
}

TEST_F(ViewTest, OnlyOneKeyIsEverDown) {
    view_->press_key(2);
    view_->press_key(16);
    EXPECT_EQ(view_->key_mask(), MaskOf(16));
    for (int out_of_range : {17, -1, 1000}) {
        view_->press_key(out_of_range);
        EXPECT_EQ(view_->key_mask(), kNoKey) << out_of_range;
    }
}

TEST_F(ViewTest, AutoRepeatDoesNotPressAgainButHurriesTheCopy) {
    SendKey(*view_, QEvent::KeyPress, Qt::Key_Down, false);
    EXPECT_EQ(g_keypad.GetKey(1000), 4);
    view_->run_display_pass();  // copies: a key changed
    // A mark in the frame that no redraw touches shows whether a pass copied.
    const QPoint mark(639, 479);
    g_frameBuffer[mark.y() * kScreenWidth + mark.x()] = 0x1234;
    view_->run_display_pass();
    const QRgb before = view_->screen_image().pixel(mark);

    // Repeats of the held key, and the window system's release before each.
    SendKey(*view_, QEvent::KeyRelease, Qt::Key_Down, true);
    SendKey(*view_, QEvent::KeyPress, Qt::Key_Down, true);
    EXPECT_EQ(view_->key_mask(), MaskOf(4));
    EXPECT_EQ(g_keypad.GetKey(1000), 0) << "no second press";
    view_->run_display_pass();
    const QRgb after = view_->screen_image().pixel(mark);
    EXPECT_NE(after, before);
    // 0x1234: red 0x14, green 0x11, blue 0x02, widened by shifts.
    EXPECT_EQ(after, qRgb(0x14 << 3, 0x11 << 2, 0x02 << 3));
}

TEST_F(ViewTest, TheScreenFollowsAKeyWithinOneDisplayPass) {
    // The grid stands still between keys (the start scheme's streams move).
    g_displayManager.ShowAnalog(0, 0);
    CopyNow();
    CopyNow();
    const QImage before = view_->screen_image();
    CopyNow();
    ASSERT_EQ(view_->screen_image(), before) << "the screen stands still without a key";

    view_->press_key(1);  // MENU opens the main menu
    view_->press_key(0);
    view_->run_display_pass();
    EXPECT_NE(view_->screen_image(), before);
}

TEST_F(ViewTest, ACopyRepaintsOnlyTheTilesThatChanged) {
    // The grid stands still between copies (the start scheme's streams move).
    g_displayManager.ShowAnalog(0, 0);
    CopyNow();
    CopyNow();
    QCoreApplication::sendPostedEvents();  // the queued repaint takes what waits
    CopyNow();
    ASSERT_TRUE(view_->pending_screen_region().isEmpty()) << "a step that changes nothing repaints nothing";

    // A change in the status line's clock corner and one at the bottom left
    // are two small rectangles, not the band of rows between them.
    g_graphics.FillRect(600, 2, 605, 6, 0x07E0, false);
    g_graphics.FillRect(40, 460, 41, 461, 0xF800, false);
    view_->copy_display(false, true);
    EXPECT_EQ(view_->pending_screen_region(), QRegion(576, 0, 32, 16) + QRegion(32, 448, 32, 16));
    EXPECT_EQ(view_->screen_image().pixel(600, 2), qRgb(0, 0x3F << 2, 0));
    EXPECT_EQ(view_->screen_image().pixel(41, 461), qRgb(0, 0, 0x1F << 3));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(view_->pending_screen_region().isEmpty());

    // On the whole panel the screen sits in its inset.
    view_->set_mode(view::whole_panel);
    g_graphics.FillRect(0, 0, 0, 0, 0x001F, false);
    view_->copy_display(false, true);
    EXPECT_EQ(view_->pending_screen_region(),
              QRegion(panel_layout::screen_origin.x, panel_layout::screen_origin.y, 32, 16));
    EXPECT_EQ(view_->screen_image().pixel(0, 0), qRgb(0x1F << 3, 0, 0));
}

TEST_F(ViewTest, APressWhileTheControllerIsBusyReachesTheKeypadAtTheNextPass) {
    {
        // A pass, a drawing or an apply holds the controller: the window
        // does not wait, and the press released at once is not lost.
        busy_controller busy;
        view_->press_key(kKeyMenu);
        view_->press_key(0);
    }
    ASSERT_EQ(g_displayManager.GetPopupFlags(), 0);
    view_->run_display_pass();
    EXPECT_NE(g_displayManager.GetPopupFlags() & kPopupMenu, 0);
    g_displayManager.CloseAllPopups();
}

TEST_F(ViewTest, ClicksInScreenOnlyModePressNothing) {
    ASSERT_EQ(view_->get_mode(), view::screen_only);
    for (const panel_layout::button& b : panel_layout::buttons) {
        const QPoint at(b.centre.x, b.centre.y);
        SendMouse(*view_, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(view_->key_mask(), kNoKey);
        SendMouse(*view_, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    EXPECT_EQ(TakeKeypadPress(), 0);
}

TEST_F(ViewTest, PanelClicksPressTheButtonUntilReleaseOrLeaving) {
    view_->set_mode(view::whole_panel);
    for (const panel_layout::button& b : panel_layout::buttons) {
        SendMouse(*view_, QEvent::MouseButtonPress, QPoint(b.centre.x, b.centre.y), Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(view_->key_mask(), MaskOf(b.key));
        // Moving off the button inside the view keeps it down.
        SendMouse(*view_, QEvent::MouseMove, QPoint(450, 300), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(view_->key_mask(), MaskOf(b.key));
        SendMouse(*view_, QEvent::MouseButtonRelease, QPoint(450, 300), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(view_->key_mask(), kNoKey);
        EXPECT_EQ(TakeKeypadPress(), b.key);
    }

    // A click beside every button lets go of a held key.
    view_->press_key(3);
    SendMouse(*view_, QEvent::MouseButtonPress, QPoint(450, 300), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(view_->key_mask(), kNoKey);
    SendMouse(*view_, QEvent::MouseButtonRelease, QPoint(450, 300), Qt::LeftButton, Qt::NoButton);

    // Leaving the view while held: as a leave notice, or as a move outside
    // while the view keeps the mouse.
    SendMouse(*view_, QEvent::MouseButtonPress, QPoint(764, 356), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(view_->key_mask(), MaskOf(1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view_.get(), &leave);
    EXPECT_EQ(view_->key_mask(), kNoKey);

    SendMouse(*view_, QEvent::MouseButtonPress, QPoint(866, 356), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(view_->key_mask(), MaskOf(8));
    SendMouse(*view_, QEvent::MouseMove, QPoint(950, 356), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view_->key_mask(), kNoKey);
    SendMouse(*view_, QEvent::MouseButtonRelease, QPoint(950, 356), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view_->key_mask(), kNoKey);
}

TEST(ViewIndicators, GreenWinsOverRed) {
    for (const panel_layout::indicator& led : panel_layout::indicators) {
        const struct {
            uint16_t word;
            QRgb colour;
        } cases[] = {
            {0, qRgb(255, 255, 255)},
            {static_cast<uint16_t>(1u << led.red_bit), qRgb(255, 0, 0)},
            {static_cast<uint16_t>(1u << led.green_bit), qRgb(0, 255, 0)},
            {static_cast<uint16_t>((1u << led.green_bit) | (1u << led.red_bit)), qRgb(0, 255, 0)},
            // The other indicators' bits do not matter.
            {static_cast<uint16_t>(~((1u << led.green_bit) | (1u << led.red_bit))), qRgb(255, 255, 255)},
        };
        for (const auto& c : cases) {
            QImage image(panel_layout::picture_width, panel_layout::picture_height, QImage::Format_RGB32);
            image.fill(Qt::black);
            {
                QPainter painter(&image);
                view::draw_leds(painter, c.word);
            }
            EXPECT_EQ(image.pixel(led.centre.x, led.centre.y), c.colour)
                << "indicator at " << led.centre.x << "," << led.centre.y << " word " << c.word;
            // The grey ring and nothing beyond the radius.
            EXPECT_EQ(image.pixel(led.centre.x - 5, led.centre.y), qRgb(170, 170, 170));
            EXPECT_EQ(image.pixel(led.centre.x - 7, led.centre.y), qRgb(0, 0, 0));
        }
    }
}

TEST(ViewPanelPicture, TheArtworkFitsTheLayout) {
    view v;
    const QImage panel = v.panel_picture().toImage();
    ASSERT_EQ(panel.size(), QSize(panel_layout::picture_width, panel_layout::picture_height));
    // The inset is where the screen goes, inside a dark frame.
    const panel_layout::point o = panel_layout::screen_origin;
    EXPECT_EQ(panel.pixel(o.x, o.y), qRgb(0, 0, 0));
    EXPECT_EQ(panel.pixel(o.x + 639, o.y + 479), qRgb(0, 0, 0));
    EXPECT_LT(qGray(panel.pixel(o.x - 5, o.y + 240)), 80);
    EXPECT_LT(qGray(panel.pixel(o.x + 645, o.y + 240)), 80);
    // Buttons and indicator sockets stand out from the plain panel beside them.
    const QRgb plain = panel.pixel(o.x + 700, 10);
    for (const panel_layout::button& b : panel_layout::buttons) {
        EXPECT_NE(panel.pixel(b.centre.x + 14, b.centre.y), plain) << b.key;
        EXPECT_NE(panel.pixel(b.centre.x, b.centre.y - 14), plain) << b.key;
    }
    for (const panel_layout::indicator& led : panel_layout::indicators) {
        EXPECT_LT(qGray(panel.pixel(led.centre.x + 7, led.centre.y)), 120) << led.centre.x << "," << led.centre.y;
    }
    EXPECT_EQ(v.sounder_icon().size(), QSize(16, 16));
}

TEST_F(ViewTest, ThePanelShowsTheScreenInsetAndTheIndicators) {
    g_graphics.FillRect(0, 0, kScreenWidth - 1, kScreenHeight - 1, 0x1F, false);  // raw red
    view_->copy_display(false, true);
    view_->set_mode(view::whole_panel);
    g_ledPanel.SwitchOn(12, 1, 0);  // controller: green
    view_->run_display_pass();
    const QImage shot = view_->grab().toImage();
    const QRgb screen = view_->screen_image().pixel(0, 0);
    EXPECT_EQ(shot.pixel(panel_layout::screen_origin.x, panel_layout::screen_origin.y), screen);
    EXPECT_EQ(shot.pixel(panel_layout::screen_origin.x + 639, panel_layout::screen_origin.y + 479), screen);
    EXPECT_EQ(shot.pixel(786, 48), qRgb(0, 255, 0));
    // Outside the inset the panel picture shows.
    const QImage panel = view_->panel_picture().toImage();
    EXPECT_EQ(shot.pixel(300, 20), panel.pixel(300, 20));
    g_ledPanel.SwitchOff(12);
}

TEST_F(ViewTest, TheSounderIconShowsInBothModesAndGoesWithTheSound) {
    g_runStatus &= static_cast<uint8_t>(~0x40);  // not quiet
    const QImage icon = view_->sounder_icon().toImage().convertToFormat(QImage::Format_RGB32);
    // A pixel of the icon's opaque middle.
    const QPoint probe(8, 8);
    for (int mode : {view::screen_only, view::whole_panel}) {
        view_->set_mode(mode);
        g_ledPanel.SwitchOn(CLedPanel::kSounder, 1, 1);
        ASSERT_TRUE(g_ledPanel.IsSounderOn());
        view_->run_display_pass();
        EXPECT_EQ(view_->grab().toImage().pixel(probe), icon.pixel(probe)) << mode;

        g_ledPanel.SwitchOff(CLedPanel::kSounder);
        view_->run_display_pass();
        const QRgb under = mode == view::screen_only ? view_->screen_image().pixel(probe)
                                                     : view_->panel_picture().toImage().pixel(probe);
        EXPECT_EQ(view_->grab().toImage().pixel(probe), under) << mode;
    }
}

TEST_F(ViewTest, TheViewLockOutlivesTheDisplayThread) {
    // Painting before the first start and after a stop must be safe.
    view_->grab();
    view_->start_display_thread();
    view_->stop_display_thread();
    EXPECT_FALSE(view_->is_display_thread_running());
    view_->grab();
    EXPECT_EQ(view_->get_picture_size(), QSize(640, 480));
}

}  // namespace
