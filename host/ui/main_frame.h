#pragma once
// The program's main window: the menu, the toolbar, the status bar and four
// panes in three splitters (the inputs view and the panel view above, the
// outputs list and the plant-object list below). It drives the emulated
// device through its start-up, File/Open, File/Save and shut-down.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/model/device.h"
#include "host/model/settings_document.h"

class QAction;
class QActionGroup;
class QDialog;
class QFileDialog;
class QFrame;
class QSplitter;
class QToolBar;
class inputs_view;
class outputs_view;
class regulator_view;
class view;

// What the main window asks of the person at the screen. Tests put
// recorders here, so that no modal window blocks them.
struct frame_prompts {
    // The configuration image to open; empty when the person cancels.
    std::function<QString(QWidget* parent)> choose_image_file;
    // A modal box with the error icon.
    std::function<void(QWidget* parent, const QString& text, const QString& caption)> show_error;
    // A question answered yes (true) or no.
    std::function<bool(QWidget* parent, const QString& text, const QString& caption)> ask_yes_no;
    // Hands a file to the desktop's viewer for it; false when nothing opened it.
    std::function<bool(const QUrl& url)> open_url;
    // Runs a modal dialog to its end.
    std::function<void(QDialog& dialog)> run_dialog;
};

class main_frame : public QMainWindow {
    Q_OBJECT

public:
    explicit main_frame(QWidget* parent = nullptr);
    ~main_frame() override;

    // The start-up: information screen, built-in image, flash, device start,
    // settings, then the scan thread and the display thread. The focus goes
    // to the panel view.
    void start_up();
    // Display thread first, then the scan thread, the flash store last.
    // Safe to call more than once.
    void shut_down();

    // The emulated device's life cycle, for the window's own steps: each
    // stops the threads it must not run beside (see device).
    void start_device() { device_.start_device(); }
    void start_emulation() { device_.start_emulation(); }
    void stop_emulation() { device_.stop_emulation(); }
    bool allocate_flash() { return device_.allocate_flash(); }
    void free_flash() { device_.free_flash(); }
    void reset_archive_state() { device_.reset_archive_state(); }
    // The settings document of the current image into the generators and
    // the plant, then the three host views filled from them.
    void load_settings();
    const std::string& current_image_name() const { return device_.current_image_name(); }
    // The name of the settings document that goes with an image.
    static std::string derive_file_name(std::string_view name, std::string_view letters) {
        return ::derive_file_name(name, letters);
    }

    view& panel_view() { return *view_; }
    device& emulated_device() { return device_; }
    frame_prompts& prompts() { return prompts_; }
    // The command of an id (menu item and toolbar button share it).
    QAction* command(int id) const;
    QToolBar* toolbar() const { return toolbar_; }
    QSplitter* outer_splitter() const { return outer_splitter_; }
    QSplitter* top_splitter() const { return top_splitter_; }
    QSplitter* bottom_splitter() const { return bottom_splitter_; }
    inputs_view* inputs_pane() const { return inputs_pane_; }
    outputs_view* outputs_pane() const { return outputs_pane_; }
    regulator_view* regulator_pane() const { return regulator_pane_; }
    bool toolbar_visible() const { return toolbar_visible_; }
    bool status_bar_visible() const { return status_bar_visible_; }
    // Where the help file is looked for (the program's folder).
    void set_help_folder(const QString& folder) { help_folder_ = folder; }

    // The commands.
    void on_file_open();
    void on_file_save();
    void on_exit();
    void on_key_command(int key);
    void on_view_toolbar();
    void on_view_status_bar();
    void on_view_mode(int mode);
    void on_help();
    void on_about();
    void on_next_pane();

    // Enable and check states of the commands; the toolbar buttons follow
    // their commands.
    void update_commands();

    // The file dialog of File/Open: the pattern "eepr*.dat", matched without
    // regard to case.
    static std::unique_ptr<QFileDialog> make_open_dialog(QWidget* parent);

    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    void create_commands();
    void create_menus();
    void create_toolbar();
    void load_toolbar_images();
    void create_panes();
    // The splitters at 80/20, 20/80 and 50/50 of the client area.
    void place_splitters();
    // The settings just loaded shown in the three host views.
    void fill_views();
    void focus_pane(QWidget* pane);

    device device_;
    frame_prompts prompts_;
    QString help_folder_;

    std::map<int, QAction*> commands_;
    QActionGroup* mode_group_ = nullptr;
    QAction* next_pane_action_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    // The toolbar's normal and disabled images, kept for the window's life.
    QList<QPixmap> toolbar_images_;
    QList<QPixmap> toolbar_disabled_images_;
    QIcon program_icon_;

    QSplitter* outer_splitter_ = nullptr;
    QSplitter* top_splitter_ = nullptr;
    QSplitter* bottom_splitter_ = nullptr;
    inputs_view* inputs_pane_ = nullptr;
    QFrame* view_frame_ = nullptr;
    view* view_ = nullptr;
    outputs_view* outputs_pane_ = nullptr;
    regulator_view* regulator_pane_ = nullptr;

    bool toolbar_visible_ = true;
    bool status_bar_visible_ = true;
    bool splitters_placed_ = false;
};
