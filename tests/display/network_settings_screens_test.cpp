// The network settings screens: their rows against the records they edit,
// the IP rows that need the network interface, port 2 choosing between the
// module bus and its own settings, the module-type codes, the module
// commit, the network parameter list and the pages of network channels.
#include <cstring>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/channel_ref.h"
#include "core/clocks.h"
#include "core/config_records.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/status_bytes.h"
#include "display/display_manager.h"
#include "display/network_settings_screens.h"
#include "tests/support/settings_screen_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// The tables

TEST(NetworkScreenTablesTest, TheNetworkScreenEditsItsFiveRecords) {
    CProgNetScr screen(0, nullptr);
    // The columns are row, row kind, byte offset, bit mask and maximum. The seventh is the
    // controlling row, and a trailing true turns that dependence round: with row 112 on port 2's
    // own protocol, rows 114-118 open while the module rows and button 183 close. A menu's maximum
    // is its option count plus one.
    std::vector<ExpectedField> rows = {
        {1, kRowRoller, 0, 0x1F, 30},
        {3, kRowMenu, 51, 0x80, 3, 1},
        {5, kRowMenu, 49, 0x08, 3},
        {10, kRowMenu, 1, 0x01, 3, 1},
        {12, kRowMenu, 1, 0x1E, 8, 0, 10},
        {14, kRowMenu, 1, 0x60, 4, 0, 10},
        {16, kRowMenu, 1, 0x80, 3, 1, 10},
        {112, kRowMenu, 50, 0x80, 3, 1},
        {114, kRowMenu, 0, 0x1E, 8, 0, 112},
        {116, kRowMenu, 0, 0x60, 4, 0, 112},
        {118, kRowMenu, 0, 0x80, 3, 1, 112},
        {120, kRowCheckBox, 49, 0x02, 0, 0, 112, true},
        {122, kRowRoller, 49, 0xF0, 15, 0, 112, true},
        {183, kRowButton, 0, 0, 0, 2, 112, true},
    };
    // The four address bytes sit on rows 21, 23, 25 and 27, so row 27 edits byte 3.
    for (unsigned b = 0; b < 4; ++b)
        rows.push_back({21 + 2 * static_cast<int>(b), kRowRoller, b, 0xFF, 255});
    // The entries in their two columns, five bytes each.
    const int entryOrder[8] = {0, 4, 1, 5, 2, 6, 3, 7};
    // Rows run across the two columns while records run down them, hence the reordering. For i = 1
    // the rows start at 39 but edit entry 4, from byte 24. The stride is six bytes although only
    // the first five have rows here.
    for (int i = 0; i < 8; ++i)
        for (unsigned b = 0; b < 5; ++b)
            rows.push_back({29 + 10 * i + 2 * static_cast<int>(b), kRowRoller,
                            6u * static_cast<unsigned>(entryOrder[i]) + b, 0xFF, 255});
    // The module table over HardwareConfig bytes 7-22 (rows from byte 7): module types (17
    // options), discrete modules (2) and module options (7).
    struct Cell {
        int row;
        unsigned byte;
        unsigned options;
    };
    // Every cell names its byte within HardwareConfig, and the 7 is subtracted when the row is
    // added. Cell 158 names byte 8, so it expects offset 1, the second analog module. Mask 0x7F
    // leaves each byte's top bit out of the edit.
    for (const Cell& cell : {Cell{150, 7, 17}, Cell{152, 12, 2}, Cell{154, 15, 7}, Cell{156, 18, 7}, Cell{158, 8, 17},
                             Cell{160, 13, 2}, Cell{162, 16, 7}, Cell{164, 19, 7}, Cell{166, 9, 17}, Cell{168, 14, 2},
                             Cell{170, 17, 7}, Cell{172, 10, 17}, Cell{174, 20, 2}, Cell{176, 11, 17},
                             Cell{178, 21, 2}, Cell{180, 22, 2}})
        rows.push_back({cell.row, kRowMenu, cell.byte - 7, 0x7F, static_cast<int>(cell.options) + 1, 0, 112, true});
    // The last row is 183 and rows count from 0, hence 184. A wrong count stops the test before
    // the table is compared.
    ASSERT_EQ(screen.GetItemCount(), 184);
    CheckRowTable("network", screen, rows);
}

