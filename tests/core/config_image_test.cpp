/*
 * Checks loading a configuration image into the controller's tables and EEPROM, and saving the
 * tables back into an image file. An image is a header, the record blocks at fixed offsets, room
 * for the journal and a tail that goes to the picture store. The tests build a patterned image,
 * capture the controller state, load, and compare the tables with the same bytes cut from the
 * image. Loading from a file checks the header and reports failures to the user, while loading
 * from memory checks only the length. Tables, EEPROM and journal are globals, so a refused load is
 * proved by comparing the whole state before and after.
 */
#include "core/config_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config_records.h"
#include "core/eeprom.h"
#include "core/event_journal.h"
#include "tests/support/test_host.h"
#include "tools/image_builder/image_builder.h"

namespace {

using image_builder::ImageBuilder;

// In order, the texts say: load error, error while loading the configuration, controller type
// mismatch, and unsupported controller version, contact support. They have to match the loader's
// texts byte for byte.
constexpr const char* kCaption = "Ошибка загрузки";
constexpr const char* kLoadFailed = "Ошибка при загрузке конфигурации";
constexpr const char* kWrongType = "Несовпадение типа контроллера";
constexpr const char* kWrongVersion = "Неподдерживаемая версия контроллера, обратитесь в техподдержку";

// Everything a load may change: the records, the EEPROM, the journal and the
// identifier.
struct ControllerState {
    std::vector<uint8_t> blocks;
    std::vector<uint8_t> eeprom;
    std::vector<uint8_t> journal;
    int16_t eventCount;
    int16_t eventWriteIndex;
    uint32_t runningTime;
    std::string deviceId;

    static ControllerState Capture() {
        ControllerState s;
        s.blocks = AllBlocks();
        s.eeprom.assign(g_eepromMemory, g_eepromMemory + kEepromSize);
        // The journal is taken as raw bytes, so a change in any field or padding of a record shows
        // up.
        const auto* j = reinterpret_cast<const uint8_t*>(g_eventRecords);
        s.journal.assign(j, j + sizeof g_eventRecords);
        s.eventCount = g_eventCount;
        s.eventWriteIndex = g_eventWriteIndex;
        s.runningTime = g_runningTime;
        s.deviceId = g_deviceIdText;
        return s;
    }

    // The RAM tables of every block, in image order.
    static std::vector<uint8_t> AllBlocks() {
        std::vector<uint8_t> out;
        for (const ConfigBlockLayout& b : kConfigBlockLayout) {
            // Blocks are joined without the gaps between them, the same way BlocksOf does it, so
            // the two results can be compared directly.
            const uint8_t* p = GetConfigBlockData(b.block);
            out.insert(out.end(), p, p + b.Size());
        }
        return out;
    }

    // The defaulted comparison covers all members, so a field added to this struct is compared
    // without further work as long as Capture fills it.
    bool operator==(const ControllerState&) const = default;
};

// The same bytes taken from an image.
std::vector<uint8_t> BlocksOf(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> out;
    for (const ConfigBlockLayout& b : kConfigBlockLayout) {
        // The image has to reach the end of the last block, otherwise these iterators run past the
        // vector.
        out.insert(out.end(), image.begin() + b.offset, image.begin() + b.End());
    }
    return out;
}

// A load wipes the three 4-byte access codes at bytes 124-135 of the common record, so an expected
// image needs the same 12 bytes zeroed before it is compared.
void ClearAccessCodesIn(std::vector<uint8_t>& image) {
    std::memset(image.data() + GetBlockLayout(ConfigBlock::Common).offset + 124, 0, 12);
}

// Every byte of every block set, differently for each seed, and a tail.
ImageBuilder PatternedImage(uint8_t seed) {
    ImageBuilder image;
    for (const ConfigBlockLayout& b : kConfigBlockLayout) {
        for (uint32_t r = 0; r < b.count; ++r) {
            uint8_t* p = image.RecordBytes(b.block, r);
            for (uint32_t i = 0; i < b.recordSize; ++i) {
                // The sum is cut to 8 bits. With seed 1, byte 2 of record 1 in a block whose enum
                // value is 2 becomes 1 + 62 + 7 + 2 = 72.
                p[i] = static_cast<uint8_t>(seed + 31 * static_cast<unsigned>(b.block) + 7 * r + i);
            }
        }
    }
    // The picture gives the image a tail, filled with a value that also depends on the seed: seed
    // 1 gives 0x5B.
    image.SetPicture(0, std::vector<uint8_t>(300, static_cast<uint8_t>(seed ^ 0x5A)));
    return image;
}

class ConfigImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A journal with records, a running time and an EEPROM tail, so that
        // "nothing changed" and "emptied" can be told apart.
        g_eventCount = 5;
        g_eventWriteIndex = 5;
        g_runningTime = 1234;
        g_eventRecords[0].code = 77;
        for (uint32_t i = kPictureStoreAddress; i < kEepromSize; ++i) g_eepromMemory[i] = static_cast<uint8_t>(i * 13);
    }
    void TearDown() override {
        // remove_all takes files and directories alike and accepts a path that was never created,
        // which the tests for absent files rely on.
        for (const std::string& path : files_) std::filesystem::remove_all(path);
    }

    // Only reserves a name and registers it for removal; nothing is created. The test name and
    // process id keep parallel runs apart.
    std::string TempPath(const std::string& name) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string path = ::testing::TempDir() + "config_image_" + info->name() + "_" +
                           std::to_string(::getpid()) + "_" + name;
        files_.push_back(path);
        return path;
    }
    std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = TempPath(name);
        EXPECT_TRUE(image_builder::WriteFile(path, bytes));
        return path;
    }
    // The ASSERT leaves only this helper, not the calling test, but it keeps messages[0] from
    // being read when there is no message.
    void ExpectOneMessage(const char* text) {
        ASSERT_EQ(g_testHost.messages.size(), 1u);
        EXPECT_EQ(g_testHost.messages[0].text, text);
        EXPECT_EQ(g_testHost.messages[0].caption, kCaption);
    }

    std::vector<std::string> files_;
};

