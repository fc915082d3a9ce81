/*
 * Drives the output pass one pass at a time and checks which outputs come on, what their relays do
 * and what is journalled. A fixture writes output, timer and journal records straight into the
 * global configuration, sets channel states on the channel objects, and then runs delay ticking,
 * evaluation and relay update in that order. Most expectations depend on what one pass leaves for
 * the next: state bits, logic results, delay counts and journal records. A second fixture runs the
 * built-in configuration through analog values and the whole scan cycle.
 */
#include "core/output_pass.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "core/alarm_groups.h"
#include "core/annunciator.h"
#include "core/clocks.h"
#include "core/config_image.h"
#include "core/event_journal.h"
#include "core/event_timers.h"
#include "core/journal_events.h"
#include "core/input_channels.h"
#include "core/outputs.h"
#include "tests/support/controller_state.h"
#include "tests/support/demo_device.h"
#include "tests/support/journal_cursor.h"
#include "tests/support/test_clock_guard.h"

namespace {

constexpr uint32_t kActive = kStatusActive;
// The low side has no bit of its own: an active analog channel without kStatusHigh is low. That is
// why kLow equals kActive, which on a discrete channel just means active.
constexpr uint32_t kLow = kStatusActive;
constexpr uint32_t kLowLow = kStatusActive | kStatusOuter;
constexpr uint32_t kHigh = kStatusActive | kStatusHigh;
constexpr uint32_t kHighHigh = kStatusActive | kStatusHigh | kStatusOuter;
constexpr uint32_t kFault = kStatusActive | kStatusSensorFault;

constexpr unsigned kOut = 20;  // the output under test

using Event = JournalEvent;

// A mask bit: a source and the bit within its position (0 LL or active,
// 1 L, 2 H, 3 HH).
struct Bit {
    int object;
    // Stays 0 for discrete channels, outputs and timers, which are written as {48} or {340 + 21}.
    // Analog channels use 0 to 3 to pick the alarm side.
    int offset = 0;
};

// Channels 0 and 1 (group 0, current inputs) and discrete channels 48-51
// configured; their states are set on the objects directly, and the output
// pass runs on them alone, as the scan cycle runs it.
class OutputPassTest : public ::testing::Test {
protected:
    // The order matters. The records are cleared before they are filled, the channel objects are
    // rebuilt before their states are set, and the journal is emptied last so that a test starts
    // with no records in it.
    void SetUp() override {
        ClearConfigRecords();
        g_clockStatus |= 1u;
        g_now.Set(2026, 2, 2, 9, 0, 0, 0, true);
        g_hardwareConfig.boardCodes[0] = 15;
        for (unsigned n = 0; n < 2; ++n) {
            InputConfig& c = g_inputConfigs[n];
            c.flags = 0x20;
            c.spanCorrection = c.zeroCorrection = 99;
            c.rangeHigh = 100.0f;
        }
        // Entry n here is flat channel 48 + n, so the four records make channels 48 to 51 usable.
        for (unsigned n = 0; n < 4; ++n) g_discreteConfigs[n].flags = 0x20;
        RebuildChannelObjects(true);
        ClearInputs();
        RebuildOutputs(true);
        ClearJournal();
    }

    static CAbstractInput* Input(int flat) { return GetInputObject(CChannelRef::FromFlatIndex(flat)); }
    static void SetInput(int flat, uint32_t status) { Input(flat)->SetStatusFlags(status); }
    // Covers the six configured channels and no others. An evaluated channel such as 188 keeps its
    // state through this call, which a later test relies on.
    static void ClearInputs() {
        for (int flat : {0, 1, 48, 49, 50, 51}) SetInput(flat, 0);
    }
    // Gives the complete input state, not a change to it: a channel left out of the list goes back
    // to 0. To keep a channel active across two steps, list it in both.
    static void SetInputs(const std::vector<std::pair<int, uint32_t>>& inputs) {
        ClearInputs();
        for (const auto& [flat, status] : inputs) SetInput(flat, status);
    }

    // Starts from a blank record, so masks and logic entries of an earlier case are gone. Option
    // 0x02 puts the output in use; with options at 0 the pass clears it. The returned reference is
    // the live global record, so later edits through it act on the configuration itself.
    static OutputConfig& Configure(unsigned n, uint8_t type) {
        OutputConfig& c = g_outputConfigs[n];
        c = OutputConfig{};
        c.typeBits = type;
        c.options = 0x02;
        return c;
    }
    // Keeps the type in the low three bits and packs the off kind into bits 4-5 and the on kind
    // into bits 6-7. Type 2 with on kind 3 and off kind 0 gives 0x02 | 0xC0 = 0xC2.
    static void SetMaskKinds(OutputConfig& c, unsigned on, unsigned off) {
        c.typeBits = static_cast<uint8_t>((c.typeBits & 0x07) | (off << 4) | (on << 6));
    }
    // Adds bits and clears none, so a mask must start out empty. Channel 0 begins at bit 0 and
    // channel 1 at bit 4, so {0, 2} is bit 2, the high side of channel 0.
    static void Fill(EventMask& m, const std::vector<Bit>& bits) {
        for (const Bit& b : bits) m.Set(static_cast<unsigned>(GetChannelMaskBit(b.object) + b.offset));
    }
    // An output on when channel `flat` is active, kind 0 on both masks.
    static OutputConfig& OnChannel(unsigned n, uint8_t type, int flat) {
        OutputConfig& c = Configure(n, type);
        // Kind 0 needs a set source in both masks, and an empty mask counts as false. With the
        // second mask left empty the output would never come on, so both name the same channel.
        Fill(c.onMasks[0], {{flat}});
        Fill(c.onMasks[1], {{flat}});
        return c;
    }
    // The operation byte holds the function in its low bits (0 OR, 1 AND, 2 XOR, 3 set/reset),
    // with 0x40 inverting operand A and 0x80 inverting B. An operand is the object number plus
    // one, which leaves 0 for no operand.
    static void Entry(OutputConfig& c, bool offTable, unsigned i, uint8_t op, uint16_t a, uint16_t b) {
        LogicEntry e{};
        e.operation = op;
        e.operandA = a;
        e.operandB = b;
        c.SetLogicEntry(offTable, i, e);
    }

    // Ticking comes before evaluation, so a delay loaded in one pass loses its first count in the
    // next. Relays are set by UpdateOutputs, so a test that calls RunOutputPass alone sees new
    // states but not yet the new relays. 135 covers the full range of outputs.
    static void Pass() {
        TickOutputDelays(135);
        RunOutputPass(135);
        UpdateOutputs();
    }
    static COutput& Out(unsigned n = kOut) { return *GetOutput(n); }

    // Journal events since the last call, oldest first.
    std::vector<Event> NewEvents() { return journal_.NewEvents(); }

