/*
 * Describes the window's commands in one compile-time table, keyed by id, and lays out the toolbar
 * by the same ids. find_command leads from an id to its texts, controller key and menu place. The
 * static_asserts tie the table, the toolbar and the number of toolbar images together, so a change
 * to one that does not fit the others stops the build. Everything is constexpr, so there is no
 * start-up order to respect and nothing to free.
 */
#pragma once
// The main window's commands: ids, menu texts, shortcut texts, the
// controller keys they press, status texts and tooltips, in menu order; and
// the toolbar's buttons. All texts are UTF-8.
#include <cstddef>

namespace command_id {
// Ids must differ from each other, because the searches below stop at the first match, and must
// not be 0, which marks a separator in toolbar_layout.
inline constexpr int file_open = 57601;
inline constexpr int file_save = 57603;
inline constexpr int app_exit = 57665;
inline constexpr int context_key_1 = 32788;
inline constexpr int context_key_2 = 32789;
inline constexpr int context_key_3 = 32790;
inline constexpr int context_key_4 = 32791;
// An id says nothing about the key code sent: these three ids rise from 32785 to 32787 while their
// key codes in the table fall from 15 to 13.
inline constexpr int program_key_a = 32785;
inline constexpr int program_key_b = 32786;
inline constexpr int program_key_v = 32787;
inline constexpr int key_up = 32794;
inline constexpr int key_down = 32795;
inline constexpr int key_left = 32792;
inline constexpr int key_right = 32793;
inline constexpr int key_enter = 32784;
inline constexpr int key_menu = 32783;
inline constexpr int key_acknowledge = 32782;
inline constexpr int view_toolbar = 59392;
inline constexpr int view_status_bar = 59393;
inline constexpr int view_whole_panel = 32779;
inline constexpr int view_screen_only = 32773;
inline constexpr int help = 32796;
inline constexpr int about = 57664;
// Tab: no menu item, only the window's shortcut.
inline constexpr int next_pane = 57680;
}  // namespace command_id

// The order matches menu_titles, so an enumerator's value is the index of its title: view is 2,
// the third title. Reorder both together.
enum class command_menu { file, controller, view, help };

// The table fills these fields by position, so a field added or moved here means changing every
// row. The texts are string literals, valid for the whole run, and an absent shortcut is an empty
// string rather than null.
struct command_desc {
    int id;
    command_menu menu;
    const char* text;           // the menu text, '&' before the mnemonic
    const char* shortcut_text;  // shown after a tab in the menu; "" for none
    // True only for opening and saving. False does not mean that there is no shortcut: F1 to F7
    // and the arrows have their texts in the table and are false here.
    bool window_shortcut;       // the shortcut also acts from every pane
    // Nonzero for exactly the entries of the controller menu, so it also tells key presses from
    // the program's own commands. The codes do not follow menu order: up, down, left and right are
    // 3, 4, 2 and 6.
    int key;                    // controller key code pressed, 0 for none
    const char* status_text;
    const char* tooltip;
    // Set on the last entry of a group inside a menu, and not on the last entry of a menu, where
    // the line would have nothing below it.
    bool separator_after;
};

// One title for each command_menu value, in the same order.
inline constexpr const char* menu_titles[] = {"&Файл", "&Контроллер", "&Вид", "&Справка"};

