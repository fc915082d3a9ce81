/*
 * Tests the image builder from both ends: records edited through their structs or through
 * description lines, and the bytes that Build makes of them. Most tests start from a fresh
 * ImageBuilder, so a field that was not set can be expected to be zero. Description lines are
 * checked by reading the record back through its accessors, and bad lines by the error they
 * return. The last test loads the embedded image into the firmware's global records instead, which
 * is why it clears them first.
 */
#include "tools/image_builder/image_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/config_image.h"
#include "core/config_records.h"
#include "core/eeprom.h"
#include "display/char_table.h"
#include "tests/support/controller_state.h"
#include "tools/image_builder/image_description.h"

namespace {

using image_builder::ImageBuilder;

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    // Little-endian. The top byte is widened before its shift because, as a promoted int, a value
    // of 128 or more moved by 24 would not fit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

TEST(ImageBuilderTest, FreshImageHasTheBuiltInHeaderAndAnEmptyPictureStore) {
    const std::vector<uint8_t> image = ImageBuilder().Build();
    // The 32 bytes after the tail offset are the picture size table, eight sizes of 4 bytes;
    // without pictures no stream follows it.
    ASSERT_EQ(image.size(), kImageTailOffset + 32u);
    const uint8_t header[32] = {'e', 'e', 'p', 'r', 1, 0, 0, 0, 0, 2, 0, 0, '0', '1', '0', '0',
                                0,   0,   0,   0,   30, 111, 1, 1, 72, 15, 15, 0, 1, 6, 6, 4};
    EXPECT_EQ(0, std::memcmp(image.data(), header, sizeof header));
    // ASSERT ends the test at the first byte that is not zero instead of reporting thousands.
    for (size_t i = sizeof header; i < image.size(); ++i) ASSERT_EQ(image[i], 0) << i;
}

TEST(ImageBuilderTest, RecordsGoThroughTheRecordStructs) {
    ImageBuilder image;
    image.Edit<ConfigBlock::InputConfigs>(63, [](InputConfig& c) {
        c.SetRangeHigh(250.5f);
        c.SetEnabled(true);
    });
    image.Edit<ConfigBlock::NetworkEntries>(7, [](NetworkEntry& e) { e.number = 42; });
    EXPECT_EQ(image.Get<ConfigBlock::InputConfigs>(63).GetRangeHigh(), 250.5f);
    EXPECT_TRUE(image.Get<ConfigBlock::InputConfigs>(63).IsEnabled());
    const std::vector<uint8_t> bytes = image.Build();
    // Entries are 6 bytes long, so entry 7 starts 42 bytes into the block, and its number is read
    // at byte 4 of the entry, 46 bytes in.
    const uint32_t lastEntry = GetBlockLayout(ConfigBlock::NetworkEntries).offset + 7 * 6;
    EXPECT_EQ(bytes[lastEntry + 4], 42);
    // Index 63 was accepted above, so 64 is the first one past the end; Common is a single record,
    // so there 1 is already too high.
    EXPECT_THROW(image.RecordBytes(ConfigBlock::InputConfigs, 64), std::out_of_range);
    EXPECT_THROW(image.Get<ConfigBlock::Common>(1), std::out_of_range);
}

TEST(ImageBuilderTest, PictureStoreHoldsSizesThenStreams) {
    ImageBuilder image;
    image.SetPicture(1, std::vector<uint8_t>(100, 0xAB));
    image.SetPicture(3, std::vector<uint8_t>(7, 0xCD));
    const std::vector<uint8_t> bytes = image.Build();
    // Only the set pictures take room after the table: 100 + 7 = 107 bytes.
    ASSERT_EQ(bytes.size(), kImageTailOffset + 32u + 107u);
    // A picture's size stands at 4 times its index, so pictures 1 and 3 are at 4 and 12, and the
    // unset picture 0 reads as 0.
    EXPECT_EQ(U32At(bytes, kImageTailOffset + 0), 0u);
    EXPECT_EQ(U32At(bytes, kImageTailOffset + 4), 100u);
    EXPECT_EQ(U32At(bytes, kImageTailOffset + 12), 7u);
    EXPECT_EQ(bytes[kImageTailOffset + 32], 0xAB);
    // Picture 3 follows picture 1 directly; the unset picture 2 leaves no gap.
    EXPECT_EQ(bytes[kImageTailOffset + 32 + 100], 0xCD);

    // This picture comes on top of the 107 bytes already set. The overload with an error text must
    // report the failure by its result and a message.
    image.SetPicture(0, std::vector<uint8_t>(image_builder::kMaxPictureSize));
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(image.Build(out, &error));
    EXPECT_FALSE(error.empty());
}

TEST(ImageBuilderTest, EveryNamedFieldLiesInsideItsRecord) {
    std::set<std::string> names;
    for (const image_builder::FieldDef& f : image_builder::Fields()) {
        SCOPED_TRACE(f.section + "." + f.name);
        const image_builder::Section* s = image_builder::FindSection(f.section);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(names.insert(f.section + "." + f.name).second) << "named twice";
        // Has to hold before the sums below, where a count of 0 would wrap count - 1u to a huge
        // value.
        ASSERT_GE(f.count, 1);
        // This is the end of the last element, one past its final byte, hence the comparison by
        // LE. Offset 10 with 4 elements of 2 bytes at stride 2 ends at 10 + 6 + 2 = 18.
        const uint32_t lastByte = f.offset + (f.count - 1u) * f.stride + f.ByteWidth();
        EXPECT_LE(lastByte, s->recordSize);
        if (f.type == image_builder::FieldType::Bits) {
            EXPECT_GE(f.width, 1);
            // A bit field's elements must all stay within one byte: 4 elements, 2 bits wide and 2
            // apart from shift 0, end at exactly 8.
            EXPECT_LE(f.shift + (f.count - 1u) * f.bitStride + f.width, 8u);
        }
    }
}

// A description line and what it must have done to the records.
struct DescriptionCase {
    const char* line;
    // A plain function pointer, so the checks below must be lambdas without captures.
    bool (*check)(const ImageBuilder&);
};

TEST(ImageBuilderTest, DescriptionSetsNamedFieldsAndRawBytes) {
    // Several cases show a rule of the format: a short text is padded with blanks, a list fills
    // consecutive elements from the first (0xFF lands in element 3), and an index on a bit field
    // picks the bit, so on_delay_long[2] gives 0x04.
    const DescriptionCase cases[] = {
        {"input[3].range_high = 250.5",
         [](const ImageBuilder& b) { return b.Get<ConfigBlock::InputConfigs>(3).GetRangeHigh() == 250.5f; }},
        {"input[2..4].enabled = true  # a range of records",
         [](const ImageBuilder& b) {
             // The range includes both its ends: 2 and 4 are enabled, their neighbours 1 and 5 are
             // not.
             return !b.Get<ConfigBlock::InputConfigs>(1).IsEnabled() && b.Get<ConfigBlock::InputConfigs>(2).IsEnabled() &&
                    b.Get<ConfigBlock::InputConfigs>(4).IsEnabled() && !b.Get<ConfigBlock::InputConfigs>(5).IsEnabled();
         }},
        {"input[0].tag = \"TI-101\"",
         [](const ImageBuilder& b) { return std::memcmp(b.Get<ConfigBlock::InputConfigs>(0).tag, "TI-101   ", 9) == 0; }},
        {"common.backlight_timeout = 60",
         [](const ImageBuilder& b) { return b.Get<ConfigBlock::Common>().GetBacklightTimeout() == 60; }},
        {"common.unit_text[1] = \"degC\"",
         [](const ImageBuilder& b) { return std::memcmp(b.Get<ConfigBlock::Common>().GetUnitName(1), "degC  ", 6) == 0; }},
        {"common.off_delay = 1, 2, 3, 0xFF",
         [](const ImageBuilder& b) { return b.Get<ConfigBlock::Common>().GetOffDelayValue(3) == 255; }},
        {"common.on_delay_long[2] = 1",
         [](const ImageBuilder& b) { return b.Get<ConfigBlock::Common>().delaySteps == 0x04; }},
        {"common.shift_mode = 3",
         [](const ImageBuilder& b) { return b.Get<ConfigBlock::Common>().GetShiftMode() == 3; }},
        {"hardware.module[2] = 44",
         [](const ImageBuilder& b) { return b.Get<ConfigBlock::Hardware>().analogModules[2] == 44; }},
        {"device_address.ip = 192.168.0.172",
         [](const ImageBuilder& b) {
             const auto a = b.Get<ConfigBlock::DeviceAddress>();
             return a[0] == 192 && a[1] == 168 && a[2] == 0 && a[3] == 172;
         }},
        {"discrete[79].alarm_group = 5",
         [](const ImageBuilder& b) { return b.Get<ConfigBlock::DiscreteConfigs>(79).GetAlarmGroup() == 5; }},
        {"extern[127].kind = 2",
         [](const ImageBuilder& b) { return b.Get<ConfigBlock::ExternConfigs>(127).IsStatusSignal(); }},
        {"event_timer[9].object = 474",
         [](const ImageBuilder& b) { return b.Get<ConfigBlock::EventTimers>(9).GetObject() == 474; }},
        {"output[3].bytes[9] = 0x01 \"A\\x90\"",
         [](const ImageBuilder& b) {
             // Numbers and quoted text may be mixed in one raw value. 0x01 is read back as the
             // type, then 'A' as the flags and the escaped 0x90 as the options.
             const OutputConfig o = b.Get<ConfigBlock::OutputConfigs>(3);
             return o.GetType() == 1 && o.flags == 'A' && o.options == 0x90;
         }},
        {"header.device_id = \"0200\"", [](const ImageBuilder& b) { return std::memcmp(b.Body() + 12, "0200", 4) == 0; }},
    };
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.line);
        // A new image for each line, so that no check can pass on what an earlier line wrote.
        ImageBuilder image;
        std::string error;
        ASSERT_TRUE(image_builder::ApplyDescription(image, c.line, &error)) << error;
        EXPECT_TRUE(c.check(image));
    }
}