    TestClockGuard clock_;
    JournalCursor journal_;
};

TEST_F(OutputPassTest, StateBitmapHoldsTheAlarmSidesOfEverySource) {
    // Five sources are active, but two of them must leave no bit: channel 49 is faulted and
    // channel 50 is excluded from the outputs just below.
    SetInputs({{0, kHighHigh}, {1, kLowLow}, {48, kActive}, {49, kActive | kStatusSensorFault}, {50, kActive}});
    Input(50)->SetExcludedFromOutputs(true);
    OnChannel(kOut, OutputConfig::kSignal, 48);
    RebuildOutputs(false);
    Pass();

    // Collects the whole bitmap instead of testing the expected bits, so a bit set by mistake
    // fails the comparison too.
    std::vector<unsigned> set;
    for (unsigned b = 0; b < EventMask::kBitCount; ++b)
        if (GetOutputStateBits().Test(b)) set.push_back(b);
    // Channel 0 H and HH, channel 1 L and LL, channel 48; output 20 came on
    // in this pass, so its bit appears in the next one.
    EXPECT_EQ(set, (std::vector<unsigned>{2, 3, 4, 5, 96}));
    // Output states are gathered at the start of a pass, before the outputs are evaluated. The
    // switch-on of the previous pass therefore shows up now, at 944 + 20 = 964, in both the state
    // and the new event bitmap.
    Pass();
    EXPECT_TRUE(GetOutputStateBits().Test(944 + kOut));
    EXPECT_TRUE(GetNewEventBits().Test(944 + kOut));
    Pass();
    EXPECT_FALSE(GetNewEventBits().Test(944 + kOut));  // taken once
    Input(50)->SetExcludedFromOutputs(false);
}

// The pass moves the onset flag from the channel into the new event bitmap and clears it on the
// channel. Bit 2, the high side of channel 0, is thus new for one pass, while the state bit stays
// as long as the alarm does.
TEST_F(OutputPassTest, NewAlarmsOfInputsAreTakenOnce) {
    SetInputs({{0, kHigh | kStatusOnset}});
    Pass();
    EXPECT_TRUE(GetNewEventBits().Test(2));
    EXPECT_FALSE(Input(0)->TestStatus(kStatusOnset));
    Pass();
    EXPECT_FALSE(GetNewEventBits().Test(2));
    EXPECT_TRUE(GetOutputStateBits().Test(2));
}

struct MaskCase {
    const char* name;
    uint8_t type;
    // The kind of the on-condition; the off kind stays 0 in these cases.
    unsigned kind;
    std::vector<Bit> mask1, mask2;
    std::vector<std::pair<int, uint32_t>> inputs;
    bool on;
};

TEST_F(OutputPassTest, MaskConditions) {
    g_commonConfig.controlFlags = 0x01;  // blocking outputs allowed
    // Kind 0 is any of mask 1 and any of mask 2, kind 1 is all of either mask, and kind 2 is any
    // of mask 1 and all of mask 2. Kind 3 depends on the type: a signal takes any of either mask,
    // a blocking output comes on with any of mask 1, and type 5 with all of mask 2 but not with
    // part of it. The inversion of type 3 does not turn an empty mask into a true one.
    const MaskCase cases[] = {
        {"any and any, one", 0, 0, {{48}}, {{49}}, {{48, kActive}}, false},
        {"any and any, both", 0, 0, {{48}}, {{49}}, {{48, kActive}, {49, kActive}}, true},
        {"an empty mask is false", 0, 0, {{48}}, {}, {{48, kActive}}, false},
        {"enable output inverts", 3, 0, {{48}}, {{48}}, {}, true},
        {"enable output, source on", 3, 0, {{48}}, {{48}}, {{48, kActive}}, false},
        {"enable output, empty mask", 3, 0, {{48}}, {}, {}, false},
        {"type 5 does not invert", 5, 0, {{48}}, {{48}}, {{48, kActive}}, true},
        {"all of 1, not all", 0, 1, {{48}, {49}}, {{50}}, {{48, kActive}}, false},
        {"all of 1", 0, 1, {{48}, {49}}, {{50}}, {{48, kActive}, {49, kActive}}, true},
        {"else all of 2", 0, 1, {{48}, {49}}, {{50}}, {{50, kActive}}, true},
        {"any and all, not all", 0, 2, {{48}, {49}}, {{50}, {51}}, {{48, kActive}, {50, kActive}}, false},
        {"any and all", 0, 2, {{48}, {49}}, {{50}, {51}}, {{49, kActive}, {50, kActive}, {51, kActive}}, true},
        {"signal: else any of 2", 0, 3, {{48}}, {{49}, {50}}, {{50, kActive}}, true},
        {"others: else all of 2", 5, 3, {{48}}, {{49}, {50}}, {{50, kActive}}, false},
        {"others: all of 2", 5, 3, {{48}}, {{49}, {50}}, {{49, kActive}, {50, kActive}}, true},
        {"blocking: any of 1", 2, 3, {{48}}, {{49}}, {{48, kActive}}, true},
        {"high side", 0, 0, {{0, 2}}, {{0, 2}}, {{0, kHigh}}, true},
        {"high alarm has the high bit", 0, 0, {{0, 2}}, {{0, 2}}, {{0, kHighHigh}}, true},
        {"low side is not high", 0, 0, {{0, 2}}, {{0, 2}}, {{0, kLow}}, false},
        {"outer low", 0, 0, {{0, 0}}, {{0, 0}}, {{0, kLowLow}}, true},
        {"low warning is not outer", 0, 0, {{0, 0}}, {{0, 0}}, {{0, kLow}}, false},
        {"high warning is not outer", 0, 0, {{0, 3}}, {{0, 3}}, {{0, kHigh}}, false},
        {"a faulted channel gives nothing", 0, 0, {{0, 2}}, {{0, 2}}, {{0, kHigh | kStatusSensorFault}}, false},
        {"inactive gives nothing", 0, 0, {{0, 2}}, {{0, 2}}, {{0, kStatusHigh}}, false},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is reset for each case because Fill only adds bits; otherwise the sources of
        // the previous case would still count.
        OutputConfig& config = Configure(kOut, c.type);
        SetMaskKinds(config, c.kind, 0);
        Fill(config.onMasks[0], c.mask1);
        Fill(config.onMasks[1], c.mask2);
        RebuildOutputs(true);
        SetInputs(c.inputs);
        Pass();
        EXPECT_EQ(Out().IsOn(), c.on);
    }
}

struct LogicCase {
    const char* name;
    uint8_t type;
    // Only the entries listed are written. The rest of the table stays empty, and an empty entry
    // gives false.
    std::vector<std::vector<uint16_t>> entries;  // index, operation byte, A, B
    std::vector<std::pair<int, uint32_t>> inputs;
    bool on;
};

// A signal's table has 100 entries, worked through in rising order, and its on-condition is the
// result of entry 99. A case with a single entry therefore puts it at 99.
TEST_F(OutputPassTest, LogicTables) {
    constexpr uint16_t k48 = 49, k49 = 50, k0 = 1;  // operands: object + 1
    // The top four bits of an operand select alarm sides of an analog channel: 0x1000 LL, 0x2000
    // L, 0x4000 H, 0x8000 HH, and several may be combined. With no selector the operand reads the
    // channel's sensor fault. Operands from 486 read results of the same table, so 486 is entry 0
    // and 586 would be entry 100, which is past the end and reads false. Operation 0x81 on two
    // active channels is 1 AND NOT 1, hence false.
    const LogicCase cases[] = {
        {"the last entry empty: false", 0, {{0, 0, k48, 0}}, {{48, kActive}}, false},
        {"the last entry empty, enable output: false", 3, {{0, 0, k48, 0}}, {}, false},
        {"OR", 0, {{99, 0, k48, k49}}, {{48, kActive}}, true},
        {"AND, one", 0, {{99, 1, k48, k49}}, {{48, kActive}}, false},
        {"AND, both", 0, {{99, 1, k48, k49}}, {{48, kActive}, {49, kActive}}, true},
        {"XOR, both", 0, {{99, 2, k48, k49}}, {{48, kActive}, {49, kActive}}, false},
        {"XOR, one", 0, {{99, 2, k48, k49}}, {{49, kActive}}, true},
        {"inverted A", 0, {{99, 0x40, k48, 0}}, {}, true},
        {"inverted B", 0, {{99, 0x81, k48, k49}}, {{48, kActive}, {49, kActive}}, false},
        {"enable output inverts", 3, {{99, 0, k48, 0}}, {}, true},
        {"a result read later in the pass", 0, {{0, 1, k48, k49}, {99, 0, 486, 0}}, {{48, kActive}, {49, kActive}}, true},
        {"H selector, high", 0, {{99, 0, 0x4000 | k0, 0}}, {{0, kHigh}}, true},
        {"H selector, low", 0, {{99, 0, 0x4000 | k0, 0}}, {{0, kLow}}, false},
        {"HH selector, high warning", 0, {{99, 0, 0x8000 | k0, 0}}, {{0, kHigh}}, false},
        {"HH selector, high alarm", 0, {{99, 0, 0x8000 | k0, 0}}, {{0, kHighHigh}}, true},
        {"LL selector, low alarm", 0, {{99, 0, 0x1000 | k0, 0}}, {{0, kLowLow}}, true},
        {"LL selector, low warning", 0, {{99, 0, 0x1000 | k0, 0}}, {{0, kLow}}, false},
        {"L selector", 0, {{99, 0, 0x2000 | k0, 0}}, {{0, kLowLow}}, true},
        {"any of the selectors", 0, {{99, 0, 0x2000 | 0x4000 | k0, 0}}, {{0, kHigh}}, true},
        {"selector on a faulted channel", 0, {{99, 0, 0x4000 | k0, 0}}, {{0, kHigh | kStatusSensorFault}}, false},
        {"no selector: the fault", 0, {{99, 0, k0, 0}}, {{0, kFault}}, true},
        {"no selector, no fault", 0, {{99, 0, k0, 0}}, {{0, kHigh}}, false},
        {"a discrete channel with a fault", 0, {{99, 0, k48, 0}}, {{48, kFault}}, false},
        {"a result beyond the table", 0, {{0, 0, k48, 0}, {99, 0, 586, 0}}, {{48, kActive}}, false},
        {"the largest operand", 0, {{99, 0, 0x0FFF, 0x0FFF}}, {}, false},
    };
    for (const LogicCase& c : cases) {
        SCOPED_TRACE(c.name);
        OutputConfig& config = Configure(kOut, c.type);
        config.flags = 0x04;  // on-condition by logic
        for (const auto& e : c.entries)
            Entry(config, false, e[0], static_cast<uint8_t>(e[1]), e[2], e[3]);
        // The rebuild comes before the inputs are set and the pass is run, so the pass evaluates
        // the new table against this case's inputs.
        RebuildOutputs(true);
        SetInputs(c.inputs);
        Pass();
        EXPECT_EQ(Out().IsOn(), c.on);
    }
}

// Entry 0 reads entry 1 before entry 1 is worked out. In the first pass entry 0 gets the old 0,
// entry 1 becomes 1, and entry 99 reads 0 from entry 0. In the second pass entry 0 reads 1, entry
// 99 follows it, and the output comes on.
TEST_F(OutputPassTest, EarlierEntriesReadThePreviousPassOfLaterOnes) {
    OutputConfig& c = Configure(kOut, OutputConfig::kSignal);
    c.flags = 0x04;
    Entry(c, false, 0, 0, 487, 0);  // entry 1's result
    Entry(c, false, 1, 0, 49, 0);   // channel 48
    Entry(c, false, 99, 0, 486, 0); // entry 0's result
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    Pass();
    EXPECT_FALSE(Out().IsOn());
    EXPECT_TRUE(Out().GetLogicResult(1));
    // Entry 0 has yet to pick up entry 1's new result, so the table is not settled and another
    // pass is needed even if no input changes.
    EXPECT_TRUE(IsOutputEvaluationRequested());  // a result changed
    Pass();
    EXPECT_TRUE(Out().IsOn());
}

// With neither operand active the entry returns its own result of the pass before, so stored
// results must survive from pass to pass. The last step starts from off with both channels active
// and ends on, which shows that set wins over reset.
TEST_F(OutputPassTest, SetResetEntryHoldsItsResult) {
    OutputConfig& c = Configure(kOut, OutputConfig::kSignal);
    c.flags = 0x04;
    Entry(c, false, 99, 3, 49, 50);  // set by channel 48, reset by 49
    RebuildOutputs(true);
    const std::pair<std::vector<std::pair<int, uint32_t>>, bool> steps[] = {
        {{}, false}, {{{48, kActive}}, true}, {{}, true}, {{{49, kActive}}, false},
        {{}, false}, {{{48, kActive}, {49, kActive}}, true},
    };
    for (const auto& [inputs, on] : steps) {
        SetInputs(inputs);
        Pass();
        EXPECT_EQ(Out().IsOn(), on);
    }
}

TEST_F(OutputPassTest, OutputAndTimerOperands) {
    OnChannel(21, OutputConfig::kSignal, 48);
    OutputConfig& c = Configure(kOut, OutputConfig::kSignal);
    c.flags = 0x04;
    // Outputs start at object 340 and event timers at 475, so the operands are 362 and 479, joined
    // by AND.
    Entry(c, false, 99, 1, 340 + 21 + 1, 475 + 3 + 1);  // output 21 and event timer 3
    g_eventTimerConfigs[3].flags = 0x80 | 0x10 | 2;    // enabled, on the beginning, mode 2
    // A timer record holds the plain object number, so 49 is channel 49. In a logic entry the same
    // 49 would mean channel 48.
    g_eventTimerConfigs[3].object = 49;
    g_eventTimerConfigs[3].duration = 50;
    RebuildOutputs(true);

    SetInputs({{48, kActive}});
    Pass();  // output 21 comes on; output 20 reads the state of the pass's start
    EXPECT_TRUE(Out(21).IsOn());
    EXPECT_FALSE(Out().IsOn());
    // Starts the timer directly, without channel 49 becoming active, so output 20 now lacks
    // nothing but the state of output 21 from the pass before.
    TimersOnEvent(49, true, 4);
    Pass();
    EXPECT_TRUE(GetOutputStateBits().Test(1079 + 3));
    EXPECT_TRUE(Out().IsOn());
}

TEST_F(OutputPassTest, ASwitchOnIsSeenByTheOutputsAfterItInTheSamePass) {
    // Output 21 comes on with channel 48. Its switch-on starts event timer 3
    // at once (mode 2) and stops the profile of evaluated channel P1, which
    // was in its high alarm.
    OnChannel(21, OutputConfig::kSignal, 48);
    g_eventTimerConfigs[3].flags = 0x80 | 0x10 | 2;
    // Plain object number 361 here, but 362 for the stop trigger below, which counts from one as
    // logic operands do.
    g_eventTimerConfigs[3].object = 340 + 21;
    g_eventTimerConfigs[3].duration = 50;
    EvalConfig& profile = g_evalConfigs[0];
    profile.flags = 0x20;
    profile.kindBits = EvalConfig::kProfile;
    profile.SetStopTrigger(340 + 21 + 1);
    // The profile's object must exist before its state is set through Input(188) further down.
    RebuildChannelObjects(true);
    constexpr uint16_t kTimer3 = 475 + 3 + 1, kP1High = 0x4000 | (188 + 1);
    // Outputs before and after output 21 read the timer and the profile.
    const struct {
        unsigned output;
        uint16_t operand;
        bool onWhenItComesOn;
        bool onInTheNextPass;
    } readers[] = {
        {19, kP1High, true, false},
        {20, kTimer3, false, true},
        {22, kTimer3, true, true},
        {23, kP1High, false, false},
    };
    // Outputs are evaluated in rising number, so 19 and 20 have finished when 21 switches on, and
    // 22 and 23 have not. Output 19 still sees the profile's high alarm and drops one pass later;
    // output 20 misses the timer and comes on one pass later. Outputs 22 and 23 see the started
    // timer and the stopped profile at once. A state collected at the pass's start must therefore
    // be brought up to date when an output switches.
    for (const auto& r : readers) {
        OutputConfig& c = Configure(r.output, OutputConfig::kSignal);
        c.flags = 0x04;
        Entry(c, false, 99, 0, r.operand, 0);
    }
    RebuildOutputs(true);
    Input(188)->SetStatusFlags(kHigh);
    Pass();
    // Both profile readers must be on beforehand, or output 23 being off later would not show that
    // the stop reached it.
    ASSERT_TRUE(Out(19).IsOn());
    ASSERT_TRUE(Out(23).IsOn());

    SetInputs({{48, kActive}});
    Pass();
    ASSERT_TRUE(Out(21).IsOn());
    ASSERT_TRUE(IsEventTimerActive(3));
    ASSERT_FALSE(Input(188)->IsActive());
    for (const auto& r : readers) EXPECT_EQ(Out(r.output).IsOn(), r.onWhenItComesOn) << r.output;
    Pass();
    for (const auto& r : readers) EXPECT_EQ(Out(r.output).IsOn(), r.onInTheNextPass) << r.output;
}

TEST_F(OutputPassTest, AnEditedTableCountsAtTheNextPassWithoutAnApply) {
    OutputConfig& c = Configure(kOut, OutputConfig::kSignal);
    c.flags = 0x04;
    // Without effect as long as the output is a signal, since no other entry reads it. It matters
    // when the type changes to discrete further down.
    Entry(c, false, 49, 0, 50, 0);  // channel 49
    Entry(c, false, 99, 0, 49, 0);  // channel 48
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    Pass();
    EXPECT_TRUE(Out().IsOn());

    // The record is changed with no RebuildOutputs after it, so the pass itself has to notice that
    // the table is different. Anything kept from an earlier reading of the table would leave the
    // output on with channel 48.
    Entry(c, false, 99, 0, 51, 0);  // now channel 50
    Pass();
    EXPECT_FALSE(Out().IsOn());
    SetInputs({{50, kActive}});
    Pass();
    EXPECT_TRUE(Out().IsOn());

    // Read as a discrete output's table, entry 49 is the last one.
    c.typeBits = OutputConfig::kDiscrete;
    SetInputs({{49, kActive}});
    Pass();
    EXPECT_TRUE(Out().GetLogicResult(49));
    EXPECT_TRUE(Out().IsOn());
    // Clears the inputs for one pass so that entry 49's result goes back to 0 before the type
    // changes again.
    SetInputs({});
    Pass();
    c.typeBits = OutputConfig::kSignal;
    SetInputs({{49, kActive}});
    Pass();
    EXPECT_FALSE(Out().IsOn());  // entry 99 again, on channel 50
}

// The last full pass saw channel 1 inactive. Process is then called with no RunOutputPass before
// it, so a channel state kept from that pass would give the wrong answer in both calls below.
TEST_F(OutputPassTest, ProcessOnItsOwnReadsTheChannelsAsTheyAreNow) {
    OutputConfig& c = Configure(kOut, OutputConfig::kSignal);
    c.flags = 0x04;
    // 0x4000 | 2 is the high side of channel 1, as operands count from one. With the channel on
    // its low side the AND fails.
    Entry(c, false, 99, 1, 49, 0x4000 | 2);  // channel 48 and channel 1 high
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    Pass();
    EXPECT_FALSE(Out().IsOn());

    SetInputs({{48, kActive}, {1, kHigh}});
    Out().Process(kOut);
    EXPECT_TRUE(Out().IsOn());
    SetInputs({{48, kActive}, {1, kLow}});
    Out().Process(kOut);
    EXPECT_FALSE(Out().IsOn());
}

// A discrete output has two tables of 50 entries. Results of the on-table are bits 0 to 49 and
// those of the off-table bits 50 to 99, while operands from 486 count within the table they stand
// in.
TEST_F(OutputPassTest, DiscreteOutputHasItsOwnOffTable) {
    OutputConfig& c = Configure(kOut, OutputConfig::kDiscrete);
    c.flags = 0x04 | 0x08;
    Entry(c, false, 49, 0, 49, 0);   // on: channel 48
    // 536 - 486 = 50, which is also the place where off-entry 0 stores its result. The operand
    // must read false and not that bit.
    Entry(c, false, 0, 0, 536, 0);   // entry 50 is beyond a 50-entry table
    Entry(c, true, 0, 0, 50, 0);     // off: channel 49 ...
    // In the off-table 486 means off-entry 0, whose result is bit 50. This entry is the
    // off-table's last one, gives the off-condition and stores its own result in bit 99.
    Entry(c, true, 49, 0, 486, 0);   // ... through off-entry 0
    RebuildOutputs(true);

    SetInputs({{48, kActive}});
    Pass();
    EXPECT_TRUE(Out().IsOn());
    EXPECT_FALSE(Out().GetLogicResult(0));
    SetInputs({});
    Pass();
    EXPECT_TRUE(Out().IsOn());  // neither condition: the state is kept
    SetInputs({{49, kActive}});
    Pass();
    EXPECT_TRUE(Out().GetLogicResult(50));
    EXPECT_TRUE(Out().GetLogicResult(99));
    EXPECT_FALSE(Out().IsOn());
    // Bit 50 became set during the previous pass, so this further pass is the one in which
    // on-entry 0 would pick it up if the table limit were not kept.
    Pass();
    EXPECT_FALSE(Out().GetLogicResult(0));  // never the off-table's result bit 50
}

// Channel 48 stays inactive throughout, so both switches come from the requests. The pass that
// carries out a request also clears it, and with neither condition holding the discrete output
// then keeps its state.
TEST_F(OutputPassTest, OperatorRequestsSwitchADiscreteOutput) {
    OutputConfig& c = OnChannel(kOut, OutputConfig::kDiscrete, 48);
    c.onDelay = 5;
    RebuildOutputs(true);
    Out().SetStatusBits(kOutputSwitchOnRequest);
    Pass();
    EXPECT_TRUE(Out().IsOn());  // at once, without the on-delay
    EXPECT_FALSE(Out().TestStatus(kOutputSwitchOnRequest));
    for (int i = 0; i < 10; ++i) Pass();
    EXPECT_TRUE(Out().IsOn());
    Out().SetStatusBits(kOutputSwitchOffRequest);
    Pass();
    EXPECT_FALSE(Out().IsOn());
    // An event is type, code and object: type 3 is a switch-on and type 4 a switch-off. Outputs
    // other than blocking ones log 0xFFFF as the cause of a switch-on, and a switch-off carries
    // the output's own number as its code.
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{3, 0xFFFF, kOut}, {4, kOut, kOut}}));
}