// In menu order.
inline constexpr command_desc command_table[] = {
    {command_id::file_open, command_menu::file, "&Открыть...", "Ctrl+O", true, 0, "Открыть файл", "Открыть...",
     false},
    {command_id::file_save, command_menu::file, "&Сохранить", "Ctrl+S", true, 0, "Сохранить настройки эмулятора",
     "Сохранить", true},
    {command_id::app_exit, command_menu::file, "&Выход", "Alt+F4", false, 0,
     "Выйти из программы, остановить эмуляцию", "Выход", false},
    {command_id::context_key_1, command_menu::controller, "Контекстная кнопка 1", "F1", false, 9,
     "Нажать первую контекстную кнопку контроллера", "Контекстная кнопка 1", false},
    {command_id::context_key_2, command_menu::controller, "Контекстная кнопка 2", "F2", false, 10,
     "Нажать вторую контекстную кнопку контроллера", "Контекстная кнопка 2", false},
    {command_id::context_key_3, command_menu::controller, "Контекстная кнопка 3", "F3", false, 11,
     "Нажать третью контекстную кнопку контроллера", "Контекстная кнопка 3", false},
    {command_id::context_key_4, command_menu::controller, "Контекстная кнопка 4", "F4", false, 12,
     "Нажать четвертую контекстную кнопку контроллера", "Контекстная кнопка 4", true},
    {command_id::program_key_a, command_menu::controller, "Программная кнопка А", "F5", false, 15,
     "Нажать программную кнопку А контроллера", "Программная кнопка А", false},
    {command_id::program_key_b, command_menu::controller, "Программная кнопка Б", "F6", false, 14,
     "Нажать программную кнопку Б контроллера", "Программная кнопка Б", false},
    {command_id::program_key_v, command_menu::controller, "Программная кнопка В", "F7", false, 13,
     "Нажать программную кнопку В контроллера", "Программная кнопка В", true},
    {command_id::key_up, command_menu::controller, "Вверх", "Up", false, 3,
     "Нажать навигационную кнопку \"Вверх\" контроллера", "Вверх", false},
    {command_id::key_down, command_menu::controller, "Вниз", "Down", false, 4,
     "Нажать навигационную кнопку \"Вниз\" контроллера", "Вниз", false},
    {command_id::key_left, command_menu::controller, "Влево", "Left", false, 2,
     "Нажать навигационную кнопку \"Влево\" контроллера", "Влево", false},
    {command_id::key_right, command_menu::controller, "Вправо", "Right", false, 6,
     "Нажать навигационную кнопку \"Вправо\" контроллера", "Вправо", true},
    {command_id::key_enter, command_menu::controller, "Ввод", "Enter", false, 8, "Нажать кнопку \"Ввод\" контроллера",
     "Кнопка ВВОД", false},
    {command_id::key_menu, command_menu::controller, "Меню", "Space", false, 1, "Вызвать меню контроллера",
     "Кнопка МЕНЮ", false},
    {command_id::key_acknowledge, command_menu::controller, "Квитирование", "Esc", false, 16,
     "Произвести квитирование контроллера", "Кнопка КВИТИР", false},
    {command_id::view_toolbar, command_menu::view, "&Панель инструментов", "", false, 0, "Показать тулбар",
     "Toggle ToolBar", false},
    {command_id::view_status_bar, command_menu::view, "&Строка состояния", "", false, 0, "Показать строку состояния",
     "Toggle StatusBar", true},
    {command_id::view_whole_panel, command_menu::view, "Вся панель", "", false, 0,
     "Выбрать режим отображения экрана и панели контроллера", "Вся панель", false},
    {command_id::view_screen_only, command_menu::view, "Только экран", "", false, 0,
     "Выбрать режим отображения только экрана контроллера", "Только экран", false},
    {command_id::help, command_menu::help, "&Вызвать справку", "", false, 0, "Показать справку по эмулятору контроллера",
     "Вызвать справку", false},
    {command_id::about, command_menu::help, "&О программе...", "", false, 0, "Отобразить информацию о программе",
     "О программе", false},
};
// Follows the table by itself; the static_assert below holds the expected number.
inline constexpr std::size_t command_count = sizeof(command_table) / sizeof(command_table[0]);

// The toolbar's buttons in order; 0 stands for a separator. The n-th command
// here shows the n-th image of the toolbar strips.
inline constexpr int toolbar_layout[] = {
    command_id::file_open,     command_id::file_save,     0,
    command_id::context_key_1, command_id::context_key_2, command_id::context_key_3,
    command_id::context_key_4, 0,                         command_id::program_key_a,
    command_id::program_key_b, command_id::program_key_v, 0,
    command_id::key_up,        command_id::key_down,      command_id::key_left,
    command_id::key_right,     0,                         command_id::key_enter,
    command_id::key_menu,      command_id::key_acknowledge, 0,
    command_id::help,
};
// Counts images, not layout entries, as separators use none. The first context key is the fourth
// entry of toolbar_layout but the third command, so it shows the third image. A new button needs a
// new image at the matching place in the strips, or the later buttons show the wrong ones.
inline constexpr std::size_t toolbar_image_count = 17;
inline constexpr int toolbar_image_size = 16;

// The entry of an id, null for none.
constexpr const command_desc* find_command(int id) {
    // A linear walk is enough for a table this short. The pointer returned refers to the table
    // itself, so it stays valid and is not to be deleted.
    for (const command_desc& c : command_table) {
        if (c.id == id) return &c;
    }
    // Reached for a separator's 0 and also for next_pane, which has an id but no row, so a caller
    // has to check for null before using the entry.
    return nullptr;
}

namespace command_table_detail {
// The same search as find_command, reduced to yes or no for the compile-time check.
constexpr bool has_command(int id) {
    for (const command_desc& c : command_table) {
        if (c.id == id) return true;
    }
    return false;
}
// Checks two things: that each button's id has a row in the table, and that the buttons number as
// many as the images.
constexpr bool toolbar_is_consistent() {
    std::size_t buttons = 0;
    for (int id : toolbar_layout) {
        // Separators are neither looked up nor counted; without this the first 0 would fail the
        // check.
        if (id == 0) continue;
        if (!has_command(id)) return false;
        ++buttons;
    }
    // The 22 layout entries hold 5 separators, which leaves 17 buttons for 17 images.
    return buttons == toolbar_image_count;
}
}  // namespace command_table_detail
// Adding or removing a row means changing this number too, which catches a row lost or doubled by
// accident.
static_assert(command_count == 23);
// Commands may be absent from the toolbar, as exit, the view commands and the about box are; only
// the reverse, a button without a command, is refused.
static_assert(command_table_detail::toolbar_is_consistent());

// The program's title (the window title until an image is opened).
inline constexpr const char* program_title = "Эмулятор ЗОРВИК-7.4М";
