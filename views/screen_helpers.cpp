/*
 * Helpers shared by the display screens: they decide whether an item needs redrawing, classify
 * outputs for display, step calculated channels and put small texts, marks and soft key labels on
 * the screen. The two caches remember what each item last showed, separately for the upper and
 * lower display half. A screen passes its item's new state or content through them and draws only
 * on a difference, so whatever is stored must really end up on the display. Stepping of calculated
 * values keeps its acceleration in one shared state between calls.
 */
#include "views/screen_helpers.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/cycle_programs.h"
#include "core/date_time.h"
#include "core/flags.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/outputs.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/graphics.h"

uint8_t g_itemStateCache[2][kStateCacheSize];
ItemContent g_itemContentCache[2][kStateCacheSize];
CalculatedStepState g_calculatedStep;

namespace {

constexpr auto kNotInUseText = "не исп.   "_dt;  // 10 characters
static_assert(kNotInUseText.size() == 10);
constexpr auto kProgramZeroText = "--"_dt;

constexpr auto kNextKindRow1 = "Друг"_dt;
constexpr auto kNextKindRow2 = "вид"_dt;
constexpr auto kPreviousRow1 = "Пред"_dt;
constexpr auto kNextRow1 = "След"_dt;
constexpr auto kGroupRow2 = "груп"_dt;
constexpr auto kAdjustRow1 = "Изм."_dt;
constexpr auto kAdjustRow2 = "знач"_dt;
constexpr auto kTypeRow1 = "Ввод"_dt;
constexpr auto kTypeRow2 = "числ"_dt;

// Each label has kSoftKeyRows rows, with null for an empty one. The getters at the end of the file
// return these arrays themselves, so they must have static storage.
const char* const kNextKindLabel[kSoftKeyRows] = {nullptr, kNextKindRow1.c_str(), kNextKindRow2.c_str(),
                                                   nullptr, nullptr,              nullptr};
const char* const kPreviousGroupLabel[kSoftKeyRows] = {nullptr, kPreviousRow1.c_str(), kGroupRow2.c_str(),
                                                        nullptr, nullptr,              nullptr};
const char* const kNextGroupLabel[kSoftKeyRows] = {nullptr, kNextRow1.c_str(), kGroupRow2.c_str(),
                                                    nullptr, nullptr,          nullptr};

const char* const kAdjustLabel[kSoftKeyRows] = {nullptr, kAdjustRow1.c_str(), kAdjustRow2.c_str(),
                                                 nullptr, nullptr,            nullptr};
const char* const kTypeValueLabel[kSoftKeyRows] = {nullptr, kTypeRow1.c_str(), kTypeRow2.c_str(),
                                                    nullptr, nullptr,          nullptr};

// Out-of-range cache indexes get a reference to this byte, so a caller can read and write without
// its own bounds check. Both halves share it, so its value means nothing.
uint8_t g_spareCacheByte;

// State that changes at run time has to be listed here, or it survives a reset and an item may be
// taken as already drawn.
const StateReset kStateReset([] {
    Renew(g_itemStateCache);
    Renew(g_itemContentCache);
    Renew(g_calculatedStep);
    g_spareCacheByte = 0;
});

// Flat channel indexes 188 to 211 are the 24 calculated channels. The offset is the evaluator
// number, so channel 190 uses evaluator 2.
constexpr int kFirstCalculated = 188;
constexpr int kLastCalculated = 211;

// The evaluator of a calculated channel; null for any other channel.
CEval* CalculatedEvaluator(int channel) {
    if (channel < kFirstCalculated || channel > kLastCalculated) return nullptr;
    return GetEvaluatorObject(static_cast<unsigned>(channel - kFirstCalculated));
}

}  // namespace

// ---------------------------------------------------------------------------
// State cache

uint8_t& GetStateCacheByte(bool lowerHalf, int i) {
    if (i < 0 || i >= kStateCacheSize) return g_spareCacheByte;
    return g_itemStateCache[lowerHalf ? 1 : 0][i];
}

uint8_t& GetStateCacheByte(const CDoubledShowMode& mode, int i) { return mode.GetStateCacheByte(i); }

uint8_t& CDoubledShowMode::GetStateCacheByte(int i) const { return ::GetStateCacheByte(IsLowerHalf(*this), i); }

// Without the leading :: the name would resolve to this member itself and recurse without end.
uint8_t& CDoubledShowMode::GetStateCacheByte(bool lowerHalf, int i) { return ::GetStateCacheByte(lowerHalf, i); }

// Comparing bit patterns lets an unchanged NaN count as equal, which a float comparison would not;
// 0.0 and -0.0 count as different.
ItemContent& ItemContent::Add(float value) { return Add(std::bit_cast<uint32_t>(value)); }

