#pragma once
// The plant-object list: the eight plant objects with their target channel
// and main parameters. A double click on a row opens the plant-object dialog;
// its OK applies the target and the parameters to the running simulation
// under the controller lock.
//
// GUI thread only. fill() after every settings load (start-up, File/Open).
#include <QtWidgets/QTableWidget>

struct unit_settings;

class regulator_view : public QTableWidget {
    Q_OBJECT

public:
    enum column { column_object = 0, column_target, column_parameters, column_count };

    explicit regulator_view(QWidget* parent = nullptr);

    // The eight rows anew.
    void fill();
    // Row i's target and parameter texts.
    void update_row(int i);
    // The dialog for the selected row; OK applies it.
    void on_double_click();
    // Object i takes the settings (under the controller lock), then its row
    // shows them.
    void apply(int i, const unit_settings& settings);

    // "Нет выхода", "В.n" or module code and number.
    static QString target_text(int i);
    // "Коб = 1,100; tau = 4,000 c; порядок=2; T1 = 3,000 c".
    static QString parameters_text(int i);
    // The whole part, a comma and three decimals cut toward zero.
    static QString decimal_text(double v);
};