TEST(ImageBuilderTest, DescriptionErrorsNameTheLine) {
    // Several lines go just past a limit: record 64 where 63 is the last, 256 for a unit, shift
    // mode 4 where 3 is accepted above, a tag of ten characters, picture 8 of a table with eight
    // sizes. The others break the syntax or name something unknown.
    const char* bad[] = {
        "nothing[0].tag = \"A\"",
        "input[0].no_such_field = 1",
        "input[64].unit = 1",
        "input[0].unit = 256",
        "common.shift_mode = 4",
        "input[0].tag = \"TEN-CHARS!\"",
        "input[0].tag = \"Ток日\"",  // a character outside the display table
        "input[0].tag = TI101",
        "input[0].range_low = 1.5x",
        "input[0].unit 5",
        "input[0].bytes[44] = 1 2",
        "input[0].tag = \"open",
        "common.on_delay = 1 2 3 4 5",
        "device_address.ip = 192.168.0",
        "picture[8] = \"x.png\"",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        ImageBuilder image;
        std::string error;
        // The comment and the blank line put the bad line third, which shows that skipped lines
        // are counted too.
        const std::string text = std::string("# a comment\n\n") + line + "\n";
        EXPECT_FALSE(image_builder::ApplyDescription(image, text, &error));
        // rfind from position 0 can match only at the start, so this tests for the prefix.
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
    }
}

