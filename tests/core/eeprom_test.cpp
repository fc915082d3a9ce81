/*
 * Tests range checks, page splitting and data transfer of the EEPROM functions. Reads and writes
 * go through the public calls, while g_eepromMemory is inspected directly to see which bytes a
 * write changed. Refused writes must change none, and pieces must stay inside one page.
 */
#include "core/eeprom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

struct RangeCase {
    uint32_t address;
    uint32_t length;
    bool accepted;
};

TEST(EepromTest, BoundsRefuseEmptyAndOutsideRangesWithoutWrapping) {
    // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so a test of the sum alone would accept it; an
    // end exactly at kEepromSize is allowed.
    const RangeCase cases[] = {
        {0x4FFF0, 0x10, true},        {0x4FFF0, 0x11, false},      {0, 0, false},
        {0, kEepromSize, true},       {1, kEepromSize, false},     {kEepromSize, 1, false},
        {0xFFFFFFF0u, 0x20, false},   {0x10, 0xFFFFFFF0u, false},  {0x4FFFF, 1, true},
    };
    std::vector<uint8_t> buffer(kEepromSize, 0x5A);
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address << " + " << c.length);
        EXPECT_EQ(ReadEeprom(c.address, c.length, buffer.data()), c.accepted);
        if (c.length <= buffer.size()) {
            std::vector<uint8_t> before(g_eepromMemory, g_eepromMemory + kEepromSize);
            EXPECT_EQ(WriteEeprom(c.address, c.length, buffer.data()), c.accepted);
            if (!c.accepted) {
                EXPECT_EQ(0, std::memcmp(before.data(), g_eepromMemory, kEepromSize));
            }
        } else {
            // The buffer is shorter than this length, so the call has to refuse before it reads
            // any data.
            EXPECT_FALSE(WriteEeprom(c.address, c.length, buffer.data()));
        }
    }
}

TEST(EepromTest, PiecesNeverCrossAPage) {
    using Pieces = std::vector<std::pair<uint32_t, uint32_t>>;
    auto split = [](uint32_t address, uint32_t length) {
        Pieces pieces;
        ForEachPagePiece(address, length, kEepromPageSize,
                         [&](uint32_t at, uint32_t n) { pieces.emplace_back(at, n); });
        return pieces;
    };
    // 0x20070 lies 0x10 short of the page end at 0x20080.
    EXPECT_EQ(split(0x20070, 0x20), (Pieces{{0x20070, 0x10}, {0x20080, 0x10}}));
    EXPECT_EQ(split(0x20000, 300), (Pieces{{0x20000, 128}, {0x20080, 128}, {0x20100, 44}}));
    EXPECT_EQ(split(0x2007F, 1), (Pieces{{0x2007F, 1}}));
    EXPECT_EQ(split(0x4FF80, 0x80), (Pieces{{0x4FF80, 0x80}}));
}

TEST(EepromTest, WriteThenReadAcrossPagesLeavesNeighboursAlone) {
    std::memset(g_eepromMemory + 0x1FF00, 0xEE, 0x600);
    std::vector<uint8_t> data(0x300);
    // Bytes 128 apart differ by 0x80, so neighbouring pages swapped or written twice would show in
    // the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    ASSERT_TRUE(WriteEeprom(0x1FFF5, 0x300, data.data()));
    EXPECT_EQ(g_eepromMemory[0x1FFF4], 0xEE);
    EXPECT_EQ(g_eepromMemory[0x1FFF5 + 0x300], 0xEE);
    std::vector<uint8_t> back(0x300);
    ASSERT_TRUE(ReadEeprom(0x1FFF5, 0x300, back.data()));
    EXPECT_EQ(back, data);
}

}  // namespace
