// The formula engine: compiling a long formula, and one evaluator pass on the
// built-in image, as it stands and with all 24 evaluated channels carrying
// long formulas.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/config_image.h"
#include "core/evaluated_channels.h"
#include "core/formula_compiler.h"
#include "core/input_channels.h"
#include "core/startup.h"
#include "platform/test_clock.h"
#include "tests/support/formula_tokens.h"

namespace {

// 61 tokens (the formula editor enters up to 51): functions of one and two
// arguments, every priority, literals and channel operands.
constexpr const char* kLongFormula = "MAX(I1.1*2.5+I1.2,MIN(I2.2/4,SQR(ABS(P1-P2))))+TBL(P4,I2.2)-EQ(P3,1)*100";

void CompileLongFormula(benchmark::State& state) {
    const std::vector<uint8_t> tokens = FormulaTokens(kLongFormula);
    state.counters["tokens"] = static_cast<double>(tokens.size());
    CFormulaCompiler compiler;
    for (auto _ : state) {
        CFormulaCompiler c;
        benchmark::DoNotOptimize(c.Compile(tokens.data(), static_cast<unsigned>(tokens.size())));
        benchmark::DoNotOptimize(c.GetCode());
    }
    compiler.Compile(tokens.data(), static_cast<unsigned>(tokens.size()));
    state.counters["code_bytes"] = compiler.GetCodeLength();
}
BENCHMARK(CompileLongFormula)->Repetitions(10)->ReportAggregatesOnly(true);

// The built-in image with values on the inputs its formulas read.
void StartDemo(platform::TestClock& clock) {
    platform::SetClock(&clock);
    LoadConfigImage(kDemoImage, kDemoImageSize);
    g_configStatus |= 0x10;
    ApplyConfiguration();
}

void GiveInputsValues() {
    for (int flat = 0; flat < 24; ++flat) StoreSimulatedValue(CChannelRef::FromFlatIndex(flat), 25.0f + flat);
}

void EvaluatorPassDemo(benchmark::State& state) {
    platform::TestClock clock({2026, 5, 4, 8, 0, 0, 0});
    StartDemo(clock);
    GiveInputsValues();
    for (auto _ : state) RunEvaluatorPass();
    platform::SetClock(nullptr);
}
BENCHMARK(EvaluatorPassDemo)->Repetitions(10)->ReportAggregatesOnly(true);

void EvaluatorPassAll24(benchmark::State& state) {
    platform::TestClock clock({2026, 5, 4, 8, 0, 0, 0});
    StartDemo(clock);
    const std::vector<uint8_t> tokens = FormulaTokens(kLongFormula);
    // P1-P24 all formulas, except the table P4 that they read.
    for (unsigned n = 0; n < kEvalConfigCount; ++n) {
        if (n == 3) continue;
        EvalConfig& c = g_evalConfigs[n];
        c.flags = 0x20;
        c.kindBits = EvalConfig::kFormula;
        c.rangeLow = -1000.0f;
        c.rangeHigh = 1000.0f;
        c.formulaLength = static_cast<uint8_t>(tokens.size());
        std::memcpy(c.tokens, tokens.data(), tokens.size());
    }
    ApplyConfiguration();
    GiveInputsValues();
    RunEvaluatorPass();
    unsigned compiled = 0;
    for (const FormulaProgram& p : g_formulaPrograms) compiled += p.length != 0;
    state.counters["compiled"] = compiled;
    for (auto _ : state) RunEvaluatorPass();
    platform::SetClock(nullptr);
}
BENCHMARK(EvaluatorPassAll24)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
