/*
 * Decides, for the numbered channel categories, which numbers a selector row may stop on and what
 * text stands for them. A selector is bounded by GetCategoryRange, asks IsCategoryValueAccepted
 * about a candidate and prints it with PutCategoryValue; the small predicates test a number
 * against the live configuration. IsChannelSet works from the stored value instead and takes off
 * the none offset itself. The switches share the category numbers, so a new category needs a look
 * at all of them: one without a case falls into the defaults.
 */
#include "display/settings_categories.h"

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/input_channels.h"
#include "core/measurement_archive.h"
#include "core/outputs.h"
#include "core/pulse_outputs.h"
#include "display/char_table.h"
#include "display/graphics.h"
#include "display/settings_rows.h"

namespace {

constexpr auto kProgramControlText = "Прогр."_dt;
constexpr uint8_t kInvalidMarkChar = '?';

// Loops follow the 340 channels in category 13, whose range of 348 leaves room for these eight.
// IsChannelSet needs the bound because it does not test the stored value against the range.
constexpr uint32_t kLoopCountShown = 8;

CChannelRef Ref(uint32_t v) { return CChannelRef::FromFlatIndex(static_cast<int>(v)); }

// A measured input 0-187 with an input type, asked with or without its
// switched-on test.
bool IsTypedInput(uint32_t v, bool switchedOn) {
    return v < static_cast<uint32_t>(kFlatFirstCalculated) && GetChannelInputType(Ref(v), switchedOn, false) != 0;
}

// Callers test v against kFlatFirstCalculated first. The switched-on test is applied here, unlike
// in IsTypedInput with false.
uint8_t TypeOf(uint32_t v) { return GetChannelInputType(Ref(v), true, false); }

// An evaluated channel 188-211 that is enabled and not a table.
bool IsUsableEvaluator(uint32_t v) {
    // Both bounds come before the index: 190 reads record 2, while 187 and 212 belong to the
    // neighbouring blocks.
    if (v < static_cast<uint32_t>(kFlatFirstCalculated) || v >= static_cast<uint32_t>(kFlatFirstExternal)) return false;
    const EvalConfig& c = g_evalConfigs[v - kFlatFirstCalculated];
    return c.IsEnabled() && c.GetKind() != EvalConfig::kTable;
}

// Null outside the network block, so callers can pass a number of another kind and test one
// pointer: 212 gives record 0, 211 gives null.
const ExternChannelConfig* Network(uint32_t v) {
    if (v < static_cast<uint32_t>(kFlatFirstExternal) || v >= static_cast<uint32_t>(kFlatChannelCount)) return nullptr;
    return &g_externConfigs[v - kFlatFirstExternal];
}

bool IsEnabledNetwork(uint32_t v) {
    const ExternChannelConfig* c = Network(v);
    return c != nullptr && c->IsEnabled();
}

// Category 1: a channel with a value.
bool IsValueChannel(uint32_t v) { return IsTypedInput(v, true) || IsUsableEvaluator(v) || IsEnabledNetwork(v); }

// An output 340-474 in use that is not a pulse-width output.
bool IsUsableOutput(uint32_t v) {
    if (v < static_cast<uint32_t>(kFlatFirstOutput) || v >= static_cast<uint32_t>(kFlatFirstTimer)) return false;
    const unsigned o = v - kFlatFirstOutput;
    return g_outputConfigs[o].IsActive() && !IsPwmOutput(o);
}

bool IsEnabledTimer(uint32_t v) {
    if (v < static_cast<uint32_t>(kFlatFirstTimer) || v >= static_cast<uint32_t>(kFlatFirstLogicResult)) return false;
    return g_eventTimerConfigs[v - kFlatFirstTimer].IsEnabled();
}

// Type codes above 3 count as analogue, 1 and 3 as discrete (IsDiscreteSource); an input of type 2
// is taken by neither.
bool IsAnalogSource(uint32_t v) {
    if (v < static_cast<uint32_t>(kFlatFirstCalculated)) return TypeOf(v) > 3;
    if (IsUsableEvaluator(v)) return true;
    const ExternChannelConfig* c = Network(v);
    return c != nullptr && c->IsEnabled() && c->IsAnalog();
}

bool IsDiscreteSource(uint32_t v) {
    if (v < static_cast<uint32_t>(kFlatFirstCalculated)) {
        const uint8_t type = TypeOf(v);
        return type == 1 || type == 3;
    }
    // An evaluated channel, 188-211, gets null here and so is never a discrete source.
    const ExternChannelConfig* c = Network(v);
    return c != nullptr && c->IsEnabled() && (c->IsDiscrete() || c->IsStatusSignal());
}

bool IsLoopShownAsSource(unsigned loop) {
    const CBaseControl* l = GetLoop(loop);
    return l != nullptr && l->IsActive() && !IsCascadeOuterLoop(loop);
}

// Goes by the enabled flag of the loop's configuration, where IsLoopShownAsSource asks the loop
// object whether it is active.
bool IsCycleLoop(unsigned loop) {
    const CBaseControl* l = GetLoop(loop);
    const LoopConfig* c = GetLoopConfig(loop);
    return l != nullptr && c != nullptr && c->IsEnabled() && !IsCascadeOuterLoop(loop) && l->IsCycleControlled();
}

// Prints with PutObjectLabel, PutOutputLabel ... and pads to the width.
template <class Print>
void PutPadded(Print print) {
    // The width is measured by how far the cursor moved, 8 pixels to a character: a label that
    // moves it 32 pixels has used 4 cells and gets 2 spaces. A text of six or more is neither cut
    // nor padded.
    const int x = g_graphics.GetCursorX();
    print();
    const int used = (g_graphics.GetCursorX() - x) / 8;
    if (used >= 0 && used < kCategoryValueChars) g_graphics.PutSpaces(kCategoryValueChars - used, kFontMedium);
}

}  // namespace

