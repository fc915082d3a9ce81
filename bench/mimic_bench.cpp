// The mimic schemes on the built-in image: loading eight full pictures at an
// apply, and drawing a scheme of 50 elements of every kind over its
// picture, in full and in part.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/config_image.h"
#include "core/config_records.h"
#include "core/eeprom.h"
#include "core/input_channels.h"
#include "core/scan_cycle.h"
#include "core/startup.h"
#include "display/display_manager.h"
#include "platform/test_clock.h"
#include "views/mimic_elements.h"
#include "views/mimic_screen.h"

namespace {

// The built-in image with a process value on every demo input.
void StartDemo(platform::TestClock& clock) {
    platform::SetClock(&clock);
    LoadConfigImage(kDemoImage, kDemoImageSize);
    StartDevice();
    for (int channel : {0, 1, 2, 16, 17, 18}) StorePlantValue(CChannelRef::FromFlatIndex(channel), 40.0f);
    for (int i = 0; i < 20; ++i) {
        RunScanPass();
        clock.Advance(100);
    }
}

// The picture store with the two demo pictures four times each.
void EightPictures() {
    uint8_t* store = g_eepromMemory + kPictureSizeTableAddress;
    int32_t sizes[8];
    std::memcpy(sizes, store, sizeof sizes);
    const std::vector<uint8_t> first(store + 32, store + 32 + sizes[0]);
    const std::vector<uint8_t> second(store + 32 + sizes[0], store + 32 + sizes[0] + sizes[1]);
    uint32_t at = 32;
    for (int k = 0; k < 8; ++k) {
        const std::vector<uint8_t>& picture = k % 2 ? second : first;
        const int32_t size = static_cast<int32_t>(picture.size());
        std::memcpy(store + 4 * k, &size, 4);
        std::memcpy(store + at, picture.data(), picture.size());
        at += static_cast<uint32_t>(picture.size());
    }
    g_commonConfig.SetMnemoSchemeCount(8);
}

void LoadEightPictures(benchmark::State& state) {
    platform::TestClock clock({2026, 5, 4, 8, 0, 0, 0});
    StartDemo(clock);
    EightPictures();
    for (auto _ : state) {
        LoadMnemoPictures();
        benchmark::DoNotOptimize(g_mnemoPictures[7][0]);
    }
    state.counters["schemes"] = GetMnemoSchemeCount();
    platform::SetClock(nullptr);
}
BENCHMARK(LoadEightPictures)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// Scheme 1 of the demo filled up to 50 elements with more of every kind.
void FiftyElements() {
    MnemoSchemeConfig& scheme = g_mnemoSchemes[0];
    int k = 0;
    while (k < 50 && scheme.elements[k].GetType() != 0) ++k;
    auto add = [&](uint8_t type, uint16_t object, uint8_t style, int x, int y, int w, int h, uint8_t text = 'A') {
        if (k >= 50) return;
        MnemoElementConfig& e = scheme.elements[k++];
        e = MnemoElementConfig{};
        e.type = type;
        e.object = object;
        e.style = style;
        e.x = static_cast<int16_t>(x);
        e.y = static_cast<int16_t>(y);
        e.width = static_cast<uint16_t>(w);
        e.height = static_cast<uint16_t>(h);
        e.foreground = 0x3165;
        e.background = 0xFFFF;
        e.text[0] = text;
    };
    for (int i = 0; i < 8; ++i) add(1, static_cast<uint16_t>(i % 3), 0x81, 10 + 70 * i, 4, 5, 0);    // transparent values
    for (int i = 0; i < 4; ++i) add(2, static_cast<uint16_t>(356 + i), 0x04 * i, 10 + 40 * i, 60, 34, 34);  // lamps
    for (int i = 0; i < 3; ++i) add(2, 350, 0x20, 200 + 30 * i, 60, 25, 31, 'K');                 // valves
    for (int i = 0; i < 3; ++i) add(3, 0, 0x01, 300 + 60 * i, 90, 56, 16, 'P');                   // panels, shown
    for (int i = 0; i < 4; ++i) add(4, static_cast<uint16_t>(i), 0x05, 250, 110 + 14 * i, 150, 10); // bars
    add(5, 17, 0x80, 440, 300, 90, 90);                                                             // a gauge
    for (int i = 0; i < 4; ++i) add(6, 48, 1, 380, 150 + 10 * i, 90, 6);                          // streams
    add(7, 18, 0x11, 100, 250, 150, 100);                                                           // a trend
    add(8, 0, 0x09, 500, 440, 0, 0);                                                                // a loop face
    while (k < 50) add(1, 17, 1, 540, 140, 5, 0);
}

// The demo's first scheme of 50 elements on the screen, drawn once.
CShowMode* ShowFiftyElements(platform::TestClock& clock) {
    StartDemo(clock);
    FiftyElements();
    AllocateMnemoTrends();
    g_displayManager.ShowMnemo(0, 0, true, 255);
    return g_displayManager.GetCurrentMode();
}

void FullDrawOfFiftyElements(benchmark::State& state) {
    platform::TestClock clock({2026, 5, 4, 8, 0, 0, 0});
    CShowMode* mode = ShowFiftyElements(clock);
    int drawn = 0;
    for (int k = 0; k < 50; ++k) drawn += g_mnemoSchemes[0].elements[k].GetType() != 0;
    for (auto _ : state) mode->Draw(true, true);
    state.counters["elements"] = drawn;
    platform::SetClock(nullptr);
}
BENCHMARK(FullDrawOfFiftyElements)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The refresh between full draws: the streams move, values are reprinted.
void PartialDrawOfFiftyElements(benchmark::State& state) {
    platform::TestClock clock({2026, 5, 4, 8, 0, 0, 0});
    CShowMode* mode = ShowFiftyElements(clock);
    for (auto _ : state) mode->Draw(false, false);
    platform::SetClock(nullptr);
}
BENCHMARK(PartialDrawOfFiftyElements)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
