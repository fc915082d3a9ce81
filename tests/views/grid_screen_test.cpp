// The indicator grid on the running display: the built-in grid screens with
// live values, cell bodies by state, paging, the layouts, selection of the
// operable cells, switching outputs by hand and the edit states of a
// settable calculated channel.
#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/cycle_programs.h"
#include "core/event_timers.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/keypad.h"
#include "core/output_pass.h"
#include "core/outputs.h"
#include "core/scan_cycle.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "tests/support/display_fixture.h"
#include "tests/support/png_writer.h"
#include "tests/support/screen_reader.h"
#include "tests/support/settable_eval.h"
#include "views/grid_screen.h"
#include "views/screen_helpers.h"

namespace {

constexpr int kSmallW = 122, kSmallH = 47;
int SmallX(int i) { return 28 + (i / 10) * kSmallW; }
int SmallY(int i) { return 9 + (i % 10) * kSmallH; }

// Small-layout cells of the first built-in screen.
constexpr int kFlowCell = 0;       // "Расход 1", channel 0
constexpr int kTempCell = 10;      // "Темп 201", channel 16
constexpr int kTimerCell = 44;     // event timer 1
constexpr int kCalcEntry = 9;      // column 0, row 9: free in the demo
constexpr int kHandOutputEntry = 39;
constexpr int kHandOutput = 20;
constexpr int kCalcChannel = 188;

// The demo's first screen has two hand-switched outputs (outputs 16 and 17)
// at these entries.
constexpr int kDemoHandEntry = 46;
constexpr int kDemoHandOutput = 16;

class GridScreenTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        // The cases bring their own operable cells: the demo's are taken off.
        PutOnGrid(0, kDemoHandEntry, 0);
        PutOnGrid(0, kDemoHandEntry + 1, 0);
        // The device starts on the first mimic scheme: the grid is opened.
        g_displayManager.ShowAnalog(0, 0);
        RedrawAll();
    }

    static CAnalogMode& Grid() {
        CShowMode* m = g_displayManager.GetCurrentMode()->GetActiveMode();
        EXPECT_EQ(m->GetModeId(), kModeGrid);
        return static_cast<CAnalogMode&>(*m);
    }
    static std::string Header() { return ReadTrimmed(28, 1, 25); }
    static unsigned Pixel(int x, int y) { return screen::PixelAt(x, y); }
    static uint16_t Colour(unsigned index) { return PaletteColour(index); }
    static bool BandHas(int x0, int y0, int x1, int y1, unsigned colour) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (screen::PixelAt(x, y) == PaletteColour(colour)) return true;
        return false;
    }
    // The value of a small cell's analog body.
    static std::string SmallValue(int cell) { return screen::ReadNumber(SmallX(cell) + 8, SmallY(cell) + 18, 89, 2); }

    static void SetHundredths(int h) {
        g_now.Set(g_now.GetYear(), g_now.GetMonth(), g_now.GetDay(), g_now.GetHour(), g_now.GetMinute(),
                  g_now.GetSecond(), h, true);
    }
    void RedrawAll() {
        g_displayManager.RedrawMode(true, true);
        DrawNow();
    }
    static void PutOnGrid(int screen, int entry, int source) { g_gridScreens[screen].cells[entry] = static_cast<uint16_t>(source); }

    // Output n as a discrete output without a switch-on condition.
    static void MakeHandOutput(int n) {
        OutputConfig& c = g_outputConfigs[n];
        std::memset(&c, 0, sizeof c);
        const auto tag = PadDisplayText<9>("Мешалка"_dt);
        std::memcpy(c.tag, tag.c_str(), 9);
        c.typeBits = OutputConfig::kDiscrete;
        c.options = 0x03;  // in use, not an alarm
        RebuildOutputs(false);
    }
    static CEval& MakeSettableChannel(int k, double value) {
        EvalConfig& c = g_evalConfigs[k];
        const auto tag = PadDisplayText<9>("Задание"_dt);
        std::memcpy(c.tag, tag.c_str(), 9);
        c.flags = 0x20;
        c.rangeLow = -100.0f;
        c.rangeHigh = 100.0f;
        CEval& eval = SettableEval::Install(static_cast<unsigned>(k));
        eval.SetValue(value, CChannelRef::FromFlatIndex(kCalcChannel + k));
        return eval;
    }
    static double ValueOf(int channel) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(channel);
        return GetInputObject(ref)->GetValue(ref);
    }
    // A settable channel and a hand-switched output on the first screen.
    CEval& SetUpOperableCells(double value = 37.5) {
        CEval& eval = MakeSettableChannel(0, value);
        MakeHandOutput(kHandOutput);
        PutOnGrid(0, kCalcEntry, kCalcChannel + 1);
        PutOnGrid(0, kHandOutputEntry, 341 + kHandOutput);
        RedrawAll();
        return eval;
    }
};