TEST_F(OutputPassTest, OnDelayCountsPasses) {
    OutputConfig& c = OnChannel(kOut, OutputConfig::kSignal, 48);
    c.onDelay = 3;
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    Pass();  // the condition holds first
    Pass();
    SetInputs({});
    Pass();  // dropped: the delay starts again
    SetInputs({{48, kActive}});
    std::vector<bool> on;
    for (int i = 0; i < 5; ++i) {
        Pass();
        on.push_back(Out().IsOn());
    }
    // The first pass with the condition loads 3, the next two count it to 2 and 1, and the fourth
    // reaches 0 and switches on. Had the two passes before the drop still counted, the output
    // would have come on sooner.
    EXPECT_EQ(on, (std::vector<bool>{false, false, false, true, true}));

    // Long units count 50 passes.
    c.onDelay = 1;
    c.flags = 0x10;
    // The output is still on from the part above. The rebuild has to bring it back to off, or the
    // loop would end with no pass counted.
    RebuildOutputs(true);
    int passes = 0;
    while (!Out().IsOn() && passes < 100) {
        Pass();
        ++passes;
    }
    // One pass loads the delay of 50 and 50 more count it down. The bound of 100 in the loop ends
    // the test if the output does not come on.
    EXPECT_EQ(passes, 51);
}

