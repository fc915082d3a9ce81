/*
 * Builds the emulator's main window and sets the order in which the device, its settings and the
 * display thread start and stop. The constructor makes actions from a command table, then menus
 * and a toolbar from those actions, then the panes. start_up() brings the device and both threads
 * up, and shut_down() stops them before the flash is freed. Opening an image stops both threads,
 * refills the views on success and starts the threads again. Handlers that change what a command
 * shows end in update_commands(), which sets enabling and check marks from the current state.
 */
#include "host/ui/main_frame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QCloseEvent>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QKeySequence>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <initializer_list>

#include "host/ui/about_dialog.h"
#include "host/ui/commands.h"
#include "host/ui/help.h"
#include "host/ui/inputs_view.h"
#include "host/ui/outputs_view.h"
#include "host/ui/regulator_view.h"
#include "host/ui/view.h"

// The toolbar pictures are compiled into the host library; a static library
// has to pull its resources in by hand.
static void load_frame_resources() { Q_INIT_RESOURCE(main_frame); }

namespace {

constexpr int kMinimumPane = 80;
// Shares of the client area at the start, in percent.
constexpr int kTopShare = 80;
// These two divide the width of the upper and the lower row, while the share above divides the
// window's height.
constexpr int kInputsShare = 20;
constexpr int kOutputsShare = 50;
// The window's first size: the whole front panel fits into the panel view
// at the start proportions, and the inputs view shows its channels' numbers,
// names and values whole.
constexpr int kStartWidth = 1264;
constexpr int kStartHeight = 900;

QString text_of(const char* utf8) { return QString::fromUtf8(utf8); }

QString choose_image_file_dialog(QWidget* parent) {
    std::unique_ptr<QFileDialog> dialog = main_frame::make_open_dialog(parent);
    // Cancelling gives an empty string, which on_file_open() takes as a request to do nothing.
    if (dialog->exec() != QDialog::Accepted) return {};
    const QStringList files = dialog->selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void show_error_box(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox::critical(parent, caption, text);
}

bool ask_yes_no_box(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(text_of("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(text_of("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.exec();
    // With buttons added by hand the result of exec() does not say which one was chosen, so the
    // clicked button is compared. Enter takes the default, no, and closing the box also gives
    // false.
    return box.clickedButton() == yes;
}

// One image of a strip, magenta made transparent.
QPixmap strip_image(const QImage& strip, int index) {
    // The conversion to 32 bits per pixel is needed by the loop below, which walks each line as
    // QRgb values and writes an alpha of its own.
    QImage image = strip.copy(index * toolbar_image_size, 0, toolbar_image_size, toolbar_image_size)
                       .convertToFormat(QImage::Format_ARGB32);
    const QRgb magenta = qRgb(255, 0, 255);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The alpha byte is masked off, so magenta matches whatever its opacity; 0 is a fully
            // transparent pixel.
            if ((row[x] & 0x00FFFFFFu) == (magenta & 0x00FFFFFFu)) row[x] = 0;
        }
    }
    return QPixmap::fromImage(image);
}

}  // namespace

main_frame::main_frame(QWidget* parent) : QMainWindow(parent) {
    load_frame_resources();
    // These are the defaults for the user prompts. The code that uses them tests each one first,
    // so an empty callback means that the prompt is left out.
    prompts_.choose_image_file = choose_image_file_dialog;
    prompts_.show_error = show_error_box;
    prompts_.ask_yes_no = ask_yes_no_box;
    prompts_.open_url = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    prompts_.run_dialog = [](QDialog& dialog) { dialog.exec(); };
    help_folder_ = QCoreApplication::applicationDirPath();

    setWindowTitle(text_of(program_title));
    program_icon_.addFile(QStringLiteral(":/toolbar/program_icon_16.png"), QSize(16, 16));
    program_icon_.addFile(QStringLiteral(":/toolbar/program_icon_32.png"), QSize(32, 32));
    setWindowIcon(program_icon_);

    // The order matters: menus and toolbar look up their actions through command(), so the actions
    // come first, and update_commands() reads the mode from the view, so the panes must exist
    // before it runs.
    create_commands();
    create_menus();
    create_toolbar();
    // The status bar shows the status text of the highlighted command.
    statusBar()->showMessage(QStringLiteral(" "));
    create_panes();

    // An image load, a flash renewal or a device start stops the display
    // thread first.
    device_.set_display_stopper([this] {
        if (view_) view_->stop_display_thread();
    });
    update_commands();
}

main_frame::~main_frame() {
    // closeEvent() may have done this already; it is repeated for a window that is destroyed
    // without being closed. The display stopper holds a pointer to this window, so it is taken off
    // before the members go.
    shut_down();
    device_.set_display_stopper(nullptr);
}

void main_frame::create_commands() {
    for (const command_desc& c : command_table) {
        QString text = text_of(c.text);
        auto* action = new QAction(this);
        if (c.window_shortcut) {
            // Ctrl+O and Ctrl+S act from every pane; the menu shows them.
            action->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut_text)));
            action->setShortcutContext(Qt::WindowShortcut);
        } else if (*c.shortcut_text) {
            // Only shown: the controller's keys act through the panel view
            // when it has the focus, never from the other panes.
            text += QLatin1Char('\t') + QString::fromLatin1(c.shortcut_text);
        }
        action->setText(text);
        action->setStatusTip(text_of(c.status_text));
        action->setToolTip(text_of(c.tooltip));
        action->setData(c.id);
        commands_[c.id] = action;
        // Key 0 marks a command that is not a controller key; its handler is connected by name
        // below.
        if (c.key != 0) {
            const int key = c.key;
            connect(action, &QAction::triggered, this, [this, key] { on_key_command(key); });
        }
    }

    connect(command(command_id::file_open), &QAction::triggered, this, &main_frame::on_file_open);
    connect(command(command_id::file_save), &QAction::triggered, this, &main_frame::on_file_save);
    connect(command(command_id::app_exit), &QAction::triggered, this, &main_frame::on_exit);
    connect(command(command_id::help), &QAction::triggered, this, &main_frame::on_help);
    connect(command(command_id::about), &QAction::triggered, this, &main_frame::on_about);

    QAction* toolbar = command(command_id::view_toolbar);
    toolbar->setCheckable(true);
    // The triggered signal follows a user's action, not setChecked(). update_commands() can
    // therefore set the check marks without calling the handlers again, which toggled would cause.
    connect(toolbar, &QAction::triggered, this, &main_frame::on_view_toolbar);
    QAction* status = command(command_id::view_status_bar);
    status->setCheckable(true);
    connect(status, &QAction::triggered, this, &main_frame::on_view_status_bar);

    // The two display modes are a pair: exactly one carries the check mark.
    mode_group_ = new QActionGroup(this);
    mode_group_->setExclusive(true);
    QAction* whole = command(command_id::view_whole_panel);
    QAction* screen = command(command_id::view_screen_only);
    for (QAction* a : {whole, screen}) {
        a->setCheckable(true);
        mode_group_->addAction(a);
    }
    connect(whole, &QAction::triggered, this, [this] { on_view_mode(view::whole_panel); });
    connect(screen, &QAction::triggered, this, [this] { on_view_mode(view::screen_only); });

    // Tab moves between the panes from wherever the focus is in the window.
    next_pane_action_ = new QAction(this);
    next_pane_action_->setShortcut(QKeySequence(Qt::Key_Tab));
    next_pane_action_->setShortcutContext(Qt::WindowShortcut);
    next_pane_action_->setData(command_id::next_pane);
    connect(next_pane_action_, &QAction::triggered, this, &main_frame::on_next_pane);
    // This action stands in no menu or toolbar, so it has to be added to the window itself for its
    // shortcut to work. It is not in the command table either and is registered by hand.
    addAction(next_pane_action_);
    commands_[command_id::next_pane] = next_pane_action_;
}