// --- The built-in image ---------------------------------------------------------

TEST_F(GridScreenTest, TheDemoOutputsSwitchedByHandAreOperable) {
    PutOnGrid(0, kDemoHandEntry, 341 + kDemoHandOutput);
    PutOnGrid(0, kDemoHandEntry + 1, 341 + kDemoHandOutput + 1);
    RedrawAll();
    ASSERT_EQ(Grid().GetOperableCount(), 2);
    EXPECT_EQ(Grid().GetOperableCell(0), kDemoHandEntry);
    EXPECT_FALSE(GetOutput(kDemoHandOutput)->IsOn());
    Hold(kKeyEnter, 12);  // held longer than 1 s
    RunScanPass();
    EXPECT_TRUE(GetOutput(kDemoHandOutput)->IsOn());
}

TEST_F(GridScreenTest, TheDeviceStartsOnTheFirstGridWithLiveValues) {
    ASSERT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeGrid);
    EXPECT_EQ(Grid().GetIndex(), 0);
    EXPECT_EQ(Header(), Shown("Входы и выходы"));
    EXPECT_EQ(ReadTrimmed(SmallX(kFlowCell) + 3, SmallY(kFlowCell) + 3, 9, 1), Shown("Расход 1"));
    EXPECT_EQ(ReadTrimmed(SmallX(kTempCell) + 3, SmallY(kTempCell) + 3, 9, 1), Shown("Темп 201"));

    // Values come in as the generators deliver them, pass by pass, and the
    // 500 ms refresh shows them without a full redraw.
    const CChannelRef flow = CChannelRef::FromFlatIndex(0);
    const CChannelRef temp = CChannelRef::FromFlatIndex(16);
    StoreSimulatedValue(flow, 42.5f);
    StoreSimulatedValue(temp, 23.4f);
    RunScanPass();
    DrawNow();
    EXPECT_EQ(SmallValue(kFlowCell), "42.50");
    EXPECT_EQ(SmallValue(kTempCell), "23.4");  // temperatures keep one decimal, right-aligned
    StoreSimulatedValue(flow, 57.25f);
    RunScanPass();
    DrawNow();
    EXPECT_EQ(SmallValue(kFlowCell), "57.25");

    // A picture of the demo's grid screens for a person to look at.
    StoreSimulatedValue(CChannelRef::FromFlatIndex(17), 44.0f);  // "Темп 202" above its high limit
    StoreSimulatedValue(CChannelRef::FromFlatIndex(2), 5.0f);
    StoreSimulatedValue(CChannelRef::FromFlatIndex(1), 125.0f);
    for (int i = 0; i < 30; ++i) RunScanPass();
    DrawNow();
    WriteFrameBufferPng(TestOutputPath("grid_demo_screen1.png"));
    Press(kKeySoft3);
    DrawNow();
    EXPECT_EQ(Header(), Shown("Регуляторы"));
    WriteFrameBufferPng(TestOutputPath("grid_demo_screen2.png"));
}

// --- Cell bodies ----------------------------------------------------------------

struct ChannelStateCase {
    const char* name;
    uint32_t status;
    unsigned box;       // value box colour
    const char* value;  // "" for the no-value texts
    const char* noValue;
    int markRow;        // 17 high, 31 low, 0 no marks
    const char* marks;
};

class GridChannelStateTest : public GridScreenTest, public ::testing::WithParamInterface<ChannelStateCase> {};