// The first pass switches on and loads 2, the second counts to 1 and the third to 0, which
// switches the output off although channel 48 is still active. From then on an active condition is
// not enough: it takes a new onset, or the condition must drop and return.
TEST_F(OutputPassTest, OnTimeLimitHoldsASignalOffUntilANewCause) {
    OutputConfig& c = OnChannel(kOut, OutputConfig::kSignal, 48);
    SetMaskKinds(c, 3, 0);
    c.onTimeLimit = 2;
    RebuildOutputs(true);
    SetInputs({{48, kActive | kStatusOnset}});
    Pass();
    EXPECT_TRUE(Out().IsOn());
    Pass();
    EXPECT_TRUE(Out().IsOn());
    Pass();  // the limit has run out
    EXPECT_FALSE(Out().IsOn());
    EXPECT_EQ(Out().GetStatus() & 0xFFFu, 0xC2Eu);
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{3, 0xFFFF, kOut}, {4, kOut, kOut}}));
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_FALSE(Out().IsOn());
    EXPECT_FALSE(Out().IsRelayEnergised());

    // A new alarm of a source: unacknowledged, on, and the limit anew.
    Input(48)->SetStatusBits(kStatusOnset);
    Pass();
    EXPECT_TRUE(Out().IsOn());
    EXPECT_FALSE(Out().IsAcknowledged());
    // The new onset loads the full limit again, so the output stays on for one more pass and goes
    // off in the second.
    EXPECT_EQ(Out().GetDelayCount(), 2);
    Pass();
    Pass();
    EXPECT_FALSE(Out().IsOn());

    // The condition drops: the output is released without a record.
    SetInputs({});
    Pass();
    EXPECT_EQ(Out().GetStatus() & ~kOutputRelay, 0u);
    // Called to discard the records of the second switch-on and switch-off, so that the last check
    // sees the final switch-on alone.
    NewEvents();
    SetInputs({{48, kActive}});
    Pass();
    EXPECT_TRUE(Out().IsOn());
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{3, 0xFFFF, kOut}}));
}

