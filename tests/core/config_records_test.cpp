/*
 * Checks that the configuration records keep the exact byte layout of the image and that their
 * accessors decode it. The method is the same throughout: raw bytes are put at a known offset of a
 * zeroed record and read through a getter, or a setter is called and the bytes are inspected. The
 * offsets and bit positions are therefore the contract, and moving a field breaks the reading of
 * existing images. Indexes past a table read as empty and writes there are ignored. Multi-byte
 * values are expected in little-endian order.
 */
#include "core/config_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The rest of the record stays zero, so a getter that looks at the wrong offset returns 0. The
// caller has to keep offset + size within the record.
template <class Record>
Record RecordWithBytes(size_t offset, const void* data, size_t size) {
    Record r{};
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    std::memcpy(bytes + offset, data, size);
    return r;
}

template <class Record>
Record RecordWithFloat(size_t offset, float v) {
    return RecordWithBytes<Record>(offset, &v, sizeof v);
}

template <class Record>
Record RecordWithU16(size_t offset, uint16_t v) {
    return RecordWithBytes<Record>(offset, &v, sizeof v);
}

template <class Record>
const uint8_t* BytesOf(const Record& r) {
    return reinterpret_cast<const uint8_t*>(&r);
}

// The tables laid end to end must land on the image offsets of the blocks.
TEST(ConfigRecordsLayout, TablesFillTheImageBlocks) {
    struct Block {
        size_t offset;
        size_t size;
    };
    // In image order, which the loop below needs: each block's end is compared with the start of
    // the next.
    const std::vector<Block> blocks = {
        {512, sizeof g_inputConfigs},        {3392, sizeof g_discreteConfigs},
        {4912, sizeof g_commonConfig},       {5048, sizeof g_outputConfigs},
        {81188, sizeof g_analogOutputSources}, {81220, sizeof g_eventTimerConfigs},
        {81260, sizeof g_archiveConfigs},    {83420, sizeof g_evalConfigs},
        {89924, sizeof g_trendGroups},       {90740, sizeof g_barGroups},
        {91796, sizeof g_gridScreens},       {93716, sizeof g_externConfigs},
        {96404, sizeof g_networkParameters}, {96532, sizeof g_cyclePrograms},
        {103604, sizeof g_mnemoSchemes},     {116172, sizeof g_auxLoopConfigs},
        {116492, sizeof g_mainLoopConfigs},  {116908, sizeof g_hardwareConfig},
        {116936, sizeof g_channelExtras},    {117388, sizeof g_deviceAddress},
        {117392, sizeof g_networkEntries},
    };
    // Gaps of 2 and 3 bytes follow the hardware record and the channel extras.
    const std::vector<size_t> gapsAfter = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 0};
    // For the hardware record this is 116908 + 26 + 2 = 116936, the start of the channel extras.
    for (size_t i = 0; i + 1 < blocks.size(); ++i)
        EXPECT_EQ(blocks[i].offset + blocks[i].size + gapsAfter[i], blocks[i + 1].offset) << "block " << i;
    EXPECT_EQ(blocks.back().offset + blocks.back().size, 117440u);
    EXPECT_EQ(sizeof g_hardwareWorkingCopy, 26u);
}

// Loop records keep their floats at offsets divisible by 4, so they are aligned only while every
// record in the table starts on a multiple of 4.
TEST(ConfigRecordsLayout, LoopTablesKeepTheirFloatsAligned) {
    for (const LoopConfig& c : g_auxLoopConfigs)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&c) % 4, 0u);
    for (const MainLoopConfig& c : g_mainLoopConfigs)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&c) % 4, 0u);
}

