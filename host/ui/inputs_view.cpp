/*
 * Shows signal generators as table rows and lets the user edit each one's kind and numbers in
 * place. fill() copies the generator records into the model's rows under the controller lock,
 * sizes the columns and starts a timer; each tick tries the lock and has the model update value
 * texts and cell enabling. An edit runs from a delegate's editor to setData(), which writes the
 * record under the lock and changes the row's copy only if the record took the value. Because the
 * rows are copies, fill() must run again whenever the generator list is rebuilt.
 */
#include "host/ui/inputs_view.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "core/config_records.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "host/model/device.h"
#include "host/model/emulator_settings.h"
#include "host/model/host_channel.h"
#include "host/model/settings_document.h"
#include "host/ui/display_text.h"

// Q_INIT_RESOURCE has to be expanded outside any namespace, so this function stands at file scope.
// The probe for one icon skips the registration when the pictures are already there.
static void load_pane_resources() {
    if (!QFile::exists(QStringLiteral(":/icons/input_analog.xpm"))) Q_INIT_RESOURCE(pane_resources);
}

namespace {

constexpr uint8_t kTagLength = 9;
// The range of an analog channel's record, and the room beside a cell's text.
constexpr unsigned kRangeLowOffset = 13;
constexpr unsigned kRangeHighOffset = 17;
// Two four-byte floats at 13 and 17 end just before 21, so a record needs at least 21 bytes before
// both limits may be read.
constexpr unsigned kRangeEnd = 21;
constexpr int kCellMargin = 6;

QString text_of(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// As the controller's screen shows the channel: a temperature with one
// decimal, any other value in five digit places (0,051  42,50  123,4  1234).
QString inputs_view::value_text(double v, bool temperature) {
    if (!std::isfinite(v)) return text_of("—");
    const double m = std::fabs(v);
    // The magnitude picks the places, so a minus sign does not change them. 9.9996 starts with 3
    // decimals; times 1000 it rounds to 10000, one digit too many, so the next step goes down to 2
    // and the text becomes 10,00.
    int decimals = temperature ? 1 : m < 10 ? 3 : m < 100 ? 2 : m < 1000 ? 1 : 0;
    // A value that rounds up to the next decade (9,9996) has one place less.
    if (!temperature && decimals > 0 && std::round(m * std::pow(10.0, decimals)) >= 10000.0) --decimals;
    // Nor does a value that rounds to zero keep a minus sign.
    if (std::round(m * std::pow(10.0, decimals)) == 0.0) v = 0.0;
    QString s = QString::number(v, 'f', decimals);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

namespace {

QString parameter_text(float v) { return QString::fromStdString(format_single(v)); }

std::optional<double> parse_text(const QString& text) { return parse_double(text.toStdString()); }

// The label of a channel: "В.n" for a network channel, else module code
// and number.
QString channel_label(CChannelRef ref) {
    // Numbers count from 0 in the reference and from 1 in the label: module code 3 with number 0
    // gives "03.01", and a network channel with number 0 gives "В.1".
    if (ref.IsExternal()) return text_of("В.%1").arg(ref.GetNumber() + 1);
    return QStringLiteral("%1.%2")
        .arg(ref.GetModuleCode(), 2, 10, QLatin1Char('0'))
        .arg(ref.GetNumber() + 1, 2, 10, QLatin1Char('0'));
}

// The tag is the first nine bytes of the channel's settings record. Without an object or a record,
// or with fewer than nine bytes of settings, the result is nine blanks and nothing is read. fill()
// calls this with the controller lock held.
QString channel_tag(CChannelRef ref) {
    const CAbstractInput* object = GetInputObject(ref);
    const uint8_t* record = object ? object->GetConfig(ref) : nullptr;
    if (!record || GetChannelSettingsSize(ref) < kTagLength) return QString(kTagLength, QLatin1Char(' '));
    return display_text_to_qstring(record, kTagLength);
}

}  // namespace

// ---------------------------------------------------------------------------
// The grid's rows

class inputs_model : public QAbstractTableModel {
public:
    // A row holds copies of its generator's settings. data() answers from them without taking the
    // controller lock, so setData() and refresh() have to keep them up to date.
    struct row {
        CChannelRef ref;
        bool two_state = false;
        QString label;
        QString tag;
        QString value;
        uint32_t type = 0;
        float period = 0.0f;
        float low = 0.0f;
        float high = 100.0f;
        bool temperature = false;
        // The value last formatted, so an unchanged value costs nothing.
        double shown = std::numeric_limits<double>::quiet_NaN();
        // Cells 3-6.
        bool enabled[4] = {true, true, true, true};
    };

    explicit inputs_model(QObject* parent) : QAbstractTableModel(parent) {
        // The pictures must be registered before the icons are built from them; a path that is not
        // found gives an empty picture, not an error.
        load_pane_resources();
        icons_[0] = QIcon(QPixmap(QStringLiteral(":/icons/input_two_state.xpm")));
        icons_[1] = QIcon(QPixmap(QStringLiteral(":/icons/input_analog.xpm")));
    }

    void reset(std::vector<row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : inputs_view::column_count;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const titles[inputs_view::column_count] = {
            "№ входа", "Наименование", "Значение", "Тип", "Константа/период", "Низ", "Верх"};
        if (section < 0 || section >= inputs_view::column_count) return {};
        return text_of(titles[section]);
    }

    // The position in the list is the kind number kept in the record, so the order is fixed: 0 and
    // 1 for a two-state channel, 0 to 2 for an analog one.
    static QStringList choices(bool two_state) {
        if (two_state) return {text_of("Константа"), text_of("Период")};
        return {text_of("Константа"), text_of("Синус"), text_of("Пила")};
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount({})) return {};
        const row& r = rows_[static_cast<size_t>(index.row())];
        const int column = index.column();
        // Answered before the column is looked at, so every cell of a row gives the channel
        // number; fit_columns() asks column 0 for it.
        if (role == inputs_view::channel_role) return host_channel_number(r.ref);
        if (role == Qt::TextAlignmentRole && column >= inputs_view::column_period) {
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        }
        switch (column) {
        case inputs_view::column_number:
            if (role == Qt::DisplayRole) return r.label;
            if (role == Qt::DecorationRole) return icons_[r.two_state ? 0 : 1];
            break;
        case inputs_view::column_name:
            if (role == Qt::DisplayRole) return r.tag;
            break;
        case inputs_view::column_value:
            if (role == Qt::DisplayRole) return r.value;
            break;
        case inputs_view::column_type: {
            const QStringList list = choices(r.two_state);
            // A kind that the list does not have (a document may hold one)
            // shows no entry; the record keeps it.
            const bool listed = r.type < static_cast<uint32_t>(list.size());
            if (role == Qt::DisplayRole) return listed ? list[static_cast<int>(r.type)] : QString();
            if (role == Qt::EditRole) return listed ? static_cast<int>(r.type) : -1;
            if (role == inputs_view::choices_role) return list;
            break;
        }
        default: {
            const float v = column == inputs_view::column_period ? r.period
                            : column == inputs_view::column_low  ? r.low
                                                                 : r.high;
            if (role == Qt::DisplayRole) return parameter_text(v);
            if (role == Qt::EditRole) return static_cast<double>(v);
            break;
        }
        }
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        const int column = index.column();
        if (column < inputs_view::column_type) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const row& r = rows_[static_cast<size_t>(index.row())];
        // Without the enabled flag the cell is greyed and opens no editor. It also lacks the
        // editable flag, which setData() tests, so a write from code is refused as well.
        if (!r.enabled[column - inputs_view::column_type]) return Qt::ItemIsSelectable;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }

    // An edit goes into the generator record at once, under the controller
    // lock; the next pass uses it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount({})) return false;
        const int column = index.column();
        if (column < inputs_view::column_type || !(flags(index) & Qt::ItemIsEditable)) return false;
        row& r = rows_[static_cast<size_t>(index.row())];
        if (column == inputs_view::column_type) {
            bool ok = false;
            const uint type = value.toUInt(&ok);
            {
                // The lock covers the record write alone and is released before dataChanged goes
                // out to the view. The row takes the new kind only after the record has accepted
                // it, so a refusal leaves the grid as it was. A value that does not convert to a
                // number counts as kind 0, the constant.
                std::lock_guard<std::recursive_mutex> lock(controller_lock);
                if (!g_emulatorSettings.set_type(r.ref, ok ? type : 0)) return false;
            }
            r.type = ok ? type : 0;
            emit dataChanged(index, index);
            // The parameters that the kind uses are enabled at once.
            update_enabling(index.row(), g_emulatorSettings.plant().is_driven(r.ref));
            return true;
        }
        std::optional<double> number;
        // Strings are taken first because QVariant would also convert them to double, with 0 for
        // bad text. parse_text() gives an empty result instead, and the edit is dropped.
        if (value.typeId() == QMetaType::QString) number = parse_text(value.toString());
        else if (value.canConvert<double>()) number = value.toDouble();
        if (!number || !std::isfinite(*number)) return false;
        const float v = static_cast<float>(*number);
        {
            std::lock_guard<std::recursive_mutex> lock(controller_lock);
            bool accepted = false;
            if (column == inputs_view::column_period) accepted = g_emulatorSettings.set_period(r.ref, v);
            else if (column == inputs_view::column_low) accepted = g_emulatorSettings.set_low(r.ref, v);
            else accepted = g_emulatorSettings.set_high(r.ref, v);
            if (!accepted) return false;
        }
        if (column == inputs_view::column_period) r.period = v;
        else if (column == inputs_view::column_low) r.low = v;
        else r.high = v;
        emit dataChanged(index, index);
        return true;
    }

    // Values and enabling of every row; the caller holds the controller lock.
    void refresh() {
        for (size_t i = 0; i < rows_.size(); ++i) {
            row& r = rows_[i];
            const int n = static_cast<int>(i);
            const CAbstractInput* object = GetInputObject(r.ref);
            if (!object) continue;
            std::optional<QString> text;
            const bool two_state = object->IsDiscrete(r.ref) || object->IsStatusSignal(r.ref);
            if (object->IsOff()) {
                text = text_of("Откл.");
            } else if (two_state) {
                // An external channel's state comes as a code, where anything but 0 is on; for the
                // others the object is asked for its raw state, without the reference.
                const bool on = r.ref.IsExternal() ? object->GetStateCode(r.ref) != 0 : object->GetRawState();
                text = text_of(on ? "Вкл." : "Выкл.");
            } else if (object->IsAnalog(r.ref)) {
                const double v = object->GetValue(r.ref);
                if (v != r.shown || r.value.isEmpty()) {
                    text = inputs_view::value_text(v, r.temperature);
                    r.shown = v;
                }
            }
            if (text && *text != r.value) {
                r.value = *text;
                const QModelIndex cell = index(n, inputs_view::column_value);
                emit dataChanged(cell, cell);
            }
            // Asked anew on each refresh, so a change in what the plant drives that was made
            // outside this grid shows at the next refresh that gets the lock.
            update_enabling(n, g_emulatorSettings.plant().is_driven(r.ref));
        }
    }

private:
    // Cells 3-6: all off while the plant drives the channel; otherwise the
    // kind always, the period unless a two-state channel runs on/off, low
    // and high unless it is a constant.
    void update_enabling(int n, bool driven) {
        row& r = rows_[static_cast<size_t>(n)];
        bool want[4];
        if (driven) {
            want[0] = want[1] = want[2] = want[3] = false;
        } else {
            want[0] = true;
            // A constant leaves the kind and the value open. A two-state channel of kind 1 leaves
            // the kind, low and high open, while an analog channel of kind 1 has all four.
            want[1] = !(r.two_state && r.type == 1);
            want[2] = want[3] = r.type != 0;
        }
        // The array index plus column_type gives the column, here and in flags(), so the column
        // enum must keep kind, period, low and high side by side in this order.
        for (int k = 0; k < 4; ++k) {
            if (want[k] == r.enabled[k]) continue;
            r.enabled[k] = want[k];
            const QModelIndex cell = index(n, inputs_view::column_type + k);
            emit dataChanged(cell, cell);
        }
    }

    std::vector<row> rows_;
    QIcon icons_[2];
};

// ---------------------------------------------------------------------------
// Editors

namespace {

// The kind: a choice list, taken as soon as an entry is chosen.
class choice_delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* combo = new QComboBox(parent);
        combo->addItems(index.data(inputs_view::choices_role).toStringList());
        // The activated signal comes from a user's choice, not from setCurrentIndex(), so loading
        // the editor commits nothing. The commit has to go first, since closing lets the view
        // dispose of the combo box. The casts are needed because createEditor() is const and the
        // signals are not.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            emit const_cast<choice_delegate*>(this)->commitData(combo);
            emit const_cast<choice_delegate*>(this)->closeEditor(combo);
        });
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const int chosen = static_cast<QComboBox*>(editor)->currentIndex();
        // A kind outside the list reaches the combo box as -1 and shows no entry. Skipping a
        // negative index keeps that kind when the editor closes without a choice.
        if (chosen >= 0) model->setData(index, chosen, Qt::EditRole);
    }
};

