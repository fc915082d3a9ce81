#include "core/annunciator.h"

#include "core/indicators.h"

#include "display/display_manager.h"

CAnnunciator g_annunciator;

// The alarm words and sound levels are kept; the indicator pairs and the
// sounder do not follow them yet.
void CAnnunciator::Raise(uint32_t mask, bool sound) {
    m_active |= mask;
    m_acknowledged &= ~mask;
    m_silenced &= ~mask;
    if (sound) SetSoundLevel(mask, 4);
}

void CAnnunciator::Clear(uint32_t mask) {
    if (m_active & mask) g_displayManager.NotifyAlarmViewChanged();
    m_active &= ~mask;
    m_acknowledged &= ~mask;
    m_silenced &= ~mask;
    ClearSoundLevel(mask);
}

void CAnnunciator::SetSoundLevel(uint32_t mask, int level) {
    for (int bit = 0; bit < kLevelCount; ++bit)
        if (mask & (1u << bit)) m_soundLevel[bit] = level;
}

// No output raises an alarm yet.
void UpdateOutputAlarmIndicators() {}

void CAnnunciator::UpdateLeds() {
    if (m_active != 0) g_ledPanel.SwitchOn(13, 4, 0);
    else g_ledPanel.SwitchOn(12, 2, 0);
    if (m_active & 0x15) g_ledPanel.SwitchOn(15, 4, 0);
    else g_ledPanel.SwitchOn(14, 2, 0);
}
