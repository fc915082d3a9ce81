// A configuration image as File/Open takes it: loaded, and when it loads the
// device started on it with the flash store and the generators and plant of
// the built-in settings, some scan passes and display passes with the
// operator's keys, then the one full reset.
//
// The input is one of three kinds (fuzz/config_image_input.h):
// - an image of at least the configuration blocks' length, as it stands;
//   its operator's keys lie in the header's reserved bytes from 32 on;
// - a shorter input that starts with the signature, as it stands (the
//   loader refuses it);
// - anything else is a list of patches to the built-in image's blocks,
//   header and tail, led by the operator's keys.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/config_image.h"
#include "core/control_loops.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/keypad.h"
#include "core/measurement_archive.h"
#include "core/scan_cycle.h"
#include "core/startup.h"
#include "display/display_thread_step.h"
#include "fuzz/config_image_input.h"
#include "fuzz/support/fuzz_flash.h"
#include "fuzz/support/fuzz_host.h"
#include "host/model/builtin_settings.h"
#include "host/model/emulator_settings.h"
#include "host/model/settings_document.h"
#include "platform/clock.h"
#include "platform/test_clock.h"
#include "tests/support/controller_reset.h"

namespace {

// Two minutes before a new year: a run that waits long enough crosses
// midnight, the year and the hour.
constexpr platform::LocalDateTime kStart{2026, 12, 31, 23, 58, 0, 0};
constexpr int kPassMs = 100;
// Passes after the start and after the last key; the screen is drawn once
// more at the end, as at the window's copy request.
constexpr int kFirstPasses = 1;
constexpr int kLastPasses = 1;

platform::TestClock g_clock(kStart);
settings_content g_builtinSettings;
std::vector<uint8_t> g_image;
CDisplayPass g_displayPass;

void Check(bool ok) {
    if (!ok) std::abort();
}

// A scan pass and a display pass, as the two threads run them every 100 ms.
// The screen is drawn on its schedule only (the window's copy at a key
// change would double the draws of a run).
void Pass(uint16_t keyMask) {
    RunScanPass();
    if (g_displayPass.RunKeyStep(keyMask, false)) CDisplayPass::DrawScreen();
    g_clock.Advance(kPassMs);
}

void Passes(int n) {
    for (int i = 0; i < n; ++i) Pass(0xFFFF);
}

void RunOperator(const OperatorStep* steps, size_t count) {
    int passes = 0;
    uint32_t stalled = 0;
    const auto pass = [&passes](uint16_t mask) {
        Pass(mask);
        ++passes;
    };
    for (size_t i = 0; i < count && passes < kMaxScriptPasses; ++i) {
        const OperatorStep& s = steps[i];
        switch (s.kind) {
        case OperatorStep::Kind::Wait:
            for (int k = 0; k < s.passes && passes < kMaxScriptPasses; ++k) pass(0xFFFF);
            break;
        case OperatorStep::Kind::Gap:
            // The host stalled (a PC asleep): the next pass comes late.
            if (stalled + s.milliseconds <= kMaxStallMs) {
                g_clock.Advance(s.milliseconds);
                stalled += s.milliseconds;
            }
            break;
        case OperatorStep::Kind::Key: {
            // Down for one pass and, when held longer, for one more after
            // the passes between: in those the hold counters age as the
            // scan passes age them and the time goes by, the rest of the
            // device stands still (as in a stall).
            const uint16_t down = static_cast<uint16_t>(~(1u << (s.key - 1)));
            pass(down);
            if (s.passes > 1 && passes < kMaxScriptPasses) {
                for (int k = 2; k < s.passes; ++k) g_keypad.TickHoldCounters();
                g_clock.Advance(kPassMs * (s.passes - 2));
                pass(down);
            }
            const bool again = i + 1 < count && steps[i + 1].kind == OperatorStep::Kind::Key && steps[i + 1].key == s.key;
            if (again) pass(0xFFFF);
            break;
        }
        }
    }
}

// Nothing the firmware keeps as a number becomes infinite or NaN.
void CheckValues() {
    for (CChannelRef ref(0, 0); ref.IsValid(); ref.Next()) {
        if (const CAbstractInput* input = GetInputObject(ref)) Check(std::isfinite(input->GetValue(ref)));
    }
    for (unsigned n = 0; n < kLoopCount; ++n) {
        if (CBaseControl* loop = GetLoop(n)) Check(std::isfinite(loop->GetOutputRaw()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_builtinSettings = parse_settings_document(kBuiltinSettings, kBuiltinSettingsSize).content;
    g_fuzzHost.stepGenerators = [] { g_emulatorSettings.step_generators(); };
    g_fuzzHost.stepPlant = [] { g_emulatorSettings.plant().tick(); };
    g_image.reserve(kImageMaxSize);
    ResetControllerForTest();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ConfigImageInput input = ParseConfigImageInput(data, size, g_image);
    g_clock.SetTick(0);
    g_clock.SetLocalTime(kStart);
    platform::SetClock(&g_clock);
    if (!LoadConfigImage(input.image, input.size)) return 0;

    // File/Open's order: a new (empty) flash store with the archive laid out
    // on it, the device start with its apply, then the settings document.
    if (input.flashStore) {
        FuzzFlashStore::Attach();
        MarkArchiveForFormat();
        InitArchive(true);
    }
    StartDevice();
    g_emulatorSettings.read_inputs(g_builtinSettings);
    g_emulatorSettings.plant().read_units(g_builtinSettings);
    g_emulatorSettings.clear_no_value_flags();
    g_displayPass.Reset();

    Passes(kFirstPasses);
    RunOperator(input.steps, input.stepCount);
    Passes(kLastPasses);
    CDisplayPass::DrawScreen();
    CheckValues();

    ResetControllerForTest();
    if (input.flashStore) FuzzFlashStore::Clear();
    return 0;
}
