#pragma once
// The front panel's sixteen two-state indicator elements and the sounder.
#include <cstdint>

#include "core/flags.h"

// One element. Bits: 0 on, 1 blink (second half of every second), 2 fast
// blink (odd tenths), 3 slow blink (odd seconds), 4 acknowledged once (the
// sounder: muted), 5 acknowledged twice (lit steadily), 6 needs no acknowledge.
class CIndicator {
public:
    static constexpr uint8_t kOn = 0x01;
    static constexpr uint8_t kBlink = 0x02;
    static constexpr uint8_t kFastBlink = 0x04;
    static constexpr uint8_t kSlowBlink = 0x08;
    static constexpr uint8_t kAcknowledged = 0x10;
    static constexpr uint8_t kAcknowledgedTwice = 0x20;
    static constexpr uint8_t kNoAcknowledge = 0x40;

    // Whether the blink mode lights the element at the current time.
    bool BlinkPhase() const;
    bool IsOn() const { return flags.Test(kOn); }
    // The sounder's state when this element is the sounder.
    bool IsSounding(bool override) const;

    FlagByte flags;
};

class CLedPanel {
public:
    static constexpr int kElementCount = 16;
    static constexpr int kSounder = 16;

    // kind 2 slow blink, 3 blink, 4 fast blink, any other steady.
    void SwitchOn(int n, int kind, int acknowledgeable);
    void SwitchOff(int n);
    bool IsOn(int n) const;
    void Acknowledge();
    void StartTest();
    void CountTestDown(bool clear);
    bool IsTestRunning() const { return testCounter_ != 0; }
    // Bit i: element i lit now.
    uint16_t GetLedWord() const;
    bool IsLit(int n) const;
    bool IsSounderOn() const;
    uint8_t GetElement(int n) const;

    static bool ColourBit(int n);

private:
    static bool Valid(int n) { return n >= 0 && n <= kSounder; }

    CIndicator elements_[kElementCount + 1];
    volatile uint8_t testCounter_ = 0;
};

extern CLedPanel g_ledPanel;
