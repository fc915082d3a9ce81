/*
 * Drives the host's main window through its commands, menus, toolbar, panes and splitters, and
 * checks the emulated device behind it. The fixture swaps each prompt the window would show for a
 * recorder, so a test triggers a command and then reads what was recorded. Tests that need the
 * running device call StartShown first, which brings up the scan and display threads and leaves
 * them waiting on a test clock. Presses are read back from the global keypad, which must be
 * drained before a test counts them. Layout tests only show the window and let the posted events
 * run before they read sizes.
 */
#include "host/ui/main_frame.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTranslator>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtTest/QTest>

#include <vector>

#include "core/config_image.h"
#include "core/keypad.h"
#include "core/spi_flash.h"
#include "host/ui/about_dialog.h"
#include "host/ui/commands.h"
#include "host/ui/inputs_view.h"
#include "host/ui/outputs_view.h"
#include "host/ui/regulator_view.h"
#include "host/ui/toolkit_translation.h"
#include "host/ui/view.h"
#include "tests/support/test_clock_guard.h"
#include "tests/support/test_host.h"

namespace {

// The key mask when no key is held: every bit is set.
constexpr uint16_t kNoKey = 0xFFFF;

// Every press the keypad holds, in order.
std::vector<int> TakeKeypadPresses() {
    // Reading a press also takes it off the keypad, and 0 means that none is left. A second call
    // straight after this one therefore returns an empty list.
    std::vector<int> keys;
    for (int key = g_keypad.GetKey(1000); key != 0; key = g_keypad.GetKey(1000)) keys.push_back(key);
    return keys;
}

struct Recorded {
    QString text;
    QString caption;
};

// A main window on a clock that stands still: once both threads have run
// their first pass they wait until the test ends. The prompts record instead
// of showing anything.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The prompts are replaced right after construction, before a test can trigger a command
        // that would open a real dialog and block.
        frame_ = std::make_unique<main_frame>();
        frame_prompts& p = frame_->prompts();
        // An empty name stands for a cancelled file dialog, so a test of the open command counts
        // the dialog but never loads another image.
        p.choose_image_file = [this](QWidget*) {
            ++file_dialogs_;
            return QString();
        };
        p.show_error = [this](QWidget*, const QString& text, const QString& caption) {
            errors_.push_back({text, caption});
        };
        p.ask_yes_no = [](QWidget*, const QString&, const QString&) { return false; };
        // The flag is read at each call, so a test can let the viewer work first and fail later in
        // the same run.
        p.open_url = [this](const QUrl& url) {
            opened_.push_back(url);
            return viewer_opens_;
        };
        // The handler is looked up when the dialog runs, so a test may assign on_dialog_ after
        // SetUp.
        p.run_dialog = [this](QDialog& dialog) { on_dialog_(dialog); };
    }
    // The window's threads stop before the clock goes.
    void TearDown() override { frame_.reset(); }

    // Started, shown and active, with both threads waiting.
    void StartShown() {
        // A failed assertion in this helper ends only the helper, so the calling test runs on to
        // its own checks.
        frame_->resize(1160, 900);
        frame_->show();
        // Without an active window QApplication::focusWidget() is null, and the tests that send
        // keys to the focused widget would have no target.
        QApplication::setActiveWindow(frame_.get());
        frame_->start_up();
        // Blocks until the threads have reached their waits, so that they do not run their first
        // pass while a test presses keys or reads state.
        ASSERT_TRUE(clock_.WaitForWaits(4));
        // Drops whatever the first pass left in the keypad; the presses a test counts then are its
        // own.
        TakeKeypadPresses();
    }
    // Lets the layout follow a change of size or of the bars.
    static void Settle() {
        // Showing, hiding or resizing posts layout requests. They are delivered first, then the
        // events that follow from them; sizes read earlier could still be the old ones.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QAction* Command(int id) { return frame_->command(id); }

    // Declared before the frame so that it is built first and destroyed last: the window's threads
    // wait on this clock.
    TestClockGuard clock_;
    std::unique_ptr<main_frame> frame_;
    int file_dialogs_ = 0;
    std::vector<Recorded> errors_;
    std::vector<QUrl> opened_;
    bool viewer_opens_ = true;
    // Does nothing by default. An empty std::function would throw when a dialog runs in a test
    // that sets no handler.
    std::function<void(QDialog&)> on_dialog_ = [](QDialog&) {};
};

