/*
 * Drives the alarm pass through the global configuration tables and checks what comes out: state
 * codes, status flags, journal events, relay indicators, sound levels and the running-time
 * counter. A typical test fills its records, rebuilds the channel objects from them, then stores a
 * value and runs a pass, so the outcome can be read straight after the call. Delays, latching and
 * key holds are measured by counting passes, not by waiting. Network channels differ: their codes
 * are handed directly to the input object and take effect without a pass. An expected journal
 * event lists the event code, the channel's flat number and a side, 1 for high and 0 for low;
 * group events carry the group number last.
 */
#include "core/alarm_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "core/alarm_groups.h"
#include "core/annunciator.h"
#include "core/config_records.h"
#include "core/event_journal.h"
#include "core/indicators.h"
#include "core/input_channels.h"
#include "core/keypad.h"
#include "core/status_bytes.h"
#include "tests/support/controller_state.h"
#include "tests/support/journal_cursor.h"
#include "tests/support/test_clock_guard.h"

namespace {

using Event = JournalEvent;

// Records built from zero in the global tables, objects rebuilt from them,
// and passes run in the scan cycle's order: values, ticks, alarms.
class AlarmPassTest : public ::testing::Test {
protected:
    // Leaves the rebuild to the tests, since objects are built from the records and each test has
    // to fill its own records first.
    void SetUp() override {
        ClearConfigRecords();
        g_hardwareConfig.boardCodes[0] = 15;  // group 0: current inputs
    }

    // Events since the last call, oldest first.
    std::vector<Event> NewEvents() { return journal_.NewEvents(); }

    // Group 0 channel n: an enabled current input over low..high with the
    // given limits (NaN = limit off) and no correction.
    static InputConfig& Analog(unsigned n, float low, float high, float ll, float l, float h, float hh) {
        InputConfig& c = g_inputConfigs[n];
        // Start from an empty record, because the limit bits below are only ORed in. A test that
        // calls this twice for one channel, as the latching test does, would otherwise keep a
        // limit it now wants off.
        c = InputConfig{};
        c.flags = 0x20;
        c.spanCorrection = 99;
        c.zeroCorrection = 99;
        c.rangeLow = low;
        c.rangeHigh = high;
        const float limits[4] = {ll, l, h, hh};
        for (unsigned k = 0; k < 4; ++k) {
            // NaN is the one value that differs from itself, so this test skips a limit given as
            // kOff. Bits 4 to 7 of delayCodes enable LL, L, H and HH in that order: all four
            // limits give 0xF0, L alone gives 0x20. The low four bits stay zero here, free for the
            // delay codes.
            if (limits[k] == limits[k]) {
                c.limits[k] = limits[k];
                c.delayCodes |= static_cast<uint8_t>(0x10u << k);
            }
        }
        return c;
    }

    // Group 3 channel n, enabled.
    static DiscreteInputConfig& Contact(unsigned n, uint8_t mode) {
        DiscreteInputConfig& c = g_discreteConfigs[n];
        c = DiscreteInputConfig{};
        c.flags = 0x20;
        // The low two bits hold the alarm kind, 0x04 makes the contact an acknowledge key with its
        // group from bit 3 up, 0x40 marks the equipment contact and 0x80 inverts the input. For
        // example 0x04 | (5 << 3) is 0x2C, the key of group 5.
        c.mode = mode;
        return c;
    }

    static void Pass() {
        TickChannelsAndGroups();
        RunAlarmPass();
    }
    static void Pass(CChannelRef ref, float value) {
        // Store before the pass, so that the new value is judged in this very pass. The pass then
        // covers the other channels too, which lets a test preset a second channel and advance
        // both with one call.
        StoreSimulatedValue(ref, value);
        Pass();
    }

    // Looks the object up on each call, so no pointer is kept across a rebuild.
    static uint8_t State(CChannelRef ref) { return GetInputObject(ref)->GetStateCode(ref); }
    static uint32_t Status(CChannelRef ref) { return GetInputObject(ref)->GetStatusFlags(); }

