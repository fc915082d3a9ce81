#pragma once
// The inputs view: one row per signal generator with the channel's number,
// tag and current value, and the generator's kind and parameters, which the
// user edits in place. An edit goes into the generator record under the
// controller lock and drives the input from the next scan pass.
//
// GUI thread only. fill() after every settings load (start-up, File/Open);
// the view then refreshes the values and the cells' enabling every second.
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QWidget>

#include <optional>

class QTableView;
class inputs_model;

// The number editor of a cell: a text field with up and down arrows that add
// or subtract the step to the number in the field. Any text may be typed;
// text that is not a number changes nothing when the edit ends.
class spin_edit : public QAbstractSpinBox {
public:
    explicit spin_edit(QWidget* parent = nullptr);

    void set_step(double step) { step_ = step; }
    double step() const { return step_; }
    // The number in the field (a comma or a point), none when it is not one.
    std::optional<double> number() const;
    void set_number(double v);

    // Text and step as numbers, their sum written back; nothing when the
    // text is not a number.
    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    double step_ = 1.0;
};

class inputs_view : public QWidget {
    Q_OBJECT

public:
    enum column {
        column_number = 0,   // "№ входа": label and kind icon
        column_name,         // "Наименование": the tag
        column_value,        // "Значение"
        column_type,         // "Тип": choice list
        column_period,       // "Константа/период"
        column_low,          // "Низ"
        column_high,         // "Верх"
        column_count
    };
    // Item data of every row: the host's channel number (group x 256 + number).
    static constexpr int channel_role = Qt::UserRole;
    // The choice list's entries (a QStringList) on the type cell.
    static constexpr int choices_role = Qt::UserRole + 1;
    static constexpr int refresh_interval_ms = 1000;

    explicit inputs_view(QWidget* parent = nullptr);
    ~inputs_view() override;

    // Rebuilds the grid from the generator list, refreshes it at once and
    // starts the one-second refresh.
    void fill();
    // The values and the cells' enabling; skipped while the controller is
    // busy (the next second tries again).
    void refresh();

    QTableView* grid() const { return grid_; }
    const QTimer& refresh_timer() const { return timer_; }

    // A value as the value cell shows it, with a decimal comma.
    static QString value_text(double v, bool temperature);

private:
    void fit_columns();

    QTableView* grid_ = nullptr;
    inputs_model* model_ = nullptr;
    QTimer timer_;
};