TEST_F(MainFrameTest, StartsBothThreadsOnTheBuiltInImageAndStopsThemOnClose) {
    StartShown();
    EXPECT_EQ(frame_->windowTitle(), QString::fromUtf8("Эмулятор ЗОРВИК-7.4М"));
    EXPECT_EQ(frame_->emulated_device().current_image_name(), "eeprdemo.dat");
    EXPECT_TRUE(frame_->emulated_device().is_emulation_running());
    EXPECT_TRUE(frame_->panel_view().is_display_thread_running());
    // The flash has a store only while the device is up; the last check of this test sees it gone
    // again.
    EXPECT_NE(g_dataFlash->GetStore(), nullptr);
    // This asks for the focus inside the window, so it is the panel view that receives the
    // controller keys from the start.
    EXPECT_EQ(frame_->focusWidget(), &frame_->panel_view());
    // The host views are filled from the loaded settings.
    EXPECT_GT(frame_->outputs_pane()->count(), 0);
    EXPECT_EQ(frame_->regulator_pane()->rowCount(), 8);

    // The checks follow at once with no events processed in between, so close() itself must have
    // stopped both threads and detached the store before it returns.
    frame_->close();
    EXPECT_FALSE(frame_->panel_view().is_display_thread_running());
    EXPECT_FALSE(frame_->emulated_device().is_emulation_running());
    EXPECT_EQ(g_dataFlash->GetStore(), nullptr);
}

TEST_F(MainFrameTest, TheMenusHoldTheCommandsInOrderWithTheirSeparatorsTextsAndTips) {
    // "|" for a separator; the shortcut shown stands after a tab.
    const std::vector<std::vector<QString>> expected = {
        {"&Открыть...", "&Сохранить", "|", "&Выход\tAlt+F4"},
        {"Контекстная кнопка 1\tF1", "Контекстная кнопка 2\tF2", "Контекстная кнопка 3\tF3",
         "Контекстная кнопка 4\tF4", "|", "Программная кнопка А\tF5", "Программная кнопка Б\tF6",
         "Программная кнопка В\tF7", "|", "Вверх\tUp", "Вниз\tDown", "Влево\tLeft", "Вправо\tRight", "|",
         "Ввод\tEnter", "Меню\tSpace", "Квитирование\tEsc"},
        {"&Панель инструментов", "&Строка состояния", "|", "Вся панель", "Только экран"},
        {"&Вызвать справку", "&О программе..."},
    };
    // The ampersand marks the mnemonic letter and is part of the text that the action returns.
    const QStringList titles = {"&Файл", "&Контроллер", "&Вид", "&Справка"};
    const QList<QAction*> menus = frame_->menuBar()->actions();
    ASSERT_EQ(menus.size(), 4);
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(menus[m]->text(), titles[m]);
        std::vector<QString> items;
        // A separator has no text of its own worth comparing, so it is turned into the same mark
        // as in the expected lists.
        for (QAction* a : menus[m]->menu()->actions()) items.push_back(a->isSeparator() ? "|" : a->text());
        EXPECT_EQ(items, expected[m]) << m;
    }
    // Only Ctrl+O and Ctrl+S are shortcuts of the window (with Tab).
    EXPECT_EQ(Command(command_id::file_open)->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(Command(command_id::file_save)->shortcut(), QKeySequence("Ctrl+S"));
    // Tab is a real shortcut of the window, so it moves between panes by the window's own order
    // and not by the toolkit's focus chain.
    EXPECT_EQ(Command(command_id::next_pane)->shortcut(), QKeySequence(Qt::Key_Tab));
    for (const command_desc& c : command_table) {
        QAction* a = Command(c.id);
        ASSERT_NE(a, nullptr) << c.id;
        // The key after the tab in a menu text is only shown, not bound. Were F1 a shortcut of the
        // window, it would reach the controller from any pane, which a later test forbids.
        if (!c.window_shortcut) {
            EXPECT_TRUE(a->shortcut().isEmpty()) << c.id;
        }
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(c.status_text));
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(c.tooltip));
    }
    EXPECT_EQ(Command(command_id::key_enter)->statusTip(), QString::fromUtf8("Нажать кнопку \"Ввод\" контроллера"));
    EXPECT_EQ(Command(command_id::key_acknowledge)->toolTip(), QString::fromUtf8("Кнопка КВИТИР"));
}

