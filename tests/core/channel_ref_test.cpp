/*
 * Checks how a channel, addressed as a number inside a group, maps to a flat index, a module code,
 * an object slot and an archive index. The flat order runs through the groups one after another:
 * groups 0-2 hold 16 channels, 3 holds 8, 4-14 hold 12, 15 holds 24 and 16 holds 128, which makes
 * 340. Everything past that lands in group 17, which is invalid. The later tests cover the bit
 * helpers, the flag sets and the bounded steppers.
 */
#include "core/channel_ref.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

// The number stands before the group here, the reverse of the CChannelRef constructor: {55, 7, 3}
// is channel 7 of group 3.
struct FlatCase {
    int flat;
    uint32_t number;
    uint32_t group;
};

TEST(ChannelRefTest, FromFlatIndexAtGroupBoundaries) {
    // Flat 55 is 48 + 7, the last channel of group 3, and 56 opens group 4. From 340 on the group
    // stays 17 and the number keeps counting, so 474 gives 134.
    const FlatCase cases[] = {
        {0, 0, 0},    {15, 15, 0},   {16, 0, 1},    {47, 15, 2},  {48, 0, 3},
        {55, 7, 3},   {56, 0, 4},    {67, 11, 4},   {68, 0, 5},   {115, 11, 8},
        {116, 0, 9},  {151, 11, 11}, {152, 0, 12},  {187, 11, 14}, {188, 0, 15},
        {211, 23, 15}, {212, 0, 16}, {339, 127, 16}, {340, 0, 17}, {474, 134, 17},
    };
    for (const FlatCase& c : cases) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(c.flat);
        EXPECT_EQ(ref.GetNumber(), c.number) << "flat " << c.flat;
        EXPECT_EQ(ref.GetGroup(), c.group) << "flat " << c.flat;
        EXPECT_EQ(ref.IsValid(), c.flat < 340) << "flat " << c.flat;
    }
}

TEST(ChannelRefTest, FlatIndexRoundTripsOverAllChannels) {
    for (int i = 0; i < kFlatChannelCount; ++i) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(i);
        ASSERT_TRUE(ref.IsValid()) << i;
        EXPECT_EQ(ref.GetFlatIndex(), i);
    }
}

TEST(ChannelRefTest, InvalidReferencesHaveNoFlatIndex) {
    // Signed division truncates toward zero, so -1 / 16 and -15 / 16 are both 0 and would pass for
    // group 0 unless negatives are refused first.
    for (int i : {-1, -15, -16, -1000, INT_MIN, 340, 1000, INT_MAX}) {
        EXPECT_FALSE(CChannelRef::FromFlatIndex(i).IsValid()) << i;
    }
    // An invalid reference gives 0, which is also the index of channel {0, 0}, so callers have to
    // ask IsValid before they use the result.
    EXPECT_EQ(CChannelRef(0, 16).GetFlatIndex(), 0);
    EXPECT_EQ(CChannelRef(3, 8).GetFlatIndex(), 0);
    EXPECT_EQ(CChannelRef(17, 0).GetFlatIndex(), 0);
}

TEST(ChannelRefTest, ConstructorTakesGroupFirst) {
    const CChannelRef ref(4, 7);
    EXPECT_EQ(ref.GetGroup(), 4u);
    EXPECT_EQ(ref.GetNumber(), 7u);
    EXPECT_TRUE(CChannelRef().Equals(CChannelRef(0, 0)));
    EXPECT_FALSE(ref.Equals(CChannelRef(7, 4)));
}