TEST(ConfigRecordsChannel, RangeFloatsAtThirteenAndSeventeen) {
    // Offsets 13 and 17 are not aligned for a float, so these fields have to be copied bytewise
    // and not read through a float pointer. The three channel record types share this part of the
    // layout.
    EXPECT_EQ(RecordWithFloat<InputConfig>(13, 10.5f).GetRangeLow(), 10.5f);
    EXPECT_EQ(RecordWithFloat<InputConfig>(17, -3.25f).GetRangeHigh(), -3.25f);
    EXPECT_EQ(RecordWithFloat<EvalConfig>(13, 7.0f).GetRangeLow(), 7.0f);
    EXPECT_EQ(RecordWithFloat<EvalConfig>(17, 8.0f).GetRangeHigh(), 8.0f);
    EXPECT_EQ(RecordWithFloat<ExternChannelConfig>(13, 1.0f).GetRangeLow(), 1.0f);
    EXPECT_EQ(RecordWithFloat<ExternChannelConfig>(17, 2.0f).GetRangeHigh(), 2.0f);
    // The four limits follow the range, 4 bytes apart: LL at 21 and HH at 33.
    EXPECT_EQ(RecordWithFloat<InputConfig>(21, 1.0f).GetLimit(kLimitLL), 1.0f);
    EXPECT_EQ(RecordWithFloat<InputConfig>(33, 4.0f).GetLimit(kLimitHH), 4.0f);

    InputConfig c{};
    c.SetRangeHigh(11.0f);
    float stored;
    std::memcpy(&stored, BytesOf(c) + 17, sizeof stored);
    EXPECT_EQ(stored, 11.0f);
}

TEST(ConfigRecordsChannel, HeadFlagBits) {
    // Nine tag characters, the unit code at byte 9 and three packed bytes. In 0x9B the low bits
    // give on-delay 3 and off-delay 2, while bits 4 and 7 enable the LL and HH limits. 0x2A is 5
    // << 3 | 2, jump object 5 with mode 2.
    const uint8_t head[13] = {'T', 'A', 'G', ' ', ' ', ' ', ' ', ' ', ' ', 18, 0x20 | 0xC0, 0x90 | 0x0B, 0x2A};
    const auto c = RecordWithBytes<InputConfig>(0, head, sizeof head);
    EXPECT_EQ(c.GetUnitCode(), 18);
    EXPECT_TRUE(c.IsEnabled());
    EXPECT_FALSE(c.IsJournalOff());
    EXPECT_EQ(c.GetRelayIndicator(), 3);
    EXPECT_EQ(c.GetOnDelayCode(), 3);
    EXPECT_EQ(c.GetOffDelayCode(), 2);
    EXPECT_TRUE(c.IsLimitEnabled(kLimitLL));
    EXPECT_FALSE(c.IsLimitEnabled(kLimitL));
    EXPECT_FALSE(c.IsLimitEnabled(kLimitH));
    EXPECT_TRUE(c.IsLimitEnabled(kLimitHH));
    // There are four limits, so index 4 reads as not enabled.
    EXPECT_FALSE(c.IsLimitEnabled(4));
    EXPECT_EQ(c.GetJumpMode(), 2);
    EXPECT_EQ(c.GetJumpObject(), 5);
}

TEST(ConfigRecordsChannel, InputAndPulseFieldsShareBytes) {
    // Starts at byte 38. Bytes 39-40 read as 0x1234 and bytes 43-44 as 0x2185. The getters do not
    // check which use the record has, so the caller must know whether input or pulse fields apply.
    const uint8_t tail[7] = {0x01, 0x34, 0x12, 0x04, 25, 0x85, 0x21};
    const auto c = RecordWithBytes<InputConfig>(38, tail, sizeof tail);
    EXPECT_TRUE(c.IsRangeFaultEnabled());
    EXPECT_TRUE(c.IsTotalising());
    EXPECT_EQ(c.GetPulseDivider(), 0x1234);
    EXPECT_EQ(c.GetResetOutput(), 4);
    EXPECT_TRUE(c.HasHysteresis());
    EXPECT_EQ(c.GetHysteresis(), 5);
    EXPECT_EQ(c.GetOvrPulseCount(), 0x2185);
    EXPECT_EQ(c.GetRangeExtensionHigh(), 2);
    EXPECT_EQ(c.GetRangeExtensionLow(), 1);
}

TEST(ConfigRecordsChannel, DiscreteModeByte) {
    // Adds up to 0xEE: alarm kind in bits 0-1, the acknowledge key in bit 2, the alarm group in
    // bits 3-5 and two flags on top.
    const uint8_t mode = 0x80 | 0x40 | (5 << 3) | 0x04 | 2;
    const auto c = RecordWithBytes<DiscreteInputConfig>(18, &mode, 1);
    EXPECT_EQ(c.GetAlarmKind(), 2);
    EXPECT_TRUE(c.IsAcknowledgeKey());
    EXPECT_EQ(c.GetAlarmGroup(), 5);
    EXPECT_TRUE(c.DrivesRunStatus());
    EXPECT_TRUE(c.IsInverted());
}

