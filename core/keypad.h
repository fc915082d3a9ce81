#pragma once
// The keypad: the raw active-low key mask from the host becomes key events.
// Key code k is bit k - 1 of the mask.
#include <cstdint>

class CKeypad {
public:
    CKeypad();

    // Takes a new key mask (bit set = key up); keys 5 and 7 are always up.
    void Scan(uint16_t mask);
    void UpdateKeys();
    // Once per scan pass: keys held down count up to 150 passes.
    void TickHoldCounters();
    // The next key event: a new press first, else an auto-repeat of a key
    // 2-15 held longer than repeatAfter passes; 0 when none.
    int GetKey(int repeatAfter);
    bool IsKeyDown(int code) const;
    bool IsLongPress(int seconds, int code);
    uint8_t GetToggleState(int code) const;
    uint8_t GetHoldCount(int code) const;

    static constexpr int kKeyCount = 16;
    static constexpr uint8_t kHoldLimit = 150;

private:
    static bool ValidCode(int code) { return code >= 1 && code <= kKeyCount; }

    // Each entry is changed by single byte stores: the host's GUI thread and
    // the display thread scan, the scan thread ages the hold counters.
    volatile uint8_t state_[kKeyCount];
    volatile uint8_t settle_[kKeyCount];
    volatile uint8_t hold_[kKeyCount];
    volatile uint8_t toggle_[kKeyCount];
    volatile uint16_t keyWord_;
    uint8_t spare_;
};

extern CKeypad g_keypad;
