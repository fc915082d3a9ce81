/*
 * Checks the dialog that edits one plant object and the list that shows the objects and opens it.
 * The dialog works on a copy of an object's settings: OK validates the fields and updates the
 * copy, and the list then applies it to the running plant and rewrites the row. The tests read the
 * copy, the global emulator settings and the row texts to follow a value along that path. As the
 * settings are global, they are loaded anew before each test.
 */
#include "host/ui/objects_param_dlg.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>

#include <memory>

#include "host/model/emulator_settings.h"
#include "host/model/host_channel.h"
#include "host/ui/regulator_view.h"
#include "tests/support/demo_device.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

struct Message {
    QString text, caption;
};

class PlantObjectsTest : public DemoDeviceTest {
protected:
    void SetUp() override {
        DemoDeviceTest::SetUp();
        // The tests change the plant in place, so each one must start from the built-in document
        // again.
        g_emulatorSettings.load_builtin();
    }

    // The dialog on object i, its messages recorded instead of shown.
    std::unique_ptr<objects_param_dlg> Open(int i) {
        // The dialog gets a copy of the object's settings, so edits show up in settings() and
        // leave the plant alone.
        auto dialog = std::make_unique<objects_param_dlg>(unit_settings::of(g_emulatorSettings.plant(), i));
        dialog->set_error_reporter([this](const QString& text, const QString& caption) {
            messages_.push_back({text, caption});
        });
        return dialog;
    }

    std::vector<Message> messages_;
};

