// The regulator trend on the running display with the built-in loops: its
// pens, the operator's mode changes and steps, the parameter list and its
// edits, the autotune set-up, a test run over a simulated plant to its
// proposal and apply, and the ways in and out of the screen.
#include <cmath>
#include <deque>
#include <string>

#include <gtest/gtest.h>

#include "core/autotune.h"
#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/keypad.h"
#include "core/scan_cycle.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "tests/support/display_fixture.h"
#include "tests/support/screen_reader.h"
#include "views/regulator_trend.h"
#include "views/trend_sources.h"

namespace {

// The demo loops: 0 on "Расход 1" (channel 0), 2 the cascade's inner loop
// on "Уровень 3" (channel 2) under loop 3 on "Давлен 2" (channel 1).
constexpr int kFlowLoop = 0;
constexpr int kCascadeLoop = 2;

class RegulatorTrendTest : public DisplayFixture {
protected:
    static CRegTrendMode& Reg() {
        CShowMode* m = g_displayManager.GetCurrentMode()->GetActiveMode();
        EXPECT_EQ(m->GetModeId(), kModeLoopTrend);
        return static_cast<CRegTrendMode&>(*m);
    }
    void Open(int loop) {
        g_displayManager.ShowAnalog(0, 0);
        g_displayManager.ShowLoopTrend(loop, 255);
        DrawNow();
    }
    // The newest journal record of the loop class since the test began.
    bool LastLoopEvent(EventRecord& out) const {
        const int added = CEventJournal::GetCount() - journalAtStart_;
        for (int age = 0; age < added; ++age) {
            EventRecord r{};
            if (!GetEventRecord(age, r)) break;
            if (r.type == 13) {
                out = r;
                return true;
            }
        }
        return false;
    }
    static void AllowTuning(bool on) {
        g_commonConfig.modeFlags = static_cast<uint8_t>(on ? g_commonConfig.modeFlags | 0x20 : g_commonConfig.modeFlags & ~0x20);
    }
    void OpenParameters(int loop) {
        AllowTuning(true);
        Open(loop);
        Hold(kKeyEnter, 35);
        ASSERT_EQ(Reg().GetSubMode(), CRegTrendMode::kParameters);
    }
    static std::string SoftKey(int cell) {
        static const int kTop[7] = {18, 83, 148, 213, 280, 347, 414};
        return ReadTrimmed(0, kTop[cell - 1] + 16, 4);
    }
};

TEST_F(RegulatorTrendTest, CascadeLoopShowsBothLoopsPens) {
    Open(kCascadeLoop);
    CRegTrendMode& reg = Reg();
    ASSERT_EQ(reg.GetLoopNumber(), kCascadeLoop);
    EXPECT_EQ(reg.GetPenCount(), 5);
    const int codes[6] = {0x21, 0x20, 0x22, 0x31, 0x30, 255};
    for (int pen = 0; pen < 6; ++pen) EXPECT_EQ(reg.GetPenCode(pen), codes[pen]) << pen;
    EXPECT_EQ(reg.GetPlotWidth(), 428);
    EXPECT_EQ(reg.GetPlotRight(), 457);
    EXPECT_EQ(reg.GetTimeScale(), 1);  // the loop's trend period
    // The legend names the loops' process values; the outer loop's curve
    // colour is its own.
    EXPECT_EQ(Read(566, reg.GetLegendRowY(0) + 1, 9, 1), Shown("Уровень 3"));
    EXPECT_EQ(Read(566, reg.GetLegendRowY(3) + 1, 9, 1), Shown("Давлен 2 "));
    EXPECT_EQ(screen::PixelAt(600, reg.GetLegendRowY(3) + 20), PaletteColour(19));
    EXPECT_EQ(screen::ReadText(1, 0, 2, 3), "03");

    // A single loop has three pens and the wider plot.
    Press(kKeyLeft);
    EXPECT_EQ(Reg().GetLoopNumber(), kFlowLoop);
    EXPECT_EQ(Reg().GetPenCount(), 3);
    EXPECT_EQ(Reg().GetPlotWidth(), 451);
    // Every loop's pens are its own: loop 6, the step controller, on "Темп 203".
    PressAll({kKeyLeft});
    ASSERT_EQ(Reg().GetLoopNumber(), 6);
    const int kinds[3] = {kRegProcessValue, kRegSetpoint, kRegOutput};
    for (int pen = 0; pen < 3; ++pen) {
        EXPECT_EQ(Reg().GetItem(pen)->GetLoopNumber(), 6) << pen;
        EXPECT_EQ(Reg().GetItem(pen)->GetKind(), kinds[pen]) << pen;
    }
    EXPECT_EQ(Read(566, Reg().GetLegendRowY(0) + 1, 9, 1), Shown("Темп 203 "));
}

TEST_F(RegulatorTrendTest, OperatorSwitchesToAutomaticAndStepsTheSetpoint) {
    Open(kFlowLoop);
    CBaseControl& loop = *GetLoop(kFlowLoop);
    ASSERT_EQ(loop.GetMode(), kLoopManual);
    EXPECT_EQ(SoftKey(4), "");                  // no Manual key in Manual
    EXPECT_EQ(SoftKey(5), Shown("Авто"));

    StoreSimulatedValue(CChannelRef::FromFlatIndex(0), 40.0f);
    Press(kKeySoft2);
    EXPECT_EQ(loop.GetMode(), kLoopAutomatic);
    EventRecord r{};
    ASSERT_TRUE(LastLoopEvent(r));
    EXPECT_EQ(r.code, 1);  // by the operator, to Automatic
    EXPECT_EQ(r.object, kFlowLoop);
    EXPECT_EQ(SoftKey(4), Shown("Руч-"));
    EXPECT_EQ(SoftKey(5), "");

    // UP steps the setpoint by its edit increment.
    const float before = loop.GetLocalSetpoint();
    Press(kKeyUp);
    EXPECT_NEAR(loop.GetLocalSetpoint(), before + 0.1f, 1e-4);

    Press(kKeySoft1);
    EXPECT_EQ(loop.GetMode(), kLoopManual);
    ASSERT_TRUE(LastLoopEvent(r));
    EXPECT_EQ(r.code, 0);
    // In Manual the keys step the output.
    const float output = loop.GetOutputRaw();
    Press(kKeyUp);
    EXPECT_NEAR(loop.GetOutputRaw(), output + 0.1f, 1e-4);
}

TEST_F(RegulatorTrendTest, CascadeKeyPutsThePairIntoCascade) {
    Open(kCascadeLoop);
    StoreSimulatedValue(CChannelRef::FromFlatIndex(1), 50.0f);
    StoreSimulatedValue(CChannelRef::FromFlatIndex(2), 50.0f);
    // The demo's pair may go from Manual straight to Cascade: no Automatic key.
    EXPECT_EQ(SoftKey(5), "");
    EXPECT_EQ(SoftKey(6), Shown("Кас-"));
    Press(kKeySoft3);
    EXPECT_EQ(GetLoop(kCascadeLoop)->GetMode(), kLoopCascade);
    EXPECT_EQ(GetLoop(kCascadeLoop + 1)->GetMode(), kLoopAutomatic);
}

TEST_F(RegulatorTrendTest, LongEnterOpensTheParameterListOnlyWhenTuningIsAllowed) {
    AllowTuning(false);
    Open(kFlowLoop);
    Hold(kKeyEnter, 35);
    EXPECT_EQ(Reg().GetSubMode(), CRegTrendMode::kOperation);
    AllowTuning(true);
    Hold(kKeyEnter, 10);  // one second
    EXPECT_EQ(Reg().GetSubMode(), CRegTrendMode::kOperation);
    Hold(kKeyEnter, 35);
    EXPECT_EQ(Reg().GetSubMode(), CRegTrendMode::kParameters);
    EXPECT_EQ(Reg().GetPlotWidth(), 454);
    EXPECT_EQ(Reg().GetItemCount(), 6);
    EXPECT_EQ(ReadTrimmed(502, Reg().GetItemY(0) - 9, 6), Shown("Фильтр"));
    // Unused for three minutes it goes back to operation.
    Pass(1820);
    EXPECT_EQ(Reg().GetSubMode(), CRegTrendMode::kOperation);
}

TEST_F(RegulatorTrendTest, ParameterEditsStayWithinTheEditorsLimits) {
    OpenParameters(kFlowLoop);
    CBaseControl& loop = *GetLoop(kFlowLoop);
    CRegTrendMode& reg = Reg();

    // Item 2 (B) from 0.5: one step up is the finest step.
    *loop.GetProportionalFactorPtr() = 0.5f;
    PressAll({kKeyRight, kKeyRight});
    ASSERT_EQ(reg.GetSelectedItem(), 2);
    Press(kKeyUp);
    EXPECT_NEAR(*loop.GetProportionalFactorPtr(), 0.501f, 1e-6);
    // Held in the same direction the step multiplier grows.
    const int expected[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 22, 24, 26, 28, 30, 33};
    for (int m : expected) {
        reg.EditItem(1, true);
        EXPECT_EQ(g_regulatorEdit.multiplier, m);
    }
    for (int i = 0; i < 60; ++i) reg.EditItem(1, true);
    EXPECT_GE(g_regulatorEdit.multiplier, 1000);
    const int top = g_regulatorEdit.multiplier;
    *loop.GetProportionalFactorPtr() = 9998.0f;
    reg.EditItem(1, true);
    EXPECT_EQ(g_regulatorEdit.multiplier, top);
    EXPECT_FLOAT_EQ(*loop.GetProportionalFactorPtr(), 9999.0f);

    // B never goes below zero; A may.
    *loop.GetProportionalFactorPtr() = 0.0005f;
    reg.EditItem(2, false);
    EXPECT_FLOAT_EQ(*loop.GetProportionalFactorPtr(), 0.0f);
    Press(kKeyLeft);
    ASSERT_EQ(reg.GetSelectedItem(), 1);
    *loop.GetGainPtr() = 0.0f;
    Press(kKeyDown);
    EXPECT_NEAR(*loop.GetGainPtr(), -0.001f, 1e-7);

    // C keeps 0.1 s at least and steps by 0.1 at least.
    PressAll({kKeyRight, kKeyRight});
    ASSERT_EQ(reg.GetSelectedItem(), 3);
    *loop.GetIntegralTimePtr() = 0.1f;
    Press(kKeyDown);
    EXPECT_FLOAT_EQ(*loop.GetIntegralTimePtr(), 0.1f);
    Press(kKeyUp);
    EXPECT_NEAR(*loop.GetIntegralTimePtr(), 0.2f, 1e-6);

    // D cannot be chosen without derivative action: RIGHT goes past it.
    Press(kKeyRight);
    EXPECT_EQ(reg.GetSelectedItem(), 5);
    // The parameter set toggles, and the filter time steps within 0-25.
    const unsigned set = loop.GetActiveParameterSet();
    Press(kKeyUp);
    EXPECT_NE(loop.GetActiveParameterSet(), set);
    Press(kKeyRight);
    ASSERT_EQ(reg.GetSelectedItem(), 0);
    loop.GetConfig()->filterTime = 25;
    Press(kKeyUp);
    EXPECT_EQ(loop.GetConfig()->filterTime, 25);
    Press(kKeyDown);
    EXPECT_EQ(loop.GetConfig()->filterTime, 24);
    EXPECT_EQ(loop.GetFilterLength(), 240);
}

TEST_F(RegulatorTrendTest, AutotuneSetupLimitsAndStart) {
    OpenParameters(kFlowLoop);
    Press(kKeySoft1);
    ASSERT_EQ(Reg().GetSubMode(), CRegTrendMode::kAutotuneSetup);
    // The step stops at 50.0.
    Hold(kKeyUp, 80);
    EXPECT_FLOAT_EQ(Reg().GetAutotuneStep(), 50.0f);
    Press(kKeyUp);
    EXPECT_FLOAT_EQ(Reg().GetAutotuneStep(), 50.0f);
    Press(kKeyDown);
    EXPECT_NEAR(Reg().GetAutotuneStep(), 49.9f, 1e-4);

    // A limit of 0 h 10 min 30 s: minutes from 30 down to 10, seconds up to 30.
    PressAll({kKeyRight, kKeyRight});
    for (int i = 0; i < 20; ++i) Press(kKeyDown);
    Press(kKeyRight);
    for (int i = 0; i < 30; ++i) Press(kKeyUp);
    EXPECT_EQ(Reg().GetAutotuneLimitSeconds(), 630);

    CBaseControl& loop = *GetLoop(kFlowLoop);
    const float output = loop.GetOutputRaw();
    Press(kKeySoft2);
    EXPECT_EQ(Reg().GetSubMode(), CRegTrendMode::kAutotuneRun);
    ASSERT_TRUE(loop.IsAutotuning());
    EXPECT_EQ(loop.GetAutotuneState().limit, 6300);
    EXPECT_NEAR(loop.GetOutputRaw(), std::fmin(output + 49.9f, 100.0f), 1e-3);
    // Stopped early without a response: no proposal, nothing to apply.
    Press(kKeySoft2);
    EXPECT_TRUE(loop.IsAutotuneDone());
    DrawNow();
    EXPECT_FALSE(Reg().IsProposalValid());
    EXPECT_EQ(SoftKey(5), "");
    Press(kKeySoft3);
    EXPECT_FALSE(loop.IsAutotuning());
    EXPECT_EQ(Reg().GetSubMode(), CRegTrendMode::kOperation);
}

TEST_F(RegulatorTrendTest, AutotuneSetupShowsTheStepWithOneDecimalAndTheLimitInTwoDigits) {
    OpenParameters(kFlowLoop);
    Press(kKeySoft1);
    ASSERT_EQ(Reg().GetSubMode(), CRegTrendMode::kAutotuneSetup);
    const auto step = [&] { return screen::ReadNumber(501, Reg().GetItemY(0), 30, 0); };
    struct Case {
        int downPresses;
        const char* shown;
    };
    // From the starting 10 %, one 0.1 step a press.
    const Case cases[] = {{0, "10.0"}, {1, "9.9"}, {49, "5.0"}, {50, "0.0"}, {5, "-0.5"}, {95, "-10.0"}};
    for (const Case& c : cases) {
        for (int i = 0; i < c.downPresses; ++i) Press(kKeyDown);
        EXPECT_EQ(step(), c.shown);
    }
    const char* limit[3] = {"00", "30", "00"};
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(screen::ReadText(507, Reg().GetItemY(i), 2, 0), limit[i - 1]) << i;
}

TEST_F(RegulatorTrendTest, TheScreenFollowsATestStartedOrLeftElsewhere) {
    Open(kFlowLoop);
    CBaseControl& loop = *GetLoop(kFlowLoop);
    ASSERT_TRUE(loop.StartAutotune(5.0f, 6000));
    g_displayManager.RedrawMode(true, true);
    EXPECT_EQ(Reg().GetSubMode(), CRegTrendMode::kAutotuneRun);
    EXPECT_EQ(Reg().GetPlotWidth(), 442);
    loop.ExitAutotune();
    g_displayManager.RedrawMode(true, true);
    EXPECT_EQ(Reg().GetSubMode(), CRegTrendMode::kOperation);
    // Entered while a test runs, it opens on the test.
    ASSERT_TRUE(loop.StartAutotune(5.0f, 6000));
    Open(kFlowLoop);
    EXPECT_EQ(Reg().GetSubMode(), CRegTrendMode::kAutotuneRun);
}

// A first-order plant with a dead time on loop 0's channel, stepped with
// the scan passes.
class AutotuneOnScreenTest : public RegulatorTrendTest {
protected:
    void ScanPasses(int n) {
        for (int i = 0; i < n; ++i) {
            line_.push_back(GetLoop(kFlowLoop)->GetOutputValue());
            const double u = line_.front();
            if (line_.size() > 30) line_.pop_front();  // 3 s
            pv_ += (u - pv_) * 0.1 / 20.0;             // 20 s lag, gain 1
            StorePlantValue(CChannelRef::FromFlatIndex(0), static_cast<float>(pv_));
            RunScanPass();
            clock_.Advance(100);
        }
    }
    std::deque<double> line_;
    double pv_ = 30.0;
};

TEST_F(AutotuneOnScreenTest, TestRunsToAProposalThatIsApplied) {
    CBaseControl& loop = *GetLoop(kFlowLoop);
    loop.SetOutput(30.0f);
    line_.assign(30, 30.0);
    ScanPasses(20);
    OpenParameters(kFlowLoop);
    Press(kKeySoft1);
    Hold(kKeyDown, 12);  // the step from 10 % down to 5 %
    Press(kKeySoft2);
    ASSERT_TRUE(loop.IsAutotuning());
    for (int k = 0; k < 200 && !loop.IsAutotuneDone(); ++k) ScanPasses(100);
    ASSERT_TRUE(loop.IsAutotuneDone());
    ASSERT_TRUE(loop.IsAutotuneSuccessful()) << loop.GetAutotuneResult();
    g_displayManager.RedrawMode(true, true);
    CRegTrendMode& reg = Reg();
    ASSERT_TRUE(reg.IsProposalValid());
    EXPECT_EQ(SoftKey(5), Shown("При-"));
    TuningProposal expected{};
    ASSERT_TRUE(ComputeTuningRule(loop.GetAutotuneResultValues(), false, false, expected));
    EXPECT_FLOAT_EQ(reg.GetProposal().c, expected.c);

    const unsigned before = loop.GetActiveParameterSet();
    Press(kKeySoft2);
    EXPECT_FALSE(loop.IsAutotuning());
    EXPECT_NE(loop.GetActiveParameterSet(), before);
    EXPECT_FLOAT_EQ(*loop.GetGainPtr(), expected.a);
    EXPECT_FLOAT_EQ(*loop.GetProportionalFactorPtr(), expected.b);
    EXPECT_FLOAT_EQ(*loop.GetIntegralTimePtr(), expected.c);
    EXPECT_EQ(Reg().GetSubMode(), CRegTrendMode::kOperation);
}

TEST_F(RegulatorTrendTest, AProfileSetpointHasItsProgrammeBoxOnEitherScreen) {
    // Loop 4 follows the profile "Программа": 2 + 3 + 2 + 3 + 3 minutes.
    constexpr int kProfileLoop = 4;
    Open(kProfileLoop);
    ASSERT_EQ(Reg().GetLoopNumber(), kProfileLoop);
    ASSERT_EQ(Reg().GetPenCount(), 3);
    const auto boxTop = [] { return Reg().GetTop() + 3 * Reg().GetLegendRowHeight() + 27; };
    const uint16_t box = PaletteColour(17);
    int y0 = boxTop();
    EXPECT_EQ(ReadTrimmed(544, y0 + 3, 9), Shown("Программа"));
    EXPECT_EQ(Read(544, y0 + 12, 7), "0:13:00");
    EXPECT_EQ(screen::PixelAt(639, y0 + 54), box);
    // Under it on the full screen: the framed drawing of the profile.
    EXPECT_EQ(screen::PixelAt(540, y0 + 150), box);
    EXPECT_EQ(Read(590, y0 + 232, 7), "0:13:00");

    // Half a screen has the box but no room for the drawing.
    g_displayManager.EnterSplit();
    DrawNow();
    ASSERT_TRUE(Reg().IsHalf());
    y0 = boxTop();
    EXPECT_EQ(ReadTrimmed(544, y0 + 3, 9), Shown("Программа"));
    EXPECT_EQ(Read(544, y0 + 12, 7), "0:13:00");
    EXPECT_EQ(screen::PixelAt(639, y0 + 54), box);
    EXPECT_NE(screen::PixelAt(540, y0 + 150), box);
}

TEST_F(RegulatorTrendTest, ACascadeLoopShowsItsPartnersBoxOnEitherScreen) {
    Open(kCascadeLoop);
    const auto boxY = [] { return Reg().GetLegendRowY(4) - 18; };
    EXPECT_EQ(ReadTrimmed(542, boxY() + 4, 6), Shown("Каскад"));
    EXPECT_EQ(screen::PixelAt(639, boxY()), PaletteColour(19));
    g_displayManager.EnterSplit();
    DrawNow();
    ASSERT_TRUE(Reg().IsHalf());
    EXPECT_EQ(Reg().GetLegendRowHeight(), 37);
    EXPECT_EQ(ReadTrimmed(542, boxY() + 4, 6), Shown("Каскад"));
    EXPECT_EQ(screen::PixelAt(639, boxY()), PaletteColour(19));
}

TEST_F(RegulatorTrendTest, CallerAndLoopNumbersOutsideTheLoops) {
    // From the main menu: loop 0, returning to bar group 1; without bar
    // groups the way back ends on the grid.
    g_commonConfig.SetBarGroupCount(0);
    g_displayManager.ShowAnalog(0, 0);
    OpenLoopTrend(0, kModeBars, 1, 255);
    ASSERT_EQ(Reg().GetLoopNumber(), 0);
    EXPECT_TRUE(Reg().ReturnsToBars());
    EXPECT_EQ(Reg().GetCallerIndex(), 0);
    Press(kKeySoft4);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeGrid);

