// The mimic screen: the pictures from the EEPROM's picture store, the
// built-in schemes on the running display, and the operator's keys on the
// operable elements: a hand-switched output, a settable calculated channel
// and a loop face.
#include "views/mimic_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/eeprom.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/outputs.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "tests/support/display_fixture.h"
#include "tests/support/palette_png.h"
#include "tests/support/screen_reader.h"
#include "views/mimic_elements.h"
#include "views/screen_helpers.h"

namespace {

constexpr uint16_t kPaper = 0x1234;

// ---------------------------------------------------------------------------
// The picture store

class MnemoPicturesTest : public DemoDeviceTest {
protected:
    // A one-colour picture of the given size, padded to exactly bytes.
    static std::vector<uint8_t> Picture(uint8_t red, size_t bytes) {
        PalettePng png = MakePicture(kPictureWidth, kPictureHeight, 8, 1, [](uint32_t, uint32_t) { return 0; });
        png.palette[0] = {red, 0, 0};
        std::vector<uint8_t> stream = BuildPng(png);
        EXPECT_LE(stream.size(), bytes);
        stream.resize(bytes, 0xAA);  // after IEND: never read
        return stream;
    }
    static uint16_t Red(uint8_t red) { return static_cast<uint16_t>(red >> 3); }
    // Sizes, then the streams back to back.
    static void PutStore(const std::vector<int32_t>& sizes, const std::vector<std::vector<uint8_t>>& streams) {
        std::memset(g_eepromMemory + kPictureStoreAddress, 0, kEepromSize - kPictureStoreAddress);
        for (size_t k = 0; k < sizes.size(); ++k)
            std::memcpy(g_eepromMemory + kPictureSizeTableAddress + 4 * k, &sizes[k], 4);
        uint32_t at = kPictureStreamsAddress;
        for (const auto& s : streams) {
            std::memcpy(g_eepromMemory + at, s.data(), s.size());
            at += static_cast<uint32_t>(s.size());
        }
    }
    static void SetSchemes(int count) {
        g_commonConfig.SetMnemoSchemeCount(static_cast<uint8_t>(count));
        for (int s = 0; s < kMnemoPictureCount; ++s) g_mnemoSchemes[s].background = static_cast<uint16_t>(0x0100 + s);
    }
};

TEST_F(MnemoPicturesTest, StreamsFollowEachOtherAndASchemeWithoutOneKeepsItsBackground) {
    PutStore({5000, 0, 7000}, {Picture(0x80, 5000), Picture(0xF8, 7000)});
    SetSchemes(3);
    LoadMnemoPictures();
    EXPECT_EQ(GetMnemoSchemeCount(), 3);
    EXPECT_EQ(g_pictureSizes[0], 5000);
    EXPECT_EQ(g_pictureSizes[2], 7000);
    auto all = [](int s, uint16_t value) {
        return std::all_of(std::begin(g_mnemoPictures[s]), std::end(g_mnemoPictures[s]),
                           [value](uint16_t p) { return p == value; });
    };
    EXPECT_TRUE(all(0, Red(0x80)));   // from 0x20020
    EXPECT_TRUE(all(1, 0x0101));      // no picture
    EXPECT_TRUE(all(2, Red(0xF8)));   // from 0x20020 + 5000
    EXPECT_TRUE(all(3, 0x0103));      // past the count: its background
}

TEST_F(MnemoPicturesTest, AStreamTooBigOrPastTheEepromEndsTheSchemes) {
    struct Case {
        const char* name;
        std::vector<int32_t> sizes;
        int count;
    };
    const Case cases[] = {
        {"40,000 bytes", {3000, 40000, 3000, 3000}, 1},
        {"32,768 bytes", {32768, 3000}, 0},
        {"negative", {3000, 3000, -1, 3000}, 2},
        {"past the EEPROM's end", {3000, 32767, 32767, 32767, 32767, 32767, 32767, 32767}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutStore(c.sizes, {Picture(0x40, 3000), Picture(0x48, 3000)});
        SetSchemes(static_cast<int>(c.sizes.size()));
        LoadMnemoPictures();
        EXPECT_EQ(g_commonConfig.GetMnemoSchemeCount(), c.count);
        if (c.count >= 1) {
            EXPECT_EQ(g_mnemoPictures[0][0], Red(0x40));
        }
    }
}

TEST_F(MnemoPicturesTest, TheBuiltInImageCarriesTheDemoPictures) {
    // As the device started: two pictures decoded, the third scheme plain.
    ASSERT_EQ(GetMnemoSchemeCount(), 3);
    EXPECT_GT(g_pictureSizes[0], 0);
    EXPECT_GT(g_pictureSizes[1], 0);
    EXPECT_EQ(g_pictureSizes[2], 0);
    for (int s = 0; s < 2; ++s) {
        const uint16_t first = g_mnemoPictures[s][0];
        const auto differing = std::count_if(std::begin(g_mnemoPictures[s]), std::end(g_mnemoPictures[s]),
                                             [first](uint16_t p) { return p != first; });
        EXPECT_GT(differing, 10000) << s;
    }
    const uint16_t plain = g_mnemoSchemes[2].background;
    EXPECT_TRUE(std::all_of(std::begin(g_mnemoPictures[2]), std::end(g_mnemoPictures[2]),
                            [plain](uint16_t p) { return p == plain; }));
}

TEST_F(MnemoPicturesTest, HundredElementSchemesTakeTheirSecondHalfFromSchemePlusFour) {
    g_commonConfig.modeFlags |= 0x40;
    EXPECT_EQ(GetMnemoElementCount(), 100);
    EXPECT_EQ(GetMnemoElementRecord(1, 60), &g_mnemoSchemes[5].elements[10]);
    EXPECT_EQ(GetMnemoElementRecord(3, 99), &g_mnemoSchemes[7].elements[49]);
    // Schemes 4-7 have no second half to read.
    EXPECT_EQ(GetMnemoElementRecord(4, 50), nullptr);
    EXPECT_EQ(GetMnemoElementRecord(1, 100), nullptr);
    g_commonConfig.modeFlags &= static_cast<uint8_t>(~0x40);
    EXPECT_EQ(GetMnemoElementRecord(1, 60), nullptr);
    EXPECT_EQ(GetMnemoElementRecord(8, 0), nullptr);
}

// ---------------------------------------------------------------------------
// The screen on the running display

constexpr int kPumpElement = 9;      // output 16 on scheme 1
constexpr int kLoopElement = 13;     // loop 4's face
constexpr int kSetpointElement = 15; // P3
constexpr int kHandOutput = 16;
constexpr int kP3 = 190;

class MnemoScreenTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        // Values for every input, as the generators would give them.
        for (int channel : {0, 1, 2, 16, 17, 18}) StorePlantValue(CChannelRef::FromFlatIndex(channel), 40.0f);
        Passes(2);
        DrawNow();
    }
    static CMnemoMode& Mnemo() {
        CShowMode* m = g_displayManager.GetCurrentMode();
        EXPECT_EQ(m->GetModeId(), kModeMnemo);
        return static_cast<CMnemoMode&>(*m);
    }
    static std::string Header() { return ReadTrimmed(28, 1, 25); }
    static double ValueOf(int channel) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(channel);
        return GetInputObject(ref)->GetValue(ref);
    }
    static void RedrawAll() { g_displayManager.RedrawMode(true, true); }
    // Selects operable entry k with the arrow keys.
    void SelectEntry(int k) {
        while (Mnemo().GetSelection() != k) Press(kKeyDown);
    }
};

