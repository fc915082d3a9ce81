#pragma once
// The plant-object dialog: the target channel and the parameters of one
// plant object. It works on a copy; the caller applies the copy on OK.
//
// Every number is checked on OK: text that is not a number, or a value that
// the plant cannot run with, is refused with a message naming the field,
// and the dialog stays open.
#include <QtWidgets/QDialog>

#include <functional>
#include <vector>

#include "core/channel_ref.h"
#include "host/model/host_channel.h"

class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class plant_model;

// One plant object's target and parameters, as the dialog edits them.
struct unit_settings {
    CChannelRef target = kNoChannel;
    double K_obp = 1.0;
    double K_obm = 1.0;
    int tau = 0;              // ms
    std::vector<int> T{10};   // ms, order entries
    int order = 1;
    int K_nonlin = 0;
    int sensivity = 2048;
    int gap = 0;              // %
    double distortion = 0.0;  // %

    // Object i of the plant.
    static unit_settings of(const plant_model& plant, int i);
};

class objects_param_dlg : public QDialog {
    Q_OBJECT

public:
    // Shows a refused value: text and caption. By default a modal error box.
    using error_reporter = std::function<void(const QString& text, const QString& caption)>;

    // Bounds of the typed values (those of the plant objects).
    static constexpr double max_gain = 1000.0;
    static constexpr double max_seconds = 3600.0;
    static constexpr double min_T_seconds = 0.01;
    static constexpr double max_distortion = 100.0;

    explicit objects_param_dlg(const unit_settings& initial, QWidget* parent = nullptr);

    // The edited copy: after OK, what the caller applies.
    const unit_settings& settings() const { return settings_; }

    // Field 1005 changed: the time-constant grid follows the order.
    void on_order_changed(int order);
    // Checks every field; closes with OK only when all of them hold.
    void on_ok();

    void set_error_reporter(error_reporter reporter) { report_ = std::move(reporter); }

    // The controls, for the tests.
    QComboBox* target_list() const { return target_list_; }
    QLineEdit* gain_field() const { return gain_field_; }
    QLineEdit* tau_field() const { return tau_field_; }
    QSpinBox* order_field() const { return order_field_; }
    QTableWidget* time_grid() const { return time_grid_; }
    QComboBox* sensitivity_list() const { return sensitivity_list_; }
    QSpinBox* gap_field() const { return gap_field_; }
    QLineEdit* noise_field() const { return noise_field_; }

    // The channels offered as targets, in channel order, with "no target"
    // first: (host channel number, text).
    static std::vector<std::pair<uint32_t, QString>> target_choices();

private:
    void fill_targets();
    bool refuse(QWidget* field, const QString& text);

    unit_settings settings_;
    error_reporter report_;

    QComboBox* target_list_ = nullptr;
    QLineEdit* gain_field_ = nullptr;
    QLineEdit* tau_field_ = nullptr;
    QSpinBox* order_field_ = nullptr;
    QTableWidget* time_grid_ = nullptr;
    QComboBox* sensitivity_list_ = nullptr;
    QSpinBox* gap_field_ = nullptr;
    QLineEdit* noise_field_ = nullptr;
};