// Constant or period, low, high: the spin edit with step 1.
class spin_delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new spin_edit(parent);
        edit->set_step(1.0);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<spin_edit*>(editor)->set_number(index.data(Qt::EditRole).toDouble());
    }
    // Text that is not a number leaves the cell as it was.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (const auto v = static_cast<spin_edit*>(editor)->number()) model->setData(index, *v, Qt::EditRole);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// spin_edit

spin_edit::spin_edit(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(false);
}

// The text in the field is the only store of the number, so stepping and committing both work on
// what was typed last.
std::optional<double> spin_edit::number() const { return parse_text(lineEdit()->text()); }

void spin_edit::set_number(double v) { lineEdit()->setText(QString::fromStdString(format_double(v))); }

// The down arrow passes a negative count: 2.5 with a step of 1 and a count of -1 becomes 1.5. If
// the text is not a number, or the sum is not finite, the field keeps its text.
void spin_edit::stepBy(int steps) {
    const std::optional<double> v = number();
    if (!v || !std::isfinite(step_)) return;
    const double result = *v + steps * step_;
    if (!std::isfinite(result)) return;
    set_number(result);
}

// Nothing is refused while typing, because "-" or "1," is a normal stage on the way to a number.
// Whether the text counts is decided by number() when the edit ends.
QValidator::State spin_edit::validate(QString&, int&) const { return QValidator::Acceptable; }