TEST_F(MnemoScreenTest, TheDeviceStartsOnTheFirstSchemeWithItsPicture) {
    EXPECT_EQ(Mnemo().GetIndex(), 0);
    EXPECT_EQ(Header(), Shown("Нагреватель"));
    EXPECT_EQ(Mnemo().GetNumber(), 1);
    // Picture pixels where no element stands.
    for (int y : {0, 100, 470})
        for (int x : {0, 200, 612}) EXPECT_EQ(screen::PixelAt(x + 27, y + 9), g_mnemoPictures[0][y * kPictureWidth + x]);
    // The operable elements in index order, the first selected.
    EXPECT_EQ(Mnemo().GetOperableCount(), 3);
    EXPECT_EQ(Mnemo().GetOperableElement(0), kPumpElement);
    EXPECT_EQ(Mnemo().GetOperableElement(1), kLoopElement);
    EXPECT_EQ(Mnemo().GetOperableElement(2), kSetpointElement);
    EXPECT_EQ(Mnemo().GetSelectedElement(), kPumpElement);
    EXPECT_EQ(Mnemo().GetSoftKeyLabel(6), GetAdjustLabel());
    EXPECT_EQ(Mnemo().GetSoftKeyLabel(4) != nullptr, true);
}

TEST_F(MnemoScreenTest, SoftKeysPageTheSchemesAndGoOnToTheNextKind) {
    Press(kKeySoft3);
    EXPECT_EQ(Mnemo().GetIndex(), 1);
    EXPECT_EQ(Header(), Shown("Котельная"));
    Press(kKeySoft2);
    Press(kKeySoft2);
    EXPECT_EQ(Mnemo().GetIndex(), 2);  // wrapped
    EXPECT_EQ(Header(), Shown("Регуляторы"));
    const uint16_t plain = g_mnemoSchemes[2].background;
    EXPECT_EQ(screen::PixelAt(300, 300), plain);

    g_commonConfig.SetMnemoSchemeCount(1);
    Mnemo().Validate();
    EXPECT_EQ(Mnemo().GetSoftKeyLabel(4), nullptr);
    EXPECT_EQ(Mnemo().GetSoftKeyLabel(5), nullptr);

    // Key 9: the next kind of screen, the trends.
    Press(kKeySoft1);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeTrend);
}