// A discrete output would keep its state once the condition is gone; here the time limit ends it.
// The count is 3 after the switch-on, then 2 and 1 with the output still on, and 0 in the fourth
// pass.
TEST_F(OutputPassTest, DiscreteOutputTimeLimitEndsWithTheConditionGone) {
    OutputConfig& c = OnChannel(kOut, OutputConfig::kDiscrete, 48);
    c.onTimeLimit = 3;
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    Pass();
    SetInputs({});
    Pass();
    Pass();
    EXPECT_TRUE(Out().IsOn());
    Pass();
    EXPECT_FALSE(Out().IsOn());
    EXPECT_FALSE(Out().TestStatus(kOutputDelay));
}

TEST_F(OutputPassTest, JournalRecordsFollowTheSwitching) {
    OnChannel(kOut, OutputConfig::kSignal, 48);
    // Switches together with output 20, so the two records expected below also show that flag 0x80
    // keeps this output out of the journal.
    OutputConfig& quiet = OnChannel(21, OutputConfig::kSignal, 48);
    quiet.flags = 0x80;  // not journalled
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    Pass();
    SetInputs({});
    Pass();
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{3, 0xFFFF, kOut}, {4, kOut, kOut}}));
    EXPECT_FALSE(Out(21).IsOn());
}

TEST_F(OutputPassTest, LatchingBlockingOutputStaysOnUntilReleased) {
    g_commonConfig.controlFlags = 0x01;
    OutputConfig& c = OnChannel(kOut, OutputConfig::kBlock, 48);
    c.flags = 0x02;  // latching
    OnChannel(21, OutputConfig::kBlock, 48);
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    Pass();
    EXPECT_TRUE(Out().IsOn());
    // The latch is read from the configuration record, not from the output object, so it is part
    // of the data that a change to the record can overwrite.
    EXPECT_TRUE(c.IsLatchSet());
    SetInputs({});
    Pass();
    EXPECT_TRUE(Out().IsOn());
    EXPECT_TRUE(Out().IsBlocked());
    EXPECT_FALSE(Out(21).IsOn());  // without latching it follows the condition
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_TRUE(Out().IsBlocked());

    // Takes effect at once, before a pass has run. The pass after it confirms that the release
    // also removed the latch, since the output does not come back on.
    ReleaseBlockedOutput(kOut);
    EXPECT_FALSE(Out().IsOn());
    Pass();
    EXPECT_FALSE(Out().IsOn());

    // The condition back while blocked: the output is held by its condition again.
    SetInputs({{48, kActive}});
    Pass();
    SetInputs({});
    Pass();
    SetInputs({{48, kActive}});
    Pass();
    // The output was on and blocked after the condition dropped. When the condition returns it
    // stays on, but the blocked state ends.
    EXPECT_TRUE(Out().IsOn());
    EXPECT_FALSE(Out().IsBlocked());
}

TEST_F(OutputPassTest, BlockingOutputsNeedTheGeneralSetting) {
    OnChannel(kOut, OutputConfig::kBlock, 48);
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_FALSE(Out().IsOn());
    EXPECT_TRUE(NewEvents().empty());
    // Set with no rebuild: the pass reads the general setting itself, so the output comes on in
    // the very next pass while the condition has held all along.
    g_commonConfig.controlFlags = 0x01;
    Pass();
    EXPECT_TRUE(Out().IsOn());
}

