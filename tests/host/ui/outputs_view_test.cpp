/*
 * Checks the list of controller outputs: which rows appear for the modules in the slots, how they
 * are labelled, and how relay icons and shading follow the controller. Tests write the global
 * configuration records, then call fill() to list the outputs, with Apply() first where the output
 * objects must take up changed flags. Later changes reach the existing rows through on_timer(),
 * called directly so that no event loop has to run.
 */
#include "host/ui/outputs_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/config_records.h"
#include "core/outputs.h"
#include "core/scan_cycle.h"
#include "display/char_table.h"
#include "host/model/emulator_settings.h"
#include "host/model/host_channel.h"
#include "tests/host/model/host_demo.h"
#include "tests/support/test_host.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class OutputsViewTest : public HostDemoTest {
protected:
    void TearDown() override { view_.reset(); }

    // Searches by the output number stored in the item, because rows shift with the modules
    // fitted: with one 5-output module in slot 1, output 134 sits in row 109. Returns null for an
    // output that is not listed.
    QListWidgetItem* ItemOf(unsigned output) const {
        for (int k = 0; k < view_->count(); ++k) {
            if (view_->item(k)->data(outputs_view::output_role).toUInt() == output) return view_->item(k);
        }
        return nullptr;
    }
    // The clock moves after each pass, so the last of n passes runs (n - 1) * 100 ms after the
    // first.
    void Passes(int n) {
        for (int k = 0; k < n; ++k) {
            RunScanPass();
            clock_.Advance(100);
        }
    }

    std::unique_ptr<outputs_view> view_ = std::make_unique<outputs_view>();
};

TEST_F(OutputsViewTest, ListsTheOutputsThatTheHardwareHas) {
    struct Case {
        uint8_t slot_types[3];
        int count;
        const char* last_slot_label;  // of the last output on the slots, or null
    } cases[] = {
        {{0, 0, 0}, 105, nullptr},
        // A 5-output module in slot 1, nothing in slots 2 and 3.
        {{1, 0, 0}, 110, "W2.05"},
        {{2, 3, 1}, 130, "W4.05"},
        // Current-output and current-input boards, unknown types: none.
        {{4, 5, 6}, 105, nullptr},
    };
    for (const Case& c : cases) {
        std::memcpy(&g_hardwareConfig.slotTypes[1], c.slot_types, 3);
        view_->fill();
        SCOPED_TRACE(c.count);
        ASSERT_EQ(view_->count(), c.count);
        EXPECT_TRUE(view_->item(0)->text().startsWith(U("W1.01")));
        EXPECT_TRUE(view_->item(4)->text().startsWith(U("W1.05")));
        if (c.last_slot_label) {
            // The 100 outputs W5.01 to W9.20 end the list, so the last slot output is just before
            // them: row 130 - 101 = 29 in the third case.
            EXPECT_TRUE(view_->item(c.count - 101)->text().startsWith(U(c.last_slot_label)));
        }
        EXPECT_TRUE(view_->item(c.count - 100)->text().startsWith(U("W5.01")));
        EXPECT_TRUE(view_->item(c.count - 1)->text().startsWith(U("W9.20")));
        EXPECT_EQ(view_->item(c.count - 1)->data(outputs_view::output_role).toUInt(), 134u);
    }
    EXPECT_TRUE(view_->refresh_timer().isActive());
    EXPECT_EQ(view_->refresh_timer().interval(), 100);
}

TEST_F(OutputsViewTest, LabelAloneForABlankName) {
    // Output numbers do not depend on what is fitted: 5 for W1 and 10 for each of three slots put
    // W5.01 at 35, so 37 is W5.03.
    std::memset(g_outputConfigs[37].tag, ' ', 9);
    EXPECT_EQ(outputs_view::output_text(37), U("W5.03"));
    std::memcpy(g_outputConfigs[37].tag, PadDisplayText<9>("Насос 3"_dt).c_str(), 9);
    EXPECT_EQ(outputs_view::output_text(37), U("W5.03: Hacoc 3  "));
    // The demo's names, with their look-alikes read as Latin letters.
    EXPECT_EQ(outputs_view::output_text(0), U("W1.01: ШИM K5   "));
    EXPECT_EQ(outputs_view::output_text(8), U("W2.04: Cигн T202"));
}

TEST_F(OutputsViewTest, RelayIconFollowsAnOutputSwitchedByTheConfiguration) {
    // Output 8 (slot 1, place 4) signals the high alarm of "Темп 202"
    // (limit 42) after 2 s.
    g_hardwareConfig.slotTypes[1] = 2;
    view_->fill();
    QListWidgetItem* item = ItemOf(8);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->data(outputs_view::relay_role).toInt(), 0);
    const QIcon off = item->icon();

    const CChannelRef temperature = channel_from_host_number(257);
    ASSERT_TRUE(g_emulatorSettings.set_type(temperature, 0));
    ASSERT_TRUE(g_emulatorSettings.set_period(temperature, 44.0f));
    Passes(10);
    view_->on_timer();
    EXPECT_EQ(item->data(outputs_view::relay_role).toInt(), 0);  // the delay runs
    // Then the relay blinks twice a second until acknowledged: the icon
    // follows it both ways.
    const auto run_until = [&](bool energised) {
        // At most 30 passes, 3 s, so a relay that never switches fails the assertion instead of
        // hanging the test.
        for (int k = 0; k < 30 && GetOutput(8)->IsRelayEnergised() != energised; ++k) Passes(1);
        return GetOutput(8)->IsRelayEnergised() == energised;
    };
    ASSERT_TRUE(run_until(true));
    view_->on_timer();
    EXPECT_EQ(item->data(outputs_view::relay_role).toInt(), 1);
    EXPECT_NE(item->icon().cacheKey(), off.cacheKey());
    ASSERT_TRUE(run_until(false));
    // The output stays on while its blinking relay is released, so the 0 expected below proves
    // that the icon follows the relay, not the output's state.
    ASSERT_TRUE(GetOutput(8)->IsOn());
    view_->on_timer();
    EXPECT_EQ(item->data(outputs_view::relay_role).toInt(), 0);
}

TEST_F(OutputsViewTest, InvertedOutputsAreShaded) {
    g_outputConfigs[40].flags |= 0x40;  // relay inverted
    Apply();
    view_->fill();
    ASSERT_TRUE(GetOutput(40)->IsInverted());
    EXPECT_EQ(ItemOf(40)->background().color(), view_->palette().color(QPalette::Button));
    EXPECT_EQ(ItemOf(41)->background().style(), Qt::NoBrush);

    g_outputConfigs[40].flags &= ~0x40;
    Apply();
    // No fill() this time: the refresh alone must remove the shading.
    view_->on_timer();
    EXPECT_EQ(ItemOf(40)->background().style(), Qt::NoBrush);
}

}  // namespace
