#include "core/event_timers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/annunciator.h"
#include "core/clocks.h"
#include "core/config_image.h"
#include "core/date_time.h"
#include "core/indicators.h"
#include "core/input_channels.h"
#include "core/status_bytes.h"
#include "tests/support/controller_state.h"
#include "tests/support/demo_device.h"
#include "tests/support/test_clock_guard.h"

namespace {

constexpr int kAnalog = 0;         // group 0 channel 0, an analog input
constexpr int kUnconfigured = 16;  // group 1 channel 0: no module, no analog object
constexpr int kContact = 48;       // group 3 channel 0, a discrete input
constexpr int kOutput7 = 347;

class EventTimersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearConfigRecords();
        g_clockStatus |= 1;
        g_now.Set(2026, 4, 7, 12, 30, 15, 0, false);

        g_hardwareConfig.boardCodes[0] = 15;  // group 0: current inputs
        InputConfig& analog = g_inputConfigs[kAnalog];
        analog.flags = 0x20;
        analog.spanCorrection = analog.zeroCorrection = 99;
        analog.rangeHigh = 100.0f;
        g_discreteConfigs[0].flags = 0x20;
        RebuildChannelObjects(true);
    }

    // Timer 0 on object, started at an event's beginning (or end).
    static EventTimerConfig& Configure(int object, int mode, int duration, bool onBegin = true, int code = 0,
                                       bool longUnit = false, unsigned k = 0) {
        EventTimerConfig& c = g_eventTimerConfigs[k];
        c.flags = static_cast<uint8_t>(0x80 | mode | (code << 2) | (onBegin ? 0x10 : 0) | (longUnit ? 0x40 : 0));
        c.object = static_cast<uint16_t>(object);
        c.duration = static_cast<uint8_t>(duration);
        return c;
    }

    // One scan pass as far as the timers see it: the tick, then the events
    // of the alarm and output passes, then the output pass reads the timer's
    // output and takes what it saw. Returns what the output pass saw.
    static bool Pass(const std::vector<std::pair<int, bool>>& events = {}, int code = 4, int k = 0) {
        TickEventTimers();
        for (const auto& [object, begins] : events) TimersOnEvent(object, begins, code);
        const bool seen = IsEventTimerActive(k);
        TakeEventTimerOutputs();
        return seen;
    }

    // The passes 0..count-1 (the event comes in pass 0) in which the output
    // pass saw timer 0 on, as a string of '1' and '.'.
    static std::string Trace(int count, int object, int code = 4, int oppositeAt = -1, bool begins = true) {
        std::string out;
        for (int p = 0; p < count; ++p) {
            std::vector<std::pair<int, bool>> events;
            if (p == 0) events.push_back({object, begins});
            if (p == oppositeAt) events.push_back({object, !begins});
            out += Pass(events, code) ? '1' : '.';
        }
        return out;
    }

    TestClockGuard clock_{{2026, 4, 7, 12, 30, 15, 0}};
};

TEST_F(EventTimersTest, ModesAndDurationsCountedInPasses) {
    struct Case {
        int mode, duration;
        bool longUnit;
        int oppositeAt;  // pass of the opposite event, -1 none
        const char* trace;
    } cases[] = {
        // A timer acts at the (N + 1)-th tick after its start.
        {0, 5, false, -1, "......1......"},   // one output pass, the sixth after the event
        {1, 5, false, -1, "......1111111"},   // held
        {2, 5, false, -1, "111111......."},   // on at the event, off at the sixth tick
        {3, 5, false, -1, "111111......."},
        {2, 0, false, -1, "1............"},   // on at the event, off at the next tick
        {0, 0, false, -1, ".1..........."},
        {1, 0, false, -1, ".111111111111"},
        // The opposite event ends every mode but 3.
        {2, 5, false, 3, "111.........."},
        {3, 5, false, 3, "111111......."},
        {1, 5, false, 9, "......111...."},
        {1, 5, false, 3, "............."},  // reset before it came on
        {0, 5, false, 3, "............."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " duration " << c.duration << " opposite "
                                        << c.oppositeAt);
        g_eventTimers[0] = EventTimer{};
        Configure(kContact, c.mode, c.duration);
        EXPECT_EQ(Trace(13, kContact, 4, c.oppositeAt), c.trace);
    }
}

TEST_F(EventTimersTest, LongUnitCountsFiftyPassesPerUnit) {
    Configure(kContact, 2, 2, true, 0, true);
    std::string trace = Trace(102, kContact);
    EXPECT_EQ(trace.find('.'), 101u);  // count-down 100, off at the 101st tick
    EXPECT_EQ(g_eventTimers[0].GetFlags(), 0);
}