// The code of a blocking output's switch-on names the active source whose record is oldest. Here
// channel 49 at 8:00 comes before channel 48 at 8:30, and channel 50 has no record that could give
// it a time.
TEST_F(OutputPassTest, BlockingOutputLogsItsOldestCause) {
    g_commonConfig.controlFlags = 0x01;
    OutputConfig& c = Configure(kOut, OutputConfig::kBlock);
    Fill(c.onMasks[0], {{48}, {49}, {50}});
    Fill(c.onMasks[1], {{48}, {49}, {50}});
    RebuildOutputs(true);
    // Channel 49's warning began before channel 48's; channel 50 has none.
    g_now.Set(2026, 2, 2, 8, 0, 0, 0, true);
    CEventJournal::LogEvent(0, 49, 0);
    g_now.Set(2026, 2, 2, 8, 30, 0, 0, true);
    CEventJournal::LogEvent(0, 48, 0);
    NewEvents();
    SetInputs({{48, kActive}, {49, kActive}, {50, kActive}});
    Pass();
    EXPECT_EQ(NewEvents(), (std::vector<Event>{{3, 49, kOut}}));

    // Equal times: the first source in mask order. No time at all: 255.
    struct Case {
        std::vector<std::pair<int, uint32_t>> inputs;
        uint16_t code;
    };
    // The clock still reads 8:30, and a channel's newest warning is the one that counts. Channel
    // 49 now ties with channel 48 instead of leading by half an hour.
    CEventJournal::LogEvent(0, 49, 0);
    const Case cases[] = {{{{48, kActive}, {49, kActive}}, 48}, {{{50, kActive}}, 255}};
    for (const Case& k : cases) {
        // The output must go off first, as only a switch-on logs a cause. The switch-off record is
        // then thrown away.
        SetInputs({});
        Pass();
        NewEvents();
        SetInputs(k.inputs);
        Pass();
        EXPECT_EQ(NewEvents(), (std::vector<Event>{{3, k.code, kOut}}));
    }
}

TEST_F(OutputPassTest, BlockingCauseWeighsChannelsAndOutputsAcrossTheJournalsWrap) {
    g_commonConfig.controlFlags = 0x01;
    OutputConfig& c = Configure(kOut, OutputConfig::kBlock);
    // On with one of the channels; the outputs count among its causes.
    Fill(c.onMasks[0], {{48}, {49}, {50}});
    // The outputs are in the second mask only. They can be named as a cause, but cannot switch the
    // output on while none of the channels in the first mask is active.
    Fill(c.onMasks[1], {{48}, {49}, {50}, {340 + 21}, {340 + 22}});
    OnChannel(21, OutputConfig::kSignal, 51);
    OnChannel(22, OutputConfig::kSignal, 51);
    RebuildOutputs(true);
    // Records of no interest, so that the ring wraps between the ones that are.
    for (int i = 0; i < 996; ++i) CEventJournal::LogEvent(12, 0, 0);
    // Outputs 21 and 22 switch on at 7:00 (the ring's last places).
    g_now.Set(2026, 2, 2, 7, 0, 0, 0, true);
    SetInputs({{51, kActive}});
    Pass();
    ASSERT_TRUE(Out(21).IsOn() && Out(22).IsOn());
    ASSERT_FALSE(Out().IsOn());
    // Channel 48: a searched-with record at 7:30. Channel 49 is in its
    // warning: its warning record at 8:00 counts, not an alarm record at
    // 7:15. Channel 50 has none. The newest records lie past the wrap.
    g_now.Set(2026, 2, 2, 7, 15, 0, 0, true);
    CEventJournal::LogEvent(kEventAlarm, 49, 0);
    g_now.Set(2026, 2, 2, 7, 30, 0, 0, true);
    CEventJournal::LogEvent(kEventSearchedWith, 48, 0);
    g_now.Set(2026, 2, 2, 8, 0, 0, 0, true);
    CEventJournal::LogEvent(kEventWarning, 49, 0);
    // 996 fillers, two switch-ons and three channel records make 1001 records. In a ring of 1000
    // the last of them lies at index 0, and the next one goes to index 1.
    ASSERT_EQ(CEventJournal::GetWriteIndex(), 1);

    struct Case {
        const char* name;
        bool output21Journalled;
        bool outputsOn;
        uint16_t code;
    } cases[] = {
        {"two outputs on since 7:00: the first in mask order", true, true, 340 + 21},
        {"the first not journalled", false, true, 340 + 22},
        {"the channels alone: the searched-with record", true, false, 48},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The 7:00 record of output 21 is still in the ring in the second case. The flag alone
        // takes the output out of the comparison, which leaves output 22 with the same time.
        g_outputConfigs[21].flags = static_cast<uint8_t>(k.output21Journalled ? 0 : 0x80);
        const std::vector<std::pair<int, uint32_t>> before =
            k.outputsOn ? std::vector<std::pair<int, uint32_t>>{{51, kActive}} : std::vector<std::pair<int, uint32_t>>{};
        std::vector<std::pair<int, uint32_t>> inputs = before;
        for (int flat : {48, 49, 50}) inputs.push_back({flat, kActive});
        // Switches output 20 off but keeps channel 51 as the case needs it. Outputs 21 and 22 thus
        // stay on through the first two cases and log no newer switch-on that would replace their
        // 7:00 records. For the last case they go off here, a pass before the cause is looked for.
        SetInputs(before);
        Pass();
        SetInputs(inputs);
        Pass();
        ASSERT_TRUE(Out().IsOn());
        // The full ring counts no more: the switch-on is the newest record.
        EventRecord newest{};
        ASSERT_TRUE(GetEventRecord(0, newest));
        EXPECT_EQ((Event{newest.type, newest.code, newest.object}), (Event{3, k.code, kOut}));
        SetInputs(before);
        Pass();
        ASSERT_FALSE(Out().IsOn());
    }
}

TEST_F(OutputPassTest, ARecordOverwrittenInThePassNoLongerDatesALaterCause) {
    g_commonConfig.controlFlags = 0x01;
    OutputConfig& first = Configure(20, OutputConfig::kBlock);
    Fill(first.onMasks[0], {{50}});
    Fill(first.onMasks[1], {{50}});
    OutputConfig& second = Configure(21, OutputConfig::kBlock);
    Fill(second.onMasks[0], {{48}, {49}});
    Fill(second.onMasks[1], {{48}, {49}});
    RebuildOutputs(true);
    // A full ring: channel 48's warning is its oldest record, channel 49's
    // its newest.
    g_now.Set(2026, 2, 2, 7, 0, 0, 0, true);
    CEventJournal::LogEvent(kEventWarning, 48, 0);
    // One warning, 998 fillers and one more warning make exactly 1000 records, so the next record
    // lands on channel 48's.
    for (int i = 0; i < 998; ++i) CEventJournal::LogEvent(12, 0, 0);
    g_now.Set(2026, 2, 2, 8, 0, 0, 0, true);
    CEventJournal::LogEvent(kEventWarning, 49, 0);
    ASSERT_EQ(CEventJournal::GetCount(), kEventJournalSize);

    // Output 20's switch-on record takes the place of channel 48's warning
    // before output 21 switches on in the same pass.
    SetInputs({{48, kActive}, {49, kActive}, {50, kActive}});
    Pass();
    ASSERT_TRUE(Out(20).IsOn() && Out(21).IsOn());
    EventRecord newest{};
    ASSERT_TRUE(GetEventRecord(0, newest));
    // Channel 48 at 7:00 would be the older cause, but its record is gone by the time output 21 is
    // evaluated. A time looked up at the start of the pass and kept would wrongly give 48 here.
    EXPECT_EQ((Event{newest.type, newest.code, newest.object}), (Event{3, 49, 21}));
    ASSERT_TRUE(GetEventRecord(1, newest));
    EXPECT_EQ((Event{newest.type, newest.code, newest.object}), (Event{3, 255, 20}));
}

