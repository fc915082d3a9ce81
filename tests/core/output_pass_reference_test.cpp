// The output pass on the configuration filled to its records' limits,
// checked against the plain reading of its rules: the bitmaps it builds, the
// result of every entry of every logic table, and the cause bitmap.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>
#include <string>

#include "core/cycle_programs.h"
#include "core/output_pass.h"
#include "core/outputs.h"
#include "core/scan_cycle.h"
#include "tests/support/largest_configuration.h"
#include "tests/support/largest_configuration_image.h"
#include "tests/support/output_reference.h"
#include "tests/support/test_clock_guard.h"

namespace {

// The bits where two bitmaps differ, for a message.
std::string Differences(const EventMask& got, const EventMask& want) {
    std::ostringstream out;
    for (unsigned bit = 0; bit < EventMask::kBitCount; ++bit)
        if (got.Test(bit) != want.Test(bit)) out << ' ' << bit << (got.Test(bit) ? "+" : "-");
    return out.str();
}

std::string Entry(unsigned output, unsigned i) {
    const OutputConfig& c = g_outputConfigs[output];
    const bool offTable = i >= 50 && c.GetType() == OutputConfig::kDiscrete;
    const LogicEntry e = c.GetLogicEntry(offTable, offTable ? i - 50 : i);
    std::ostringstream out;
    out << "output " << output << " (type " << int(c.GetType()) << ") entry " << i << ": operation "
        << int(e.operation) << ", operands " << std::hex << e.GetOperandA() << ' ' << e.GetOperandB();
    return out.str();
}

struct Expected {
    bool evaluated = false;
    uint8_t before[16] = {};
    uint8_t results[16] = {};
    EventMask cause{};
};

class OutputPassReferenceTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { StartLargestConfiguration(); }
    TestClockGuard clock_{{2026, 12, 17, 9, 30, 0, 0}};
};

TEST_P(OutputPassReferenceTest, EveryEntryOfEveryTableAsThePlainRulesGiveIt) {
    const bool changing = GetParam();
    int checkedPasses = 0;
    int evaluatedTables = 0;
    int changedEntries = 0;
    // Through the averaging windows' filling (the analog inputs faulted) and
    // on with the alarms acting.
    constexpr unsigned kPasses = largest_configuration::kAveragingFillPasses + 200;
    for (unsigned pass = 0; pass < kPasses; ++pass) {
        FeedLargestConfigurationInputs(pass, changing);
        RunScanPass();
        clock_.Advance(100);
        if (pass % 4 != 3) continue;
        ++checkedPasses;

        // What the next pass must do, worked out before it runs.
        const ReferenceBitmaps maps = BuildReferenceBitmaps();
        std::array<Expected, kOutputCount> expected{};
        // The cause bitmap is that of the last output that evaluates its
        // conditions (in use, not a program participant).
        int lastEvaluated = -1;
        for (unsigned k = 0; k < kOutputCount; ++k) {
            Expected& e = expected[k];
            GetOutput(k)->GetLogicResultBytes(e.before);
            std::memcpy(e.results, e.before, sizeof e.results);
            e.evaluated = EvaluateReferenceTables(k, maps.state, e.results, e.cause);
            const bool participant = g_cycleControl.FindParticipant(kFlatFirstOutput + k) != CCycleControl::kNoSlot;
            if (g_outputConfigs[k].IsActive() && !participant) lastEvaluated = static_cast<int>(k);
        }
        RunOutputPass(static_cast<int>(kOutputCount));

        ASSERT_EQ(Differences(GetOutputStateBits(), maps.state), "") << "state bitmap, pass " << pass;
        ASSERT_EQ(Differences(GetBlockingStateBits(), maps.blocking), "") << "blocking bitmap, pass " << pass;
        ASSERT_EQ(Differences(GetNewEventBits(), maps.newEvents), "") << "new events, pass " << pass;
        for (unsigned k = 0; k < kOutputCount; ++k) {
            const Expected& e = expected[k];
            uint8_t got[16];
            GetOutput(k)->GetLogicResultBytes(got);
            evaluatedTables += e.evaluated ? 1 : 0;
            for (unsigned i = 0; i < COutput::kLogicResultBits; ++i) {
                const bool want = ((e.results[i / 8] >> (i % 8)) & 1u) != 0;
                const bool was = ((e.before[i / 8] >> (i % 8)) & 1u) != 0;
                ASSERT_EQ(GetOutput(k)->GetLogicResult(i), want) << Entry(k, i) << ", pass " << pass;
                changedEntries += want != was ? 1 : 0;
            }
        }
        if (lastEvaluated >= 0 && expected[static_cast<size_t>(lastEvaluated)].evaluated) {
            ASSERT_EQ(Differences(GetCauseBits(), expected[static_cast<size_t>(lastEvaluated)].cause), "")
                << "cause of output " << lastEvaluated << ", pass " << pass;
        }
    }
    // The check saw the tables at work.
    EXPECT_EQ(checkedPasses, static_cast<int>(kPasses / 4));
    EXPECT_GT(evaluatedTables, 100 * checkedPasses);
    if (changing) {
        EXPECT_GT(changedEntries, 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, OutputPassReferenceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Changing" : "Steady");
                         });

}  // namespace
