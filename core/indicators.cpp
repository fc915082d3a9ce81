/*
 * Keeps the flags of the panel's elements and works out from the clock, at the moment of asking,
 * which of them are lit and whether the sounder is on. Switching, acknowledging and the lamp test
 * only change stored flags or a counter; nothing has to run between calls to make an element
 * blink.
 */
#include "core/indicators.h"

#include "core/date_time.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"

CLedPanel g_ledPanel;

namespace {
const StateReset kStateReset([] { Renew(g_ledPanel); });
}  // namespace

bool CIndicator::BlinkPhase() const {
    // The slowest mode wins if several blink bits are set.
    if (flags.Test(kSlowBlink)) return (g_now.GetSecond() & 1) != 0;
    if (flags.Test(kBlink)) return g_now.GetHundredths() > 50;
    // Hundredths 30-39 give 3, an odd tenth, so the element is lit.
    if (flags.Test(kFastBlink)) return ((g_now.GetHundredths() / 10) & 1) != 0;
    return true;
}

bool CIndicator::IsSounding(bool override) const {
    (void)override;
    if (IsQuiet()) return false;
    if (!flags.Test(kOn) || flags.Test(kAcknowledged)) return false;
    return BlinkPhase();
}

void CLedPanel::SwitchOn(int n, int kind, int acknowledgeable) {
    if (!Valid(n)) return;
    uint8_t v = CIndicator::kOn;
    if (kind == 2) v |= CIndicator::kSlowBlink;
    else if (kind == 3) v |= CIndicator::kBlink;
    else if (kind == 4) v |= CIndicator::kFastBlink;
    if (acknowledgeable == 0) v |= CIndicator::kNoAcknowledge;
    // Replaces the whole flag byte, so switching on again also drops earlier acknowledgements.
    elements_[n].flags.Assign(v);
}

void CLedPanel::SwitchOff(int n) {
    if (Valid(n)) elements_[n].flags.Assign(0);
}

bool CLedPanel::IsOn(int n) const { return Valid(n) && elements_[n].IsOn(); }

uint8_t CLedPanel::GetElement(int n) const { return Valid(n) ? elements_[n].flags.Get() : 0; }

void CLedPanel::Acknowledge() {
    for (CIndicator& e : elements_) {
        if (e.flags.Test(CIndicator::kNoAcknowledge)) continue;
        // The first call sets one bit, which silences the sounder; the second makes a blinking
        // element steady. Elements that are off are marked too, but SwitchOn wipes the marks.
        if (e.flags.Test(CIndicator::kAcknowledged)) e.flags.Set(CIndicator::kAcknowledgedTwice);
        else e.flags.Set(CIndicator::kAcknowledged);
    }
    CountTestDown(false);
}

// At 2 the sounder is on; the first count leaves 1, with lamps only, and the second ends the test.
void CLedPanel::StartTest() { testCounter_ = 2; }

void CLedPanel::CountTestDown(bool clear) {
    if (testCounter_ == 0) return;
    testCounter_ = clear ? 0 : static_cast<uint8_t>(testCounter_ - 1);
}

bool CLedPanel::ColourBit(int n) {
    switch (n) {
        case 0: case 2: case 5: case 7: case 8: case 10: case 13: case 15: return true;
        default: return false;
    }
}

bool CLedPanel::IsLit(int n) const {
    if (n < 0 || n >= kElementCount) return false;
    // During the test the elements ColourBit names are lit in the second half of each second, the
    // others in the first.
    if (testCounter_ != 0) return (g_now.GetHundredths() > 50) == ColourBit(n);
    const CIndicator& e = elements_[n];
    return e.IsOn() && (e.flags.Test(CIndicator::kAcknowledgedTwice) || e.BlinkPhase());
}

uint16_t CLedPanel::GetLedWord() const {
    uint16_t word = 0;
    for (int i = 0; i < kElementCount; ++i) {
        if (IsLit(i)) word = static_cast<uint16_t>(word | (1u << i));
    }
    return word;
}

bool CLedPanel::IsSounderOn() const {
    const uint8_t test = testCounter_;
    if (test != 0) return test > 1;
    return elements_[kSounder].IsSounding(false);
}
