// The archive channel screen: its rows against the channel's record and the
// capacity bits, the channels each change marks for formatting, and a new
// archive channel that records once the configuration is left.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/config_records.h"
#include "core/measurement_archive.h"
#include "core/status_bytes.h"
#include "display/archive_settings_screens.h"
#include "display/display_manager.h"
#include "tests/support/flash_store.h"
#include "tests/support/settings_screen_fixture.h"

namespace {

TEST(ArchiveScreenTableTest, TheRowsEditTheChannelRecordAndTheCapacity) {
    CProgTrendScr screen(9, nullptr);
    const std::vector<ExpectedField> rows = {
        {6, kRowCheckBox, 0, 0x01, 0, 1},
        {8, kRowText, 12, 0, 9, 0, 6},
        {10, kRowChannel, 2, 0, 2, 1, 6},
        {12, kRowRoller, 21, 0xFF, 21, 0, 6},
        {14, kRowMenu, 1, 0x0F, 9, 1, 6},
        {16, kRowMenu, 1, 0xF0, 12, 1, 6},
        {18, kRowMenu, 0, 0x38, 5, 1, 10},
        {20, kRowMenu, 0, 0x06, 4, 0, 10},
        {25, kRowFloat, 4, 1, 7, 0, 10},
        {27, kRowFloat, 8, 1, 7, 0, 10},
        // The capacity mode: the three bits the archive reads.
        {28, kRowMenu, 0, 0x1C, 4},  // from CommonConfig byte 2
    };
    ASSERT_EQ(screen.GetItemCount(), 29);
    CheckRowTable("archive", screen, rows);
}

class ArchiveScreenTest : public SettingsScreenFixture {
protected:
    static bool Marked(unsigned c) { return IsArchiveRestructureBitSet(c); }
    static int MarkedCount() {
        int n = 0;
        for (unsigned c = 0; c < kArchiveMaxChannels; ++c) n += Marked(c) ? 1 : 0;
        return n;
    }
};

TEST_F(ArchiveScreenTest, EachChangeMarksTheChannelsWhoseLayoutItMoves) {
    OpenMode(kModeArchiveSettings, 5);
    EXPECT_EQ(Read(99, 108, 3, 1), "006");
    g_changeStatus = 0;
    // A cancelled drop-down asks for a rescan but formats nothing.
    Open(16, true);
    Press(kKeyMenu);
    EXPECT_NE(g_changeStatus & kChangeArchiveSettings, 0);
    EXPECT_EQ(g_changeStatus & kChangeArchiveFormat, 0);
    EXPECT_EQ(MarkedCount(), 0);
    // The name moves nothing.
    Open(8, true);
    Press(kKeyEnter);
    Press(kKeySoft3);
    EXPECT_EQ(g_archiveConfigs[5].name[0], ' ');
    EXPECT_EQ(MarkedCount(), 0);
    // The scale moves this channel's samples.
    SetFloatRow(27, " 80.000");
    EXPECT_TRUE(Marked(5));
    EXPECT_EQ(MarkedCount(), 1);
    EXPECT_NE(g_changeStatus & kChangeArchiveFormat, 0);
    // The depth moves this channel's pages and every later channel's.
    ChooseOption(16, 4);
    EXPECT_EQ(g_archiveConfigs[5].GetDepthCode(), 3);
    for (unsigned c = 0; c < kArchiveMaxChannels; ++c) EXPECT_EQ(Marked(c), c >= 5) << c;
    // The capacity moves all of them.
    std::memset(g_archiveRestructureMask, 0, sizeof g_archiveRestructureMask);
    ChooseOption(CProgTrendScr::kCapacityRow, 2);
    EXPECT_EQ(g_commonConfig.GetArchiveLayout(), 1);
    EXPECT_EQ(MarkedCount(), 72);
}

TEST_F(ArchiveScreenTest, ACapacityCodeBeyondTheThreeShowsInvalidAndIsChosenAnew) {
    g_commonConfig.controlFlags = static_cast<uint8_t>((g_commonConfig.controlFlags & ~0x1C) | (5 << 2));
    OpenMode(kModeArchiveSettings, 0);
    const DialogItemDesc* row = Screen().GetItem(CProgTrendScr::kCapacityRow);
    EXPECT_EQ(Read(row->GetX(), row->GetY(), 2, 1), "??");
    ChooseOption(CProgTrendScr::kCapacityRow, 1);
    EXPECT_EQ(g_commonConfig.GetArchiveLayout(), 0);
}

TEST_F(ArchiveScreenTest, TheUnitOnlyForAnInputSideSourceThatIsNoStatusSignal) {
    g_archiveConfigs[2].source = 0;
    OpenMode(kModeArchiveSettings, 2);
    EXPECT_TRUE(Screen().IsItemVisible(12));
    g_archiveConfigs[2].source = 340;  // an output
    EXPECT_FALSE(Screen().IsItemVisible(12));
    EXPECT_FALSE(Screen().IsItemVisible(11));
    g_externConfigs[0].source = 1;
    g_externConfigs[0].flags = 0x04;  // B1, a status channel
    ApplyConfiguration();
    g_archiveConfigs[2].source = 212;
    EXPECT_FALSE(Screen().IsItemVisible(12));
    g_archiveConfigs[2].source = 4000;  // no channel at all
    EXPECT_FALSE(Screen().IsItemVisible(12));
}

TEST_F(ArchiveScreenTest, ANewArchiveChannelIsFormattedAndRecordsOnceTheConfigurationIsLeft) {
    FlashStoreGuard store;
    g_archiveConfigs[23].flags = 0;  // the last channel in use, off
    g_archiveConfigs[23].source = 3;
    FlashStoreGuard::FormatArchive();
    Passes(20);
    const uint16_t earlier = g_archiveConfigs[5].GetDirectoryPosition();
    ASSERT_NE(earlier, kArchiveNoPosition);
    // Channel 5's directory record of the page it records into.
    const auto record = [&] {
        return FlashStoreGuard::Page(5 * GetArchiveDirPagesPerChannel() + (earlier >> 12)) + 6 * (earlier & 0x0FFF);
    };
    uint8_t before[6];
    std::memcpy(before, record(), sizeof before);
    ASSERT_NE(before[0], 0xFF);
    EXPECT_FALSE(g_archiveChannels[23].TakeUpdateFlag());

    OpenMode(kModeArchiveSettings, 23);
    Open(6, true);
    ChooseOption(14, 1);  // sampled every 0.5 s
    EXPECT_TRUE(Marked(23));
    EXPECT_FALSE(Marked(22));
    LeaveConfiguration();
    EXPECT_EQ(MarkedCount(), 0);
    EXPECT_EQ(g_changeStatus & (kChangeArchiveFormat | kChangeArchiveSettings), 0);
    Passes(20);
    EXPECT_TRUE(g_archiveChannels[23].TakeUpdateFlag());
    EXPECT_NE(g_archiveConfigs[23].GetDirectoryPosition(), kArchiveNoPosition);
    EXPECT_EQ(g_archiveConfigs[23].GetPeriodCode(), 0);
    // The channels before it were not formatted: their recorded pages stay.
    EXPECT_EQ(std::memcmp(record(), before, sizeof before), 0);
}

TEST_F(ArchiveScreenTest, RecordsOfAnyBytesDrawAndEditWithinBounds) {
    uint32_t seed = 99;
    for (int pattern = 0; pattern < 2; ++pattern) {
        ResetBetweenCases();
        auto* bytes = reinterpret_cast<uint8_t*>(&g_archiveConfigs[1]);
        for (std::size_t i = 0; i < sizeof(ArchiveChannelConfig); ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes[i] = pattern == 0 ? 0xFF : static_cast<uint8_t>(seed >> 16);
        }
        OpenMode(kModeArchiveSettings, 1);
        OpenEveryRow();
        LeaveConfiguration();
    }
}

}  // namespace