// ---------------------------------------------------------------------------
// inputs_view

inputs_view::inputs_view(QWidget* parent) : QWidget(parent) {
    grid_ = new QTableView(this);
    model_ = new inputs_model(this);
    grid_->setModel(model_);
    // The view does not take ownership of a column's delegate, so the grid is given as parent to
    // delete it.
    grid_->setItemDelegateForColumn(column_type, new choice_delegate(grid_));
    for (int c = column_period; c <= column_high; ++c) grid_->setItemDelegateForColumn(c, new spin_delegate(grid_));
    grid_->verticalHeader()->hide();
    // A row is one line; the columns are sized to their contents at fill().
    grid_->setWordWrap(false);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Until the first fill the columns start as narrow as the window's
    // first design had them.
    static const int widths[column_count] = {60, 60, 50, 60, 40, 40, 40};
    for (int c = 0; c < column_count; ++c) grid_->setColumnWidth(c, widths[c]);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    // The main window sets the focus on the whole pane; the proxy passes it on to the grid, where
    // the arrow keys work.
    setFocusProxy(grid_);

    timer_.setInterval(refresh_interval_ms);
    connect(&timer_, &QTimer::timeout, this, &inputs_view::refresh);
}

inputs_view::~inputs_view() = default;

void inputs_view::fill() {
    timer_.stop();
    // The rows are collected in a local list under the lock and handed to the model after its
    // release, so resetting the view does not keep the controller waiting.
    std::vector<inputs_model::row> rows;
    {
        std::lock_guard<std::recursive_mutex> lock(controller_lock);
        for (const generator_record& record : g_emulatorSettings.generators()) {
            const CAbstractInput* object = GetInputObject(record.channel);
            // Records without a usable input object get no row, so a row number is not an index
            // into the generator list; the channel reference in the row links the two.
            if (!object || object->GetTypeCode() == 0) continue;
            inputs_model::row r;
            r.ref = record.channel;
            r.two_state = is_two_state_channel(record.channel);
            r.temperature = object->IsTemperatureSensor();
            r.label = channel_label(record.channel);
            r.tag = channel_tag(record.channel);
            r.type = record.type;
            r.period = record.period;
            r.low = record.low;
            r.high = record.high;
            rows.push_back(std::move(r));
        }
    }
    model_->reset(std::move(rows));
    // Runs before fit_columns() so that the value texts are there to be measured. If the
    // controller is busy it does nothing, and the timer started below tries again.
    refresh();
    fit_columns();
    timer_.start();
}