TEST(NetworkScreenTablesTest, ModuleTypeCodesAndOptionsConvertBothWays) {
    struct Case {
        uint32_t code;
        uint32_t option;
    };
    // The samples sit at the edges of the runs of codes. Code 5 is missing, so codes 6-15 move
    // down by one to options 5-14, and 44 and 48 take the last two options, 15 and 16. The second
    // argument picks the direction: 0 turns a code into an option, 1 an option into a code.
    for (const Case& c : {Case{0, 0}, Case{4, 4}, Case{6, 5}, Case{15, 14}, Case{44, 15}, Case{48, 16}}) {
        EXPECT_EQ(ConvertModuleType(c.code, 0), c.option) << c.code;
        EXPECT_EQ(ConvertModuleType(c.option, 1), c.code) << c.option;
    }
    // Codes that are no module type are no option.
    for (uint32_t code : {5u, 16u, 43u, 100u}) EXPECT_GE(ConvertModuleType(code, 0), 17u) << code;
}

TEST(NetworkScreenTablesTest, TheParameterScreenHasSixtyFourChannelRows) {
    CProgNetParScr screen(0, nullptr);
    std::vector<ExpectedField> rows;
    // A parameter is a two-byte word, so entry 17 is expected at byte 34.
    for (int e = 0; e < 64; ++e)
        rows.push_back({CProgNetParScr::GetEntryRow(e), kRowChannel, 2u * static_cast<unsigned>(e),
                        1, 2});
    // Row numbers do not advance evenly with the entry: entries 6 to 14 span 11 rows for 8 steps,
    // and 14 to 15 skips a row. Use GetEntryRow instead of adding the entry to a base row.
    EXPECT_EQ(CProgNetParScr::GetEntryRow(6), 79);
    EXPECT_EQ(CProgNetParScr::GetEntryRow(14), 90);
    EXPECT_EQ(CProgNetParScr::GetEntryRow(15), 92);
    EXPECT_EQ(CProgNetParScr::GetEntryRow(63), 140);
    ASSERT_EQ(screen.GetItemCount(), 141);
    CheckRowTable("parameters", screen, rows);
}

TEST(NetworkScreenTablesTest, AChannelPageEditsItsSixteenRecords) {
    // Page 2 is built on purpose: its offsets still start at 0, so they count from the page's own
    // first record and not from the first channel of all.
    CProgOuterChannelScr screen(2, nullptr);
    std::vector<ExpectedField> rows;
    // A channel takes 12 rows, ten of them edited, and a 21-byte record: tag in bytes 0-8, single
    // bytes at 9-12, then two floats at 13 and 17. Channel 3 therefore starts at row 67 and byte
    // 63.
    for (int ch = 0; ch < 16; ++ch) {
        const int r = 31 + 12 * ch;
        const unsigned o = 21u * static_cast<unsigned>(ch);
        // The rows depend on each other in two steps: the source menu at r governs most of them,
        // and the menu at r + 4 governs the three after it. The check box at r + 5 and the two
        // floats react to it in opposite ways.
        rows.insert(rows.end(), {
                                    {r, kRowMenu, o + 11, 0xFF, 26, 1},
                                    {r + 1, kRowRoller, o + 12, 0xFF, 255, 0, r},
                                    {r + 2, kRowText, o, 0, 9, 0, r},
                                    {r + 3, kRowRoller, o + 9, 0xFF, 21, 0, r},
                                    {r + 4, kRowMenu, o + 10, 0x06, 4, 1, r},
                                    {r + 5, kRowCheckBox, o + 10, 0x08, 0, 0, r + 4},
                                    {r + 6, kRowFloat, o + 13, 1, 7, 0, r + 4, true},
                                    {r + 7, kRowFloat, o + 17, 1, 7, 0, r + 4, true},
                                    {r + 8, kRowCheckBox, o + 10, 0x01, 0, 0, r},
                                    {r + 9, kRowCheckBox, o + 10, 0x10, 0, 0, r},
                                });
    }
    ASSERT_EQ(screen.GetItemCount(), 222);
    CheckRowTable("network channels", screen, rows);
}

// ---------------------------------------------------------------------------
// On the running display