TEST(ConfigRecordsEval, FormulaProfileAndTableViews) {
    EvalConfig c{};
    auto* bytes = reinterpret_cast<uint8_t*>(&c);
    // Kind 1 in bits 0-1, last point 31 in bits 2-6 and the repeat flag in bit 7.
    bytes[42] = 1 | (31 << 2) | 0x80;
    bytes[43] = 0xC9;
    bytes[44] = 0x00;
    bytes[45] = 0xA5;
    bytes[46] = 0x01;
    EXPECT_EQ(c.GetKind(), EvalConfig::kProfile);
    EXPECT_EQ(c.GetLastPointIndex(), 31);
    EXPECT_TRUE(c.IsProfileRepeating());
    // Byte 43 is the formula length in one view and the low byte of the start trigger in another,
    // so writing one changes the other.
    EXPECT_EQ(c.GetFormulaLength(), 0xC9);
    EXPECT_EQ(c.GetStartTrigger(), 0x00C9);
    EXPECT_EQ(c.GetStopTrigger(), 0x01A5);

    // The last profile point ends exactly at the record's end.
    const ProfilePoint p{12.5f, 0x12, 30, 15};
    c.SetProfilePoint(31, p);
    EXPECT_EQ(std::memcmp(bytes + 264, &p, sizeof p), 0);
    // Of the hour byte 0x12 only the 2 counts as hours; its upper bits do not enter the time. The
    // result is 7200 + 1800 + 15 = 9015 seconds.
    EXPECT_EQ(c.GetProfilePoint(31).GetSeconds(), 2u * 3600 + 30 * 60 + 15);
    EXPECT_EQ(c.GetProfilePoint(32).GetSeconds(), 0u);

    // For a table the step count takes bits 2-7, so the bit that marks a repeating profile is part
    // of the count here.
    bytes[42] = 2 | (63 << 2);
    EXPECT_EQ(c.GetTableStepCount(), 63);
    c.SetTableValue(55, 3.5f);
    float stored;
    std::memcpy(&stored, bytes + 44 + 4 * 55, sizeof stored);
    EXPECT_EQ(stored, 3.5f);
    EXPECT_EQ(c.GetTableValue(55), 3.5f);
    // Points past the record (a step count up to 63 asks for 65) read as 0
    // and are never written.
    EvalConfig next[2]{};
    // Point 56 would start at 44 + 4 * 56 = 268 in a 271-byte record and spill one byte into the
    // next one's tag, which is why a second record is checked.
    next[0].SetTableValue(56, 9.0f);
    next[0].SetTableValue(64, 9.0f);
    EXPECT_EQ(next[0].GetTableValue(64), 0.0f);
    EXPECT_EQ(next[1].GetRangeLow(), 0.0f);
    EXPECT_EQ(next[1].tag[0], 0);
}