// The first flag goes to bit 0, so {true, false, true} becomes the word 5.
ItemContent& ItemContent::AddFlags(std::initializer_list<bool> flags) {
    uint32_t word = 0;
    int bit = 0;
    for (bool f : flags) {
        if (bit < 32 && f) word |= 1u << bit;
        ++bit;
    }
    // More than 32 flags would lose some: such contents never compare equal.
    if (bit > 32) count_ = kWords + 1;
    return Add(word);
}

// A count above kWords marks content that did not fit. It is unequal even to itself, which costs a
// redraw but cannot hide a change.
bool ItemContent::operator==(const ItemContent& other) const {
    if (count_ > kWords || other.count_ > kWords || count_ != other.count_) return false;
    for (int k = 0; k < count_; ++k)
        if (words_[k] != other.words_[k]) return false;
    return true;
}

// Returns true when the item must be drawn, and has then already recorded the new content. A
// caller that gets true and does not draw leaves the old picture standing. An index outside the
// cache is drawn every time.
bool UpdateItemContent(const CDoubledShowMode& mode, int i, const ItemContent& shown, bool full) {
    if (i < 0 || i >= kStateCacheSize) return true;
    ItemContent& last = g_itemContentCache[IsLowerHalf(mode) ? 1 : 0][i];
    if (!full && last == shown) return false;
    last = shown;
    return true;
}

// ---------------------------------------------------------------------------
// Outputs

uint8_t GetOutputStateCode(unsigned n) {
    const COutput* output = GetOutput(n);
    // Tested before the on state, so a missing or disabled output has its own code, distinct from
    // on and off.
    if (output == nullptr || COutput::IsConfigDisabled(n)) return 0x49;
    return output->IsOn() ? 0xFF : 0x00;
}

uint8_t GetOutputTypeLetter(const COutput& output) {
    if (output.IsBlock()) return output.IsBlocked() ? 0x88 : 0x80;
    if (output.IsDiscrete()) return 0x82;
    if (output.IsSignal()) return 0x43;
    return 0x50;
}

// The block test comes before the enable test, so an output that is both gets kCellAlarm.
unsigned GetOutputCellColour(const COutput& output, unsigned background) {
    if (!output.IsOn() || !output.IsAlarmRelevant()) return background;
    if (output.IsBlock()) return kCellAlarm;
    if (output.IsEnable()) return kCellEnableAlarm;
    return kCellWarning;
}

bool IsHandSwitchedOutput(unsigned n) {
    const COutput* output = GetOutput(n);
    const OutputConfig* config = GetOutputConfig(n);
    if (output == nullptr || config == nullptr || !output->IsDiscrete()) return false;
    if (config->IsOnLogic()) {
        // A logic table's result is its last entry: with no operands there
        // is no condition.
        const LogicEntry last = config->GetLogicEntry(false, OutputConfig::kDiscreteLogicEntries - 1);
        return last.GetOperandA() == 0 && last.GetOperandB() == 0;
    }
    // One empty mask of the two is enough here, even if the other has entries.
    return config->GetOnMask(0).IsEmpty() || config->GetOnMask(1).IsEmpty();
}

// Only posts a request, chosen from the output's state at the time of the call, and flags the
// change in g_runStatus.
void RequestOutputToggle(unsigned n) {
    COutput* output = GetOutput(n);
    if (output == nullptr) return;
    output->SetStatusBits(output->IsOn() ? kOutputSwitchOffRequest : kOutputSwitchOnRequest);
    SetStatus(g_runStatus, kRunOutputsChanged);
}

// ---------------------------------------------------------------------------
// Calculated channels

bool IsSettableCalculatedChannel(int channel) {
    const CEval* eval = CalculatedEvaluator(channel);
    return eval != nullptr && eval->IsSettable(CChannelRef::FromFlatIndex(channel));
}

// Direction 1 raises the value, anything else lowers it. The stepping state is not kept per
// channel, so the first step on a channel must come with fast false to size the step for it.
void StepCalculatedValue(int channel, int direction, bool fast, int digits) {
    CEval* eval = CalculatedEvaluator(channel);
    if (eval == nullptr) return;
    const CChannelRef ref = CChannelRef::FromFlatIndex(channel);
    const float current = NarrowToFloat(eval->GetValue(ref));
    // A channel without a finite value has nothing to step from.
    if (!std::isfinite(current)) return;

    CalculatedStepState& s = g_calculatedStep;
    if (direction == s.direction && fast) {
        // The multiplier runs 1, 2 and so on to 10, then 20, 22, 24, growing by a tenth until it
        // reaches 1000 or more.
        if (s.multiplier < 10) s.multiplier += 1;
        else if (s.multiplier < 20) s.multiplier += 10;
        else if (s.multiplier < 1000) s.multiplier += s.multiplier / 10;
    } else {
        s.multiplier = 1;
        s.direction = direction;
        s.step = 1.0f;
        // With digits 4 the step starts at 0.01; a value of 250 is divided twice to 2.5, raising
        // it to 1. Exactly 10 is not scaled. The step then stays fixed during a fast run.
        for (int d = 2; d < digits; ++d) s.step /= 10.0f;
        float v = std::fabs(current);
        // Relies on the finite check above: infinity divided by ten stays infinity, and the loop
        // would never end.
        while (v > 10.0f) {
            v /= 10.0f;
            s.step *= 10.0f;
        }
    }
    const float delta = static_cast<float>(s.multiplier) * s.step;
    const float next = direction == 1 ? current + delta : current - delta;
    eval->SetValue(next, ref);
}

