// The I/O overview on the running display: pages and their keys, the cell
// of each kind with its marker and colours, blinking, outputs beyond their
// module and the program lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/date_time.h"
#include "core/event_timers.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/outputs.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "tests/support/display_fixture.h"
#include "tests/support/screen_reader.h"
#include "views/io_overview_screen.h"

namespace {

// Horizontal advance of one font-0 character. Text positions below are counted in cells, so
// character i of a string starts at x + i * kAdv.
constexpr int kAdv = 6;
// Page 0: channel k of group 0, output n.
int ChannelY(int k) { return 25 + 14 * k + (k > 7 ? 3 : 0); }
constexpr int kChannelX = 42;
// Rows are 12 pixels apart, with 5 extra pixels before outputs 5, 15 and 25, where a new module's
// outputs begin. Output 10 thus lies at 25 + 120 + 5 = 150 and output 30 at 25 + 360 + 15 = 400.
int OutputY(int n) { return 25 + 12 * n + (n < 5 ? 0 : n < 15 ? 5 : n < 25 ? 10 : 15); }
constexpr int kOutputX = 42 + 492;
// The marker follows the five characters of the label and one cell for the inversion sign, plus
// one pixel: 534 + 36 + 1 = 571.
constexpr int kOutputMarkX = kOutputX + 6 * kAdv + 1;

class IoOverviewTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        g_displayManager.ShowTech();
        DrawNow();
    }
    // The cast is unchecked, so it holds only while the tech mode is the current one. SetUp()
    // switches to it before each test.
    static CTechMode& Tech() { return static_cast<CTechMode&>(*g_displayManager.GetCurrentMode()); }
    // Replaces only the hundredths and keeps the rest of the clock, so a test can pick the blink
    // phase without changing date or second.
    static void SetHundredths(int h) {
        g_now.Set(g_now.GetYear(), g_now.GetMonth(), g_now.GetDay(), g_now.GetHour(), g_now.GetMinute(),
                  g_now.GetSecond(), h, true);
    }
    // A partial draw at a given point of the second, as the 500 ms update.
    static void DrawAt(int hundredths) {
        // The clock must be set before drawing, because the draw takes the blink phase from it:
        // blinking parts are blank at 30 and visible at 70.
        SetHundredths(hundredths);
        g_displayManager.GetCurrentMode()->Draw(false, false);
    }
    static uint16_t Pixel(int x, int y) { return screen::PixelAt(x, y); }
    // Whether the font-0 cell at (x, y) has a pixel of the colour.
    static bool HasInk(int x, int y, unsigned colour) {
        // Scans the whole cell of 6 by 8 pixels, so the check doesn't depend on the shape of the
        // glyph.
        for (int yy = y; yy < y + 8; ++yy)
            for (int xx = x; xx < x + kAdv; ++xx)
                if (Pixel(xx, yy) == PaletteColour(colour)) return true;
        return false;
    }
    static uint16_t Colour(unsigned index) { return PaletteColour(index); }
    // Converts a display character code to the UTF-8 form that Read() returns, so that the two can
    // be compared.
    static std::string Code(uint8_t code) { return DisplayToUtf8(&code, 1); }
    static COutput& Output(unsigned n) { return *GetOutput(n); }
    // Output n as a signalling output in use, switched on.
    static void SwitchOnSignal(unsigned n, uint32_t extra = 0) {
        // The configuration comes first, then the rebuild, then the status bits. Output(n) is
        // looked up after the rebuild, so the bits land on the output as newly configured.
        g_outputConfigs[n].typeBits = OutputConfig::kSignal;
        g_outputConfigs[n].options = 0x02;
        RebuildOutputs(false);
        Output(n).SetStatusBits(kOutputOn | extra);
    }
};

