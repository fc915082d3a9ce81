/*
 * Checks how start-up repairs invalid configuration records and what it leaves in the event
 * journal. Plain tests pass local data to the single repair helpers. Fixture tests spoil global
 * records first, then run the settings check, the configuration preparation, the device start or
 * an apply, and read the same globals back. Journal entries are read by age, with 0 the newest.
 */
#include "core/startup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/channel_ref.h"
#include "core/clocks.h"
#include "core/event_journal.h"
#include "core/indicators.h"
#include "core/input_channels.h"
#include "tests/support/test_clock_guard.h"

namespace {

// The built-in image's records, the device not started yet.
class StartupTest : public ::testing::Test {
protected:
    // Walks from the oldest age, count - 1, down to 0, so the result is in order of time; an empty
    // journal starts at -1 and gives an empty list.
    static std::vector<EventRecord> Journal() {
        std::vector<EventRecord> out;
        for (int age = CEventJournal::GetCount() - 1; age >= 0; --age) {
            EventRecord r{};
            GetEventRecord(age, r);
            out.push_back(r);
        }
        return out;
    }
    TestClockGuard clock_{{2026, 12, 17, 9, 30, 0, 0}};
};

// A high limit not above the low one becomes low + 1. At 3.0e7 neighbouring floats are 2 apart, so
// low + 1 rounds back to 30000000 and the next float, 30000002, has to serve. A NaN low limit
// replaces both by 0 and 100.
TEST(RepairRangeTest, LowBelowHighAfterRepair) {
    const float big = 3.0e7f;  // low + 1 rounds back to low
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float low, high, wantLow, wantHigh;
    } cases[] = {
        {10.0f, 5.0f, 10.0f, 11.0f},
        {5.0f, 5.0f, 5.0f, 6.0f},
        {0.0f, 100.0f, 0.0f, 100.0f},
        {big, big, big, std::nextafter(big, 1e38f)},
        {nan, 5.0f, 0.0f, 100.0f},
    };
    for (const Case& c : cases) {
        float low = c.low, high = c.high;
        RepairRange(low, high);
        EXPECT_EQ(low, c.wantLow) << c.low << " " << c.high;
        EXPECT_EQ(high, c.wantHigh) << c.low << " " << c.high;
        EXPECT_LT(low, high);
    }
}

