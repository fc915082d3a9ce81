#pragma once
// The program's main window. It holds the panel view and drives the
// emulated device through its start-up and shut-down; the menus, toolbar,
// panes and status bar of the full window grow around it.
#include <QtWidgets/QMainWindow>

#include "host/model/device.h"

class QAction;
class QActionGroup;
class view;

class main_frame : public QMainWindow {
    Q_OBJECT

public:
    explicit main_frame(QWidget* parent = nullptr);
    ~main_frame() override;

    // The start-up: information screen, built-in image, flash, device start,
    // then the scan thread and the display thread. The focus goes to the
    // panel view.
    void start_up();
    // Display thread first, then the scan thread, the flash store last.
    // Safe to call more than once.
    void shut_down();

    view& panel_view() { return *view_; }
    device& emulated_device() { return device_; }

    void on_view_mode(int mode);
    void on_exit();
    // Enable and check states of the commands.
    void update_commands();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void create_actions();
    void create_menus();

    device device_;
    view* view_ = nullptr;

    QAction* exit_action_ = nullptr;
    QActionGroup* mode_group_ = nullptr;
    QAction* whole_panel_action_ = nullptr;
    QAction* screen_only_action_ = nullptr;
};
