// Pulse-counting inputs: a rate value from the counted pulses and a total.
#include "core/input_channels.h"
#include "core/input_hooks.h"

#include <cstdint>

void CPulseInput::Tick(CChannelRef ref) {
    CRealInput::Tick(ref);
    const InputConfig* config = GetInputConfig(ref);
    const unsigned output = config ? config->GetResetOutput() : 0;
    // The reset acts by level: while the output is on, each tick clears the total again, so pulses
    // counted between two ticks are dropped from it. Output 0 or a missing configuration means no
    // reset.
    if (output >= 1 && output <= 135 && IsOutputSwitchedOn(output)) m_total = 0;
}

void CPulseInput::Convert(float raw, CChannelRef ref) {
    StoreRaw(raw, ref);
    double v = static_cast<double>(m_pulseWeight) * m_filtered;
    bool outOfRange = false;
    const InputConfig* config = GetInputConfig(ref);
    if (config && v > config->GetRangeHigh()) {
        v = config->GetRangeHigh();
        outOfRange = true;
    }
    StoreValue(v, ref, outOfRange, false, false);
}

void CPulseInput::CountPulses(CChannelRef ref, int32_t counter) {
    if (IsOff()) return;
    // The hardware counter has 16 bits: one wrap between reports is counted.
    int64_t d = static_cast<int64_t>(counter) - m_lastCounter;
    // A wrap from 65530 to 5 gives -65525 + 65536 = 11 pulses. A difference still out of range
    // keeps its low 16 bits.
    if (d < 0) d += 65536;
    if (d < 0 || d > 65535) d &= 0xFFFF;
    // Stored before the configuration is checked, so pulses reported without one are not added
    // later.
    m_lastCounter = counter;
    const InputConfig* config = GetInputConfig(ref);
    if (!config) return;
    if (config->IsTotalising() && m_total < 1000000000) m_total += static_cast<int32_t>(d);
    if (config->GetArchiveMode() != 0 && m_pulses <= INT32_MAX - d) m_pulses += static_cast<int32_t>(d);
}

// Returns 1 for k calls per step taken from the total, or for one call if k is 0 or less. With k =
// 3 the hold runs 3, 2, 1, and the fourth call tests the total again.
int CPulseInput::TakeOverflow(CChannelRef ref, int32_t k) {
    const InputConfig* config = GetInputConfig(ref);
    if (config && config->IsTotalising()) {
        if (m_ovrHold != 0 && --m_ovrHold != 0) return 1;
        const int32_t step = config->GetOvrPulseCount();
        if (m_total >= step) {
            m_total -= step;
            // A negative hold would count down without end.
            m_ovrHold = k > 0 ? k : 0;
            return 1;
        }
    }
    m_ovrHold = 0;
    return 0;
}