// The result is an exclusive upper bound: 475 ends with output 474, and 486 lets category 10 reach
// the extra value 485. A number without a case is its own range, so a count of 20 gives the values
// 0-19, which IsCategoryValueAccepted takes without a test.
uint32_t GetCategoryRange(unsigned category) {
    switch (category) {
    case 1: return 340;
    case 2: return 475;
    case 3: return 340;
    case 4: return GetArchiveChannelsInUse();
    case 5: return 212;
    case 6: return 535;
    case 7: return 585;
    case 8: return 485;
    case 9: return 135;
    case 10: return 486;
    case 11: return kCurrentOutputCount;
    case 12: return 340;
    case 13: return 348;
    case 14: return kPulseOutputCount;
    case 15: return 475;
    case 16: return 483;
    default: return category;
    }
}

bool IsCategoryValueAccepted(unsigned category, uint32_t v) {
    // Must stay first: cases below index the archive and current output tables with v directly.
    if (v >= GetCategoryRange(category)) return false;
    switch (category) {
    case 1: return IsValueChannel(v);
    case 2: return IsValueChannel(v) || IsUsableOutput(v);
    case 3: return IsAnalogSource(v);
    case 4: return g_archiveConfigs[v].IsEnabled();
    case 5: return v < static_cast<uint32_t>(kFlatFirstCalculated) ? TypeOf(v) > 3 : IsUsableEvaluator(v);
    case 6:
    // Numbers from 485 up pass untested; the two categories differ only in where their range ends.
    case 7: return IsValueChannel(v) || IsUsableOutput(v) || IsEnabledTimer(v) || v >= 485;
    case 8: return v >= static_cast<uint32_t>(kFlatFirstCalculated) || IsTypedInput(v, false);
    case 9: return IsUsableOutput(v + kFlatFirstOutput);
    case 10:
        if (v == 485) return g_commonConfig.IsProgramControlOn();
        return IsValueChannel(v) || IsUsableOutput(v) || IsEnabledTimer(v);
    // A current output whose source entry is already non-zero is refused.
    case 11: return IsAnalogOutputPresent(v) && g_analogOutputSources[v] == 0;
    case 12: return IsDiscreteSource(v);
    case 13:
        if (v >= static_cast<uint32_t>(kFlatFirstOutput)) return IsLoopShownAsSource(v - kFlatFirstOutput);
        return IsAnalogSource(v);
    case 14: return IsPwmOutput(v);
    case 15: return IsDiscreteSource(v) || IsUsableOutput(v);
    case 16:
        // Loops are split off first. A network channel, 212-339, reaches the last line and is
        // refused there, since IsUsableOutput starts at 340.
        if (v >= static_cast<uint32_t>(kFlatFirstLoop)) return IsCycleLoop(v - kFlatFirstLoop);
        if (v < static_cast<uint32_t>(kFlatFirstCalculated)) return IsTypedInput(v, false);
        if (v < static_cast<uint32_t>(kFlatFirstExternal)) return IsUsableEvaluator(v);
        return IsUsableOutput(v);
    default: return true;
    }
}