// Each byte holds two decimal digits, one per nibble. 0x3A fails by its low nibble and 0xA0 by its
// high one, and one bad digit clears all four bytes, not just its own.
TEST(AccessCodeTest, InvalidNibbleClearsTheWholeCode) {
    struct Case {
        uint8_t in[4];
        bool ok;
        uint8_t out[4];
    } cases[] = {
        {{0x12, 0x34, 0x56, 0x78}, true, {0x12, 0x34, 0x56, 0x78}},
        {{0x99, 0x99, 0x99, 0x99}, true, {0x99, 0x99, 0x99, 0x99}},
        {{0x12, 0x3A, 0x56, 0x78}, false, {0, 0, 0, 0}},
        {{0x12, 0x34, 0x56, 0xA0}, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        uint8_t code[4];
        std::memcpy(code, c.in, 4);
        EXPECT_EQ(CheckAccessCode(code), c.ok);
        EXPECT_EQ(std::memcmp(code, c.out, 4), 0);
    }
}

TEST(HardwareCheckTest, InvalidBytesAreRepairedOrStopTheCheck) {
    struct Case {
        int byte;
        uint8_t value;
        bool valid;
    } cases[] = {
        {0, 6, false}, {0, 81, true},  {0, 200, true},  // every other code normalises to 9
        {7, 5, false}, {7, 44, true},  {7, 20, false},
        {12, 2, false}, {20, 2, true}, {20, 3, false},
        {3, 6, true},  {3, 7, false},  {16, 99, true},  // options are not checked
    };
    for (const Case& c : cases) {
        // An otherwise all-zero record passes the check, so the verdict depends on the one patched
        // byte.
        HardwareConfig h{};
        reinterpret_cast<uint8_t*>(&h)[c.byte] = c.value;
        HardwareConfig probe = h;
        EXPECT_EQ(ValidateHardwareConfig(probe, false), c.valid) << c.byte << "=" << int(c.value);
        EXPECT_EQ(std::memcmp(&probe, &h, sizeof h), 0);  // no repair without repair
        EXPECT_EQ(ValidateHardwareConfig(h, true), c.valid);
        // The repair writes 0 over a bad byte yet still reports the record as invalid; a good byte
        // stays as entered, even 200 in byte 0, whose normalised code is not written back.
        EXPECT_EQ(reinterpret_cast<uint8_t*>(&h)[c.byte], c.valid ? c.value : 0);
    }
}

TEST_F(StartupTest, CheckSettingsRepairsBadRecords) {
    // An analog channel with its range upside down.
    InputConfig* in = GetInputConfig(CChannelRef(0, 0));
    ASSERT_NE(in, nullptr);
    in->SetRangeLow(10.0f);
    in->SetRangeHigh(5.0f);
    // Evaluated channels: a formula too long, and a profile whose start
    // trigger has a low byte above 159 (it must stay as it is).
    g_evalConfigs[0].SetRangeLow(3.0f);
    g_evalConfigs[0].SetRangeHigh(3.0f);
    // A length that is too long is set to 0, not cut to the maximum.
    g_evalConfigs[0].SetFormulaLength(200);
    g_evalConfigs[1].kindBits = 1;  // profile
    // The low byte 0xA5 is 165, above 159.
    g_evalConfigs[1].SetStartTrigger(0x01A5);
    g_archiveConfigs[5].SetScaleLow(50.0f);
    g_archiveConfigs[5].SetScaleHigh(-50.0f);
    // Loops: outputs out of range, negative factors, zero pulse rate.
    g_auxLoopConfigs[0].SetOutputLow(120.0f);
    g_auxLoopConfigs[0].SetOutputHigh(50.0f);
    g_auxLoopConfigs[1].SetOutputLow(-5.0f);
    g_auxLoopConfigs[1].SetOutputHigh(80.0f);
    g_auxLoopConfigs[1].SetProportionalFactor(1, -2.0f);
    // Integral times of 0 become 0.1 and a pulse rate of 0 becomes 1, while negative factors
    // become 0.
    g_auxLoopConfigs[1].SetIntegralTime(0, 0.0f);
    g_auxLoopConfigs[1].SetDerivativeFactor(0, -1.0f);
    g_auxLoopConfigs[1].SetPulsesPerHour(0.0f);
    g_mainLoopConfigs[2].SetAltProportionalFactor(-1.0f);
    g_mainLoopConfigs[2].SetAltIntegralTime(0.0f);
    // Group counts beyond their tables.
    g_commonConfig.SetMnemoSchemeCount(200);
    g_commonConfig.SetTrendGroupCount(25);
    // A count of 24 stays as it is, while 200, 25 and 17 around it are cut to 8, 24 and 16.
    g_commonConfig.SetBarGroupCount(24);
    g_commonConfig.SetGridScreenCount(17);
    g_cyclePrograms[0].successor = 5;

    CheckSettings();

    EXPECT_EQ(in->GetRangeHigh(), 11.0f);
    EXPECT_EQ(g_evalConfigs[0].GetRangeHigh(), 4.0f);
    EXPECT_EQ(g_evalConfigs[0].GetFormulaLength(), 0);
    EXPECT_EQ(g_evalConfigs[1].GetStartTrigger(), 0x01A5);
    EXPECT_EQ(g_archiveConfigs[5].GetScaleHigh(), 51.0f);
    EXPECT_EQ(g_auxLoopConfigs[0].GetOutputLow(), 0.0f);
    EXPECT_EQ(g_auxLoopConfigs[0].GetOutputHigh(), 100.0f);
    EXPECT_EQ(g_auxLoopConfigs[1].GetOutputLow(), 0.0f);
    EXPECT_EQ(g_auxLoopConfigs[1].GetOutputHigh(), 80.0f);
    EXPECT_EQ(g_auxLoopConfigs[1].GetProportionalFactor(1), 0.0f);
    EXPECT_FLOAT_EQ(g_auxLoopConfigs[1].GetIntegralTime(0), 0.1f);
    EXPECT_EQ(g_auxLoopConfigs[1].GetDerivativeFactor(0), 0.0f);
    EXPECT_EQ(g_auxLoopConfigs[1].GetPulsesPerHour(), 1.0f);
    EXPECT_EQ(g_mainLoopConfigs[2].GetAltProportionalFactor(), 0.0f);
    EXPECT_FLOAT_EQ(g_mainLoopConfigs[2].GetAltIntegralTime(), 0.1f);
    EXPECT_EQ(g_commonConfig.GetMnemoSchemeCount(), 8);
    EXPECT_EQ(g_commonConfig.GetTrendGroupCount(), 24);
    EXPECT_EQ(g_commonConfig.GetBarGroupCount(), 24);
    EXPECT_EQ(g_commonConfig.GetGridScreenCount(), 16);
    EXPECT_EQ(g_cyclePrograms[0].successor, 0);
    EXPECT_TRUE(g_cyclePrograms[0].flags & 1);
}

TEST_F(StartupTest, OnlyTheFirstDiscreteChannelDrivesTheRunStatus) {
    // Two analog-group channels configured as discrete inputs (by their
    // module code), both driving run status bit 0.
    g_hardwareConfig.boardCodes[2] = 1;  // a discrete board on group 2
    int driven = 0;
    for (int number : {3, 5}) {
        const CChannelRef ref(2, number);
        if (QueryChannelKind(ref, false) != 1) continue;
        GetDiscreteConfig(ref)->SetDrivesRunStatus(true);
        ++driven;
    }
    // Without this the test could go on with a channel skipped by the loop, and no conflict to
    // resolve.
    ASSERT_EQ(driven, 2);
    CheckSettings();
    // Both claimed the same status bit; the lower channel number keeps it and the later claim is
    // cleared.
    EXPECT_TRUE(GetDiscreteConfig(CChannelRef(2, 3))->DrivesRunStatus());
    EXPECT_FALSE(GetDiscreteConfig(CChannelRef(2, 5))->DrivesRunStatus());
}

TEST_F(StartupTest, PrepareRepairsGeneralSettings) {
    struct Case {
        uint8_t address, want;
    } cases[] = {{31, 0}, {30, 30}};
    // 30 is still kept; 31 falls back to 0 rather than to the nearest valid value.
    for (const Case& c : cases) {
        reinterpret_cast<uint8_t*>(&g_commonConfig)[0] = c.address;
        PrepareConfiguration(false);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(&g_commonConfig)[0], c.want);
    }
    const uint8_t bad[4] = {0, 1, 2, 3};
    std::memcpy(g_deviceAddress, bad, 4);
    // Points into the record itself, so it shows the repaired code after the next call; both
    // nibbles of the 0xFF written here are above 9.
    uint8_t* code = g_commonConfig.GetAccessCode(2);
    code[0] = 0xFF;
    PrepareConfiguration(false);
    // The bad address is replaced by the default as a whole, not byte by byte.
    const uint8_t def[4] = {192, 168, 0, 172};
    EXPECT_EQ(std::memcmp(g_deviceAddress, def, 4), 0);
    EXPECT_EQ(code[0], 0);
}