    static constexpr float kOff = std::numeric_limits<float>::quiet_NaN();
    TestClockGuard clock_{{2026, 3, 2, 9, 0, 0, 0}};
    JournalCursor journal_;
};

// One row of a value sequence: the input, then the state and the exact journal events expected
// after a single pass. Rows depend on each other, because hysteresis makes the result depend on
// the state left by the row before.
struct Step {
    float value;
    uint8_t state;
    std::vector<Event> events;
};

TEST_F(AlarmPassTest, FourLimitsWithHysteresis) {
    // The hysteresis comes to 0.5, so LL set at 5 releases at 5.5, L at 10.5, H at 39.5 and HH at
    // 44.5. The rows sit on both sides of these points: 5.2 still holds LL, 5.6 drops to L, 10.3
    // still holds L and 10.6 is normal.
    Analog(0, 0.0f, 50.0f, 5.0f, 10.0f, 40.0f, 45.0f);  // hysteresis 50 / 100
    const CChannelRef ref(0, 0);
    RebuildChannelObjects(true);
    const Step steps[] = {
        {20.0f, kStateNormal, {}},
        {9.8f, kStateWarningLow, {{0, 0, 0}}},
        {4.9f, kStateAlarmLow, {{1, 0, 0}}},
        {5.2f, kStateAlarmLow, {}},  // within the hysteresis
        {5.6f, kStateWarningLow, {}},  // back to L without an event
        {10.3f, kStateWarningLow, {}},
        {10.6f, kStateNormal, {{2, 0, 0}}},
        {10.0f, kStateNormal, {}},  // exactly on L: comparisons are strict
        {44.0f, kStateWarningHigh, {{0, 0, 1}}},
        {46.0f, kStateAlarmHigh, {{1, 0, 1}}},
        {44.8f, kStateAlarmHigh, {}},
        {44.4f, kStateWarningHigh, {}},
        {39.6f, kStateWarningHigh, {}},
        {4.0f, kStateAlarmLow, {{2, 0, 0}, {1, 0, 0}}},  // straight across
        {39.0f, kStateNormal, {{2, 0, 0}}},
    };
    for (const Step& s : steps) {
        // Names the input value in a failure message, as every row fails on the same source lines.
        SCOPED_TRACE(s.value);
        Pass(ref, s.value);
        EXPECT_EQ(State(ref), s.state);
        EXPECT_EQ(NewEvents(), s.events);
    }
}

TEST_F(AlarmPassTest, AlarmLimitsOnlyHoldWithinTheHysteresis) {
    Analog(0, 0.0f, 50.0f, 5.0f, kOff, kOff, 45.0f);
    const CChannelRef ref(0, 0);
    RebuildChannelObjects(true);
    Pass(ref, 4.0f);
    EXPECT_EQ(State(ref), kStateAlarmLow);
    Pass(ref, 5.4f);
    EXPECT_EQ(State(ref), kStateAlarmLow);
    // Limit plus hysteresis exactly, 5 + 0.5: the release point itself already releases, unlike
    // the limit, which must be crossed to raise the alarm. The same holds for 45 - 0.5 below. Both
    // values are exact in binary, so rounding cannot blur the check.
    Pass(ref, 5.5f);
    EXPECT_EQ(State(ref), kStateNormal);
    Pass(ref, 45.4f);
    EXPECT_EQ(State(ref), kStateAlarmHigh);
    Pass(ref, 44.6f);
    EXPECT_EQ(State(ref), kStateAlarmHigh);
    Pass(ref, 44.5f);
    EXPECT_EQ(State(ref), kStateNormal);
}

TEST_F(AlarmPassTest, OnAndOffDelaysCountPasses) {
    InputConfig& c = Analog(0, 0.0f, 50.0f, kOff, 10.0f, kOff, kOff);
    // Bits 0 and 1 select the on-delay and bits 2 and 3 the off-delay, giving 1 + 8 = 9 here, on
    // top of the limit bits already set by Analog.
    c.delayCodes |= 1 | (2 << 2);      // on-delay code 1, off-delay code 2
    g_commonConfig.onDelays[1] = 3;
    g_commonConfig.delaySteps = 0x02;  // code 1 counts in 50-pass steps: 150 passes
    // Bit 2 of delaySteps is clear, so code 2 counts single passes: 4 passes, not 4 times 50.
    g_commonConfig.offDelays[2] = 4;
    const CChannelRef ref(0, 0);
    RebuildChannelObjects(true);

    int passes = 0;
    do {
        // The bound of 500 passes makes a delay that never ends fail the count check below instead
        // of hanging the test.
        Pass(ref, 5.0f);
        ++passes;
    } while (!GetInputObject(ref)->IsActive() && passes < 500);
    // Loaded in the first pass, due in the 150th pass after it.
    EXPECT_EQ(passes, 151);
    EXPECT_FALSE(GetInputObject(ref)->TestStatus(kStatusDelay));

    // A short return does not end the state; a long one ends it after 4.
    Pass(ref, 20.0f);
    // One pass at 20 starts the off-delay, and going back below the limit has to cancel it, which
    // the cleared kStatusDelay shows. If the count were kept, the next return would end too early
    // and the loop below would not take its full 5 passes.
    Pass(ref, 5.0f);
    EXPECT_EQ(State(ref), kStateWarningLow);
    EXPECT_FALSE(GetInputObject(ref)->TestStatus(kStatusDelay));
    passes = 0;
    do {
        Pass(ref, 20.0f);
        ++passes;
    } while (GetInputObject(ref)->IsActive() && passes < 50);
    // One pass loads the delay and 4 more run it down, the same pattern as 1 + 150 for the
    // on-delay.
    EXPECT_EQ(passes, 5);
    NewEvents();

    // A value that dips for less than the on-delay raises nothing.
    for (int i = 0; i < 100; ++i) Pass(ref, 5.0f);
    Pass(ref, 20.0f);
    // Both dips together make 200 passes, more than the 150 needed, so this would raise the
    // warning if the count survived the pass at 20.
    for (int i = 0; i < 100; ++i) Pass(ref, 5.0f);
    EXPECT_EQ(State(ref), kStateNormal);
    EXPECT_TRUE(NewEvents().empty());
}

TEST_F(AlarmPassTest, LatchingHoldsOnTheWarningLimitUntilSilenced) {
    // Runs the same sequence with and without an L limit. With it, the latched channel falls from
    // LL to L and is held there; without it there is no warning state to hold, so the channel
    // returns to normal despite the latch bit.
    for (bool withWarning : {true, false}) {
        SCOPED_TRACE(withWarning);
        InputConfig& c = Analog(0, 0.0f, 50.0f, 5.0f, withWarning ? 10.0f : kOff, kOff, kOff);
        c.flags |= 0x04;
        const CChannelRef ref(0, 0);
        RebuildChannelObjects(true);
        // Discards what the rebuild and the previous round left in the journal, so the lists below
        // hold this round's events only.
        NewEvents();
        Pass(ref, 4.0f);
        Pass(ref, 20.0f);
        Pass(ref, 20.0f);
        if (!withWarning) {
            EXPECT_EQ(State(ref), kStateNormal);
            EXPECT_EQ(NewEvents(), (std::vector<Event>{{1, 0, 0}, {2, 0, 0}}));
            continue;
        }
        EXPECT_EQ(State(ref), kStateWarningLow);
        EXPECT_EQ(NewEvents(), (std::vector<Event>{{1, 0, 0}}));
        // The first call acknowledges and the second silences; only then may the latch let go. The
        // release shows in the pass after the call, hence a pass before each check.
        AcknowledgeInputAlarms(340);
        Pass(ref, 20.0f);
        EXPECT_EQ(State(ref), kStateWarningLow);  // acknowledged is not silenced
        AcknowledgeInputAlarms(340);
        Pass(ref, 20.0f);
        EXPECT_EQ(State(ref), kStateNormal);
        EXPECT_EQ(NewEvents(), (std::vector<Event>{{2, 0, 0}}));
    }
}

TEST_F(AlarmPassTest, GeneralAcknowledgeFirstAcknowledgesThenSilences) {
    Analog(0, 0.0f, 50.0f, kOff, 10.0f, kOff, kOff);
    Analog(1, 0.0f, 50.0f, kOff, 10.0f, kOff, kOff);
    const CChannelRef a(0, 0), b(0, 1);
    RebuildChannelObjects(true);
    // Keeps b out of alarm for the first press, so that only a is acknowledged by it.
    StoreSimulatedValue(b, 20.0f);
    Pass(a, 5.0f);
    AcknowledgeInputAlarms(340);
    // The mask 0x06 covers the acknowledged and silenced bits together, so equality also proves
    // that the channel is not silenced yet.
    EXPECT_EQ(Status(a) & 0x06u, kStatusAcknowledged);
    // b's alarm begins between the two presses: the second one acknowledges
    // it and silences nothing.
    StoreSimulatedValue(b, 5.0f);
    Pass(a, 5.0f);
    // One alarm still unacknowledged keeps the whole press at the acknowledging stage. Channel a,
    // acknowledged already, must stay unsilenced, and both are silenced together only by the third
    // press.
    AcknowledgeInputAlarms(340);
    EXPECT_EQ(Status(a) & 0x06u, kStatusAcknowledged);
    EXPECT_EQ(Status(b) & 0x06u, kStatusAcknowledged);
    AcknowledgeInputAlarms(340);
    EXPECT_EQ(Status(a) & 0x06u, kStatusAcknowledged | kStatusSilenced);
    EXPECT_EQ(Status(b) & 0x06u, kStatusAcknowledged | kStatusSilenced);
}

TEST_F(AlarmPassTest, RelayIndicatorsAndSoundLevel) {
    InputConfig& c = Analog(0, 0.0f, 50.0f, 5.0f, 10.0f, kOff, kOff);
    // The relay number sits in the top two bits of flags, so 1 << 6 is relay 1 and 3 << 6 would be
    // relay 3.
    c.flags |= 1 << 6;  // relay 1: element 5
    Analog(1, 0.0f, 50.0f, kOff, 10.0f, kOff, kOff).flags |= 0x10 | (2 << 6);  // signalling off, relay 2
    const CChannelRef ref(0, 0), quiet(0, 1);
    RebuildChannelObjects(true);
    StoreSimulatedValue(quiet, 5.0f);
    const int element = kAlarmRelayElements[1];
    auto level = [] { return g_annunciator.GetSoundLevel(8); };

    Pass(ref, 20.0f);
    EXPECT_FALSE(g_ledPanel.IsOn(element));
    EXPECT_TRUE(GetInputObject(quiet)->IsActive());
    EXPECT_FALSE(g_ledPanel.IsOn(kAlarmRelayElements[2]));  // signalling off drives nothing
    EXPECT_EQ(level(), 0);

    Pass(ref, 8.0f);
    // Severity picks the pattern: a warning blinks with sound level 3, an alarm blinks fast with
    // level 4. The low four bits of the element hold these lamp modes.
    EXPECT_EQ(g_ledPanel.GetElement(element) & 0x0F, CIndicator::kOn | CIndicator::kBlink);
    EXPECT_EQ(level(), 3);
    Pass(ref, 4.0f);
    EXPECT_EQ(g_ledPanel.GetElement(element) & 0x0F, CIndicator::kOn | CIndicator::kFastBlink);
    EXPECT_EQ(level(), 4);
    // Acknowledging stops the sound but leaves the blinking; the second call below makes the lamp
    // steady. It goes out only when the alarm itself ends.
    AcknowledgeInputAlarms(340);
    Pass(ref, 4.0f);
    EXPECT_EQ(g_ledPanel.GetElement(element) & 0x0F, CIndicator::kOn | CIndicator::kFastBlink);
    EXPECT_EQ(level(), 0);
    AcknowledgeInputAlarms(340);
    Pass(ref, 4.0f);
    EXPECT_EQ(g_ledPanel.GetElement(element) & 0x0F, CIndicator::kOn);
    Pass(ref, 20.0f);
    EXPECT_FALSE(g_ledPanel.IsOn(element));
}

TEST_F(AlarmPassTest, FaultedChannelSoundsWithoutRelayAndClearsTheFaultBit) {
    InputConfig& c = Analog(0, 0.0f, 50.0f, kOff, 10.0f, kOff, kOff);
    c.flags |= 1 << 6;
    c.inputOptions = 0x04;
    const CChannelRef ref(0, 0);
    RebuildChannelObjects(true);
    Pass(ref, 5.0f);
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{0, 0, 0}}));
    // Above the range end of 50, so the channel faults. The fault replaces the active warning and
    // journals 8 alone, with no return event 2 for the warning.
    Pass(ref, 60.0f);
    EXPECT_EQ(State(ref), kStateFault);
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{8, 0, 0}}));
    EXPECT_FALSE(g_ledPanel.IsOn(kAlarmRelayElements[1]));
    EXPECT_EQ(g_annunciator.GetSoundLevel(8), 3);
    EXPECT_EQ(g_annunciator.GetActive(), CAnnunciator::kChannelFault);
    EXPECT_EQ(g_annunciator.GetSoundLevel(1), 4);
    // A fault outlasts the first good values, so enough passes are run for it to end. Its end
    // journals 9 and leads directly to normal, again without an event 2.
    for (int i = 0; i < 101; ++i) Pass(ref, 20.0f);
    EXPECT_EQ(State(ref), kStateNormal);
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{9, 0, 0}}));
    EXPECT_EQ(g_annunciator.GetActive(), 0u);
}

