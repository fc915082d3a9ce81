/*
 * Shows the plant objects as table rows and writes edited settings back to the plant model. fill()
 * creates the cell items and update_row() puts the texts into them, so a row shows nothing until
 * fill() has run. A double click leads through on_double_click() to a modal dialog and, once that
 * is accepted, to apply(), which changes the plant and then refreshes that one row. The texts are
 * built anew from g_emulatorSettings at each refresh.
 */
#include "host/ui/regulator_view.h"

#include <QtWidgets/QHeaderView>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <mutex>

#include "host/model/device.h"
#include "host/model/emulator_settings.h"
#include "host/ui/objects_param_dlg.h"

namespace {

QString text_of(const char* utf8) { return QString::fromUtf8(utf8); }

// "1,100": whole part, a comma and three decimals, a minus sign in front of
// a negative value; times in milliseconds are exact in it.
QString thousandths_text(long long thousandths) {
    // The sign is handled apart from the digits, because -500 / 1000 is 0 and would lose it: -500
    // gives -0,500 and 4000 gives 4,000.
    const long long magnitude = std::llabs(thousandths);
    return QStringLiteral("%1%2,%3")
        .arg(thousandths < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 1000)
        .arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
}

}  // namespace

QString regulator_view::decimal_text(double v) {
    if (!std::isfinite(v)) return QStringLiteral("?");
    // The decimals after the third are cut from the number as it is written
    // (its shortest form), not from its binary value, where 4.35 is
    // 4.34999...: so 1.9999 reads 1,999 and 4.35 reads 4,350.
    char buf[400];
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // and the fixed format rules out an exponent. The longest such text is under 350 characters,
    // so buf holds it.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return QStringLiteral("?");
    const std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    // A whole number is written without a point: find() gives npos, whole takes the entire text
    // and the fraction starts empty. A minus sign stays in whole, so -0.25 becomes -0,250.
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string fraction = point == std::string_view::npos ? std::string() : std::string(text.substr(point + 1, 3));
    // Short fractions are filled with zeros on the right: 5 becomes 500.
    fraction.resize(3, '0');
    return QString::fromLatin1(whole.data(), static_cast<qsizetype>(whole.size())) + QLatin1Char(',') +
           QString::fromLatin1(fraction.data(), 3);
}

namespace {

}  // namespace

regulator_view::regulator_view(QWidget* parent) : QTableWidget(0, column_count, parent) {
    setHorizontalHeaderLabels({text_of("Объект"), text_of("Выход объекта"), text_of("Параметры")});
    setColumnWidth(column_object, 60);
    setColumnWidth(column_target, 100);
    setColumnWidth(column_parameters, 200);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    // One line a row: the columns widen to their texts at fill().
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Keeps a double click from opening a cell editor, as it has to open the dialog.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setSortingEnabled(false);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this] { on_double_click(); });
}

// Numbers count from 0 in the reference and from 1 in the text: module code 2 with number 0 reads
// 02.01.
QString regulator_view::target_text(int i) {
    const CChannelRef ref = g_emulatorSettings.plant().target(i);
    if (!ref.IsValid()) return text_of("Нет выхода");
    if (ref.IsExternal()) return text_of("В.%1").arg(ref.GetNumber() + 1);
    return QStringLiteral("%1.%2")
        .arg(ref.GetModuleCode(), 2, 10, QLatin1Char('0'))
        .arg(ref.GetNumber() + 1, 2, 10, QLatin1Char('0'));
}

// T1 is the first entry of T, so that list must not be empty here.
QString regulator_view::parameters_text(int i) {
    const Unit& u = g_emulatorSettings.plant().object(i);
    // Times are whole milliseconds: exact in seconds.
    return text_of("Коб = %1; tau = %2 c; порядок=%3; T1 = %4 c")
        .arg(decimal_text(u.K_obp()))
        .arg(thousandths_text(u.tau()))
        .arg(u.order())
        .arg(thousandths_text(u.T().front()));
}

void regulator_view::fill() {
    clearContents();
    setRowCount(plant_model::object_count);
    for (int i = 0; i < plant_model::object_count; ++i) {
        setItem(i, column_object, new QTableWidgetItem(text_of("Объект %1").arg(i + 1)));
        setItem(i, column_target, new QTableWidgetItem);
        setItem(i, column_parameters, new QTableWidgetItem);
        update_row(i);
    }
    // At least the first design's widths; wider where a text needs it.
    static const int widths[column_count] = {60, 100, 200};
    // Fitting can also make a column narrower than its starting width, so the loop below raises it
    // again: a fitted 45 in the first column goes back to 60.
    resizeColumnsToContents();
    for (int c = 0; c < column_count; ++c) setColumnWidth(c, std::max(columnWidth(c), widths[c]));
}

// Rows outside the table and missing items are passed over, so a call before fill() does nothing.
void regulator_view::update_row(int i) {
    if (i < 0 || i >= rowCount()) return;
    if (QTableWidgetItem* target = item(i, column_target)) target->setText(target_text(i));
    if (QTableWidgetItem* parameters = item(i, column_parameters)) parameters->setText(parameters_text(i));
}

void regulator_view::on_double_click() {
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    const int i = selected.front().row();
    if (i < 0 || i >= plant_model::object_count) return;
    objects_param_dlg dialog(unit_settings::of(g_emulatorSettings.plant(), i), window());
    if (dialog.exec() != QDialog::Accepted) return;
    apply(i, dialog.settings());
}

// The index is checked before the lock is taken, and the inner block releases the lock before the
// row's texts are rebuilt.
void regulator_view::apply(int i, const unit_settings& s) {
    if (i < 0 || i >= plant_model::object_count) return;
    {
        // A step must never see the lists being resized.
        std::lock_guard<std::recursive_mutex> lock(controller_lock);
        plant_model& plant = g_emulatorSettings.plant();
        plant.set_target(i, s.target);
        plant.object(i).set(s.K_obp, s.K_obm, s.tau, s.T, s.order, s.K_nonlin, s.sensivity, s.gap, s.distortion);
    }
    update_row(i);
}