TEST_F(MnemoScreenTest, TheMenuListsTheSchemesByName) {
    // MENU while browsing: the main menu; its first entry lists the schemes.
    PressAll({kKeyMenu, kKeyEnter});
    ASSERT_EQ(g_displayManager.GetPopupFlags(), kPopupMenu | kPopupSubMenu);
    const CSubMenu& sub = g_displayManager.GetSubMenu();
    auto row = [&](int r) {
        std::string text = MenuRowText(sub.GetX(), sub.GetY(), r, 19);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    };
    EXPECT_EQ(row(1), Shown("Нагреватель"));
    EXPECT_EQ(row(2), Shown("Котельная"));
    EXPECT_EQ(row(3), Shown("Регуляторы"));
    PressAll({kKeyDown, kKeyEnter});
    EXPECT_EQ(g_displayManager.GetPopupFlags(), 0);
    EXPECT_EQ(Mnemo().GetIndex(), 1);
    EXPECT_EQ(Header(), Shown("Котельная"));
}

TEST_F(MnemoScreenTest, ADiscreteOutputIsSwitchedFromTheScheme) {
    COutput& pump = *GetOutput(kHandOutput);
    ASSERT_FALSE(pump.IsOn());
    // The arrows move round the operable elements.
    Press(kKeyUp);
    EXPECT_EQ(Mnemo().GetSelectedElement(), kSetpointElement);
    Press(kKeyRight);
    EXPECT_EQ(Mnemo().GetSelectedElement(), kPumpElement);

    Press(kKeyEnter);
    ASSERT_EQ(Mnemo().GetState(), CMnemoMode::kWorking);
    // Worked: white on navy.
    EXPECT_EQ(screen::PixelAt(522 + 30, 292 + 12), kMnemoNavy);
    EXPECT_NE(Mnemo().GetSoftKeyLabel(3), nullptr);  // switch on
    EXPECT_EQ(Mnemo().GetSoftKeyLabel(4), nullptr);
    Press(kKeySoft2);  // off while off: nothing
    Passes(1);
    EXPECT_FALSE(pump.IsOn());
    Press(kKeySoft1);
    Passes(1);
    EXPECT_TRUE(pump.IsOn());
    EXPECT_EQ(Mnemo().GetSoftKeyLabel(3), nullptr);
    EXPECT_NE(Mnemo().GetSoftKeyLabel(4), nullptr);  // switch off
    Press(kKeySoft1);  // on while on: nothing
    Passes(1);
    EXPECT_TRUE(pump.IsOn());
    Press(kKeySoft2);
    Passes(1);
    EXPECT_FALSE(pump.IsOn());

    // MENU ends the work without opening the menu.
    Press(kKeyMenu);
    EXPECT_EQ(Mnemo().GetState(), CMnemoMode::kBrowsing);
    EXPECT_EQ(g_displayManager.GetPopupFlags(), 0);
    EXPECT_EQ(screen::PixelAt(522 + 30, 292 + 12), 0xFFFF);
    Press(kKeyMenu);
    EXPECT_NE(g_displayManager.GetPopupFlags(), 0);
}