TEST_F(AlarmPassTest, DiscreteInputs) {
    Contact(0, 3);                        // alarm kind HH
    Contact(1, 1 | 0x80);                 // kind L, inverted
    Contact(2, 2 | 0x40).flags |= 0x04;   // kind H, runs the equipment, latching
    const CChannelRef hh(3, 0), inverted(3, 1), latched(3, 2);
    RebuildChannelObjects(true);
    EXPECT_EQ(State(inverted), kStateWarningLow);  // a normally closed contact open
    // The inverted contact is already active after the rebuild; drop earlier events so that the
    // list below starts with the value changes.
    NewEvents();

    StoreSimulatedValue(hh, 1.0f);
    StoreSimulatedValue(inverted, 1.0f);
    StoreSimulatedValue(latched, 1.0f);
    Pass();
    EXPECT_EQ(Status(hh) & 0xFFu, 0xD8u);
    EXPECT_EQ(State(hh), kStateAlarmHigh);
    EXPECT_EQ(State(inverted), kStateNormal);
    EXPECT_EQ(State(latched), kStateWarningHigh);
    EXPECT_TRUE(TestBit(g_runStatus, 0));
    // Events follow channel order, and channel n of group 3 has flat number 48 + n. HH journals as
    // an alarm, code 1, H as a warning, code 0, and the inverted contact returns to normal with
    // code 2.
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{1, 48, 1}, {2, 49, 0}, {0, 50, 1}}));

    StoreSimulatedValue(latched, 0.0f);
    Pass();
    EXPECT_EQ(State(latched), kStateWarningHigh);
    // Two calls without a pass between them are enough: the first acknowledges, the second
    // silences, and the next pass releases the latch.
    AcknowledgeInputAlarms(340);
    AcknowledgeInputAlarms(340);
    Pass();
    EXPECT_EQ(State(latched), kStateNormal);
    EXPECT_FALSE(TestBit(g_runStatus, 0));
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{2, 50, 0}}));
}