TEST(ConfigRecordsOutput, LogicTablesByType) {
    OutputConfig c{};
    auto* bytes = reinterpret_cast<uint8_t*>(&c);
    // Five bytes: an operation with its invert flags, then two operands. Operand 0x1157 splits
    // into selector 0x1000 and object 0x157.
    const LogicEntry e{0x41, 0x1157, 486};

    c.typeBits = OutputConfig::kDiscrete;
    EXPECT_EQ(c.GetLogicEntryCount(), 50u);
    // A discrete output has separate on and off tables of 50 entries, and the off table starts at
    // byte 290.
    c.SetLogicEntry(true, 0, e);
    EXPECT_EQ(std::memcmp(bytes + 290, &e, sizeof e), 0);
    const LogicEntry back = c.GetLogicEntry(true, 0);
    EXPECT_EQ(back.GetOperation(), LogicEntry::kAnd);
    EXPECT_TRUE(back.IsInvertA());
    EXPECT_FALSE(back.IsInvertB());
    EXPECT_EQ(LogicEntry::OperandObject(back.GetOperandA()), 0x157);
    EXPECT_EQ(LogicEntry::OperandSelector(back.GetOperandA()), 0x1000);
    EXPECT_TRUE(c.GetLogicEntry(false, 50).IsEmpty());

    // Other types have one 100-entry table running into the off area.
    OutputConfig s{};
    s.typeBits = OutputConfig::kSignal;
    EXPECT_EQ(s.GetLogicEntryCount(), 100u);
    // Entry 99 takes bytes 511-515. This overwrites what a discrete output keeps from byte 290 on,
    // so typeBits has to be set before entries are written.
    s.SetLogicEntry(false, 99, e);
    EXPECT_EQ(std::memcmp(BytesOf(s) + 16 + 5 * 99, &e, sizeof e), 0);
    EXPECT_EQ(s.GetLogicEntry(false, 99).GetOperandB(), 486);
    EXPECT_TRUE(s.GetLogicEntry(true, 0).IsEmpty());
    EXPECT_TRUE(s.GetLogicEntry(false, 100).IsEmpty());
    s.SetLogicEntry(false, 100, e);  // ignored
    // Byte 516 is where entry 100 would begin, so it shows that the write was dropped.
    EXPECT_EQ(BytesOf(s)[516], 0);
}

TEST(ConfigRecordsOutput, MasksAndBits) {
    OutputConfig c{};
    auto* bytes = reinterpret_cast<uint8_t*>(&c);
    // Bit n is bit n % 8 of byte n / 8, so bit 9 is 0x02 in the mask's second byte. Masks are
    // numbered from 0 in the calls, so index 1 is the second.
    bytes[153 + 1] = 0x02;  // on-mask 2, bit 9
    bytes[427] = 0x01;      // off-mask 2, bit 0
    EXPECT_TRUE(c.GetOnMask(1).Test(9));
    EXPECT_FALSE(c.GetOnMask(0).Test(9));
    EXPECT_TRUE(c.GetOffMask(1).Test(0));
    EXPECT_FALSE(c.GetOnMask(1).Test(EventMask::kBitCount));

    EventMask m{};
    // 1078 is 134 * 8 + 6, hence 0x40 in byte 134.
    m.Set(1078);
    EXPECT_EQ(m.bits[134], 0x40);
    m.Set(EventMask::kBitCount);  // ignored
    m.Set(1078, false);
    EXPECT_TRUE(m.IsEmpty());

    // Output type 4 in the low bits, with the off-mask kind 1 and the on-mask kind 3 above it.
    bytes[9] = 0xC0 | 0x10 | 4;
    bytes[11] = 0x02;
    // Alarm group 6 in bits 0-2, signal source 1 in bits 3-4, blink mode 3 in bits 5-6 and the
    // silencing flag in bit 7.
    bytes[14] = 0x80 | (3 << 5) | (1 << 3) | 6;
    EXPECT_EQ(c.GetType(), OutputConfig::kPwm);
    EXPECT_EQ(c.GetOnMaskKind(), 3);
    EXPECT_EQ(c.GetOffMaskKind(), 1);
    EXPECT_TRUE(c.IsActive());
    EXPECT_FALSE(c.IsNotAlarm());
    EXPECT_EQ(c.GetAlarmGroup(), 6);
    EXPECT_EQ(c.GetSignalSource(), 1);
    EXPECT_EQ(c.GetBlinkMode(), 3);
    EXPECT_TRUE(c.IsGroupAckSilencing());
}