// Gives null for an id that was not registered. Callers such as update_commands() use the result
// without a test, so each id they name needs a row in command_table.
QAction* main_frame::command(int id) const {
    const auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

void main_frame::create_menus() {
    QMenu* menus[4];
    for (int i = 0; i < 4; ++i) menus[i] = menuBar()->addMenu(text_of(menu_titles[i]));
    for (const command_desc& c : command_table) {
        // The menu's enum value is used as the index, so it must stay within 0 to 3 and follow the
        // order of menu_titles.
        QMenu* menu = menus[static_cast<int>(c.menu)];
        menu->addAction(command(c.id));
        if (c.separator_after) menu->addSeparator();
    }
}

void main_frame::create_toolbar() {
    toolbar_ = new QToolBar(text_of("Панель инструментов"), this);
    toolbar_->setObjectName(QStringLiteral("toolbar"));
    toolbar_->setIconSize(QSize(toolbar_image_size, toolbar_image_size));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    // Below the menu bar, on a row of its own.
    addToolBar(Qt::TopToolBarArea, toolbar_);
    load_toolbar_images();
    // Counts buttons, not separators: in a layout of A, 0, B the two buttons take images 0 and 1.
    // A new button in the middle therefore needs its picture at the same place in both strips.
    // When no images were loaded, the actions are added without an icon.
    int image = 0;
    for (int id : toolbar_layout) {
        if (id == 0) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* action = command(id);
        if (image < toolbar_images_.size()) {
            QIcon icon;
            icon.addPixmap(toolbar_images_[image], QIcon::Normal);
            icon.addPixmap(toolbar_disabled_images_[image], QIcon::Disabled);
            // The menu shows the same picture beside the item.
            action->setIcon(icon);
        }
        ++image;
        toolbar_->addAction(action);
    }
}

void main_frame::load_toolbar_images() {
    const QImage normal(QStringLiteral(":/toolbar/toolbar_normal.png"));
    const QImage disabled(QStringLiteral(":/toolbar/toolbar_disabled.png"));
    // A new set replaces the old one.
    toolbar_images_.clear();
    toolbar_disabled_images_.clear();
    const int count = static_cast<int>(toolbar_image_count);
    // A picture that failed to load has width 0 and ends here too. Both lists are then empty,
    // never of different lengths, so create_toolbar() can test one and index both.
    if (normal.width() < count * toolbar_image_size || disabled.width() < count * toolbar_image_size) return;
    for (int i = 0; i < count; ++i) {
        toolbar_images_.append(strip_image(normal, i));
        toolbar_disabled_images_.append(strip_image(disabled, i));
    }
}

void main_frame::create_panes() {
    outer_splitter_ = new QSplitter(Qt::Vertical, this);
    outer_splitter_->setObjectName(QStringLiteral("outer_splitter"));
    top_splitter_ = new QSplitter(Qt::Horizontal, outer_splitter_);
    top_splitter_->setObjectName(QStringLiteral("top_splitter"));
    bottom_splitter_ = new QSplitter(Qt::Horizontal, outer_splitter_);
    bottom_splitter_->setObjectName(QStringLiteral("bottom_splitter"));

    inputs_pane_ = new inputs_view(top_splitter_);
    // The panel view with a sunken edge.
    view_frame_ = new QFrame(top_splitter_);
    view_frame_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    view_ = new view(view_frame_);
    auto* frame_layout = new QVBoxLayout(view_frame_);
    frame_layout->setContentsMargins(view_frame_->frameWidth(), view_frame_->frameWidth(), view_frame_->frameWidth(),
                                     view_frame_->frameWidth());
    frame_layout->addWidget(view_);
    outputs_pane_ = new outputs_view(bottom_splitter_);
    regulator_pane_ = new regulator_view(bottom_splitter_);

    // Adding in this order fixes the indexes, 0 for left or top and 1 for right or bottom, which
    // the stretch factors and place_splitters() rely on.
    top_splitter_->addWidget(inputs_pane_);
    top_splitter_->addWidget(view_frame_);
    bottom_splitter_->addWidget(outputs_pane_);
    bottom_splitter_->addWidget(regulator_pane_);
    outer_splitter_->addWidget(top_splitter_);
    outer_splitter_->addWidget(bottom_splitter_);

    // On a resize the bottom pane keeps its height, the inputs view and the
    // plant-object list their widths.
    outer_splitter_->setStretchFactor(0, 1);
    outer_splitter_->setStretchFactor(1, 0);
    top_splitter_->setStretchFactor(0, 0);
    top_splitter_->setStretchFactor(1, 1);
    bottom_splitter_->setStretchFactor(0, 1);
    bottom_splitter_->setStretchFactor(1, 0);
    // Otherwise a pane could be dragged shut in spite of the minimum sizes set below.
    for (QSplitter* s : {outer_splitter_, top_splitter_, bottom_splitter_}) s->setChildrenCollapsible(false);
    top_splitter_->setMinimumHeight(kMinimumPane);
    bottom_splitter_->setMinimumHeight(kMinimumPane);
    for (QWidget* pane : std::initializer_list<QWidget*>{inputs_pane_, view_frame_, outputs_pane_, regulator_pane_}) {
        pane->setMinimumWidth(kMinimumPane);
    }
    setCentralWidget(outer_splitter_);
}

void main_frame::place_splitters() {
    // Applies any pending layout first, since the shares are worked out from the splitters' actual
    // sizes.
    if (layout()) layout()->activate();
    const auto split = [](QSplitter* s, int share) {
        const int total = (s->orientation() == Qt::Vertical ? s->height() : s->width()) - s->handleWidth();
        if (total <= 0) return;
        // A height of 806 with a handle of 6 leaves 800; a share of 80 gives 640 above and 160
        // below. The second size is the remainder, so the integer division loses no pixel.
        const int first = total * share / 100;
        s->setSizes({first, total - first});
    };
    split(outer_splitter_, kTopShare);
    // The inner splitters take their sizes from the outer one's.
    if (layout()) layout()->activate();
    const QList<int> heights = outer_splitter_->sizes();
    top_splitter_->resize(outer_splitter_->width(), heights.value(0));
    bottom_splitter_->resize(outer_splitter_->width(), heights.value(1));
    split(top_splitter_, kInputsShare);
    split(bottom_splitter_, kOutputsShare);
    splitters_placed_ = true;
}

void main_frame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Placed at the first show only; later show events keep the proportions that the user has
    // dragged.
    if (!splitters_placed_) place_splitters();
}