TEST_F(AlarmPassTest, AcknowledgeKeyHoldsItsGroup) {
    Contact(4, 0x04 | (5 << 3));  // acknowledge key of group 5
    Contact(3, 3).flags |= 3 << 6;  // an alarm on relay 3
    const CChannelRef key(3, 4), alarm(3, 3);
    RebuildChannelObjects(true);
    StoreSimulatedValue(alarm, 1.0f);
    AlarmGroup& group = g_alarmGroups[5];

    // Held for 3 s: nothing.
    for (int i = 0; i < 30; ++i) Pass(key, 1.0f);
    Pass(key, 0.0f);
    EXPECT_EQ(group.GetFlags(), 0);
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{1, 51, 1}, {0, 52, 0}}));
    EXPECT_EQ(Status(key) & 0x26u, 0u);  // released: status back to the raw bit

    // Held for 5 s: the group is acknowledged once.
    for (int i = 0; i < 70; ++i) Pass(key, 1.0f);
    EXPECT_EQ(group.GetFlags(), AlarmGroup::kAcknowledged);
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{0, 52, 0}, {14, 0, 5}}));
    // The key itself never drives a relay or sound.
    EXPECT_EQ(Status(key) & 0xE6u, 0xE6u);
    EXPECT_EQ(g_ledPanel.GetElement(kAlarmRelayElements[3]) & 0x0F, CIndicator::kOn | CIndicator::kFastBlink);

    // Later presses step 0x02 -> 0x06 -> 0 -> a new hold.
    const uint8_t expected[] = {0x06, 0x00, AlarmGroup::kHoldRunning};
    for (uint8_t flags : expected) {
        // A step needs a new press, so the key must be seen released for one pass first.
        Pass(key, 0.0f);
        Pass(key, 1.0f);
        EXPECT_EQ(group.GetFlags(), flags);
    }
    // The last step left a hold running; a rebuild has to clear the group flags even when called
    // with false.
    RebuildChannelObjects(false);
    EXPECT_EQ(group.GetFlags(), 0);
}

