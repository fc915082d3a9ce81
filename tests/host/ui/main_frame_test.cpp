#include "host/ui/main_frame.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "core/config_image.h"
#include "core/spi_flash.h"
#include "host/ui/view.h"
#include "platform/test_clock.h"

namespace {

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClock(&clock_); }
    void TearDown() override {
        frame_.reset();
        LoadConfigImage(kDemoImage, kDemoImageSize);
        platform::SetClock(nullptr);
    }
    QAction* FindAction(const QString& text) {
        for (QAction* menu : frame_->menuBar()->actions()) {
            for (QAction* a : menu->menu()->actions()) {
                if (a->text() == text) return a;
            }
        }
        return nullptr;
    }

    platform::TestClock clock_;
    std::unique_ptr<main_frame> frame_ = std::make_unique<main_frame>();
};

TEST_F(MainFrameTest, StartsBothThreadsOnTheBuiltInImageAndStopsThemOnClose) {
    frame_->start_up();
    EXPECT_EQ(frame_->emulated_device().current_image_name(), "eeprdemo.dat");
    EXPECT_TRUE(frame_->emulated_device().is_emulation_running());
    EXPECT_TRUE(frame_->panel_view().is_display_thread_running());
    EXPECT_NE(g_dataFlash->GetStore(), nullptr);
    // Both threads have run their first pass and wait for the next.
    ASSERT_TRUE(clock_.WaitForWaits(4));

    frame_->close();
    EXPECT_FALSE(frame_->panel_view().is_display_thread_running());
    EXPECT_FALSE(frame_->emulated_device().is_emulation_running());
    EXPECT_EQ(g_dataFlash->GetStore(), nullptr);
}

TEST_F(MainFrameTest, TheTwoDisplayModesAreAPairAndTheScreenComesFirst) {
    QAction* panel = FindAction(QString::fromUtf8("Вся панель"));
    QAction* screen = FindAction(QString::fromUtf8("Только экран"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(frame_->panel_view().get_mode(), view::screen_only);
    EXPECT_TRUE(screen->isChecked());
    EXPECT_FALSE(panel->isChecked());

    panel->trigger();
    EXPECT_EQ(frame_->panel_view().get_mode(), view::whole_panel);
    EXPECT_EQ(frame_->panel_view().get_picture_size(), QSize(900, 570));
    EXPECT_TRUE(panel->isChecked());
    EXPECT_FALSE(screen->isChecked());

    screen->trigger();
    EXPECT_EQ(frame_->panel_view().get_mode(), view::screen_only);
    EXPECT_EQ(frame_->panel_view().get_picture_size(), QSize(640, 480));
    EXPECT_FALSE(panel->isChecked());
}

}  // namespace