TEST_F(StartupTest, DeviceStartLogsPowerOffThenOnAndAppliesTheConfiguration) {
    StartDevice();
    const std::vector<EventRecord> j = Journal();
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].type, 7u);
    EXPECT_EQ(j[0].code, 1u);  // power off, stamped with the power-fail time
    EXPECT_EQ(j[1].type, 7u);
    EXPECT_EQ(j[1].code, 0u);  // power on
    EXPECT_TRUE(IsClockValid());
    EXPECT_EQ(g_now.GetHour(), 9);
    EXPECT_EQ(g_configStatus & 0x90, 0);  // neither power-up nor apply running
    EXPECT_TRUE(g_runStatus & 0x10);       // outputs changed
    EXPECT_TRUE(g_ledPanel.IsOn(12));      // no general alarm: its "off" element
}

TEST_F(StartupTest, QuietChangeIsJournalledAtTheNextApply) {
    StartDevice();
    const int before = CEventJournal::GetCount();
    // An apply compares this bit with what the previous apply saw, so setting and clearing it
    // gives one event each and the third call, with nothing changed, gives none.
    g_runStatus |= 0x40;
    ApplyConfiguration();
    g_runStatus &= static_cast<uint8_t>(~0x40);
    ApplyConfiguration();
    ApplyConfiguration();
    ASSERT_EQ(CEventJournal::GetCount(), before + 2);
    EventRecord r{};
    GetEventRecord(1, r);
    EXPECT_EQ(r.type, 7u);
    EXPECT_EQ(r.code, 15u);  // quiet on
    GetEventRecord(0, r);
    EXPECT_EQ(r.code, 14u);  // quiet off
}

}  // namespace