// Object 0 of the built-in document: target 01.01, K 1.1, tau 4 s, T 3 s and
// 2 s, sensitivity 1024, backlash 1 %, noise 0.3 %.
TEST_F(PlantObjectsTest, DialogOpensWithTheObjectsValues) {
    auto d = Open(0);
    EXPECT_EQ(d->windowTitle(), U("Настройки объекта"));
    EXPECT_EQ(d->target_list()->currentText(), U("01.01"));
    // Channel 01.01 has the host number 0, a valid target. That is why no target needs a number of
    // its own, kHostChannelNone.
    EXPECT_EQ(d->target_list()->currentData().toUInt(), 0u);
    EXPECT_EQ(d->gain_field()->text(), U("1,1"));
    EXPECT_EQ(d->tau_field()->text(), U("4"));
    EXPECT_EQ(d->order_field()->value(), 2);
    EXPECT_EQ(d->order_field()->minimum(), 1);
    EXPECT_EQ(d->order_field()->maximum(), 100);
    ASSERT_EQ(d->time_grid()->rowCount(), 2);
    EXPECT_EQ(d->time_grid()->item(0, 0)->text(), U("T1"));
    EXPECT_EQ(d->time_grid()->item(0, 1)->text(), U("3"));
    EXPECT_EQ(d->time_grid()->item(1, 1)->text(), U("2"));
    // Only the value column can be edited; the name in the first column follows from the row.
    EXPECT_FALSE(d->time_grid()->item(1, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(d->sensitivity_list()->currentText(), U("0,1"));
    EXPECT_EQ(d->gap_field()->value(), 1);
    EXPECT_EQ(d->noise_field()->text(), U("0,3"));

    // The targets: none first, then the analog inputs in channel order; no
    // evaluated or network channel, which the plant could not write.
    QComboBox* list = d->target_list();
    EXPECT_EQ(list->itemText(0), U("Нет выхода"));
    EXPECT_EQ(list->itemData(0).toUInt(), kHostChannelNone);
    EXPECT_EQ(list->itemText(1), U("01.01"));
    EXPECT_EQ(list->itemText(9), U("02.01"));
    // The entry for no target plus 16 analog inputs. Channel 01.01 is entry 1 and 02.01 is entry
    // 9, so each module takes eight.
    EXPECT_EQ(list->count(), 17);
    for (int k = 1; k < list->count(); ++k) {
        EXPECT_TRUE(channel_from_host_number(list->itemData(k).toUInt()).IsAnalog()) << k;
    }

    // An object without a target, and a sensitivity that the list lacks.
    Unit& u = g_emulatorSettings.plant().object(5);
    // set() takes no target, so the missing one comes from the built-in document.
    u.set(1, 1, 0, std::vector<int>{10}, 1, 0, 100, 0, 0);
    auto none = Open(5);
    EXPECT_EQ(none->target_list()->currentIndex(), 0);
    // A sensitivity of 100 has no entry, and the dialog selects 0,05 instead of leaving the list
    // without a choice.
    EXPECT_EQ(none->sensitivity_list()->currentText(), U("0,05"));
}

TEST_F(PlantObjectsTest, DialogRefusesBadNumbersAndStaysOpen) {
    // One bad value a case, the other fields as loaded. The texts nan and inf parse as floating
    // point in many libraries but must count as no number, while 1e300 is a number and fails the
    // range. 0,004 lies above zero but under the shortest time of 0,01 s.
    struct Case {
        const char* name;
        QLineEdit* (objects_param_dlg::*field)() const;  // null: the grid's T2
        const char* text;
        const char* message;
    } cases[] = {
        {"gain text", &objects_param_dlg::gain_field, "abc", "К объекта не является числом"},
        {"gain empty", &objects_param_dlg::gain_field, "", "К объекта не является числом"},
        {"gain nan", &objects_param_dlg::gain_field, "nan", "К объекта не является числом"},
        {"gain inf", &objects_param_dlg::gain_field, "inf", "К объекта не является числом"},
        {"gain huge", &objects_param_dlg::gain_field, "1e300", "К объекта должен быть от -1000 до 1000"},
        {"tau text", &objects_param_dlg::tau_field, "4 c", "tau не является числом"},
        {"tau negative", &objects_param_dlg::tau_field, "-1", "tau должно быть от 0 до 3600 с"},
        {"tau huge", &objects_param_dlg::tau_field, "1e12", "tau должно быть от 0 до 3600 с"},
        {"T zero", nullptr, "0", "T2 должно быть от 0,01 до 3600 с"},
        {"T too short", nullptr, "0,004", "T2 должно быть от 0,01 до 3600 с"},
        {"T huge", nullptr, "1e10", "T2 должно быть от 0,01 до 3600 с"},
        {"T text", nullptr, "x", "T2 не является числом"},
        {"noise negative", &objects_param_dlg::noise_field, "-5", "Помеха на выходе должна быть от 0 до 100 %"},
        {"noise huge", &objects_param_dlg::noise_field, "1e9", "Помеха на выходе должна быть от 0 до 100 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        auto d = Open(0);
        // A copy, not a reference: it has to keep the old values while on_ok runs.
        const unit_settings before = d->settings();
        // Calls the getter through the member pointer. Without one, the text goes into row 1,
        // column 1 of the grid, the value of T2.
        if (c.field) (d.get()->*c.field)()->setText(U(c.text));
        else d->time_grid()->item(1, 1)->setText(U(c.text));
        d->on_ok();
        EXPECT_NE(d->result(), QDialog::Accepted);
        // One message for one bad field; on_ok must not go on to report or accept anything after
        // it.
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].text, U(c.message));
        EXPECT_EQ(messages_[0].caption, U("Ошибка ввода"));
        // The copy stays as it was, so a refused OK must not leave some of the fields written.
        EXPECT_EQ(d->settings().K_obp, before.K_obp);
        EXPECT_EQ(d->settings().tau, before.tau);
        EXPECT_EQ(d->settings().T, before.T);
        EXPECT_EQ(d->settings().distortion, before.distortion);
    }
}

TEST_F(PlantObjectsTest, DialogOkGivesTheEditedCopy) {
    auto d = Open(0);
    // The host number holds the module in the high byte and the channel in the low one: 258 is 1 *
    // 256 + 2, module 1 and channel 2, both counted from 0.
    d->target_list()->setCurrentIndex(d->target_list()->findData(258u));
    d->gain_field()->setText(U("-0,5"));
    d->tau_field()->setText(U("2,01"));
    // The order drives the grid: a third row of 0,01 s.
    d->order_field()->setValue(3);
    ASSERT_EQ(d->time_grid()->rowCount(), 3);
    EXPECT_EQ(d->time_grid()->item(2, 0)->text(), U("T3"));
    EXPECT_EQ(d->time_grid()->item(2, 1)->text(), U("0,01"));
    d->sensitivity_list()->setCurrentIndex(0);
    d->gap_field()->setValue(3);
    // Unlike the gain, tau and the times, a noise text that is no number is not refused, and the
    // old 0.3 stays.
    d->noise_field()->setText(U("не задана"));  // keeps the noise
    d->on_ok();
    ASSERT_TRUE(messages_.empty());
    EXPECT_EQ(d->result(), QDialog::Accepted);

    const unit_settings& s = d->settings();
    EXPECT_EQ(s.target, CChannelRef(1, 2));
    EXPECT_EQ(s.K_obp, -0.5);
    EXPECT_EQ(s.K_obm, -0.5);  // one gain for both directions
    // 2.01 * 1000 comes out slightly below 2010 in binary floating point, so cutting instead of
    // rounding would give 2009.
    EXPECT_EQ(s.tau, 2010);    // to the nearest millisecond
    EXPECT_EQ(s.order, 3);
    // Times are typed in seconds and kept in milliseconds: the new row's 0,01 s becomes 10.
    EXPECT_EQ(s.T, (std::vector<int>{3000, 2000, 10}));
    EXPECT_EQ(s.K_nonlin, 0);
    EXPECT_EQ(s.sensivity, 128);
    EXPECT_EQ(s.gap, 3);
    EXPECT_EQ(s.distortion, 0.3);

    // Shrinking the order drops rows from the end.
    auto e = Open(2);
    ASSERT_EQ(e->time_grid()->rowCount(), 3);
    e->order_field()->setValue(1);
    EXPECT_EQ(e->time_grid()->rowCount(), 1);
    e->target_list()->setCurrentIndex(0);
    e->on_ok();
    // The first time survives and the two after it go, so the vector again has as many entries as
    // the order says.
    EXPECT_EQ(e->settings().T, std::vector<int>{1000});
    // Entry 0, no target, turns into a channel reference that is not valid.
    EXPECT_FALSE(e->settings().target.IsValid());
}

TEST_F(PlantObjectsTest, ListShowsTheEightObjects) {
    regulator_view list;
    list.fill();
    ASSERT_EQ(list.rowCount(), 8);
    EXPECT_EQ(list.horizontalHeaderItem(0)->text(), U("Объект"));
    EXPECT_EQ(list.horizontalHeaderItem(1)->text(), U("Выход объекта"));
    EXPECT_EQ(list.horizontalHeaderItem(2)->text(), U("Параметры"));
    EXPECT_EQ(list.item(0, 0)->text(), U("Объект 1"));
    EXPECT_EQ(list.item(0, 1)->text(), U("01.01"));
    // The row shows only the first time even when the order is 2; the others are seen in the
    // dialog.
    EXPECT_EQ(list.item(0, 2)->text(), U("Коб = 1,100; tau = 4,000 c; порядок=2; T1 = 3,000 c"));
    EXPECT_EQ(list.item(1, 1)->text(), U("Нет выхода"));
    EXPECT_EQ(list.item(4, 1)->text(), U("02.01"));

    // Applying a dialog's copy changes the running object and its row.
    unit_settings s = unit_settings::of(g_emulatorSettings.plant(), 1);
    // The text counts channels from 1, so channel 4 of this module reads as 5.
    s.target = CChannelRef(16, 4);
    s.K_obp = s.K_obm = -0.5;
    s.tau = 2010;
    s.T = {1250, 20};
    s.order = 2;
    list.apply(1, s);
    EXPECT_EQ(g_emulatorSettings.plant().target(1), CChannelRef(16, 4));
    EXPECT_EQ(g_emulatorSettings.plant().object(1).K_obp(), -0.5);
    // Both times reach the plant, though the row below shows just the first.
    EXPECT_EQ(g_emulatorSettings.plant().object(1).T(), (std::vector<int>{1250, 20}));
    EXPECT_EQ(list.item(1, 1)->text(), U("В.5"));
    EXPECT_EQ(list.item(1, 2)->text(), U("Коб = -0,500; tau = 2,010 c; порядок=2; T1 = 1,250 c"));

    s.K_obp = 2.01;
    list.apply(1, s);
    // Three decimals cut from 2.01 * 1000 would read 2,009, as the product falls just short of
    // 2010.
    EXPECT_TRUE(list.item(1, 2)->text().startsWith(U("Коб = 2,010;")));

    // One line a row, the texts uncut.
    EXPECT_FALSE(list.wordWrap());
    const QFontMetrics metrics(list.font());
    // Strictly less, so each text has at least a pixel to spare in its column.
    for (int r = 0; r < list.rowCount(); ++r)
        for (int c = 0; c < regulator_view::column_count; ++c)
            EXPECT_LT(metrics.horizontalAdvance(list.item(r, c)->text()), list.columnWidth(c)) << r << "," << c;
}

// Digits are cut from the shortest decimal form, not from the binary value: 4.35 is stored
// slightly below 4.35 and would otherwise read 4,349. Cutting goes toward zero, so -2.0009 gives
// -2,000 where rounding down would give -2,001. A tiny number such as 1e-7, often written with an
// exponent, must still read 0,000.
TEST(PlantListNumbers, ThreeDecimalsCutTowardZeroFromTheWrittenNumber) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{1.9999, "1,999"}, {4.35, "4,350"}, {1.1, "1,100"}, {-0.5, "-0,500"},
                 {-2.0009, "-2,000"}, {1000.0, "1000,000"}, {0.0, "0,000"}, {1e-7, "0,000"}};
    for (const Case& c : cases) EXPECT_EQ(regulator_view::decimal_text(c.v), QString::fromUtf8(c.text)) << c.v;
}