TEST_F(MainFrameTest, TheToolbarHasSeventeenButtonsWithPicturesInItsOrder) {
    std::vector<int> ids;
    for (QAction* a : frame_->toolbar()->actions()) {
        // Each action carries its command id as data. A separator is written as 0, the mark
        // toolbar_layout uses for it.
        ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
        if (!a->isSeparator()) {
            // A picture for the normal and one for the disabled state.
            const QIcon icon = a->icon();
            EXPECT_FALSE(icon.pixmap(16, 16, QIcon::Normal).isNull()) << a->data().toInt();
            EXPECT_NE(icon.pixmap(16, 16, QIcon::Normal).toImage(), icon.pixmap(16, 16, QIcon::Disabled).toImage());
            // Magenta is the transparent colour.
            EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(0, 0).alpha(), 0) << a->data().toInt();
        }
    }
    // Compares order and length in one step, so a button added to the bar needs its entry in
    // toolbar_layout too.
    EXPECT_EQ(ids, std::vector<int>(std::begin(toolbar_layout), std::end(toolbar_layout)));
}

TEST_F(MainFrameTest, AKeyCommandPressesAndReleasesItsKeyOnce) {
    StartShown();
    for (const command_desc& c : command_table) {
        // Commands without a controller key have 0 here, the same value GetKey returns for no
        // press.
        if (c.key == 0) continue;
        SCOPED_TRACE(c.id);
        Command(c.id)->trigger();
        // trigger() returns after the slots have run, so both the press and the release are done
        // by now. A key left down would clear its bit in the mask.
        EXPECT_EQ(frame_->panel_view().key_mask(), kNoKey);
        EXPECT_EQ(TakeKeypadPresses(), std::vector<int>{c.key});
    }
    // The toolbar button is the same command.
    QWidget* button = frame_->toolbar()->widgetForAction(Command(command_id::key_menu));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // The menu key has code 1. The single entry shows that a click gives one press, not one for
    // the mouse down and another for the mouse up.
    EXPECT_EQ(TakeKeypadPresses(), std::vector<int>{1});
}

TEST_F(MainFrameTest, TheControllerKeysActOnlyInThePanelViewAndCtrlOFromAnyPane) {
    StartShown();
    frame_->inputs_pane()->setFocus();
    // The key goes to the inner grid, the widget that holds the focus when the inputs pane has it.
    QTest::keyClick(frame_->inputs_pane()->grid(), Qt::Key_F1);
    EXPECT_TRUE(TakeKeypadPresses().empty());
    QTest::keyClick(frame_->outputs_pane(), Qt::Key_F5);
    EXPECT_TRUE(TakeKeypadPresses().empty());

    frame_->panel_view().setFocus();
    QTest::keyClick(&frame_->panel_view(), Qt::Key_F1);
    // F1 is context key 1, which the keypad reports as code 9.
    EXPECT_EQ(TakeKeypadPresses(), std::vector<int>{9});

    frame_->regulator_pane()->setFocus();
    QTest::keyClick(frame_->regulator_pane(), Qt::Key_O, Qt::ControlModifier);
    // The controller keys stay silent outside the panel view, but Ctrl+O is a window shortcut and
    // reaches the open command from the plant-object list.
    EXPECT_EQ(file_dialogs_, 1);
    // Cancelled: the device runs on as it was.
    EXPECT_TRUE(frame_->emulated_device().is_emulation_running());
    EXPECT_TRUE(frame_->panel_view().is_display_thread_running());
    EXPECT_EQ(frame_->emulated_device().current_image_name(), "eeprdemo.dat");
}

