#pragma once
// The general alarm state and the front-panel alarm indication.
#include <cstdint>

// General alarm conditions as bits; each bit 0-9 also carries a sound level
// (0 silent, 1 acknowledged, 2-4 sounding with the indicator blink kind of
// the same number). The bits drive the general-alarm pair (elements 12 green,
// 13 red), the hardware pair (14 green, 15 red) and the sounder (16).
class CAnnunciator {
public:
    static constexpr uint32_t kModuleFault = 0x01;
    static constexpr uint32_t kChannelFault = 0x02;
    static constexpr uint32_t kAccessCode = 0x08;
    static constexpr uint32_t kModuleChange = 0x10;
    static constexpr uint32_t kArchiveFault = 0x20;
    static constexpr uint32_t kLoopFault = 0x40;
    static constexpr uint32_t kChannelSound = 0x100;  // sound level only
    static constexpr uint32_t kOutputSound = 0x200;   // sound level only
    static constexpr uint32_t kHardwareBits = 0x15;   // the hardware pair's bits
    static constexpr int kLevelCount = 10;

    static constexpr int kGeneralGreen = 12;
    static constexpr int kGeneralRed = 13;
    static constexpr int kHardwareGreen = 14;
    static constexpr int kHardwareRed = 15;

    // The mask's bits become active and unacknowledged; with sound their
    // levels become 4.
    void Raise(uint32_t mask, bool sound);
    void Clear(uint32_t mask);
    void SetSoundLevel(uint32_t mask, int level);
    void ClearSoundLevel(uint32_t mask) { SetSoundLevel(mask, 0); }
    // The operator's acknowledge: the first press acknowledges the active
    // bits, a press with nothing new silences them.
    void Acknowledge();
    // The general-alarm pairs 12/13 and 14/15 after a configuration apply.
    void UpdateLeds();

    uint32_t GetActive() const { return m_active; }
    uint32_t GetAcknowledged() const { return m_acknowledged; }
    uint32_t GetSilenced() const { return m_silenced; }
    // Level of bit 0-9; 0 for any other bit.
    int GetSoundLevel(int bit) const { return bit >= 0 && bit < kLevelCount ? m_soundLevel[bit] : 0; }
    // The level last handed to the host's buzzer.
    int GetBuzzerLevel() const { return m_buzzerLevel; }

    // Channels 0-339 in alarm (active, no fault, signalling on) plus the
    // outputs that are on, count as alarms and are not enable outputs; with
    // onlyUnsilenced the silenced ones are left out.
    int CountAlarms(bool onlyUnsilenced) const;
    // Both counts of CountAlarms from one walk of the channels.
    struct AlarmCounts {
        int all = 0;
        int unsilenced = 0;
    };
    AlarmCounts CountAlarmTotals() const;
    // Enable outputs that are on and count as alarms.
    int CountActiveEnableOutputs() const;

private:
    void UpdateSounder();

    uint32_t m_active = 0;
    uint32_t m_acknowledged = 0;
    uint32_t m_silenced = 0;
    int32_t m_soundLevel[kLevelCount] = {};
    int32_t m_buzzerLevel = 0;
};

extern CAnnunciator g_annunciator;

// Output n's signal source is 1: it waits for a group acknowledge.
bool IsAckSignalMode(int n);

// Twice per scan pass: elements 8 (signalling outputs waiting for their
// group acknowledge) and 10 (alarm outputs on), and the sound of unacknowledged
// alarm outputs (bit 0x200), from the states of the outputs.
void UpdateOutputAlarmIndicators();