TEST_F(AlarmPassTest, FrontKeysStandInForContacts) {
    Contact(7, 0);
    Contact(6, 0);
    Contact(5, 0x80);  // inverted: the key writes 0
    g_discreteConfigs[7].delayCodes = 1;
    g_commonConfig.onDelays[1] = 2;
    // Each key has a pair of bits, starting at bit 0 for key 13, bit 2 for key 14 and bit 4 for
    // key 15.
    g_commonConfig.keyFlags = 0x01 | 0x02 | 0x04 | 0x10;  // 13 latching, 14 following, 15 not an input
    const CChannelRef k13(3, 7), k14(3, 6), k15(3, 5);
    RebuildChannelObjects(true);
    auto press = [](int code) {
        // The scan word is active low with key code n on bit n - 1: code 13 clears bit 12 and
        // gives 0xEFFF. Each scan replaces the whole word, so pressing 14 also lets go of 13. The
        // loop empties the key queue, leaving no key codes for later.
        g_keypad.Scan(static_cast<uint16_t>(~(1u << (code - 1))));
        while (g_keypad.GetKey(255) != 0) {
        }
    };
    auto release = [] { g_keypad.Scan(0xFFFF); };

    press(13);
    press(14);
    release();
    Pass();
    EXPECT_TRUE(GetInputObject(k13)->GetRawState());
    EXPECT_FALSE(GetInputObject(k14)->GetRawState());  // released before the pass
    EXPECT_FALSE(GetInputObject(k13)->IsActive());      // on-delay of 2
    // The first pass loaded the delay of 2, so two more make the channel active.
    Pass();
    Pass();
    EXPECT_TRUE(GetInputObject(k13)->IsActive());
    // The toggle going off writes nothing: the raw state stays.
    press(13);
    release();
    Pass();
    EXPECT_TRUE(GetInputObject(k13)->GetRawState());

    press(14);
    Pass();
    EXPECT_TRUE(GetInputObject(k14)->IsActive());
    release();

    // Key 15 needs both its bits.
    StoreSimulatedValue(k15, 1.0f);
    press(15);
    Pass();
    EXPECT_TRUE(GetInputObject(k15)->GetRawState());
    // Takes effect without a rebuild, while key 15 is still held from the press above.
    g_commonConfig.keyFlags |= 0x20;
    Pass();
    EXPECT_FALSE(GetInputObject(k15)->GetRawState());
    release();
}

