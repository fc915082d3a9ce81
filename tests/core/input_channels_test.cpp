/*
 * Exercises the input channels from configuration record to channel state. A test fills the global
 * records, calls RebuildChannelObjects to create the channel objects, feeds values through
 * StoreSimulatedValue or StorePlantValue, and where alarms or delays matter runs Pass. Results are
 * read from the object, the event journal and the annunciator. Rebuilding with true starts the
 * objects afresh, while false keeps the state of a channel whose type is unchanged. Records have
 * to be written before the rebuild that should see them.
 */
#include "core/input_channels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/alarm_pass.h"
#include "core/annunciator.h"
#include "core/config_records.h"
#include "core/event_journal.h"
#include "core/status_bytes.h"
#include "tests/support/controller_state.h"
#include "tests/support/test_clock_guard.h"

namespace {

// Each test starts from zero records and builds the channels it needs.
class InputChannelsTest : public ::testing::Test {
protected:
    void SetUp() override { ClearConfigRecords(); }

    // An enabled analog record of group 0 with no correction.
    static InputConfig& Analog(unsigned number, float low, float high) {
        // The reference points into the global table, so a caller can go on changing the record.
        // Group 0 uses records 0-7 and group 1 starts at record 8.
        InputConfig& c = g_inputConfigs[number];
        c.flags = 0x20;
        // 99 is the neutral value of both correction bytes, so a zeroed record has to be given it.
        c.spanCorrection = 99;
        c.zeroCorrection = 99;
        c.rangeLow = low;
        c.rangeHigh = high;
        return c;
    }

    // One controller pass: channels and groups are ticked first, so the alarm pass judges the
    // state that this tick left behind.
    static void Pass() {
        TickChannelsAndGroups();
        RunAlarmPass();
    }

    static int CountEvents(uint32_t type) {
        int n = 0;
        EventRecord r{};
        // Walks the journal from age 0 until GetEventRecord reports that there is no record of
        // that age.
        for (int age = 0; GetEventRecord(age, r); ++age)
            if (r.type == type) ++n;
        return n;
    }