TEST_F(PlantObjectsTest, DoubleClickOpensTheDialogAndOkApplies) {
    regulator_view list;
    list.fill();
    // The double click handler works on the selected row, so one has to be selected first.
    list.selectRow(6);
    // The dialog is modal: answer it from the event loop it runs.
    bool answered = false;
    // Queued before the call that blocks: the timer fires once the dialog's own event loop runs,
    // when the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<objects_param_dlg*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->gain_field()->setText(U("1,25"));
        d->on_ok();
        answered = true;
    });
    list.on_double_click();
    // Shows that the timer found the dialog and answered it; the call above returns only after the
    // dialog has closed.
    ASSERT_TRUE(answered);
    // OK has carried the value from the field through the copy into the running plant.
    EXPECT_EQ(g_emulatorSettings.plant().object(6).K_obp(), 1.25);
    EXPECT_EQ(g_emulatorSettings.plant().object(6).K_nonlin(), 0);
    EXPECT_TRUE(list.item(6, 2)->text().startsWith(U("Коб = 1,250;")));

    // Cancel changes nothing.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<objects_param_dlg*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->gain_field()->setText(U("7"));
        // Closes the dialog as Cancel does; the typed 7 is dropped with the copy.
        d->reject();
    });
    list.on_double_click();
    // Still the 1.25 applied by the first dialog.
    EXPECT_EQ(g_emulatorSettings.plant().object(6).K_obp(), 1.25);
}

}  // namespace
