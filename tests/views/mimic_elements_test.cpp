// The mimic elements on a fixture: a scheme picture of known pixels, one
// element record at a time drawn by its prototype, and the channels,
// outputs and loops of the built-in image set into the states a case needs.
// Pixels and texts are read back from the frame buffer.
#include "views/mimic_elements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/outputs.h"
#include "display/fonts.h"
#include "display/graphics.h"
#include "display/palette.h"
#include "tests/support/demo_device.h"
#include "tests/support/png_writer.h"
#include "tests/support/screen_reader.h"
#include "views/mimic_screen.h"
#include "views/mimic_trends.h"
#include "views/screen_helpers.h"

namespace {

constexpr uint16_t kPaper = 0x1234;
constexpr uint16_t kInk = 0x0841;
constexpr uint16_t kBack = 0xF7BE;

constexpr int kFlow = 0;         // "Расход 1", 0-100, H 80, HH 90
constexpr int kPump = 48;        // "Насос 1", discrete
constexpr int kSignal = 8;       // output 8, a signal output
constexpr int kBlocking = 12;    // output 12, blocking
constexpr int kHandOutput = 16;  // output 16, discrete, not an alarm
constexpr int kLoop = 4;         // loop 4, a pulse-width loop
constexpr int kStepLoop = 6;     // loop 6, a step controller

// A pixel of the scheme picture: never one of the element colours.
uint16_t PicturePixel(int x, int y) { return static_cast<uint16_t>(0x2000 + ((x * 7 + y * 13) & 0x0FFF)); }

class MnemoElementsTest : public DemoDeviceTest {
protected:
    void SetUp() override {
        DemoDeviceTest::SetUp();
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) g_mnemoPictures[0][y * kPictureWidth + x] = PicturePixel(x, y);
        Paper();
        g_mnemoBlinkPhase = 50;
        std::memset(g_itemStateCache, 0, sizeof g_itemStateCache);
    }
    void TearDown() override { WriteScreenIfFailed(); }

    static void Paper() {
        g_graphics.SelectTarget(true);
        std::fill(std::begin(g_frameBuffer), std::end(g_frameBuffer), kPaper);
    }
    // An element record at (x, y) of the picture.
    MnemoElementConfig& Element(uint8_t type, uint16_t object, uint8_t style, int x, int y, int w, int h) {
        record_ = MnemoElementConfig{};
        record_.type = type;
        record_.object = object;
        record_.style = style;
        record_.x = static_cast<int16_t>(x);
        record_.y = static_cast<int16_t>(y);
        record_.width = static_cast<uint16_t>(w);
        record_.height = static_cast<uint16_t>(h);
        record_.foreground = kInk;
        record_.background = kBack;
        return record_;
    }
    void Draw(int k = 0, bool full = true, int selection = 0) {
        CMnemoElem* element = GetMnemoElement(record_.GetType());
        ASSERT_NE(element, nullptr);
        element->Bind(&record_, 0);
        element->Draw(k, full, selection);
    }

    static CAbstractInput& Channel(int flat) { return *GetInputObject(CChannelRef::FromFlatIndex(flat)); }
    // A channel with a value and a status word (the pass is not run).
    static void SetChannel(int flat, float value, uint32_t status) {
        StorePlantValue(CChannelRef::FromFlatIndex(flat), value);
        Channel(flat).SetStatusFlags(status);
    }
    static void SetOutput(int n, bool on) {
        COutput& o = *GetOutput(static_cast<unsigned>(n));
        if (on) o.SetStatusBits(kOutputOn);
        else o.ClearStatusBits(kOutputOn);
    }

    static uint16_t At(int x, int y) { return screen::PixelAt(x, y); }
    static int Count(int x0, int y0, int x1, int y1, uint16_t value) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += At(x, y) == value;
        return n;
    }
    // Every pixel of a rectangle shows the picture under it.
    static bool ShowsPicture(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (At(x, y) != PicturePixel(x - 27, y - 9)) return false;
        return true;
    }
    // The cell at (x, y) shows the glyph of code in font, set pixels in ink.
    static bool GlyphAt(int x, int y, int font, uint8_t code, uint16_t ink) {
        const GlyphRef glyph = FindCharGlyph(font, code);
        for (int row = 0; row < glyph.Rows(); ++row)
            for (int col = 0; col < glyph.Width(); ++col)
                if ((At(x + col, y + row) == ink) != glyph.Pixel(col, row)) return false;
        return true;
    }
    static std::string Number(int x, int y, int width, int font) { return screen::ReadNumber(x, y, width, font); }

    MnemoElementConfig record_{};
};

constexpr uint32_t kAlarm = kStatusActive;
constexpr uint32_t kOuterHigh = kStatusActive | kStatusOuter | kStatusHigh;

// ---------------------------------------------------------------------------
// The family

