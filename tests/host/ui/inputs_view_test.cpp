/*
 * Drives the inputs table through its Qt model and delegates, much as a person editing cells
 * would, and checks the effect in the emulator settings and in the controller's inputs. An edit
 * goes to the generator record at once, reaches the channel's value on the next scan pass and
 * shows in the value column after a refresh. Tests that follow a value through therefore call
 * setData, Passes and refresh in that order. The demo configuration supplies the channels, and
 * view_ is built anew for each fixture test.
 */
#include "host/ui/inputs_view.h"

#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>

#include <cstring>
#include <memory>

#include "core/scan_cycle.h"
#include "host/model/emulator_settings.h"
#include "host/model/host_channel.h"
#include "tests/host/model/host_demo.h"
#include "tests/support/test_host.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class InputsViewTest : public HostDemoTest {
protected:
    void SetUp() override {
        HostDemoTest::SetUp();
        view_ = std::make_unique<inputs_view>();
        view_->fill();
    }
    void TearDown() override { view_.reset(); }

    QAbstractItemModel* Model() const { return view_->grid()->model(); }
    // Finds a row by the channel number kept in its first cell, not by position. Gives -1 when the
    // channel has no row, which the column test rules out before it reads cells.
    int RowOf(uint32_t num) const {
        for (int r = 0; r < Model()->rowCount(); ++r) {
            if (Model()->index(r, 0).data(inputs_view::channel_role).toUInt() == num) return r;
        }
        return -1;
    }
    QModelIndex Cell(uint32_t num, int column) const { return Model()->index(RowOf(num), column); }
    bool Enabled(uint32_t num, int column) const { return Cell(num, column).flags() & Qt::ItemIsEnabled; }
    // One scan pass, then 100 ms of clock time, n times over. The clock moves after the pass, so
    // Passes(1) computes the inputs at the current time and leaves the clock 100 ms on.
    void Passes(int n) {
        for (int k = 0; k < n; ++k) {
            RunScanPass();
            clock_.Advance(100);
        }
    }

    // Channel numbers of the demo: 3 a constant analog input, 257 the sine,
    // 768 a discrete input, 0 a plant target.
    static constexpr uint32_t kConstant = 3, kSine = 257, kDiscrete = 768, kPlantTarget = 0;
    std::unique_ptr<inputs_view> view_;
};

