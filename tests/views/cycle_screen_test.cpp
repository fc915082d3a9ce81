// The process program screen on the running display: the program list, the
// page with its timelines and current-time line, the held keys that start,
// stop and pause programs, and the half-screen views.
#include "views/cycle_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/config_records.h"
#include "core/cycle_programs.h"
#include "core/scan_cycle.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "tests/support/cycle_time.h"
#include "tests/support/display_fixture.h"
#include "tests/support/screen_reader.h"

namespace {

constexpr int kPageTop = 245;  // full screen: the list above, the page below
constexpr int kListTop = 12;
constexpr int kDemoHandOutput = 16;

int PageRowY(int i) { return kPageTop + 22 + 16 * i; }
int ListRowY(int p) { return kListTop + 21 + 15 * p; }

class CycleScreenTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        Show();
    }
    void Show() {
        g_displayManager.SwitchMode(kModeProgram, false, 0, 0);
        DrawNow();
    }
    static CCycleMode& Mode() {
        CShowMode* m = g_displayManager.GetCurrentMode()->GetActiveMode();
        EXPECT_EQ(m->GetModeId(), kModeProgram);
        return static_cast<CCycleMode&>(*m);
    }
    // Scan passes of 100 ms, the display drawn now and then as its thread does.
    void Run(int passes) {
        for (int i = 0; i < passes; ++i) {
            RunScanPass();
            Pass();
        }
    }
    static uint16_t Colour(unsigned index) { return PaletteColour(index); }
    static uint16_t Pixel(int x, int y) { return screen::PixelAt(x, y); }
    // Program 4: run time 100 s (to program 0), output 16 on at 10 s and
    // off at 60 s.
    static CycleProgram& TimedProgram() {
        CycleProgram& r = g_cyclePrograms[4];
        std::memset(&r, 0, sizeof r);
        r.flags = 0x03;
        r.runTime = CycleAt(100);
        const auto name = PadDisplayText<19>("Тест"_dt);
        std::memcpy(r.name, name.c_str(), 19);
        r.participants[0].object = static_cast<uint16_t>(kCycleFirstOutputObject + kDemoHandOutput);
        r.participants[0].steps[0] = CycleAt(60, 1);
        r.participants[0].steps[1] = CycleAt(10, 2);
        return r;
    }
    void Select(int p) {
        while (Mode().GetSelection() < p) Press(kKeyDown);
        while (Mode().GetSelection() > p) Press(kKeyUp);
    }
};

TEST_F(CycleScreenTest, TheListShowsEveryProgramWithTheRunningOnesClocks) {
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Технол. программа"));
    struct Row {
        int p;
        const char* number;
        const char* name;
        const char* last;
    } rows[] = {
        {0, "Простой", "", "без огр."},
        {1, "N01", "Нагрев", "00:03:00"},
        {3, "N03", "Останов", "без огр."},
        {4, "N04", "не задана", "--------"},
        {12, "N12", "не задана", "--------"},
    };
    for (const Row& r : rows) {
        const int y = ListRowY(r.p);
        EXPECT_EQ(ReadTrimmed(37, y, 7, 1), Shown(r.number)) << r.p;
        EXPECT_EQ(ReadTrimmed(121, y, 19, 1), Shown(r.name)) << r.p;
        EXPECT_EQ(Read(565, y, 8, 1), Shown(r.last)) << r.p;
    }
    EXPECT_EQ(Pixel(30, ListRowY(0) + 12), Colour(18));  // the selected (running) row
    EXPECT_EQ(Pixel(30, ListRowY(1) + 12), Colour(46));

    g_cycleControl.SwitchTo(1);
    Run(455);  // 45.5 s
    DrawNow();
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Технол. программа 01"));
    EXPECT_EQ(Mode().GetSelection(), 1);  // the live page followed the switch
    const int y = ListRowY(1);
    EXPECT_EQ(Read(303, y, 8, 1), "00:00:46");
    EXPECT_EQ(Read(385, y, 8, 1), "00:02:14");
    EXPECT_EQ(Read(483, y, 8, 1), "--------");
    EXPECT_EQ(Read(303, ListRowY(0), 8, 1), "--------");

    g_cycleControl.Pause();
    Run(12);
    DrawNow();
    EXPECT_EQ(Read(483, y, 8, 1), "00:00:02");
    EXPECT_EQ(Read(303, y, 8, 1), "00:00:46");
    EXPECT_EQ(Read(460, kPageTop + 5, 5, 1), Shown("ПАУЗА"));
}