TEST(ConfigRecordsLoop, TuningAndLimitOffsets) {
    struct Case {
        size_t offset;
        float (*read)(const MainLoopConfig&);
    };
    // Getters with an index pick one of two tuning sets stored side by side, as at 4 and 8. The
    // lambdas capture nothing, so they convert to plain function pointers.
    const Case cases[] = {
        {4, [](const MainLoopConfig& c) { return c.GetProportionalFactor(0); }},
        {8, [](const MainLoopConfig& c) { return c.GetProportionalFactor(1); }},
        {12, [](const MainLoopConfig& c) { return c.GetIntegralTime(0); }},
        {16, [](const MainLoopConfig& c) { return c.GetIntegralTime(1); }},
        {20, [](const MainLoopConfig& c) { return c.GetOutputLow(); }},
        {24, [](const MainLoopConfig& c) { return c.GetOutputHigh(); }},
        {28, [](const MainLoopConfig& c) { return c.GetPulsesPerHour(); }},
        {52, [](const MainLoopConfig& c) { return c.GetDerivativeFactor(0); }},
        {56, [](const MainLoopConfig& c) { return c.GetDerivativeFactor(1); }},
        {60, [](const MainLoopConfig& c) { return c.GetGain(0); }},
        {64, [](const MainLoopConfig& c) { return c.GetGain(1); }},
        {68, [](const MainLoopConfig& c) { return c.GetSetpointLow(); }},
        {72, [](const MainLoopConfig& c) { return c.GetSetpointHigh(); }},
        {80, [](const MainLoopConfig& c) { return c.GetAltProportionalFactor(); }},
        {84, [](const MainLoopConfig& c) { return c.GetAltIntegralTime(); }},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.read(RecordWithFloat<MainLoopConfig>(k.offset, 42.5f)), 42.5f) << "offset " << k.offset;

    // The top four bits of the field are not part of the channel and are masked off.
    const auto pv = RecordWithU16<LoopConfig>(38, 0xF00A);
    EXPECT_EQ(pv.GetPvChannelField(), 0x00A);
    const uint8_t flags = 0x10 | (2 << 5) | 0x04 | 1;
    const auto f = RecordWithBytes<LoopConfig>(0, &flags, 1);
    EXPECT_TRUE(f.IsEnabled());
    EXPECT_TRUE(f.HasDiscreteOutputs());
    EXPECT_EQ(f.GetOutputKind(), LoopConfig::kReverse);
    EXPECT_EQ(f.GetPairUse(), 1);
}

TEST(ConfigRecordsCycle, MakeIdleClearsOnlyTheScheduleBytes) {
    CycleProgram p{};
    auto* bytes = reinterpret_cast<uint8_t*>(&p);
    std::memset(bytes, 0xFF, sizeof p);
    // 0x06 becomes 0x05: bit 0 is set, bit 1 is cleared and bit 2 stays as it was.
    p.flags = 0x06;
    p.MakeIdle();
    EXPECT_EQ(p.flags, 0x05);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[9], 0xFF);
    // The last byte of the record, 52 + 12 * 41 - 1, so the participants survive becoming idle.
    EXPECT_EQ(bytes[543], 0xFF);
}

TEST(ConfigRecordsCycle, ParticipantAndTimeFields) {
    CycleProgram p{};
    auto* bytes = reinterpret_cast<uint8_t*>(&p);
    // Participant 11, step 11, at 52 + 41 x 11 + 3 + 3 x 11.
    const size_t step = 52 + 41 * 11 + 3 + 3 * 11;
    // The action sits in the top two bits of the hour byte, so the hour has to be masked before
    // the seconds are computed: 23:59:58 gives 86398.
    bytes[step] = 0xC0 | 23;
    bytes[step + 1] = 59;
    bytes[step + 2] = 58;
    // The task follows the twelve 3-byte steps as a 16-bit value. 0xF005 reads as 5, so its top
    // bits are dropped.
    bytes[52 + 41 * 11 + 39] = 0x05;
    bytes[52 + 41 * 11 + 40] = 0xF0;
    EXPECT_EQ(p.participants[11].steps[11].GetAction(), 3);
    EXPECT_EQ(p.participants[11].steps[11].GetSeconds(), 23u * 3600 + 59 * 60 + 58);
    EXPECT_EQ(p.participants[11].GetTask(), 5);
}

TEST(ConfigRecordsArchive, ScaleAndPositionOffsets) {
    EXPECT_EQ(RecordWithFloat<ArchiveChannelConfig>(4, -1.0f).GetScaleLow(), -1.0f);
    EXPECT_EQ(RecordWithFloat<ArchiveChannelConfig>(8, 99.0f).GetScaleHigh(), 99.0f);
    // The source is signed, so 0xFFFF reads as -1.
    EXPECT_EQ(RecordWithU16<ArchiveChannelConfig>(2, 0xFFFF).GetSource(), -1);
    EXPECT_EQ(RecordWithU16<ArchiveChannelConfig>(26, 0x3123).GetDirectoryPosition(), 0x3123);
    // Two codes share the byte: the period 7 in the low half and the depth 10 in the high half.
    const uint8_t pd = 0xA7;
    const auto c = RecordWithBytes<ArchiveChannelConfig>(1, &pd, 1);
    EXPECT_EQ(c.GetPeriodCode(), 7);
    EXPECT_EQ(c.GetDepthCode(), 10);
}