    // A loop number past the loops leaves the screen as it is.
    g_displayManager.ShowLoopTrend(8, 255);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeGrid);
    g_displayManager.ShowLoopTrend(-1, 255);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeGrid);

    // The start loop is taken to the next that can be shown.
    g_displayManager.ShowLoopTrend(1, 255);
    EXPECT_EQ(Reg().GetLoopNumber(), 2);

    // With no loop to show the screen goes back at once.
    for (unsigned n = 0; n < kLoopCount; ++n) GetLoopConfig(n)->flags &= static_cast<uint8_t>(~0x10);
    g_displayManager.ShowAnalog(0, 0);
    g_displayManager.ShowLoopTrend(0, 255);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeGrid);
    EXPECT_EQ(CRegTrendMode::FindShownLoop(0, 0), CRegTrendMode::kNoLoop);
    // Built without a loop it touches none and has no pens.
    g_displayManager.SwitchMode(kModeLoopTrend, false, 3, 0);
    EXPECT_FALSE(Reg().HasLoop());
    EXPECT_EQ(Reg().GetPenCount(), 0);
    EXPECT_EQ(Reg().GetNumber(), 0);
    DrawNow();
}

TEST_F(RegulatorTrendTest, TrendPeriodFromTheImageIsBounded) {
    GetLoopConfig(kFlowLoop)->trendPeriodCode = 200;
    Open(kFlowLoop);
    EXPECT_EQ(Reg().GetTimeScale(), 7);
}

}  // namespace
