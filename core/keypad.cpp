/*
 * Turns an active-low key mask into presses, auto-repeats and long presses. Scan stores the mask
 * and UpdateKeys moves a key's state byte: down, then taken once GetKey has reported it, and zero
 * when the key is found up after that. TickHoldCounters ages the hold counts that the repeat and
 * long-press tests compare, so both depend on it running once per pass.
 */
#include "core/keypad.h"

#include "core/display_interface.h"
#include "core/state_reset.h"

namespace {
constexpr uint8_t kDown = 0x02;
constexpr uint8_t kTaken = 0x04;
constexpr uint8_t kLongReported = 0x20;
}  // namespace

CKeypad g_keypad;

namespace {
const StateReset kStateReset([] { Renew(g_keypad); });
}  // namespace

CKeypad::CKeypad() : keyWord_(0xFFFF), spare_(0) {
    for (int i = 0; i < kKeyCount; ++i) {
        state_[i] = 0;
        settle_[i] = 0;
        hold_[i] = 0;
        toggle_[i] = 0;
    }
}

void CKeypad::Scan(uint16_t mask) {
    keyWord_ = static_cast<uint16_t>(mask | 0x50);
    UpdateKeys();
}

void CKeypad::UpdateKeys() {
    const uint16_t word = keyWord_;
    for (int i = 0; i < kKeyCount; ++i) {
        const bool up = (word >> i) & 1u;
        if (!up) {
            WakeDisplayBacklight();
            if (state_[i] & kDown) {
                settle_[i] = 0;
            } else {
                state_[i] = kDown;
                hold_[i] = 0;
                settle_[i] = 0;
            }
        } else if (state_[i] == 0) {
            settle_[i] = 0;
        } else if (state_[i] & kTaken) {
            // A press stays down until the consumer has taken it.
            state_[i] = 0;
            hold_[i] = 0;
            settle_[i] = 0;
        }
    }
}

void CKeypad::TickHoldCounters() {
    for (int i = 0; i < kKeyCount; ++i) {
        if ((state_[i] & kDown) && hold_[i] < kHoldLimit) hold_[i] = static_cast<uint8_t>(hold_[i] + 1);
    }
}

int CKeypad::GetKey(int repeatAfter) {
    for (int i = 0; i < kKeyCount; ++i) {
        if ((state_[i] & (kDown | kTaken)) == kDown) {
            state_[i] = static_cast<uint8_t>(state_[i] | kTaken);
            toggle_[i] = toggle_[i] ? 0 : 1;
            return i + 1;
        }
    }
    // Indices 1 to 14, so keys 1 and 16 do not repeat. The hold count is not reset here: once past
    // repeatAfter, the lowest such key comes back on each call that finds no new press.
    for (int i = 1; i < 15; ++i) {
        if ((state_[i] & kDown) && hold_[i] > repeatAfter) return i + 1;
    }
    return 0;
}

bool CKeypad::IsKeyDown(int code) const { return ValidCode(code) && (state_[code - 1] & kDown); }

bool CKeypad::IsLongPress(int seconds, int code) {
    if (!ValidCode(code)) return false;
    const int i = code - 1;
    // Ten passes count as one second, so 3 seconds needs a count of 31. Counts stop at 150, so a
    // request for 15 seconds or more stays false.
    if ((state_[i] & kDown) && !(state_[i] & kLongReported) && hold_[i] > seconds * 10) {
        state_[i] = static_cast<uint8_t>(state_[i] | kLongReported);
        return true;
    }
    return false;
}

uint8_t CKeypad::GetToggleState(int code) const { return ValidCode(code) ? toggle_[code - 1] : 0; }

uint8_t CKeypad::GetHoldCount(int code) const { return ValidCode(code) ? hold_[code - 1] : 0; }