TEST_F(AlarmPassTest, NetworkStatesFollowTheirCodes) {
    g_externConfigs[3].source = 1;
    g_externConfigs[3].flags = 1 << 1;
    const CChannelRef ref(16, 3);
    const uint16_t flat = 215;
    RebuildChannelObjects(true);
    CAbstractInput* o = GetInputObject(ref);
    o->SetStateFromCode(kStateAlarmLow, ref);
    Pass();
    EXPECT_EQ(State(ref), kStateAlarmLow);
    // The state changes inside the call, without a pass. Easing from alarm to warning on the same
    // side journals nothing, so only the event 1 of the first code is expected.
    o->SetStateFromCode(kStateWarningLow, ref);
    EXPECT_EQ(State(ref), kStateWarningLow);
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{1, flat, 0}}));
    o->SetStateFromCode(kStateFault, ref);
    // Repeating the code must not journal a second fault; the list at the end expects a single 8.
    o->SetStateFromCode(kStateFault, ref);
    Pass();
    EXPECT_EQ(g_annunciator.GetActive(), CAnnunciator::kChannelFault);
    o->SetStateFromCode(kStateNormal, ref);
    EXPECT_EQ(o->GetStatusFlags(), 0u);
    Pass();
    EXPECT_EQ(g_annunciator.GetActive(), 0u);
    o->SetStateFromCode(kStateAlarmHigh, ref);
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{8, flat, 0}, {9, flat, 0}, {1, flat, 1}}));
    EXPECT_EQ(State(ref), kStateAlarmHigh);
}

