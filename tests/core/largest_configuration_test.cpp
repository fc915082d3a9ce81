// The largest configuration starts as it was built (nothing repaired, every
// part in use) and, fed changing inputs, keeps its alarms, outputs, logic
// results, timers and archives moving.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/accounting_archive.h"
#include "core/config_image.h"
#include "core/control_loops.h"
#include "core/cycle_programs.h"
#include "core/event_timers.h"
#include "core/formula_compiler.h"
#include "core/general_settings.h"
#include "core/input_channels.h"
#include "core/measurement_archive.h"
#include "core/outputs.h"
#include "core/pulse_outputs.h"
#include "core/scan_cycle.h"
#include "tests/support/largest_configuration.h"
#include "tests/support/largest_configuration_image.h"
#include "tests/support/test_clock_guard.h"

namespace {

namespace lc = largest_configuration;

// The clock guard is a member, so it is built before SetUp runs and the configuration already
// starts at the test time. Each test gets its own start and its own pass count.
class LargestConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override { StartLargestConfiguration(); }

    // Inputs are fed before the scan so that the pass works on the values of its own number; the
    // clock then moves on 100 ms, so ten passes make one second.
    void Passes(unsigned n, bool changing) {
        for (unsigned i = 0; i < n; ++i) {
            FeedLargestConfigurationInputs(pass_, changing);
            RunScanPass();
            clock_.Advance(100);
            ++pass_;
        }
    }

    TestClockGuard clock_{{2026, 3, 2, 10, 0, 0, 0}};
    // Runs on across calls of Passes, so a later call continues the input pattern where the last
    // one stopped instead of starting it again.
    unsigned pass_ = 0;
};

// Bytes of the records that the controller writes itself: an archive
// channel's directory position and geometry.
bool IsWrittenByTheController(ConfigBlock block, uint32_t offsetInRecord) {
    return block == ConfigBlock::ArchiveConfigs && offsetInRecord >= 26;
}

TEST_F(LargestConfigurationTest, TheStartRepairsNothing) {
    const std::vector<uint8_t> image = lc::BuildImage();
    for (const ConfigBlockLayout& layout : kConfigBlockLayout) {
        const uint8_t* records = GetConfigBlockData(layout.block);
        for (uint32_t i = 0; i < layout.Size(); ++i) {
            // The remainder turns the offset within the block into one within the record, so bytes
            // 26 and up are left out in every archive record, not just in the first.
            if (IsWrittenByTheController(layout.block, i % layout.recordSize)) continue;
            ASSERT_EQ(records[i], image[layout.offset + i])
                << layout.name << " record " << i / layout.recordSize << " byte " << i % layout.recordSize;
        }
    }
}

TEST_F(LargestConfigurationTest, EveryPartIsInUse) {
    // One pass carries the fed values into the input objects. It is pass 0 with unchanging inputs,
    // which is why the expected values below are asked for with 0 and false.
    Passes(1, false);
    unsigned analog = 0, discrete = 0;
    // Stops at the first channel that is not measured; the external channels of group 16 are
    // checked separately below.
    for (CChannelRef ref = CChannelRef::FromFlatIndex(0); ref.IsValid() && ref.IsMeasured(); ref.Next()) {
        CAbstractInput& input = *GetInputObject(ref);
        const float fed = lc::InputValue(ref, 0, false);
        if (lc::IsAnalogInput(ref)) {
            ++analog;
            EXPECT_GE(QueryChannelKind(ref, true), kInputThermo) << ref.GetFlatIndex();
            EXPECT_NEAR(input.GetValue(ref), fed, 1e-3) << ref.GetFlatIndex();
        } else if (lc::IsDiscreteInput(ref)) {
            ++discrete;
            EXPECT_EQ(QueryChannelKind(ref, true), kInputDiscrete) << ref.GetFlatIndex();
            EXPECT_EQ(input.GetRawState(), fed != 0.0f) << ref.GetFlatIndex();
        } else {
            EXPECT_TRUE(input.IsOff()) << ref.GetFlatIndex();
        }
    }
    // The totals catch what the loop cannot: a channel wrongly classed as unused would only be
    // checked for being off.
    EXPECT_EQ(analog, lc::kAnalogInputCount);
    EXPECT_EQ(discrete, lc::kDiscreteInputCount);
    for (unsigned e = 0; e < kExternChannelCount; ++e) EXPECT_FALSE(GetInputObject(CChannelRef(16, e))->IsOff()) << e;
    EXPECT_EQ(CountAccountingChannels(), static_cast<int>(lc::kAnalogInputCount + kEvaluatorCount));

    unsigned discreteOutputs = 0;
    for (unsigned n = 0; n < kOutputCount; ++n) {
        const OutputConfig& c = g_outputConfigs[n];
        ASSERT_TRUE(c.IsActive()) << n;
        ASSERT_LE(c.GetType(), OutputConfig::kEnable) << n;
        EXPECT_TRUE(c.IsOnLogic()) << n;
        const unsigned entries = c.GetLogicEntryCount();
        for (unsigned i = 0; i < entries; ++i) EXPECT_FALSE(c.GetLogicEntry(false, i).IsEmpty()) << n << " " << i;
        if (c.GetType() == OutputConfig::kDiscrete) {
            ++discreteOutputs;
            EXPECT_TRUE(c.IsOffLogic()) << n;
            // The off logic is read over the same entry count as the on logic, so a filled last
            // entry shows that the second list reaches its end too.
            EXPECT_FALSE(c.GetLogicEntry(true, entries - 1).IsEmpty()) << n;
        }
    }
    // Without this the off-logic checks above could pass by never having run.
    EXPECT_GT(discreteOutputs, 0u);

    // Near the compiler's limit of 160 bytes of code.
    for (unsigned k = 0; k < kEvaluatorCount; ++k) EXPECT_GE(g_formulaPrograms[k].length, 140) << k;
    for (unsigned t = 0; t < kEventTimerCount; ++t) {
        EXPECT_TRUE(g_eventTimerConfigs[t].IsEnabled()) << t;
        EXPECT_LT(g_eventTimerConfigs[t].GetObject(), 340) << t;  // a channel
    }
    // The loops' current outputs, on the module in slot 3.
    EXPECT_EQ(CountAnalogOutputs(), kLoopCount);
    // Only the first kLoopCount current outputs may have a source; the comparison also fails if a
    // later one has gained one.
    for (unsigned k = 0; k < kCurrentOutputCount; ++k) EXPECT_EQ(g_analogOutputs[k].HasSource(), k < kLoopCount) << k;
    for (unsigned n = 0; n < kLoopCount; ++n) EXPECT_EQ(GetLoop(n)->GetMode(), kLoopAutomatic) << n;
    for (const CycleProgram& p : g_cyclePrograms) EXPECT_TRUE(p.IsEnabled());
    EXPECT_EQ(g_cycleControl.GetCurrentProgram(), lc::kRunningProgram);
    EXPECT_TRUE(g_cycleControl.IsRunning());
    for (unsigned k = 0; k < kArchiveMaxChannels; ++k) EXPECT_TRUE(g_archiveChannels[k].IsEnabled()) << k;
}

