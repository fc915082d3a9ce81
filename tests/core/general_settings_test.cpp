/*
 * Pins down how the hardware and common settings records are read: the module code behind a
 * channel group, slot and output queries, the codes shown for boards and modules, and the extra
 * entry belonging to a channel. The tests write the global records or a local HardwareConfig and
 * compare what the lookups return. Two copies of the hardware record matter: module codes come
 * from g_hardwareConfig, while the slot queries read g_hardwareWorkingCopy.
 */
#include "core/general_settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class GeneralSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_hardwareConfig = HardwareConfig{};
        g_commonConfig = CommonConfig{};
    }
    // The copy takes sizeof h bytes, so the record must not grow past the 26 bytes that the
    // parameter type demands.
    static HardwareConfig FromBytes(const uint8_t (&bytes)[26]) {
        HardwareConfig h;
        std::memcpy(&h, bytes, sizeof h);
        return h;
    }
};

TEST_F(GeneralSettingsTest, ChannelModuleCodeByGroup) {
    const uint8_t bytes[26] = {20, 3, 82,  5, 4, 0, 0,  44, 48, 7, 13, 99,  1, 2, 0,
                               0, 0, 0, 0, 0,  1, 0, 2,  1, 1, 1};
    g_hardwareConfig = FromBytes(bytes);
    // The working copy must not be read.
    std::memset(&g_hardwareWorkingCopy, 0x55, sizeof g_hardwareWorkingCopy);
    struct Case {
        uint32_t group;
        uint8_t code;
    };
    // Bytes 0-2 answer for groups 0-2 and bytes 7-11 for groups 4-8. In the later bytes a 1 is
    // reported as 1 but a 2 as 0, as groups 9 and 10 show.
    const Case cases[] = {
        {0, 20}, {1, 3}, {2, 82}, {3, 1}, {4, 44}, {5, 48}, {6, 7}, {7, 13}, {8, 99},
        {9, 1}, {10, 0}, {11, 0}, {12, 1}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {240, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(GetChannelModuleCode(CChannelRef(k.group, 0)), k.code) << k.group;
}

TEST_F(GeneralSettingsTest, SlotQueriesReadTheWorkingCopy) {
    g_hardwareConfig.slotTypes[1] = 5;
    EXPECT_EQ(FindModuleSlotType5(), 255);
    // With two slots of type 5 the lower index is the answer; 255 above meant that no slot had it.
    g_hardwareWorkingCopy.slotTypes[2] = 5;
    g_hardwareWorkingCopy.slotTypes[3] = 5;
    EXPECT_EQ(FindModuleSlotType5(), 2);

    struct Case {
        uint8_t board2;
        uint8_t slots[4];
        unsigned outputs;
    };
    // Board code 81 adds 4 outputs, 82 adds 8 and one slot of type 4 adds 8, so 81 with such a
    // slot gives 12. Code 82 with two of them gives 16, not 24.
    const Case cases[] = {
        {0, {0, 0, 0, 0}, 0},  {81, {0, 0, 0, 0}, 4}, {82, {0, 0, 0, 0}, 8},
        {0, {0, 0, 4, 0}, 8},  {81, {4, 0, 0, 0}, 12}, {82, {4, 4, 0, 0}, 16},
        {20, {3, 5, 6, 0}, 0},
    };
    for (const Case& k : cases) {
        g_hardwareWorkingCopy.boardCodes[2] = k.board2;
        std::memcpy(g_hardwareWorkingCopy.slotTypes, k.slots, 4);
        EXPECT_EQ(CountAnalogOutputs(), k.outputs) << int(k.board2);
    }
    g_hardwareWorkingCopy = HardwareConfig{};
    g_hardwareConfig.boardCodes[2] = 82;
    EXPECT_EQ(CountAnalogOutputs(), 0u);
}

TEST_F(GeneralSettingsTest, BoardDisplayCodes) {
    HardwareConfig h{};
    struct Case {
        uint8_t code;
        uint8_t shown;
    };
    for (const Case k : {Case{0, 0}, Case{9, 9}, Case{20, 17}, Case{21, 18}, Case{81, 19}, Case{82, 20}, Case{200, 200}}) {
        h.boardCodes[1] = k.code;
        EXPECT_EQ(GetBoardDisplayCode(h, 1), k.shown) << int(k.code);
    }
    // Position 3 shows 16 although the test stores no code for it; higher positions show 0.
    EXPECT_EQ(GetBoardDisplayCode(h, 3), 16);
    EXPECT_EQ(GetBoardDisplayCode(h, 4), 0);
    EXPECT_EQ(GetBoardDisplayCode(h, 1000), 0);
}

TEST_F(GeneralSettingsTest, ModuleDisplayCodes) {
    const uint8_t bytes[26] = {0, 0, 0, 0, 0, 0, 0,  44, 48, 16, 17, 0,  1, 0, 7,
                               6, 6, 6, 6, 6,  1, 2, 0,  1, 0, 1};
    const HardwareConfig h = FromBytes(bytes);
    // The positions map to bytes 7-14 and then 20-25; the five 6s between them must not show up.
    // Code 44 becomes 17, 48 becomes 18, and the 7 in byte 14 becomes 255.
    const uint8_t expected[14] = {17, 18, 16, 0, 0,  1, 0, 255,  1, 0, 0,  1, 0, 1};
    for (unsigned p = 0; p < 14; ++p) EXPECT_EQ(GetModuleDisplayCode(h, p), expected[p]) << p;
    // Past the record's end.
    EXPECT_EQ(GetModuleDisplayCode(h, 14), 0);
    EXPECT_EQ(GetModuleDisplayCode(h, 0xFFFFFFFFu), 0);

    // Mode bit 0x80 blanks the fourteen positions although the record passed in is unchanged.
    g_commonConfig.modeFlags = 0x80;
    for (unsigned p = 0; p < 14; ++p) EXPECT_EQ(GetModuleDisplayCode(h, p), 0) << p;
}

TEST_F(GeneralSettingsTest, ChannelExtraEntries) {
    struct Case {
        uint32_t group, number;
        int entry;  // -1: none
    };
    // Groups 4-8 have 8 entries apiece and groups 9-14 have 12, so group 10 channel 5 is entry 40
    // + 12 + 5 = 57.
    const Case cases[] = {
        {4, 0, 0},   {5, 3, 11},  {8, 7, 39},  {9, 0, 40},  {10, 5, 57}, {14, 11, 111},
        {4, 8, -1},  {8, 11, -1}, {9, 12, -1}, {0, 0, -1},  {3, 2, -1},  {15, 3, -1},
        {16, 127, -1}, {17, 0, -1},
    };
    for (const Case& k : cases) {
        ChannelExtraEntry* e = GetChannelExtraSettings(CChannelRef(k.group, k.number));
        if (k.entry < 0) {
            EXPECT_EQ(e, nullptr) << k.group << "/" << k.number;
        } else {
            EXPECT_EQ(e, &g_channelExtras.entries[k.entry]) << k.group << "/" << k.number;
        }
    }
    // Entry k lies at byte 1 + 4k of the table.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(GetChannelExtraSettings(CChannelRef(14, 11))) -
                  reinterpret_cast<uint8_t*>(&g_channelExtras),
              1 + 4 * 111);
}

TEST_F(GeneralSettingsTest, NormaliseModuleCode) {
    struct Case {
        uint8_t code, kind;
    };
    // The codes sit at range edges: 7 to 10 give 7, 11 to 14 give 8, 15 to 19 give 9, and codes
    // with a kind of their own stay as they are.
    const Case cases[] = {
        {0, 0},   {6, 6},   {7, 7},   {10, 7},  {11, 8},  {14, 8},  {15, 9},  {19, 9},
        {20, 20}, {21, 21}, {22, 9},  {44, 44}, {48, 48}, {81, 81}, {82, 82}, {255, 9},
    };
    for (const Case& k : cases) EXPECT_EQ(NormaliseModuleCode(k.code), k.kind) << int(k.code);
}

}  // namespace