class NetworkScreenTest : public SettingsScreenFixture {};

TEST_F(NetworkScreenTest, TheAddressRowsNeedTheNetworkInterface) {
    OpenMode(kModeNetSettings, 0);
    for (int r : SelectableRows()) EXPECT_FALSE(r >= 17 && r <= 107) << r;
    EXPECT_FALSE(Screen().IsItemVisible(20));
    // With an interface (a device that has one) they take values.
    g_networkPresent = 1;
    // Presence is looked up when visibility is asked for, so setting the flag opens the rows
    // without entering the screen again.
    EXPECT_TRUE(Screen().IsItemVisible(21));
    EXPECT_EQ(SelectableRows().count(99), 1u);
    g_deviceAddress[3] = 172;
    StepRow(27, 2);
    EXPECT_EQ(g_deviceAddress[3], 174);
    const DialogItemDesc* row = Screen().GetItem(27);
    EXPECT_EQ(Read(row->GetX(), row->GetY(), 3, 1), "174");
    // Row 107 is the last field of the last entry: 29 + 10 * 7 + 2 * 4.
    g_networkEntries[7].number = 255;
    StepRow(107, 1);  // entry 8's number wraps
    EXPECT_EQ(g_networkEntries[7].number, 0);
}

TEST_F(NetworkScreenTest, PortOneSettingsFollowItsProtocol) {
    // Starting from zero lets the final comparison cover the whole byte, including the 0x60 bits,
    // which no step here touches.
    g_commonConfig.port1 = 0;
    OpenMode(kModeNetSettings, 0);
    EXPECT_FALSE(Screen().IsItemVisible(12));
    ChooseOption(10, 2);  // MODBUS
    EXPECT_TRUE(Screen().IsItemVisible(12));
    ChooseOption(12, 7);  // 115200
    ChooseOption(16, 2);  // two stop bits
    // Menu options count from 1 and are stored from 0: option 7 of row 12 becomes 6, shifted to
    // 0x0C. With 0x01 from row 10 and 0x80 from row 16 the byte is 0x8D.
    EXPECT_EQ(g_commonConfig.port1, 0x01 | (6 << 1) | 0x80);
    EXPECT_EQ(g_commonConfig.GetPort1RateIndex(), 6);
}

TEST_F(NetworkScreenTest, PortTwoOnItsOwnProtocolGreysTheModulesAndBypassesThem) {
    // Clearing the top bit puts port 2 on the module bus, the state in which the module rows are
    // open.
    g_commonConfig.modeFlags &= static_cast<uint8_t>(~0x80);
    OpenMode(kModeNetSettings, 0);
    EXPECT_TRUE(Screen().IsItemVisible(150));
    EXPECT_TRUE(Screen().IsItemVisible(183));
    EXPECT_FALSE(Screen().IsItemVisible(114));
    // This must be read before the protocol changes, as it is the reference for the comparison
    // after the configuration is left.
    const uint8_t groupFourType = GetChannelInputType(CChannelRef(4, 0), false, false);
    ChooseOption(112, 2);
    EXPECT_NE(g_commonConfig.modeFlags & 0x80, 0);
    // The even rows 150-180 are exactly the sixteen cells of the module table.
    for (int r = 150; r <= 180; r += 2) EXPECT_FALSE(Screen().IsItemVisible(r)) << r;
    EXPECT_FALSE(Screen().IsItemVisible(183));
    EXPECT_TRUE(Screen().IsItemVisible(114));
    EXPECT_TRUE(Screen().IsItemVisible(118));
    ChooseOption(114, 3);  // 9600 on port 2
    EXPECT_EQ(g_channelExtras.GetPort2RateIndex(), 2);
    LeaveConfiguration();
    EXPECT_TRUE(g_commonConfig.AreModulesBypassed());
    // The module channels now read over the network.
    EXPECT_NE(GetChannelInputType(CChannelRef(4, 0), false, false), groupFourType);
}

