/*
 * Checks the host's signal generators twice: generator_value alone as a function of a record and a
 * time, then emulator_settings on the built-in device image. The fixture sets the clock and loads
 * the built-in document, so a test starts from known generator rows and plant objects. Tests then
 * edit rows through the setters, run a pass and read the result back from the input channels.
 * step_generators takes its time from the clock, counted from the load, while step_generators_at
 * is given the seconds directly. A channel that is a plant target belongs to the plant, and the
 * generator pass leaves it alone.
 */
#include "host/model/emulator_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/config_records.h"
#include "display/char_table.h"
#include "host/model/builtin_settings.h"
#include "host/model/channel_texts.h"
#include "host/model/host_channel.h"
#include "host/model/settings_document.h"
#include "host/model/signal_generators.h"
#include "tests/support/demo_device.h"

namespace {

// ---------------------------------------------------------------------------
// Generator values

TEST(GeneratorValueTest, EveryKindOverItsPeriod) {
    struct Case {
        const char* name;
        // Fields run channel, type, period, low, high, but their meaning shifts with the kind.
        // Type 0 returns period itself as the constant. For a two-state channel of type 1, low is
        // the off time and high the on time in seconds, and period is not used.
        generator_record record;
        bool two_state;
        // Seconds from the start of the signal. Times past one period wrap: 420 s in a 240 s sine
        // is 180 s into the second period, so 45. With 2 s off and 3 s on, 5.5 s is 0.5 s into the
        // second cycle, so off.
        float t;
        float want;
    } cases[] = {
        {"constant", {kNoChannel, 0, 42.5f, 0, 100}, false, 17.0f, 42.5f},
        // Sine 20-45 over 240 s: it starts in the middle and falls first.
        {"sine start", {kNoChannel, 1, 240, 20, 45}, false, 0.0f, 32.5f},
        {"sine quarter", {kNoChannel, 1, 240, 20, 45}, false, 60.0f, 20.0f},
        {"sine half", {kNoChannel, 1, 240, 20, 45}, false, 120.0f, 32.5f},
        {"sine three quarters", {kNoChannel, 1, 240, 20, 45}, false, 180.0f, 45.0f},
        {"sine next period", {kNoChannel, 1, 240, 20, 45}, false, 420.0f, 45.0f},
        {"sine period 0", {kNoChannel, 1, 0, 20, 45}, false, 33.0f, 20.0f},
        // Saw 0-100 over 10 s: high, down to low at half the period, back up.
        {"saw start", {kNoChannel, 2, 10, 0, 100}, false, 0.0f, 100.0f},
        {"saw quarter", {kNoChannel, 2, 10, 0, 100}, false, 2.5f, 50.0f},
        {"saw half", {kNoChannel, 2, 10, 0, 100}, false, 5.0f, 0.0f},
        {"saw three quarters", {kNoChannel, 2, 10, 0, 100}, false, 7.5f, 50.0f},
        {"saw period 0", {kNoChannel, 2, 0, 7, 100}, false, 3.0f, 7.0f},
        // On/off: 2 s off, 3 s on, repeating.
        {"off at 1 s", {kNoChannel, 1, 0, 2, 3}, true, 1.0f, 0.0f},
        {"on at 2.5 s", {kNoChannel, 1, 0, 2, 3}, true, 2.5f, 1.0f},
        {"on at 4.9 s", {kNoChannel, 1, 0, 2, 3}, true, 4.9f, 1.0f},
        {"off again at 5.5 s", {kNoChannel, 1, 0, 2, 3}, true, 5.5f, 0.0f},
        {"off time 0: the on value", {kNoChannel, 1, 0, 0, 3}, true, 1.0f, 3.0f},
        {"times adding up to 0", {kNoChannel, 1, 0, 2, -2}, true, 1.0f, 0.0f},
        {"two-state constant", {kNoChannel, 0, 1, 0, 100}, true, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const auto v = generator_value(c.record, c.two_state, c.t);
        // ASSERT rather than EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(v.has_value()) << c.name;
        EXPECT_NEAR(*v, c.want, 1e-4f) << c.name;
    }
    // A type above 2 yields no value at all instead of a default, for analog and two-state
    // channels alike.
    EXPECT_FALSE(generator_value({kNoChannel, 3, 1, 2, 3}, false, 1.0f).has_value());
    EXPECT_FALSE(generator_value({kNoChannel, 0xFFFFFFFFu, 1, 2, 3}, true, 1.0f).has_value());
}

// ---------------------------------------------------------------------------
// On the built-in image

class EmulatorSettingsTest : public DemoDeviceTest {
protected:
    // The tick must be set before the load, since the load fixes time zero for step_generators.
    // Tests that move the clock therefore write 5000 plus the milliseconds they want to have
    // passed.
    void SetUp() override {
        DemoDeviceTest::SetUp();
        clock_.SetTick(5000);
        settings_.load_builtin();
    }

    // Keeps the order of the generator list, so callers can check the ordering as well as the
    // contents.
    static std::vector<uint32_t> Nums(const emulator_settings& s) {
        std::vector<uint32_t> out;
        for (const generator_record& r : s.generators()) out.push_back(host_channel_number(r.channel));
        return out;
    }

    emulator_settings settings_;
};

TEST_F(EmulatorSettingsTest, BuiltInDocumentGivesTheDemoGeneratorsAndObjects) {
    // Every channel of the image has a generator, in channel order; the
    // document sets those of groups 0, 1 and 3.
    const std::vector<uint32_t> nums = Nums(settings_);
    EXPECT_TRUE(std::is_sorted(nums.begin(), nums.end()));
    // A host channel number is group x 256 + number: 263 is group 1 number 7, and 768 is group 3
    // number 0. These are the first and last of eight channels in groups 0, 1 and 3.
    for (uint32_t n : {0u, 7u, 256u, 263u, 768u, 775u}) {
        EXPECT_NE(std::find(nums.begin(), nums.end(), n), nums.end()) << n;
    }
    // The document's generators: a sine of 240 s between 20 and 45 on
    // "Темп 202" (num 257), every other one the constant 0.
    int constants = 0;
    for (const generator_record& r : settings_.generators()) {
        if (host_channel_number(r.channel) == 257) {
            EXPECT_EQ(r.type, 1u);
            EXPECT_EQ(r.period, 240.0f);
            EXPECT_EQ(r.low, 20.0f);
            EXPECT_EQ(r.high, 45.0f);
        } else if (r.type == 0 && r.period == 0.0f && r.low == 0.0f && r.high == 100.0f) {
            ++constants;
        }
    }
    // One less than the row count means the sine row exists exactly once and the remaining rows
    // hold the defaults. Were channel 257 missing, the count would equal the size and fail.
    EXPECT_EQ(constants, static_cast<int>(nums.size()) - 1);

    struct Want {
        uint32_t num;
        // One gain serves for both directions, because these objects rise and fall with the same
        // K.
        double K;
        int tau, order, sensivity, gap;
        double distortion;
        std::vector<int> T;
    } units[] = {
        {0, 1.1, 4000, 2, 1024, 1, 0.3, {3000, 2000}},   {65535, 0.5, 5000, 2, 1024, 1, 0.3, {2000, 1000}},
        {2, 0.8, 1000, 3, 1024, 1, 0.5, {1000, 2000, 3000}}, {1, 1, 2000, 2, 2048, 0, 0, {1000, 2000}},
        {256, 0.9, 1000, 1, 2048, 0, 0, {1000}},         {65535, 1, 0, 1, 2048, 0, 0, {10}},
        {258, 0.8, 3000, 2, 2048, 0, 0, {1000, 2000}},   {65535, 1, 0, 1, 2048, 0, 0, {10}},
    };
    const plant_model& plant = settings_.plant();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const Want& w = units[i];
        const Unit& u = plant.object(i);
        EXPECT_EQ(host_channel_number(plant.target(i)), w.num);
        EXPECT_EQ(u.K_obp(), w.K);
        EXPECT_EQ(u.K_obm(), w.K);
        EXPECT_EQ(u.tau(), w.tau);
        EXPECT_EQ(u.order(), w.order);
        EXPECT_EQ(u.K_nonlin(), 0);
        EXPECT_EQ(u.sensivity(), w.sensivity);
        EXPECT_EQ(u.gap(), w.gap);
        EXPECT_EQ(u.distortion(), w.distortion);
        EXPECT_EQ(u.T(), w.T);
    }
}

TEST_F(EmulatorSettingsTest, GeneratorsDriveTheirChannelsOncePerPass) {
    // The channel named driven is number 0, which the document makes the target of plant object 0.
    const CChannelRef sine(1, 1), constant(0, 3), driven(0, 0), contact(3, 2);
    ASSERT_TRUE(settings_.set_type(constant, 0));
    ASSERT_TRUE(settings_.set_period(constant, 0.0f));
    ASSERT_TRUE(settings_.set_type(contact, 0));
    ASSERT_TRUE(settings_.set_period(contact, 0.0f));
    // Marker values: 33 must survive the pass because the channel is skipped, while 50 must be
    // replaced by the constant 0.
    StoreSimulatedValue(driven, 33.0f);
    StoreSimulatedValue(constant, 50.0f);
    // 60 s after the load: the sine is at its low, a quarter period in.
    clock_.SetTick(5000 + 60000);
    // 65000 - 5000 ms gives 60 s, a quarter of 240 s. The sine falls first, so 32.5 - 12.5 = 20;
    // at 180 s it is 32.5 + 12.5 = 45.
    settings_.step_generators();
    EXPECT_NEAR(Value(sine), 20.0, 1e-3);
    EXPECT_EQ(Value(constant), 0.0);
    EXPECT_EQ(Value(driven), 33.0);  // a plant target: its generator is skipped
    clock_.SetTick(5000 + 180000);
    settings_.step_generators();
    EXPECT_NEAR(Value(sine), 45.0, 1e-3);

    // Edits take effect at the next pass.
    ASSERT_TRUE(settings_.set_period(constant, 12.5f));
    // From here the contact is 2 s off and 3 s on. 2.5 s falls in the on part; 6.0 s is 1.0 s into
    // the next cycle, so off.
    ASSERT_TRUE(settings_.set_type(contact, 1));
    ASSERT_TRUE(settings_.set_low(contact, 2.0f));
    ASSERT_TRUE(settings_.set_high(contact, 3.0f));
    settings_.step_generators_at(2.5f);
    EXPECT_EQ(Value(constant), 12.5);
    EXPECT_TRUE(Input(contact).GetRawState());
    settings_.step_generators_at(6.0f);
    EXPECT_FALSE(Input(contact).GetRawState());

    // A channel that becomes a plant target is left to the plant.
    settings_.plant().set_target(5, constant);
    // The edit gives the row a value that differs from the 12.5 already in the channel, so an
    // unchanged 12.5 shows that the pass skipped it.
    settings_.set_period(constant, 99.0f);
    settings_.step_generators_at(1.0f);
    EXPECT_EQ(Value(constant), 12.5);
}

TEST_F(EmulatorSettingsTest, ValuesOutsideTheRangeAreClampedUnlessTheyAreAFault) {
    const CChannelRef flow(0, 3);  // range 0-100
    settings_.set_type(flow, 0);
    settings_.set_period(flow, 150.0f);
    settings_.step_generators_at(1.0f);
    EXPECT_EQ(Value(flow), 100.0);
    EXPECT_FALSE(Input(flow).HasFault());

    // Index 3 is the flat number of group 0 number 3. The row still asks for 150, so the option
    // bit alone turns clamping to 100 into storing 150 with a sensor fault.
    g_inputConfigs[3].inputOptions |= 0x04;  // out of range is a fault
    Apply();
    settings_.step_generators_at(1.0f);
    EXPECT_EQ(Value(flow), 150.0);
    EXPECT_TRUE(Input(flow).TestStatus(kStatusSensorFault));
}

TEST_F(EmulatorSettingsTest, PutSimulatedValueFeedsEachKindOfChannel) {
    // B1 analog, B2 two-state network channels.
    g_externConfigs[0].source = 1;
    // The narrow range 0-10 makes the later 25.5 lie outside it, which shows that network values
    // bypass the clamping.
    g_externConfigs[0].rangeLow = 0;
    g_externConfigs[0].rangeHigh = 10;
    g_externConfigs[1].source = 1;
    g_externConfigs[1].flags = ExternChannelConfig::kDiscrete << 1;
    Apply();
    const CChannelRef netAnalog(16, 0), netState(16, 1), contact(3, 0), analog(0, 4);

    struct Case {
        const char* name;
        CChannelRef ref;
        float value;
    } cases[] = {{"network analog", netAnalog, 25.5f},
                 {"network two-state", netState, 1.0f},
                 {"discrete", contact, 1.0f},
                 {"analog", analog, -5.0f}};
    for (const Case& c : cases) {
        // Raised first, so that finding it clear afterwards can be credited to
        // put_simulated_value.
        Input(c.ref).SetStatusBits(kStatusNoValue);
        put_simulated_value(c.ref, c.value);
        EXPECT_FALSE(Input(c.ref).TestStatus(kStatusNoValue)) << c.name;
    }
    EXPECT_EQ(Value(netAnalog), 25.5);  // as received, not clamped
    EXPECT_TRUE(Input(netState).IsActive());
    EXPECT_TRUE(Input(contact).GetRawState());
    EXPECT_EQ(Value(analog), 0.0);  // clamped to the range

    put_simulated_value(netState, 0.0f);
    put_simulated_value(contact, 0.0f);
    EXPECT_FALSE(Input(netState).IsActive());
    EXPECT_FALSE(Input(contact).GetRawState());

    // A value that is not a number changes nothing.
    put_simulated_value(analog, std::numeric_limits<float>::quiet_NaN());
    // The 0 is left from the clamped -5. A stored NaN would fail here, since NaN equals nothing.
    EXPECT_EQ(Value(analog), 0.0);
}

TEST_F(EmulatorSettingsTest, NetworkChannelsOffAtLoadGetNoGeneratorAndOffChannelsAreNotWritten) {
    g_externConfigs[0].source = 1;  // B1 on, B2 off
    Apply();
    // Counted before the reload: switching a channel on does not add a row until the document is
    // loaded again.
    const size_t without = settings_.generators().size();
    settings_.load_builtin();
    const CChannelRef b1(16, 0), b2(16, 1);
    // Compares addresses, to tell the real row from the spare record that an unknown channel gets.
    // Group 16 comes last in channel order, so B1's row is at the back.
    EXPECT_EQ(&settings_.find_generator(b1), &settings_.generators().back());
    EXPECT_EQ(settings_.generators().size(), without + 1);
    // B2 was off at the load and has no row, so the setter reports failure.
    EXPECT_FALSE(settings_.set_period(b2, 1.0f));

    settings_.set_period(b1, 7.0f);
    settings_.step_generators_at(1.0f);
    EXPECT_EQ(Value(b1), 7.0);
    g_externConfigs[0].source = 0;  // switched off later: the row stays
    Apply();
    // The row still accepts the edit, but the pass does not write to an off channel, so the value
    // stays at 7.
    settings_.set_period(b1, 8.0f);
    settings_.step_generators_at(1.0f);
    EXPECT_EQ(settings_.generators().size(), without + 1);
    EXPECT_TRUE(Input(b1).IsOff());
    EXPECT_EQ(Value(b1), 7.0);
}

TEST_F(EmulatorSettingsTest, ClearNoValueFlagsReachesChannelsWithoutAGenerator) {
    const CChannelRef refs[] = {CChannelRef(0, 0), CChannelRef(1, 7), CChannelRef(3, 7), CChannelRef(15, 0),
                                CChannelRef(16, 5), CChannelRef(4, 0)};
    // The channels differ in kind: number 0 is a plant target and (1, 7) has a generator row, so a
    // generator pass alone would not reach them all.
    for (const CChannelRef& r : refs) Input(r).SetStatusBits(kStatusNoValue);
    settings_.clear_no_value_flags();
    for (const CChannelRef& r : refs) EXPECT_FALSE(Input(r).TestStatus(kStatusNoValue)) << host_channel_number(r);
}

TEST_F(EmulatorSettingsTest, FindGeneratorGivesAFreshSpareRecordForUnknownChannels) {
    generator_record& r = settings_.find_generator(CChannelRef(1, 1));
    EXPECT_EQ(r.period, 240.0f);
    generator_record& spare = settings_.find_generator(CChannelRef(2, 0));
    EXPECT_EQ(spare.channel, kNoChannel);
    spare.period = 55.0f;
    spare.type = 2;
    // The second miss must show defaults again, despite the 55 and type 2 just written. Edits to a
    // record from a miss are lost, so check its channel before relying on it.
    const generator_record& again = settings_.find_generator(CChannelRef(2, 1));
    EXPECT_EQ(again.period, 0.0f);
    EXPECT_EQ(again.type, 0u);
    EXPECT_EQ(again.high, 100.0f);

    // Values that are not numbers are refused.
    EXPECT_FALSE(settings_.set_low(CChannelRef(1, 1), std::numeric_limits<float>::infinity()));
    EXPECT_EQ(settings_.find_generator(CChannelRef(1, 1)).low, 20.0f);
}

TEST_F(EmulatorSettingsTest, ChannelTagsComeThroughTheDisplayTable) {
    // Letters with a Latin look-alike come back as the Latin ones.
    EXPECT_EQ(channel_tag_text(CChannelRef(0, 0)), "Pacxoд 1");
    EXPECT_EQ(channel_tag_text(CChannelRef(3, 2)), "Kлaпaн 1");
    // Passing the expected text through the display encoding and back gives it the same Latin
    // substitutions as the tag, so no mixed spelling is needed here.
    const auto tag = "Давлен 2"_dt;
    EXPECT_EQ(channel_tag_text(CChannelRef(0, 1)), DisplayToUtf8(tag.data(), tag.size()));
    EXPECT_EQ(channel_tag_text(kNoChannel), "");
}

}  // namespace
