/*
 * Checks how raw sensor signals become engineering values. The first part tests the characteristic
 * tables and the two functions that read them, SensorTableForward from temperature to signal and
 * SensorTableLookup back again. The second part runs the input classes on record 0: the record is
 * filled, an object is initialised on it, and its value and fault flag are read. Cold junction
 * handling and the averaging window come last; both keep state from one call to the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/input_channels.h"
#include "core/sensor_tables.h"
#include "tests/support/controller_state.h"
#include "tests/support/test_clock_guard.h"

namespace {

const float* Thermo(unsigned selector) { return GetThermocoupleTable(selector); }
const float* Resist(unsigned selector) { return GetResistanceTable(selector); }

// Element 0 of a table is the index of its last point. Elements 1 and 2 are the first and last
// temperature, and the signals start at element 3, one for each 10 degrees.
unsigned Last(const float* t) { return static_cast<unsigned>(t[0]); }

// ---------------------------------------------------------------------------
// The tables

struct TableShape {
    const char* name;
    const float* table;
    float first, last;
};

TEST(SensorTables, CoverTheirRangesEveryTenDegreesRising) {
    const TableShape shapes[] = {
        {"L", Thermo(0), -200, 800},   {"E", Thermo(1), -270, 1000},  {"K", Thermo(2), -270, 1370},
        {"R", Thermo(3), -50, 1760},   {"S", Thermo(4), -50, 1760},   {"B", Thermo(5), 50, 1820},
        {"J", Thermo(6), -210, 1200},  {"T", Thermo(7), -270, 400},   {"N", Thermo(8), -270, 1300},
        {"A-1", Thermo(9), 0, 2500},   {"A-2", Thermo(10), 0, 1800},  {"A-3", Thermo(11), 0, 1800},
        {"Pt 1.3910", Resist(0), -260, 1100}, {"Pt 1.3850", Resist(4), -200, 850},
        {"Cu", g_coldJunctionTable, -50, 200},
    };
    for (const TableShape& s : shapes) {
        const float* t = s.table;
        EXPECT_EQ(t[1], s.first) << s.name;
        EXPECT_EQ(t[2], s.last) << s.name;
        // Table K runs from -270 to 1370: 1640 / 10 + 3 = 167 is the index of its last point.
        EXPECT_EQ(Last(t), static_cast<unsigned>((s.last - s.first) / 10 + 3)) << s.name;
        // Signals must rise strictly, or one signal could stand for two temperatures in the
        // reverse lookup.
        for (unsigned i = 4; i <= Last(t); ++i) ASSERT_GT(t[i], t[i - 1]) << s.name << " at " << i;
    }
    // Selectors that name no table read as selector 0.
    EXPECT_EQ(Thermo(12), Thermo(0));
    EXPECT_EQ(Resist(8), Resist(0));
    // Selector 7 is the last with a resistance of its own; from 8 on the fallback gives 10.
    EXPECT_EQ(GetResistanceR0(7), 500.0f);
    EXPECT_EQ(GetResistanceR0(8), 10.0f);
}

// Published values of each characteristic (the IPTS-68 generation; L and
// A-1 to A-3 from their ITS-90 functions moved to IPTS-68).
struct CheckPoint {
    const char* name;
    const float* table;
    float temperature;
    float signal;
    float tolerance;
};

// The tolerance is mostly half of the last printed digit, so a table entry that is wrong by one
// digit fails.
TEST(SensorTables, HoldThePublishedValues) {
    const CheckPoint points[] = {
        {"K", Thermo(2), 1000, 41.269f, 0.0005f},  {"J", Thermo(6), 1000, 57.942f, 0.0005f},
        {"K", Thermo(2), -270, -6.458f, 0.0005f},  {"K", Thermo(2), 500, 20.640f, 0.0005f},
        {"K", Thermo(2), 1370, 54.807f, 0.0005f},  {"E", Thermo(1), 500, 36.999f, 0.0005f},
        {"E", Thermo(1), 1000, 76.358f, 0.0005f},  {"R", Thermo(3), 1000, 10.503f, 0.0005f},
        {"R", Thermo(3), 1760, 21.006f, 0.0005f},  {"S", Thermo(4), 1000, 9.585f, 0.0005f},
        {"S", Thermo(4), -50, -0.236f, 0.0005f},   {"B", Thermo(5), 1000, 4.833f, 0.0005f},
        {"B", Thermo(5), 1820, 13.814f, 0.0005f},  {"J", Thermo(6), -210, -8.096f, 0.0005f},
        {"T", Thermo(7), 200, 9.286f, 0.0005f},    {"T", Thermo(7), 400, 20.869f, 0.0005f},
        {"N", Thermo(8), 1000, 36.248f, 0.0005f},  {"N", Thermo(8), -270, -4.345f, 0.0005f},
        {"L", Thermo(0), -200, -9.488f, 0.0015f},  {"L", Thermo(0), 500, 40.292f, 0.0005f},
        {"A-1", Thermo(9), 1000, 16.124f, 0.0005f}, {"A-1", Thermo(9), 2500, 33.632f, 0.0005f},
        {"A-2", Thermo(10), 1800, 27.225f, 0.0005f}, {"A-3", Thermo(11), 1800, 26.767f, 0.0005f},
        {"Pt 1.3910", Resist(0), 100, 1.391f, 1e-6f},  {"Pt 1.3910", Resist(0), -200, 0.17279f, 1e-6f},
        {"Pt 1.3910", Resist(0), -260, 0.004691f, 1e-6f}, {"Pt 1.3910", Resist(0), 1100, 4.65783f, 1e-6f},
        {"Pt 1.3850", Resist(4), 100, 1.385f, 1e-6f},  {"Pt 1.3850", Resist(4), -200, 0.184932f, 1e-6f},
        {"Pt 1.3850", Resist(4), 850, 3.902622f, 2e-6f}, {"Pt 1.3850", Resist(4), 150, 1.57315f, 1e-5f},
        {"Cu", g_coldJunctionTable, 200, 1.852f, 1e-6f},
    };
    for (const CheckPoint& p : points)
        EXPECT_NEAR(SensorTableForward(p.temperature, p.table), p.signal, p.tolerance)
            << p.name << " at " << p.temperature;
}

TEST(SensorTables, LookupAndForwardAtTheEdges) {
    const float* k = Thermo(2);
    const unsigned n = Last(k);
    // The check points come back as whole degrees.
    EXPECT_FLOAT_EQ(SensorTableLookup(41.269f, k), 1000.0f);
    EXPECT_FLOAT_EQ(SensorTableLookup(57.942f, Thermo(6)), 1000.0f);
    // Between two points the line between them.
    EXPECT_NEAR(SensorTableLookup((k[130] + k[131]) / 2, k), 1005.0f, 1e-3f);
    // Table ends, and one degree beyond them outside.
    EXPECT_FLOAT_EQ(SensorTableLookup(k[3], k), -270.0f);
    EXPECT_FLOAT_EQ(SensorTableLookup(k[n], k), 1370.0f);
    // A signal outside the table gives a fixed result one degree past the end, however far out it
    // is, so a caller can tell it from a valid end point.
    EXPECT_FLOAT_EQ(SensorTableLookup(k[3] - 0.001f, k), -271.0f);
    EXPECT_FLOAT_EQ(SensorTableLookup(k[n] + 0.001f, k), 1371.0f);
    // NaN must be treated as below the table and not reach an index calculation.
    EXPECT_FLOAT_EQ(SensorTableLookup(NAN, k), -271.0f);

    EXPECT_FLOAT_EQ(SensorTableForward(-270.0f, k), k[3]);
    EXPECT_FLOAT_EQ(SensorTableForward(1370.0f, k), k[n]);  // the last point, not past it
    // 1375 is half a step past the last point, so half of the last segment is added.
    EXPECT_FLOAT_EQ(SensorTableForward(1375.0f, k), k[n] + (k[n] - k[n - 1]) / 2);
    // A cold junction below the first point of a table continues its first segment.
    const float* b = Thermo(5);
    // Table B starts at 50, and 20 is three steps below it: the first signal less three times the
    // first segment.
    EXPECT_FLOAT_EQ(SensorTableForward(20.0f, b), b[3] - 3 * (b[4] - b[3]));
    EXPECT_TRUE(std::isfinite(SensorTableForward(NAN, b)));
    // Forward and back must agree on a table point (0), between points and inside the last segment
    // (1369).
    for (float t : {-263.0f, -12.5f, 0.0f, 388.8f, 1369.0f})
        EXPECT_NEAR(SensorTableLookup(SensorTableForward(t, k), k), t, 1e-3f) << t;
}

// ---------------------------------------------------------------------------
// Conversions, on objects of their own over record 0 (channel 01.01)

class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override { ClearConfigRecords(); }

    // Enabled, range-fault bit set, no correction.
    InputConfig& Record(float low, float high, uint8_t selector) {
        // The fields not set here keep what the last call left, so a test that varies the
        // extension or the averaging sets it itself.
        InputConfig& c = g_inputConfigs[0];
        c.flags = 0x20;
        c.spanCorrection = 99;
        c.zeroCorrection = 99;
        c.rangeLow = low;
        c.rangeHigh = high;
        c.sensorRange = selector;
        c.inputOptions = 0x04;
        return c;
    }

    // Converts one raw reading on a fresh object of class T.
    template <class T>
    void Convert(float raw, double& value, bool& fault) {
        // A new object for each reading means that a fault or value from the row before cannot
        // leak into the result.
        T object;
        object.Init(true, ref_);
        object.Convert(raw, ref_);
        value = object.GetValue(ref_);
        fault = object.TestStatus(kStatusSensorFault);
    }

    const CChannelRef ref_{0, 0};
    TestClockGuard clock_{{2026, 3, 2, 9, 0, 0, 0}};
};

// One reading of a current input with the record bytes that influence it, the value expected for a
// range of 0-100, and whether a sensor fault must be set.
struct ScaleCase {
    const char* name;
    uint8_t selector, options, extension, span, zero;
    float raw;
    double value;
    bool fault;
};

TEST_F(ConversionTest, CurrentInputs) {
    // For 4-20 mA the value is (raw - 4) / 16 * 100, so 20.25 gives 101.5625. Extension 0x32
    // allows 0.3 mA above and 0.2 mA below: 20.31 is held at 20.3, which is 101.875, and counts as
    // a fault only further out, as at 20.35. With the root option 8 mA is a quarter of the span,
    // so 50; the span correction is left out there but the offset still adds 0.5.
    const ScaleCase cases[] = {
        {"4-20 extended 0.3/0.2, inside", 0, 0x04, 0x32, 99, 99, 20.25f, 101.5625, false},
        {"4-20 extended, within the margin", 0, 0x04, 0x32, 99, 99, 20.31f, 101.875, false},
        {"4-20 extended, beyond the margin", 0, 0x04, 0x32, 99, 99, 20.35f, 101.875, true},
        {"4-20 extended below", 0, 0x04, 0x32, 99, 99, 3.8f, -1.25, false},
        {"4-20 just under", 0, 0x04, 0x00, 99, 99, 3.99f, 0.0, false},
        {"4-20 under", 0, 0x04, 0x00, 99, 99, 3.97f, 0.0, true},
        {"no number", 0, 0x04, 0x00, 99, 99, NAN, 0.0, true},
        {"0-20", 1, 0x04, 0x00, 99, 99, 10.0f, 50.0, false},
        {"1-5", 2, 0x04, 0x00, 99, 99, 3.0f, 50.0, false},
        {"0-5", 3, 0x04, 0x00, 99, 99, 1.25f, 25.0, false},
        {"unknown selector reads as 4-20", 9, 0x04, 0x00, 99, 99, 12.0f, 50.0, false},
        {"span correction", 0, 0x04, 0x00, 109, 99, 12.0f, 50.25, false},
        {"square root", 0, 0x05, 0x00, 99, 99, 8.0f, 50.0, false},
        {"square root ignores the span", 0, 0x05, 0x00, 150, 109, 8.0f, 50.5, false},
        {"out of range is no fault without the bit", 0, 0x00, 0x00, 99, 99, 22.0f, 100.0, false},
    };
    for (const ScaleCase& c : cases) {
        InputConfig& r = Record(0, 100, c.selector);
        r.inputOptions = c.options;
        // Set in each row, because Record does not clear it and the extension of the rows above
        // would stay in force.
        r.rangeExtension = c.extension;
        r.spanCorrection = c.span;
        r.zeroCorrection = c.zero;
        double v;
        bool fault;
        Convert<CCurrentInput>(c.raw, v, fault);
        EXPECT_NEAR(v, c.value, 1e-4) << c.name;
        EXPECT_EQ(fault, c.fault) << c.name;
    }
}

TEST_F(ConversionTest, VoltagePneumaticAndDigitalInputs) {
    struct Case {
        const char* name;
        int cls;  // 0 voltage, 1 pneumatic, 2 digital
        uint8_t selector, options, extension;
        float raw;
        double value;
        bool fault;
    };
    // Voltage limits allow 20 mV and pneumatic limits about 1 kPa before a fault; the value itself
    // is held at the range end. Pneumatic inputs span 20-100 kPa, so 40 kPa is a quarter and its
    // root gives 50. A digital input delivers the value itself, so the root of 16 is 4 and not a
    // share of the range. Extension 0x55 lets it reach 100.05.
    const Case cases[] = {
        {"0-1000 mV", 0, 1, 0x04, 0, 500.0f, 50.0, false},
        {"0-1000 mV within the 20 mV margin", 0, 1, 0x04, 0, 1019.0f, 100.0, false},
        {"0-1000 mV beyond", 0, 1, 0x04, 0, 1021.0f, 100.0, true},
        {"1000-5000 mV", 0, 2, 0x04, 0, 3000.0f, 50.0, false},
        {"0-10000 mV", 0, 3, 0x04, 0, 2500.0f, 25.0, false},
        {"0-100 mV, bits 2-3 ignored", 0, 4, 0x04, 0, 40.0f, 40.0, false},
        {"60 kPa", 1, 0, 0x04, 0, 60.0f, 50.0, false},
        {"100.5 kPa", 1, 0, 0x04, 0, 100.5f, 100.0, false},
        {"101.5 kPa", 1, 0, 0x04, 0, 101.5f, 100.0, true},
        {"19.5 kPa", 1, 0, 0x04, 0, 19.5f, 0.0, false},
        {"18.5 kPa", 1, 0, 0x04, 0, 18.5f, 0.0, true},
        {"square root", 1, 0, 0x05, 0, 40.0f, 50.0, false},
        {"digital inside", 2, 0, 0x04, 0x55, 42.0f, 42.0, false},
        {"digital extension", 2, 0, 0x04, 0x55, 100.04f, 100.04, false},
        {"digital beyond the extension", 2, 0, 0x04, 0x55, 100.1f, 100.05, true},
        {"digital below", 2, 0, 0x04, 0x00, -0.01f, 0.0, true},
        {"digital square root of the value", 2, 0, 0x05, 0, 16.0f, 4.0, false},
    };
    for (const Case& c : cases) {
        InputConfig& r = Record(0, 100, c.selector);
        r.inputOptions = c.options;
        r.rangeExtension = c.extension;
        double v;
        bool fault;
        if (c.cls == 0) Convert<CVoltageInput>(c.raw, v, fault);
        else if (c.cls == 1) Convert<CPneumoInput>(c.raw, v, fault);
        else Convert<CDigitalInput>(c.raw, v, fault);
        EXPECT_NEAR(v, c.value, 1e-3) << c.name;
        EXPECT_EQ(fault, c.fault) << c.name;
    }
}

TEST_F(ConversionTest, TemperatureSensors) {
    const float* k = Thermo(2);
    struct Case {
        const char* name;
        bool thermocouple;
        uint8_t selector, options;
        float low, high, junction, raw;
        double value;
        bool fault;
    };
    // The thermocouple sees only the difference between hot end and junction, so the second row
    // takes the signal for 20 degrees off and the conversion has to add it again. A resistance is
    // divided by the sensor's own: 69.55 / 50 = 1.391 is 100 degrees. For Pt500, 50 / 500 = 0.1
    // lies under the first table point. Up to a degree outside the range is held without a fault:
    // 99.5 passes, 98 does not.
    const Case cases[] = {
        {"K 41.269 mV, junction at 0", true, 2, 0x04, 0, 1300, 0, 41.269f, 1000.0, false},
        {"K compensated at 20 degC", true, 2, 0x04, 0, 1300, 20, 41.269f - SensorTableForward(20, k), 1000.0, false},
        {"below the table", true, 2, 0x04, -50, 1300, 0, -7.0f, -50.0, true},
        {"below the table, no fault bit", true, 2, 0x00, -50, 1300, 0, -7.0f, -50.0, false},
        {"above the table", true, 2, 0x04, -50, 1300, 0, 60.0f, 1300.0, true},
        {"a degree under the range", true, 2, 0x04, 100, 1300, 0, SensorTableForward(99.5f, k), 100.0, false},
        {"more than a degree under", true, 2, 0x04, 100, 1300, 0, SensorTableForward(98.0f, k), 100.0, true},
        {"Pt100, W100 1.3850", false, 6, 0x04, -50, 500, 0, 138.5f, 100.0, false},
        {"Pt50, W100 1.3910", false, 1, 0x04, -50, 500, 0, 69.55f, 100.0, false},
        {"Pt500 under the table", false, 7, 0x04, -50, 500, 0, 50.0f, -50.0, true},
    };
    for (const Case& c : cases) {
        Record(c.low, c.high, c.selector).inputOptions = c.options;
        *GetColdJunctionTemperature(ref_) = c.junction;
        double v;
        bool fault;
        if (c.thermocouple) Convert<CThermoInput>(c.raw, v, fault);
        else Convert<CResistInput>(c.raw, v, fault);
        EXPECT_NEAR(v, c.value, 0.01) << c.name;
        EXPECT_EQ(fault, c.fault) << c.name;
    }
    // The diagnostics read the EMF without compensation.
    *GetColdJunctionTemperature(ref_) = 30.0f;
    Record(0, 1300, 2);
    CThermoInput tc;
    tc.Init(true, ref_);
    tc.StoreRaw(41.269f, ref_);
    EXPECT_FLOAT_EQ(tc.GetUncompensatedTemperature(ref_), 1000.0f);
}

TEST_F(ConversionTest, ColdJunctionHoldsAfterABadReference) {
    float& t = *GetColdJunctionTemperature(ref_);
    uint8_t& counter = *GetColdJunctionFaultCounter(ref_);
    // With the fault counter at zero a good reference reading is accepted at once.
    counter = 0;
    // The reference is a copper sensor of 50 ohms, so the reading is divided by 50: 1.1065 is 25
    // degrees. The 100 below gives 2, beyond the table's last signal of 1.852.
    UpdateColdJunction(50.0f * 1.1065f, ref_, false);  // copper at 25 degC
    EXPECT_NEAR(t, 25.0f, 0.01f);
    UpdateColdJunction(100.0f, ref_, false);  // ratio 2: no sensor
    EXPECT_EQ(counter, 8);
    // After a bad reading the next eight good ones are counted off and the old temperature is
    // kept; the ninth is taken and gives 0 degrees.
    for (int i = 0; i < 8; ++i) UpdateColdJunction(50.0f, ref_, false);
    EXPECT_NEAR(t, 25.0f, 0.01f);
    UpdateColdJunction(50.0f, ref_, false);
    EXPECT_NEAR(t, 0.0f, 0.01f);
    // The flag in the third argument and a NaN reading both count as a bad reference: the counter
    // stands at 8 again and the temperature is held.
    UpdateColdJunction(50.0f, ref_, true);
    UpdateColdJunction(NAN, ref_, false);
    EXPECT_EQ(counter, 8);
    EXPECT_NEAR(t, 0.0f, 0.01f);
}

// ---------------------------------------------------------------------------
// Averaging

TEST_F(ConversionTest, AveragingWindowFillsThenMoves) {
    // The window holds 10 * N + 1 samples, so N = 2 means 21.
    Record(0, 100, 0).averaging = 2;
    CCurrentInput in;
    in.Init(true, ref_);
    in.StoreRaw(8.0f, ref_);  // no value yet: the window waits
    EXPECT_EQ(in.GetFillCount(), 0);
    // StoreRaw does not clear this bit by itself, and the window takes no samples while it is set.
    in.ClearStatusBits(kStatusNoValue);
    // Only the per-pass step: 21 passes filling, shown as a fault.
    for (int pass = 1; pass <= 21; ++pass) {
        // Without new readings each tick puts the last raw value into the window, so it fills even
        // when the plant is silent. The mean is shown from pass 22 on.
        in.Tick(ref_);
        ASSERT_EQ(in.GetStateCode(ref_), kStateFault) << pass;
    }
    in.Tick(ref_);
    EXPECT_FALSE(in.TestStatus(kStatusFilling));
    EXPECT_EQ(in.GetStateCode(ref_), kStateNormal);
    EXPECT_FLOAT_EQ(in.GetFilteredRaw(), 8.0f);

    // N = 1 fed by readings: the first reading shows until the window of 11
    // is full, then the mean of the last 11.
    Record(0, 100, 0).averaging = 1;
    CCurrentInput one;
    one.Init(true, ref_);
    one.ClearStatusBits(kStatusNoValue);
    for (int i = 1; i <= 11; ++i) {
        one.StoreRaw(static_cast<float>(i), ref_);
        EXPECT_FLOAT_EQ(one.GetFilteredRaw(), 1.0f) << i;
        EXPECT_TRUE(one.TestStatus(kStatusFilling));
    }
    // The twelfth reading pushes out the first: 2 to 12 add up to 77, and 77 / 11 = 7.
    one.StoreRaw(12.0f, ref_);
    EXPECT_FLOAT_EQ(one.GetFilteredRaw(), 7.0f);  // mean of 2-12
    EXPECT_FALSE(one.TestStatus(kStatusFilling));

    // A fault empties the window; it fills again afterwards.
    one.SetStatusBits(kStatusSensorFault);
    one.Tick(ref_);
    EXPECT_EQ(one.GetFillCount(), 0);
}

TEST_F(ConversionTest, AveragingLengthRepairs) {
    InputConfig& r = Record(0, 100, 0);
    // 40 is above the largest length of 25. The tick corrects the record itself, and the window is
    // then 10 * 25 + 1 = 251 samples.
    r.averaging = 40;
    CCurrentInput in;
    in.Init(true, ref_);
    in.ClearStatusBits(kStatusNoValue);
    in.Tick(ref_);
    EXPECT_EQ(r.averaging, 25);  // rewritten in the record
    for (int i = 0; i < 300; ++i) in.StoreRaw(static_cast<float>(i), ref_);
    EXPECT_EQ(in.GetFillCount(), 251);
    // Shortened: the newest samples stay and the mean covers the new length.
    r.averaging = 1;
    in.StoreRaw(300.0f, ref_);
    EXPECT_EQ(in.GetFillCount(), 11);
    EXPECT_FLOAT_EQ(in.GetFilteredRaw(), 295.0f);  // mean of 290-300
    // Switched off while filling: the channel does not stay faulted.
    r.averaging = 5;
    in.Init(true, ref_);
    in.ClearStatusBits(kStatusNoValue);
    in.Tick(ref_);
    ASSERT_TRUE(in.TestStatus(kStatusFilling));
    // A filling window counts as a fault. With averaging switched off nothing would complete it,
    // so the tick has to clear the filling state.
    r.averaging = 0;
    in.Tick(ref_);
    EXPECT_FALSE(in.HasFault());
}

}  // namespace