TEST(ChannelRefTest, WalkCrossesEveryGroupAndEndsOnTheOutputs) {
    CChannelRef ref = CChannelRef::FromFlatIndex(0);
    int visited = 0;
    uint32_t lastGroup = 0;
    // Next turns invalid once after the last channel and then starts over, so a walk has to test
    // IsValid on every step or it never ends.
    while (ref.IsValid()) {
        EXPECT_EQ(ref.GetFlatIndex(), visited);
        EXPECT_GE(ref.GetGroup(), lastGroup);
        lastGroup = ref.GetGroup();
        ++visited;
        ref.Next();
    }
    EXPECT_EQ(visited, 340);
    EXPECT_TRUE(ref.Equals(CChannelRef(17, 0)));

    CChannelRef last(16, 127);
    last.Next();
    EXPECT_TRUE(last.Equals(CChannelRef(17, 0)));
    last.Next();  // invalid: starts again
    EXPECT_TRUE(last.Equals(CChannelRef(0, 0)));

    CChannelRef endOfDiscrete8(3, 7);
    endOfDiscrete8.Next();
    EXPECT_TRUE(endOfDiscrete8.Equals(CChannelRef(4, 0)));
}

TEST(ChannelRefTest, GroupSizesAndModuleCodes) {
    struct Case { uint32_t group, size, code; };
    // Within a run of like groups the code rises by one per group: 4 to 8 give 11 to 15. Groups 15
    // and up have no module and give 0.
    const Case cases[] = {
        {0, 16, 1}, {2, 16, 3}, {3, 8, 4}, {4, 12, 11}, {8, 12, 15}, {9, 12, 21},
        {11, 12, 23}, {12, 12, 31}, {14, 12, 33}, {15, 24, 0}, {16, 128, 0}, {17, 0, 0}, {200, 0, 0},
    };
    for (const Case& c : cases) {
        const CChannelRef ref(c.group, 0);
        EXPECT_EQ(ref.GetGroupSize(), c.size) << "group " << c.group;
        EXPECT_EQ(ref.GetModuleCode(), c.code) << "group " << c.group;
    }
}

TEST(ChannelRefTest, KindPredicates) {
    EXPECT_TRUE(CChannelRef(2, 0).IsAnalog16());
    EXPECT_TRUE(CChannelRef(3, 0).IsDiscrete8());
    EXPECT_TRUE(CChannelRef(3, 0).IsDiscrete());
    EXPECT_FALSE(CChannelRef(3, 0).IsAnalog());
    EXPECT_TRUE(CChannelRef(8, 0).IsAnalog12());
    EXPECT_FALSE(CChannelRef(9, 0).IsAnalog());
    EXPECT_TRUE(CChannelRef(11, 0).IsDiscrete12A());
    EXPECT_TRUE(CChannelRef(12, 0).IsDiscrete12B());
    EXPECT_TRUE(CChannelRef(14, 0).IsMeasured());
    EXPECT_FALSE(CChannelRef(15, 0).IsMeasured());
    EXPECT_TRUE(CChannelRef(15, 0).IsLocal());
    EXPECT_TRUE(CChannelRef(15, 0).IsCalculated());
    EXPECT_FALSE(CChannelRef(16, 0).IsLocal());
    EXPECT_TRUE(CChannelRef(16, 0).IsExternal());
}

TEST(ChannelRefTest, ObjectSlotsAndArchiveIndex) {
    // Analog slots skip group 3: groups 0-2 fill 0-47 and group 4 goes on at 48, so {8, 11} is 48
    // + 4 * 12 + 11 = 107.
    EXPECT_EQ(CChannelRef(2, 15).GetAnalogSlot(), 47u);
    EXPECT_EQ(CChannelRef(4, 0).GetAnalogSlot(), 48u);
    EXPECT_EQ(CChannelRef(8, 11).GetAnalogSlot(), 107u);
    EXPECT_EQ(CChannelRef(3, 7).GetDiscreteSlot(), 7u);
    // Discrete slots run through group 3 and then groups 9-14, so {14, 11} is 8 + 5 * 12 + 11 =
    // 79.
    EXPECT_EQ(CChannelRef(9, 0).GetDiscreteSlot(), 8u);
    EXPECT_EQ(CChannelRef(14, 11).GetDiscreteSlot(), 79u);
    EXPECT_EQ(CChannelRef(4, 0).GetDiscreteSlot(), 0u);

    struct Case { uint32_t group, number, index; };
    // Only the first 8 channels of each analog group are archived, and group 3 is skipped: {8, 7}
    // is 7 * 8 + 7 = 63. Other channels give 0, the same as {0, 0}.
    const Case cases[] = {
        {0, 0, 0}, {2, 7, 23}, {4, 0, 24}, {8, 7, 63}, {0, 8, 0}, {4, 11, 0},
        {3, 5, 0}, {9, 1, 0}, {14, 7, 0}, {15, 3, 0}, {16, 7, 0}, {17, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CChannelRef(c.group, c.number).GetArchiveIndex(), c.index)
            << "{" << c.number << ", " << c.group << "}";
    }
}