TEST_P(GridChannelStateTest, BoxColourTextAndMarksFollowTheState) {
    const ChannelStateCase& c = GetParam();
    const CChannelRef ref = CChannelRef::FromFlatIndex(0);
    StoreSimulatedValue(ref, 42.5f);
    DrawNow();
    CAbstractInput* input = GetInputObject(ref);
    input->SetStatusFlags(c.status);
    DrawNow();  // a state change repaints the box without a full draw

    const int x = SmallX(kFlowCell), y = SmallY(kFlowCell);
    EXPECT_EQ(Pixel(x + 7, y + 17), Colour(c.box));
    if (c.value[0] != 0) EXPECT_EQ(SmallValue(kFlowCell), c.value);
    else EXPECT_EQ(ReadTrimmed(x + 15, y + 22, 10, 1), Shown(c.noValue));
    if (c.markRow != 0) EXPECT_EQ(Read(x + 98, y + c.markRow, 2, 1), c.marks);
    else EXPECT_FALSE(BandHas(x + 98, y + 17, x + 114, y + 42, kCellText));
    input->SetStatusFlags(0);
}

constexpr uint32_t kAlarm = kStatusActive | kStatusSilenced;
INSTANTIATE_TEST_SUITE_P(
    States, GridChannelStateTest,
    ::testing::Values(ChannelStateCase{"Normal", 0, kCellPlain, "42.50", "", 0, ""},
                      ChannelStateCase{"WarningHigh", kAlarm | kStatusHigh, kCellWarning, "42.50", "", 17, "H "},
                      ChannelStateCase{"AlarmHigh", kAlarm | kStatusHigh | kStatusOuter, kCellAlarm, "42.50", "", 17,
                                       "HH"},
                      ChannelStateCase{"AlarmLow", kAlarm | kStatusOuter, kCellAlarm, "42.50", "", 31, "LL"},
                      ChannelStateCase{"SignallingOff", kAlarm | kStatusHigh | kStatusSignallingOff, kCellPlain,
                                       "42.50", "", 17, "H "},
                      ChannelStateCase{"Fault", kStatusSensorFault, kCellPlain, "", "**********", 0, ""},
                      ChannelStateCase{"NotInUse", kStatusNotInUse, kCellPlain, "", "не исп.", 0, ""}),
    [](const ::testing::TestParamInfo<ChannelStateCase>& info) { return std::string(info.param.name); });

TEST_F(GridScreenTest, UnsilencedAlarmMarksBlinkOnceASecond) {
    CAbstractInput* input = GetInputObject(CChannelRef::FromFlatIndex(0));
    input->SetStatusFlags(kStatusActive | kStatusHigh | kStatusOuter);
    const int x = SmallX(kFlowCell), y = SmallY(kFlowCell);
    SetHundredths(20);
    DrawNow();
    EXPECT_EQ(Read(x + 98, y + 17, 2, 1), "  ");
    SetHundredths(70);
    DrawNow();
    EXPECT_EQ(Read(x + 98, y + 17, 2, 1), "HH");
    input->SetStatusFlags(0);
}

TEST_F(GridScreenTest, ARefreshRepaintsOnlyTheCellsWhoseContentChanged) {
    const CChannelRef flow = CChannelRef::FromFlatIndex(0);
    const CChannelRef temp = CChannelRef::FromFlatIndex(16);
    StoreSimulatedValue(flow, 42.5f);
    StoreSimulatedValue(temp, 23.4f);
    DrawNow();
    // A dot inside each value field that only a repaint of the cell covers.
    constexpr uint16_t kDot = 0x1234;
    auto dot = [](int cell) -> uint16_t& { return g_frameBuffer[(SmallY(cell) + 20) * 640 + SmallX(cell) + 60]; };
    dot(kFlowCell) = kDot;
    dot(kTempCell) = kDot;

    StoreSimulatedValue(temp, 24.5f);
    DrawNow();
    EXPECT_EQ(dot(kFlowCell), kDot);
    EXPECT_EQ(SmallValue(kTempCell), "24.5");

    // A new state with the same value repaints the cell as well.
    CAbstractInput* input = GetInputObject(flow);
    input->SetStatusFlags(kStatusActive | kStatusSilenced | kStatusHigh);
    DrawNow();
    EXPECT_NE(dot(kFlowCell), kDot);
    EXPECT_EQ(Pixel(SmallX(kFlowCell) + 7, SmallY(kFlowCell) + 17), Colour(kCellWarning));
    input->SetStatusFlags(0);

    // Values that change under the menu show once it closes.
    Press(kKeyMenu);
    ASSERT_NE(g_displayManager.GetPopupFlags() & kPopupMenu, 0);
    StoreSimulatedValue(flow, 61.0f);
    DrawNow();
    Press(kKeyMenu);
    ASSERT_EQ(g_displayManager.GetPopupFlags(), 0);
    DrawNow();
    EXPECT_EQ(SmallValue(kFlowCell), "61.00");
}

