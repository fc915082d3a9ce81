// The bar graphs on the running display: the built-in groups, a channel
// bar's fill, scale, limit marks and alarm mark, loop bars with the
// setpoint marker and output bar, cascade pairs, the loop-bar selection and
// its keys, the twelve-bar layout and the split-screen half.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "tests/support/display_fixture.h"
#include "tests/support/screen_reader.h"
#include "views/bar_graph_screen.h"

namespace {

constexpr int kTop = 11;          // y of a vertical bar cell, full screen
constexpr int kScaleTop = kTop + 58;
constexpr int kScaleBottom = kScaleTop + 400;
int CellX(int i) { return 27 + 102 * i; }  // six-bar layout
int ChannelBarX(int i) { return CellX(i) + 42; }

// Flat channel 0, "Расход 1": range 0-100.
constexpr int kFlow = 0;

class BarGraphTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        g_commonConfig.modeFlags = static_cast<uint8_t>(g_commonConfig.modeFlags & ~0x02);  // percent scales
    }
    // Group k of layout with the sources (object + 1), then shown.
    void ShowGroup(int k, int layout, std::initializer_list<int> sources) {
        BarGroupConfig& g = g_barGroups[k];
        std::memset(&g, 0, sizeof g);
        std::memcpy(g.name, PadDisplayText<19>("Проба"_dt).c_str(), 19);
        g.layout = static_cast<uint8_t>(layout);
        int i = 0;
        for (int s : sources) g.sources[i++] = static_cast<uint16_t>(s);
        g_displayManager.ShowBars(k, 0, 255);
        DrawNow();
    }
    static CBarsMode& Bars() {
        CShowMode* m = g_displayManager.GetCurrentMode()->GetActiveMode();
        EXPECT_EQ(m->GetModeId(), kModeBars);
        return static_cast<CBarsMode&>(*m);
    }
    static uint16_t Pixel(int x, int y) { return screen::PixelAt(x, y); }
    static uint16_t Colour(unsigned index) { return PaletteColour(index); }
    static void Automatic(unsigned n, float setpoint) {
        CBaseControl* loop = GetLoop(n);
        loop->SetLocalSetpoint(setpoint);
        loop->SetMode(kLoopAutomatic, 0);
    }
};

TEST_F(BarGraphTest, TheBuiltInGroupsShowTheLoopsAndTheInputs) {
    ASSERT_EQ(CBarsMode::GetGroupCount(), 3);
    g_displayManager.ShowBars(0, 0, 255);
    DrawNow();
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Регуляторы"));
    EXPECT_EQ(screen::ReadText(1, 0, 2, 3), "01");
    // Loop 0, the cascade pair of loops 2 (inner) and 3 (outer), loops 4 and 6.
    EXPECT_EQ(Bars().GetBarLoop(0), 0);
    EXPECT_EQ(Bars().GetBarLoop(1), 3);
    EXPECT_EQ(Bars().GetBarLoop(2), 2);
    EXPECT_EQ(Bars().GetBarLoop(3), 4);
    EXPECT_EQ(Bars().GetBarLoop(4), 6);
    EXPECT_EQ(Bars().GetBarLoop(5), CBarsMode::kNoLoop);
    EXPECT_EQ(ReadTrimmed(CellX(0) + 20, kTop + 1, 9, 1), Shown("Расход 1"));
    EXPECT_EQ(ReadTrimmed(CellX(1) + 20, kTop + 1, 9, 1), Shown("Давлен 2"));

    Press(kKeySoft3);
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Расходы и давления"));
    EXPECT_EQ(Bars().GetLayout(), 1);
    Press(kKeySoft3);
    EXPECT_EQ(Bars().GetLayout(), 2);
    EXPECT_EQ(ReadTrimmed(556, 9 + 3, 9, 1), Shown("Темп 201"));
    Press(kKeySoft3);  // round to the first
    EXPECT_EQ(Bars().GetIndex(), 0);
    Press(kKeySoft2);
    EXPECT_EQ(Bars().GetIndex(), 2);
    // Key 9 goes on to the next kind of screen.
    Press(kKeySoft1);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeGrid);
}