TEST_F(MnemoScreenTest, ASettableChannelIsSteppedAndTyped) {
    SelectEntry(2);
    ASSERT_EQ(Mnemo().GetSelectedElement(), kSetpointElement);
    const double start = ValueOf(kP3);
    Press(kKeyEnter);
    ASSERT_EQ(Mnemo().GetState(), CMnemoMode::kWorking);
    EXPECT_EQ(Mnemo().GetSoftKeyLabel(6), GetTypeValueLabel());
    EXPECT_EQ(Mnemo().GetSoftKeyLabel(3), nullptr);
    Press(kKeyUp);
    EXPECT_GT(ValueOf(kP3), start);
    Press(kKeyDown);
    Press(kKeyDown);
    EXPECT_LT(ValueOf(kP3), start);

    // From 37.5, the editor shows " 37.50".
    GetEvaluatorObject(kP3 - kFlatFirstCalculated)->SetValue(37.5, CChannelRef::FromFlatIndex(kP3));
    Press(kKeySoft4);
    ASSERT_EQ(Mnemo().GetState(), CMnemoMode::kTyping);
    // Below the field: x = 10 + 30, y = 410 + 20 + 12; as many cells as the
    // field shows and the sign cell.
    EXPECT_EQ(Mnemo().GetItemDesc().GetX(), 40);
    EXPECT_EQ(Mnemo().GetItemDesc().GetY(), 442);
    EXPECT_EQ(Mnemo().GetItemDesc().count, 6);
    for (int i = 3; i <= 5; ++i) EXPECT_NE(Mnemo().GetSoftKeyLabel(i), nullptr) << i;
    EXPECT_EQ(Mnemo().GetSoftKeyLabel(6), nullptr);

    // While the editor is open the scheme stands still.
    std::vector<uint16_t> before(g_frameBuffer, g_frameBuffer + kScreenPixels);
    Pass(10);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g_frameBuffer));

    // The cursor to the second cell, 1 and 2 from the digit table, done.
    PressAll({kKeySoft2, kKeyRight, kKeyEnter, kKeyRight, kKeyEnter});
    Press(kKeySoft3);
    EXPECT_EQ(Mnemo().GetState(), CMnemoMode::kBrowsing);
    EXPECT_NEAR(ValueOf(kP3), 12.5, 1e-4);
}

TEST_F(MnemoScreenTest, TheValueEditorKeepsToTheScreen) {
    struct Case {
        int x, y;
        int editorX, editorY;
    };
    // Near the right edge it opens at column 525; near the bottom, above
    // the element.
    const Case cases[] = {{560, 100, 525, 132}, {40, 440, 70, 415}, {500, 450, 525, 425}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        MnemoElementConfig& e = g_mnemoSchemes[0].elements[kSetpointElement];
        e.x = static_cast<int16_t>(c.x);
        e.y = static_cast<int16_t>(c.y);
        Mnemo().Reset(true);
        RedrawAll();
        SelectEntry(2);
        PressAll({kKeyEnter, kKeySoft4});
        ASSERT_EQ(Mnemo().GetState(), CMnemoMode::kTyping);
        EXPECT_EQ(Mnemo().GetItemDesc().GetX(), c.editorX);
        EXPECT_EQ(Mnemo().GetItemDesc().GetY(), c.editorY);
        Press(kKeyMenu);  // cancelled
        EXPECT_EQ(Mnemo().GetState(), CMnemoMode::kBrowsing);
    }
}

