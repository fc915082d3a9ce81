#pragma once
// The general alarm state and the front-panel alarm indication.
#include <cstdint>

// General alarm conditions as bits; each bit 0-9 also carries a sound level
// (0 silent, 1 acknowledged, 2-4 sounding).
class CAnnunciator {
public:
    static constexpr uint32_t kChannelFault = 0x02;
    static constexpr uint32_t kChannelSound = 0x100;  // sound level only
    static constexpr uint32_t kOutputSound = 0x200;   // sound level only
    static constexpr int kLevelCount = 10;

    void Raise(uint32_t mask, bool sound);
    void Clear(uint32_t mask);
    void SetSoundLevel(uint32_t mask, int level);
    void ClearSoundLevel(uint32_t mask) { SetSoundLevel(mask, 0); }
    // The general-alarm pairs 12/13 and 14/15 after a configuration apply.
    void UpdateLeds();

    uint32_t GetActive() const { return m_active; }
    uint32_t GetAcknowledged() const { return m_acknowledged; }
    uint32_t GetSilenced() const { return m_silenced; }
    // Level of bit 0-9; 0 for any other bit.
    int GetSoundLevel(int bit) const { return bit >= 0 && bit < kLevelCount ? m_soundLevel[bit] : 0; }

private:
    uint32_t m_active = 0;
    uint32_t m_acknowledged = 0;
    uint32_t m_silenced = 0;
    int32_t m_soundLevel[kLevelCount] = {};
};

extern CAnnunciator g_annunciator;

// The output-related indicators and the alarm relays follow the outputs.
void UpdateOutputAlarmIndicators();
