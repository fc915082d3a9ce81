#include "host/ui/main_frame.h"

#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>

#include "host/ui/view.h"

namespace {
const char* const kProgramTitle = "Эмулятор ЗОРВИК-7.4М";
}

main_frame::main_frame(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    view_ = new view(this);
    setCentralWidget(view_);
    create_actions();
    create_menus();
    // The status bar shows the status text of the highlighted command.
    statusBar()->showMessage(QStringLiteral(" "));
    update_commands();
}

main_frame::~main_frame() { shut_down(); }

void main_frame::create_actions() {
    exit_action_ = new QAction(QString::fromUtf8("&Выход\tAlt+F4"), this);
    exit_action_->setStatusTip(QString::fromUtf8("Выйти из программы, остановить эмуляцию"));
    exit_action_->setToolTip(QString::fromUtf8("Выход"));
    connect(exit_action_, &QAction::triggered, this, &main_frame::on_exit);

    mode_group_ = new QActionGroup(this);
    mode_group_->setExclusive(true);
    whole_panel_action_ = new QAction(QString::fromUtf8("Вся панель"), mode_group_);
    whole_panel_action_->setCheckable(true);
    whole_panel_action_->setStatusTip(QString::fromUtf8("Выбрать режим отображения экрана и панели контроллера"));
    whole_panel_action_->setToolTip(QString::fromUtf8("Вся панель"));
    connect(whole_panel_action_, &QAction::triggered, this, [this] { on_view_mode(view::whole_panel); });

    screen_only_action_ = new QAction(QString::fromUtf8("Только экран"), mode_group_);
    screen_only_action_->setCheckable(true);
    screen_only_action_->setStatusTip(QString::fromUtf8("Выбрать режим отображения только экрана контроллера"));
    screen_only_action_->setToolTip(QString::fromUtf8("Только экран"));
    connect(screen_only_action_, &QAction::triggered, this, [this] { on_view_mode(view::screen_only); });
}

void main_frame::create_menus() {
    QMenu* file = menuBar()->addMenu(QString::fromUtf8("&Файл"));
    file->addAction(exit_action_);
    QMenu* show = menuBar()->addMenu(QString::fromUtf8("&Вид"));
    show->addAction(whole_panel_action_);
    show->addAction(screen_only_action_);
}

void main_frame::start_up() {
    device::show_about_screen();
    // Only the copy: the information screen shows at once.
    view_->copy_display(false, false);
    device_.load_built_in_image();
    device_.allocate_flash();
    device_.start_device();
    device_.load_settings();
    device_.start_emulation();
    view_->start_display_thread();
    update_commands();
    view_->setFocus(Qt::OtherFocusReason);
}

void main_frame::shut_down() {
    if (view_) view_->stop_display_thread();
    device_.stop_emulation();
    device_.free_flash();
}

void main_frame::on_view_mode(int mode) {
    view_->set_mode(mode);
    update_commands();
}

void main_frame::on_exit() { close(); }

void main_frame::update_commands() {
    whole_panel_action_->setChecked(view_->get_mode() == view::whole_panel);
    screen_only_action_->setChecked(view_->get_mode() == view::screen_only);
}

void main_frame::closeEvent(QCloseEvent* event) {
    shut_down();
    event->accept();
}
