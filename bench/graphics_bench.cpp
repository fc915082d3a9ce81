// Drawing costs: a whole screen of text in each font, and the number printer.
#include <benchmark/benchmark.h>

#include <iterator>

#include "display/fonts.h"
#include "display/graphics.h"

namespace {

// Draws a grid of whole character cells per iteration; the integer divisions drop any partial
// column or row at the right and bottom edges.
void FillScreenWithText(benchmark::State& state) {
    const int font = static_cast<int>(state.range(0));
    const bool transparent = state.range(1) != 0;
    const int columns = kScreenWidth / kFontAdvance[font];
    const int rows = kScreenHeight / kFontHeight[font];
    g_graphics.InitDisplay();
    g_graphics.SetColours(kColourBlack, kColourWorkArea);
    int64_t cells = 0;
    for (auto _ : state) {
        for (int row = 0; row < rows; ++row) {
            g_graphics.SetCursor(0, row * kFontHeight[font]);
            for (int column = 0; column < columns; ++column) {
                const int k = row * columns + column;
                // These three fonts cycle through codes 33 to 126, so cell 94 starts again at 33;
                // the other fonts are given digits only.
                if (font == kFontSmall || font == kFontMedium || font == kFontText16) {
                    g_graphics.PutChar(static_cast<uint8_t>(33 + k % 94), font, transparent);
                } else {
                    g_graphics.PutDigit(font, static_cast<uint8_t>(k % 10), transparent);
                }
            }
        }
        cells += static_cast<int64_t>(rows) * columns;
        // Makes the compiler treat the drawn pixels as read, so the drawing cannot be optimised
        // away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(cells);
}
BENCHMARK(FillScreenWithText)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->ArgNames({"font", "transparent"});

void PutFloat(benchmark::State& state) {
    const int font = static_cast<int>(state.range(0));
    // Signs, magnitudes and zero are mixed, so the reported time is an average over the eight
    // values taken in turn.
    static constexpr double kValues[] = {12.345, -0.00123, 1234.0, 2500000.0, 99.9999, -7.5, 0.0, 1e25};
    g_graphics.InitDisplay();
    g_graphics.SetColours(kColourBlack, kColourWorkArea);
    size_t i = 0;
    for (auto _ : state) {
        g_graphics.PutFloatAt(kValues[i++ % std::size(kValues)], 6, true, true, 100, 100, font, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PutFloat)->DenseRange(0, 5)->ArgName("font");

void FormatDecimal(benchmark::State& state) {
    int point = 0;
    bool negative = false;
    double v = 0.001;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_graphics.FormatFloat(v, 6, point, negative));
        // Each result feeds the next call: 0.001, 0.3017, 0.81289 and so on. The check below
        // restarts the series before a value above 1e6 is formatted, giving 28 different values
        // per round.
        v = v * 1.7 + 0.3;
        if (v > 1e6) v = 0.001;
    }
}
BENCHMARK(FormatDecimal);

}  // namespace
