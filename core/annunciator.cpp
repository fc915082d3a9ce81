/*
 * Keeps the controller's active messages as bits, each with an acknowledged and a silenced mark,
 * and shows them on the front panel and the sounder. Raise and Clear change the bits and the
 * general and hardware lamps. SetSoundLevel ends in UpdateSounder, which picks the highest level
 * of all sources for the sounder element and the host. Acknowledge works in two steps and lowers
 * the levels, which a source can raise again with its next SetSoundLevel.
 * UpdateOutputAlarmIndicators derives the output lamps and the output sound from the outputs
 * themselves.
 */
#include "core/annunciator.h"

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/display_interface.h"
#include "core/host_interface.h"
#include "core/indicators.h"
#include "core/input_channels.h"
#include "core/outputs.h"

#include "core/state_reset.h"
#include "core/status_bytes.h"

CAnnunciator g_annunciator;

namespace {
const StateReset kStateReset([] { Renew(g_annunciator); });
}  // namespace

namespace {

constexpr int kOutputsOnElement = 10;
constexpr int kWaitingOutputsElement = 8;
constexpr uint32_t kAcknowledgeableBits = 0xFF;  // bits 0-7; 8 and 9 carry levels only

}  // namespace

void CAnnunciator::Raise(uint32_t mask, bool sound) {
    m_active |= mask;
    // A message raised again loses its earlier marks, so it has to be acknowledged and silenced
    // anew.
    m_acknowledged &= ~mask;
    m_silenced &= ~mask;
    g_ledPanel.SwitchOff(kGeneralGreen);
    if (!g_ledPanel.IsOn(kGeneralRed)) g_ledPanel.SwitchOn(kGeneralRed, 4, 0);
    if (m_active & kHardwareBits) {
        g_ledPanel.SwitchOn(kHardwareRed, 4, 0);
        g_ledPanel.SwitchOff(kHardwareGreen);
    }
    if (sound) SetSoundLevel(mask, 4);
}

void CAnnunciator::Clear(uint32_t mask) {
    // Clear is also called with nothing active, as RunAlarmPass does on passes without a fault;
    // the view is told only when a bit really goes.
    if (m_active & mask) NotifyAlarmView();
    m_active &= ~mask;
    m_acknowledged &= ~mask;
    m_silenced &= ~mask;
    if (m_active == 0) {
        if (!g_ledPanel.IsOn(kGeneralGreen)) g_ledPanel.SwitchOn(kGeneralGreen, 2, 0);
        g_ledPanel.SwitchOff(kGeneralRed);
    }
    if ((m_active & kHardwareBits) == 0) {
        g_ledPanel.SwitchOff(kHardwareRed);
        g_ledPanel.SwitchOn(kHardwareGreen, 2, 0);
    }
    ClearSoundLevel(mask);
}

void CAnnunciator::SetSoundLevel(uint32_t mask, int level) {
    for (int bit = 0; bit < kLevelCount; ++bit)
        if (mask & (1u << bit)) m_soundLevel[bit] = level;
    UpdateSounder();
}

// The sounder element blinks with the kind of the highest level. The host
// is handed the level it is to play, already silent while the controller is
// set quiet, and only when that level changes.
void CAnnunciator::UpdateSounder() {
    int highest = 0;
    for (int level : m_soundLevel)
        if (level > highest) highest = level;
    int buzzer = 0;
    // Level 1, left behind by Acknowledge, is below the threshold and silent; levels 3 and 4 reach
    // the buzzer.
    if (highest < 2) {
        g_ledPanel.SwitchOff(CLedPanel::kSounder);
    } else {
        // No acknowledge mark: the indicator acknowledge leaves the sounder alone.
        g_ledPanel.SwitchOn(CLedPanel::kSounder, highest, 0);
        buzzer = highest;
    }
    // Quiet mutes only the buzzer; the sounder element set above stays on.
    if (IsQuiet()) buzzer = 0;
    if (buzzer != m_buzzerLevel) {
        m_buzzerLevel = buzzer;
        HostSetBuzzerLevel(buzzer);
    }
}