// A code that ends a fault is taken in the same call (journal 9, then the
// new state); a channel switched off ignores codes.
TEST_F(AlarmPassTest, NetworkCodeAfterAFaultAndWhenOff) {
    g_externConfigs[5].source = 2;
    g_externConfigs[5].flags = 2 << 1;  // status signal
    const CChannelRef ref(16, 5);
    const uint16_t flat = 217;
    RebuildChannelObjects(true);
    CAbstractInput* o = GetInputObject(ref);
    o->SetStateFromCode(kStateFault, ref);
    o->SetStateFromCode(kStateStatusSignal, ref);  // an alarm code on the high side
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{8, flat, 0}, {9, flat, 0}, {1, flat, 1}}));
    EXPECT_EQ(State(ref), kStateStatusSignal);
    // The source is read from the record when a code arrives, so no rebuild is needed. The next
    // code then only resets the flags to the unused state, and the active alarm ends without an
    // event.
    g_externConfigs[5].source = 0;
    o->SetStateFromCode(kStateAlarmLow, ref);
    EXPECT_EQ(o->GetStatusFlags(), static_cast<uint32_t>(kStatusNotInUse | kStatusNoValue));
    EXPECT_TRUE(NewEvents().empty());
}

TEST_F(AlarmPassTest, ConfigurationModeAndNoJournal) {
    Analog(0, 0.0f, 50.0f, kOff, 10.0f, kOff, kOff);
    Analog(1, 0.0f, 50.0f, kOff, 10.0f, kOff, kOff).flags |= 0x01;  // no journal
    const CChannelRef a(0, 0), b(0, 1);
    RebuildChannelObjects(true);
    SetFlagBit(g_runStatus, 3);
    StoreSimulatedValue(b, 5.0f);
    Pass(a, 5.0f);
    EXPECT_EQ(State(a), kStateNormal);  // frozen while the settings are edited
    ClearByteBit(g_runStatus, 3);
    // The values stored during the freeze are given again, so the first pass after it has fresh
    // input on both channels.
    StoreSimulatedValue(b, 5.0f);
    Pass(a, 5.0f);
    EXPECT_EQ(State(a), kStateWarningLow);
    EXPECT_EQ(State(b), kStateWarningLow);
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{0, 0, 0}}));
    EXPECT_EQ(GetAlarmEventAge(a), 0);
    // Channel b is in the same warning as a but keeps no journal, so it has no event to take an
    // age from and reports 0xFFFF.
    EXPECT_EQ(GetAlarmEventAge(b), 0xFFFF);
}

TEST_F(AlarmPassTest, OperatingTimeCountsWhileTheEquipmentRuns) {
    Contact(0, 0x40);
    const CChannelRef ref(3, 0);
    RebuildChannelObjects(true);
    // The pass counter may hold passes of earlier runs: step once first.
    const uint32_t start = g_runningTime;
    int passes = 0;
    // The cap of 4000 passes lies above the 3601 allowed, so a counter that never steps fails the
    // assertion instead of looping forever.
    while (g_runningTime == start && passes < 4000) {
        Pass(ref, 1.0f);
        ++passes;
    }
    ASSERT_LE(passes, 3601);
    const uint32_t next = g_runningTime;
    // Measured from a step, 3600 passes change nothing and the next one counts, so the counter
    // moves once per 3601 running passes.
    for (int i = 0; i < 3600; ++i) Pass(ref, 1.0f);
    EXPECT_EQ(g_runningTime, next);
    Pass(ref, 1.0f);
    EXPECT_EQ(g_runningTime, next + 1);
    // Longer than a full counting period, so a counter that still ran with the equipment off would
    // show here.
    for (int i = 0; i < 4000; ++i) Pass(ref, 0.0f);
    EXPECT_EQ(g_runningTime, next + 1);
    EXPECT_FALSE(TestBit(g_runStatus, 0));
}

}  // namespace