void PutInvalidMark(int chars) {
    g_graphics.PutCharRepeated(kInvalidMarkChar, chars, kFontMedium, false);
}

void PutCategoryValue(unsigned category, uint32_t v) {
    if (v >= GetCategoryRange(category)) {
        PutInvalidMark(kCategoryValueChars);
        return;
    }
    const int n = static_cast<int>(v);
    PutPadded([&] {
        switch (category) {
        case 1:
        case 2:
        case 3:
        case 5: g_graphics.PutObjectName(n, kFontMedium); break;
        case 4:
            // Archive channels are shown counting from 1, so value 0 prints as 1.
            g_graphics.PutChar(' ', kFontMedium, false);
            g_graphics.PutNumber2(n + 1, kFontMedium, false);
            g_graphics.PutChar(' ', kFontMedium, false);
            break;
        case 9:
        case 14: g_graphics.PutOutputLabel(n, kFontMedium); break;
        case 10:
            if (v == 485) g_graphics.PutString(kProgramControlText.c_str(), kFontMedium, false);
            else g_graphics.PutObjectLabel(n, kFontMedium);
            break;
        case 11: g_graphics.PutChannelLabel(n, kFontMedium); break;
        case 13:
            if (v >= static_cast<uint32_t>(kFlatFirstOutput)) g_graphics.PutLoopLabel(n - kFlatFirstOutput, kFontMedium);
            else g_graphics.PutObjectLabel(n, kFontMedium);
            break;
        case 16:
            if (v >= static_cast<uint32_t>(kFlatFirstLoop)) g_graphics.PutLoopLabel(n - kFlatFirstLoop, kFontMedium);
            else g_graphics.PutObjectLabel(n, kFontMedium);
            break;
        default: g_graphics.PutObjectLabel(n, kFontMedium); break;
        }
    });
}

bool IsChannelSet(uint32_t v, const DialogItemDesc* row) {
    if (row == nullptr) return false;
    // A non-zero mask marks a row that stores 0 for none and n + 1 for n: in category 13 a stored
    // 341 becomes 340, which is loop 0.
    if (row->mask != 0) {
        if (v == 0) return false;
        --v;
    }
    switch (row->count) {
    case 8: return !IsObjectNotInUse(static_cast<int>(v));
    case 9:
    case 11:
    case 12:
    case 14: return true;
    case 13: {
        if (v < static_cast<uint32_t>(kFlatFirstOutput)) return true;
        // A loop counts as set only when it has a cascade loop; a number past the eight loops
        // gives false.
        const CBaseControl* loop = v - kFlatFirstOutput < kLoopCountShown ? GetLoop(v - kFlatFirstOutput) : nullptr;
        return loop != nullptr && loop->HasCascadeLoop();
    }
    // Only a loop counts as set here, although the category also accepts inputs, evaluated
    // channels and outputs.
    case 16: return v >= static_cast<uint32_t>(kFlatFirstLoop);
    default: return IsAnalogSourceChannel(static_cast<int>(v), true);
    }
}