TEST_F(OutputPassTest, ARecordChangedInPlaceDatesTheNextCause) {
    g_commonConfig.controlFlags = 0x01;
    OutputConfig& c = Configure(kOut, OutputConfig::kBlock);
    Fill(c.onMasks[0], {{48}, {49}});
    Fill(c.onMasks[1], {{48}, {49}});
    RebuildOutputs(true);
    g_now.Set(2026, 2, 2, 7, 0, 0, 0, true);
    CEventJournal::LogEvent(kEventWarning, 49, 0);
    g_now.Set(2026, 2, 2, 8, 0, 0, 0, true);
    CEventJournal::LogEvent(kEventWarning, 48, 0);
    // Takes the output off and on again and returns the cause logged for the switch-on, which is
    // the newest record at that point.
    auto switchOn = [&] {
        SetInputs({});
        Pass();
        SetInputs({{48, kActive}, {49, kActive}});
        Pass();
        EventRecord newest{};
        EXPECT_TRUE(GetEventRecord(0, newest));
        return newest.code;
    };
    EXPECT_EQ(switchOn(), 49);
    // Channel 49's warning now reads 9:00, written straight into the ring.
    CDateTime nine;
    nine.Set(2026, 2, 2, 9, 0, 0, 0, true);
    // Slot 0 holds the first record logged after SetUp emptied the journal, channel 49's warning.
    // Writing it directly adds no record and does not move the write index, so the pass cannot
    // tell from those that something changed. With 49 now at 9:00, channel 48 at 8:00 is the older
    // cause.
    g_eventRecords[0].time = PackedTime::Unset();
    nine.Pack(g_eventRecords[0].time);
    ASSERT_EQ(g_eventRecords[0].code, 49);
    EXPECT_EQ(switchOn(), 48);
}

// A call acknowledges what is not yet acknowledged, and silences only if it found nothing to
// acknowledge. The alarm of output 21 therefore uses up the second call, and it takes a third to
// silence both outputs.
TEST_F(OutputPassTest, AcknowledgeFirstAcknowledgesThenSilences) {
    OnChannel(kOut, OutputConfig::kSignal, 48);
    OnChannel(21, OutputConfig::kSignal, 49);
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    Pass();
    AcknowledgeOutputs(0);
    EXPECT_TRUE(Out().IsAcknowledged());
    EXPECT_FALSE(Out().IsSilenced());
    SetInputs({{48, kActive}, {49, kActive}});
    Pass();
    AcknowledgeOutputs(0);  // a new alarm: acknowledged, nothing silenced
    EXPECT_TRUE(Out(21).IsAcknowledged());
    EXPECT_FALSE(Out().IsSilenced());
    AcknowledgeOutputs(0);
    EXPECT_TRUE(Out().IsSilenced());
    EXPECT_TRUE(Out(21).IsSilenced());
}

TEST_F(OutputPassTest, GroupAcknowledgeOfSignallingOutputs) {
    OutputConfig& c = OnChannel(kOut, OutputConfig::kSignal, 48);
    c.groupBits = 2;  // alarm group 2, signal source 0, blink mode 0
    OutputConfig& silencing = OnChannel(21, OutputConfig::kSignal, 48);
    // 0x80 makes the first group acknowledgement silence the output as well, so its relay goes
    // steady without a second call.
    silencing.groupBits = 2 | 0x80;
    OnChannel(22, OutputConfig::kSignal, 48);  // group 0
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    Pass();

    g_now.Set(2026, 2, 2, 9, 0, 2, 0, true);  // an even second: blinking off
    // The argument is the group number plus one, so 3 addresses group 2 and passes over output 22
    // in group 0. The calls with 0 elsewhere are not limited to a group.
    AcknowledgeOutputs(3);
    UpdateOutputs();
    EXPECT_TRUE(Out().TestStatus(kOutputGroupAcknowledged));
    EXPECT_FALSE(Out().TestStatus(kOutputGroupSilenced));
    EXPECT_FALSE(Out().IsRelayEnergised());
    EXPECT_TRUE(Out(21).TestStatus(kOutputGroupSilenced));
    EXPECT_TRUE(Out(21).IsRelayEnergised());  // steady
    EXPECT_FALSE(Out(22).TestStatus(kOutputGroupAcknowledged));

    AcknowledgeOutputs(3);  // nothing left to acknowledge: silenced, steady
    UpdateOutputs();
    EXPECT_TRUE(Out().TestStatus(kOutputGroupSilenced));
    EXPECT_TRUE(Out().IsRelayEnergised());
}

TEST_F(OutputPassTest, SignalRelaysBlinkByTheirMode) {
    struct Case {
        unsigned mode;
        int second, hundredths;
        bool relay;
    };
    // Mode 0 is on in odd seconds and off in even ones, mode 1 is on in the first half of the
    // second, and mode 3 is steady. Mode 2 changes over within second 0, stays on through second 1
    // and is off at the start of second 2.
    const Case cases[] = {
        {0, 1, 0, true},   {0, 2, 99, false},
        {1, 2, 49, true},  {1, 1, 50, false},
        {2, 0, 49, true},  {2, 0, 50, false}, {2, 1, 0, true}, {2, 1, 99, true}, {2, 2, 0, false},
        {3, 2, 99, true},
    };
    OnChannel(kOut, OutputConfig::kSignal, 48);
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    Pass();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.mode << " at " << k.second << "." << k.hundredths);
        // The mode sits in bits 5 and 6, so mode 2 is 0x40. It is changed with no rebuild or pass,
        // as UpdateOutputs works out the relay from the record and the clock.
        g_outputConfigs[kOut].groupBits = static_cast<uint8_t>(k.mode << 5);
        g_now.Set(2026, 2, 2, 9, 0, k.second, k.hundredths, true);
        UpdateOutputs();
        EXPECT_EQ(Out().IsRelayEnergised(), k.relay);
    }
}

