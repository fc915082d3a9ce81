// The full reset that runs before and after every test and every fuzz
// input; with the device start that most fixtures add to it.
#include <benchmark/benchmark.h>

#include "core/startup.h"
#include "tests/support/controller_reset.h"
#include "tests/support/test_clock_guard.h"

namespace {

void BM_ResetControllerForTest(benchmark::State& state) {
    for (auto _ : state) ResetControllerForTest();
}
BENCHMARK(BM_ResetControllerForTest);

void BM_ResetAndStartDevice(benchmark::State& state) {
    for (auto _ : state) {
        ResetControllerForTest();
        TestClockGuard clock({2026, 12, 17, 9, 30, 0, 0});
        StartDevice();
    }
    ResetControllerForTest();
}
BENCHMARK(BM_ResetAndStartDevice);

}  // namespace
