// The device state screen on the running display: the hardware table's
// rows by position state, the network nodes, the annunciator causes and
// the general conditions.
#include <gtest/gtest.h>

#include <string>

#include "core/annunciator.h"
#include "core/config_records.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "tests/support/display_fixture.h"
#include "tests/support/screen_reader.h"
#include "views/device_state_screen.h"

namespace {

// Y of a table row's text: rows are 13 pixels apart, so row 5 is at 53 + 13 * 5 = 118. The
// hardware rows on the left and the network nodes on the right share this grid.
int RowText(int row) { return 53 + 13 * row; }

// Turns the annunciator's own name for a bit from display character codes into UTF-8, the form
// ReadTrimmed returns. The 35 matches the width read from the cause rows.
std::string BitName(int bit) {
    const char* name = GetAnnunciatorBitName(bit);
    return DisplayToUtf8(reinterpret_cast<const uint8_t*>(name), 35);
}

class DeviceStateTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        Show();
    }
    // ShowState makes the screen current and DrawNow paints it. The cases read pixels, so data
    // changed after this shows only after another draw.
    void Show() {
        g_displayManager.ShowState();
        DrawNow();
    }
    // Whether some pixel of a font-0 cell row has the palette colour.
    static bool InkOf(int x, int y, int chars, unsigned colour) {
        // A cell is 6 by 8 pixels, so 3 characters scan 18 by 8. One matching pixel is enough and
        // the background counts too, so the colour asked for must differ from the row's background
        // to prove anything about the text.
        for (int yy = y; yy < y + 8; ++yy)
            for (int xx = x; xx < x + 6 * chars; ++xx)
                if (screen::PixelAt(xx, yy) == PaletteColour(colour)) return true;
        return false;
    }
};

TEST_F(DeviceStateTest, ShowsTheBuiltInHardwareAndNoKeysOfItsOwn) {
    EXPECT_EQ(g_displayManager.GetCurrentMode()->GetModeId(), kModeState);
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Состояние прибора"));
    EXPECT_EQ(Read(29, 11, 7), Shown("РК-100-"));
    // Board 0 holds current inputs (the universal board, code 20, shown as
    // 17: "U"), board 1 thermocouples (2).
    EXPECT_EQ(Read(35, RowText(0) + 1, 3), "BX1");
    EXPECT_EQ(Read(76, RowText(0) + 1, 2), "01");
    EXPECT_EQ(Read(107, RowText(0), 1), "U");
    EXPECT_EQ(ReadTrimmed(158, RowText(1), 20), Shown("термопары"));
    // I/O slot 1: a 10-relay module as configured.
    EXPECT_EQ(Read(112, RowText(5), 1), "2");
    // I/O slot s is on row 4 + s, which puts slot 1 on row 5.
    EXPECT_EQ(ReadTrimmed(158, RowText(5), 20), Shown("Мод. 10 реле"));
    EXPECT_EQ(ReadTrimmed(290, RowText(5), 9), Shown("Норма"));
    // Nothing answers on the network.
    EXPECT_EQ(ReadTrimmed(397, RowText(0), 30), Shown("узел не подключён"));
    // Node labels: single digits 1-7 (nothing after them), then 22-30, then i1-i8.
    const struct {
        int row;
        int chars;
        const char* text;
    } labels[] = {{0, 2, "1 "}, {6, 2, "7 "}, {7, 2, "22"}, {15, 2, "30"}, {16, 2, "i1"}, {23, 2, "i8"}};
    // The rows picked are the two ends of each run: 7 + 9 + 8 labels fill rows 0 to 23. Two
    // characters are read, so a stray second digit after 1 or 7 would fail.
    for (const auto& label : labels) EXPECT_EQ(Read(371, RowText(label.row) + 1, label.chars), label.text) << label.row;
    // Row backgrounds alternate.
    EXPECT_EQ(screen::PixelAt(346, 51), PaletteColour(kColourWorkArea));
    // The same spot one row further down: 51 + 13 = 64.
    EXPECT_EQ(screen::PixelAt(346, 64), PaletteColour(22));

    // Every key goes back to the manager: MENU opens the main menu.
    Press(kKeyMenu);
    EXPECT_NE(g_displayManager.GetPopupFlags() & kPopupMenu, 0);
}

// One pairing of the configured and the detected module type, with the state, text and ink it must
// give. Type 0 means no module on either side: 2 against 0 is missing, 0 against 6 is a module
// that was not configured, 2 against 3 is the wrong one.
struct SlotCase {
    const char* name;
    uint8_t configured;
    uint8_t detected;
    SlotState state;
    const char* text;
    unsigned colour;
};