    // gtest makes a new fixture object for each test, so the guard is created and destroyed around
    // each one.
    TestClockGuard clock_{{2026, 3, 2, 9, 0, 0, 0}};
};

// Expected object class of an input type.
uint8_t TypeCodeOf(uint8_t inputType) {
    // Several input types share one class: contacts, bypassed contacts and current inputs used as
    // contacts are all discrete objects. For the rest the class code equals the input type.
    switch (inputType) {
    case kInputDiscrete:
    case kInputDiscreteBypassed:
    case kInputCurrentAsDiscrete: return kTypeDiscrete;
    default: return inputType;
    }
}

// One row of the rebuild test: where the channel is, which module code and sensor bytes it gets,
// and the input type that must result. The group has to be 0-2 or 4-8, because the code goes to
// boardCodes or analogModules.
struct KindCase {
    const char* name;
    uint32_t group;
    uint32_t number;
    uint8_t moduleCode;   // board code (groups 0-2) or analog module code (4-8)
    uint8_t sensorByte;   // InputConfig byte 40 (subtype in bits 5-7)
    uint8_t optionsByte;  // InputConfig byte 41
    uint8_t expected;
};

// The type depends on the module code and, on mixed boards, also on the channel's place: code 6
// gives a current input at channel 1 but a contact at channel 2. Codes 20 and 5 take it from the
// subtype instead, so 3 << 5 (0x60) selects current on code 20. Channels beyond the module's size
// give kInputNone.
const KindCase kKindCases[] = {
    {"thermocouple board", 0, 0, 2, 0, 0, kInputThermo},
    {"resistance board", 0, 1, 3, 0, 0, kInputResist},
    {"current board", 0, 2, 15, 0, 0, kInputCurrent},
    {"current used as contact", 0, 2, 15, 0, 0x08, kInputCurrentAsDiscrete},
    {"code 9, thermocouple part", 0, 2, 9, 0, 0, kInputThermo},
    {"pneumatic board", 0, 3, 44, 0, 0, kInputPneumo},
    {"pulse board", 0, 4, 21, 0, 0, kInputPulse},
    {"universal voltage", 0, 5, 20, 7 << 5, 0, kInputVoltage},
    {"universal current", 0, 5, 20, 3 << 5, 0, kInputCurrent},
    {"universal thermocouple", 0, 6, 5, 0 << 5, 0, kInputThermo},
    {"universal resistance", 0, 6, 5, 2 << 5, 0, kInputResist},
    {"universal other", 0, 6, 5, 4 << 5, 0, kInputCurrent},
    {"mixed board, current pair", 0, 1, 6, 0, 0, kInputCurrent},
    {"mixed board, contacts", 0, 2, 6, 0, 0, kInputDiscrete},
    {"code 7, current part", 0, 3, 7, 0, 0, kInputCurrent},
    {"code 7, thermocouple part", 0, 4, 7, 0, 0, kInputThermo},
    {"code 12, resistance part", 0, 3, 12, 0, 0, kInputResist},
    {"discrete board, upper half", 0, 12, 1, 0, 0, kInputDiscrete},
    {"analog board, channel 8", 0, 8, 15, 0, 0, kInputNone},
    {"no board", 0, 0, 0, 0, 0, kInputNone},
    {"output board", 0, 0, 81, 0, 0, kInputNone},
    {"module of 5 channels, last", 4, 4, 4, 0, 0, kInputResist},
    {"module of 5 channels, beyond", 4, 5, 4, 0, 0, kInputNone},
    {"pneumatic module of 4, beyond", 5, 4, 44, 0, 0, kInputNone},
    {"module kind 5 in a 12-channel slot", 6, 0, 5, 0, 0, kInputNone},
    {"discrete module in an analog slot", 8, 11, 1, 0, 0, kInputDiscrete},
};

TEST_F(InputChannelsTest, RebuildBuildsTheClassOfTheConfiguredType) {
    for (const KindCase& k : kKindCases) {
        SCOPED_TRACE(k.name);
        // Rows reuse the same channels, so the subtype and module code of the row before must be
        // gone.
        std::memset(g_inputConfigs, 0, sizeof(InputConfig) * kInputConfigCount);
        std::memset(&g_hardwareConfig, 0, sizeof g_hardwareConfig);
        // Groups 4-8 map to analogModules 0-4. Group 3 must not appear in the table, since the
        // unsigned subtraction would wrap.
        if (k.group < 3) g_hardwareConfig.boardCodes[k.group] = k.moduleCode;
        else g_hardwareConfig.analogModules[k.group - 4] = k.moduleCode;
        const CChannelRef ref(k.group, k.number);
        // A channel served as a contact may have no analog record, as channel 12 of a discrete
        // board; the lookup then gives null and the sensor bytes are not stored.
        if (InputConfig* c = GetInputConfig(ref)) {
            c->sensorRange = k.sensorByte;
            c->inputOptions = k.optionsByte;
        }
        RebuildChannelObjects(true);
        EXPECT_EQ(QueryChannelKind(ref, false), k.expected);
        // An object exists even for a channel of type none, so the type code can be read in those
        // rows too.
        ASSERT_NE(GetInputObject(ref), nullptr);
        EXPECT_EQ(GetInputObject(ref)->GetTypeCode(), TypeCodeOf(k.expected));
        // Every record is switched off: the enabled query says none.
        EXPECT_EQ(QueryChannelKind(ref, true), kInputNone);
    }
}

TEST_F(InputChannelsTest, GroupsWithoutModuleTypes) {
    RebuildChannelObjects(true);
    EXPECT_EQ(QueryChannelKind(CChannelRef(3, 0), false), kInputDiscrete);
    EXPECT_EQ(QueryChannelKind(CChannelRef(3, 8), false), kInputNone);  // no such channel
    EXPECT_EQ(QueryChannelKind(CChannelRef(9, 11), false), kInputDiscrete);
    EXPECT_EQ(QueryChannelKind(CChannelRef(15, 0), false), kInputNone);
    EXPECT_EQ(QueryChannelKind(CChannelRef(16, 0), false), kInputNone);
    EXPECT_EQ(GetInputObject(CChannelRef(3, 0))->GetTypeCode(), kTypeDiscrete);

    // A current-input board in an I/O slot makes group 1's first eight
    // channels current inputs while its board position is empty.
    EXPECT_EQ(QueryChannelKind(CChannelRef(1, 0), false), kInputNone);
    // The slot type is read from the working copy, not from g_hardwareConfig. Type 5 covers
    // channels 0-7 and stops short of channel 8.
    g_hardwareWorkingCopy.slotTypes[2] = 5;
    EXPECT_EQ(QueryChannelKind(CChannelRef(1, 7), false), kInputCurrent);
    EXPECT_EQ(QueryChannelKind(CChannelRef(1, 8), false), kInputNone);

    // Bypassed module slots: fixed kinds.
    g_commonConfig.modeFlags = 0x80;
    // Module code 2 would mean a thermocouple module, but with mode bit 0x80 set the slot's code
    // no longer decides and group 4 is digital.
    g_hardwareConfig.analogModules[0] = 2;
    EXPECT_EQ(QueryChannelKind(CChannelRef(4, 0), false), kInputDigital);
    EXPECT_EQ(QueryChannelKind(CChannelRef(4, 8), false), kInputNone);
    EXPECT_EQ(QueryChannelKind(CChannelRef(9, 3), false), kInputDiscreteBypassed);
    EXPECT_EQ(QueryChannelKind(CChannelRef(0, 0), false), kInputNone);  // base unit unaffected
}

TEST_F(InputChannelsTest, ObjectLookups) {
    // There are 24 evaluator objects, so index 23 is the last one and 24 gives null.
    EXPECT_EQ(GetEvaluatorObject(24), nullptr);
    EXPECT_NE(GetEvaluatorObject(23), nullptr);
    EXPECT_EQ(GetInputObject(CChannelRef(17, 0)), nullptr);
    EXPECT_EQ(GetInputObject(CChannelRef(3, 8)), nullptr);
    // A reference made from a negative flat index must be answered with null, not used as a table
    // index.
    EXPECT_EQ(GetInputObject(CChannelRef::FromFlatIndex(-1)), nullptr);
    EXPECT_EQ(GetInputObject(CChannelRef(16, 127))->GetTypeCode(), kTypeExtern);
    // Distinct channels have distinct objects across all tables.
    EXPECT_NE(GetInputObject(CChannelRef(2, 15)), GetInputObject(CChannelRef(4, 0)));
    EXPECT_NE(GetInputObject(CChannelRef(3, 7)), GetInputObject(CChannelRef(9, 0)));
    // Group 15 has no objects of its own: its channel n is evaluator object n.
    EXPECT_EQ(GetInputObject(CChannelRef(15, 5)), GetEvaluatorObject(5));
}

// A discrete board has more channels than analog records, so two contacts share one record.
// Channel 3 starts at byte 0 of record 3, and channel 11 = 3 + 8 starts at byte 19 of the same
// record.
TEST_F(InputChannelsTest, DiscreteBoardShareTheAnalogRecords) {
    g_hardwareConfig.boardCodes[0] = 1;
    const uint8_t* record3 = reinterpret_cast<const uint8_t*>(&g_inputConfigs[3]);
    EXPECT_EQ(GetChannelSettings(CChannelRef(0, 3)), record3);
    EXPECT_EQ(GetChannelSettings(CChannelRef(0, 11)), record3 + 19);
    EXPECT_EQ(GetChannelSettingsSize(CChannelRef(0, 11)), 26u);
    // Group 4 channel 9 uses the second half of the slot's second record.
    EXPECT_EQ(GetChannelSettings(CChannelRef(4, 9)), reinterpret_cast<const uint8_t*>(&g_inputConfigs[25]) + 19);
    // A contact has no analog record of its own, so code that wants analog settings gets null
    // here.
    EXPECT_EQ(GetInputConfig(CChannelRef(0, 11)), nullptr);

    // Enabling channel 11 (byte 10 of the second half) leaves channel 3 off.
    reinterpret_cast<uint8_t*>(&g_inputConfigs[3])[19 + 10] = 0x20;
    RebuildChannelObjects(true);
    EXPECT_FALSE(GetInputObject(CChannelRef(0, 11))->IsOff());
    EXPECT_TRUE(GetInputObject(CChannelRef(0, 3))->IsOff());
    EXPECT_EQ(GetInputObject(CChannelRef(0, 3))->GetStateCode(CChannelRef(0, 3)), kStateNotInUse);
}

// An apply must not lose a running channel's value, yet a changed sensor type must not inherit the
// old value. The test applies the settings three times with false: unchanged, with signalling
// switched off, and with another board.
TEST_F(InputChannelsTest, ApplyKeepsStateUnlessTheTypeChanged) {
    g_hardwareConfig.boardCodes[0] = 2;  // thermocouples
    Analog(0, 0.0f, 500.0f);
    const CChannelRef ref(0, 0);
    RebuildChannelObjects(true);
    CAbstractInput* o = GetInputObject(ref);
    EXPECT_EQ(o->GetStatusFlags(), kStatusNoValue);
    // The first stored value is also what clears kStatusNoValue.
    StoreSimulatedValue(ref, 120.0f);
    EXPECT_DOUBLE_EQ(o->GetValue(ref), 120.0);

    RebuildChannelObjects(false);
    EXPECT_DOUBLE_EQ(o->GetValue(ref), 120.0);
    EXPECT_FALSE(o->TestStatus(kStatusNoValue));
    // Signalling off follows the record at every apply.
    g_inputConfigs[0].flags |= 0x10;
    RebuildChannelObjects(false);
    EXPECT_TRUE(o->TestStatus(kStatusSignallingOff));

    g_hardwareConfig.boardCodes[0] = 3;  // now resistance thermometers
    RebuildChannelObjects(false);
    // The channel now has an object of another class, so the pointer has to be fetched again
    // before it is used.
    o = GetInputObject(ref);
    EXPECT_EQ(o->GetTypeCode(), kTypeResist);
    EXPECT_DOUBLE_EQ(o->GetValue(ref), 0.0);
    EXPECT_TRUE(o->TestStatus(kStatusNoValue));
    EXPECT_EQ(o->GetStateCode(ref), kStateFault);  // no value yet counts as a fault
}

TEST_F(InputChannelsTest, BypassedDiscreteChannelIsRebuiltAtEveryApply) {
    g_commonConfig.modeFlags = 0x80;
    // Discrete records run on from group to group: group 3 takes the first eight, so group 9
    // starts at index 8.
    g_discreteConfigs[8].flags = 0x20;  // group 9 channel 0
    g_discreteConfigs[0].flags = 0x20;  // group 3 channel 0
    const CChannelRef bypassed(9, 0), local(3, 0);
    RebuildChannelObjects(true);
    StoreSimulatedValue(bypassed, 1.0f);
    StoreSimulatedValue(local, 1.0f);
    RebuildChannelObjects(false);
    // Comparing the whole flag word shows that the bypassed channel is back to its starting state,
    // while the local one still holds its contact value after the same apply.
    EXPECT_EQ(GetInputObject(bypassed)->GetStatusFlags(), kStatusNoValue);
    EXPECT_TRUE(GetInputObject(local)->GetRawState());
    // Group 3 inputs have a value from the start.
    EXPECT_FALSE(GetInputObject(local)->TestStatus(kStatusNoValue));
}

// One simulated reading on a 0-100 channel: whether the record asks for a range fault, the value
// fed in, the value that must be held, and the status bits that must be set.
struct SimulatedCase {
    const char* name;
    bool rangeFault;
    float value;
    double stored;
    uint32_t faultBits;
};

TEST_F(InputChannelsTest, SimulatedValuesAreClampedOrFlagged) {
    const SimulatedCase cases[] = {
        {"in range", false, 42.0f, 42.0, 0},
        {"above, clamped", false, 150.0f, 100.0, 0},
        {"below, clamped", false, -5.0f, 0.0, 0},
        {"above, fault", true, 150.0f, 150.0, kStatusSensorFault | kStatusActive},
        {"below, fault", true, -5.0f, -5.0, kStatusSensorFault | kStatusActive},
        {"in range, fault bit set", true, 99.0f, 99.0, 0},
    };
    g_hardwareConfig.boardCodes[0] = 15;
    const CChannelRef ref(0, 1);
    for (const SimulatedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Option bit 0x04 chooses the treatment. Without it 150 is clamped to 100 and no fault is
        // raised; with it 150 is kept as it is and the channel goes into sensor fault.
        Analog(1, 0.0f, 100.0f).inputOptions = c.rangeFault ? 0x04 : 0x00;
        RebuildChannelObjects(true);
        // The annunciator and the journal are global, so they are emptied to let the counts below
        // belong to one row.
        g_annunciator = CAnnunciator{};
        CEventJournal::SetCount(0);
        CEventJournal::SetWriteIndex(0);
        CAbstractInput* o = GetInputObject(ref);
        StoreSimulatedValue(ref, c.value);
        // The second store repeats the condition: a fault that is already standing must not log
        // event 8 again.
        StoreSimulatedValue(ref, c.value);
        EXPECT_DOUBLE_EQ(o->GetValue(ref), c.stored);
        EXPECT_EQ(o->GetStatusFlags() & (kStatusFaultMask | kStatusActive), c.faultBits);
        EXPECT_EQ(CountEvents(8), c.faultBits ? 1 : 0);
        EXPECT_EQ(g_annunciator.GetActive() & CAnnunciator::kChannelFault, c.faultBits ? CAnnunciator::kChannelFault : 0u);
    }
}

TEST_F(InputChannelsTest, SensorFaultEndsAfterHundredPassesInRange) {
    g_hardwareConfig.boardCodes[0] = 15;
    Analog(0, 0.0f, 100.0f).inputOptions = 0x04;
    const CChannelRef ref(0, 0);
    RebuildChannelObjects(true);
    CAbstractInput* o = GetInputObject(ref);
    StoreSimulatedValue(ref, 150.0f);
    Pass();
    EXPECT_EQ(o->GetStateCode(ref), kStateFault);
    int passes = 0;
    // The bound of 200 turns a fault that does not end into a failed expectation instead of an
    // endless loop.
    while (o->HasFault() && passes < 200) {
        StoreSimulatedValue(ref, 50.0f);
        Pass();
        ++passes;
    }
    EXPECT_EQ(passes, 101);  // the pass that starts the delay plus 100
    EXPECT_EQ(CountEvents(9), 1);
    EXPECT_EQ(o->GetStateCode(ref), kStateNormal);
    EXPECT_FALSE(o->IsActive());
    EXPECT_EQ(g_annunciator.GetActive() & CAnnunciator::kChannelFault, 0u);

    // A value out of range again within the delay keeps the fault and
    // abandons the delay.
    StoreSimulatedValue(ref, 150.0f);
    for (int i = 0; i < 50; ++i) {
        StoreSimulatedValue(ref, 50.0f);
        Pass();
    }
    StoreSimulatedValue(ref, 150.0f);
    for (int i = 0; i < 60; ++i) {
        StoreSimulatedValue(ref, 50.0f);
        Pass();
    }
    EXPECT_TRUE(o->HasFault());
    // One event from the first fault and one from the second. The bad value in the middle of the
    // delay adds none, because the fault had not ended.
    EXPECT_EQ(CountEvents(8), 2);
}

TEST_F(InputChannelsTest, CorrectionsApplyToSimulatedAndPlantValues) {
    g_hardwareConfig.boardCodes[0] = 15;
    InputConfig& c = Analog(0, 0.0f, 100.0f);
    c.spanCorrection = 119;  // gain 1.01
    c.zeroCorrection = 109;  // offset 0.5 % of the range
    c.inputOptions = 0x04;
    const CChannelRef ref(0, 0);
    RebuildChannelObjects(true);
    CAbstractInput* o = GetInputObject(ref);
    StoreSimulatedValue(ref, 50.0f);
    // 50 * 1.01 + 0.5 = 51. The offset is 0.5 % of the range of 100, not of the value.
    EXPECT_NEAR(o->GetValue(ref), 51.0, 1e-9);

    // The plant's write is neither clamped nor flagged, and it counts as a
    // value even after an apply.
    RebuildChannelObjects(true);
    StorePlantValue(ref, 150.0f);
    // 150 * 1.01 + 0.5 = 152, so the corrections are applied here too and the result may lie
    // beyond the range.
    EXPECT_NEAR(o->GetValue(ref), 152.0, 1e-9);
    EXPECT_EQ(o->GetStatusFlags() & (kStatusFaultMask | kStatusActive), 0u);
    EXPECT_EQ(CountEvents(8), 0);
}

TEST_F(InputChannelsTest, PulseInputRaisesNoRangeFault) {
    g_hardwareConfig.boardCodes[0] = 21;
    // On a pulse input this byte has another meaning, so the same bit that asks for a range fault
    // elsewhere must leave the value simply clamped to 100.
    Analog(0, 0.0f, 100.0f).inputOptions = 4;  // reset by output 4, not a fault bit
    const CChannelRef ref(0, 0);
    RebuildChannelObjects(true);
    StoreSimulatedValue(ref, 150.0f);
    EXPECT_DOUBLE_EQ(GetInputObject(ref)->GetValue(ref), 100.0);
    EXPECT_FALSE(GetInputObject(ref)->HasFault());
}

TEST_F(InputChannelsTest, SimulatedValuesOfOtherChannelKinds) {
    g_discreteConfigs[2].flags = 0x20;
    // A network channel is switched on by a source other than 0. Its kind is held in the flags
    // from bit 1 upwards: 0 is analog, 1 discrete and 2 a status signal.
    g_externConfigs[0].source = 1;  // analog network channel
    g_externConfigs[1].source = 2;
    g_externConfigs[1].flags = 1 << 1;  // discrete
    g_externConfigs[2].flags = 1 << 1;  // discrete, switched off (no source)
    RebuildChannelObjects(true);

    const CChannelRef contact(3, 2), analog(16, 0), discrete(16, 1), off(16, 2);
    StoreSimulatedValue(contact, 1.0f);
    EXPECT_TRUE(GetInputObject(contact)->GetRawState());
    EXPECT_FALSE(GetInputObject(contact)->IsActive());  // the alarm pass decides

    StoreSimulatedValue(analog, 123.5f);
    EXPECT_DOUBLE_EQ(GetInputObject(analog)->GetValue(analog), 123.5);
    EXPECT_FALSE(GetInputObject(analog)->TestStatus(kStatusNoValue));

    StoreSimulatedValue(discrete, 1.0f);
    // Unlike the contact above, a discrete network channel changes state at the store itself; no
    // alarm pass has run.
    EXPECT_EQ(GetInputObject(discrete)->GetStateCode(discrete), kStateWarningLow);
    EXPECT_DOUBLE_EQ(GetInputObject(discrete)->GetValue(discrete), 1.0);
    StoreSimulatedValue(discrete, 0.0f);
    EXPECT_EQ(GetInputObject(discrete)->GetStateCode(discrete), kStateNormal);
    // Switching on and off again leaves one event of type 0 and one of type 2.
    EXPECT_EQ(CountEvents(0), 1);
    EXPECT_EQ(CountEvents(2), 1);

    StoreSimulatedValue(off, 1.0f);
    // A channel without a source ignores the stored value and still has none.
    EXPECT_EQ(GetInputObject(off)->GetStatusFlags(), kStatusNotInUse | kStatusNoValue);
}

TEST_F(InputChannelsTest, NetworkChannelKindChangeReinitialises) {
    g_externConfigs[5].source = 3;
    const CChannelRef ref(16, 5);
    RebuildChannelObjects(true);
    StoreSimulatedValue(ref, 7.0f);
    RebuildChannelObjects(false);
    EXPECT_FALSE(GetInputObject(ref)->TestStatus(kStatusNoValue));
    // The class stays the same when only the kind bits change, so the rebuild has to compare the
    // kind as well; otherwise the 7.0 would survive as a status signal's value.
    g_externConfigs[5].flags = 2 << 1;  // now a status signal
    RebuildChannelObjects(false);
    EXPECT_TRUE(GetInputObject(ref)->TestStatus(kStatusNoValue));
    StoreSimulatedValue(ref, 1.0f);
    EXPECT_EQ(GetInputObject(ref)->GetStateCode(ref), kStateStatusSignal);
}

// The argument is a flat index. Groups 0-2 take 16 places each, group 3 takes 8 and groups 4-14
// take 12 each, so evaluators start at 48 + 8 + 132 = 188. The 24 evaluators and 128 network
// channels follow, starting at 188 and 212 and ending at 339. With true as second argument a
// switched-off channel does not count.
TEST_F(InputChannelsTest, AnalogSourceChannels) {
    g_hardwareConfig.boardCodes[0] = 2;
    g_hardwareConfig.boardCodes[1] = 1;
    Analog(0, 0.0f, 100.0f);
    g_evalConfigs[1].flags = 0x20;
    g_externConfigs[0].source = 1;
    g_externConfigs[1].flags = 1 << 1;
    g_externConfigs[1].source = 1;
    EXPECT_TRUE(IsAnalogSourceChannel(0, true));
    EXPECT_FALSE(IsAnalogSourceChannel(1, true));   // switched off
    EXPECT_TRUE(IsAnalogSourceChannel(1, false));
    EXPECT_FALSE(IsAnalogSourceChannel(16, false));  // a contact
    EXPECT_FALSE(IsAnalogSourceChannel(188, true));
    EXPECT_TRUE(IsAnalogSourceChannel(188, false));
    EXPECT_TRUE(IsAnalogSourceChannel(189, true));
    EXPECT_TRUE(IsAnalogSourceChannel(212, true));
    // Network channel 1 is switched on but discrete, so it is refused whether or not enabling
    // matters.
    EXPECT_FALSE(IsAnalogSourceChannel(213, false));
    EXPECT_FALSE(IsAnalogSourceChannel(214, true));
    EXPECT_TRUE(IsAnalogSourceChannel(214, false));
    EXPECT_FALSE(IsAnalogSourceChannel(340, false));
    EXPECT_FALSE(IsAnalogSourceChannel(-1, false));
}

TEST_F(InputChannelsTest, HysteresisByClass) {
    g_hardwareConfig.boardCodes[0] = 15;
    g_hardwareConfig.boardCodes[1] = 2;
    Analog(0, 0.0f, 200.0f);
    // Bit 0x80 marks a hysteresis given in the record, in tenths of a percent: 25 is 2.5 % of 200,
    // which is 5. Without it the class decides: 1 % for the current input (2.0) and 0.5 % for the
    // thermocouple (1.0).
    Analog(1, 0.0f, 200.0f).hysteresis = 0x80 | 25;  // 2.5 % given
    Analog(8, 0.0f, 200.0f);                          // group 1: thermocouple
    RebuildChannelObjects(true);
    EXPECT_FLOAT_EQ(GetInputObject(CChannelRef(0, 0))->AsAnalog()->GetHysteresis(), 2.0f);
    EXPECT_FLOAT_EQ(GetInputObject(CChannelRef(0, 1))->AsAnalog()->GetHysteresis(), 5.0f);
    EXPECT_FLOAT_EQ(GetInputObject(CChannelRef(1, 0))->AsAnalog()->GetHysteresis(), 1.0f);
}

// Records of any byte values: every object is rebuilt, ticked, fed and
// checked without leaving its tables (the sanitizers watch), and a channel
// with a sound record next to them works as configured.
TEST_F(InputChannelsTest, ArbitraryRecordsStayInBounds) {
    // A fixed seed gives the same records on each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    auto fill = [&rng](void* p, std::size_t n) {
        auto* b = static_cast<uint8_t*>(p);
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(rng());
    };
    for (int round = 0; round < 8; ++round) {
        fill(g_inputConfigs, sizeof(InputConfig) * kInputConfigCount);
        fill(g_discreteConfigs, sizeof(DiscreteInputConfig) * kDiscreteConfigCount);
        fill(g_evalConfigs, sizeof(EvalConfig) * kEvalConfigCount);
        fill(g_externConfigs, sizeof(ExternChannelConfig) * kExternConfigCount);
        fill(&g_commonConfig, sizeof g_commonConfig);
        // Clears the bypass bit, which would give the module groups fixed kinds and leave their
        // random module codes untried.
        g_commonConfig.modeFlags &= 0x7F;
        fill(&g_hardwareConfig, sizeof g_hardwareConfig);
        g_hardwareConfig.boardCodes[0] = 15;
        // Copied after board 0 is set, so both copies agree on the board of the channel that is
        // checked.
        g_hardwareWorkingCopy = g_hardwareConfig;
        InputConfig& sound = Analog(0, 0.0f, 100.0f);
        sound.delayCodes = 0x20;  // L only, no delays
        sound.limits[kLimitL] = 10.0f;
        sound.inputOptions = 0;
        sound.hysteresis = 0;
        sound.averaging = 0;  // a filling window would count as a fault
        g_commonConfig.onDelays[0] = 0;
        g_commonConfig.offDelays[0] = 0;
        g_runStatus = 0;

        // Even rounds start the objects afresh; odd rounds apply new random records over the state
        // that the round before left.
        RebuildChannelObjects(round % 2 == 0);
        for (int pass = 0; pass < 5; ++pass) {
            for (int flat = 0; flat < kFlatChannelCount; ++flat) {
                const CChannelRef ref = CChannelRef::FromFlatIndex(flat);
                // The values run from -50 over -13, 24 and 61 to 98, so the sound channel's range
                // of 0-100 is left at the low end.
                StoreSimulatedValue(ref, static_cast<float>(pass * 37 - 50));
                if (flat % 3 == 0) StorePlantValue(ref, 1e30f);
                GetInputObject(ref)->GetStateCode(ref);
                GetInputObject(ref)->IsNearAlarmLimit(ref);
            }
            // Must follow the loop, which has just written 1e30 to flat index 0. The 5.0 is below
            // the L limit of 10, so the pass raises the low warning expected at the end.
            StoreSimulatedValue(CChannelRef(0, 0), 5.0f);
            Pass();
            // 340 is one past the last flat index.
            AcknowledgeInputAlarms(340);
            GetAlarmEventAge(CChannelRef::FromFlatIndex(pass));
        }
        const CChannelRef ref(0, 0);
        EXPECT_EQ(GetInputObject(ref)->GetStateCode(ref), kStateWarningLow) << round;
    }
}

}  // namespace