TEST_F(IoOverviewTest, KeysNineToElevenChooseThePageAndLabelTheOthers) {
    ASSERT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeTech);
    EXPECT_EQ(Tech().GetIndex(), 0);
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Обзор входов и выходов"));
    // A null label belongs to the key of the page on display. Index 3 goes with page 0 and index 4
    // with page 1, so the two change places after the switch.
    EXPECT_EQ(Tech().GetSoftKeyLabel(3), nullptr);
    EXPECT_NE(Tech().GetSoftKeyLabel(4), nullptr);

    // The text is read straight after the key with no DrawAt() between, so handling the key must
    // also draw the new page.
    EXPECT_EQ(Tech().OnKey(kKeySoft2), kKeyUsed);
    EXPECT_EQ(Tech().GetIndex(), 1);
    // Module group 4 stands in the first column, its outputs at the right.
    EXPECT_EQ(Read(35, 25, 5), "11.01");
    EXPECT_EQ(Read(439, 27, 5), "W5.01");
    EXPECT_EQ(Tech().OnKey(kKeySoft2), kKeySoft2);  // the page shown: the key goes back
    EXPECT_EQ(Tech().GetSoftKeyLabel(4), nullptr);
    EXPECT_NE(Tech().GetSoftKeyLabel(3), nullptr);

    Press(kKeySoft3);
    EXPECT_EQ(Tech().GetIndex(), 2);
    EXPECT_EQ(Read(47, 25, 4), "B001");
    // B128 is the last row of the fourth column: 3 * 32 + 32 = 128. Its y has three gaps of 3
    // pixels, one after each eight rows.
    EXPECT_EQ(Read(47 + 153 * 3, 25 + 14 * 31 + 9, 4), "B128");
    // MENU is the manager's.
    EXPECT_EQ(Tech().OnKey(kKeyMenu), kKeyMenu);
}

struct MarkCase {
    // Becomes the suffix of the test name, so it must be unique and hold only characters that
    // GoogleTest accepts there.
    const char* name;
    uint32_t status;
    uint8_t mark;
    // Colour expected both behind the marker and at the right edge of the value.
    unsigned background;
    unsigned foreground;
};

class IoOverviewMarkTest : public IoOverviewTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(IoOverviewMarkTest, AnalogCellMarkerAndFrameFollowTheState) {
    const MarkCase& c = GetParam();
    const CChannelRef ref = CChannelRef::FromFlatIndex(0);
    StoreSimulatedValue(ref, 42.5f);
    CAbstractInput& input = *GetInputObject(ref);
    // The flags are put directly on the input, so the case doesn't depend on limits being
    // configured for this channel.
    input.SetStatusFlags(c.status);
    // Late in the second, since an unsilenced alarm would have its value blanked in the first
    // half.
    DrawAt(70);
    const int y = ChannelY(0);
    EXPECT_EQ(Read(kChannelX, y, 5), "01.01");
    EXPECT_EQ(Read(kChannelX + 5 * kAdv, y, 1), Code(c.mark));
    // One pixel above the glyph, where only the background fill can show.
    EXPECT_EQ(Pixel(kChannelX + 5 * kAdv, y - 1), Colour(c.background));
    // Cell 13 is just past the seven value characters in cells 6 to 12, so this samples the frame
    // to the right of the number.
    EXPECT_EQ(Pixel(kChannelX + 13 * kAdv, y + 3), Colour(c.background));
    // A blank marker has no ink, so its foreground colour can't be tested.
    if (c.mark != ' ') {
        EXPECT_TRUE(HasInk(kChannelX + 5 * kAdv, y, c.foreground));
    }
    // A sensor fault fills all seven value cells with stars in place of the number.
    if (c.mark != '*') {
        EXPECT_EQ(screen::ReadNumber(kChannelX + 6 * kAdv, y, 7 * kAdv, 0), "42.500");
    } else {
        EXPECT_EQ(Read(kChannelX + 6 * kAdv, y, 7), "*******");
    }
}