TEST_F(MainFrameTest, TabCyclesThePanesInItsOrder) {
    StartShown();
    QWidget* view = &frame_->panel_view();
    QWidget* grid = frame_->inputs_pane()->grid();
    // The outputs list stands at both ends: the last step shows that the cycle starts over after
    // the panel view.
    const std::vector<QWidget*> order = {frame_->outputs_pane(), frame_->regulator_pane(), grid, view,
                                         frame_->outputs_pane()};
    view->setFocus();
    for (QWidget* next : order) {
        // Each Tab goes to the widget that has the focus now, so every step starts where the one
        // before it ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(frame_->focusWidget(), next);
    }
    // From anywhere else: the panel view.
    QWidget* button = frame_->toolbar()->widgetForAction(Command(command_id::file_open));
    // A toolbar button is not one of the panes in the cycle, so it has no successor there.
    button->setFocus();
    ASSERT_EQ(frame_->focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Tab);
    EXPECT_EQ(frame_->focusWidget(), view);
}

TEST_F(MainFrameTest, KeyCommandsAreEnabledOnlyWhileTheScanThreadRuns) {
    // Checks the action and its button together, since a command may be disabled in the menu and
    // still look usable on the bar.
    const auto keys_enabled = [this](bool expected) {
        for (const command_desc& c : command_table) {
            if (c.key == 0) continue;
            EXPECT_EQ(Command(c.id)->isEnabled(), expected) << c.id;
            // The lookup gives null for a command that has no button on the toolbar; only its
            // action is checked then.
            if (QWidget* button = frame_->toolbar()->widgetForAction(Command(c.id))) {
                EXPECT_EQ(button->isEnabled(), expected) << c.id;
            }
        }
        // File and help commands do not depend on the scan thread, so they stay enabled in both
        // states.
        EXPECT_TRUE(Command(command_id::file_open)->isEnabled());
        EXPECT_TRUE(Command(command_id::file_save)->isEnabled());
        EXPECT_TRUE(Command(command_id::help)->isEnabled());
    };
    keys_enabled(false);
    StartShown();
    keys_enabled(true);
    // Stops the threads but leaves the window in place, so the commands can still be asked for
    // their state.
    frame_->shut_down();
    keys_enabled(false);
}

TEST_F(MainFrameTest, TheTwoDisplayModesAreAPairAndTheScreenComesFirst) {
    QAction* panel = Command(command_id::view_whole_panel);
    QAction* screen = Command(command_id::view_screen_only);
    // The mode is the same before the device starts: this test never calls start_up.
    EXPECT_EQ(frame_->panel_view().get_mode(), view::screen_only);
    EXPECT_TRUE(screen->isChecked());
    EXPECT_FALSE(panel->isChecked());

    panel->trigger();
    EXPECT_EQ(frame_->panel_view().get_mode(), view::whole_panel);
    EXPECT_TRUE(panel->isChecked());
    EXPECT_FALSE(screen->isChecked());
    // Choosing the mode shown again keeps it.
    panel->trigger();
    // Triggering a lone checkable action twice would clear its mark. The pair must keep one of the
    // two checked.
    EXPECT_TRUE(panel->isChecked());
    EXPECT_FALSE(screen->isChecked());

    screen->trigger();
    EXPECT_EQ(frame_->panel_view().get_mode(), view::screen_only);
    EXPECT_TRUE(screen->isChecked());
    EXPECT_FALSE(panel->isChecked());
}