TEST(ConfigRecordsScreens, TrendViewSettersKeepOtherBits) {
    TrendGroupConfig g{};
    // The top three bits do not belong to the offset, and the setter has to carry them over.
    g.offsetBits = 0xE0;
    g.zoomScale = 0x00;
    g.SetOffset(18);
    g.SetZoom(9);
    g.SetTimeScale(7);
    EXPECT_EQ(g.offsetBits, 0xE0 | 18);
    EXPECT_EQ(g.zoomScale, 0x79);
    EXPECT_EQ(g.GetOffset(), 18);
    EXPECT_EQ(g.GetZoom(), 9);
    EXPECT_EQ(g.GetTimeScale(), 7);
    EXPECT_EQ(g.GetPenChannel(12), 0);
}

TEST(ConfigRecordsScreens, MnemoTrendPensAndDrawLimits) {
    MnemoElementConfig e{};
    auto* bytes = reinterpret_cast<uint8_t*>(&e);
    // Pen 0 is the element's own object; pens 1 to 3 are 16-bit values at bytes 16, 18 and 20. A
    // fifth pen reads as 0.
    e.object = 3;
    bytes[16] = 7;
    bytes[18] = 8;
    bytes[20] = 0x01;
    bytes[21] = 0x01;
    EXPECT_EQ(e.GetTrendPen(0), 3);
    EXPECT_EQ(e.GetTrendPen(1), 7);
    EXPECT_EQ(e.GetTrendPen(2), 8);
    EXPECT_EQ(e.GetTrendPen(3), 0x101);
    EXPECT_EQ(e.GetTrendPen(4), 0);

    // Only the low half of the byte is the type, so 0xF7 is type 7, and 0xF0 further down is type
    // 0, which is not drawn.
    e.type = 0xF7;
    // 613 is the largest width that is drawn, and one more hides the element. The height of 471 is
    // accepted too.
    e.width = 613;
    e.height = 471;
    EXPECT_EQ(e.GetType(), 7);
    EXPECT_TRUE(e.IsDrawn());
    e.width = 614;
    EXPECT_FALSE(e.IsDrawn());
    e.width = 10;
    e.type = 0xF0;
    EXPECT_FALSE(e.IsDrawn());
}

// Each test gets a new fixture object, so the record starts zeroed every time.
class ConfigRecordsCommon : public ::testing::Test {
protected:
    CommonConfig c{};
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(&c); }
};

TEST_F(ConfigRecordsCommon, ShiftModeAndSummerTime) {
    Bytes()[2] = 0x60;
    EXPECT_EQ(c.GetShiftMode(), 3);
    EXPECT_TRUE(c.IsSummerTimeKept());
    // Bit 7 works the other way round: summer time is kept while it is clear. 0x89 also holds
    // archive layout 2 in bits 2-3 and blocking in bit 0.
    Bytes()[2] = 0x80 | (2 << 2) | 1;
    EXPECT_FALSE(c.IsSummerTimeKept());
    EXPECT_EQ(c.GetArchiveLayout(), 2);
    EXPECT_TRUE(c.IsBlockingEnabled());
    EXPECT_EQ(c.GetShiftMode(), 0);
}

TEST_F(ConfigRecordsCommon, ProgramPauseNeedsBothBits) {
    struct Case {
        uint8_t byte50;
        bool pause;
    };
    // Pausing needs bits 3 and 4 together, while bit 4 alone already allows switching programs.
    for (const Case k : {Case{0x18, true}, Case{0x08, false}, Case{0x10, false}, Case{0xFF, true}}) {
        Bytes()[50] = k.byte50;
        EXPECT_EQ(c.IsProgramPauseAllowed(), k.pause) << int(k.byte50);
    }
    Bytes()[50] = 0x10;
    EXPECT_TRUE(c.IsProgramSwitchAllowed());
    Bytes()[50] = 0x80 | 0x20 | 0x04;
    EXPECT_TRUE(c.AreModulesBypassed());
    EXPECT_TRUE(c.AllowsLoopTuning());
    EXPECT_TRUE(c.IsProgramControlOn());
}