QSize main_frame::sizeHint() const {
    QSize size(kStartWidth, kStartHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Each direction is limited on its own: an available area of 1280 by 720 allows 1216 by
        // 684, so both start sizes are cut down.
        size = size.boundedTo(screen->availableGeometry().size() * 0.95);
    }
    return size;
}

QMenu* main_frame::createPopupMenu() {
    // The bars are shown and hidden from the View menu only.
    return nullptr;
}

void main_frame::start_up() {
    device::show_about_screen();
    // Only the copy: the information screen shows at once.
    view_->copy_display(false, true);
    device_.load_built_in_image();
    device_.allocate_flash();
    device_.start_device();
    // Stands after the device start and before both threads start, because it also fills the
    // views, and the fills read objects that must not change meanwhile.
    load_settings();
    device_.start_emulation();
    view_->start_display_thread();
    update_commands();
    view_->setFocus(Qt::OtherFocusReason);
}

// Runs from closeEvent() and again from the destructor, so each step has to bear being repeated.
// The display thread and the emulation stop before the flash is freed, so neither is running when
// it goes.
void main_frame::shut_down() {
    if (view_) view_->stop_display_thread();
    device_.stop_emulation();
    device_.free_flash();
    if (!commands_.empty()) update_commands();
}

void main_frame::load_settings() {
    device_.load_settings();
    fill_views();
}