struct OutputCase {
    const char* name;
    int output;
    uint32_t status;
    const char* letter;
    unsigned background;  // of the letter column
    const char* word;
    unsigned wordInk;
};

class GridOutputTest : public GridScreenTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(GridOutputTest, KindStateAndColours) {
    const OutputCase& c = GetParam();
    COutput* output = GetOutput(static_cast<unsigned>(c.output));
    const uint32_t before = output->GetStatus();
    output->SetStatus(c.status);
    SetHundredths(10);
    DrawNow();
    // Outputs 8-15 fill column 3; outputs 0-3 the top of column 4.
    const int cell = c.output >= 8 ? 30 + c.output - 8 : 40 + c.output;
    const int x = SmallX(cell), y = SmallY(cell);
    EXPECT_EQ(Read(x + 77, y + 18, 4, 1), Shown(c.letter));
    EXPECT_EQ(Pixel(x + 77 + 8 + 4, y + 18 + 6), Colour(c.background));
    EXPECT_EQ(Read(x + 77, y + 30, 4, 1), Shown(c.word));
    EXPECT_TRUE(BandHas(x + 77, y + 30, x + 108, y + 41, c.wordInk));
    output->SetStatus(before);
}

constexpr uint32_t kOnQuiet = kOutputOn | kOutputSilenced;
INSTANTIATE_TEST_SUITE_P(
    Outputs, GridOutputTest,
    ::testing::Values(OutputCase{"SignalOff", 8, 0, "C   ", kCellPlain, "ОТКЛ", kCellText},
                      OutputCase{"SignalOn", 8, kOnQuiet, "C   ", kCellWarning, "ВКЛ ", kCellText},
                      // On and not silenced: the on word blinks.
                      OutputCase{"SignalOnBlinking", 8, kOutputOn, "C   ", kCellWarning, "    ", kCellWarning},
                      OutputCase{"DiscreteNotAnAlarm", 10, kOnQuiet | kOutputNotAlarm, "Д   ", kCellPlain, "ВКЛ ", kCellText},
                      OutputCase{"Blocking", 12, kOnQuiet, "Б   ", kCellAlarm, "ВКЛ ", kCellPlain},
                      OutputCase{"Blocked", 12, kOnQuiet | kOutputBlocked, "П   ", kCellAlarm, "ВКЛ ", kCellPlain},
                      OutputCase{"EnableOn", 13, kOnQuiet, "P   ", kCellPlain, "ВКЛ ", kCellEnableOn},
                      OutputCase{"EnableOff", 13, 0, "P   ", kCellPlain, "ОТКЛ", kCellAlarm},
                      OutputCase{"PulseWidth", 0, 0, "P   ", kCellPlain, "ОТКЛ", kCellText}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

TEST_F(GridScreenTest, AnOutputNotInUseShowsTheNotInUseText) {
    g_outputConfigs[15].options &= static_cast<uint8_t>(~0x02);
    DrawNow();
    const int x = SmallX(37), y = SmallY(37);
    EXPECT_EQ(ReadTrimmed(x + 15, y + 22, 10, 1), Shown("не исп."));
}

TEST_F(GridScreenTest, TimerCellsShowTheirCountdown) {
    EventTimerConfig config = g_eventTimerConfigs[0];
    config.flags = 0x80 | 1;  // enabled, mode 1
    config.duration = 25;
    config.flags |= 0x40;  // x 5 s: 1250 tenths
    g_eventTimers[0].Start(config);
    for (int i = 0; i < 16; ++i) g_eventTimers[0].Tick();
    DrawNow();
    const int x = SmallX(kTimerCell) + 8, y = SmallY(kTimerCell) + 8;
    EXPECT_EQ(Read(x + 3, y + 3, 10, 1), Shown("Таймер  01"));
    EXPECT_EQ(Read(x + 5, y + 22, 5, 1), "02:03");  // 1234 tenths left
    EXPECT_EQ(Read(x + 58, y + 21, 5, 1), Shown("Реж.2"));  // the configured mode

    // Without its configuration bit the timer has no count-down to show.
    g_eventTimerConfigs[1].flags = 0;
    RedrawAll();
    const int x2 = SmallX(kTimerCell + 1) + 8, y2 = SmallY(kTimerCell + 1) + 8;
    EXPECT_EQ(Read(x2 + 5, y2 + 22, 8, 1), Shown("не задан"));
}

TEST_F(GridScreenTest, TheProgramClockCellShowsRoundedClocksWhileProgramControlIsOn) {
    PutOnGrid(0, 46, 486);
    const int x = SmallX(46), y = SmallY(46);
    g_commonConfig.modeFlags &= static_cast<uint8_t>(~0x1C);
    RedrawAll();
    EXPECT_FALSE(BandHas(x + 1, y + 1, x + 118, y + 44, kCellText));  // program control off: blank

    g_commonConfig.modeFlags |= 0x1C;  // program control, pausing allowed
    g_cycleControl.SwitchTo(0);
    for (int i = 0; i < 37231; ++i) g_cycleControl.TickClocks();  // 1:02:03.1
    g_cycleControl.Pause();
    for (int i = 0; i < 5; ++i) g_cycleControl.TickClocks();
    DrawNow();
    EXPECT_EQ(Read(x + 25, y + 3, 9, 1), Shown("Прогр. --"));
    EXPECT_EQ(Read(x + 51, y + 18, 8, 1), "01:02:04");
    EXPECT_EQ(Read(x + 3, y + 32, 14, 1), Shown("Пауза 00:00:01"));

    g_cycleControl.Resume();
    DrawNow();
    EXPECT_EQ(ReadTrimmed(x + 3, y + 32, 14, 1), "");
}

// --- Screens and layouts ----------------------------------------------------------

TEST_F(GridScreenTest, SoftKeys10And11PageThroughTheScreensWithWrap) {
    Press(kKeySoft3);
    EXPECT_EQ(Grid().GetIndex(), 1);
    EXPECT_EQ(Header(), Shown("Регуляторы"));
    EXPECT_TRUE(Grid().HasLargeCells());
    Press(kKeySoft3);
    Press(kKeySoft3);
    EXPECT_EQ(Grid().GetIndex(), 0);
    Press(kKeySoft2);
    EXPECT_EQ(Grid().GetIndex(), 2);
    EXPECT_EQ(Header(), Shown("Температуры"));

    // With one screen there is nowhere to page to and no label for it.
    g_commonConfig.SetGridScreenCount(1);
    Press(kKeySoft2);
    Grid().Validate();
    Press(kKeySoft3);
    EXPECT_EQ(Grid().GetIndex(), 0);
    EXPECT_EQ(Grid().GetSoftKeyLabel(4), nullptr);
    EXPECT_EQ(Grid().GetSoftKeyLabel(5), nullptr);
    // Only grids are configured: no next-kind label either.
    g_commonConfig.SetMnemoSchemeCount(0);
    g_commonConfig.SetTrendGroupCount(0);
    g_commonConfig.SetBarGroupCount(0);
    EXPECT_EQ(Grid().GetSoftKeyLabel(3), nullptr);
    g_commonConfig.SetTrendGroupCount(1);
    EXPECT_NE(Grid().GetSoftKeyLabel(3), nullptr);
}

TEST_F(GridScreenTest, LargeCellsShowThreeColumnsOfSixRows) {
    Press(kKeySoft3);
    const CAnalogMode& g = Grid();
    EXPECT_EQ(g.GetColumnCount(), 3);
    EXPECT_EQ(g.GetRowCount(), 6);
    EXPECT_EQ(g.GetCellWidth(), 204);
    EXPECT_EQ(g.GetCellHeight(), 78);
    // Rows 6-9 and columns 3-4 of the record are never shown.
    for (int i = 0; i < 18; ++i) EXPECT_EQ(g.GetCellSource(i), g_gridScreens[1].cells[(i / 6) * 10 + i % 6] & 0xFFF);
    EXPECT_EQ(Pixel(28 + 204 - 2, 9 + 20), Colour(kCellShadow));
    // The channel's range under the value.
    EXPECT_EQ(ReadTrimmed(28 + 25, 9 + 66, 18, 0), " 0.0000  :  100.00");
    EXPECT_EQ(ReadTrimmed(28 + 25 + 3, 9 + 3, 9, 1), Shown("Расход 1"));
}

TEST_F(GridScreenTest, TheTitleIsTheRecordNameCutAt19Characters) {
    std::memset(g_gridScreens[0].name, 'A', sizeof g_gridScreens[0].name);
    EXPECT_EQ(std::string(Grid().GetTitle()), std::string(19, 'A'));
    EXPECT_EQ(Grid().GetNumber(), 1);
}

// --- Selection and operation ---------------------------------------------------------

TEST_F(GridScreenTest, AScreenWithoutOperableCellsHasNoSelection) {
    EXPECT_EQ(Grid().GetOperableCount(), 0);
    EXPECT_EQ(Grid().GetSelection(), CAnalogMode::kNoSelection);
    PressAll({kKeyDown, kKeyUp, kKeyEnter});
    EXPECT_EQ(Grid().GetSelection(), CAnalogMode::kNoSelection);
    EXPECT_EQ(Grid().GetEditState(), CAnalogMode::kBrowsing);
    EXPECT_EQ(Grid().GetSoftKeyLabel(6), nullptr);
}

TEST_F(GridScreenTest, ArrowKeysStepThroughTheOperableCellsWithWrap) {
    SetUpOperableCells();
    CAnalogMode& g = Grid();
    ASSERT_EQ(g.GetOperableCount(), 2);
    EXPECT_EQ(g.GetOperableCell(0), kCalcEntry);
    EXPECT_EQ(g.GetOperableCell(1), kHandOutputEntry);
    EXPECT_EQ(g.GetSelection(), 0);
    auto face = [](int cell) { return Pixel(SmallX(cell) + kSmallW - 3, SmallY(cell) + kSmallH - 2); };
    EXPECT_EQ(face(kCalcEntry), Colour(kCellSelected));
    EXPECT_EQ(face(kHandOutputEntry), Colour(kCellOperable));
    EXPECT_EQ(face(kFlowCell), Colour(kCellPlain));
    ASSERT_NE(g.GetSoftKeyLabel(6), nullptr);
    EXPECT_EQ(std::string(g.GetSoftKeyLabel(6)[1]), "Изм."_dt.c_str());

    Press(kKeyDown);
    EXPECT_EQ(Grid().GetSelection(), 1);
    EXPECT_EQ(face(kCalcEntry), Colour(kCellOperable));
    EXPECT_EQ(face(kHandOutputEntry), Colour(kCellSelected));
    // The selected output shows how to switch it and the operator mark.
    const int x = SmallX(kHandOutputEntry), y = SmallY(kHandOutputEntry);
    EXPECT_EQ(Read(x + 77, y + 3, 7, 0), Shown("ВВОД 1с"));
    EXPECT_EQ(Read(x + 77, y + 18, 4, 1), Shown("РУЧН"));
    EXPECT_EQ(Grid().GetSoftKeyLabel(6), nullptr);  // outputs are not adjusted

    Press(kKeyRight);
    EXPECT_EQ(Grid().GetSelection(), 0);
    Press(kKeyLeft);
    EXPECT_EQ(Grid().GetSelection(), 1);
    Press(kKeyUp);
    EXPECT_EQ(Grid().GetSelection(), 0);

    // Paging drops the selection; coming back selects the first cell again.
    Press(kKeySoft3);
    Press(kKeySoft2);
    EXPECT_EQ(Grid().GetSelection(), 0);
}

TEST_F(GridScreenTest, HoldingEnterSwitchesTheSelectedOutputOncePerPress) {
    SetUpOperableCells();
    Press(kKeyDown);
    COutput* output = GetOutput(kHandOutput);
    ASSERT_FALSE(output->IsOn());
    SetHundredths(70);

    auto holdEnter = [&] {
        KeyDown(kKeyEnter);
        for (int i = 0; i < 25; ++i) {
            Pass();
            RunOutputPass(135);
        }
        KeyUp();
        Pass();
    };
    g_runStatus = 0;
    KeyDown(kKeyEnter);
    Pass(12);
    EXPECT_TRUE(output->TestStatus(kOutputSwitchOnRequest));
    EXPECT_TRUE(g_runStatus & 0x10);  // the output pass is asked for
    KeyUp();
    Pass();
    RunOutputPass(135);
    EXPECT_TRUE(output->IsOn());
    DrawNow();
    const int x = SmallX(kHandOutputEntry), y = SmallY(kHandOutputEntry);
    EXPECT_EQ(Read(x + 77, y + 30, 4, 1), Shown("ВКЛ "));

    holdEnter();  // a long hold still switches only once
    EXPECT_FALSE(output->IsOn());
    holdEnter();
    EXPECT_TRUE(output->IsOn());
    DrawNow();
    EXPECT_EQ(Read(x + 77, y + 30, 4, 1), Shown("ВКЛ "));
}

TEST_F(GridScreenTest, HoldingEnterOnACalculatedChannelSwitchesNothing) {
    SetUpOperableCells();
    ASSERT_EQ(Grid().GetSelection(), 0);  // the calculated channel
    const uint32_t before = GetOutput(kHandOutput)->GetStatus();
    g_runStatus = 0;
    Hold(kKeyEnter, 15);
    EXPECT_EQ(GetOutput(kHandOutput)->GetStatus(), before);
    EXPECT_EQ(g_runStatus & 0x10, 0);
}

TEST_F(GridScreenTest, EnterAdjustsTheSelectedChannelByStepsAndMenuEndsIt) {
    SetUpOperableCells(37.5);
    Press(kKeyEnter);
    EXPECT_EQ(Grid().GetEditState(), CAnalogMode::kAdjusting);
    ASSERT_NE(Grid().GetSoftKeyLabel(6), nullptr);
    EXPECT_EQ(std::string(Grid().GetSoftKeyLabel(6)[1]), "Ввод"_dt.c_str());

    Press(kKeyUp);
    EXPECT_NEAR(ValueOf(kCalcChannel), 37.51, 1e-4);
    Press(kKeyDown);
    Press(kKeyRight);
    EXPECT_NEAR(ValueOf(kCalcChannel), 37.49, 1e-4);
    Press(kKeyLeft);  // LEFT raises, as UP does
    EXPECT_NEAR(ValueOf(kCalcChannel), 37.50, 1e-4);
    DrawNow();
    // While adjusting, the value shows in inverted colours.
    EXPECT_EQ(screen::ReadNumberInk(SmallX(kCalcEntry) + 8, SmallY(kCalcEntry) + 18, 86, 2, Colour(kCellSelected)),
              "37.50");

    // Held past a second the step grows.
    Hold(kKeyUp, 20);
    EXPECT_GT(ValueOf(kCalcChannel), 37.5 + 0.5);

    Press(kKeyEnter);
    EXPECT_EQ(Grid().GetEditState(), CAnalogMode::kBrowsing);
    Press(kKeySoft4);
    EXPECT_EQ(Grid().GetEditState(), CAnalogMode::kAdjusting);
    Press(kKeyMenu);
    EXPECT_EQ(Grid().GetEditState(), CAnalogMode::kBrowsing);
    EXPECT_EQ(g_displayManager.GetPopupFlags(), 0);  // MENU only ended the adjusting
    // In browsing MENU goes back to the manager: the main menu opens.
    Press(kKeyMenu);
    EXPECT_NE(g_displayManager.GetPopupFlags(), 0);
}

TEST_F(GridScreenTest, Key12TypesANewValueInTheValueEditor) {
    SetUpOperableCells(37.5);
    PressAll({kKeySoft4, kKeySoft4});
    ASSERT_EQ(Grid().GetEditState(), CAnalogMode::kTyping);
    const int x = SmallX(kCalcEntry), y = SmallY(kCalcEntry);
    EXPECT_EQ(Pixel(x + 1, y + 1), Colour(kCellSelected));
    EXPECT_EQ(Read(x + 8, y + 8, 6, 1), " 37.50");
    // The editor's labels on keys 9-11, nothing elsewhere.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Grid().GetSoftKeyLabel(i) != nullptr, i >= 3 && i <= 5) << i;

    // Minus (the last table cell, left of the first), then 1 and 2.
    PressAll({kKeyLeft, kKeyEnter, kKeyRight, kKeyRight, kKeyEnter, kKeyRight, kKeyEnter});
    EXPECT_EQ(Read(x + 8, y + 8, 6, 1), "-12.50");
    g_configStatus = 0;
    Press(kKeySoft3);  // done
    EXPECT_EQ(Grid().GetEditState(), CAnalogMode::kBrowsing);
    EXPECT_NEAR(ValueOf(kCalcChannel), -12.5, 1e-6);
    EXPECT_TRUE(g_configStatus & 0x40);
    DrawNow();
    EXPECT_EQ(SmallValue(kCalcEntry), "-12.50");

    // MENU in the editor changes nothing.
    PressAll({kKeySoft4, kKeySoft4, kKeyRight, kKeyEnter, kKeyMenu});
    EXPECT_EQ(Grid().GetEditState(), CAnalogMode::kBrowsing);
    EXPECT_NEAR(ValueOf(kCalcChannel), -12.5, 1e-6);
}

TEST_F(GridScreenTest, AFullDrawWithClearEndsAdjustingAndTyping) {
    SetUpOperableCells();
    Press(kKeyEnter);
    ASSERT_EQ(Grid().GetEditState(), CAnalogMode::kAdjusting);
    RedrawAll();
    EXPECT_EQ(Grid().GetEditState(), CAnalogMode::kBrowsing);

    // Typing is cancelled: nothing stored, the editor's saved screen given
    // back, and the next editor opens with its table.
    const uint32_t stack = g_graphics.GetSaveStackTop();
    PressAll({kKeySoft4, kKeySoft4, kKeyRight, kKeyEnter});
    ASSERT_EQ(Grid().GetEditState(), CAnalogMode::kTyping);
    RedrawAll();
    EXPECT_EQ(Grid().GetEditState(), CAnalogMode::kBrowsing);
    EXPECT_EQ(g_graphics.GetSaveStackTop(), stack);
    EXPECT_NEAR(ValueOf(kCalcChannel), 37.5, 1e-6);
    PressAll({kKeySoft4, kKeySoft4});
    EXPECT_TRUE(g_floatItem.IsTableShown());
    Press(kKeyMenu);
    EXPECT_EQ(g_graphics.GetSaveStackTop(), stack);
}

// --- Split screen ---------------------------------------------------------------------

TEST_F(GridScreenTest, InASplitHalfOnlyTheUpperRowsShowAndTheLowerSelectionStaysLightGrey) {
    MakeHandOutput(kHandOutput);
    PutOnGrid(0, 3, 341 + kHandOutput);  // column 0, row 3
    g_displayManager.EnterSplit();
    DrawNow();
    ASSERT_TRUE(g_displayManager.IsSplit());
    const CDoubleMode& split = g_displayManager.GetContainer();
    auto& upper = static_cast<CAnalogMode&>(*split.GetHalf(0));
    auto& lower = static_cast<CAnalogMode&>(*split.GetHalf(1));
    ASSERT_EQ(upper.GetModeId(), kModeGrid);
    ASSERT_EQ(lower.GetModeId(), kModeGrid);
    EXPECT_EQ(upper.GetRowCount(), 5);
    EXPECT_EQ(lower.GetRowCount(), 5);
    EXPECT_EQ(lower.GetCellY(0), 244);
    EXPECT_EQ(upper.GetSelection(), 0);
    EXPECT_EQ(lower.GetSelection(), 0);
    auto face = [](int y) { return Pixel(28 + kSmallW - 3, y + 3 * kSmallH + kSmallH - 2); };
    EXPECT_EQ(face(9), Colour(kCellSelected));
    EXPECT_EQ(face(244), Colour(kCellOperable));
    // Both halves read their own values.
    EXPECT_EQ(ReadTrimmed(28 + 3, 244 + 3, 9, 1), Shown("Расход 1"));
    g_displayManager.LeaveSplit();
}

}  // namespace
