/*
 * Times the relays of pulse-width outputs, packs relay states into bytes for the output modules
 * and works out the 4-20 mA current outputs. A Start function only loads a generator; the relay
 * follows when StepPulseOutputs next counts it down, and that call then builds the module bytes
 * from the fresh relay bits. When a countdown ends, LoadNextPeriod loads the next period or piece,
 * or ends the pulse and tells the loop. The current outputs run separately: Bind chooses a source,
 * Update converts its value, and GetCurrent delivers the result to the frame.
 */
#include "core/pulse_outputs.h"

#include <cmath>
#include <cstring>

#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/display_interface.h"
#include "core/event_journal.h"
#include "core/general_settings.h"
#include "core/input_channels.h"
#include "core/journal_events.h"
#include "core/outputs.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"

PulseOutputState g_pulseOutputStates[kPulseOutputCount];
AnalogOutput g_analogOutputs[kCurrentOutputCount];

namespace {

constexpr unsigned kSlotCount = 4;
constexpr uint8_t kCurrentOutputModule = 4;
// The first slot covers outputs 0-4 with layout 1, the later ones ten outputs each: 5-14, 15-24
// and 25-34.
constexpr unsigned kSlotFirstOutput[kSlotCount] = {0, 5, 15, 25};
constexpr uint8_t kModuleCheckCalls = 100;

// Bit layouts of the discrete output modules, byte 0 first, bit 7 first:
// 255 sends a 1, else bits 0-6 name an output of the slot and bit 7 inverts it.
constexpr uint8_t kLayout1[1][8] = {{255, 4, 3, 2, 1, 0, 255, 255}};
// Entries from 128 up are inverted: 128 is the slot's output 0 and sends a 1 while its relay is
// off.
constexpr uint8_t kLayout2[2][8] = {{128, 129, 130, 131, 8, 255, 255, 255},
                                    {132, 133, 134, 135, 9, 255, 255, 255}};
constexpr uint8_t kLayout3[3][8] = {{255, 255, 255, 255, 255, 255, 255, 255},
                                    {8, 7, 6, 5, 255, 255, 255, 9},
                                    {4, 3, 255, 255, 0, 1, 2, 255}};
constexpr uint8_t kLayout4[4][8] = {{255, 255, 255, 255, 255, 255, 255, 255},
                                    {255, 255, 255, 255, 255, 255, 255, 255},
                                    {255, 255, 255, 5, 4, 9, 8, 3},
                                    {255, 255, 255, 2, 7, 6, 1, 0}};

uint8_t g_moduleCheckCount = 0;
int g_currentTestStep = 0;

const StateReset kStateReset([] {
    Renew(g_pulseOutputStates);
    Renew(g_analogOutputs);
    g_moduleCheckCount = 0;
    g_currentTestStep = 0;
});

// Entry 0 is the minimum pulse, 1 the maximum pulse and 2 the period, all in ticks.
int32_t TimingOf(unsigned loop, unsigned which) {
    return loop < kLoopCount ? g_loopRetained.pulseTiming[loop][which] : 0;
}

CBaseControl* LoopOf(const PulseOutputState& s) { return GetLoop(s.loop); }

// The emulated slots always answer with their configured type: a working
// copy that differs takes it back, with a journal record.
void CheckIoModules() {
    for (unsigned slot = 0; slot < kSlotCount; ++slot) {
        const uint8_t configured = g_hardwareConfig.slotTypes[slot];
        // A slot configured as 5 is left out: its working copy is neither corrected nor
        // journalled.
        if (configured == 5) continue;
        if (g_hardwareWorkingCopy.slotTypes[slot] != configured) {
            g_hardwareWorkingCopy.slotTypes[slot] = configured;
            CEventJournal::LogEvent(kEventModuleFound, 5 + slot, 0);
        }
    }
}

// Sends a long step as one pulse per period. The caller has already set countdown to the period.
// With remainder 250, maximum 100 and period 200, the pieces are 100 on in 200, 100 on in 200,
// then 50 on in 50. The call after that finds nothing left, goes idle and reports the end of the
// train to the loop.
void LoadStepPiece(PulseOutputState& s, int32_t maximum) {
    if (s.remainder <= 0) {
        s.countdown = 0;
        s.onTime = 0;
        s.remainder = 0;
        s.state = kPulseIdle;
        if (CBaseControl* loop = LoopOf(s)) loop->FinishPulseTrain();
        return;
    }
    // A maximum of 0 would never send anything and never end: the piece is
    // then limited by the period only.
    if (maximum <= 0) maximum = static_cast<int32_t>(s.countdown);
    if (s.remainder <= maximum) {
        s.onTime = static_cast<uint32_t>(s.remainder);
        s.countdown = s.onTime;  // the last piece ends the period with it
        s.remainder = 0;
    } else {
        s.onTime = static_cast<uint32_t>(maximum);
        s.remainder -= maximum;
    }
}

void LoadPwmPeriod(PulseOutputState& s, int32_t minimum, int32_t maximum, int32_t period) {
    CBaseControl* loop = LoopOf(s);
    double value = loop ? loop->GetPulseOutputValue() : 0.0;
    if (!std::isfinite(value)) value = 0.0;
    // Outside 0-100 % the duty is the nearer end: the carry stays bounded.
    if (value < 0.0) value = 0.0;
    if (value > 100.0) value = 100.0;
    // Adding 0.45 before the cut rounds up from a fraction of 0.55: 12.3 % of 200 ticks is 24.6
    // and gives 25.
    const auto c = static_cast<int32_t>(value * period / 100.0 + 0.45);
    if (minimum <= c && c <= maximum) {
        s.onTime = static_cast<uint32_t>(c);
        s.remainder = 0;
        return;
    }
    // What cannot be sent in this period is carried in remainder. With minimum 10, maximum 90 and
    // period 100, a duty of 4 % sends nothing twice (carry 4, then 8) and then 12 ticks. A duty of
    // 95 % sends 90 and carries 5, and the next period is on throughout with 100.
    const int32_t sum = c + s.remainder;
    if (sum < minimum) {
        // Short pulses accumulate until they reach the minimum.
        s.remainder = sum;
        s.onTime = 0;
    } else if (sum >= period) {
        s.onTime = static_cast<uint32_t>(period);
        s.remainder = sum - period;
    } else if (sum > maximum) {
        s.onTime = static_cast<uint32_t>(maximum);
        s.remainder = sum - maximum;
    } else {
        s.onTime = static_cast<uint32_t>(sum);
        s.remainder = 0;
    }
}

void LoadNextPeriod(unsigned n) {
    PulseOutputState& s = g_pulseOutputStates[n];
    // A timed pulse happens once: it ends here, without loading another period.
    if (s.state == kPulseTimed) {
        s.countdown = 0;
        s.onTime = 0;
        s.state = kPulseIdle;
        if (CBaseControl* loop = LoopOf(s)) loop->ClearPulsingFlag();
        return;
    }
    const int32_t minimum = TimingOf(s.loop, 0);
    const int32_t maximum = TimingOf(s.loop, 1);
    // A period of 0 or less becomes 1, so that countdown is never loaded with 0 or a negative
    // number.
    const int32_t period = TimingOf(s.loop, 2) > 0 ? TimingOf(s.loop, 2) : 1;
    s.countdown = static_cast<uint32_t>(period);
    if (s.state == kPulseWidth) LoadPwmPeriod(s, minimum, maximum, period);
    else if (s.state == kPulseStep) LoadStepPiece(s, maximum);
}

// Only the two valve directions have an end: the closing role stops at the lower end, the opening
// role at the upper one. Without a loop no end is known and the pulse runs on.
bool IsAtEndForRole(const PulseOutputState& s) {
    if (s.role != kPulseRoleMore && s.role != kPulseRoleLess) return false;
    CBaseControl* loop = LoopOf(s);
    if (!loop) return false;
    return s.role == kPulseRoleLess ? loop->IsValveAtLowerEnd() : loop->IsValveAtUpperEnd();
}

void PulseTick(unsigned n, COutput& output) {
    PulseOutputState& s = g_pulseOutputStates[n];
    if (s.state <= kPulseIdle) {
        output.SetRelayEnergised(false);
        return;
    }
    // Reloading at 1 rather than 0 makes a period last exactly its number of calls. Loaded here
    // with countdown 5 and onTime 2, the relay is on in this call and the next, off for three, and
    // the sixth call loads again.
    if (s.countdown <= 1) {
        s.countdown = 0;
        CBaseControl* loop = LoopOf(s);
        // A step controller in Manual keeps its pulsing flag until the train ends.
        if (loop && !(loop->IsStepController() && loop->GetMode() == kLoopManual)) loop->ClearPulsingFlag();
        LoadNextPeriod(n);
    } else {
        --s.countdown;
        if (s.onTime != 0) --s.onTime;
    }
    // At the valve's end only the relay is held off; countdown and onTime go on, so the pulse
    // train still finishes.
    output.SetRelayEnergised(s.onTime != 0 && !IsAtEndForRole(s));
}

bool RelayOf(unsigned output) {
    const COutput* o = GetOutput(output);
    return o && o->IsRelayEnergised();
}

void ExchangeModuleOutputs() {
    for (unsigned slot = 0; slot < kSlotCount; ++slot) {
        uint8_t bytes[4];
        // The device layer sends and strobes; neither has an effect here.
        (void)BuildModuleOutputBytes(slot, bytes);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Pulse generators

void InitPulseState(unsigned n, unsigned loop, int32_t role) {
    // Resets the generator completely, so a pulse in progress is dropped along with its carry.
    if (n >= kPulseOutputCount) return;
    g_pulseOutputStates[n] = PulseOutputState{};
    g_pulseOutputStates[n].loop = static_cast<uint8_t>(loop);
    g_pulseOutputStates[n].role = role;
}

// The relay bit is not touched here; it is written when StepPulseOutputs next handles the output.
void StopPulse(unsigned n) {
    if (n >= kPulseOutputCount) return;
    g_pulseOutputStates[n].state = kPulseStopped;
    g_pulseOutputStates[n].remainder = 0;
}

void StartStepPulse(unsigned n, float percent) {
    if (n >= kPulseOutputCount) return;
    PulseOutputState& s = g_pulseOutputStates[n];
    double travel = 0.0;
    if (CBaseControl* loop = LoopOf(s)) {
        const LoopConfig& c = *loop->GetConfig();
        travel = c.GetTravelTime() * (c.IsTravelTimeX5() ? 5.0 : 1.0);
    }
    // percent % of the travel time (seconds) in 10 ms ticks.
    double ticks = static_cast<double>(percent) * travel;
    if (!std::isfinite(ticks) || ticks < 0.0) ticks = 0.0;
    // The limit keeps the value inside the range of int32_t, where the conversion below is
    // defined.
    if (ticks > 2.0e9) ticks = 2.0e9;
    s.state = kPulseStep;
    s.remainder = static_cast<int32_t>(ticks);
    // The state has to be set first, or LoadNextPeriod would end a timed pulse instead of loading
    // the step. A travel of 0 goes straight back to idle.
    LoadNextPeriod(n);
}

void StartTimedPulse(unsigned n, uint32_t ticks) {
    if (n >= kPulseOutputCount) return;
    PulseOutputState& s = g_pulseOutputStates[n];
    s.countdown = ticks;
    // One more than countdown, so that onTime cannot run out first and the countdown alone ends
    // the pulse.
    s.onTime = ticks + 1;
    s.remainder = 0;
    s.state = kPulseTimed;
}

void StartPwm(unsigned n) {
    if (n >= kPulseOutputCount) return;
    g_pulseOutputStates[n].state = kPulseWidth;
    LoadNextPeriod(n);
}

void StepPulseOutputs() {
    for (unsigned n = 0; n < kPulseOutputCount; ++n) {
        COutput* output = GetOutput(n);
        if (output && output->IsPWM()) PulseTick(n, *output);
    }
    if (!IsStatusSet(g_configStatus, kConfigApplyRunning)) {
        // The count must exceed 100, so the modules are checked on every 101st call; calls during
        // a configuration apply do not count.
        if (++g_moduleCheckCount > kModuleCheckCalls) {
            g_moduleCheckCount = 0;
            CheckIoModules();
        }
    }
    ExchangeModuleOutputs();
}

// Goes by the configuration, whereas StepPulseOutputs goes by the class of the live object; the
// two can differ until RebuildOutputs has run.
bool IsPwmOutput(unsigned i) {
    return i < kPulseOutputCount && g_outputConfigs[i].IsActive() && g_outputConfigs[i].GetType() == OutputConfig::kPwm;
}

unsigned CountPwmOutputs() {
    unsigned n = 0;
    for (unsigned i = 0; i < kPulseOutputCount; ++i) n += IsPwmOutput(i) ? 1 : 0;
    return n;
}

// Returns how many bytes are used, 0 for a bad slot or a type without a layout. The rest of the
// array is always zeroed.
unsigned BuildModuleOutputBytes(unsigned slot, uint8_t (&bytes)[4]) {
    std::memset(bytes, 0, sizeof bytes);
    if (slot >= kSlotCount) return 0;
    const uint8_t (*layout)[8] = nullptr;
    unsigned count = 0;
    switch (g_hardwareWorkingCopy.slotTypes[slot]) {
    case 1: layout = kLayout1; count = 1; break;
    case 2: layout = kLayout2; count = 2; break;
    case 3: layout = kLayout3; count = 3; break;
    case 6: layout = kLayout4; count = 4; break;
    default: return 0;
    }
    // Each entry is shifted in from the right, so the first ends up in bit 7. Layout 2 with all
    // relays off gives 11110111 for byte 0: four inverted outputs send 1, output 8 sends 0 and the
    // three fixed places send 1.
    for (unsigned j = 0; j < count; ++j) {
        uint8_t b = 0;
        for (unsigned k = 0; k < 8; ++k) {
            const uint8_t entry = layout[j][k];
            bool bit = true;
            if (entry != 255) {
                bit = RelayOf(kSlotFirstOutput[slot] + (entry & 0x7Fu));
                if (entry & 0x80u) bit = !bit;
            }
            b = static_cast<uint8_t>((b << 1) | (bit ? 1u : 0u));
        }
        bytes[j] = b;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Current outputs


void AnalogOutput::Bind(uint16_t code) {
    // Starts from 4 mA, which stays if no value follows. Code 0 means no source, a matching high
    // byte names a loop, and any other code is a flat channel index plus 1, so 1 is channel 0. A
    // source that is not analog is replaced by the same reference as code 0.
    m_current = 4.0f;
    if (code == 0) {
        m_source = CChannelRef(kOutputGroup, 0);
        return;
    }
    if ((code & 0xFF00u) == kLoopSourceCode) {
        // The low three bits choose loop 0-7; the other bits of the low byte are ignored.
        const unsigned loop = code & 0x07u;
        m_source = CChannelRef(kLoopSourceGroup, loop);
        if (GetLoop(loop)->IsActive()) Update();
        return;
    }
    const CChannelRef ref = CChannelRef::FromFlatIndex(code - 1);
    m_source = ref;
    if (!ref.IsValid()) return;  // left in place: no value follows
    if (ref.IsExternal()) {
        const ExternChannelConfig* e = GetExternConfig(ref);
        if (!e || !e->IsAnalog()) {
            m_source = CChannelRef(kOutputGroup, 0);
            return;
        }
    } else if (ref.IsMeasured() && QueryChannelKind(ref, false) <= 3) {
        m_source = CChannelRef(kOutputGroup, 0);
        return;
    }
    Update();
}

void AnalogOutput::Update() {
    if (HasLoopSource()) {
        SetFromValue(GetLoop(m_source.GetNumber())->GetPulseOutputValue());
        return;
    }
    if (!m_source.IsValid()) return;
    const CAbstractInput* input = GetInputObject(m_source);
    // A channel without an object leaves the last current standing.
    if (input) SetFromValue(input->GetValue(m_source));
}

void AnalogOutput::SetFromValue(double value) {
    const bool loop = HasLoopSource();
    float low = 0.0f, high = 100.0f;
    if (!loop) GetChannelRange(m_source, low, high);
    double current;
    // The order of the tests matters: the range is checked before the division, so low equal to
    // high cannot divide by zero. In a range of 0-100, a value of 25 gives 0.25 x 16 + 4 = 8 mA.
    if (!std::isfinite(value) || value < low) current = 4.0;
    else if (value > high) current = 20.0;
    else if (!(high > low)) current = 4.0;  // an empty range: the value is its low end
    else current = (value - low) / (static_cast<double>(high) - low) * 16.0 + 4.0;
    if (loop) {
        const LoopConfig& c = *GetLoop(m_source.GetNumber())->GetConfig();
        // Only loop sources are trimmed, and 99 is neutral in both settings. A span of 119 gives a
        // factor of 1.01, turning 20 mA into 20.16 mA; a zero of 119 adds 0.16 mA. The result may
        // leave 4-20 mA, but not 3-22 mA.
        const double span = (c.GetOutputSpan() - 99) * 0.0005 + 1.0;
        const double zero = (c.GetOutputZero() - 99) * 16 * 0.0005;
        current = (current - 4.0) * span + 4.0 + zero;
        if (current < 3.0) current = 3.0;
        if (current > 22.0) current = 22.0;
    }
    m_current = static_cast<float>(current);
}

float AnalogOutput::GetCurrent() const {
    // While the check screen is shown, the test step replaces the current of every output;
    // m_current is untouched and applies again afterwards.
    if (IsCheckScreenShown()) {
        return g_currentTestStep == 2 ? 20.0f : g_currentTestStep == 1 ? 12.0f : 4.0f;
    }
    return HasSource() ? m_current : 4.0f;
}

bool AnalogOutput::HasSource() const { return HasLoopSource() || m_source.IsValid(); }

void UpdateAnalogOutputs() {
    for (AnalogOutput& o : g_analogOutputs) o.Update();
}

void BindAnalogOutputs() {
    for (unsigned i = 0; i < kCurrentOutputCount; ++i) g_analogOutputs[i].Bind(g_analogOutputSources[i]);
}

bool IsAnalogOutputPresent(unsigned i) {
    // Outputs 0-7 belong to a slot module, 8-11 need extension 81 or 82, and 12-15 need 82.
    if (i < 8) return FindAnalogOutputModule(false) != 255;
    const uint8_t extension = FindAnalogOutputModule(true);
    if (i < 12) return extension == 81 || extension == 82;
    if (i < 16) return extension == 82;
    return false;
}

// The result is a slot number without extension and a board code with it. Slot 0 is a valid
// answer, so callers must compare with 255; the first matching slot wins.
uint8_t FindAnalogOutputModule(bool extension) {
    if (extension) {
        const uint8_t code = g_hardwareWorkingCopy.boardCodes[2];
        return code == 81 || code == 82 ? code : 255;
    }
    for (uint8_t slot = 0; slot < kSlotCount; ++slot)
        if (g_hardwareWorkingCopy.slotTypes[slot] == kCurrentOutputModule) return slot;
    return 255;
}

void SetCurrentOutputTestStep(int step) { g_currentTestStep = step; }

void BuildAnalogOutputFrame(uint8_t (&frame)[kCurrentOutputFrameSize]) {
    frame[0] = 0x96;
    // Only outputs 0-7 go into the frame, as floats in mA. They start at byte 1 and are therefore
    // unaligned, which is why they are copied bytewise.
    for (unsigned i = 0; i < 8; ++i) {
        const float current = g_analogOutputs[i].GetCurrent();
        std::memcpy(frame + 1 + 4 * i, &current, sizeof current);  // little-endian host
    }
}

void SendAnalogOutputFrame() {
    if (FindAnalogOutputModule(false) == 255) return;
    uint8_t frame[kCurrentOutputFrameSize];
    BuildAnalogOutputFrame(frame);
    // Sending it to the module's slot has no effect in the emulation.
}