// ---------------------------------------------------------------------------
// Cell texts

void DrawNoValueText(int x, int y, bool off) {
    // Both texts fill 10 characters, so one fully overwrites the other.
    if (off) {
        g_graphics.PutPaddedAt(kNotInUseText.c_str(), 10, x, y, kFontMedium, false);
    } else {
        g_graphics.SetCursor(x, y);
        g_graphics.PutCharRepeated('*', 10, kFontMedium, false);
    }
}

// Taken from the clock, so all blinking marks are dark together in the first half of each second.
bool IsBlinkDark() { return g_now.GetHundredths() < 50; }

// An outer alarm shows the letter twice, an inner one once. Unsilenced alarms blink; spaces are
// written to erase the old letters. Anything but a high alarm shows L, so call it only for an
// input in alarm.
void PutAlarmMarksAt(const CAbstractInput& input, int x, int y, int font) {
    uint8_t mark = input.IsHighAlarm() ? 'H' : 'L';
    if (!input.IsSilenced() && IsBlinkDark()) mark = ' ';
    g_graphics.PutCharAt(mark, x, y, font, false);
    g_graphics.PutChar(input.IsOuterAlarm() ? mark : static_cast<uint8_t>(' '), font, false);
}

// ---------------------------------------------------------------------------
// Program clocks

void PutProgramClockAt(const ProgramTime& time, int x, int y, int font) {
    g_graphics.PutProgramTimeAt(time.hours, time.minutes, time.seconds, x, y, font);
}

void PutProgramNumber(int program, int font) {
    if (program == 0) g_graphics.PutPadded(kProgramZeroText.c_str(), 2, font, false);
    else g_graphics.PutNumber2(program, font, false);
}

bool IsProgramPauseShown() { return g_commonConfig.IsProgramPauseAllowed() && g_cycleControl.IsPaused(); }

// A channel without a configuration counts as not inverted.
bool IsTwoStateInverted(CChannelRef ref) {
    if (ref.IsExternal()) {
        const ExternChannelConfig* config = GetExternConfig(ref);
        return config != nullptr && config->IsInverted();
    }
    const DiscreteInputConfig* config = GetDiscreteConfig(ref);
    return config != nullptr && config->IsInverted();
}

void PutAcknowledgeKeyMarkAt(CChannelRef ref, int x, int y, bool transparent) {
    const DiscreteInputConfig* config = GetDiscreteConfig(ref);
    const int group = config != nullptr ? config->GetAlarmGroup() : 0;
    g_graphics.PutCharAt('K', x, y, kFontMedium, transparent);
    g_graphics.PutChar('H', kFontMedium, transparent);
    // Groups count from 0 but are shown from 1, in a single character. Without a configuration the
    // mark reads KH1.
    g_graphics.PutChar(static_cast<uint8_t>('1' + group), kFontMedium, transparent);
}

// ---------------------------------------------------------------------------
// Labels

SoftKeyLabel GetNextKindLabel() { return kNextKindLabel; }
SoftKeyLabel GetPreviousGroupLabel() { return kPreviousGroupLabel; }
SoftKeyLabel GetNextGroupLabel() { return kNextGroupLabel; }

SoftKeyLabel GetGroupSoftKeyLabel(int i, int groupCount) {
    switch (i) {
    case 3: return g_commonConfig.HasOneGroupKind() ? nullptr : GetNextKindLabel();
    case 4: return groupCount == 1 ? nullptr : GetPreviousGroupLabel();
    case 5: return groupCount == 1 ? nullptr : GetNextGroupLabel();
    default: return nullptr;
    }
}

// Wraps at both ends: of 4 groups, -1 from 0 gives 3 and +1 from 3 gives 0. A larger step past the
// end lands on the first group, not on the remainder.
int StepGroupIndex(int index, int step, int count) {
    if (count <= 0) return index;
    int next = index + step;
    if (next < 0) next = count - 1;
    if (next >= count) next = 0;
    return next;
}

// The 19-byte name needs no terminator of its own. The result points into the shared title buffer
// and lasts only until the next title is written.
const char* GetGroupTitle(const uint8_t (&name)[19]) {
    std::memcpy(g_titleBuffer, name, sizeof name);
    g_titleBuffer[sizeof name] = 0;
    return g_titleBuffer;
}

SoftKeyLabel GetAdjustLabel() { return kAdjustLabel; }
SoftKeyLabel GetTypeValueLabel() { return kTypeValueLabel; }