class DeviceStateSlotTest : public DeviceStateTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(DeviceStateSlotTest, StateTextAndColourFollowDetectedAgainstConfigured) {
    const SlotCase& c = GetParam();
    constexpr int kSlot = 2;
    g_hardwareConfig.slotTypes[kSlot] = c.configured;
    // The configuration holds what should be fitted, the working copy what was found. GetSlotState
    // must give the new state before any draw; the picture needs the redraw below.
    g_hardwareWorkingCopy.slotTypes[kSlot] = c.detected;
    EXPECT_EQ(GetSlotState(kSlot), c.state);
    g_displayManager.RedrawMode(true, true);
    const int y = RowText(4 + kSlot);
    EXPECT_EQ(ReadTrimmed(290, y, 9), Shown(c.text));
    // Three characters are the length of the shortest text, "Нет".
    EXPECT_TRUE(InkOf(290, y, 3, c.colour));
}

INSTANTIATE_TEST_SUITE_P(States, DeviceStateSlotTest,
                         ::testing::Values(SlotCase{"Normal", 2, 2, kSlotNormal, "Норма", kColourBlack},
                                           SlotCase{"EmptyAsConfigured", 0, 0, kSlotEmpty, "Пусто", 17},
                                           SlotCase{"Missing", 2, 0, kSlotMissing, "Нет", kColourRed},
                                           SlotCase{"WrongModule", 2, 3, kSlotWrongModule, "Не тот", kColourRed},
                                           SlotCase{"NotConfigured", 0, 6, kSlotNotConfigured, "Лишний",
                                                    kColourRed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceStateTest, AnnunciatorCausesAreListedAndCounted) {
    EXPECT_EQ(Read(533, 374, 2), "00");
    EXPECT_TRUE(InkOf(533, 374, 2, kColourBlack));
    EXPECT_EQ(ReadTrimmed(377, 384, 20), "");

    g_annunciator.Raise(CAnnunciator::kModuleFault | CAnnunciator::kAccessCode | CAnnunciator::kArchiveFault, false);
    DrawNow();  // the partial draw every 500 ms keeps the list current
    EXPECT_EQ(Read(533, 374, 2), "03");
    EXPECT_TRUE(InkOf(533, 374, 2, kColourRed));
    EXPECT_NE(ReadTrimmed(377, 384, 20), "");
    // Bits 0, 3 and 5 take consecutive rows 10 pixels apart, with no gaps for the bits between
    // them that are not raised.
    EXPECT_EQ(ReadTrimmed(377, 396, 35), BitName(0));
    EXPECT_EQ(ReadTrimmed(377, 406, 35), BitName(3));
    EXPECT_EQ(ReadTrimmed(377, 416, 35), BitName(5));
    EXPECT_EQ(ReadTrimmed(377, 426, 35), "");

    // With one cause of three gone the third row must go blank, so a shorter list leaves no text
    // of the longer one behind.
    g_annunciator.Clear(CAnnunciator::kAccessCode);
    DrawNow();
    EXPECT_EQ(Read(533, 374, 2), "02");
    EXPECT_EQ(ReadTrimmed(377, 416, 35), "");
}

TEST_F(DeviceStateTest, GeneralConditionsStackFromTheTop) {
    // Both conditions are taken away first, so the blank row does not depend on the fixture's
    // state. The blocking line appears when bit 0x01 is clear, not when it is set.
    g_commonConfig.controlFlags = static_cast<uint8_t>(g_commonConfig.controlFlags | 0x01);  // blocking allowed
    ClearStatus(g_runStatus, kRunQuiet);
    DrawNow();
    EXPECT_EQ(ReadTrimmed(29, 396, 28), "");

    g_commonConfig.controlFlags = static_cast<uint8_t>(g_commonConfig.controlFlags & ~0x01);
    SetStatus(g_runStatus, kRunQuiet);
    DrawNow();
    EXPECT_EQ(ReadTrimmed(29, 396, 28), Shown("Блокировка запрещена"));
    EXPECT_EQ(ReadTrimmed(29, 406, 28), Shown("Звук отключён"));
    EXPECT_TRUE(InkOf(29, 396, 5, kColourBlue));

    // Blocking is still forbidden here, so it is the second row that has to be wiped.
    ClearStatus(g_runStatus, kRunQuiet);
    DrawNow();
    EXPECT_EQ(ReadTrimmed(29, 406, 28), "");
}

TEST_F(DeviceStateTest, HardwareBytesPastTheirTablesShowAsUnknown) {
    g_hardwareWorkingCopy.boardCodes[0] = 200;
    g_hardwareWorkingCopy.slotTypes[1] = 200;
    // Filling all the option bytes means it does not matter which of them rows 19 and 23 read.
    for (uint8_t& b : g_hardwareWorkingCopy.moduleOptions) b = 250;
    g_displayManager.RedrawMode(true, true);
    EXPECT_EQ(ReadTrimmed(158, RowText(0), 20), Shown("неизвестный тип"));
    // A code past its table gives "*" in the code column. Slot 1 on row 5 still keeps the "Мод."
    // prefix before the unknown text.
    EXPECT_EQ(Read(112, RowText(5), 1), "*");
    EXPECT_EQ(ReadTrimmed(158, RowText(5), 20), Shown("Мод. неизвестный тип"));
    EXPECT_EQ(Read(112, RowText(19), 1), "*");
    EXPECT_EQ(ReadTrimmed(158, RowText(23), 20), Shown("неизвестный тип"));
}

}  // namespace