TEST(ImageBuilderTest, RussianTextsBecomeDisplayCodes) {
    ImageBuilder image;
    std::string error;
    ASSERT_TRUE(image_builder::ApplyDescription(image, "input[0].tag = \"Ток-1\"\n", &error)) << error;
    const InputConfig in = image.Get<ConfigBlock::InputConfigs>(0);
    const auto want = "Ток-1"_dt;
    // Five bytes for five characters: each Cyrillic letter, two bytes in UTF-8, has become a
    // single display code.
    EXPECT_EQ(std::memcmp(in.tag, want.c_str(), 5), 0);
    EXPECT_EQ(in.tag[5], ' ');  // blank-padded
}

// The embedded built-in image, as the host loads it at start.
TEST(ImageBuilderTest, DemoImageLoads) {
    // Without this, values left in the records from before could satisfy the checks below even if
    // the load had not set them.
    ClearConfigRecords();
    ASSERT_GE(kDemoImageSize, size_t{kImageTailOffset + 32});
    // The device's built-in image is this long; ours keeps that length
    // while its pictures fit the same room.
    EXPECT_EQ(kDemoImageSize, size_t{148823});
    ASSERT_TRUE(LoadConfigImage(kDemoImage, kDemoImageSize));
    EXPECT_STREQ(g_deviceIdText, "00100");
    const uint8_t address[4] = {192, 168, 0, 172};
    EXPECT_EQ(0, std::memcmp(g_deviceAddress, address, 4));
    EXPECT_NE(g_hardwareConfig.boardCodes[0], 0);
    EXPECT_TRUE(g_inputConfigs[0].IsEnabled());
    EXPECT_TRUE(g_discreteConfigs[0].IsEnabled());
    // The pictures of the first two mimic schemes, back to back after the
    // size table.
    const uint8_t* store = g_eepromMemory + kPictureStoreAddress;
    // Only the first two entries of the size table are needed: the first size also tells where the
    // second stream begins.
    uint32_t sizes[2];
    std::memcpy(sizes, store, sizeof sizes);
    EXPECT_GT(sizes[0], 0u);
    EXPECT_GT(sizes[1], 0u);
    const uint8_t signature[4] = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(0, std::memcmp(store + 32, signature, 4));
    // The second stream starts right after the first, so a wrong first size would show here as a
    // missing PNG signature.
    EXPECT_EQ(0, std::memcmp(store + 32 + sizes[0], signature, 4));
}

}  // namespace