TEST_F(ConfigRecordsCommon, HasOneGroupKind) {
    struct Case {
        uint8_t counts[4];
        bool one;
    };
    // Bytes 5-8 count four kinds of group. The answer is true while at most one count is nonzero,
    // so a record with no groups passes too.
    const Case cases[] = {
        {{0, 0, 0, 0}, true}, {{2, 0, 0, 0}, true}, {{0, 0, 0, 16}, true},
        {{1, 1, 0, 0}, false}, {{0, 3, 0, 1}, false}, {{8, 24, 24, 16}, false},
    };
    for (const Case& k : cases) {
        std::memcpy(Bytes() + 5, k.counts, 4);
        EXPECT_EQ(c.HasOneGroupKind(), k.one)
            << int(k.counts[0]) << int(k.counts[1]) << int(k.counts[2]) << int(k.counts[3]);
    }
}

TEST_F(ConfigRecordsCommon, KeyReaders) {
    struct Case {
        uint8_t bit;
        bool (CommonConfig::*read)() const;
    };
    const Case cases[] = {
        {0, &CommonConfig::IsKey13Input}, {1, &CommonConfig::IsKey13Latching},
        {2, &CommonConfig::IsKey14Input}, {3, &CommonConfig::IsKey14Latching},
        {4, &CommonConfig::IsKey15Used},  {5, &CommonConfig::IsKey15Input},
        {6, &CommonConfig::IsKey15Latching},
    };
    for (const Case& k : cases) {
        // One bit is set at a time and all seven readers are asked, so a reader that looks at
        // another key's bit is caught.
        Bytes()[51] = static_cast<uint8_t>(1u << k.bit);
        for (const Case& other : cases)
            EXPECT_EQ((c.*other.read)(), other.bit == k.bit) << int(k.bit) << " " << int(other.bit);
    }
    // Labels are 24 bytes apart from byte 52, with key 13 first, so key 14 starts at 76. Keys
    // without a label give a null pointer, which callers have to check.
    Bytes()[52 + 24] = 'K';
    EXPECT_EQ(c.GetKeyLabel(14)[0], 'K');
    EXPECT_EQ(c.GetKeyLabel(12), nullptr);
}

TEST_F(ConfigRecordsCommon, DelaysAndAccessCodes) {
    Bytes()[9 + 2] = 7;
    Bytes()[13 + 3] = 4;
    // Bits 0-3 mark long on-delays and bits 4-7 long off-delays. Long delays count 50 passes per
    // unit, so on-delay 2 gives 7 * 50 = 350, while off-delay 3 is short and stays 4.
    Bytes()[17] = 0x04 | 0x10;
    EXPECT_EQ(c.GetOnDelayPasses(2), 350u);
    EXPECT_EQ(c.GetOffDelayPasses(3), 4u);
    EXPECT_TRUE(c.IsOffDelayLong(0));

    // The pattern runs from 0x11 to 0x99 and is never zero, so each cleared byte can be seen.
    for (int i = 0; i < 12; ++i) Bytes()[124 + i] = static_cast<uint8_t>(0x11 * (i % 9 + 1));
    // A marker just before the codes, to show that clearing does not reach back beyond byte 124.
    Bytes()[123] = 0xAA;
    // Levels run from 1 to 3 with 4 bytes each, so level 3 is at 124 + 2 * 4 = 132. Other levels
    // give a null pointer.
    EXPECT_EQ(c.GetAccessCode(1), Bytes() + 124);
    EXPECT_EQ(c.GetAccessCode(3), Bytes() + 132);
    EXPECT_EQ(c.GetAccessCode(0), nullptr);
    EXPECT_EQ(c.GetAccessCode(4), nullptr);
    EXPECT_TRUE(c.HasAccessCode(2));
    c.ClearAccessCodes();
    for (int i = 124; i < 136; ++i) EXPECT_EQ(Bytes()[i], 0) << i;
    EXPECT_EQ(Bytes()[123], 0xAA);
    EXPECT_FALSE(c.HasAccessCode(1));
}

}  // namespace