TEST_F(LargestConfigurationTest, ChangingInputsKeepEverythingSwitching) {
    // These passes run before any baseline is taken, so the changes counted below come from inputs
    // whose averaging has had time to fill.
    Passes(lc::kAveragingFillPasses, true);
    std::vector<bool> seenOn(kOutputCount), seenOff(kOutputCount);
    // A single-pass timer is on only inside the pass: its output time tells.
    std::vector<unsigned> timerStarts(kEventTimerCount);
    std::vector<PackedTime> timerTimes(kEventTimerCount);
    for (unsigned t = 0; t < kEventTimerCount; ++t) timerTimes[t] = g_eventTimers[t].GetOutputTime();
    // One flat array holds the last result of each logic bit, output by output: bit 3 of output 2
    // lies at 2 * kLogicResultBits + 3.
    std::vector<uint8_t> lastResults(kOutputCount * COutput::kLogicResultBits);
    unsigned resultChanges = 0;
    unsigned activeInputs = 0;
    for (unsigned i = 0; i < 300; ++i) {
        Passes(1, true);
        for (unsigned n = 0; n < kOutputCount; ++n) {
            const COutput& output = *GetOutput(n);
            (output.IsOn() ? seenOn : seenOff)[n] = true;
            for (unsigned b = 0; b < COutput::kLogicResultBits; ++b) {
                const uint8_t r = output.GetLogicResult(b);
                uint8_t& last = lastResults[n * COutput::kLogicResultBits + b];
                // The array starts as zeros, not as real results, so the first pass only stores
                // the baseline. Otherwise each result that is already 1 would count as a change.
                if (i > 0 && r != last) ++resultChanges;
                last = r;
            }
        }
        for (unsigned t = 0; t < kEventTimerCount; ++t) {
            const PackedTime time = g_eventTimers[t].GetOutputTime();
            // A changed output time counts as one start, however short the on state was. The
            // baseline is taken anew after each pass, so one start is not counted twice.
            if (std::memcmp(&time, &timerTimes[t], sizeof time) != 0) ++timerStarts[t];
            timerTimes[t] = time;
        }
        for (CChannelRef ref = CChannelRef::FromFlatIndex(0); ref.IsValid(); ref.Next())
            if (GetInputObject(ref)->IsActive()) ++activeInputs;
    }
    unsigned switched = 0;
    // Adds 1 only for an output seen both on and off; one that stayed in a single state for all
    // 300 passes adds nothing.
    for (unsigned n = 0; n < kOutputCount; ++n) switched += seenOn[n] && seenOff[n];
    EXPECT_GT(switched, kOutputCount * 3 / 4);
    // The first pass is not compared, which leaves 299: the limit asks for more than 33 changed
    // results a pass on average.
    EXPECT_GT(resultChanges, 10000u);
    EXPECT_GT(activeInputs, 0u);
    // More than one start is asked for, so a timer that fires once and then sticks fails.
    for (unsigned t = 0; t < kEventTimerCount; ++t) EXPECT_GT(timerStarts[t], 1u) << t;

    for (unsigned k = 0; k < kEvaluatorCount; ++k)
        EXPECT_FALSE(GetEvaluatorObject(k)->HasFault()) << k;
    for (unsigned k = 0; k < kArchiveMaxChannels; ++k) {
        CArchiveChannel& channel = g_archiveChannels[k];
        EXPECT_TRUE(channel.IsEnabled()) << k;
        EXPECT_TRUE(channel.TakeUpdateFlag()) << k;
    }
    for (unsigned n = 0; n < kLoopCount; ++n) EXPECT_EQ(GetLoop(n)->GetMode(), kLoopAutomatic) << n;
    EXPECT_EQ(g_cycleControl.GetCurrentProgram(), lc::kRunningProgram);
}

}  // namespace