TEST_F(MnemoScreenTest, ALoopFaceChangesModeAndOpensTheRegulatorTrend) {
    // The loops scheme: loop 0's face is the first operable element.
    g_displayManager.ShowMnemo(2, 0, true, 255);
    DrawNow();
    ASSERT_EQ(Mnemo().GetSelectedElement(), 0);
    CBaseControl& loop = *GetLoop(0);
    ASSERT_EQ(loop.GetMode(), kLoopManual);
    Press(kKeyEnter);
    ASSERT_EQ(Mnemo().GetState(), CMnemoMode::kWorking);
    EXPECT_EQ(Mnemo().GetSoftKeyLabel(3), nullptr);  // already in Manual
    EXPECT_NE(Mnemo().GetSoftKeyLabel(4), nullptr);
    EXPECT_NE(Mnemo().GetSoftKeyLabel(6), nullptr);  // the trend
    // Manual: the arrows step the output.
    const float output = loop.GetOutputValue();
    Press(kKeyUp);
    EXPECT_GT(loop.GetOutputValue(), output);
    Press(kKeySoft2);
    EXPECT_EQ(loop.GetMode(), kLoopAutomatic);
    EXPECT_NE(Mnemo().GetSoftKeyLabel(3), nullptr);
    EXPECT_EQ(Mnemo().GetSoftKeyLabel(4), nullptr);
    // Automatic: the setpoint.
    const float setpoint = loop.GetLocalSetpoint();
    Press(kKeyUp);
    EXPECT_GT(loop.GetLocalSetpoint(), setpoint);
    Press(kKeySoft1);
    EXPECT_EQ(loop.GetMode(), kLoopManual);

    // Key 12 opens the loop's regulator trend, which comes back to the
    // scheme and its selection.
    Press(kKeyMenu);
    Press(kKeyDown);
    ASSERT_EQ(Mnemo().GetSelection(), 1);
    Press(kKeyEnter);
    Press(kKeySoft4);
    ASSERT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeLoopTrend);
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetIndex(), 2);
    Press(kKeySoft4);
    EXPECT_EQ(Mnemo().GetIndex(), 2);
    EXPECT_EQ(Mnemo().GetSelection(), 1);
    EXPECT_EQ(Mnemo().GetState(), CMnemoMode::kBrowsing);
}

TEST_F(MnemoScreenTest, HundredElementSchemesSelectThroughBothHalves) {
    std::memset(g_mnemoSchemes, 0, sizeof g_mnemoSchemes);
    g_commonConfig.modeFlags |= 0x40;
    g_commonConfig.SetMnemoSchemeCount(2);
    // Scheme 1: operable outputs at elements 5, 57 and 90 (records of
    // scheme 1 and scheme 5).
    g_outputConfigs[17].typeBits = OutputConfig::kDiscrete;
    auto put = [](MnemoElementConfig& e, int x) {
        e.type = 1;
        e.object = kFlatFirstOutput + 17;
        e.style = 0x08;
        e.x = static_cast<int16_t>(x);
        e.y = 10;
        e.background = 0xFFFF;
    };
    put(g_mnemoSchemes[1].elements[5], 10);
    put(g_mnemoSchemes[5].elements[7], 110);
    put(g_mnemoSchemes[5].elements[40], 210);
    g_displayManager.ShowMnemo(1, 0, true, 255);
    DrawNow();
    ASSERT_EQ(Mnemo().GetOperableCount(), 3);
    EXPECT_EQ(Mnemo().GetOperableElement(0), 5);
    EXPECT_EQ(Mnemo().GetOperableElement(1), 57);
    EXPECT_EQ(Mnemo().GetOperableElement(2), 90);
    Press(kKeyDown);
    EXPECT_EQ(Mnemo().GetSelectedElement(), 57);
}

TEST_F(MnemoScreenTest, APanelThatGoesIsErasedBeforeThePartialDraw) {
    // The HH caption over the tank: shown while "Расход 1" is on HH.
    const MnemoElementConfig& panel = g_mnemoSchemes[0].elements[11];
    ASSERT_EQ(panel.GetType(), kMnemoPanelType);
    const int x = panel.x + 27 + 1, y = panel.y + 9 + 1;
    CAbstractInput& flow = *GetInputObject(CChannelRef::FromFlatIndex(0));
    flow.SetStatusFlags(kStatusActive | kStatusOuter | kStatusHigh);
    Mnemo().Draw(false, false);
    const uint16_t background = panel.background;
    EXPECT_EQ(screen::PixelAt(x, y), background);
    flow.SetStatusFlags(0);
    Mnemo().Draw(false, false);
    EXPECT_EQ(screen::PixelAt(x, y), g_mnemoPictures[0][(y - 9) * kPictureWidth + x - 27]);
}

}  // namespace
