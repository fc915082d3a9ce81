/*
 * Checks how alarm bits, sound levels and output alarms become LED panel elements and a buzzer
 * level at the test host. AnnunciatorTest works the global annunciator directly, from cleared
 * records and a fixed clock; in its step tables a row builds on the state left by the row before.
 * DemoAnnunciatorTest instead drives a channel of the demo device and lets the alarms come up
 * through normal passes. Both read the panel through Kind, which reports how an element was
 * switched on, not whether it is lit at this instant.
 */
#include "core/annunciator.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/alarm_pass.h"
#include "core/config_image.h"
#include "core/date_time.h"
#include "core/indicators.h"
#include "core/input_channels.h"
#include "core/output_pass.h"
#include "core/outputs.h"
#include "core/status_bytes.h"
#include "tests/support/controller_state.h"
#include "tests/support/demo_device.h"
#include "tests/support/test_clock_guard.h"
#include "tests/support/test_host.h"

namespace {

// The blink kind an element was switched on with: 0 off, 1 steady, 2 odd
// seconds, 3 half seconds, 4 odd tenths; -1 when it could be acknowledged
// (every user here switches on without the acknowledge mark).
int Kind(int n) {
    const uint8_t f = g_ledPanel.GetElement(n);
    if (!(f & CIndicator::kOn)) return 0;
    if (!(f & CIndicator::kNoAcknowledge)) return -1;
    if (f & CIndicator::kSlowBlink) return 2;
    if (f & CIndicator::kBlink) return 3;
    if (f & CIndicator::kFastBlink) return 4;
    return 1;
}

class AnnunciatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearConfigRecords();
        RebuildOutputs(true);
    }

    // Output n of the given type, in use, with the given status word.
    static void Output(unsigned n, uint8_t type, uint32_t status, uint8_t source = 0) {
        // The record is written before the rebuild and the status after it, on the object
        // GetOutput returns then. AlarmCounts calls this six times before counting, so it relies
        // on RebuildOutputs(false) keeping the status of earlier outputs.
        OutputConfig& c = g_outputConfigs[n];
        c.typeBits = type;
        c.options = 0x02;
        c.groupBits = static_cast<uint8_t>(source << 3);
        RebuildOutputs(false);
        GetOutput(n)->SetStatus(status);
    }

    TestClockGuard clock_{{2026, 4, 7, 12, 30, 15, 0}};
};