TEST_F(NetworkScreenTest, TheModuleTypeMenuShowsAndStoresTheModuleCodes) {
    g_hardwareConfig.analogModules[0] = 44;
    OpenMode(kModeNetSettings, 0);
    const DialogItemDesc* row = Screen().GetItem(150);
    EXPECT_EQ(Read(row->GetX(), row->GetY(), 2, 1), "44");
    // The menu opens on the option and not on the code: 44 is option index 15, and the cursor
    // counts from 0.
    Open(150, true);
    EXPECT_EQ(g_displayManager.GetMenu().GetCursor(), 15);  // the 16th option
    Press(kKeyMenu);
    // The sixth option has index 5, which converts to code 6 because code 5 is skipped.
    ChooseOption(150, 6);
    EXPECT_EQ(g_hardwareConfig.analogModules[0], 6);
    // A code that is no module type shows as invalid and is chosen anew.
    g_hardwareConfig.analogModules[1] = 5;
    // The record was changed directly and not through a row, so a redraw has to be requested
    // before the text can be read.
    g_displayManager.RequestFullRedraw();
    DrawNow();
    row = Screen().GetItem(158);
    EXPECT_EQ(Read(row->GetX(), row->GetY(), 3, 1), "???");
    ChooseOption(158, 1);
    EXPECT_EQ(g_hardwareConfig.analogModules[1], 0);
}

TEST_F(NetworkScreenTest, TheModuleButtonTakesTheDetectedModules) {
    g_commonConfig.modeFlags &= static_cast<uint8_t>(~0x80);
    OpenMode(kModeNetSettings, 0);
    // Starting from an equal copy means only the three bytes set next differ, so each later check
    // traces to one of them.
    std::memcpy(&g_hardwareWorkingCopy, &g_hardwareConfig, sizeof g_hardwareConfig);
    g_hardwareWorkingCopy.analogModules[2] = 2;
    g_hardwareWorkingCopy.discreteModules[1] = 1;
    g_hardwareWorkingCopy.boardCodes[0] = 99;  // not the modules': kept
    const uint8_t board = g_hardwareConfig.boardCodes[0];
    // The flag is cleared so that finding it set afterwards proves the button marked the
    // configuration as changed.
    ClearStatus(g_configStatus, kConfigChanged);
    Open(183, true);
    EXPECT_EQ(g_hardwareConfig.analogModules[2], 2);
    EXPECT_EQ(g_hardwareConfig.discreteModules[1], 1);
    EXPECT_EQ(g_hardwareConfig.boardCodes[0], board);
    EXPECT_NE(g_configStatus & kConfigChanged, 0);
    // The screen was entered again.
    EXPECT_TRUE(ScreenIs<CProgNetScr>());
    // The button was pressed on row 183, so standing on row 1 shows that the screen started
    // afresh.
    EXPECT_EQ(Screen().GetCurrentRow(), 1);
}

TEST_F(NetworkScreenTest, TheParameterListDrawsItsNumbersAndStoresChannels) {
    g_networkParameters[17] = 0xA000;
    OpenMode(kModeNetParsSettings, 0);
    EXPECT_EQ(Read(53, 59, 2, 1), "01");
    EXPECT_EQ(Read(53 + 107, 59 + 19, 2, 1), "18");
    EXPECT_EQ(Read(53 + 321, 40 + 19 * 16, 2, 1), "64");
    StepRow(CProgNetParScr::GetEntryRow(17), 1);  // from none to the first channel with a value
    // The low bits hold the channel plus one, so zero can mean none. The 0xA in the high nibble
    // must survive the edit.
    EXPECT_EQ(g_networkParameters[17], 0xA001);     // channel 0 + 1, the high nibble kept
    const DialogItemDesc* row = Screen().GetItem(CProgNetParScr::GetEntryRow(17));
    EXPECT_EQ(ReadTrimmed(row->GetX(), row->GetY(), 5, 1), "01.01");
}

