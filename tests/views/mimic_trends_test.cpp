// The sample buffers of the mimic trend elements: their binding to the pens
// of all schemes, the codes a sample takes, and the sampling cadence with
// its catch-up rule.
#include "views/mimic_trends.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/config_records.h"
#include "core/firmware_tick.h"
#include "core/input_channels.h"
#include "core/outputs.h"
#include "tests/support/demo_device.h"

namespace {

constexpr int kFlow = 0;        // "Расход 1", 0-100
constexpr int kPump = 48;       // "Насос 1", discrete
constexpr int kHandOutput = 16; // "Ручной 1", in use

class MnemoTrendsTest : public DemoDeviceTest {
protected:
    // A trend element with up to four pens (flat object numbers, -1 none).
    static void PutTrend(int scheme, int element, uint16_t width, uint8_t period, std::initializer_list<int> pens) {
        MnemoElementConfig& e = g_mnemoSchemes[scheme].elements[element];
        std::memset(&e, 0, sizeof e);
        e.type = 7;
        e.style = period;
        e.width = width;
        e.height = 100;
        int k = 0;
        for (int object : pens) {
            const uint16_t value = static_cast<uint16_t>(object + 1);
            if (k == 0) e.object = value;
            else std::memcpy(e.text + 2 * (k - 1), &value, 2);
            ++k;
        }
    }
    static void ClearSchemes() { std::memset(g_mnemoSchemes, 0, sizeof g_mnemoSchemes); }
    static int BuffersBound() {
        int n = 0;
        for (const MnemoTrendBuffer& b : g_mnemoTrendBuffers) n += b.length > 0;
        return n;
    }
};

TEST_F(MnemoTrendsTest, PensTakeBuffersFromOnePoolInSchemeElementAndPenOrder) {
    ClearSchemes();
    PutTrend(0, 3, 200, 2, {kFlow, kPump});
    PutTrend(1, 0, 150, 0, {-1, kHandOutput + kFlatFirstOutput});  // pen 0 empty
    AllocateMnemoTrends();

    const MnemoTrendBuffer* b = g_mnemoTrendBuffers;
    EXPECT_TRUE(b[0].inUse && b[1].inUse && b[2].inUse);
    EXPECT_EQ(b[0].source, CChannelRef::FromFlatIndex(kFlow));
    EXPECT_EQ(b[1].source, CChannelRef::FromFlatIndex(kPump));
    EXPECT_EQ(b[2].source, CChannelRef(kOutputGroup, kHandOutput));
    EXPECT_EQ(b[0].start, 0);
    EXPECT_EQ(b[1].start, 200);
    EXPECT_EQ(b[2].start, 400);
    EXPECT_EQ(b[2].length, 150);
    EXPECT_EQ(b[0].periodCode, 2);
    EXPECT_FLOAT_EQ(b[0].scaleHigh, 100.0f);
    EXPECT_FALSE(b[3].inUse);
    for (int i = 0; i < 550; ++i) ASSERT_EQ(g_mnemoTrendSamples[i], 0xFFFF);

    // The element finds its pens by source, width and period.
    EXPECT_EQ(FindMnemoTrendBuffer(kPump + 1, 200, 2), &b[1]);
    EXPECT_EQ(FindMnemoTrendBuffer(kPump + 1, 201, 2), nullptr);
    EXPECT_EQ(FindMnemoTrendBuffer(kPump + 1, 200, 3), nullptr);
}

TEST_F(MnemoTrendsTest, OnlySeventyTwoPensAndSeventyTwoThousandSamplesAreBound) {
    ClearSchemes();
    // 400 pens: 100 elements of four pens, 10 samples each.
    for (int s = 0; s < 8; ++s)
        for (int e = 0; e < 50; e += 4) PutTrend(s, e, 10, 0, {kFlow, kFlow, kFlow, kFlow});
    AllocateMnemoTrends();
    EXPECT_EQ(BuffersBound(), 72);
    EXPECT_EQ(g_mnemoTrendBuffers[71].start, 710);

    // A pen that would reach the end of the pool is skipped; a smaller one
    // after it still fits.
    ClearSchemes();
    PutTrend(0, 0, 30000, 0, {kFlow, kFlow});
    PutTrend(0, 1, 12000, 0, {kFlow});  // 60000 + 12000 reaches 72000
    PutTrend(0, 2, 11999, 0, {kFlow});
    AllocateMnemoTrends();
    EXPECT_EQ(BuffersBound(), 3);
    EXPECT_EQ(g_mnemoTrendBuffers[2].start, 60000);
    EXPECT_EQ(g_mnemoTrendBuffers[2].length, 11999);
}

TEST_F(MnemoTrendsTest, SourcesThatCannotRecordStayOutOfUse) {
    ClearSchemes();
    g_outputConfigs[30].options = 0;  // not in use
    PutTrend(0, 0, 50, 0, {kFlatFirstOutput + 30, 60, 475, 1000});
    PutTrend(0, 1, 0, 0, {kFlow});  // no width, no samples
    Apply();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(g_mnemoTrendBuffers[i].inUse) << i;
    // The pool offset still advances for pens that end up unused.
    EXPECT_EQ(g_mnemoTrendBuffers[4].length, 0);
    const std::vector<uint16_t> before(g_mnemoTrendSamples, g_mnemoTrendSamples + 200);
    Passes(20);
    EXPECT_EQ(std::vector<uint16_t>(g_mnemoTrendSamples, g_mnemoTrendSamples + 200), before);
}

TEST_F(MnemoTrendsTest, ASampleIsThePositionOnTheScaleOrAGap) {
    MnemoTrendBuffer b;
    b.Bind(kFlow + 1, 0, 10, 0);
    ASSERT_TRUE(b.inUse);
    const CChannelRef flow = CChannelRef::FromFlatIndex(kFlow);
    struct Case {
        float value;
        uint16_t code;
    };
    const Case cases[] = {
        {0.0f, 0},          {50.0f, 2047},       {100.0f, 4094},    {100.01f, 4094},
        {100.1f, 4095},     {-0.02f, 0},         {-0.03f, 4095},    {-50.0f, 4095},
        {1e30f, 4095},
    };
    for (const Case& c : cases) {
        StorePlantValue(flow, c.value);
        EXPECT_EQ(b.ReadSample(), c.code) << c.value;
    }
    // A fault is a gap; an empty or reversed scale gives no positions.
    StorePlantValue(flow, 40.0f);
    Input(flow).SetStatusBits(kStatusSensorFault);
    EXPECT_EQ(b.ReadSample(), 4095);
    Input(flow).ClearStatusBits(kStatusSensorFault);
    b.scaleHigh = b.scaleLow;
    EXPECT_EQ(b.ReadSample(), 4095);
    b.scaleHigh = -10.0f;
    EXPECT_EQ(b.ReadSample(), 4095);

    // Two-state sources are on or off.
    MnemoTrendBuffer pump;
    pump.Bind(kPump + 1, 10, 10, 0);
    EXPECT_TRUE(pump.IsTwoState());
    Input(CChannelRef::FromFlatIndex(kPump)).SetDiscreteState(false);
    Passes(1);
    const bool on = Value(CChannelRef::FromFlatIndex(kPump)) > 0.5;
    EXPECT_EQ(pump.ReadSample(), on ? 4094 : 0);
    MnemoTrendBuffer relay;
    relay.Bind(kFlatFirstOutput + kHandOutput + 1, 20, 10, 0);
    EXPECT_TRUE(relay.IsTwoState());
    EXPECT_FALSE(b.IsTwoState());
    GetOutput(kHandOutput)->SetStatusBits(kOutputSwitchOnRequest);
    Passes(2);
    ASSERT_TRUE(GetOutput(kHandOutput)->IsOn());
    EXPECT_EQ(relay.ReadSample(), 4094);
    EXPECT_EQ(std::memcmp(relay.GetSourceRecord(), g_outputConfigs[kHandOutput].tag, 9), 0);
    EXPECT_EQ(b.GetSourceRecord(), GetChannelSettings(flow));
}

TEST_F(MnemoTrendsTest, SamplesFollowTheirPeriodAndCatchUpByOneAtMost) {
    MnemoTrendBuffer b;
    b.Bind(kFlow + 1, 0, 8, 0);  // every 0.5 s = 50 ticks
    const CChannelRef flow = CChannelRef::FromFlatIndex(kFlow);
    StorePlantValue(flow, 25.0f);
    // The first tick after binding takes two samples.
    b.Tick(10000);
    EXPECT_EQ(b.writeIndex, 2);
    EXPECT_EQ(b.lastSampleTick, 10000u);
    EXPECT_TRUE(b.TakeNewData());
    EXPECT_FALSE(b.TakeNewData());
    // Then one every fifth 100 ms pass.
    int samples = 0;
    for (uint32_t t = 10010; t <= 10200; t += 10) {
        const int before = b.writeIndex;
        b.Tick(t);
        samples += b.writeIndex != before;
    }
    EXPECT_EQ(samples, 4);
    EXPECT_EQ(b.lastSampleTick, 10200u);
    // A pass 2 s late catches up by one sample, then the rest in later
    // passes, one extra each.
    const int before = b.writeIndex;
    b.Tick(10400);
    EXPECT_EQ((b.writeIndex - before + 8) % 8, 2);
    EXPECT_EQ(b.lastSampleTick, 10400u);

    // The ring wraps at its length and reads back newest first.
    for (int i = 0; i < 8; ++i) {
        StorePlantValue(flow, 10.0f * i);
        b.PushSample();
    }
    EXPECT_EQ(b.GetSample(0), b.ReadSample());
    EXPECT_EQ(b.GetSample(7), 0);
    EXPECT_EQ(b.GetSample(8), b.GetSample(0));
}

TEST_F(MnemoTrendsTest, TheScanCycleSamplesBoundPens) {
    ClearSchemes();
    PutTrend(2, 7, 60, 1, {kFlow});  // 1 s
    Apply();
    ASSERT_TRUE(g_mnemoTrendBuffers[0].inUse);
    clock_.Advance(60000);
    Passes(31);
    // Two at the first pass, then one a second.
    EXPECT_EQ(g_mnemoTrendBuffers[0].writeIndex, 5);
    EXPECT_NE(g_mnemoTrendBuffers[0].GetSample(0), 0xFFFF);
}

}  // namespace