TEST_F(ConfigImageTest, HeaderChecksRefuseWithTheirMessageAndChangeNothing) {
    struct Case {
        uint32_t offset;
        uint8_t value;
        const char* message;
    };
    // Bytes 21 and 22 identify the controller type and bytes 23 and 24 its version. Each case
    // spoils one byte of an image that would otherwise load.
    const Case cases[] = {
        {21, 110, kWrongType},
        {22, 2, kWrongType},
        {23, 2, kWrongVersion},
        {24, 71, kWrongVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << c.offset << " = " << int{c.value});
        // Messages pile up in the host, so they are dropped before each case for ExpectOneMessage
        // to see only its own.
        g_testHost.Reset();
        std::vector<uint8_t> image = PatternedImage(1).Build();
        image[c.offset] = c.value;
        const std::string path = WriteTemp("header" + std::to_string(c.offset), image);
        const ControllerState before = ControllerState::Capture();
        EXPECT_FALSE(LoadConfigImageFile(path.c_str()));
        ExpectOneMessage(c.message);
        EXPECT_TRUE(ControllerState::Capture() == before);
    }
}

TEST_F(ConfigImageTest, FilesThatCannotBeReadOrAreShortAreRefused) {
    const std::vector<uint8_t> good = PatternedImage(1).Build();
    auto prefix = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    const std::string dir = TempPath("dir");
    std::filesystem::create_directory(dir);
    // The last two files have a complete header and fail only on length. The last one is a single
    // byte short, which fixes the smallest accepted size at kImageBlocksEnd.
    const std::string paths[] = {
        TempPath("missing"),
        dir,
        WriteTemp("empty", {}),
        WriteTemp("header-cut", prefix(24)),   // byte 24 is missing
        WriteTemp("header-only", prefix(512)),
        WriteTemp("records-cut", prefix(kImageBlocksEnd - 1)),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        g_testHost.Reset();
        // Taken anew for each file, after the files are written and right before the load.
        const ControllerState before = ControllerState::Capture();
        EXPECT_FALSE(LoadConfigImageFile(path.c_str()));
        ExpectOneMessage(kLoadFailed);
        EXPECT_TRUE(ControllerState::Capture() == before);
    }
}