// kStatusHigh gives the direction and kStatusOuter the severity: Outer alone is the low alarm,
// both together the high one. SignallingOff keeps the marker of the outer high alarm but swaps its
// background for the dim colour.
INSTANTIATE_TEST_SUITE_P(
    States, IoOverviewMarkTest,
    ::testing::Values(MarkCase{"Normal", 0, ' ', kColourWorkArea, kColourNearBlack},
                      MarkCase{"HighWarning", kStatusActive | kStatusHigh, kCodeHighAlarm, kColourYellow,
                               kColourNearBlack},
                      MarkCase{"LowAlarm", kStatusActive | kStatusOuter, kCodeOuterLowAlarm, kColourRed, kColourWhite},
                      MarkCase{"SignallingOff", kStatusActive | kStatusHigh | kStatusOuter | kStatusSignallingOff,
                               kCodeOuterHighAlarm, kColourDimText, kColourWhite},
                      MarkCase{"Fault", kStatusActive | kStatusSensorFault, '*', kColourWorkArea, kColourNearBlack}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IoOverviewTest, AnUnsilencedAlarmBlanksTheValueInTheFirstHalfSecond) {
    const CChannelRef ref = CChannelRef::FromFlatIndex(1);
    StoreSimulatedValue(ref, 12.0f);
    GetInputObject(ref)->SetStatusFlags(kStatusActive | kStatusHigh);
    const int x = kChannelX + 6 * kAdv, y = ChannelY(1);
    DrawAt(30);
    EXPECT_EQ(Read(x, y, 7), "       ");
    DrawAt(70);
    EXPECT_EQ(screen::ReadNumber(x, y, 7 * kAdv, 0), "12.000");
    // Silencing ends the blinking while the alarm stays active, so the same early phase now shows
    // the number.
    GetInputObject(ref)->SetStatusBits(kStatusSilenced);
    DrawAt(30);
    EXPECT_EQ(screen::ReadNumber(x, y, 7 * kAdv, 0), "12.000");
}

TEST_F(IoOverviewTest, OutputCellsMarkTheirKindAndTheOutputsBeyondTheirModule) {
    // I/O slot 1 holds ten relays (outputs 5-14); slot 3 a current-output
    // board with no relay, so outputs 25-34 are beyond their module.
    SwitchOnSignal(10);
    // Each call rebuilds the outputs again. The "+" expected at output 10 therefore needs its on
    // bit to outlive the two later rebuilds.
    SwitchOnSignal(30);
    SwitchOnSignal(12, kOutputInverted);
    g_displayManager.RedrawMode(true, true);
    DrawAt(70);
    // Output 10 is the sixth of outputs 5-14, hence 06 in the label.
    EXPECT_EQ(Read(kOutputX, OutputY(10), 5), "W2.06");
    EXPECT_EQ(Read(kOutputMarkX, OutputY(10), 1), "+");
    EXPECT_EQ(Pixel(kOutputMarkX, OutputY(10) - 1), Colour(kColourYellow));
    EXPECT_EQ(Read(kOutputMarkX, OutputY(30), 1), Code(kCodeBeyondModule));
    EXPECT_EQ(Read(kOutputX + 5 * kAdv, OutputY(12), 1), Code(133));
    // On outputs blink until they are silenced.
    DrawAt(30);
    EXPECT_EQ(Read(kOutputMarkX, OutputY(10), 1), " ");
    Output(10).SetStatusBits(kOutputSilenced);
    DrawAt(30);
    EXPECT_EQ(Read(kOutputMarkX, OutputY(10), 1), "+");
    // An output that is off: a blank on the work area colour.
    Output(10).ClearStatusBits(kOutputOn);
    DrawAt(70);
    EXPECT_EQ(Read(kOutputMarkX, OutputY(10), 1), " ");
    EXPECT_EQ(Pixel(kOutputMarkX, OutputY(10) - 1), Colour(kColourWorkArea));
}

TEST_F(IoOverviewTest, DiscreteCurrentOutputTimerAndNetworkCells) {
    // "Насос 1" (channel 48) starts event timer 2, which counts 30 s down.
    const CChannelRef pump = CChannelRef::FromFlatIndex(48);
    constexpr int kDiscreteX = 42 + 123, kDiscreteY = 255;
    EXPECT_EQ(Read(kDiscreteX + 6 * kAdv, kDiscreteY, 7), Shown(" норма "));
    Drive(pump, 1.0f, 3);
    DrawAt(70);
    EXPECT_EQ(Read(kDiscreteX, kDiscreteY, 5), "04.01");
    EXPECT_EQ(Read(kDiscreteX + 6 * kAdv, kDiscreteY, 7), Shown(" актив "));

    constexpr int kTimerX = 42 + 369, kTimerY = 255 + 14;
    // The countdown is in milliseconds and shown as seconds and hundredths: 29950 gives "2995c".
    // It is read after the draw, so it must not advance between the two.
    const int count = g_eventTimers[1].GetCountdown();
    ASSERT_TRUE(g_eventTimers[1].IsRunning());
    char expected[8];
    std::snprintf(expected, sizeof expected, "%02d%02dc", count / 1000, (count / 10) % 100);
    EXPECT_EQ(Read(kTimerX, kTimerY, 3), "T02");
    EXPECT_EQ(Read(kTimerX + 4 * kAdv, kTimerY, 5), expected);
    EXPECT_EQ(ReadTrimmed(kTimerX + 4 * kAdv, kTimerY + 28, 7), Shown("не исп."));  // timer 4

    // Current outputs: 3 follows "Расход 1", 4 has no source, 9 is not fitted.
    constexpr int kCurrentX = 42 + 369;
    // Takes an index from zero: currentY(2) = 53 is output 3, and currentY(8) = 25 + 112 + 3 = 140
    // is output 9, the first after the gap.
    const auto currentY = [](int n) { return 25 + 14 * n + 3 * (n / 8); };
    EXPECT_EQ(Read(kCurrentX, currentY(2), 5), "V1.03");
    EXPECT_EQ(Read(kCurrentX + 11 * kAdv, currentY(2), 2), "mA");
    // Checks only that some number is there, as the current depends on the source channel.
    EXPECT_NE(screen::ReadNumber(kCurrentX + 6 * kAdv, currentY(2), 5 * kAdv, 0), "");
    EXPECT_EQ(ReadTrimmed(kCurrentX + 6 * kAdv, currentY(3), 7), Shown("не исп."));
    EXPECT_EQ(ReadTrimmed(kCurrentX + 6 * kAdv, currentY(8), 7), Shown("нет"));

    // Network channels: an enabled status channel is a discrete cell, a
    // disabled one an analog cell that is off.
    ExternChannelConfig& net = g_externConfigs[0];
    // Replaces just the two-bit type field in bits 1-2 and leaves the channel's other flags as
    // they were.
    net.flags = static_cast<uint8_t>((net.flags & ~0x06) | (ExternChannelConfig::kStatusSignal << 1));
    net.source = 1;
    Apply();
    Drive(CChannelRef(kExternalGroup, 0), 0.0f);
    Tech().OnKey(kKeySoft3);
    EXPECT_EQ(Read(47 + 6 * kAdv, 25, 7), Shown(" откл. "));
    // Read from the marker cell on, eight characters wide, because the text of a channel that is
    // off may begin there.
    EXPECT_EQ(ReadTrimmed(47 + 5 * kAdv, 25 + 14, 8), Shown("откл."));
}

TEST_F(IoOverviewTest, ProgramLinesOnlyWhileProgramControlIsOn) {
    constexpr int kX = 42 + 123;
    // Clears all three bits of the mask, so the first half starts with program control off
    // whatever the fixture configured.
    g_commonConfig.modeFlags = static_cast<uint8_t>(g_commonConfig.modeFlags & ~0x1C);
    g_displayManager.RedrawMode(true, true);
    EXPECT_EQ(ReadTrimmed(kX, 370, 12), "");
    EXPECT_EQ(ReadTrimmed(kX + 14, 390, 8), "");

    g_commonConfig.modeFlags = static_cast<uint8_t>(g_commonConfig.modeFlags | 0x1C);  // control on, pausing allowed
    g_displayManager.RedrawMode(true, true);
    EXPECT_EQ(ReadTrimmed(kX, 370, 12), Shown("Программа"));
    EXPECT_EQ(Read(kX + 14, 390, 8), "00:00:00");
    EXPECT_EQ(ReadTrimmed(kX, 400, 12), Shown("Пауза"));
    EXPECT_EQ(Read(kX + 14, 410, 8), "        ");  // not paused
}

TEST_F(IoOverviewTest, OutputModuleCodesPastTheirTableHaveNoOutputs) {
    // Must precede SwitchOnSignal(), whose rebuild then runs with these codes in place.
    for (uint8_t& b : g_hardwareWorkingCopy.moduleOptions) b = 200;
    SwitchOnSignal(35);
    Tech().OnKey(kKeySoft2);
    DrawAt(70);
    // Output 35 is W5.01, the first output on page 1. It is switched on, yet carries the
    // beyond-module marker because an unknown code counts as a module with no outputs.
    EXPECT_EQ(Read(439 + 6 * kAdv + 1, 27, 1), Code(kCodeBeyondModule));
}

}  // namespace
