/*
 * Checks when a CLedPanel element is lit and when the sounder is on. The answer depends on the
 * mode given to SwitchOn, on the clock in g_now and, for the sounder, on g_runStatus, so the tests
 * set the clock and then query the panel. StartTest overrides the normal state until it is
 * acknowledged twice.
 */
#include "core/indicators.h"

#include <gtest/gtest.h>

#include "core/date_time.h"
#include "core/status_bytes.h"

namespace {

class IndicatorsTest : public ::testing::Test {
protected:
    static void At(int second, int hundredths) { g_now.Set(2026, 5, 10, 10, 0, second, hundredths, true); }
};

TEST_F(IndicatorsTest, BlinkModesFollowTheClock) {
    struct Case {
        int kind, second, hundredths;
        bool lit;
    } cases[] = {
        {1, 2, 0, true},    {2, 1, 0, true},   {2, 2, 0, false},  // steady; slow blink in odd seconds
        {3, 0, 51, true},   {3, 0, 50, false},                     // blink in the second half
        {4, 0, 15, true},   {4, 0, 25, false},                     // fast blink on odd tenths
    };
    for (const Case& c : cases) {
        // A new panel for each row keeps the element's earlier mode out of the result.
        CLedPanel panel;
        panel.SwitchOn(3, c.kind, 0);
        At(c.second, c.hundredths);
        EXPECT_EQ(panel.IsLit(3), c.lit) << c.kind << " " << c.second << " " << c.hundredths;
        // The packed LED word must agree with IsLit: element 3 is bit 3.
        EXPECT_EQ(((panel.GetLedWord() >> 3) & 1) != 0, c.lit);
    }
}

TEST_F(IndicatorsTest, TestSequenceAlternatesColoursAndDrivesTheSounder) {
    CLedPanel panel;
    panel.StartTest();
    At(0, 60);
    EXPECT_TRUE(panel.IsLit(0));   // colour bit 1
    EXPECT_FALSE(panel.IsLit(1));  // colour bit 0
    At(0, 10);
    EXPECT_FALSE(panel.IsLit(0));
    EXPECT_TRUE(panel.IsLit(1));
    EXPECT_TRUE(panel.IsSounderOn());
    // The first acknowledgement silences the sounder and leaves the test running; the second ends
    // the test.
    panel.Acknowledge();
    EXPECT_FALSE(panel.IsSounderOn());
    EXPECT_TRUE(panel.IsTestRunning());
    panel.Acknowledge();
    EXPECT_FALSE(panel.IsTestRunning());
}

TEST_F(IndicatorsTest, QuietSilencesTheSounderExceptDuringTheTest) {
    CLedPanel panel;
    At(0, 0);
    panel.SwitchOn(CLedPanel::kSounder, 1, 1);
    EXPECT_TRUE(panel.IsSounderOn());
    // Run status bit 0x40 mutes a sounder that is still switched on.
    g_runStatus = 0x40;
    EXPECT_FALSE(panel.IsSounderOn());
    panel.StartTest();
    EXPECT_TRUE(panel.IsSounderOn());
}

TEST_F(IndicatorsTest, AcknowledgeMarksOnlyElementsThatNeedIt) {
    CLedPanel panel;
    At(0, 0);
    // The third argument decides whether acknowledging has an effect: element 2 turns steady,
    // while element 4 goes on blinking and is dark at hundredths 0.
    panel.SwitchOn(2, 3, 1);  // blinking, needs acknowledge
    panel.SwitchOn(4, 3, 0);  // blinking, needs none
    EXPECT_FALSE(panel.IsLit(2));  // hundredths 0: dark half of the blink
    panel.Acknowledge();
    panel.Acknowledge();
    EXPECT_TRUE(panel.IsLit(2));  // acknowledged twice: steady
    EXPECT_FALSE(panel.IsLit(4));
    panel.SwitchOn(99, 1, 0);  // out of range: ignored
    EXPECT_FALSE(panel.IsOn(99));
}

}  // namespace
