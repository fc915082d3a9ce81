/*
 * Feeds raw 16-bit key words into a keypad and checks the presses, repeats, long presses and
 * toggles it reports. Scan supplies the word, TickHoldCounters ages the held keys, and the queries
 * then read the result, so time here is a count of ticks.
 */
#include "core/keypad.h"

#include <gtest/gtest.h>

namespace {

// A pressed key reads as a 0 bit and codes count from 1: Down(3) clears bit 2 and gives 0xFFFB,
// while 0xFFFF means no key is down.
uint16_t Down(int code) { return static_cast<uint16_t>(~(1u << (code - 1))); }

TEST(KeypadTest, PressIsTakenOnceAndMenuKeyNeverRepeats) {
    CKeypad keypad;
    keypad.Scan(Down(1));
    EXPECT_EQ(keypad.GetKey(5), 1);
    EXPECT_EQ(keypad.GetToggleState(1), 1);
    for (int i = 0; i < 20; ++i) keypad.TickHoldCounters();
    EXPECT_EQ(keypad.GetKey(5), 0);
}

TEST(KeypadTest, HeldArrowRepeatsAfterTheHoldTime) {
    CKeypad keypad;
    keypad.Scan(Down(3));
    for (int i = 0; i < 6; ++i) keypad.TickHoldCounters();
    EXPECT_EQ(keypad.GetKey(5), 3);  // the press
    EXPECT_EQ(keypad.GetKey(5), 3);  // then the repeat while held above 5
    EXPECT_EQ(keypad.GetKey(5), 3);
    keypad.Scan(0xFFFF);
    EXPECT_EQ(keypad.GetKey(5), 0);
}

TEST(KeypadTest, ShortPressIsNotLost) {
    CKeypad keypad;
    keypad.Scan(Down(8));
    keypad.Scan(0xFFFF);  // released before anyone looked
    EXPECT_TRUE(keypad.IsKeyDown(8));
    EXPECT_EQ(keypad.GetKey(5), 8);
    // The untaken press outlived the first released scan; once GetKey has taken it, the next
    // released scan clears the key.
    keypad.Scan(0xFFFF);
    EXPECT_FALSE(keypad.IsKeyDown(8));
    EXPECT_EQ(keypad.GetKey(5), 0);
}

TEST(KeypadTest, LongPressIsReportedOncePerPress) {
    CKeypad keypad;
    keypad.Scan(Down(15));
    int reports = 0;
    int firstAt = 0;
    for (int pass = 1; pass <= 40; ++pass) {
        keypad.TickHoldCounters();
        if (keypad.IsLongPress(2, 15)) {
            ++reports;
            if (!firstAt) firstAt = pass;
        }
        EXPECT_FALSE(keypad.IsLongPress(15, 15));  // beyond what the hold counter can hold
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(firstAt, 21);
    EXPECT_FALSE(keypad.IsLongPress(2, 0));
}

TEST(KeypadTest, KeysFiveAndSevenAreAlwaysUpAndTogglesFlip) {
    CKeypad keypad;
    keypad.Scan(0x0000);
    EXPECT_FALSE(keypad.IsKeyDown(5));
    EXPECT_FALSE(keypad.IsKeyDown(7));
    EXPECT_TRUE(keypad.IsKeyDown(13));

    CKeypad k2;
    for (int press = 1; press <= 3; ++press) {
        k2.Scan(Down(13));
        EXPECT_EQ(k2.GetKey(5), 13);
        k2.Scan(0xFFFF);
        // The state flips on each press, not on release: 1, 0, 1 for presses 1 to 3.
        EXPECT_EQ(k2.GetToggleState(13), press % 2);
    }
    EXPECT_EQ(k2.GetToggleState(0), 0);
    EXPECT_EQ(k2.GetToggleState(17), 0);
}

}  // namespace