TEST_F(MainFrameTest, TheSplittersStartAtTheirSharesAndResizeAsThePaneRulesSay) {
    // The device is not started, since the layout does not need it.
    frame_->resize(1000, 800);
    frame_->show();
    Settle();
    const QList<int> outer = frame_->outer_splitter()->sizes();
    const QList<int> top = frame_->top_splitter()->sizes();
    const QList<int> bottom = frame_->bottom_splitter()->sizes();
    // The first pane's part of both in percent, without the splitter handle: sizes 400 and 100
    // give 80. The tolerance of one percent leaves room for rounding to whole pixels.
    const auto share = [](const QList<int>& s) { return 100.0 * s[0] / (s[0] + s[1]); };
    EXPECT_NEAR(share(outer), 80, 1);
    EXPECT_NEAR(share(top), 20, 1);
    EXPECT_NEAR(share(bottom), 50, 1);

    // Hiding the bars gives their room to the upper pane.
    Command(command_id::view_toolbar)->trigger();
    Command(command_id::view_status_bar)->trigger();
    Settle();
    EXPECT_FALSE(frame_->toolbar()->isVisible());
    EXPECT_FALSE(frame_->statusBar()->isVisible());
    EXPECT_FALSE(Command(command_id::view_toolbar)->isChecked());
    EXPECT_FALSE(Command(command_id::view_status_bar)->isChecked());
    const QList<int> bare = frame_->outer_splitter()->sizes();
    EXPECT_GT(bare[0], outer[0]);
    // The lower pane must not take part of the freed height; all of it goes to the upper one.
    EXPECT_EQ(bare[1], outer[1]);
    Command(command_id::view_toolbar)->trigger();
    Command(command_id::view_status_bar)->trigger();
    Settle();
    EXPECT_TRUE(frame_->toolbar()->isVisible());
    EXPECT_TRUE(frame_->statusBar()->isVisible());
    EXPECT_TRUE(Command(command_id::view_toolbar)->isChecked());
    // Equal to the pixel: bringing the bars back must undo the change exactly, or each toggle
    // would shift the panes a little.
    EXPECT_EQ(frame_->outer_splitter()->sizes(), outer);

    // A larger window: the panel view and the outputs list grow, the inputs
    // view, the plant-object list and the lower pane keep their sizes.
    frame_->resize(1200, 900);
    Settle();
    const QList<int> outer2 = frame_->outer_splitter()->sizes();
    const QList<int> top2 = frame_->top_splitter()->sizes();
    const QList<int> bottom2 = frame_->bottom_splitter()->sizes();
    // The window grew by 200 in width and 100 in height. The outer splitter divides the height, so
    // its upper pane gains 100; the other two divide the width, so one pane in each gains 200.
    EXPECT_EQ(outer2[1], outer[1]);
    EXPECT_EQ(outer2[0], outer[0] + 100);
    EXPECT_EQ(top2[0], top[0]);
    EXPECT_EQ(top2[1], top[1] + 200);
    EXPECT_EQ(bottom2[0], bottom[0] + 200);
    EXPECT_EQ(bottom2[1], bottom[1]);

    // No pane shrinks below 80 pixels.
    frame_->bottom_splitter()->setSizes({10, 2000});
    frame_->top_splitter()->setSizes({2000, 10});
    EXPECT_GE(frame_->bottom_splitter()->sizes()[0], 80);
    EXPECT_GE(frame_->top_splitter()->sizes()[1], 80);
}

// Looks for help in a temporary folder of its own, so the help file exists only after a test has
// written it, and the folder goes with the fixture.
class HelpTest : public MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        frame_->set_help_folder(folder_.path());
    }
    void WriteHelp(const QByteArray& bytes) {
        // The file is closed when this object goes out of scope, so the bytes are on disk before
        // the help command looks at them.
        QFile file(QDir(folder_.path()).filePath("zorvemu.chm"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void ExpectHelpError() {
        // Exactly one message is expected and then cleared, so a test can call this after each
        // trigger without counting the earlier ones.
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0].text, QString::fromUtf8("Файл справки не найден или поврежден"));
        EXPECT_EQ(errors_[0].caption, QString::fromUtf8("Ошибка справки"));
        errors_.clear();
    }
    QTemporaryDir folder_;
};

