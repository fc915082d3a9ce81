/*
 * Moves the configuration between an image, in memory or in a file, and the RAM record tables. One
 * table, kConfigBlocks, pairs each block's image offset with its RAM table, and loading, saving
 * and address lookup all walk it. Both loaders finish their checks before ApplyImage changes
 * anything, so a refused image leaves the running configuration intact. Saving only overwrites the
 * blocks inside an existing file.
 */
#include "core/config_image.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "core/config_records.h"
#include "core/eeprom.h"
#include "core/event_journal.h"
#include "core/host_interface.h"
#include "core/state_reset.h"

// Six bytes: a fixed '0', four characters from the image header and the terminator.
char g_deviceIdText[6] = "01234";

namespace {
const StateReset kStateReset([] { std::memcpy(g_deviceIdText, "01234", sizeof g_deviceIdText); });
}  // namespace

namespace {

constexpr const char* kLoadCaption = "Ошибка загрузки";
constexpr const char* kLoadFailedText = "Ошибка при загрузке конфигурации";
constexpr const char* kWrongTypeText = "Несовпадение типа контроллера";
constexpr const char* kWrongVersionText = "Неподдерживаемая версия контроллера, обратитесь в техподдержку";

struct ConfigBlockEntry {
    uint32_t offset;
    void* table;
    uint32_t size;
};

// Table is deduced from a reference as the whole array type, so sizeof gives the full table and
// not a pointer's size.
template <ConfigBlock B, typename Table>
constexpr ConfigBlockEntry Entry(Table& table) {
    // The copies use the RAM size at the image offset, so a mismatch would spill into the next
    // block or leave part of this one out. For the inputs both sides are 64 * 45 = 2880 bytes.
    static_assert(sizeof(Table) == GetBlockLayout(B).Size(), "RAM table and image block differ in size");
    return {GetBlockLayout(B).offset, &table, static_cast<uint32_t>(sizeof(Table))};
}

// Every configuration block from 512 to 117440, in ConfigBlock order; the two
// loaders and the writer all walk this table.
constexpr ConfigBlockEntry kConfigBlocks[] = {
    Entry<ConfigBlock::InputConfigs>(g_inputConfigs),
    Entry<ConfigBlock::DiscreteConfigs>(g_discreteConfigs),
    Entry<ConfigBlock::Common>(g_commonConfig),
    Entry<ConfigBlock::OutputConfigs>(g_outputConfigs),
    Entry<ConfigBlock::AnalogOutputSources>(g_analogOutputSources),
    Entry<ConfigBlock::EventTimers>(g_eventTimerConfigs),
    Entry<ConfigBlock::ArchiveConfigs>(g_archiveConfigs),
    Entry<ConfigBlock::EvalConfigs>(g_evalConfigs),
    Entry<ConfigBlock::TrendGroups>(g_trendGroups),
    Entry<ConfigBlock::BarGroups>(g_barGroups),
    Entry<ConfigBlock::GridScreens>(g_gridScreens),
    Entry<ConfigBlock::ExternConfigs>(g_externConfigs),
    Entry<ConfigBlock::NetworkParameters>(g_networkParameters),
    Entry<ConfigBlock::CyclePrograms>(g_cyclePrograms),
    Entry<ConfigBlock::MnemoSchemes>(g_mnemoSchemes),
    Entry<ConfigBlock::AuxLoops>(g_auxLoopConfigs),
    Entry<ConfigBlock::MainLoops>(g_mainLoopConfigs),
    Entry<ConfigBlock::Hardware>(g_hardwareConfig),
    Entry<ConfigBlock::ChannelExtras>(g_channelExtras),
    Entry<ConfigBlock::DeviceAddress>(g_deviceAddress),
    Entry<ConfigBlock::NetworkEntries>(g_networkEntries),
};
// This proves the number of entries, not their order. GetConfigBlockData indexes the table by
// ConfigBlock, so a new entry must go in at its enum position.
static_assert(sizeof(kConfigBlocks) / sizeof(kConfigBlocks[0]) == kConfigBlockCount);

void ShowLoadError(const char* text) { HostShowError(text, kLoadCaption); }

// Steps shared by both loaders, once the data is known to hold every block:
// the journal is emptied, then identifier, blocks and tail are copied, and
// the access codes are cleared.
void ApplyImage(const uint8_t* data, size_t size) {
    // Only the count and the write index are reset here; the record bytes are not cleared by this
    // function.
    CEventJournal::SetCount(0);
    CEventJournal::SetWriteIndex(0);
    g_runningTime = 0;

    g_deviceIdText[0] = '0';
    std::memcpy(g_deviceIdText + 1, data + kImageDeviceIdOffset, 4);
    g_deviceIdText[5] = '\0';

    for (const ConfigBlockEntry& block : kConfigBlocks) {
        std::memcpy(block.table, data + block.offset, block.size);
    }

    // The strict comparison keeps the subtraction from wrapping. An image of 0x20300 bytes copies
    // 0x100 bytes; the rest of the store keeps its previous contents. The cap matters for images
    // passed in memory, as the file loader reads no more than kImageMaxSize.
    if (size > kImageTailOffset) {
        size_t tail = size - kImageTailOffset;
        if (tail > kImageTailMaxSize) tail = kImageTailMaxSize;
        std::memcpy(g_eepromMemory + kPictureStoreAddress, data + kImageTailOffset, tail);
    }

    // Must follow the block copy, which brings the image's own codes in with the common record.
    g_commonConfig.ClearAccessCodes();
}

}  // namespace