TEST_F(EventTimersTest, EventCodesAndPolarity) {
    struct Case {
        const char* what;
        int object, timerCode, eventCode;
        bool onBegin, eventBegins, starts;
    } cases[] = {
        {"analog high alarm against a high-outer timer", kAnalog, 3, 2, true, true, false},
        {"analog high-outer alarm", kAnalog, 3, 3, true, true, true},
        {"analog low alarm, timer on low", kAnalog, 1, 1, true, true, true},
        {"discrete channel, any code", kContact, 3, 4, true, true, true},
        {"code 4 from an analog channel", kAnalog, 0, 4, true, true, true},
        {"channel without an analog object", kUnconfigured, 3, 2, true, true, true},
        {"output", kOutput7, 2, 0, true, true, true},
        {"network channel", 250, 1, 3, true, true, true},
        {"end event, timer on the beginning", kContact, 0, 4, true, false, false},
        {"end event, timer on the end", kContact, 0, 4, false, false, true},
        {"begin event, timer on the end", kAnalog, 2, 2, false, true, false},
        {"analog end with the wrong code", kAnalog, 2, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_eventTimers[0] = EventTimer{};
        Configure(c.object, 1, 3, c.onBegin, c.timerCode);
        TimersOnEvent(c.object, c.eventBegins, c.eventCode);
        EXPECT_EQ(g_eventTimers[0].IsRunning(), c.starts);
        if (c.starts) {
            EXPECT_EQ(g_eventTimers[0].GetCountdown(), 3);
        }
    }
}

TEST_F(EventTimersTest, OutputSwitchingStartsTimersWatchingIt) {
    Configure(kOutput7, 2, 4, true, 0, false, 0);
    Configure(kOutput7, 2, 4, false, 0, false, 1);
    TimersOnEvent(kOutput7, true, 4);  // the output switches on
    EXPECT_TRUE(IsEventTimerActive(0));
    EXPECT_FALSE(IsEventTimerActive(1));
    TimersOnEvent(kOutput7, false, 4);  // and off
    EXPECT_FALSE(IsEventTimerActive(0));
    EXPECT_TRUE(IsEventTimerActive(1));
}

TEST_F(EventTimersTest, OtherObjectsLeaveATimerAlone) {
    Configure(kContact, 2, 10);
    TimersOnEvent(kContact, true, 4);
    TimersOnEvent(kContact + 1, false, 4);
    TimersOnEvent(-1, false, 4);
    EXPECT_TRUE(g_eventTimers[0].IsRunning());
    EXPECT_TRUE(IsEventTimerActive(0));
}

TEST_F(EventTimersTest, AnyEventResetsADisabledTimer) {
    Configure(kContact, 1, 0);
    TimersOnEvent(kContact, true, 4);
    Pass();
    ASSERT_TRUE(IsEventTimerActive(0));
    g_eventTimerConfigs[0].flags &= 0x7F;
    g_runStatus = 0;
    TimersOnEvent(kOutput7, true, 4);  // an event of any object
    EXPECT_EQ(g_eventTimers[0].GetFlags(), 0);
    EXPECT_TRUE(g_runStatus & 0x10);  // the outputs are evaluated again
}

TEST_F(EventTimersTest, ConfigurationApplyEventOnTimersWithoutObject) {
    Configure(0xFFFF, 2, 5, false, 0, false, 0);  // starts at an event's end
    Configure(0xFFFF, 1, 5, true, 0, false, 1);   // starts at a beginning: reset
    Configure(0xFFFF, 3, 5, true, 0, false, 2);   // mode 3 ignores the opposite event
    g_eventTimers[1].Start(g_eventTimerConfigs[1]);
    g_eventTimers[2].Start(g_eventTimerConfigs[2]);
    TimersOnEvent(-1, false, 4);
    EXPECT_TRUE(IsEventTimerActive(0));
    EXPECT_EQ(g_eventTimers[1].GetFlags(), 0);
    EXPECT_TRUE(g_eventTimers[2].IsRunning());
    // A timer on channel 0 is not one without an object.
    Configure(0, 2, 5, false, 0, false, 3);
    TimersOnEvent(-1, false, 4);
    EXPECT_FALSE(g_eventTimers[3].IsRunning());
}

TEST_F(EventTimersTest, RestartWhileOnKeepsTheOutputAndReloads) {
    Configure(kContact, 1, 2);
    EXPECT_EQ(Trace(4, kContact), "...1");
    TimersOnEvent(kContact, true, 4);  // again, while held on
    EXPECT_TRUE(IsEventTimerActive(0));
    EXPECT_TRUE(g_eventTimers[0].IsRunning());
    EXPECT_EQ(g_eventTimers[0].GetCountdown(), 2);
    std::string trace;
    for (int p = 0; p < 4; ++p) trace += Pass() ? '1' : '.';
    EXPECT_EQ(trace, "1111");
    EXPECT_FALSE(g_eventTimers[0].IsRunning());
}

TEST_F(EventTimersTest, StartedModeIsReplacedAndGovernsThePulse) {
    Configure(kContact, 1, 3);
    TimersOnEvent(kContact, true, 4);
    EXPECT_EQ(g_eventTimers[0].GetStartedMode(), 1);
    // The configuration changes to a pulse and the event comes again.
    Configure(kContact, 0, 1);
    TimersOnEvent(kContact, true, 4);
    EXPECT_EQ(g_eventTimers[0].GetFlags() & EventTimer::kModeBits, 0x08);
    EXPECT_EQ(g_eventTimers[0].GetStartedMode(), 0);
    // Started as a pulse, it stays one when the configuration changes again.
    Configure(kContact, 1, 1);
    EXPECT_EQ(Pass(), false);
    EXPECT_EQ(Pass(), true);
    EXPECT_EQ(g_eventTimers[0].GetFlags(), 0);
    EXPECT_EQ(g_eventTimers[0].GetStartedMode(), 3);  // no mode bit reads as 3
}

TEST_F(EventTimersTest, OutputTimeAndReevaluationRequest) {
    Configure(kContact, 0, 1);
    TimersOnEvent(kContact, true, 4);
    g_now.Set(2026, 4, 7, 12, 30, 16, 0, false);
    TickEventTimers();
    g_runStatus = 0;
    TickEventTimers();  // comes on
    EXPECT_TRUE(g_runStatus & 0x10);
    EXPECT_TRUE(IsEventTimerNew(0));
    const PackedTime on = GetEventTimerOutputTime(0);
    EXPECT_EQ(std::memcmp(&on, &g_eventTimers[0].GetOutputTime(), sizeof on), 0);
    CDateTime back;
    back.Unpack(on, true);
    EXPECT_EQ(back.GetSecond(), 16);
    g_runStatus = 0;
    TakeEventTimerOutputs();
    EXPECT_TRUE(g_runStatus & 0x10);
    EXPECT_FALSE(IsEventTimerActive(0));
    // Nothing new: nothing taken, no request.
    g_runStatus = 0;
    TakeEventTimerOutputs();
    EXPECT_FALSE(g_runStatus & 0x10);

    // Without a valid clock the time is left unset.
    g_clockStatus &= ~1u;
    Configure(kContact, 2, 1);
    TimersOnEvent(kContact, true, 4);
    EXPECT_FALSE(GetEventTimerOutputTime(0).IsSet());
}

TEST_F(EventTimersTest, QueriesOutsideTheTimersAreFalse) {
    for (EventTimer& t : g_eventTimers) t.Start(Configure(kContact, 2, 1));
    EXPECT_FALSE(IsEventTimerActive(-1));
    EXPECT_FALSE(IsEventTimerActive(10));
    EXPECT_FALSE(IsEventTimerNew(10));
    EXPECT_FALSE(GetEventTimerOutputTime(10).IsSet());
    EXPECT_TRUE(IsEventTimerActive(9));
}

}  // namespace

namespace {

// The built-in image's timer 1 (object 475) runs for 10 s from the high
// alarm of "Темп 202" (group 1 channel 1, flat 17, high limit 42).
class DemoTimersTest : public DemoDeviceTest {
protected:
    void Pass(float value) { Drive(CChannelRef(1, 1), value); }
};

TEST_F(DemoTimersTest, HighAlarmRunsTheTimerForTenSeconds) {
    for (int i = 0; i < 5; ++i) Pass(30.0f);
    EXPECT_FALSE(IsEventTimerActive(0));
    Pass(43.0f);  // the alarm begins in this pass
    EXPECT_TRUE(IsEventTimerActive(0));
    for (int i = 0; i < 100; ++i) Pass(43.0f);
    EXPECT_TRUE(IsEventTimerActive(0));
    Pass(43.0f);  // the 101st tick after the start
    EXPECT_FALSE(IsEventTimerActive(0));
    EXPECT_FALSE(IsEventTimerActive(1));
}

}  // namespace