void inputs_view::fit_columns() {
    // Every column as wide as its title and its texts; the value column
    // also as wide as the widest value a row's range can show.
    grid_->resizeColumnsToContents();
    const QFontMetrics metrics(grid_->font());
    int value_width = grid_->columnWidth(column_value);
    {
        std::lock_guard<std::recursive_mutex> lock(controller_lock);
        for (int row = 0; row < model_->rowCount({}); ++row) {
            const CChannelRef ref = channel_from_host_number(model_->index(row, 0).data(channel_role).toUInt());
            const CAbstractInput* object = GetInputObject(ref);
            const uint8_t* record = object ? object->GetConfig(ref) : nullptr;
            if (!record || !object->IsAnalog(ref) || GetChannelSettingsSize(ref) < kRangeEnd) continue;
            // For a range of -50 to 150 on a channel that is not a temperature the texts are
            // "-50,00" and "150,0". The wider one plus 12 pixels of margin is the least width, so
            // the column need not grow as the value moves between the limits.
            for (const float v : {config_detail::LoadF32(record + kRangeLowOffset), config_detail::LoadF32(record + kRangeHighOffset)}) {
                const QString text = value_text(v, object->IsTemperatureSensor());
                value_width = std::max(value_width, metrics.horizontalAdvance(text) + 2 * kCellMargin);
            }
        }
    }
    grid_->setColumnWidth(column_value, value_width);
}

void inputs_view::refresh() {
    // Waiting here would freeze the GUI thread for as long as the controller holds the lock. Once
    // taken, the lock stays held until the return, as the model's refresh() requires.
    std::unique_lock<std::recursive_mutex> lock(controller_lock, std::try_to_lock);
    if (!lock.owns_lock()) return;
    model_->refresh();
}