TEST(FlagsTest, BitHelpers) {
    EXPECT_EQ(SetBit(0u, 31), 0x80000000u);
    EXPECT_EQ(ClearBit(0xFFu, 3), 0xF7u);
    EXPECT_EQ(SetBit(uint8_t{0}, 9), 0);  // beyond the byte: unchanged
    EXPECT_TRUE(TestBit(0x80u, 7));
    EXPECT_FALSE(TestBit(0x100u, 8));  // only the low byte is tested
    EXPECT_FALSE(IsBitSet(0xFFFFFFFFu, 31));
    EXPECT_TRUE(IsBitClear(0x100u, 8));

    uint8_t byte = 0;
    SetFlagBit(byte, 6);
    EXPECT_EQ(byte, 0x40);
    ClearByteBit(byte, 6);
    EXPECT_EQ(byte, 0);
    uint32_t word = 0xFFFFFFFFu;
    ClearWordBit(word, 31);
    EXPECT_EQ(word, 0x7FFFFFFFu);
}

TEST(FlagsTest, FlagSets) {
    FlagWord w;
    w.Set(0x3C00);
    EXPECT_TRUE(w.Test(0x0400));
    // Clear returns the value that is left, not the bits it removed.
    EXPECT_EQ(w.Clear(0x0C00), 0x3000u);
    w = 0x80000000u;
    EXPECT_TRUE(w.Test(0x80000000u));

    FlagByte b;
    EXPECT_EQ(b.Get(), 0);
    b.Set(0x181);  // only the low 8 bits are kept
    EXPECT_EQ(b.Get(), 0x81);
    EXPECT_FALSE(b.Test(0x100));
    b.Clear(0x01);
    EXPECT_EQ(b.Get(), 0x80);
    b.Assign(0x1FF);
    EXPECT_EQ(b.Get(), 0xFF);
}

TEST(FlagsTest, RollerSteps) {
    // Directions 1 and 3 step down, 2 and 4 step up, and other values leave the number alone.
    struct Case { uint32_t value, direction, wrapped, clamped; };
    // Bounds 3-9.
    const Case cases[] = {
        {1, 2, 3, 3},   // below the range: to low, no step
        {12, 1, 9, 9},  // above: to high, no step
        {3, 1, 9, 3}, {3, 3, 9, 3}, {5, 1, 4, 4},
        {9, 2, 3, 9}, {9, 4, 3, 9}, {5, 2, 6, 6},
        {5, 0, 5, 5}, {5, 7, 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepWrapped(c.value, c.direction, 3, 9), c.wrapped) << c.value << " dir " << c.direction;
        EXPECT_EQ(StepClamped(c.value, c.direction, 3, 9), c.clamped) << c.value << " dir " << c.direction;
    }
    // Over the full range high - low + 1 overflows to 0, so the wrap cannot be done as a remainder
    // by the range size.
    EXPECT_EQ(StepWrapped(0, 1, 0, 0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(StepWrapped(0xFFFFFFFFu, 2, 0, 0xFFFFFFFFu), 0u);
}

}  // namespace