TEST_F(ConfigImageTest, LoadTakesAnySignatureEmptiesTheJournalAndClearsAccessCodes) {
    ImageBuilder builder = PatternedImage(3);
    std::memcpy(builder.Body(), "XXXX", 4);
    builder.Body()[4] = 9;  // neither are the other header fields checked
    builder.SetDeviceId("0100");
    std::vector<uint8_t> image = builder.Build();
    // Makes sure the image does carry an access code, since otherwise the check that loading
    // clears it would prove nothing.
    ASSERT_NE(image[GetBlockLayout(ConfigBlock::Common).offset + 124], 0);
    const std::vector<uint8_t> journalBefore = ControllerState::Capture().journal;

    ASSERT_TRUE(LoadConfigImageFile(WriteTemp("image", image).c_str()));
    EXPECT_TRUE(g_testHost.messages.empty());
    // The four characters of the identifier are shown as five, with a leading zero.
    EXPECT_STREQ(g_deviceIdText, "00100");
    EXPECT_EQ(g_eventCount, 0);
    EXPECT_EQ(g_eventWriteIndex, 0);
    EXPECT_EQ(g_runningTime, 0u);
    // Emptying the journal resets only the count, the write index and the running time.
    EXPECT_EQ(ControllerState::Capture().journal, journalBefore);  // records themselves are kept
    for (unsigned level = 1; level <= 3; ++level) EXPECT_FALSE(g_commonConfig.HasAccessCode(level));
    // Done after the load, so the loader itself was given the codes and had to clear them.
    ClearAccessCodesIn(image);
    EXPECT_EQ(ControllerState::AllBlocks(), BlocksOf(image));
    // The tail landed at 0x20000, and the EEPROM after it is as it was.
    const size_t tail = image.size() - kImageTailOffset;
    EXPECT_EQ(0, std::memcmp(g_eepromMemory + kPictureStoreAddress, image.data() + kImageTailOffset, tail));
    // The first byte behind the tail still holds the i * 13 pattern from SetUp, so the copy
    // stopped at the tail's own length.
    EXPECT_EQ(g_eepromMemory[kPictureStoreAddress + tail], static_cast<uint8_t>((kPictureStoreAddress + tail) * 13));
}

TEST_F(ConfigImageTest, ImageWithoutTailLeavesTheEepromAlone) {
    const std::vector<uint8_t> full = PatternedImage(5).Build();
    // The first size ends exactly where a tail would begin; the second also lacks the journal room
    // and is the shortest image that loads.
    for (size_t size : {size_t{kImageTailOffset}, size_t{kImageBlocksEnd}}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> image(full.begin(), full.begin() + size);
        const std::vector<uint8_t> eepromBefore = ControllerState::Capture().eeprom;
        ASSERT_TRUE(LoadConfigImageFile(WriteTemp("image" + std::to_string(size), image).c_str()));
        EXPECT_EQ(ControllerState::Capture().eeprom, eepromBefore);
        ClearAccessCodesIn(image);
        EXPECT_EQ(ControllerState::AllBlocks(), BlocksOf(image));
    }
}

TEST_F(ConfigImageTest, TailLongerThanTheEepromIsCut) {
    std::vector<uint8_t> image = PatternedImage(7).Build();
    // Makes the file 1000 bytes longer than the largest image, so its tail does not fit the
    // picture store.
    image.resize(kImageMaxSize + 1000);
    for (size_t i = kImageTailOffset; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 5 + 1);
    ASSERT_TRUE(LoadConfigImageFile(WriteTemp("long", image).c_str()));
    EXPECT_EQ(0, std::memcmp(g_eepromMemory + kPictureStoreAddress, image.data() + kImageTailOffset,
                             kImageTailMaxSize));

    // The same from memory.
    std::memset(g_eepromMemory + kPictureStoreAddress, 0, kImageTailMaxSize);
    // The store was zeroed just before, so a match can only come from this second load.
    ASSERT_TRUE(LoadConfigImage(image.data(), image.size()));
    EXPECT_EQ(0, std::memcmp(g_eepromMemory + kPictureStoreAddress, image.data() + kImageTailOffset,
                             kImageTailMaxSize));
}

TEST_F(ConfigImageTest, MemoryLoadChecksOnlyThatTheRecordsAreThere) {
    std::vector<uint8_t> image = PatternedImage(9).Build();
    const ControllerState before = ControllerState::Capture();
    EXPECT_FALSE(LoadConfigImage(nullptr, image.size()));
    // The length is checked before anything is written, so one missing byte leaves the state as it
    // was.
    EXPECT_FALSE(LoadConfigImage(image.data(), kImageBlocksEnd - 1));
    EXPECT_TRUE(ControllerState::Capture() == before);

    image[kImageControllerTypeOffset] = 112;  // no header check from memory
    ASSERT_TRUE(LoadConfigImage(image.data(), image.size()));
    // Covers the two refused loads above as well, as the host is not reset in between: loading
    // from memory shows no message.
    EXPECT_TRUE(g_testHost.messages.empty());
    EXPECT_EQ(g_eventCount, 0);
    EXPECT_EQ(g_runningTime, 0u);
    EXPECT_FALSE(g_commonConfig.HasAccessCode(1));
    ClearAccessCodesIn(image);
    EXPECT_EQ(ControllerState::AllBlocks(), BlocksOf(image));
}

