/*
 * Edits one plant object's target channel and parameters on a private copy, so the plant itself is
 * never written here. A snapshot of the object fills the controls; times are held in milliseconds
 * and shown in seconds. A change of order resizes both the time constants and the grid rows at
 * once, while the other fields are read only on OK. OK checks the fields from top to bottom into a
 * second copy, stops at the first bad one with a message, and replaces the held settings only when
 * the checks have passed. The target list is built under the controller lock and carries packed
 * channel numbers that OK unpacks again.
 */
#include "host/ui/objects_param_dlg.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <mutex>
#include <optional>

#include "core/input_channels.h"
#include "core/input_objects.h"
#include "host/model/device.h"
#include "host/model/plant_model.h"
#include "host/model/settings_document.h"

namespace {

QString text_of(const char* utf8) { return QString::fromUtf8(utf8); }

QString number_text(double v) { return QString::fromStdString(format_double(v)); }

// Empty for text that is not a number, which lets a caller tell a bad field from a typed 0.
std::optional<double> number_of(const QString& text) { return parse_double(text.toStdString()); }

// Seconds as whole milliseconds, to the nearest: 2,01 s is 2010 ms.
int to_ms(double seconds) { return static_cast<int>(std::lround(seconds * 1000.0)); }

// The valve's sensitivity: about the percent of one step, by levels per 100 %.
struct sensitivity_choice {
    const char* text;
    // Kept as the list item's data; this number, not the text, goes into the settings.
    int levels;
};
// The text is 100 divided by the levels, rounded: 100 / 128 = 0.78 is shown as 0,8 and 100 / 2048
// = 0.049 as 0,05. The last entry is also the fallback for a level count that is not listed.
constexpr sensitivity_choice kSensitivities[] = {
    {"0,8", 128}, {"0,4", 256}, {"0,2", 512}, {"0,1", 1024}, {"0,05", 2048},
};

constexpr int kMaxGapField = 10;

}  // namespace

// Takes a snapshot: later changes in the plant do not reach the returned values, nor the reverse.
unit_settings unit_settings::of(const plant_model& plant, int i) {
    const Unit& u = plant.object(i);
    unit_settings s;
    s.target = plant.target(i);
    s.K_obp = u.K_obp();
    s.K_obm = u.K_obm();
    s.tau = u.tau();
    s.T = u.T();
    s.order = u.order();
    s.K_nonlin = u.K_nonlin();
    s.sensivity = u.sensivity();
    s.gap = u.gap();
    s.distortion = u.distortion();
    return s;
}