TEST_F(AnnunciatorTest, RaiseAcknowledgeSilenceAndClear) {
    CAnnunciator& a = g_annunciator;
    // Acknowledge works in two stages: while an active bit is unacknowledged it only marks that
    // bit, and a press with nothing left to mark silences. With 0x12 active and 0x2 acknowledged,
    // one press gives acknowledged 0x12 and silenced still 0x2; the next gives silenced 0x12.
    // Raising 0x2 again removes both of its marks.
    struct Step {
        const char* what;
        std::function<void()> op;
        uint32_t active, acknowledged, silenced;
        int green, red, hwGreen, hwRed, sounder, buzzer;
    } steps[] = {
        {"apply", [&] { a.UpdateLeds(); }, 0, 0, 0, 2, 0, 2, 0, 0, 0},
        {"channel fault", [&] { a.Raise(0x2, true); }, 0x2, 0, 0, 0, 4, 2, 0, 4, 4},
        {"first acknowledge", [&] { a.Acknowledge(); }, 0x2, 0x2, 0, 0, 4, 2, 0, 4, 4},
        {"the sounder follows at its update", [&] { a.ClearSoundLevel(0x200); }, 0x2, 0x2, 0, 0, 4, 2, 0, 0, 0},
        {"second acknowledge", [&] { a.Acknowledge(); }, 0x2, 0x2, 0x2, 0, 3, 2, 0, 0, 0},
        // The red general indicator is on already and keeps its kind.
        {"module change", [&] { a.Raise(0x10, true); }, 0x12, 0x2, 0x2, 0, 3, 0, 4, 4, 4},
        {"acknowledges the new bit only", [&] { a.Acknowledge(); }, 0x12, 0x12, 0x2, 0, 3, 0, 4, 4, 4},
        {"silences both", [&] { a.Acknowledge(); }, 0x12, 0x12, 0x12, 0, 3, 0, 3, 4, 4},
        {"module bit cleared", [&] { a.Clear(0x10); }, 0x2, 0x2, 0x2, 0, 3, 2, 0, 0, 0},
        {"a silenced bit raised again", [&] { a.Raise(0x2, true); }, 0x2, 0, 0, 0, 3, 2, 0, 4, 4},
        {"last bit cleared", [&] { a.Clear(0x2); }, 0, 0, 0, 2, 0, 2, 0, 0, 0},
        {"raise without sound", [&] { a.Raise(0x1, false); }, 0x1, 0, 0, 0, 4, 0, 4, 0, 0},
        {"apply while active", [&] { a.UpdateLeds(); }, 0x1, 0, 0, 0, 4, 0, 4, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.op();
        EXPECT_EQ(a.GetActive(), s.active);
        EXPECT_EQ(a.GetAcknowledged(), s.acknowledged);
        EXPECT_EQ(a.GetSilenced(), s.silenced);
        EXPECT_EQ(Kind(CAnnunciator::kGeneralGreen), s.green);
        EXPECT_EQ(Kind(CAnnunciator::kGeneralRed), s.red);
        EXPECT_EQ(Kind(CAnnunciator::kHardwareGreen), s.hwGreen);
        EXPECT_EQ(Kind(CAnnunciator::kHardwareRed), s.hwRed);
        // Acknowledge lowers the levels but does not update the sounder, so the rows that
        // acknowledge a new alarm still expect 4 until ClearSoundLevel or Clear recomputes it.
        EXPECT_EQ(Kind(CLedPanel::kSounder), s.sounder);
        EXPECT_EQ(g_testHost.buzzerLevel, s.buzzer);
    }
}

TEST_F(AnnunciatorTest, AcknowledgeTurnsLevelsToOneAndNeverTouchesLevelOnlyBits) {
    CAnnunciator& a = g_annunciator;
    // Here each mask is one bit and GetSoundLevel takes its index: 0x100 is level 8, 0x40 is level
    // 6. SetSoundLevel gives bit 8 a sound without making it active, so the presses below have
    // only 0x40 to mark and silence.
    a.SetSoundLevel(0x100, 3);
    a.Raise(0x40, true);
    a.Acknowledge();
    EXPECT_EQ(a.GetSoundLevel(8), 1);
    EXPECT_EQ(a.GetSoundLevel(6), 1);
    EXPECT_EQ(a.GetSoundLevel(0), 0);
    EXPECT_EQ(a.GetAcknowledged(), 0x40u);
    a.Acknowledge();
    a.Acknowledge();
    EXPECT_EQ(a.GetActive(), 0x40u);  // 0x100 and 0x200 only carry levels
    EXPECT_EQ(a.GetSilenced(), 0x40u);
    EXPECT_EQ(Kind(CAnnunciator::kHardwareRed), 0);  // 0x40 is no hardware bit
    EXPECT_EQ(Kind(CAnnunciator::kGeneralRed), 3);
}

TEST_F(AnnunciatorTest, SounderFollowsTheHighestLevelAndTheHostPlaysIt) {
    CAnnunciator& a = g_annunciator;
    // The highest level present wins: after 0x100 at 3 and 0x200 at 4, putting 0x200 back to 0
    // falls to 3, not to silence. Level 1 is kept as a level but plays nothing, so sounder and
    // buzzer show 0 for it.
    struct Step {
        uint32_t mask;
        int level, sounder, buzzer;
    } steps[] = {
        {0x100, 3, 3, 3}, {0x200, 4, 4, 4}, {0x200, 0, 3, 3}, {0x100, 2, 2, 2}, {0x100, 1, 0, 0}, {0x100, 0, 0, 0},
    };
    for (const Step& s : steps) {
        a.SetSoundLevel(s.mask, s.level);
        EXPECT_EQ(Kind(CLedPanel::kSounder), s.sounder) << s.mask << " " << s.level;
        EXPECT_EQ(g_testHost.buzzerLevel, s.buzzer);
        EXPECT_EQ(a.GetBuzzerLevel(), s.buzzer);
    }
    EXPECT_EQ(a.GetActive(), 0u);

    // The host hears only changes.
    g_testHost.buzzerLevel = -1;
    a.SetSoundLevel(0x100, 1);
    EXPECT_EQ(g_testHost.buzzerLevel, -1);

    // The indicator acknowledge leaves the sounder alone.
    a.SetSoundLevel(0x200, 4);
    g_ledPanel.Acknowledge();
    // The sounder element has kind 4 and is lit only in odd tenths, so the time is moved from
    // tenth 0 to tenth 1 before it is read.
    g_now.Set(2026, 4, 7, 12, 30, 15, 10, false);  // odd tenths
    EXPECT_TRUE(g_ledPanel.IsSounderOn());
}

TEST_F(AnnunciatorTest, QuietControllerGivesTheHostSilence) {
    CAnnunciator& a = g_annunciator;
    // Run status bit 0x40 mutes only the host; the panel element still gets kind 4. Dropping the
    // bit sends nothing by itself, so another sound update is needed before the buzzer reaches 4.
    g_runStatus |= 0x40;
    a.SetSoundLevel(0x100, 4);
    EXPECT_EQ(Kind(CLedPanel::kSounder), 4);
    EXPECT_EQ(g_testHost.buzzerLevel, 0);
    g_runStatus &= static_cast<uint8_t>(~0x40);
    a.ClearSoundLevel(0x200);  // any later update
    EXPECT_EQ(g_testHost.buzzerLevel, 4);
}

TEST_F(AnnunciatorTest, OutputAlarmIndicators) {
    // In the status words 0x8 is on, 0x2 acknowledged and 0x4 silenced, so 0xA is on and
    // acknowledged and 0xE is silenced too. Bit 0x8000 keeps an output that is on out of the
    // alarms. With source 1, type 0 also holds element 8 steady until 0x400 is present; type 1
    // does not.
    struct Case {
        const char* what;
        uint8_t type, source;
        uint32_t status;
        int onElement, waitingElement, level;
    } cases[] = {
        {"nothing on", 0, 0, 0, 0, 0, 0},
        {"unacknowledged", 0, 0, 0x8, 4, 0, 4},
        {"acknowledged", 0, 0, 0xA, 4, 0, 0},
        {"silenced", 0, 0, 0xE, 1, 0, 0},
        {"not an alarm", 0, 0, 0x8008, 0, 0, 0},
        {"on-time limit reached", 0, 0, 0xC2E, 0, 0, 0},
        {"waits for its group", 0, 1, 0xA, 4, 1, 0},
        {"group acknowledged", 0, 1, 0x40A, 4, 0, 0},
        {"discrete output with source 1", 1, 1, 0xA, 4, 0, 0},
        {"enable output", 3, 0, 0x8, 4, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Output(5, c.type, c.status, c.source);
        // Together with the ClearSoundLevel at the end of the loop, this starts each row from
        // silence on both sides.
        g_testHost.buzzerLevel = 0;
        UpdateOutputAlarmIndicators();
        EXPECT_EQ(Kind(10), c.onElement);
        EXPECT_EQ(Kind(8), c.waitingElement);
        EXPECT_EQ(g_annunciator.GetSoundLevel(9), c.level);
        EXPECT_EQ(g_testHost.buzzerLevel, c.level);
        EXPECT_EQ(g_annunciator.GetActive(), 0u);
        g_annunciator.ClearSoundLevel(CAnnunciator::kOutputSound);
    }
}

TEST_F(AnnunciatorTest, AlarmCounts) {
    g_hardwareConfig.boardCodes[0] = 15;  // group 0: current inputs
    for (unsigned n = 0; n < 5; ++n) {
        g_inputConfigs[n].flags = 0x20;
        g_inputConfigs[n].spanCorrection = g_inputConfigs[n].zeroCorrection = 99;
        g_inputConfigs[n].rangeHigh = 100.0f;
    }
    RebuildChannelObjects(true);
    const uint32_t channelStatus[] = {0x40, 0x44, 0x40 | 0x400, 0x60, 0};  // alarm, silenced, fault, no signalling, none
    for (unsigned n = 0; n < 5; ++n) GetInputObject(CChannelRef(0, n))->SetStatusFlags(channelStatus[n]);

    Output(0, 0, 0x8);         // alarm
    Output(1, 1, 0xE);         // silenced alarm
    Output(2, 0, 0x8008);      // not an alarm
    Output(3, 3, 0x8);         // enable output
    Output(4, 3, 0xE);         // silenced enable output
    Output(6, 2, 0xC2E);       // on-time limit reached: not on

    // CountAlarms(true) leaves out the entries with 0x4 set, channel 1 (0x44) and output 1 (0xE),
    // so 4 becomes 2. Enable outputs are counted apart, and there the silenced one still counts.
    EXPECT_EQ(g_annunciator.CountAlarms(false), 4);  // channels 0, 1; outputs 0, 1
    EXPECT_EQ(g_annunciator.CountAlarms(true), 2);
    EXPECT_EQ(g_annunciator.CountActiveEnableOutputs(), 2);
}

TEST_F(AnnunciatorTest, AckSignalModeReadsTheSignalSource) {
    // The records are edited without a rebuild, so the answer has to come from the configuration
    // itself. Source 2 gives false, so a non-zero source is not enough.
    g_outputConfigs[7].groupBits = 1 << 3;
    g_outputConfigs[8].groupBits = 2 << 3;
    EXPECT_TRUE(IsAckSignalMode(7));
    EXPECT_FALSE(IsAckSignalMode(8));
    EXPECT_FALSE(IsAckSignalMode(-1));
    EXPECT_FALSE(IsAckSignalMode(135));
}

}  // namespace

namespace {

// The built-in image: "Расход 1" (group 0 channel 0) has its high alarm
// limit at 90; outputs 9 (signal source 1, alarm group 0) and 12 (blocking)
// come on with it.
class DemoAnnunciatorTest : public DemoDeviceTest {
protected:
    void Passes(int n, float value) { Drive(CChannelRef(0, 0), value, n); }
    // The operator's acknowledge key, in the order the display manager runs it.
    static void AcknowledgeKey() {
        AcknowledgeInputAlarms(340);
        AcknowledgeOutputs(0);
        g_ledPanel.Acknowledge();
        g_annunciator.Acknowledge();
    }
};

TEST_F(DemoAnnunciatorTest, AnAlarmSoundsUntilAcknowledged) {
    Passes(3, 50.0f);
    EXPECT_EQ(Kind(CLedPanel::kSounder), 0);
    EXPECT_EQ(Kind(10), 0);
    EXPECT_EQ(g_testHost.buzzerLevel, 0);

    Passes(3, 95.0f);
    EXPECT_EQ(Kind(CLedPanel::kSounder), 4);
    EXPECT_EQ(g_testHost.buzzerLevel, 4);
    EXPECT_EQ(Kind(10), 4);  // alarm outputs on, not silenced
    EXPECT_EQ(Kind(8), 1);   // output 9 waits for its group
    EXPECT_GE(g_annunciator.CountAlarms(true), 2);

    AcknowledgeKey();
    // A pass follows the key because the annunciator's Acknowledge leaves the sounder to a later
    // update. The outputs are now acknowledged but not silenced, so element 10 keeps its fast
    // blink until the second press.
    Passes(1, 95.0f);
    EXPECT_EQ(Kind(CLedPanel::kSounder), 0);
    EXPECT_EQ(g_testHost.buzzerLevel, 0);
    EXPECT_EQ(Kind(10), 4);

    AcknowledgeKey();  // the second press silences
    Passes(1, 95.0f);
    EXPECT_EQ(Kind(10), 1);
    EXPECT_EQ(Kind(8), 1);
    EXPECT_EQ(g_annunciator.CountAlarms(true), 0);
    EXPECT_EQ(g_testHost.buzzerLevel, 0);
}

}  // namespace
