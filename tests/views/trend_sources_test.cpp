/*
 * Tests for the pens that feed trend views, run against a simulated controller whose global
 * records are rebuilt before each fixture test. A test writes configuration records, applies them
 * to the live objects, then binds a pen with SetSource and checks what it reports and what
 * ReadPoints puts in its sample array. CMainTrend binds to an archive channel by a number that
 * starts at 1, CRegTrend to a loop and a signal packed in one code. The closing test uses no
 * fixture and runs two threads on one loop history.
 */
#include "views/trend_sources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "core/clocks.h"
#include "core/control_loops.h"
#include "core/input_channels.h"
#include "core/measurement_archive.h"
#include "core/outputs.h"
#include "core/startup.h"
#include "display/char_table.h"
#include "tests/support/controller_state.h"
#include "tests/support/flash_store.h"
#include "tests/support/loop_rig.h"
#include "tests/support/test_clock_guard.h"

namespace {

// Current inputs 0-7 of group 0 over 0-100 (input 0 tagged "Расход" with
// limits), pulse-width outputs 0 and 1, discrete output 5, loops 0 and 1.
class TrendSourceTest : public ::testing::Test {
protected:
    // The order counts: old records are cleared first, input 0, output 5 and the loops are then
    // edited in place, and Apply comes last so that the live objects are set up from the finished
    // records.
    void SetUp() override {
        ClearConfigRecords();
        MakeLoopTestHardware(8, 2);
        InputConfig& in = g_inputConfigs[0];
        std::memcpy(in.tag, PadDisplayText<9>("Расход"_dt).data(), 9);
        in.unitCode = 19;
        in.limits[kLimitLL] = 0.0f;    // at the scale low: no mark
        in.limits[kLimitL] = 10.0f;    // not enabled: no mark
        in.limits[kLimitH] = 80.0f;
        in.limits[kLimitHH] = 100.0f;  // at the scale high: no mark
        in.delayCodes = 0xD0;          // LL, H and HH enabled
        g_outputConfigs[5].typeBits = OutputConfig::kDiscrete;
        g_outputConfigs[5].options = 0x02;
        Loop(0);
        Loop(1).remoteSource = 5;
        Apply();
    }
    // Loop n on channel n, analog and direct, in Manual.
    static LoopConfig& Loop(unsigned n) { return MakeTestLoop(n); }
    // Puts 40.0 on all eight inputs, which is the value the pens read later, and initialises the
    // archive channels. A test that writes an archive record after SetUp has to initialise its
    // channel again or format the archive.
    static void Apply() {
        ApplyLoopTestRecords();
        for (unsigned n = 0; n < 8; ++n) StoreSimulatedValue(CChannelRef(0, n), 40.0f);
        for (unsigned c = 0; c < kArchiveMaxChannels; ++c) g_archiveChannels[c].Init(c);
    }
    // Zeroes the record before filling it, so fields not named here are 0. The source is one flat
    // number: 0 is input 0 of group 0, and 340 + 5 is output 5.
    static ArchiveChannelConfig& Archive(unsigned c, int source) {
        ArchiveChannelConfig& a = g_archiveConfigs[c];
        std::memset(&a, 0, sizeof a);
        a.flags = 0x01;
        a.periodDepth = 0x01;  // 1 s for a day
        a.source = static_cast<int16_t>(source);
        a.scaleLow = 0.0f;
        a.scaleHigh = 100.0f;
        a.unitCode = 7;
        return a;
    }