objects_param_dlg::objects_param_dlg(const unit_settings& initial, QWidget* parent)
    : QDialog(parent), settings_(initial) {
    setWindowTitle(text_of("Настройки объекта"));
    report_ = [this](const QString& text, const QString& caption) { QMessageBox::critical(this, caption, text); };
    if (settings_.order < 1) settings_.order = 1;
    // Gives every order a time constant before the grid reads them by index; missing ones start at
    // the minimum, surplus ones are dropped.
    settings_.T.resize(static_cast<size_t>(settings_.order), Unit::min_T);

    target_list_ = new QComboBox(this);
    gain_field_ = new QLineEdit(this);
    tau_field_ = new QLineEdit(this);
    order_field_ = new QSpinBox(this);
    order_field_->setRange(1, Unit::max_order);
    time_grid_ = new QTableWidget(0, 2, this);
    time_grid_->setHorizontalHeaderLabels({QStringLiteral("T"), text_of("Значение, с")});
    time_grid_->setColumnWidth(0, 95);
    time_grid_->setColumnWidth(1, 100);
    time_grid_->verticalHeader()->hide();
    sensitivity_list_ = new QComboBox(this);
    gap_field_ = new QSpinBox(this);
    // A document may hold a wider backlash than the field offers; OK must
    // not cut it without a word.
    gap_field_->setRange(0, std::max(kMaxGapField, settings_.gap));
    noise_field_ = new QLineEdit(this);

    auto* form = new QFormLayout;
    form->addRow(text_of("Выход объекта:"), target_list_);
    form->addRow(text_of("К объекта"), gain_field_);
    form->addRow(text_of("Тау, c"), tau_field_);
    form->addRow(text_of("Порядок объекта"), order_field_);
    auto* lower = new QFormLayout;
    lower->addRow(text_of("Чувствительность клапана, %"), sensitivity_list_);
    lower->addRow(text_of("Люфт по клапану, %"), gap_field_);
    lower->addRow(text_of("Помеха на выходе, %"), noise_field_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(text_of("Отмена"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &objects_param_dlg::on_ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(time_grid_);
    layout->addLayout(lower);
    layout->addWidget(buttons);

    // The order first: it fills the grid.
    connect(order_field_, &QSpinBox::valueChanged, this, &objects_param_dlg::on_order_changed);
    order_field_->setValue(settings_.order);
    // Needed for order 1: the spin box already stands at 1, so setValue sends no signal and the
    // grid would stay empty. For a higher order the signal has filled the grid and this call adds
    // no rows.
    on_order_changed(settings_.order);
    gap_field_->setValue(settings_.gap);
    int chosen = -1;
    for (const sensitivity_choice& c : kSensitivities) {
        sensitivity_list_->addItem(text_of(c.text), c.levels);
        if (c.levels == settings_.sensivity) chosen = sensitivity_list_->count() - 1;
    }
    // Levels outside the table select the last entry, 2048, and OK then stores that value.
    sensitivity_list_->setCurrentIndex(chosen >= 0 ? chosen : sensitivity_list_->count() - 1);
    fill_targets();
    // Only K_obp is shown; OK writes the field's value to both gains.
    gain_field_->setText(number_text(settings_.K_obp));
    tau_field_->setText(number_text(settings_.tau / 1000.0));
    noise_field_->setText(number_text(settings_.distortion));
}

std::vector<std::pair<uint32_t, QString>> objects_param_dlg::target_choices() {
    std::vector<std::pair<uint32_t, QString>> out;
    out.emplace_back(kHostChannelNone, text_of("Нет выхода"));
    // The input objects are rebuilt in place by a configuration apply.
    std::lock_guard<std::recursive_mutex> lock(controller_lock);
    // Walks the channels in order under the lock, since the object pointers must stay valid while
    // they are queried.
    for (CChannelRef ref(0, 0); ref.IsValid(); ref.Next()) {
        // The plant writes analog inputs only (groups 0-2 and 4-8): an
        // evaluated or network channel would take no value from it.
        if (!ref.IsAnalog()) continue;
        const CAbstractInput* object = GetInputObject(ref);
        if (!object || object->GetTypeCode() == 0 || !object->IsAnalog(ref)) continue;
        // The number is shown counted from one: module code 3 with number 4 reads "03.05".
        out.emplace_back(host_channel_number(ref),
                         QStringLiteral("%1.%2")
                             .arg(ref.GetModuleCode(), 2, 10, QLatin1Char('0'))
                             .arg(ref.GetNumber() + 1, 2, 10, QLatin1Char('0')));
    }
    return out;
}

void objects_param_dlg::fill_targets() {
    target_list_->clear();
    const uint32_t current = settings_.target.IsValid() ? host_channel_number(settings_.target) : kHostChannelNone;
    // Entry 0 is "no target". It stays selected when the object has no target or its channel is
    // not among those offered.
    int chosen = 0;
    for (const auto& [num, text] : target_choices()) {
        target_list_->addItem(text, num);
        if (num == current) chosen = target_list_->count() - 1;
    }
    target_list_->setCurrentIndex(chosen);
}

// Works on the held settings directly, even before OK. Rows that remain keep their typed text; a
// removed row loses it, so going from order 3 to 2 and back shows T3 at the minimum.
void objects_param_dlg::on_order_changed(int order) {
    if (order < 1) order = 1;
    if (order > Unit::max_order) order = Unit::max_order;
    settings_.order = order;
    settings_.T.resize(static_cast<size_t>(order), Unit::min_T);
    const int rows = time_grid_->rowCount();
    if (rows > order) {
        time_grid_->setRowCount(order);
        return;
    }
    time_grid_->setRowCount(order);
    // Only new rows get items, so text typed in the earlier ones survives.
    for (int r = rows; r < order; ++r) {
        auto* name = new QTableWidgetItem(QStringLiteral("T%1").arg(r + 1));
        name->setFlags(Qt::ItemIsEnabled);
        time_grid_->setItem(r, 0, name);
        auto* value = new QTableWidgetItem(number_text(settings_.T[static_cast<size_t>(r)] / 1000.0));
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        time_grid_->setItem(r, 1, value);
    }
}

// Shows the message first, then moves the focus, so that the person returns to the field at fault.
// The result is false in every case.
bool objects_param_dlg::refuse(QWidget* field, const QString& text) {
    report_(text, text_of("Ошибка ввода"));
    if (field) field->setFocus(Qt::OtherFocusReason);
    return false;
}

void objects_param_dlg::on_ok() {
    // Checks write to this copy; a refusal part way through leaves the held settings without a
    // half-read mix.
    unit_settings s = settings_;

    const uint32_t num = target_list_->currentData().toUInt();
    // Unpacks module and number from one value: 773 = 3 * 256 + 5 gives CChannelRef(3, 5).
    s.target = num == kHostChannelNone ? kNoChannel : CChannelRef((num / 256) % 256, num % 256);

    const std::optional<double> gain = number_of(gain_field_->text());
    if (!gain) {
        refuse(gain_field_, text_of("К объекта не является числом"));
        return;
    }
    if (std::fabs(*gain) > max_gain) {
        refuse(gain_field_, text_of("К объекта должен быть от -1000 до 1000"));
        return;
    }
    // One gain for both directions.
    s.K_obp = s.K_obm = *gain;

    const std::optional<double> tau = number_of(tau_field_->text());
    if (!tau) {
        refuse(tau_field_, text_of("tau не является числом"));
        return;
    }
    // Tested in seconds before the conversion, so the result is at most 3600000 ms and fits an
    // int. Zero is allowed here, unlike for the time constants.
    if (*tau < 0.0 || *tau > max_seconds) {
        refuse(tau_field_, text_of("tau должно быть от 0 до 3600 с"));
        return;
    }
    s.tau = to_ms(*tau);

    s.order = order_field_->value();
    // Starts from valid minimum values, which stay in place for an order entry that has no grid
    // row.
    s.T.assign(static_cast<size_t>(s.order), Unit::min_T);
    for (int r = 0; r < s.order && r < time_grid_->rowCount(); ++r) {
        const QTableWidgetItem* item = time_grid_->item(r, 1);
        // A cell without an item is read as empty text.
        const std::optional<double> t = number_of(item ? item->text() : QString());
        if (!t) {
            refuse(time_grid_, text_of("T%1 не является числом").arg(r + 1));
            // The focus went to the grid as a whole; this picks the cell that was refused.
            time_grid_->setCurrentCell(r, 1);
            return;
        }
        // A value above the limit becomes one millisecond too many without being converted,
        // because a huge number would not fit an int. The lower limit is tested after rounding:
        // 0.004 s becomes 4 ms.
        const int ms = *t > max_seconds ? Unit::max_time_ms + 1 : to_ms(*t);
        if (ms < Unit::min_T || ms > Unit::max_time_ms) {
            refuse(time_grid_, text_of("T%1 должно быть от 0,01 до 3600 с").arg(r + 1));
            time_grid_->setCurrentCell(r, 1);
            return;
        }
        s.T[static_cast<size_t>(r)] = ms;
    }

    // The dialog has no field for it.
    s.K_nonlin = 0;
    s.gap = gap_field_->value();
    s.sensivity = sensitivity_list_->currentData().toInt();

    // An empty or unreadable noise field keeps the noise as it was.
    if (const std::optional<double> noise = number_of(noise_field_->text())) {
        if (*noise < 0.0 || *noise > max_distortion) {
            refuse(noise_field_, text_of("Помеха на выходе должна быть от 0 до 100 %"));
            return;
        }
        s.distortion = *noise;
    }

    // Reached only with each check passed; the caller can read the result through settings() once
    // the dialog has closed with OK.
    settings_ = std::move(s);
    accept();
}