uint8_t* GetConfigBlockData(ConfigBlock block) {
    const size_t i = static_cast<size_t>(block);
    return i < kConfigBlockCount ? static_cast<uint8_t*>(kConfigBlocks[i].table) : nullptr;
}

// The first byte of g_discreteConfigs, at image offset 3392, gives 0x100000 + (3392 - 512) =
// 0x100B40. Real results start at 0x100000, so 0 is free to mean "not a configuration record".
uint32_t GetConfigRecordAddress(const void* p) {
    const auto* byte = static_cast<const uint8_t*>(p);
    // Any pointer may come: std::less orders pointers into different objects.
    const std::less<const uint8_t*> before;
    for (const ConfigBlockEntry& block : kConfigBlocks) {
        const auto* data = static_cast<const uint8_t*>(block.table);
        // The range is half-open: a pointer just past a table's last byte does not belong to that
        // table.
        if (!before(byte, data) && before(byte, data + block.size))
            return kConfigMemoryAddress + (block.offset - kImageHeaderSize) + static_cast<uint32_t>(byte - data);
    }
    return 0;
}

bool LoadConfigImage(const uint8_t* data, size_t size) {
    // Unlike the file loader, this one checks neither controller type nor version and shows no
    // message.
    if (!data || size < kImageBlocksEnd) return false;
    ApplyImage(data, size);
    return true;
}

bool LoadConfigImageFile(const char* path) {
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        ShowLoadError(kLoadFailedText);
        return false;
    }
    // The whole file is read and checked before anything changes; what lies
    // beyond the EEPROM's end is never needed.
    std::vector<uint8_t> image(kImageMaxSize);
    // With an item size of 1 the result is a byte count. A short count is normal for a smaller
    // file, so ferror has to tell a read error from the end, and it must be asked before fclose.
    const size_t size = std::fread(image.data(), 1, image.size(), file);
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);

    // At least 25 bytes are needed, because the checks below read bytes 21 to 24. The full length
    // is tested after them, so a short file of the wrong type still gets the type message.
    if (readFailed || size < kImageFirmwareVersionOffset + 2) {
        ShowLoadError(kLoadFailedText);
        return false;
    }
    if (image[kImageControllerTypeOffset] != kImageControllerType[0] ||
        image[kImageControllerTypeOffset + 1] != kImageControllerType[1]) {
        ShowLoadError(kWrongTypeText);
        return false;
    }
    if (image[kImageFirmwareVersionOffset] != kImageFirmwareVersion[0] ||
        image[kImageFirmwareVersionOffset + 1] != kImageFirmwareVersion[1]) {
        ShowLoadError(kWrongVersionText);
        return false;
    }
    // A file that ends inside the records would leave the previous image's
    // bytes in the rest of them.
    if (size < kImageBlocksEnd) {
        ShowLoadError(kLoadFailedText);
        return false;
    }
    ApplyImage(image.data(), size);
    return true;
}

bool SaveConfigImageFile(const char* path) {
    // The file must exist: it keeps its header, gaps and tail.
    std::FILE* file = path ? std::fopen(path, "r+b") : nullptr;
    if (!file) return false;
    bool written = true;
    for (const ConfigBlockEntry& block : kConfigBlocks) {
        // Seeking to each block steps over the gaps, such as the 2 bytes between 116934 and
        // 116936. A failure stops the loop, but blocks already written stay in the file.
        if (std::fseek(file, static_cast<long>(block.offset), SEEK_SET) != 0 ||
            std::fwrite(block.table, 1, block.size, file) != block.size) {
            written = false;
            break;
        }
    }
    // Buffered data may reach the file only at this point, so a failed close counts as a failed
    // save.
    if (std::fclose(file) != 0) written = false;
    return written;
}