void main_frame::fill_views() {
    // Runs while neither thread runs: the fills read the rebuilt objects.
    inputs_pane_->fill();
    outputs_pane_->fill();
    regulator_pane_->fill();
}

void main_frame::on_file_open() {
    const QString path = prompts_.choose_image_file ? prompts_.choose_image_file(this) : QString();
    // Nothing has been stopped yet, so a cancelled choice leaves the running emulation
    // undisturbed.
    if (path.isEmpty()) return;

    view_->stop_display_thread();
    device_.stop_emulation();
    // The stopped device shows its information screen, also behind a
    // message about the file.
    view_->copy_display(false, true);
    if (device_.open_image_file(QFile::encodeName(path).toStdString())) {
        setWindowTitle(QStringLiteral("%1 - %2").arg(text_of(program_title), QDir::toNativeSeparators(path)));
        fill_views();
    }
    // Both restarts stand outside the condition, so they also follow a file that could not be
    // opened; the title and the views then stay as they were.
    device_.start_emulation();
    view_->start_display_thread();
    update_commands();
}

void main_frame::on_file_save() {
    bool replace_damaged = false;
    if (device_.settings_file_is_damaged()) {
        const QString name = QString::fromStdString(device_.settings_file_name());
        const QString question = text_of("Файл настроек эмулятора \"%1\" не был прочитан при загрузке. "
                                         "Заменить его текущими настройками?")
                                     .arg(name);
        // Without a callback to ask, the answer counts as no and the damaged file is not
        // overwritten.
        if (!prompts_.ask_yes_no || !prompts_.ask_yes_no(this, question, text_of("Сохранение"))) return;
        replace_damaged = true;
    }
    std::string message;
    if (!device_.save_settings(&message, replace_damaged) && prompts_.show_error) {
        prompts_.show_error(this, QString::fromStdString(message), text_of("Ошибка"));
    }
}