TEST_F(NetworkScreenTest, ChannelPagesStepNameTheirNeighboursAndEditTheirChannels) {
    OpenMode(kModeExtChanSettings, 0);
    ASSERT_TRUE(ScreenIs<CProgOuterChannelScr>());
    // The neighbours wrap round: before page 0 comes page 7.
    EXPECT_EQ(Screen().GetSoftKeyLabel(1), GetNetworkPageLabel(7));
    EXPECT_EQ(Screen().GetSoftKeyLabel(2), GetNetworkPageLabel(1));
    Press(kKeySoft3);  // page 2: channels 17-32
    EXPECT_EQ(Current().GetIndex(), 1);
    EXPECT_EQ(Read(39, 62, 3, 1), "017");
    EXPECT_EQ(Read(39, 62 + 24 * 15, 3, 1), "032");
    // Record 19 is the fourth on page 1 (16 + 3), so its source menu is row 31 + 12 * 3 = 67.
    g_externConfigs[19] = ExternChannelConfig{};
    const int source = 31 + 12 * 3;
    EXPECT_FALSE(Screen().IsItemVisible(source + 2));  // switched off: no tag
    // The sources by their device names: 1-7, 22-30, i1-i8.
    const DialogItemDesc* menu = Screen().GetItem(source);
    const auto shown = [&] { return ReadTrimmed(menu->GetX(), menu->GetY(), 2, 1); };
    // The stored value is the option less one, while the name follows the device's numbering:
    // stored 7 reads "7", but stored 8 reads "22" and stored 17 "i1". The last case leaves a
    // source switched on for the steps below.
    for (const auto& [option, stored, name] : {std::tuple{8, 7, "7"}, {9, 8, "22"}, {17, 16, "30"}, {18, 17, "i1"},
                                                {25, 24, "i8"}, {3, 2, "2"}}) {
        ChooseOption(source, option);
        EXPECT_EQ(g_externConfigs[19].source, stored);
        EXPECT_EQ(shown(), name);
    }
    EXPECT_TRUE(Screen().IsItemVisible(source + 3));
    ChooseOption(source + 4, 3);  // a status channel: no unit, no range
    EXPECT_TRUE(g_externConfigs[19].IsStatusSignal());
    EXPECT_FALSE(Screen().IsItemVisible(source + 3));
    EXPECT_FALSE(Screen().IsItemVisible(source + 6));
    EXPECT_TRUE(Screen().IsItemVisible(source + 5));
    LeaveConfiguration();
    // The input object is examined only after leaving the configuration, since that is when the
    // edits reach it.
    const CChannelRef ref(kExternalGroup, 19);
    ASSERT_NE(GetInputObject(ref), nullptr);
    EXPECT_FALSE(GetInputObject(ref)->IsOff());
    EXPECT_TRUE(GetInputObject(ref)->IsStatusSignal(ref));
}

TEST_F(NetworkScreenTest, RecordsOfAnyBytesDrawAndEditWithinBounds) {
    uint32_t seed = 777;
    const auto next = [&] {
        // A fixed seed makes the bytes the same on every run. Bits 16-23 are taken because the
        // lowest bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    const auto fill = [&](void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) static_cast<uint8_t*>(p)[i] = next();
    };
    // The two passes differ in the port 2 bit, so the rows it opens and those it closes are both
    // tried on random bytes.
    for (int pattern = 0; pattern < 2; ++pattern) {
        SCOPED_TRACE(pattern);
        ResetBetweenCases();
        g_networkPresent = 1;
        fill(g_deviceAddress, sizeof g_deviceAddress);
        fill(g_networkEntries, sizeof g_networkEntries);
        fill(&g_channelExtras, 1);
        // The first seven bytes keep their values; only the module bytes and what follows them are
        // randomised.
        fill(reinterpret_cast<uint8_t*>(&g_hardwareConfig) + 7, sizeof g_hardwareConfig - 7);
        fill(g_networkParameters, sizeof g_networkParameters);
        fill(&g_externConfigs[0], 16 * sizeof(ExternChannelConfig));
        // Saved before the fills, so that the lower seven mode bits keep their reset values
        // whichever bytes are overwritten.
        const uint8_t modeFlags = g_commonConfig.modeFlags;
        fill(&g_commonConfig, 2);
        fill(&g_commonConfig.reportFlags, 3);
        g_commonConfig.modeFlags = static_cast<uint8_t>((modeFlags & 0x7F) | (pattern == 0 ? 0 : 0x80));
        OpenMode(kModeNetSettings, 0);
        OpenEveryRow();
        LeaveConfiguration();
        OpenMode(kModeNetParsSettings, 0);
        OpenEveryRow();
        LeaveConfiguration();
        OpenMode(kModeExtChanSettings, 0);
        OpenEveryRow();
        LeaveConfiguration();
    }
}

}  // namespace