    // Declared ahead of the pens, so it is constructed before them and destroyed after them.
    TestClockGuard clock_{{2026, 3, 31, 10, 0, 7, 300}};
    CMainTrend main_;
    CRegTrend reg_;
};

TEST_F(TrendSourceTest, AnEmptyOrUnknownArchivePenIsInactiveAndHidden) {
    // 0 is an empty pen, and the other three numbers match no archive channel.
    for (int n : {0, -3, 73, 200}) {
        main_.SetSource(n, 2);
        EXPECT_FALSE(main_.IsActive()) << n;
        EXPECT_FALSE(main_.IsShown()) << n;
        EXPECT_EQ(main_.GetArchiveChannel(), nullptr) << n;
        EXPECT_EQ(main_.GetConfig(), nullptr) << n;
        // A marker value: ReadPoints must return without touching the samples of an inactive pen,
        // so 1234 has to survive the call.
        main_.GetSamples()[100] = 1234;
        main_.ReadPoints(g_now, false, 1);
        EXPECT_EQ(main_.GetSamples()[100], 1234) << n;
        EXPECT_FALSE(main_.TakeUpdateFlag()) << n;
        EXPECT_TRUE(main_.IsSourceUnavailable()) << n;
    }
}

TEST_F(TrendSourceTest, AnArchivePenTakesItsChannelsSourceScaleAndLimitMarks) {
    Archive(0, 0);
    Archive(1, 340 + 5);
    // SetUp initialised these channels before the two records above were written, so they are
    // initialised again here.
    g_archiveChannels[0].Init(0);
    g_archiveChannels[1].Init(1);

    main_.SetSource(1, 2);
    EXPECT_TRUE(main_.IsActive());
    EXPECT_TRUE(main_.IsShown());
    EXPECT_EQ(main_.GetKind(), 0);
    EXPECT_EQ(main_.GetLoopNumber(), 255);
    EXPECT_EQ(main_.GetSourceRef(), CChannelRef(0, 0));
    EXPECT_EQ(main_.GetUnitCode(), 7);
    EXPECT_EQ(main_.GetColour(), 18u);
    EXPECT_EQ(main_.GetTextColour(), 15u);
    EXPECT_TRUE(main_.IsAnalogSource());
    EXPECT_FALSE(main_.IsStatusSignal());
    EXPECT_EQ(main_.GetScaleHigh(), 100.0f);
    // In the order LL, L, H, HH. Only H gives a mark: it is enabled and lies strictly inside the
    // scale. The mark is a fraction of the scale, so 80 on 0 to 100 gives 0.8.
    const bool set[4] = {false, false, true, false};
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(main_.HasLimitMark(i), set[i]) << i;
    EXPECT_FLOAT_EQ(main_.GetLimitMark(2), 0.8f);
    EXPECT_TRUE(main_.HasValidSource());
    EXPECT_FLOAT_EQ(main_.ReadSourceValue(), 40.0f);

    // An output: a state, scale 1 to 1, no marks.
    main_.SetSource(2, 5);
    EXPECT_TRUE(main_.IsStatusSignal());
    EXPECT_FALSE(main_.IsAnalogSource());
    EXPECT_EQ(main_.GetScaleLow(), 1.0f);
    EXPECT_EQ(main_.GetScaleHigh(), 1.0f);
    for (unsigned i = 0; i < 4; ++i) EXPECT_FALSE(main_.HasLimitMark(i)) << i;
    EXPECT_EQ(main_.GetChannelNumber(), 345);
    EXPECT_EQ(main_.GetTextColour(), 0u);

    // A disabled record binds but shows nothing.
    g_archiveConfigs[1].SetEnabled(false);
    g_archiveChannels[1].Init(1);
    main_.SetSource(2, 5);
    EXPECT_TRUE(main_.IsActive());
    EXPECT_FALSE(main_.IsShown());
}

// The buffer is read for a live view and for a history view that ends now.
TEST_F(TrendSourceTest, AnArchivePenReadsLiveWhenItsWindowEndsNow) {
    FlashStoreGuard store;
    Archive(0, 0);
    g_clockStatus |= 1u;
    FlashStoreGuard::FormatArchive();
    for (int i = 0; i < 10; ++i) g_archiveChannels[0].StoreSample();  // still in the buffer
    main_.SetSource(1, 0);

    // The flag asks for a history view. As the samples are still in the buffer, finding 1637 at
    // index 487 shows that the buffer was read. One second earlier the same view finds no point
    // there.
    main_.ReadPoints(g_now, true, 1);
    EXPECT_EQ(main_.GetSamples()[487], 1637);
    CDateTime earlier = g_now;
    earlier.SubtractSeconds(1);
    main_.ReadPoints(earlier, true, 1);
    EXPECT_EQ(main_.GetSamples()[487], kTrendNoPoint);
    // With the flag off the view is live, so the buffer is read even though the end time passed in
    // is not the current one.
    main_.ReadPoints(earlier, false, 1);
    EXPECT_EQ(main_.GetSamples()[487], 1637);
}

TEST_F(TrendSourceTest, LoopPenCodesBindALoopAndASignal) {
    // Loop 1, kind 3: the remote setpoint channel of loop 1 with the PV
    // history of loop 2.
    for (unsigned i = 0; i < kLoopHistoryLength; ++i) g_loopPvHistory[2].Push(static_cast<uint16_t>(i));
    // The high four bits of the code are the loop and the low four the kind, so 0x13 is loop 1,
    // kind 3. The history of loop 2 was filled with 0, 1, 2 and so on, which lets the copy be
    // checked for both order and position.
    reg_.SetSource(0x13);
    ASSERT_TRUE(reg_.IsActive());
    EXPECT_EQ(reg_.GetLoopNumber(), 1);
    EXPECT_EQ(reg_.GetKind(), kRegRemoteHistory);
    EXPECT_EQ(reg_.GetSourceRef(), CChannelRef(0, 5));
    EXPECT_EQ(reg_.GetScaleHigh(), 100.0f);
    EXPECT_EQ(reg_.GetColour(), 16u);
    reg_.GetSamples()[3] = 77;
    reg_.ReadPoints(g_now, false, 0);
    EXPECT_EQ(reg_.GetSamples()[3], 77);  // left of the plot: left alone
    for (unsigned i = 0; i < kLoopHistoryLength; ++i) ASSERT_EQ(reg_.GetSamples()[20 + i], i);

    // Codes from an image may name loops or kinds that do not exist.
    for (int code : {0x83, 0xF1, 0x05, 0x07, 255, 300, -1}) {
        reg_.SetSource(code);
        EXPECT_FALSE(reg_.IsActive()) << code;
        EXPECT_FALSE(reg_.IsShown()) << code;
        EXPECT_EQ(reg_.GetLoop(), nullptr) << code;
        EXPECT_FALSE(reg_.HasValidSource()) << code;
        reg_.ReadPoints(g_now, false, 0);
        EXPECT_FALSE(reg_.TakeUpdateFlag()) << code;
    }
}

TEST_F(TrendSourceTest, LoopPensFollowTheLoopsMode) {
    reg_.SetSource(0x00);  // setpoint of loop 0
    CBaseControl& loop = *GetLoop(0);
    ASSERT_EQ(loop.GetMode(), kLoopManual);
    EXPECT_FALSE(reg_.HasValidSource());
    EXPECT_FALSE(reg_.IsOperatorAdjustable());
    EXPECT_TRUE(reg_.IsSetpointSignal());
    EXPECT_TRUE(reg_.IsSourceUnavailable());
    EXPECT_EQ(reg_.GetColour(), 18u);
    EXPECT_EQ(reg_.GetScaleHigh(), 100.0f);
    EXPECT_EQ(std::memcmp(reg_.GetName(), PadDisplayText<9>("Задание"_dt).data(), 9), 0);
    // The pen is bound although its source is not valid in Manual, so ReadPoints does write here:
    // the point becomes kTrendNoPoint, where an inactive pen would leave it alone.
    reg_.ReadPoints(g_now, false, 0);
    EXPECT_EQ(reg_.GetSamples()[487], kTrendNoPoint);

    // The pen is not bound again after the mode change, so the checks below show that it asks the
    // loop for its mode at each call.
    loop.SetMode(kLoopAutomatic, 0);
    ASSERT_EQ(loop.GetMode(), kLoopAutomatic);
    loop.SetLocalSetpoint(55.0f);
    EXPECT_TRUE(reg_.HasValidSource());
    EXPECT_TRUE(reg_.IsOperatorAdjustable());
    EXPECT_FLOAT_EQ(reg_.ReadSourceValue(), 55.0f);

    CRegTrend output;
    output.SetSource(0x02);
    EXPECT_TRUE(output.IsOutputSignal());
    EXPECT_FALSE(output.IsOperatorAdjustable());  // only in Manual
    EXPECT_EQ(output.GetColour(), 20u);
    EXPECT_EQ(output.GetScaleLow(), 0.0f);
    const uint8_t* name = output.GetName();
    EXPECT_EQ(name[5], 79);  // a direct output
    // Shift binds tighter than OR, so only kReverse is moved up by 5 bits. The name is fetched
    // again without a new SetSource and must follow the changed record.
    GetLoopConfig(0)->flags = static_cast<uint8_t>(0x10 | LoopConfig::kReverse << 5);
    EXPECT_EQ(output.GetName()[5], 132);

    CRegTrend pv;
    // Loop 0 runs on input 0, so its PV pen takes the tag and unit code 19 from that input's
    // record.
    pv.SetSource(0x01);
    EXPECT_EQ(std::memcmp(pv.GetName(), PadDisplayText<9>("Расход"_dt).data(), 9), 0);
    EXPECT_EQ(pv.GetUnitCode(), 19);
    EXPECT_EQ(pv.GetScaleHigh(), 100.0f);
    EXPECT_TRUE(pv.HasValidSource());
    GetInputObject(CChannelRef(0, 0))->SetStatusBits(kStatusSensorFault);
    EXPECT_FALSE(pv.HasValidSource());
}

TEST_F(TrendSourceTest, AStepControllersOutputWithoutFeedbackIsValid) {
    // A reference into the record, so the edits below change it directly. SetUp applied loop 0 as
    // an analog loop, and the second Apply makes it a step controller.
    LoopConfig& c = Loop(0);
    c.flags = 0x10 | 0x04;  // on, discrete outputs, step output kind
    c.outputNumber = 1;
    c.lessOutput = 2;
    c.travelTime = 10;
    Apply();
    reg_.SetSource(0x02);
    ASSERT_TRUE(GetLoop(0)->IsStepController());
    EXPECT_TRUE(reg_.HasValidSource());
    EXPECT_TRUE(reg_.IsStepOutputSignal());
    EXPECT_FALSE(reg_.UseCurveColourMark());
}

// The scan thread shifts a history while the display thread copies it: a
// copy is always one whole history.
TEST(TrendSourceThreadTest, LoopHistoryCopiesAreNeverHalfShifted) {
    LoopHistory& history = g_loopOutputHistory[7];
    history.Clear();
    std::thread writer([&] {
        // 20000 stays below 60000, so the remainder never wraps and each value is one more than
        // the value before it.
        for (unsigned i = 0; i < 20000; ++i) history.Push(static_cast<uint16_t>(i % 60000));
    });
    uint16_t copy[kLoopHistoryLength];
    for (int n = 0; n < 2000; ++n) {
        history.CopyTo(copy);
        for (unsigned i = 1; i < kLoopHistoryLength; ++i) {
            // Entries not yet filled since Clear have no successor to compare. From the first real
            // sample on, neighbours must differ by exactly 1; a copy taken in the middle of a
            // shift would show a repeat or a gap, such as 5, 6, 6, 7.
            if (copy[i - 1] == kLoopNoSample) continue;
            ASSERT_EQ(copy[i], copy[i - 1] + 1) << "copy " << n << " at " << i;
        }
    }
    writer.join();
}

}  // namespace
