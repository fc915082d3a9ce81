#pragma once
// The eight alarm groups: an acknowledge-key input held for 5 s acknowledges
// its group, whose state the signalling outputs read.
#include <cstdint>

#include "core/flags.h"

class AlarmGroup {
public:
    static constexpr uint8_t kHoldRunning = 0x01;
    static constexpr uint8_t kAcknowledged = 0x02;  // held to the end
    static constexpr uint8_t kSecondPress = 0x04;   // pressed again after that
    static constexpr uint32_t kHoldPasses = 50;

    // A press of the group's acknowledge key.
    void Acknowledge(uint8_t group);
    // Once per scan pass: the hold counts down.
    void TickDelay();
    // The key was let go: a hold still running is cancelled.
    void Release() { m_flags.Clear(kHoldRunning); }

    uint8_t GetFlags() const { return m_flags.Get(); }
    void SetFlags(uint8_t flags) { m_flags.Assign(flags); }
    bool IsAcknowledged() const { return m_flags.Test(kAcknowledged); }
    uint32_t GetCountDown() const { return m_countDown; }
    uint8_t GetGroupNumber() const { return m_group; }

private:
    uint32_t m_countDown = 0;
    FlagByte m_flags;
    uint8_t m_group = 0;
};

inline constexpr unsigned kAlarmGroupCount = 8;
extern AlarmGroup g_alarmGroups[kAlarmGroupCount];