TEST_F(CycleScreenTest, ATimelineDrawsEachStepAtItsTimeOnTheScaleOfTheRunTime) {
    // Of two steps at one second the timeline takes the first.
    TimedProgram().participants[0].steps[2] = CycleAt(10, 1);
    Select(4);
    const int y = PageRowY(0);
    EXPECT_EQ(ReadTrimmed(30, y + 2, 5, 1), "W3.02");
    EXPECT_EQ(ReadTrimmed(84, y + 2, 9, 1), Shown("Ручной 1"));
    // 414 pixels for 100 s: on from 10 s (x 266) to 60 s (x 473), off to
    // the end; before the first step the level is not known (row colour).
    EXPECT_EQ(Pixel(266, y + 4), Colour(47));
    EXPECT_EQ(Pixel(473, y + 4), Colour(47));
    EXPECT_NE(Pixel(265, y + 4), Colour(47));
    EXPECT_NE(Pixel(474, y + 4), Colour(47));
    EXPECT_EQ(Pixel(474, y + 11), Colour(8));
    EXPECT_EQ(Pixel(639, y + 11), Colour(8));
    EXPECT_EQ(Pixel(240, y + 11), Colour(46));
    EXPECT_EQ(Read(227, kPageTop + 220, 8, 1), "00:00:00");
    EXPECT_EQ(Read(561, kPageTop + 220, 8, 1), "00:01:40");

    // An endless program spans its latest step on 407 pixels; without steps
    // it spans 1 s.
    CycleProgram& r = g_cyclePrograms[4];
    r.flags = 0x01;
    g_displayManager.RedrawMode(true, true);
    DrawNow();
    EXPECT_EQ(g_cycleTimeline.span, 60u);
    EXPECT_EQ(Pixel(225 + 10 * 407 / 60, y + 4), Colour(47));
    EXPECT_EQ(Read(554, kPageTop + 220, 8, 1), "00:01:00");
    std::memset(r.participants, 0, sizeof r.participants);
    g_displayManager.RedrawMode(true, true);
    DrawNow();
    EXPECT_EQ(Read(554, kPageTop + 220, 8, 1), "00:00:01");
}

TEST_F(CycleScreenTest, TheCurrentTimeLineMovesWithTheRunClockOverSolidSegments) {
    TimedProgram();
    g_cycleControl.SwitchTo(4);
    Run(250);  // 25 s
    DrawNow();
    ASSERT_TRUE(Mode().IsLive());
    const int y = PageRowY(0);
    EXPECT_EQ(Mode().GetCursorX(), 225 + 25 * 414 / 100);
    for (int line : {kPageTop + 22, kPageTop + 213}) EXPECT_EQ(Pixel(328, line), Colour(28));
    // Up to the line the segments are solid, beyond it dotted.
    for (int x = 266; x < 328; ++x) ASSERT_EQ(Pixel(x, y + 4), Colour(47)) << x;
    int gaps = 0;
    for (int x = 329; x < 473; ++x) gaps += Pixel(x, y + 4) != Colour(47);
    EXPECT_GT(gaps, 30);
    // Live, the output starts from its state at the switch (off).
    EXPECT_EQ(Pixel(240, y + 11), Colour(8));
    EXPECT_EQ(ReadTrimmed(164, y + 2, 4, 1), Shown("ВКЛ"));

    Run(250);
    DrawNow();
    EXPECT_EQ(Mode().GetCursorX(), 225 + 50 * 414 / 100);
    EXPECT_NE(Pixel(328, kPageTop + 22), Colour(28));
    EXPECT_EQ(Pixel(432, kPageTop + 22), Colour(28));
}