TEST_F(HelpTest, AMissingOrDamagedHelpFileGivesTheMessage) {
    // The folder is still empty: this is the missing file. The text written below stands for the
    // damaged one, as it lacks the signature.
    Command(command_id::help)->trigger();
    ExpectHelpError();
    EXPECT_TRUE(opened_.empty());

    WriteHelp("not a compiled help file, just some text of enough length to pass any size check");
    Command(command_id::help)->trigger();
    ExpectHelpError();
    EXPECT_TRUE(opened_.empty());
}

TEST_F(HelpTest, AUsableHelpFileGoesToTheViewerAsAFileUrl) {
    // ITSF is the signature at the start of a compiled help file. With 96 zero bytes after it the
    // file is 100 bytes long, enough for the host to accept it, though no viewer could show it.
    QByteArray header("ITSF");
    header.append(QByteArray(0x60, '\0'));
    WriteHelp(header);
    Command(command_id::help)->trigger();
    EXPECT_TRUE(errors_.empty());
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], QUrl::fromLocalFile(QDir(folder_.path()).filePath("zorvemu.chm")));

    // No viewer for it: the same message as for a bad file.
    viewer_opens_ = false;
    Command(command_id::help)->trigger();
    // The URL was passed to the viewer again, but its false result must lead to the message.
    ExpectHelpError();
}

TEST_F(MainFrameTest, TheAboutBoxShowsTheProgramAndClosesWithOk) {
    bool shown = false;
    // Runs inside the trigger() call below, so it may hold the test's locals by reference.
    on_dialog_ = [&](QDialog& dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("О программе"));
        auto* name = dialog.findChild<QLabel*>("name");
        auto* icon = dialog.findChild<QLabel*>("icon");
        ASSERT_NE(name, nullptr);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(name->text(), QString::fromUtf8("Эмулятор ЗОРВИК-7.4М"));
        EXPECT_FALSE(icon->pixmap().isNull());
        EXPECT_NE(dialog.findChild<QLabel*>("version"), nullptr);
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QString("OK"));
        // open() shows the dialog and returns, so the click can follow in the same function.
        // exec() would block here until someone closed it.
        dialog.open();
        ok->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
    };
    Command(command_id::about)->trigger();
    // The checks live in the handler; without this one the test would pass even if no dialog had
    // run.
    EXPECT_TRUE(shown);
}

TEST(OpenDialog, ThePatternIsEeprDatWithoutRegardToCase) {
    auto dialog = main_frame::make_open_dialog(nullptr);
    EXPECT_EQ(dialog->nameFilters(), QStringList{"eepr*.dat"});
    // Without this flag a file named EEPR1.DAT is listed as well, also where file names are case
    // sensitive.
    EXPECT_FALSE(dialog->filter() & QDir::CaseSensitive);
    // The toolkit's own dialog is needed for its labels to be translated and its filter to work
    // the same on each platform.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
}

TEST(OpenDialog, SpeaksRussianWithTheToolkitsTranslation) {
    QTranslator* translator = install_toolkit_translation(*QCoreApplication::instance());
    // The translator is installed for the whole application and belongs to this test, which has to
    // remove and delete it.
    ASSERT_NE(translator, nullptr) << "the Qt translations package is not installed";
    auto dialog = main_frame::make_open_dialog(nullptr);
    EXPECT_EQ(dialog->labelText(QFileDialog::LookIn), QString::fromUtf8("Перейти к:"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Reject), QString::fromUtf8("Отмена"));
    // The dialog goes first, then the translator is removed and only then deleted, so the
    // application never holds a dangling one.
    dialog.reset();
    QCoreApplication::removeTranslator(translator);
    delete translator;
    // The source text is back, so tests that run later in this process see the untranslated
    // toolkit.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

}  // namespace