TEST_F(OutputPassTest, SignalSourceOneWaitsForTheGroup) {
    OutputConfig& c = OnChannel(kOut, OutputConfig::kSignal, 48);
    c.groupBits = 0x08 | (3 << 5);  // source 1, steady blink mode, group 0
    RebuildOutputs(true);
    // No pass has run and the output is off, so up to the point where the group's flags are
    // cleared the relay depends on those flags alone.
    UpdateOutputs();
    EXPECT_FALSE(Out().IsRelayEnergised());
    // The group's acknowledge key held to the end: the group's signals are on.
    g_alarmGroups[0].SetFlags(AlarmGroup::kAcknowledged);
    UpdateOutputs();
    EXPECT_TRUE(Out().IsRelayEnergised());
    g_alarmGroups[0].SetFlags(AlarmGroup::kAcknowledged | AlarmGroup::kSecondPress);
    UpdateOutputs();
    EXPECT_FALSE(Out().IsRelayEnergised());
    g_alarmGroups[0].SetFlags(0);

    SetInputs({{48, kActive}});
    Pass();
    EXPECT_TRUE(Out().IsRelayEnergised());
    // 1 addresses group 0. With signal source 1 the acknowledgement drops the relay instead of
    // making it steady, while the output itself stays on.
    AcknowledgeOutputs(1);
    UpdateOutputs();
    EXPECT_FALSE(Out().IsRelayEnergised());
    EXPECT_TRUE(Out().IsOn());
}

TEST_F(OutputPassTest, InvertedRelays) {
    OutputConfig& c = OnChannel(kOut, OutputConfig::kEnable, 48);
    c.typeBits = 5;  // enable output that does not invert its condition
    c.flags = 0x40;
    OutputConfig& s = OnChannel(21, OutputConfig::kSignal, 48);
    s.flags = 0x40;
    // Steady blink mode, so that the relay checks do not depend on the second the clock shows.
    s.groupBits = 3 << 5;
    RebuildOutputs(true);
    // With no input active both outputs are off, and 0x40 energises their relays for that very
    // reason. They drop when the outputs come on.
    Pass();
    EXPECT_TRUE(Out().IsRelayEnergised());
    EXPECT_TRUE(Out().IsInverted());
    EXPECT_TRUE(Out(21).IsRelayEnergised());
    SetInputs({{48, kActive}});
    Pass();
    EXPECT_FALSE(Out().IsRelayEnergised());
    EXPECT_FALSE(Out(21).IsRelayEnergised());
    EXPECT_EQ(Out().GetStatus() & (kOutputAcknowledged | kOutputGroupAcknowledged),
              kOutputAcknowledged | kOutputGroupAcknowledged);  // an enable output comes on acknowledged
}

TEST_F(OutputPassTest, NotAnAlarmComesOnAcknowledgedAndSilenced) {
    OutputConfig& c = OnChannel(kOut, OutputConfig::kSignal, 48);
    // Added to the options instead of replacing them, because 0x02 must stay set for the output to
    // be in use.
    c.options |= 0x01;
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    Pass();
    EXPECT_TRUE(Out().IsOn());
    EXPECT_FALSE(Out().IsAlarmRelevant());
    EXPECT_TRUE(Out().IsAcknowledged());
    EXPECT_TRUE(Out().IsSilenced());
}

TEST_F(OutputPassTest, UnusedOutputsAreCleared) {
    OnChannel(kOut, OutputConfig::kSignal, 48);
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    Pass();
    ASSERT_TRUE(Out().IsOn());
    // The condition still holds, so the cleared status comes from taking the output out of use.
    // All status bits go, the relay's included.
    g_outputConfigs[kOut].options = 0;
    Pass();
    EXPECT_EQ(Out().GetStatus(), 0u);
}

// Flag 0x10 makes a timer start on the beginning of its event, and without it the timer starts on
// the end. Both timers watch object 360, which is output 20.
TEST_F(OutputPassTest, SwitchingStartsEventTimersOfTheOutput) {
    OnChannel(kOut, OutputConfig::kSignal, 48);
    g_eventTimerConfigs[0].flags = 0x80 | 0x10 | 2;  // on the switch-on, mode 2
    g_eventTimerConfigs[0].object = 340 + kOut;
    g_eventTimerConfigs[0].duration = 20;
    g_eventTimerConfigs[1].flags = 0x80 | 2;         // on the switch-off
    g_eventTimerConfigs[1].object = 340 + kOut;
    g_eventTimerConfigs[1].duration = 20;
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    Pass();
    EXPECT_TRUE(IsEventTimerActive(0));
    EXPECT_FALSE(IsEventTimerActive(1));
    SetInputs({});
    Pass();
    EXPECT_TRUE(IsEventTimerActive(1));
}

TEST_F(OutputPassTest, DelaysRaiseTheEvaluationRequestWhenTheyRunOut) {
    OutputConfig& c = OnChannel(kOut, OutputConfig::kSignal, 48);
    c.onDelay = 2;
    RebuildOutputs(true);
    SetInputs({{48, kActive}});
    Pass();
    // Called on its own because Pass would also tick the delay. The count stays at the 2 loaded by
    // the pass before, so the two ticks below take it to 1 and then 0, and the request appears at
    // 0.
    RunOutputPass(135);  // clears the request
    EXPECT_FALSE(IsOutputEvaluationRequested());
    TickOutputDelays(135);
    EXPECT_FALSE(IsOutputEvaluationRequested());
    TickOutputDelays(135);
    EXPECT_TRUE(IsOutputEvaluationRequested());
    EXPECT_EQ(Out().GetDelayCount(), 0);
}

// The built-in image, started and run by the scan cycle.
class DemoOutputsTest : public DemoDeviceTest {
protected:
    void Run(CChannelRef ref, float value) { Drive(ref, value); }
};

TEST_F(DemoOutputsTest, AHighFlowSwitchesTheConfiguredOutputs) {
    const CChannelRef flow(0, 0);
    for (int i = 0; i < 5; ++i) Run(flow, 50.0f);
    for (unsigned n = 8; n <= 12; ++n) EXPECT_FALSE(GetOutput(n)->IsOn()) << n;
    EXPECT_TRUE(GetOutput(13)->IsOn());  // the door is closed

    // Above the high warning: the relay of output 11 after its 1 s delay.
    int passes = 0;
    do {
        Run(flow, 85.0f);
        ++passes;
    } while (!GetOutput(11)->IsOn() && passes < 50);
    // One pass starts the delay and ten count it down, so ten passes make up the one second.
    EXPECT_EQ(passes, 11);
    EXPECT_FALSE(GetOutput(9)->IsOn());

    // Above the alarm limit: the alarm signal and the latching block.
    Run(flow, 95.0f);
    EXPECT_TRUE(GetOutput(9)->IsOn());
    EXPECT_TRUE(GetOutput(12)->IsOn());
    EXPECT_EQ(g_annunciator.GetSoundLevel(9), 4);

    // The value stays at 95.0, so the sound level falls from 4 to 0 because of the
    // acknowledgement, not because the alarm has gone. The scan pass after it carries the change
    // to the annunciator.
    AcknowledgeOutputs(0);
    Run(flow, 95.0f);
    EXPECT_EQ(g_annunciator.GetSoundLevel(9), 0);

    // Back to normal: the relay drops, the block holds.
    for (int i = 0; i < 50; ++i) Run(flow, 50.0f);
    EXPECT_FALSE(GetOutput(9)->IsOn());
    EXPECT_FALSE(GetOutput(11)->IsOn());
    EXPECT_TRUE(GetOutput(12)->IsOn());
    EXPECT_TRUE(GetOutput(12)->IsBlocked());
    EXPECT_TRUE(GetOutput(12)->IsRelayEnergised());
}

}  // namespace