TEST_F(BarGraphTest, AChannelBarFillsItsScaleWithTicksAndLimitMarks) {
    InputConfig& c = g_inputConfigs[kFlow];
    c.SetLimit(1, 20.0f);    // L
    c.SetLimit(3, 150.0f);   // HH, outside the scale
    c.delayCodes = static_cast<uint8_t>((c.delayCodes & 0x0F) | 0xA0);  // L and HH enabled
    ShowGroup(0, 0, {kFlow + 1});
    StoreSimulatedValue(CChannelRef::FromFlatIndex(kFlow), 25.0f);
    DrawNow();
    const int bx = ChannelBarX(0);
    // 400 pixels for 0-100: 25 fills 100 rows above the frame line.
    EXPECT_EQ(Pixel(bx + 10, kScaleBottom - 1), Colour(kColourBlue));
    EXPECT_EQ(Pixel(bx + 10, kScaleBottom - 99), Colour(kColourBlue));
    EXPECT_EQ(Pixel(bx + 10, kScaleBottom - 100), Colour(75));
    EXPECT_EQ(screen::ReadNumber(CellX(0) + 4, kTop + 16, 90, 2), "25.00");
    // Percentage ticks from the top.
    EXPECT_EQ(screen::ReadText(bx - 12, kScaleTop + 2 * 20 - 6, 2, 5), "90");
    EXPECT_EQ(screen::ReadText(bx - 12, kScaleTop + 18 * 20 - 6, 2, 5), "10");
    // The L mark at 80 pixels, in black; no mark for a limit off the scale.
    EXPECT_EQ(screen::ReadText(bx + 25, kScaleBottom - 80 - 4, 1, 0)[0], static_cast<char>(kCodeLowLimitMark));
    for (int y = kScaleTop - 8; y < kScaleTop; ++y)
        EXPECT_NE(Pixel(bx + 27, y), Colour(kColourRed)) << y;
}

TEST_F(BarGraphTest, AnAlarmColoursTheHeaderAndShowsTheMark) {
    ShowGroup(0, 0, {kFlow + 1});
    const CChannelRef ref = CChannelRef::FromFlatIndex(kFlow);
    StoreSimulatedValue(ref, 95.0f);
    CAbstractInput& input = *GetInputObject(ref);
    input.SetStatusFlags(kStatusActive | kStatusHigh | kStatusOuter);
    g_now.SetHundredths(70);
    g_displayManager.GetCurrentMode()->Draw(false, false);
    EXPECT_EQ(Pixel(CellX(0) + 3, kTop + 15), Colour(kColourRed));
    EXPECT_EQ(screen::ReadNumberInk(CellX(0) + 4, kTop + 16, 90, 2, Colour(kColourWhite)), "95.00");
    const int bx = ChannelBarX(0);
    EXPECT_EQ(Read(bx - 26, kScaleTop + 8, 2), "HH");
    EXPECT_EQ(Pixel(bx - 26 + 12, kScaleTop + 8), Colour(kColourRed));
    // Unsilenced, the letters and the bar blink.
    g_now.SetHundredths(20);
    g_displayManager.GetCurrentMode()->Draw(false, false);
    EXPECT_EQ(Read(bx - 26, kScaleTop + 8, 2), "  ");
    EXPECT_EQ(Pixel(bx + 10, kScaleBottom - 10), Colour(kColourBlue));
    g_now.SetHundredths(70);
    g_displayManager.GetCurrentMode()->Draw(false, false);
    EXPECT_EQ(Pixel(bx + 10, kScaleBottom - 10), Colour(kColourRed));
}

TEST_F(BarGraphTest, ACascadeTakesTwoBarsAndTheFirstDrawSelectsItsMainLoop) {
    // Bar 2 (index 1) names loop 2, the cascade's main loop; bar 3's own
    // source gives way to it.
    ShowGroup(0, 0, {kFlow + 1, 343, kFlow + 2, 345});
    EXPECT_EQ(Bars().GetBarLoop(1), 3);
    EXPECT_EQ(Bars().GetBarLoop(2), 2);
    EXPECT_EQ(Bars().GetBarLoop(3), 4);
    EXPECT_EQ(Bars().GetSelection(), 2);
    // No separator between the pair; the outer bar in green.
    EXPECT_NE(Pixel(CellX(1) + 101, kTop + 200), Colour(kColourDimText));
    EXPECT_EQ(Pixel(CellX(2) + 101, kTop + 200), Colour(kColourDimText));
    EXPECT_EQ(screen::ReadNumberInk(CellX(1) + 4, kTop + 16, 90, 2, Colour(kColourGreen)) != "", true);
}

TEST_F(BarGraphTest, LeftAndRightStepOverChannelsAndOuterLoopsEnterOpensTheLoopTrend) {
    ShowGroup(0, 0, {341, 343, 0, kFlow + 1, 345});
    ASSERT_EQ(Bars().GetSelection(), 0);
    Press(kKeyRight);
    EXPECT_EQ(Bars().GetSelection(), 2);
    Press(kKeyRight);
    EXPECT_EQ(Bars().GetSelection(), 4);
    Press(kKeyRight);
    EXPECT_EQ(Bars().GetSelection(), 0);
    Press(kKeyLeft);
    EXPECT_EQ(Bars().GetSelection(), 4);
    // The selected bar's header is grey.
    EXPECT_EQ(Pixel(CellX(4) + 50, kTop + 5), Colour(kColourWorkArea));
    EXPECT_EQ(Pixel(CellX(0) + 50, kTop + 5), Colour(kColourWhite));
    EXPECT_NE(Bars().GetSoftKeyLabel(6), nullptr);
    Press(kKeyEnter);
    ASSERT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeLoopTrend);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetIndex(), 4);
}