TEST_F(InputsViewTest, OneRowPerGeneratorWithTheColumnsAndKinds) {
    const char* titles[] = {"№ входа", "Наименование", "Значение", "Тип", "Константа/период", "Низ", "Верх"};
    ASSERT_EQ(Model()->columnCount(), inputs_view::column_count);
    for (int c = 0; c < inputs_view::column_count; ++c) {
        EXPECT_EQ(Model()->headerData(c, Qt::Horizontal), U(titles[c])) << c;
    }

    ASSERT_EQ(Model()->rowCount(), static_cast<int>(g_emulatorSettings.generators().size()));
    for (int r = 0; r < Model()->rowCount(); ++r) {
        EXPECT_EQ(Model()->index(r, 0).data(inputs_view::channel_role).toUInt(),
                  host_channel_number(g_emulatorSettings.generators()[static_cast<size_t>(r)].channel));
    }

    struct Want {
        uint32_t num;
        const char* label;
        // Nine characters with the padding blanks kept. Letters that have a Latin look-alike are
        // Latin here, as the display stores them, so the same word typed in Cyrillic would not
        // match.
        const char* tag;
        const char* type;
        int choices;
        const char* period, *low, *high;
    } rows[] = {
        {kSine, "02.02", "Teмп 202 ", "Синус", 3, "240", "20", "45"},
        {kConstant, "01.04", "Pacxoд 4 ", "Константа", 3, "0", "0", "100"},
        {kDiscrete, "04.01", "Hacoc 1  ", "Константа", 2, "0", "0", "100"},
    };
    for (const Want& w : rows) {
        SCOPED_TRACE(w.num);
        ASSERT_GE(RowOf(w.num), 0);
        // The label is the high and the low byte of the number, each plus one: 257 is 1 * 256 + 1
        // and gives 02.02, 768 is 3 * 256 and gives 04.01.
        EXPECT_EQ(Cell(w.num, inputs_view::column_number).data(), U(w.label));
        EXPECT_FALSE(Cell(w.num, inputs_view::column_number).data(Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_EQ(Cell(w.num, inputs_view::column_name).data(), U(w.tag));
        EXPECT_EQ(Cell(w.num, inputs_view::column_type).data(), U(w.type));
        EXPECT_EQ(Cell(w.num, inputs_view::column_type).data(inputs_view::choices_role).toStringList().size(), w.choices);
        EXPECT_EQ(Cell(w.num, inputs_view::column_period).data(), U(w.period));
        EXPECT_EQ(Cell(w.num, inputs_view::column_low).data(), U(w.low));
        EXPECT_EQ(Cell(w.num, inputs_view::column_high).data(), U(w.high));
        // Label, name and value are never edited.
        for (int c = inputs_view::column_number; c <= inputs_view::column_value; ++c) {
            EXPECT_FALSE(Cell(w.num, c).flags() & Qt::ItemIsEditable) << c;
        }
    }
    EXPECT_TRUE(view_->refresh_timer().isActive());
    EXPECT_EQ(view_->refresh_timer().interval(), 1000);
    EXPECT_EQ(view_->focusProxy(), view_->grid());
}

TEST_F(InputsViewTest, NoTitleOrTextIsCut) {
    // A pass and a refresh put current values into the value column, so the widths are checked
    // against real texts.
    Passes(1);
    view_->refresh();
    QTableView& grid = *view_->grid();
    const QFontMetrics metrics(grid.font());
    const int icon = grid.iconSize().isValid() ? grid.iconSize().width() : 16;
    for (int c = 0; c < inputs_view::column_count; ++c) {
        SCOPED_TRACE(c);
        EXPECT_GE(grid.columnWidth(c), grid.horizontalHeader()->sectionSizeHint(c));
        for (int r = 0; r < Model()->rowCount(); ++r) {
            const QString text = Model()->index(r, c).data().toString();
            const int need = metrics.horizontalAdvance(text) + (c == inputs_view::column_number ? icon : 0);
            ASSERT_LT(need, grid.columnWidth(c)) << text.toStdString();
        }
    }
    // The value column has room for the widest value of a channel's range.
    EXPECT_LT(metrics.horizontalAdvance(inputs_view::value_text(250.0, false)), grid.columnWidth(inputs_view::column_value));
    EXPECT_FALSE(grid.wordWrap());
}

TEST(InputsViewValues, AsTheControllerShowsThem) {
    // Plain values get four digits with at most three decimals, temperatures one decimal. The
    // number of decimals is settled after rounding: 9.9996 would round to 10.000 with three, so it
    // gets two and reads 10,00. A negative value that rounds to zero loses its sign, as -0.0001
    // and -0.04 do.
    struct Case {
        double v;
        bool temperature;
        const char* text;
    } cases[] = {
        {0.0512, false, "0,051"},   {42.5, false, "42,50"},   {123.44, false, "123,4"},  {1234.4, false, "1234"},
        {-5.25, false, "-5,250"},   {9.9996, false, "10,00"}, {99.996, false, "100,0"}, {-0.0001, false, "0,000"},
        {23.46, true, "23,5"},      {150.0, true, "150,0"},   {-0.04, true, "0,0"},
    };
    for (const Case& c : cases) EXPECT_EQ(inputs_view::value_text(c.v, c.temperature), U(c.text)) << c.v;
}

TEST_F(InputsViewTest, CellsAreEnabledByKindAndByThePlant) {
    // Two-state on/off: the off and on times are used, the period is not.
    ASSERT_TRUE(g_emulatorSettings.set_type(channel_from_host_number(kDiscrete), 1));
    // The kind was changed in the settings, not through the model, so the rows are filled again to
    // take it up.
    view_->fill();
    struct Case {
        uint32_t num;
        bool type, period, low, high;
    } cases[] = {
        {kConstant, true, true, false, false},  // a constant uses its value only
        {kSine, true, true, true, true},
        {kDiscrete, true, false, true, true},
        {kPlantTarget, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        EXPECT_EQ(Enabled(c.num, inputs_view::column_type), c.type);
        EXPECT_EQ(Enabled(c.num, inputs_view::column_period), c.period);
        EXPECT_EQ(Enabled(c.num, inputs_view::column_low), c.low);
        EXPECT_EQ(Enabled(c.num, inputs_view::column_high), c.high);
    }
    // A disabled cell takes no edit.
    EXPECT_FALSE(Model()->setData(Cell(kPlantTarget, inputs_view::column_period), 5.0));

    // A channel that becomes a plant target is locked at the next refresh.
    g_emulatorSettings.plant().set_target(5, channel_from_host_number(kConstant));
    // Still enabled here: the view learns of the new plant target from refresh(), not from
    // set_target itself.
    EXPECT_TRUE(Enabled(kConstant, inputs_view::column_type));
    view_->refresh();
    EXPECT_FALSE(Enabled(kConstant, inputs_view::column_type));
    EXPECT_FALSE(Enabled(kConstant, inputs_view::column_period));
}

TEST_F(InputsViewTest, AnEditDrivesTheInputFromTheNextPass) {
    const CChannelRef ref = channel_from_host_number(kConstant);
    Passes(1);
    ASSERT_EQ(Value(ref), 0.0);

    ASSERT_TRUE(Model()->setData(Cell(kConstant, inputs_view::column_period), 42.5));
    // For a constant the period field carries the value itself. The record changes at once, but
    // the channel keeps 0 until a scan pass reads it.
    EXPECT_EQ(g_emulatorSettings.find_generator(ref).period, 42.5f);
    EXPECT_EQ(Cell(kConstant, inputs_view::column_period).data(), U("42,5"));
    EXPECT_EQ(Value(ref), 0.0);
    Passes(1);
    EXPECT_DOUBLE_EQ(Value(ref), 42.5);
    view_->refresh();
    // The value column uses the four-digit form, 42,50, whereas the edited cell shows the shorter
    // text, 42,5.
    EXPECT_EQ(Cell(kConstant, inputs_view::column_value).data(), U("42,50"));

    // A new kind: a saw 10-30 over 4 s; low and high open at once.
    ASSERT_TRUE(Model()->setData(Cell(kConstant, inputs_view::column_type), 2));
    EXPECT_EQ(Cell(kConstant, inputs_view::column_type).data(), U("Пила"));
    EXPECT_TRUE(Enabled(kConstant, inputs_view::column_low));
    // Text goes in as a person types it; the decimal comma in 30,0 must be read as 30.
    ASSERT_TRUE(Model()->setData(Cell(kConstant, inputs_view::column_period), QStringLiteral("4")));
    ASSERT_TRUE(Model()->setData(Cell(kConstant, inputs_view::column_low), QStringLiteral("10")));
    ASSERT_TRUE(Model()->setData(Cell(kConstant, inputs_view::column_high), QStringLiteral("30,0")));
    const generator_record& r = g_emulatorSettings.find_generator(ref);
    EXPECT_EQ(r.type, 2u);
    EXPECT_EQ(r.period, 4.0f);
    EXPECT_EQ(r.low, 10.0f);
    EXPECT_EQ(r.high, 30.0f);
    Passes(1);
    // Where the saw stands depends on the clock, so the test checks the limits and not an exact
    // value.
    EXPECT_GE(Value(ref), 10.0);
    EXPECT_LE(Value(ref), 30.0);

    // Text that is not a number, or not finite, changes nothing.
    for (const char* bad : {"abc", "", "inf", "nan", "1e99"}) {
        // 1e99 is a valid double, but the generator is set with floats, which end near 3.4e38, so
        // it would become infinite.
        EXPECT_FALSE(Model()->setData(Cell(kConstant, inputs_view::column_low), QString::fromLatin1(bad))) << bad;
    }
    EXPECT_EQ(r.low, 10.0f);
}

TEST_F(InputsViewTest, SpinEditStepsByOneAndIgnoresText) {
    const QModelIndex cell = Cell(kSine, inputs_view::column_low);
    QAbstractItemDelegate* delegate = view_->grid()->itemDelegateForColumn(inputs_view::column_low);
    // The delegate is called by hand in the order a table view uses: create the editor, load it,
    // commit it. The test owns the editor and deletes it at the end.
    QWidget* editor = delegate->createEditor(view_->grid()->viewport(), {}, cell);
    auto* spin = dynamic_cast<spin_edit*>(editor);
    ASSERT_NE(spin, nullptr);
    delegate->setEditorData(editor, cell);
    EXPECT_EQ(spin->text(), U("20"));

    // Sets the text as typing would. Steps work from that text and keep its fraction: 20.5 + 1 is
    // 21.5, and three steps down give 18.5.
    spin->findChild<QLineEdit*>()->setText(U("20,5"));
    spin->stepBy(1);
    EXPECT_EQ(spin->text(), U("21,5"));
    spin->stepBy(-3);
    EXPECT_EQ(spin->text(), U("18,5"));
    delegate->setModelData(editor, Model(), cell);
    EXPECT_EQ(g_emulatorSettings.find_generator(channel_from_host_number(kSine)).low, 18.5f);

    // Not a number: the arrows do nothing and the cell keeps its value.
    spin->findChild<QLineEdit*>()->setText(U("двадцать"));
    spin->stepBy(1);
    EXPECT_EQ(spin->text(), U("двадцать"));
    // Committing unreadable text must leave the last good value, 18.5, in both the record and the
    // cell.
    delegate->setModelData(editor, Model(), cell);
    EXPECT_EQ(g_emulatorSettings.find_generator(channel_from_host_number(kSine)).low, 18.5f);
    EXPECT_EQ(cell.data(), U("18,5"));
    delete editor;

    // The kind's editor offers the row's list.
    const QModelIndex type = Cell(kDiscrete, inputs_view::column_type);
    QAbstractItemDelegate* choice = view_->grid()->itemDelegateForColumn(inputs_view::column_type);
    QWidget* list = choice->createEditor(view_->grid()->viewport(), {}, type);
    auto* combo = dynamic_cast<QComboBox*>(list);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), U("Период"));
    // The list index is the kind number stored in the record, so entry 1 becomes type 1, which
    // works from low and high and leaves the period cell disabled.
    combo->setCurrentIndex(1);
    choice->setModelData(list, Model(), type);
    EXPECT_EQ(g_emulatorSettings.find_generator(channel_from_host_number(kDiscrete)).type, 1u);
    EXPECT_FALSE(Enabled(kDiscrete, inputs_view::column_period));
    delete list;
}

TEST_F(InputsViewTest, ValuesShowStatesAndOffChannels) {
    const CChannelRef discrete = channel_from_host_number(kDiscrete);
    // On a discrete input of the constant kind the constant is the state: 1 switches it on, 0 off.
    ASSERT_TRUE(g_emulatorSettings.set_period(discrete, 1.0f));
    Passes(1);
    view_->refresh();
    EXPECT_EQ(Cell(kDiscrete, inputs_view::column_value).data(), U("Вкл."));
    ASSERT_TRUE(g_emulatorSettings.set_period(discrete, 0.0f));
    Passes(1);
    view_->refresh();
    EXPECT_EQ(Cell(kDiscrete, inputs_view::column_value).data(), U("Выкл."));

    // A channel switched off later keeps its row and shows so.
    GetInputObject(channel_from_host_number(kConstant))->SetStatusBits(kStatusNotInUse);
    // No scan pass is needed in between: refresh() picks up the changed status by itself.
    view_->refresh();
    EXPECT_EQ(Cell(kConstant, inputs_view::column_value).data(), U("Откл."));
}

}  // namespace
