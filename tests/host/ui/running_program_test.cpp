// The program as it runs: the window on the built-in image with the scan
// thread, the display thread and the GUI thread all at work on the real
// clock, the generators and the plant stepping inside every pass. Keys and
// menus are worked for about twenty seconds while the panes refresh on
// their timers, the view is painted in both display modes, generator and
// plant settings are edited and an image is opened, so that the threaded
// build sees every thread meet what the others write.
//
// Labelled for the threaded build; in the others it is a long run of the
// whole program that must neither fail nor hang.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "core/config_image.h"
#include "host/model/emulator_settings.h"
#include "host/ui/inputs_view.h"
#include "host/ui/main_frame.h"
#include "host/ui/objects_param_dlg.h"
#include "host/ui/regulator_view.h"
#include "host/ui/view.h"
#include "tests/support/test_host.h"

namespace {

constexpr int kRunSeconds = 20;
constexpr int kKeyGapMs = 120;

class RunningProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = std::make_unique<main_frame>();
        frame_prompts& p = frame_->prompts();
        p.choose_image_file = [this](QWidget*) { return image_path_; };
        p.show_error = [this](QWidget*, const QString& text, const QString&) { errors_.push_back(text); };
        p.ask_yes_no = [](QWidget*, const QString&, const QString&) { return false; };
        p.open_url = [](const QUrl&) { return true; };
        p.run_dialog = [](QDialog&) {};
    }
    void TearDown() override { frame_.reset(); }

    // The built-in image as a file for File/Open.
    void WriteImageFile() {
        image_path_ = folder_.filePath(QStringLiteral("eeprtest.dat"));
        QFile file(image_path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(kDemoImage), static_cast<qint64>(kDemoImageSize));
    }

    // The program's own host steps, inside each pass.
    HostCallHook host_steps_{[](const char* step) {
        if (step[0] == 'g') g_emulatorSettings.step_generators();
        else g_emulatorSettings.plant().tick();
    }};
    QTemporaryDir folder_;
    QString image_path_;
    std::unique_ptr<main_frame> frame_;
    std::vector<QString> errors_;
};

TEST_F(RunningProgramTest, KeysMenusAndPanesForTwentySecondsOnThreeThreads) {
    WriteImageFile();
    frame_->resize(1160, 900);
    frame_->show();
    QApplication::setActiveWindow(frame_.get());
    frame_->start_up();
    ASSERT_TRUE(frame_->emulated_device().is_emulation_running());
    ASSERT_TRUE(frame_->panel_view().is_display_thread_running());

    view& panel = frame_->panel_view();
    QAbstractItemModel* generators = frame_->inputs_pane()->grid()->model();
    ASSERT_GT(generators->rowCount(), 0);

    // A fixed walk over the keys that move through screens, menus and
    // popups: MENU, the arrows, ENTER, the context keys and ACK, with now and
    // then a key held past its long-press time.
    const int keys[] = {1, 2, 3, 4, 6, 8, 9, 10, 11, 12, 16, 1, 4, 8};
    std::mt19937 walk(20260331);
    std::uniform_int_distribution<size_t> pick(0, std::size(keys) - 1);

    QElapsedTimer elapsed;
    elapsed.start();
    int step = 0;
    int screen_changes = 0;
    bool reopened = false;
    QImage last = panel.screen_image();
    while (elapsed.elapsed() < kRunSeconds * 1000) {
        const int key = keys[pick(walk)];
        if (step % 17 == 16) {
            panel.press_key(key);  // held through several passes
            QTest::qWait(1300);
            panel.press_key(0);
        } else if (step % 3 == 0) {
            frame_->on_key_command(key);  // menu and toolbar commands
        } else {
            panel.press_key(key);
            QTest::qWait(kKeyGapMs / 2);
            panel.press_key(0);
        }
        QTest::qWait(kKeyGapMs);

        if (step % 25 == 10) frame_->on_view_mode(step % 50 == 10 ? view::whole_panel : view::screen_only);
        if (step % 20 == 5) {
            // A generator edited in the grid while the passes run.
            const int row = step % generators->rowCount();
            generators->setData(generators->index(row, inputs_view::column_period), 5.0 + step % 7, Qt::EditRole);
            generators->setData(generators->index(row, inputs_view::column_type), step % 2, Qt::EditRole);
        }
        if (step % 30 == 15) {
            // A plant object changed as the dialog's OK does.
            unit_settings s = unit_settings::of(g_emulatorSettings.plant(), 0);
            s.order = 1 + step % 4;
            s.T.assign(static_cast<size_t>(s.order), 1000);
            frame_->regulator_pane()->apply(0, s);
        }
        if (step % 6 == 3) {
            // The display thread starts again at another offset from the
            // scan thread's passes, so that drawing meets passes at every
            // phase of their period.
            panel.stop_display_thread();
            QTest::qWait(7 + (step * 37) % 97);
            panel.start_display_thread();
        }
        if (!reopened && elapsed.elapsed() > kRunSeconds * 500) {
            // File/Open stops both threads, loads and starts them again.
            frame_->on_file_open();
            reopened = true;
            ASSERT_TRUE(frame_->emulated_device().is_emulation_running());
            ASSERT_TRUE(panel.is_display_thread_running());
        }
        panel.repaint();
        const QImage now = panel.screen_image();
        if (now != last) ++screen_changes;
        last = now;
        ++step;
    }

    EXPECT_TRUE(reopened);
    EXPECT_TRUE(frame_->emulated_device().is_emulation_running());
    EXPECT_TRUE(panel.is_display_thread_running());
    // The screen followed the keys and the live values all along.
    EXPECT_GT(screen_changes, step / 4) << step << " steps";
    for (const QString& e : errors_) ADD_FAILURE() << e.toStdString();

    frame_->close();
    EXPECT_FALSE(frame_->emulated_device().is_emulation_running());
    EXPECT_FALSE(panel.is_display_thread_running());
    // What the threads recorded is read once they have ended.
    EXPECT_GT(g_testHost.plantSteps, 10 * 10 * kRunSeconds / 2);
    for (const RecordedMessage& m : g_testHost.messages) std::printf("firmware message: %s\n", m.text.c_str());
}

}  // namespace