TEST_F(CycleScreenTest, StartingAndStoppingNeedKey10HeldForTwoSeconds) {
    Select(1);
    Press(kKeySoft2);
    Pass(25);
    EXPECT_EQ(g_cycleControl.GetCurrentProgram(), 0);
    Hold(kKeySoft2, 25);
    EXPECT_EQ(g_cycleControl.GetCurrentProgram(), 1);
    EXPECT_EQ(ReadTrimmed(270, kPageTop + 5, 11, 1), Shown("работает"));
    // Stopping: the live page follows the running program back to 0.
    Hold(kKeySoft2, 25);
    EXPECT_EQ(g_cycleControl.GetCurrentProgram(), 0);
    DrawNow();
    EXPECT_EQ(Mode().GetSelection(), 0);

    // An undefined program is not started (it would stop the running one).
    g_cycleControl.SwitchTo(3);
    Pass(5);
    Select(5);
    Hold(kKeySoft2, 25);
    EXPECT_EQ(g_cycleControl.GetCurrentProgram(), 3);
    // Without the right to switch nothing starts.
    g_commonConfig.modeFlags &= static_cast<uint8_t>(~0x10);
    Select(2);
    Hold(kKeySoft2, 25);
    EXPECT_EQ(g_cycleControl.GetCurrentProgram(), 3);
}

TEST_F(CycleScreenTest, Key12JumpsToTheRunningProgramAndHeldPausesIt) {
    g_cycleControl.SwitchTo(2);
    Pass(5);
    Select(5);
    // The hold that jumps does not also pause.
    Hold(kKeySoft4, 25);
    EXPECT_EQ(Mode().GetSelection(), 2);
    EXPECT_FALSE(g_cycleControl.IsPaused());
    Hold(kKeySoft4, 25);
    EXPECT_TRUE(g_cycleControl.IsPaused());
    Hold(kKeySoft4, 25);
    EXPECT_FALSE(g_cycleControl.IsPaused());
    g_commonConfig.modeFlags &= static_cast<uint8_t>(~0x08);  // pausing not allowed
    Hold(kKeySoft4, 25);
    EXPECT_FALSE(g_cycleControl.IsPaused());
}

TEST_F(CycleScreenTest, WithProgramControlOffTheScreenGivesWayToTheTrends) {
    g_commonConfig.modeFlags &= static_cast<uint8_t>(~0x04);
    g_displayManager.RequestFullRedraw();
    DrawNow();
    DrawNow();
    EXPECT_NE(g_displayManager.GetCurrentMode()->GetModeId(), kModeProgram);
}

TEST_F(CycleScreenTest, HalfAScreenShowsTheListOrThePage) {
    g_displayManager.EnterSplit();
    DrawNow();
    ASSERT_TRUE(g_displayManager.IsSplit());
    CCycleMode& m = Mode();
    ASSERT_TRUE(m.IsHalf() && m.IsUpper());
    EXPECT_EQ(ReadTrimmed(37, 12 + 21, 7, 1), Shown("Простой"));
    Select(1);
    Press(kKeyEnter);
    EXPECT_TRUE(Mode().IsPageFlagSet());
    EXPECT_EQ(ReadTrimmed(30, 8 + 5, 10, 1), Shown("N01 Нагрев"));
    Press(kKeySoft3);
    EXPECT_FALSE(Mode().IsPageFlagSet());
    // The page only of a defined program.
    Select(6);
    Press(kKeySoft3);
    EXPECT_FALSE(Mode().IsPageFlagSet());
    g_displayManager.LeaveSplit();
}

TEST_F(CycleScreenTest, ProgramRecordsOfAnyBytesRunAndDrawWithinBounds) {
    // Objects, steps, triggers, successors and times past every range.
    uint32_t x = 12345;
    auto next = [&x] {
        x = x * 1103515245u + 12345u;
        return static_cast<uint8_t>(x >> 16);
    };
    for (CycleProgram& r : g_cyclePrograms) {
        auto* bytes = reinterpret_cast<uint8_t*>(&r);
        for (std::size_t i = 0; i < sizeof r; ++i) bytes[i] = next();
        r.flags |= 0x01;
    }
    for (int p = 0; p < CCycleControl::kProgramCount; ++p) {
        g_cycleControl.SwitchTo(p);
        Select(p);
        Run(25);
        DrawNow();
        ASSERT_LT(g_cycleControl.GetCurrentProgram(), CCycleControl::kProgramCount);
        if (!Mode().IsLive()) continue;
        EXPECT_GE(Mode().GetCursorX(), 225);
        EXPECT_LE(Mode().GetCursorX(), 639);
    }
}

}  // namespace