// Goes through close() so that closeEvent() does the shutdown, as it does for the window's own
// close button.
void main_frame::on_exit() { close(); }

void main_frame::on_key_command(int key) {
    // Pressed and released at once: the keypad still sees the press.
    view_->press_key(key);
    // Key 0 means no key, so this is the release. It can come long before the display thread's
    // next 100 ms pass reads the key mask; the pending press that the pass takes first covers such
    // a short stroke.
    view_->press_key(0);
}

void main_frame::on_view_toolbar() {
    // The wanted state is kept in a flag because isVisible() is also false while the whole window
    // is hidden.
    toolbar_visible_ = !toolbar_visible_;
    toolbar_->setVisible(toolbar_visible_);
    update_commands();
}

void main_frame::on_view_status_bar() {
    status_bar_visible_ = !status_bar_visible_;
    statusBar()->setVisible(status_bar_visible_);
    update_commands();
}

void main_frame::on_view_mode(int mode) {
    view_->set_mode(mode);
    update_commands();
}

void main_frame::on_help() {
    const QString path = help_file_path(help_folder_);
    // A missing file, a damaged one and a viewer that did not open all end in the same message.
    if (open_help_file(path, prompts_.open_url)) return;
    if (prompts_.show_error) prompts_.show_error(this, text_of(help_error_text), text_of(help_error_caption));
}

void main_frame::on_about() {
    QWidget* owner = QApplication::activeWindow();
    // The dialog lives on the stack, so run_dialog must not return before it is finished with it.
    // With no active window the main window is the parent.
    about_dialog dialog(program_icon_, owner ? owner : this);
    if (prompts_.run_dialog) prompts_.run_dialog(dialog);
}

void main_frame::focus_pane(QWidget* pane) {
    if (pane) pane->setFocus(Qt::TabFocusReason);
}

void main_frame::on_next_pane() {
    QWidget* focus = focusWidget();
    const auto within = [focus](QWidget* pane) {
        // The focus usually sits in a widget inside the pane, such as the grid of the inputs view,
        // so the ancestors count as well.
        return focus && pane && (focus == pane || pane->isAncestorOf(focus));
    };
    if (within(view_frame_)) {
        focus_pane(outputs_pane_);
    } else if (within(outputs_pane_)) {
        focus_pane(regulator_pane_);
    } else if (within(regulator_pane_)) {
        focus_pane(inputs_pane_);
    } else {
        // Reached from the inputs view, which closes the ring, and also when the focus is in none
        // of the panes.
        focus_pane(view_);
    }
}

void main_frame::update_commands() {
    // The controller's keys only while the scan cycle runs; every other
    // command always.
    const bool running = device_.is_emulation_running();
    for (const command_desc& c : command_table) {
        if (c.key != 0) command(c.id)->setEnabled(running);
    }
    command(command_id::view_toolbar)->setChecked(toolbar_visible_);
    command(command_id::view_status_bar)->setChecked(status_bar_visible_);
    command(command_id::view_whole_panel)->setChecked(view_->get_mode() == view::whole_panel);
    command(command_id::view_screen_only)->setChecked(view_->get_mode() == view::screen_only);
}

// Builds the dialog without showing it; the caller owns it and runs it. As it also has a parent,
// it must be destroyed before that parent, which the local pointer in choose_image_file_dialog()
// ensures.
std::unique_ptr<QFileDialog> main_frame::make_open_dialog(QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent, text_of("Открыть"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The program's own dialog: its pattern matching ignores case, as the
    // controller's files are named either way (eepr01.dat, EEPR01.DAT).
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setNameFilter(QStringLiteral("eepr*.dat"));
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    return dialog;
}

void main_frame::closeEvent(QCloseEvent* event) {
    // The threads are stopped before the close is accepted, and nothing here refuses it or asks
    // about saving.
    shut_down();
    event->accept();
}