TEST_F(BarGraphTest, ALoopBarShowsItsSetpointMarkerAndOutput) {
    // Loop 0 regulates "Расход 1" (0-100) on current output 1.
    ShowGroup(0, 0, {341});
    CBaseControl& loop = *GetLoop(0);
    loop.SetOutput(50.0f);
    DrawNow();
    const int mx = CellX(0) - 7 + 16 + 20;  // layout 0, no cascade
    // In Manual there is no marker, only white.
    EXPECT_EQ(Pixel(mx - 3, kScaleBottom - 100), Colour(kColourWhite));
    // Output bar: 50 % of 401 rows.
    EXPECT_EQ(Pixel(mx + 22 + 16 + 2, kScaleBottom - 1), Colour(20));
    EXPECT_EQ(Pixel(mx + 22 + 16 + 2, kScaleBottom - 199), Colour(20));
    EXPECT_EQ(Pixel(mx + 22 + 16 + 2, kScaleBottom - 200), Colour(kColourWhite));

    StoreSimulatedValue(CChannelRef::FromFlatIndex(kFlow), 30.0f);
    Automatic(0, 40.0f);
    ASSERT_EQ(loop.GetMode(), kLoopAutomatic);
    DrawNow();
    const float setpoint = loop.PeekEffectiveSetpoint();
    ASSERT_GT(setpoint, 5.0f);
    const int p = static_cast<int>(setpoint / 100.0f * 398);
    EXPECT_EQ(screen::ReadText(mx - 5, kScaleBottom - p - 4, 1, 0)[0], static_cast<char>(kCodeSetpointMark));
    // A setpoint far above the scale is held at its top: the scale shrunk
    // to a tenth of the setpoint.
    g_inputConfigs[kFlow].rangeHigh = setpoint / 10.0f;
    DrawNow();
    bool marked = false;
    for (int y = kScaleTop - 2; y < kScaleTop + 6; ++y)
        for (int x = mx - 5; x <= mx; ++x) marked = marked || Pixel(x, y) == Colour(kColourBlue);
    EXPECT_TRUE(marked);
}

TEST_F(BarGraphTest, TheTwelveBarLayoutDrawsChannelsOnlyAndSelectsNothing) {
    ShowGroup(0, 2, {kFlow + 1, 341, 0, 400});
    EXPECT_EQ(Bars().GetBarCount(), 12);
    EXPECT_EQ(Bars().GetSelection(), CBarsMode::kNoSelection);
    EXPECT_EQ(Bars().FindLoopBar(0, 0), CBarsMode::kNoSelection);
    EXPECT_EQ(Bars().GetSoftKeyLabel(6), nullptr);
    EXPECT_EQ(ReadTrimmed(556, 9 + 3, 9, 1), Shown("Расход 1"));
    EXPECT_EQ(ReadTrimmed(556, 9 + 39 + 3, 9, 1), "");  // a loop has no horizontal bar
    // Layout 3 reads as the twelve-bar layout.
    g_barGroups[0].layout = 3;
    g_displayManager.RedrawMode(true, true);
    EXPECT_EQ(Bars().GetBarCount(), 12);
    // A stored group count past the table: the screen stays in it.
    g_commonConfig.SetBarGroupCount(200);
    EXPECT_EQ(CBarsMode::GetGroupCount(), 24);
}

TEST_F(BarGraphTest, InTheLowerHalfBarsAre164PixelsTallAndSixRowsAreShown) {
    ShowGroup(0, 0, {kFlow + 1});
    StoreSimulatedValue(CChannelRef::FromFlatIndex(kFlow), 50.0f);
    g_graphics.FillRect(0, 0, 639, 479, kColourWorkArea, true);
    CBarsMode half;
    half.SetHalf(true);
    half.SetUpper(false);
    half.Enter(0);
    half.Draw(true, true);
    const int ty = 246 + 58, by = ty + 164;
    const int bx = ChannelBarX(0);
    EXPECT_EQ(Pixel(bx + 10, by - 1), Colour(kColourBlue));
    EXPECT_EQ(Pixel(bx + 10, by - 81), Colour(kColourBlue));
    EXPECT_EQ(Pixel(bx + 10, by - 82), Colour(75));
    EXPECT_EQ(Pixel(bx - 1, ty), Colour(kColourBlack));
    // The upper half is left alone.
    EXPECT_NE(Pixel(bx + 10, 100), Colour(75));

    g_barGroups[0].layout = 2;
    half.Enter(0);
    half.Draw(true, true);
    EXPECT_EQ(half.GetBarCount(), 6);
    EXPECT_EQ(ReadTrimmed(556, 244 + 3, 9, 1), Shown("Расход 1"));
}

}  // namespace