TEST_F(ConfigImageTest, SaveThenLoadGivesBackEveryBlock) {
    std::vector<uint8_t> original = PatternedImage(11).Build();
    ASSERT_TRUE(LoadConfigImage(original.data(), original.size()));
    // Taken after the load, so the access codes are already zero here. Later comparisons use this
    // and not the original image.
    const std::vector<uint8_t> loaded = ControllerState::AllBlocks();

    // Saving into another image writes only the blocks: its header, gaps,
    // journal room and tail stay.
    ImageBuilder other = PatternedImage(99);
    other.SetDeviceId("7777");
    std::vector<uint8_t> target = other.Build();
    for (size_t i = kImageBlocksEnd; i < kImageTailOffset; ++i) target[i] = static_cast<uint8_t>(i);
    const std::string path = WriteTemp("target", target);
    ASSERT_TRUE(SaveConfigImageFile(path.c_str()));

    std::vector<uint8_t> saved;
    ASSERT_TRUE(image_builder::ReadFile(path, saved));
    ASSERT_EQ(saved.size(), target.size());
    EXPECT_EQ(BlocksOf(saved), loaded);
    // The expected file is the old target with only the blocks replaced. The blocks themselves
    // were compared with the tables just above.
    std::vector<uint8_t> expected = target;
    for (const ConfigBlockLayout& b : kConfigBlockLayout) {
        std::memcpy(expected.data() + b.offset, saved.data() + b.offset, b.Size());
    }
    EXPECT_EQ(saved, expected);

    // Wipes the tables so that the next comparison passes only if the load really fills them.
    for (const ConfigBlockLayout& b : kConfigBlockLayout) std::memset(GetConfigBlockData(b.block), 0, b.Size());
    ASSERT_TRUE(LoadConfigImageFile(path.c_str()));
    EXPECT_EQ(ControllerState::AllBlocks(), loaded);
    // The identifier comes from the target's header, which saving left alone, and not from the
    // image loaded first.
    EXPECT_STREQ(g_deviceIdText, "07777");
    // These tables hold no access codes, so they can be compared with the original image directly.
    EXPECT_EQ(0, std::memcmp(g_networkEntries, original.data() + GetBlockLayout(ConfigBlock::NetworkEntries).offset,
                             sizeof g_networkEntries));
    EXPECT_EQ(0, std::memcmp(g_discreteConfigs,
                             original.data() + GetBlockLayout(ConfigBlock::DiscreteConfigs).offset,
                             sizeof g_discreteConfigs));
}

TEST_F(ConfigImageTest, SaveNeedsAnExistingFile) {
    const std::string path = TempPath("absent");
    // Saving updates an image in place, so a missing file is neither created nor reported with a
    // message; only the result tells.
    EXPECT_FALSE(SaveConfigImageFile(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(g_testHost.messages.empty());
}

TEST(ConfigMemoryTest, RecordBytesLieAtTheirImageOffsetFromTheConfigurationMemory) {
    // The image offsets of the writers' records: the first record (the whole
    // area), the hardware record, the device address and a loop field.
    struct Case {
        const void* byte;
        uint32_t imageOffset;
    } cases[] = {
        {&g_inputConfigs[0], 512},
        {&g_hardwareConfig, 116908},
        {g_deviceAddress, 117388},
        {reinterpret_cast<const uint8_t*>(&g_auxLoopConfigs[1]) + 5, 116172 + 80 + 5},
        {reinterpret_cast<const uint8_t*>(&g_networkEntries[7]) + 5, 117392 + 47},
    };
    // The records form one area starting at 0x100000, which stands for image offset 512. The
    // hardware record gives 0x100000 + 116908 - 512 = 0x11C6AC.
    for (const Case& c : cases)
        EXPECT_EQ(GetConfigRecordAddress(c.byte), 0x100000u + c.imageOffset - 512u) << c.imageOffset;
    // Outside the records.
    const int local = 0;
    // 0 means that the pointer lies in none of the record tables.
    EXPECT_EQ(GetConfigRecordAddress(&local), 0u);
    EXPECT_EQ(GetConfigRecordAddress(nullptr), 0u);
}

}  // namespace
