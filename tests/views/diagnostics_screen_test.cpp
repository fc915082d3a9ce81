// The diagnostics screen on the running display: the readings page of the
// built-in hardware, the flash dump rows and the keys that step through
// views, pages and parts.
#include <gtest/gtest.h>

#include <string>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/input_channels.h"
#include "display/display_manager.h"
#include "tests/support/display_fixture.h"
#include "tests/support/flash_store.h"
#include "tests/support/screen_reader.h"
#include "views/diagnostics_screen.h"

namespace {

class DiagnosticsTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        g_displayManager.SwitchMode(kModeDebug, false, 0, 0);
        DrawNow();
    }
    static CShowMode& Debug() { return *g_displayManager.GetCurrentMode(); }
    int Key(int key) { return Debug().OnKey(key); }
};

TEST_F(DiagnosticsTest, ReadingsShowTheHardwareCodesAndTheChannelsOfTheFittedBoards) {
    ASSERT_EQ(Debug().GetModeId(), kModeDebug);
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Диагностика"));
    // Version, boards 20, 2 and 0, I/O slots 0, 2, 2 and 4, the second flash family.
    EXPECT_EQ(ReadTrimmed(27, 19, 40), "01.72.00-20-02-00.00-02-02-04W");
    StoreSimulatedValue(CChannelRef(0, 0), 42.5f);
    StoreSimulatedValue(CChannelRef(1, 3), 23.75f);
    DrawNow();
    EXPECT_EQ(screen::ReadNumber(27, 29, 42, 0), "42.500");
    EXPECT_EQ(screen::ReadNumber(27 + 110, 29 + 30, 42, 0), "23.750");
    // Board 2 is empty and no I/O slot holds a current-input board.
    EXPECT_EQ(ReadTrimmed(27 + 220, 29, 14), "");
    // Reference temperatures of the modules of groups 0 and 1.
    EXPECT_EQ(screen::ReadNumber(27, 114, 60, 0), "1.000000");
    EXPECT_EQ(screen::ReadNumber(27 + 100, 114, 60, 0), "2.000000");

    // ENTER shows module groups 4-6: none is fitted, only the version line stays.
    EXPECT_EQ(Key(kKeyEnter), kKeyUsed);
    EXPECT_EQ(g_debugModuleGroups, 1);
    EXPECT_EQ(ReadTrimmed(27, 29, 40), "");
    EXPECT_EQ(ReadTrimmed(27, 114, 40), "");
    EXPECT_EQ(ReadTrimmed(27, 19, 40), "01.72.00-20-02-00.00-02-02-04W");
}

TEST_F(DiagnosticsTest, KeysStepViewsPagesAndPartsWithWrap) {
    for (int view : {1, 2, 3, 0}) {
        EXPECT_EQ(Key(kKeySoft1), kKeyUsed);
        EXPECT_EQ(Debug().GetIndex(), view);
    }
    Key(kKeySoft1);
    EXPECT_EQ(Key(kKeyLeft), kKeyUsed);
    EXPECT_EQ(g_debugPage, 4095);
    EXPECT_EQ(ReadTrimmed(27, 19, 4), "0FFF");
    Key(kKeyRight);
    EXPECT_EQ(g_debugPage, 0);
    for (int i = 0; i < 5; ++i) Key(kKeyRight);
    Key(kKeySoft2);
    EXPECT_EQ(g_debugPage, 25);
    g_debugPage = 4080;
    Key(kKeySoft2);
    EXPECT_EQ(g_debugPage, 0);
    g_debugPage = 17;
    Key(kKeySoft3);
    EXPECT_EQ(g_debugPage, 0);

    Key(kKeyUp);
    EXPECT_EQ(g_debugPart, 3);
    Key(kKeyDown);
    EXPECT_EQ(g_debugPart, 4);
    Key(kKeyDown);
    EXPECT_EQ(g_debugPart, 0);
    Key(kKeySoft4);
    EXPECT_EQ(g_debugRawThermo, 1);
    // MENU belongs to the manager.
    EXPECT_EQ(Key(kKeyMenu), kKeyMenu);
}

TEST_F(DiagnosticsTest, FlashViewsDumpTwelveBytesARowOfTheirChip) {
    FlashStoreGuard store;
    uint8_t* page = FlashStoreGuard::Page(4096 + 7);  // page 7 of chip 2
    for (int i = 0; i < 12; ++i) page[312 + 24 + i] = static_cast<uint8_t>(0xA0 + i);
    g_debugPage = 7;
    g_debugPart = 1;
    Key(kKeySoft1);
    Key(kKeySoft1);  // view 2: chip 2
    EXPECT_EQ(ReadTrimmed(27, 19, 4), "1007");
    EXPECT_EQ(Read(27, 29 + 16, 43), "0150  A0 A1 A2 A3 A4 A5  A6 A7 A8 A9 AA AB ");
    EXPECT_EQ(Read(27, 29, 43), "0138  00 00 00 00 00 00  00 00 00 00 00 00 ");
    EXPECT_EQ(Read(27, 29 + 8 * 25, 4), "0264");
}

}  // namespace