TEST_F(MnemoElementsTest, TypesMapToTheirPrototypesAndOversizeRecordsAreNotDrawn) {
    EXPECT_EQ(GetMnemoElement(0), nullptr);
    EXPECT_EQ(GetMnemoElement(1), &g_mnemoValue);
    for (int type = 9; type <= 15; ++type) EXPECT_EQ(GetMnemoElement(type), &g_mnemoValue) << type;
    EXPECT_EQ(GetMnemoElement(7), &g_mnemoTrend);
    EXPECT_EQ(GetMnemoElement(8), &g_mnemoControl);

    struct Case {
        int type, x, y, w, h;
        bool drawable;
    };
    const Case cases[] = {
        {1, 10, 10, 5, 0, true},      {0, 10, 10, 5, 0, false},   {0x91, 10, 10, 5, 0, true},  // bits 4-7 ignored
        {4, 0, 0, 613, 471, true},    {4, 0, 0, 614, 20, false},  {4, 0, 0, 20, 472, false},
        {4, -1, 10, 20, 20, false},   {4, 10, -5, 20, 20, false}, {4, 613, 10, 20, 20, false},
        {4, 10, 471, 20, 20, false},
    };
    for (const Case& c : cases) {
        const MnemoElementConfig& r = Element(static_cast<uint8_t>(c.type), kFlow, 0, c.x, c.y, c.w, c.h);
        EXPECT_EQ(CMnemoElem::IsDrawable(r), c.drawable) << c.type << " " << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST_F(MnemoElementsTest, TheSelectionFrameIsDrawnAndGivesThePictureBack) {
    Element(1, kFlow, 1, 100, 50, 6, 0);  // font 1: 6 x 8 + 15 by 12 + 8
    SetChannel(kFlow, 42.5f, 0);
    Draw(0, true, kMnemoSelected);
    const int x0 = 127, y0 = 59, x1 = 127 + 62, y1 = 59 + 19;
    EXPECT_EQ(At(x0, y0), kMnemoFrame);
    EXPECT_EQ(At(x1, y1), kMnemoFrame);
    EXPECT_EQ(At(x0 + 1, y0 + 1), kMnemoFrame);
    EXPECT_EQ(At(x0 + 2, y0 + 2), kPaper);
    Draw(0, false, kMnemoNotSelected);
    EXPECT_TRUE(ShowsPicture(x0, y0, x1, y0 + 1));
    EXPECT_TRUE(ShowsPicture(x0, y0, x0 + 1, y1));
    EXPECT_TRUE(ShowsPicture(x1 - 1, y0, x1, y1));
    EXPECT_TRUE(ShowsPicture(x0, y1 - 1, x1, y1));
}

// ---------------------------------------------------------------------------
// Value elements

TEST_F(MnemoElementsTest, AnAnalogValueTakesItsAlarmColours) {
    struct Case {
        const char* name;
        uint32_t status;
        uint16_t background;
    };
    const Case cases[] = {
        {"normal", 0, kBack},
        {"HH", kOuterHigh, kMnemoRed},
        {"H", kAlarm | kStatusHigh, kMnemoYellow},
        {"signalling off", kOuterHigh | kStatusSignallingOff, kBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Paper();
        Element(1, kFlow, 1, 100, 50, 6, 0);
        SetChannel(kFlow, 42.5f, c.status | kStatusSilenced);
        Draw();
        // Field (130, 62) - (130 + 6 x 8 + 8, 62 + 13), digits from (131, 63).
        EXPECT_EQ(At(130, 62), c.background);
        EXPECT_EQ(At(186, 75), c.background);
        EXPECT_EQ(At(187, 62), kPaper);
        EXPECT_EQ(Number(131, 63, 56, 1), "42.500");
        EXPECT_GT(Count(131, 63, 186, 74, kInk), 20);  // the record's text colour on either
    }
}

TEST_F(MnemoElementsTest, AValueFieldShowsAtMostElevenCellsOfDigitsDashesOrStars) {
    Element(1, kFlow, 0, 100, 50, 15, 0);  // font 0
    SetChannel(kFlow, 12.5f, 0);
    Draw();
    const std::string digits = screen::ReadText(131, 63, 12, 0);
    EXPECT_EQ(digits, " 12.50000000");  // the sign cell and 11 cells
    EXPECT_EQ(At(130 + 11 * 6 + 8, 62), kBack);
    EXPECT_EQ(At(131 + 11 * 6 + 8, 62), kPaper);

    Channel(kFlow).SetStatusBits(kStatusSensorFault);
    Draw(0, false);
    EXPECT_EQ(screen::ReadText(131, 63, 11, 0), std::string(11, '*'));

    Channel(kFlow).SetStatusFlags(kStatusNotInUse);
    Paper();
    Draw(0, true);
    EXPECT_EQ(screen::ReadText(131, 63, 11, 0), std::string(11, '-'));
    // Dashes only on a full draw: a partial draw leaves the field as it is.
    Paper();
    GetStateCacheByte(false, 0) = Channel(kFlow).GetStateCode(CChannelRef::FromFlatIndex(kFlow));
    Draw(0, false);
    EXPECT_EQ(Count(131, 63, 200, 70, kPaper), 70 * 8);
}

TEST_F(MnemoElementsTest, AnUnsilencedAlarmValueBlinksInTheFirstThirtyHundredths) {
    Element(1, kFlow, 1, 100, 50, 6, 0);
    SetChannel(kFlow, 95.0f, kOuterHigh);
    for (int phase : {29, 30, 0, 99}) {
        SCOPED_TRACE(phase);
        g_mnemoBlinkPhase = static_cast<uint8_t>(phase);
        Draw(0, false);
        const bool dark = phase < 30;
        EXPECT_EQ(Number(131, 63, 56, 1), dark ? "" : "95.000");
        EXPECT_EQ(At(130, 62), kMnemoRed);
    }
    // Silenced, it stays lit.
    Channel(kFlow).SetStatusBits(kStatusSilenced);
    g_mnemoBlinkPhase = 10;
    Draw(0, false);
    EXPECT_EQ(Number(131, 63, 56, 1), "95.000");
}

TEST_F(MnemoElementsTest, ATransparentValueShowsThePictureAroundItsDigitsAndTheWorkedOneIsNavy) {
    Element(1, kFlow, 0x81, 100, 50, 6, 0);
    SetChannel(kFlow, 42.5f, 0);
    Draw(0, false);
    // Not one pixel of the field in the background colour.
    EXPECT_EQ(Count(130, 62, 186, 75, kBack), 0);
    EXPECT_EQ(At(130, 62), PicturePixel(103, 53));
    EXPECT_EQ(Number(131, 63, 56, 1), "42.500");
    EXPECT_TRUE(ShowsPicture(130, 62, 186, 62));

    // In alarm the alarm colour is painted all the same.
    SetChannel(kFlow, 95.0f, kOuterHigh | kStatusSilenced);
    Draw(0, false);
    EXPECT_EQ(At(130, 62), kMnemoRed);

    // Worked by the operator: white on navy, never transparent.
    SetChannel(kFlow, 42.5f, 0);
    Draw(0, true, kMnemoWorked);
    EXPECT_EQ(At(130, 62), kMnemoNavy);
    EXPECT_GT(Count(131, 63, 186, 74, kMnemoWhite), 20);
}

TEST_F(MnemoElementsTest, OutputStateFieldsShowTheirPictogram) {
    struct Case {
        const char* name;
        int output;
        uint32_t status;
        uint8_t glyph;
        uint16_t background;
    };
    const Case cases[] = {
        {"discrete off", kHandOutput, kOutputNotAlarm, 11, kBack},
        {"discrete on, not an alarm", kHandOutput, kOutputOn | kOutputNotAlarm, 15, kBack},
        {"discrete on, an alarm", kHandOutput, kOutputOn, 15, kMnemoYellow},
        {"signal on", kSignal, kOutputOn, 47, kMnemoYellow},
        {"blocking on", kBlocking, kOutputOn, 15, kMnemoRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Paper();
        Element(1, static_cast<uint16_t>(kFlatFirstOutput + c.output), 0, 100, 50, 0, 0);
        GetOutput(static_cast<unsigned>(c.output))->SetStatus(c.status);
        Draw();
        EXPECT_EQ(At(130, 62), c.background);
        EXPECT_EQ(At(197, 85), c.background);
        const uint16_t ink = c.background == kMnemoRed ? kMnemoWhite : (c.background == kMnemoYellow ? kMnemoBlack : kInk);
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(GlyphAt(132 + 16 * k, 62, 2, static_cast<uint8_t>(c.glyph + k), ink)) << k;
    }
    // A state field repaints only when its state changes.
    Paper();
    Draw(0, false);
    EXPECT_EQ(At(130, 62), kPaper);

    // An output not in use shows the not-in-use text.
    g_outputConfigs[kHandOutput].options = 0;
    Element(1, static_cast<uint16_t>(kFlatFirstOutput + kHandOutput), 0, 100, 50, 0, 0);
    Draw();
    EXPECT_EQ(screen::ReadUtf8(137, 68, 7, 1), "нe иcп.");
}

TEST_F(MnemoElementsTest, ATwoStateFieldShowsItsStateAndAlarmMarks) {
    Element(1, kPump, 0, 100, 50, 0, 0);
    SetChannel(kPump, 0.0f, 0);
    Draw();
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(GlyphAt(131 + 16 * k, 62, 2, static_cast<uint8_t>(27 + k), kInk)) << k;
    EXPECT_EQ(At(130 + 95, 62 + 23), kBack);

    // Active and signalled: yellow with the high mark, blinking.
    Channel(kPump).SetStatusFlags(kAlarm | kStatusHigh);
    Draw(0, false);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(GlyphAt(131 + 16 * k, 62, 2, static_cast<uint8_t>(31 + k), kMnemoBlack)) << k;
    EXPECT_EQ(screen::ReadText(200, 62, 2, 1), "H ");
    g_mnemoBlinkPhase = 10;
    Draw(0, false);
    EXPECT_EQ(screen::ReadText(200, 62, 2, 1), "  ");
}

// ---------------------------------------------------------------------------
// Icons

TEST_F(MnemoElementsTest, AnOutputLampIsGreenWhileOnAndItsCharacterBlinksWhenItCounts) {
    Element(2, kFlatFirstOutput + kSignal, 0, 100, 50, 40, 40);  // lamp, font 0: radius 16
    record_.text[0] = 'A';
    const int cx = 127 + 16, cy = 59 + 16;
    SetOutput(kSignal, false);
    Draw();
    EXPECT_EQ(At(cx - 8, cy + 6), kBack);
    EXPECT_EQ(At(cx, cy - 16), kInk);  // the rim

    SetOutput(kSignal, true);
    g_mnemoBlinkPhase = 60;
    Draw(0, false);
    EXPECT_EQ(At(cx - 8, cy + 6), PaletteColour(kColourGreen));
    // The character in the middle, font 0 at (cx - 3, cy - 3).
    EXPECT_TRUE(GlyphAt(cx - 3, cy - 3, 0, 'A', kInk));
    g_mnemoBlinkPhase = 20;
    Draw(0, false);
    EXPECT_EQ(Count(cx - 3, cy - 3, cx + 2, cy + 4, kInk), 0);
    // Not an alarm: no blinking.
    GetOutput(kSignal)->SetStatusBits(kOutputNotAlarm);
    Draw(0, false);
    EXPECT_TRUE(GlyphAt(cx - 3, cy - 3, 0, 'A', kInk));
}

TEST_F(MnemoElementsTest, AChannelLampTakesTheAlarmColours) {
    Element(2, kFlow, 0, 100, 50, 20, 20);  // small lamp: radius 8
    record_.text[0] = 'F';
    const int cx = 127 + 8, cy = 59 + 8;
    struct Case {
        uint32_t status;
        uint16_t fill;
        uint8_t character;
    };
    const Case cases[] = {
        {0, kBack, 'F'},
        {kOuterHigh | kStatusSilenced, kMnemoRed, 'F'},
        {kAlarm | kStatusSignallingOff, PaletteColour(kColourGrey), 'F'},
        {kStatusSensorFault, kBack, '*'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        SetChannel(kFlow, 50.0f, c.status);
        Draw();
        EXPECT_EQ(At(cx - 5, cy + 5), c.fill);
        const uint16_t ink = c.fill == kMnemoRed ? kMnemoWhite : kInk;
        EXPECT_TRUE(GlyphAt(cx - 3, cy - 4, 0, c.character, ink));
    }
}

TEST_F(MnemoElementsTest, AValveIsFilledWhileClosedAndABlockingOneHasARedActuator) {
    // A horizontal valve, actuator above: body at (127, 59 + 18), 23 x 11.
    Element(2, kFlatFirstOutput + kBlocking, 0x20, 100, 50, 30, 40);
    record_.text[0] = 'K';
    SetOutput(kBlocking, false);
    Draw();
    // Inside a triangle of the body, near its wide end.
    EXPECT_EQ(At(127 + 2, 59 + 18 + 5), kBack);
    const int ax = 127 + 11, ay = 59 + 6;
    EXPECT_EQ(At(ax, ay - 6), kInk);  // the actuator's circle
    EXPECT_EQ(At(ax, ay + 10), kInk);  // the stem

    SetOutput(kBlocking, true);
    Draw(0, false);
    EXPECT_EQ(At(127 + 2, 59 + 18 + 5), PicturePixel(102, 55 + 18));  // open: the picture shows
    EXPECT_EQ(At(ax - 4, ay + 1), kMnemoRed);
    EXPECT_TRUE(GlyphAt(ax - 3, ay - 3, 0, 'K', kMnemoWhite) || g_mnemoBlinkPhase < 30);

    // Inverted (style bit 6): filled while on.
    record_.style |= 0x40;
    Draw();
    EXPECT_EQ(At(127 + 2, 59 + 18 + 5), kBack);
}

TEST_F(MnemoElementsTest, ALoopValveShowsTheModeLetterInASquare) {
    Element(2, kFlatFirstLoop + kLoop, 0x20, 100, 50, 30, 40);
    CBaseControl& loop = *GetLoop(kLoop);
    ASSERT_EQ(loop.GetMode(), kLoopManual);
    Draw();
    const int ax = 127 + 11, ay = 59 + 6;
    EXPECT_EQ(At(ax - 6, ay - 6), kInk);  // the square's corner
    EXPECT_EQ(At(ax + 6, ay + 6), kInk);
    EXPECT_TRUE(GlyphAt(ax - 3, ay - 3, 0, loop.IsActive() ? 0x50 : '*', kInk));
    // Manual: not filled.
    EXPECT_NE(At(127 + 2, 59 + 18 + 5), kBack);
}

// ---------------------------------------------------------------------------
// Panels

TEST_F(MnemoElementsTest, APanelIsShownByItsCondition) {
    struct Case {
        const char* name;
        int object;
        uint8_t style;  // b1 while the condition holds, b2-6 mask
        uint32_t status;
        bool on;
        bool visible;
    };
    const Case cases[] = {
        {"mask 0 + while: neither alarm nor fault", kFlow, 0x02, 0, false, true},
        {"mask 0 + while: in alarm", kFlow, 0x02, kAlarm, false, false},
        {"mask 0 + while: faulty", kFlow, 0x02, kStatusSensorFault, false, false},
        {"mask 0, negated: in alarm", kFlow, 0x00, kAlarm, false, true},
        {"mask HH + while: on HH", kFlow, 0x02 | (8 << 2), kOuterHigh, false, true},
        {"mask HH + while: on H", kFlow, 0x02 | (8 << 2), kAlarm | kStatusHigh, false, false},
        {"mask LL|L + while: on L", kFlow, 0x02 | (3 << 2), kAlarm, false, true},
        {"mask fault + while: faulty", kFlow, 0x02 | (16 << 2), kStatusSensorFault | kAlarm, false, true},
        {"two-state, mask 0: inactive", kPump, 0x00, 0, false, true},
        {"two-state, mask 1: active", kPump, 0x04, kAlarm, false, true},
        {"two-state, mask 1: inactive", kPump, 0x04, 0, false, false},
        {"output, mask 1: on", kFlatFirstOutput + kHandOutput, 0x04, 0, true, true},
        {"output, mask 0: on", kFlatFirstOutput + kHandOutput, 0x00, 0, true, false},
        {"loop object", kFlatFirstLoop + kLoop, 0x00, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Element(3, static_cast<uint16_t>(c.object), c.style, 100, 50, 100, 20);
        if (c.object < kFlatChannelCount) SetChannel(c.object, 50.0f, c.status);
        else if (c.object < kFlatFirstLoop) SetOutput(c.object - kFlatFirstOutput, c.on);
        g_mnemoPanel.Bind(&record_, 0);
        EXPECT_EQ(g_mnemoPanel.IsVisible(), c.visible);
    }
}

TEST_F(MnemoElementsTest, APanelCaptionIsCutToItsWidthCentredAndErasedWhenHidden) {
    // Element 3 of scheme 0: a 20-character caption runs on into element 4.
    MnemoElementConfig& r = g_mnemoSchemes[0].elements[3];
    r = MnemoElementConfig{};
    r.type = 3;
    r.object = kFlow;
    r.style = 0x03;  // font 1, shown while neither alarm nor fault
    r.x = 100;
    r.y = 50;
    r.width = 100;
    r.height = 20;
    r.foreground = kInk;
    r.background = kBack;
    auto* bytes = reinterpret_cast<uint8_t*>(g_mnemoSchemes);
    const size_t at = reinterpret_cast<uint8_t*>(r.text) - bytes;
    std::memcpy(bytes + at, "ABCDEFGHIJKLMNOPQRST", 21);
    SetChannel(kFlow, 50.0f, 0);
    g_mnemoPanel.Bind(&r, 0);
    EXPECT_EQ(g_mnemoPanel.GetCaptionLength(), 20);
    g_mnemoPanel.Draw(3, false, 0);
    // 12 characters of 8 pixels, (100 - 96) / 2 = 2 from the left.
    EXPECT_EQ(screen::ReadText(129, 59 + 4, 12, 1), "ABCDEFGHIJKL");
    EXPECT_EQ(At(127, 59), kBack);
    EXPECT_EQ(At(226, 78), kBack);
    EXPECT_EQ(GetStateCacheByte(false, 3), 1);

    // Shown, it is not painted again by partial draws; hidden, it gives its
    // place back to the picture.
    Paper();
    g_mnemoPanel.Draw(3, false, 0);
    EXPECT_EQ(At(127, 59), kPaper);
    EXPECT_FALSE(g_mnemoPanel.Erase(3));
    Channel(kFlow).SetStatusFlags(kAlarm);
    EXPECT_TRUE(g_mnemoPanel.Erase(3));
    EXPECT_TRUE(ShowsPicture(127, 59, 226, 78));
    EXPECT_FALSE(g_mnemoPanel.Erase(3));

    // The last record of the table: its caption stops at the table's end.
    MnemoElementConfig& last = g_mnemoSchemes[kMnemoSchemeCount - 1].elements[49];
    std::memset(last.text, 'X', sizeof last.text);
    g_mnemoPanel.Bind(&last, 0);
    EXPECT_EQ(g_mnemoPanel.GetCaptionLength(), 15);
}

// ---------------------------------------------------------------------------
// Bars

TEST_F(MnemoElementsTest, ABarFillsItsShareOfTheScaleFromItsStart) {
    // The record's range of "Давлен 2" is made 0-200 for the case.
    constexpr int kChannel = 1;
    g_inputConfigs[1].rangeHigh = 200.0f;
    struct Case {
        const char* name;
        uint8_t style;
        float value;
        uint32_t status;
        int filled;
    };
    const Case cases[] = {
        {"vertical, 50 of 200", 0, 50.0f, 0, 25},
        {"vertical, past the high", 0, 250.0f, 0, 100},
        {"vertical, below the low", 0, -5.0f, 0, 0},
        {"faulty", 0, 50.0f, kStatusSensorFault, 0},
        {"from the top", 2, 50.0f, 0, 25},
        {"horizontal", 1, 100.0f, 0, 50},
        {"horizontal from the right", 3, 100.0f, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Paper();
        const bool horizontal = c.style & 1;
        Element(4, kChannel, c.style, 100, 50, horizontal ? 100 : 20, horizontal ? 20 : 100);
        SetChannel(kChannel, c.value, c.status);
        Draw(0, false);
        const int x0 = 127, y0 = 59;
        const int x1 = x0 + record_.width - 1, y1 = y0 + record_.height - 1;
        EXPECT_EQ(Count(x0, y0, x1, y1, kInk), c.filled * (horizontal ? 20 : 20));
        EXPECT_EQ(Count(x0, y0, x1, y1, kBack), (100 - c.filled) * 20);
        if (c.filled > 0 && c.filled < 100) {
            switch (c.style) {
            case 0: EXPECT_EQ(At(x0, y1), kInk); EXPECT_EQ(At(x0, y0), kBack); break;
            case 2: EXPECT_EQ(At(x0, y0), kInk); EXPECT_EQ(At(x0, y1), kBack); break;
            case 1: EXPECT_EQ(At(x0, y0), kInk); EXPECT_EQ(At(x1, y0), kBack); break;
            case 3: EXPECT_EQ(At(x1, y0), kInk); EXPECT_EQ(At(x0, y0), kBack); break;
            }
        }
    }
    // A transparent bar leaves the picture where it is empty.
    Element(4, kChannel, 0x80, 100, 50, 20, 100);
    SetChannel(kChannel, 50.0f, 0);
    Draw(0, false);
    EXPECT_TRUE(ShowsPicture(127, 59, 146, 59 + 74));
    // An empty scale draws an empty bar, never a division by nothing.
    g_inputConfigs[1].rangeLow = g_inputConfigs[1].rangeHigh = 20.0f;
    Element(4, kChannel, 0, 100, 50, 20, 100);
    Draw(0, false);
    EXPECT_EQ(CMnemoBar::FilledLength(20.0, 20.0f, 20.0f, 100, false), 0);
    EXPECT_EQ(CMnemoBar::FilledLength(30.0, 20.0f, 20.0f, 100, false), 100);
    EXPECT_EQ(CMnemoBar::FilledLength(std::nan(""), 0.0f, 100.0f, 100, false), 0);
}

TEST_F(MnemoElementsTest, AnAlarmBarFlashesUntilSilencedAndALoopBarShowsItsActuator) {
    Element(4, kFlow, 0x04, 100, 50, 20, 100);  // alarm colours
    SetChannel(kFlow, 95.0f, kOuterHigh);
    g_mnemoBlinkPhase = 40;
    Draw(0, false);
    EXPECT_EQ(At(127, 59 + 99), kInk);
    g_mnemoBlinkPhase = 60;
    Draw(0, false);
    EXPECT_EQ(At(127, 59 + 99), PaletteColour(kColourRed));
    Channel(kFlow).SetStatusBits(kStatusSilenced);
    g_mnemoBlinkPhase = 40;
    Draw(0, false);
    EXPECT_EQ(At(127, 59 + 99), PaletteColour(kColourRed));

    // Objects 340-347 are the loops' actuators on 0-100.
    GetLoop(kLoop)->SetOutput(30.0f);
    Element(4, static_cast<uint16_t>(kFlatFirstOutput + kLoop), 0, 100, 50, 20, 100);
    Draw(0, false);
    EXPECT_EQ(Count(127, 59, 146, 158, kInk), 30 * 20);
}

// ---------------------------------------------------------------------------
// Gauges

TEST_F(MnemoElementsTest, AGaugeNeedlePointsAtItsPositionAndIsErasedWhenItMoves) {
    Element(5, kFlow, 0, 100, 50, 100, 100);
    g_mnemoGauge.Bind(&record_, 0);
    EXPECT_EQ(g_mnemoGauge.GetRadius(), 47);
    const int cx = 127 + 50, cy = 59 + 19 + 47;
    EXPECT_EQ(g_mnemoGauge.GetCentreX(), cx);
    EXPECT_EQ(g_mnemoGauge.GetCentreY(), cy);

    SetChannel(kFlow, 50.0f, 0);
    Draw(0, true);
    // p = 50: straight up from the centre.
    const int n = g_mnemoGauge.GetNeedleRadius();
    for (int r = 0; r <= n; ++r) EXPECT_EQ(At(cx, cy - r), kInk) << r;
    int x = 0, y = 0;
    CMnemoGauge::GaugeNeedlePoint(0, n, cx, cy, x, y);
    EXPECT_LT(x, cx);
    EXPECT_GT(y, cy);  // 0 % at the lower left

    // Moved to 100 %: the old needle is gone.
    SetChannel(kFlow, 100.0f, 0);
    Draw(0, false);
    EXPECT_EQ(At(cx, cy - n / 2), kBack);
    CMnemoGauge::GaugeNeedlePoint(100, n, cx, cy, x, y);
    EXPECT_EQ(At(x, y), kInk);
    // A fault takes the needle away.
    Channel(kFlow).SetStatusBits(kStatusSensorFault);
    Draw(0, false);
    EXPECT_EQ(At(x, y), kBack);
    EXPECT_EQ(GetStateCacheByte(false, 0), 255);

    struct Case {
        double value;
        float low, high;
        bool shown;
        int position;
    };
    const Case cases[] = {
        {50.0, 0.0f, 100.0f, true, 50}, {-10.0, 0.0f, 100.0f, true, 0}, {150.0, 0.0f, 100.0f, true, 100},
        {33.9, 0.0f, 100.0f, true, 33}, {50.0, 0.0f, 100.0f, false, 255}, {5.0, 5.0f, 5.0f, true, 255},
        {5.0, 9.0f, 1.0f, true, 255},  {1e300, 0.0f, 100.0f, true, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMnemoGauge::NeedlePosition(c.value, c.low, c.high, c.shown), c.position) << c.value;
    }
}

// ---------------------------------------------------------------------------
// Streams

TEST_F(MnemoElementsTest, AnIdleStreamMovesOnePixelPerRedrawAndAnActiveOneIsSolid) {
    Element(6, kPump, 1, 100, 50, 27, 3);  // horizontal, to the right
    SetChannel(kPump, 0.0f, 0);
    auto row = [] {
        std::string s;
        for (int x = 127; x < 127 + 27; ++x) s += At(x, 60) == kInk ? '#' : (At(x, 60) == kBack ? '.' : '?');
        return s;
    };
    Draw(0, false);
    const std::string first = row();
    EXPECT_EQ(GetStateCacheByte(false, 0), 2);
    EXPECT_EQ(first, ".######...######...######..");  // phase 10 - 2 = 8: a gap first
    Draw(0, false);
    EXPECT_EQ(row(), "..######...######...######.");
    EXPECT_EQ(row().substr(1), first.substr(0, 26));  // one pixel on
    for (int i = 0; i < 8; ++i) Draw(0, false);
    EXPECT_EQ(GetStateCacheByte(false, 0), 2);  // round the phases 2-10
    EXPECT_EQ(row(), first);

    Channel(kPump).SetStatusFlags(kAlarm);
    Draw(0, false);
    EXPECT_EQ(row(), std::string(27, '#'));
    // Swapped (style bit 2): solid while idle.
    record_.style |= 4;
    Draw(0, false);
    EXPECT_NE(row(), std::string(27, '#'));

    // Faulty: it blinks solid and off.
    record_.style = 1;
    Channel(kPump).SetStatusFlags(kStatusSensorFault);
    g_mnemoBlinkPhase = 20;
    Draw(0, false);
    EXPECT_EQ(row(), std::string(27, '#'));
    g_mnemoBlinkPhase = 70;
    Draw(0, false);
    EXPECT_EQ(row(), std::string(27, '.'));
}

// ---------------------------------------------------------------------------
// Trends

TEST_F(MnemoElementsTest, ATrendHasItsGridScaleLabelsAndPenLine) {
    // Pen 0 "Расход 1", 200 samples at 0.5 s.
    MnemoElementConfig& e = g_mnemoSchemes[0].elements[0];
    std::memset(g_mnemoSchemes, 0, sizeof g_mnemoSchemes);
    e.type = 7;
    e.object = kFlow + 1;
    e.style = 0;
    e.width = 200;
    e.height = 150;
    e.foreground = kInk;
    e.background = kBack;
    AllocateMnemoTrends();
    MnemoTrendBuffer& pen = g_mnemoTrendBuffers[0];
    ASSERT_TRUE(pen.inUse);
    StorePlantValue(CChannelRef::FromFlatIndex(kFlow), 50.0f);
    Channel(kFlow).SetStatusFlags(0);
    for (int i = 0; i < 10; ++i) pen.PushSample();

    record_ = e;
    record_.x = 100;
    record_.y = 50;
    Draw(0, true);
    const int x0 = 127, y0 = 59, plot = 148;
    EXPECT_EQ(CMnemoTrend::GetDivisions(150), 4);
    // Labels 100 %, 50 %, 0 % at the left; rows y0 + 2, y0 + 1 + 2 x 37 - 8.
    EXPECT_EQ(screen::ReadText(x0 + 1, y0 + 2, 4, 0), "100%");
    EXPECT_EQ(screen::ReadText(x0 + 1, y0 + 1 + 74 - 8, 3, 0), "50%");
    EXPECT_EQ(screen::ReadText(x0 + 1, y0 + 1 + 148 - 8, 3, 0), "00%");
    // The frame and a dotted grid line.
    EXPECT_EQ(At(x0, y0), kInk);
    EXPECT_EQ(At(x0 + 199, y0 + plot + 1), kInk);
    EXPECT_EQ(At(x0 + 49, y0 + 1 + 37), PaletteColour(kColourGrey));
    // The line: 10 samples at half the scale, the newest at the right.
    const int y = y0 + plot - static_cast<int>(2047 / 4095.0 * (plot - 1) + 0.5);
    EXPECT_EQ(At(x0 + 198, y), PaletteColour(kColourBlack));
    EXPECT_EQ(At(x0 + 190, y), PaletteColour(kColourBlack));
    EXPECT_EQ(At(x0 + 185, y), kBack);  // a gap: no value there yet

    // Nothing new and not due: not drawn again; a new sample redraws it.
    Paper();
    Draw(0, false);
    EXPECT_EQ(At(x0, y0), kPaper);
    pen.PushSample();
    Draw(0, false);
    EXPECT_EQ(At(x0, y0), kInk);
}

TEST_F(MnemoElementsTest, ASmallTrendStaysInsideItsRectangle) {
    // Two-state lanes of pens 2 and 3 would lie above a plot this low.
    std::memset(g_mnemoSchemes, 0, sizeof g_mnemoSchemes);
    MnemoElementConfig& e = g_mnemoSchemes[0].elements[0];
    e.type = 7;
    e.object = kPump + 1;
    const uint16_t pens[3] = {kPump + 1, kFlatFirstOutput + kHandOutput + 1, kFlow + 1};
    std::memcpy(e.text, pens, sizeof pens);
    e.style = 0x10;  // legend
    e.width = 80;
    e.height = 20;
    e.foreground = kInk;
    e.background = kBack;
    AllocateMnemoTrends();
    for (MnemoTrendBuffer& b : g_mnemoTrendBuffers) {
        if (b.inUse) b.PushSample();
    }
    record_ = e;
    record_.x = 10;
    record_.y = 0;
    Draw(0, true);
    // Nothing outside (37, 9) - (116, 28).
    int outside = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if ((x < 37 || x > 116 || y < 9 || y > 28) && At(x, y) != kPaper) ++outside;
    EXPECT_EQ(outside, 0);
}

// ---------------------------------------------------------------------------
// Loop faces

TEST_F(MnemoElementsTest, ALoopFaceShowsItsModeAndValue) {
    CBaseControl& loop = *GetLoop(kLoop);
    ASSERT_TRUE(loop.IsConfigured());
    ASSERT_EQ(loop.GetMode(), kLoopManual);
    Element(8, kLoop, 1, 100, 50, 0, 0);  // font 1: 65 x 20
    g_mnemoControl.Bind(&record_, 0);
    EXPECT_EQ(g_mnemoControl.GetWidth(), 65);
    EXPECT_EQ(g_mnemoControl.GetHeight(), 20);
    const uint16_t manual = PaletteColour(20);
    const int fx = 130, fy = 62, fw = 58;

    // Manual, 5.0: four cells, the first cleared, the value in three.
    loop.SetOutput(5.0f);
    Draw();
    EXPECT_TRUE(GlyphAt(fx + 1, fy + 1, 1, 0x50, manual));
    const int vx = fx + fw - 8 * 5;
    EXPECT_EQ(Count(vx, fy + 1, vx + 7, fy + 12, manual), 0);
    EXPECT_EQ(screen::ReadNumberInk(vx + 8, fy + 1, 8 * 4, 1, manual), "5.0");
    // 50.0: all four.
    loop.SetOutput(50.0f);
    Draw(0, false);
    EXPECT_EQ(screen::ReadNumberInk(vx, fy + 1, 8 * 5, 1, manual), "50.0");

    // Automatic: the setpoint in five cells, in the Automatic colour.
    // Automatic needs a process value.
    StorePlantValue(CChannelRef::FromFlatIndex(16), 40.0f);
    Passes(2);
    loop.SetLocalSetpoint(42.0f);
    loop.SetMode(kLoopAutomatic, 0);
    ASSERT_EQ(loop.GetMode(), kLoopAutomatic);
    Draw(0, false);
    const uint16_t automatic = PaletteColour(18);
    EXPECT_TRUE(GlyphAt(fx + 1, fy + 1, 1, 0x41, automatic));
    EXPECT_EQ(screen::ReadNumberInk(fx + fw - 8 * 6, fy + 1, 8 * 6, 1, automatic), "42.00");

    // Worked: white on the mode colour.
    Draw(0, true, kMnemoWorked);
    EXPECT_GT(Count(fx + fw - 8 * 6, fy + 1, fx + fw, fy + 12, PaletteColour(kColourWhite)), 10);
    EXPECT_EQ(At(fx + fw - 1, fy + 12), automatic);
    // A loop that is not configured draws nothing.
    Paper();
    Element(8, 7, 1, 100, 50, 0, 0);
    if (!GetLoop(7)->IsConfigured()) {
        Draw();
        EXPECT_EQ(Count(100, 40, 260, 100, kPaper), 161 * 61);
    }
}

TEST_F(MnemoElementsTest, ALoopFaceReadsTheRemoteSetpointWithoutTakingIt) {
    // Loop 4 on a remote setpoint from "Расход 1"; the pass takes 55.
    CBaseControl& loop = *GetLoop(kLoop);
    loop.GetConfig()->remoteSource = 0;
    ASSERT_TRUE(loop.CanUseRemoteSetpoint());
    StorePlantValue(CChannelRef::FromFlatIndex(16), 40.0f);
    StorePlantValue(CChannelRef::FromFlatIndex(kFlow), 55.0f);
    Passes(2);
    loop.SetLocalSetpoint(42.0f);
    loop.SetMode(kLoopCascade, 0);
    ASSERT_EQ(loop.GetMode(), kLoopRemote);
    Passes(1);
    ASSERT_FLOAT_EQ(loop.GetLocalSetpoint(), 55.0f);

    // The source moves on between passes: the face shows where it is, and
    // the loop's own setpoint is the scan's to take.
    StorePlantValue(CChannelRef::FromFlatIndex(kFlow), 65.0f);
    Element(8, kLoop, 1, 100, 50, 0, 0);
    Draw();
    const int fx = 130, fy = 62, fw = 58;
    EXPECT_EQ(screen::ReadNumberInk(fx + fw - 8 * 6, fy + 1, 8 * 6, 1, PaletteColour(17)), "65.00");
    EXPECT_FLOAT_EQ(loop.GetLocalSetpoint(), 55.0f);
}

TEST_F(MnemoElementsTest, FontsPastTheSixDrawAsFontZero) {
    Element(1, kFlow, 7, 100, 50, 5, 0);  // font 7
    SetChannel(kFlow, 12.5f, 0);
    g_mnemoValue.Bind(&record_, 0);
    EXPECT_EQ(g_mnemoValue.GetFont(), 0);
    EXPECT_EQ(g_mnemoValue.GetWidth(), 5 * 6 + 15);
    Draw();
    EXPECT_EQ(Number(131, 63, 36, 0), "12.50");
    Element(8, kLoop, 6, 100, 50, 0, 0);
    g_mnemoControl.Bind(&record_, 0);
    EXPECT_EQ(g_mnemoControl.GetHeight(), 8 + 8);
}

// ---------------------------------------------------------------------------
// Elements at the edges of the screen

// A record may place an element partly off the screen. What falls on the
// screen is then what the same element drawn inside the screen shows there,
// cut at the edge, and not one pixel changes anywhere else: the text printer
// must not carry the text on at the left edge some rows lower.
class MnemoEdgeTest : public MnemoElementsTest {
protected:
    using Frame = std::vector<uint16_t>;
    static constexpr int kInsideX = 200;
    static constexpr int kInsideY = 100;

    // The frame as a full scheme draw leaves it: the picture over the work
    // area, paper around it.
    static void Scheme() {
        Paper();
        for (int y = 0; y < kPictureHeight; ++y)
            std::memcpy(g_frameBuffer + (y + 9) * kScreenWidth + 27, g_mnemoPictures[0] + y * kPictureWidth,
                        kPictureWidth * sizeof(uint16_t));
    }
    static Frame Capture() { return Frame(std::begin(g_frameBuffer), std::end(g_frameBuffer)); }
    static uint64_t Hash(const Frame& frame) {
        uint64_t h = 14695981039346656037ull;
        for (uint16_t p : frame) h = (h ^ p) * 1099511628211ull;
        return h;
    }
    struct Pixel {
        int x, y;
        uint16_t value;
    };
    // The pixels an element drawn on the scheme changed.
    static std::vector<Pixel> Changed(const Frame& scheme, const Frame& drawn) {
        std::vector<Pixel> changed;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const size_t at = static_cast<size_t>(y) * kScreenWidth + x;
                if (drawn[at] != scheme[at]) changed.push_back({x, y, drawn[at]});
            }
        }
        return changed;
    }
    // The scheme with those pixels moved by (dx, dy); the ones moved off the
    // screen are gone.
    static Frame Moved(const Frame& scheme, const std::vector<Pixel>& changed, int dx, int dy) {
        Frame expected = scheme;
        for (const Pixel& p : changed) {
            const int x = p.x + dx, y = p.y + dy;
            if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
                expected[static_cast<size_t>(y) * kScreenWidth + x] = p.value;
        }
        return expected;
    }
    // The pixels that differ: how many, the first and their bounding box.
    static std::string Differences(const Frame& expected, const Frame& actual) {
        if (expected == actual) return "";
        int n = 0, x0 = kScreenWidth, y0 = kScreenHeight, x1 = -1, y1 = -1;
        std::string first;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const size_t at = static_cast<size_t>(y) * kScreenWidth + x;
                if (expected[at] == actual[at]) continue;
                if (n++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
        return std::to_string(n) + " pixels, first at " + first + ", within (" + std::to_string(x0) + ", " +
               std::to_string(y0) + ")-(" + std::to_string(x1) + ", " + std::to_string(y1) + ")";
    }
};

TEST_F(MnemoEdgeTest, AnElementPartlyOffTheScreenDrawsOnlyItsPartOnTheScreen) {
    struct Case {
        const char* name;
        uint8_t type;
        uint16_t object;
        uint8_t style;
        int w, h;
        const char* text;  // caption or character, up to 15 bytes
        // The state of the element's object.
        void (*prepare)(MnemoElementConfig&);
        // Columns, from the record's x, where texts of the element begin:
        // each is put on columns 634-639 (where the printer would wrap) and
        // run into them from 24 pixels before. 0 ends the list.
        int columns[4];
        // FNV-1a of the whole frame with the element inside the screen,
        // where cutting texts at the edge must change nothing: the frame
        // the printer drew while it wrapped them.
        uint64_t inside;
    };
    constexpr uint16_t kOutput = kFlatFirstOutput;
    const Case cases[] = {
        {"value, font 0, 11 cells", 1, kFlow, 0, 15, 0, nullptr,
         [](MnemoElementConfig&) { SetChannel(kFlow, 12.5f, 0); }, {31}, 0x918d8d57b2cd49f3ull},
        {"value, font 1", 1, kFlow, 1, 6, 0, nullptr,
         [](MnemoElementConfig&) { SetChannel(kFlow, -42.5f, 0); }, {31}, 0xc210aa18ab8ec6d5ull},
        {"value, font 2", 1, kFlow, 2, 5, 0, nullptr,
         [](MnemoElementConfig&) { SetChannel(kFlow, -42.5f, 0); }, {31}, 0xd90da682f5510490ull},
        {"value, font 3", 1, kFlow, 3, 5, 0, nullptr,
         [](MnemoElementConfig&) { SetChannel(kFlow, 42.5f, 0); }, {31}, 0xad4e97709c9c8887ull},
        {"value, font 4", 1, kFlow, 4, 4, 0, nullptr,
         [](MnemoElementConfig&) { SetChannel(kFlow, 42.5f, 0); }, {31}, 0x822a0bc3da05d99dull},
        {"value, font 5", 1, kFlow, 5, 6, 0, nullptr,
         [](MnemoElementConfig&) { SetChannel(kFlow, 42.5f, 0); }, {31}, 0x50b35bc2838c87ecull},
        {"value, transparent", 1, kFlow, 0x81, 6, 0, nullptr,
         [](MnemoElementConfig&) { SetChannel(kFlow, 42.5f, 0); }, {31}, 0x9c11b6f7a2e9b6a2ull},
        {"value, in alarm", 1, kFlow, 1, 6, 0, nullptr,
         [](MnemoElementConfig&) { SetChannel(kFlow, 95.0f, kOuterHigh | kStatusSilenced); }, {31},
         0x2dae414b7a37ac5bull},
        {"value, dashes", 1, kFlow, 1, 6, 0, nullptr,
         [](MnemoElementConfig&) { SetChannel(kFlow, 0.0f, kStatusNotInUse); }, {31}, 0x1f83894c3fdf9985ull},
        {"value, stars", 1, kFlow, 0, 8, 0, nullptr,
         [](MnemoElementConfig&) { SetChannel(kFlow, 0.0f, kStatusSensorFault); }, {31}, 0x83d7c4b6eaf0a4bdull},
        {"value of a loop", 1, kFlatFirstLoop + kLoop, 1, 6, 0, nullptr,
         [](MnemoElementConfig&) { GetLoop(kLoop)->SetOutput(37.5f); }, {31}, 0x239926798883c14full},
        {"output state", 1, kOutput + kHandOutput, 0, 0, 0, nullptr,
         [](MnemoElementConfig&) { SetOutput(kHandOutput, true); }, {32}, 0xa204f46d3818cb16ull},
        {"output not in use", 1, kOutput + kHandOutput, 0, 0, 0, nullptr,
         [](MnemoElementConfig&) { g_outputConfigs[kHandOutput].options = 0; }, {37}, 0x74527aaf7dfe49f4ull},
        {"two-state with alarm marks", 1, kPump, 0, 0, 0, nullptr,
         [](MnemoElementConfig&) { SetChannel(kPump, 0.0f, kOuterHigh | kStatusSilenced); }, {31, 100},
         0xe5d484e0627551d4ull},
        {"acknowledge key", 1, kPump, 0, 0, 0, nullptr,
         [](MnemoElementConfig&) {
             GetDiscreteConfig(CChannelRef::FromFlatIndex(kPump))->mode |= 4;
             SetChannel(kPump, 0.0f, kAlarm);
         },
         {100}, 0x147bc1db0c8bba86ull},
        {"channel lamp", 2, kFlow, 0, 20, 20, "F",
         [](MnemoElementConfig&) { SetChannel(kFlow, 50.0f, 0); }, {32}, 0x08774c6997cbb43bull},
        {"output lamp", 2, kOutput + kSignal, 0x04, 40, 40, "A",
         [](MnemoElementConfig&) { SetOutput(kSignal, true); }, {40, 50}, 0xd8abff4fc873d690ull},
        {"valve", 2, kOutput + kBlocking, 0x20, 30, 40, "K",
         [](MnemoElementConfig&) { SetOutput(kBlocking, true); }, {35}, 0x7aafa2f02f951492ull},
        {"panel", 3, kFlow, 0x03, 56, 20, "CAPTION",
         [](MnemoElementConfig&) { SetChannel(kFlow, 50.0f, 0); }, {27}, 0x060e555bd637d765ull},
        {"wide transparent panel", 3, kFlow, 0x82, 200, 30, "ABCDEFGHIJKLMNO",
         [](MnemoElementConfig&) { SetChannel(kFlow, 50.0f, 0); }, {82}, 0xe426a81ea37e72e6ull},
        {"trend with a legend", 7, kFlow + 1, 0x10, 200, 150, nullptr,
         [](MnemoElementConfig& r) {
             const uint16_t pens[3] = {kPump + 1, kOutput + kHandOutput + 1, kFlow + 1};
             std::memcpy(r.text, pens, sizeof pens);
             StorePlantValue(CChannelRef::FromFlatIndex(kFlow), 50.0f);
             std::memset(g_mnemoSchemes, 0, sizeof g_mnemoSchemes);
             g_mnemoSchemes[0].elements[0] = r;
             AllocateMnemoTrends();
             for (MnemoTrendBuffer& b : g_mnemoTrendBuffers) {
                 for (int i = 0; b.inUse && i < 10; ++i) b.PushSample();
             }
         },
         {28, 91, 178, 195}, 0xb73d064354afd913ull},
        {"loop face, font 1", 8, kLoop, 1, 0, 0, nullptr,
         [](MnemoElementConfig&) { GetLoop(kLoop)->SetOutput(50.0f); }, {31, 48}, 0xd781cb4deea8dc9full},
        {"loop face of a step controller", 8, kStepLoop, 1, 0, 0, nullptr,
         [](MnemoElementConfig&) { GetLoop(kStepLoop)->SetOutput(50.0f); }, {31, 40, 48},
         0x70ba895043f36387ull},
        {"loop face, font 3", 8, kLoop, 3, 0, 0, nullptr,
         [](MnemoElementConfig&) { GetLoop(kLoop)->SetOutput(50.0f); }, {31, 56}, 0x466290c5a7103dfcull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto place = [&](int x, int y) {
            Scheme();
            MnemoElementConfig& r = Element(c.type, c.object, c.style, x, y, c.w, c.h);
            if (c.text != nullptr) std::memcpy(r.text, c.text, std::min(std::strlen(c.text) + 1, sizeof r.text));
            c.prepare(r);
            Draw();
        };
        Scheme();
        const Frame scheme = Capture();
        place(kInsideX, kInsideY);
        const Frame inside = Capture();
        const std::vector<Pixel> changed = Changed(scheme, inside);
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(Hash(inside), c.inside) << "the inside element draws as before";

        std::vector<std::pair<int, int>> placements;
        for (int column : c.columns) {
            if (column == 0) break;
            for (int k = 0; k < 6; ++k) placements.emplace_back(634 - column + k, kInsideY);
            placements.emplace_back(610 - column, kInsideY);
        }
        for (int y : {460, 466, 470}) placements.emplace_back(kInsideX, y);
        placements.emplace_back(std::min(636 - c.columns[0], kPictureWidth - 1), 460);
        for (const auto& [x, y] : placements) {
            place(x, y);
            EXPECT_EQ(Differences(Moved(scheme, changed, x - kInsideX, y - kInsideY), Capture()), "")
                << "at (" << x << ", " << y << ")";
        }
    }
}

}  // namespace