void CAnnunciator::Acknowledge() {
    // The sounder follows at its next update.
    for (int32_t& level : m_soundLevel)
        if (level > 0) level = 1;
    // Only a press that finds nothing new goes on to silence. With one acknowledged and one new
    // message, the first press marks the new one and the second silences both.
    const uint32_t fresh = m_active & ~m_acknowledged & kAcknowledgeableBits;
    if (fresh != 0) {
        m_acknowledged |= fresh;
        return;
    }
    m_silenced |= m_active & kAcknowledgeableBits;
    if (m_silenced & kHardwareBits) g_ledPanel.SwitchOn(kHardwareRed, 3, 0);
    // The general lamp changes only when no active message is left unsilenced.
    if (m_active != 0 && (m_active & ~m_silenced) == 0) g_ledPanel.SwitchOn(kGeneralRed, 3, 0);
}

void CAnnunciator::UpdateLeds() {
    if (m_active != 0) g_ledPanel.SwitchOn(kGeneralRed, 4, 0);
    else g_ledPanel.SwitchOn(kGeneralGreen, 2, 0);
    if (m_active & kHardwareBits) g_ledPanel.SwitchOn(kHardwareRed, 4, 0);
    else g_ledPanel.SwitchOn(kHardwareGreen, 2, 0);
}

int CAnnunciator::CountAlarms(bool onlyUnsilenced) const {
    const AlarmCounts counts = CountAlarmTotals();
    return onlyUnsilenced ? counts.unsilenced : counts.all;
}

CAnnunciator::AlarmCounts CAnnunciator::CountAlarmTotals() const {
    AlarmCounts counts;
    for (CChannelRef ref = CChannelRef::FromFlatIndex(0); ref.IsValid(); ref.Next()) {
        const CAbstractInput* input = GetInputObject(ref);
        // Faulted channels and channels whose alarm is not signalled are left out of both counts.
        if (!input || !input->IsActive() || input->HasFault() || !input->IsAlarmSignalled()) continue;
        ++counts.all;
        if (!input->IsSilenced()) ++counts.unsilenced;
    }
    for (unsigned n = 0; n < kOutputCount; ++n) {
        const COutput* output = GetOutput(n);
        // Enable outputs are left out here; CountActiveEnableOutputs counts them.
        if (!output || !output->IsOn() || !output->IsAlarmRelevant() || output->IsEnable()) continue;
        ++counts.all;
        if (!output->IsSilenced()) ++counts.unsilenced;
    }
    return counts;
}

int CAnnunciator::CountActiveEnableOutputs() const {
    int count = 0;
    for (unsigned n = 0; n < kOutputCount; ++n) {
        const COutput* output = GetOutput(n);
        if (output && output->IsEnable() && output->IsOn() && output->IsAlarmRelevant()) ++count;
    }
    return count;
}

bool IsAckSignalMode(int n) {
    if (n < 0 || n >= static_cast<int>(kOutputCount)) return false;
    return g_outputConfigs[n].GetSignalSource() == 1;
}

void UpdateOutputAlarmIndicators() {
    bool anyOn = false, anyUnsilenced = false, anyWaiting = false, anyUnacknowledged = false;
    for (unsigned n = 0; n < kOutputCount; ++n) {
        const COutput* output = GetOutput(n);
        if (!output || !output->IsOn() || !output->IsAlarmRelevant()) continue;
        const uint32_t status = output->GetStatus();
        anyOn = true;
        if (!(status & kOutputSilenced)) anyUnsilenced = true;
        // Such an output waits until its group acknowledge is set; the plain acknowledged bit does
        // not end the waiting.
        if (output->IsSignal() && IsAckSignalMode(static_cast<int>(n)) && !(status & kOutputGroupAcknowledged)) anyWaiting = true;
        if (!(status & kOutputAcknowledged)) anyUnacknowledged = true;
    }
    if (anyOn) g_ledPanel.SwitchOn(kOutputsOnElement, anyUnsilenced ? 4 : 1, 0);
    else g_ledPanel.SwitchOff(kOutputsOnElement);
    if (anyWaiting) g_ledPanel.SwitchOn(kWaitingOutputsElement, 1, 0);
    else g_ledPanel.SwitchOff(kWaitingOutputsElement);
    // The sound depends on the acknowledged bit, the lamp's kind 4 on the silenced bit: an output
    // acknowledged but not silenced asks for no sound yet keeps kind 4.
    if (anyUnacknowledged) g_annunciator.SetSoundLevel(CAnnunciator::kOutputSound, 4);
    else g_annunciator.ClearSoundLevel(CAnnunciator::kOutputSound);
}
