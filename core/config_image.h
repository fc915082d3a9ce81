#pragma once
// The configuration memory image: a 512-byte header, the configuration
// records at fixed offsets (image offset = EEPROM address + 512), and from
// 0x20200 the EEPROM's upper part with the picture store.
//
// The layout below is plain data so that the image builder tool can share it
// without linking the firmware.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kImageHeaderSize = 512;
// Header fields the loaders read.
constexpr uint32_t kImageDeviceIdOffset = 12;
constexpr uint32_t kImageControllerTypeOffset = 21;  // 2 bytes
constexpr uint32_t kImageFirmwareVersionOffset = 23; // 2 bytes
constexpr uint8_t kImageControllerType[2] = {111, 1};
constexpr uint8_t kImageFirmwareVersion[2] = {1, 72};

// The journal's room in the image; no loader reads it and the writer leaves
// it alone (1000 records would run into the tail).
constexpr uint32_t kImageJournalCountOffset = 118872;
constexpr uint32_t kImageJournalWriteIndexOffset = 118874;
constexpr uint32_t kImageJournalRecordsOffset = 118916;

// The tail: EEPROM contents from address 0x20000 up to the EEPROM's end.
constexpr uint32_t kImageTailOffset = 0x20200;
constexpr uint32_t kImageTailMaxSize = 0x30000;
constexpr uint32_t kImageMaxSize = kImageTailOffset + kImageTailMaxSize;

enum class ConfigBlock : uint8_t {
    InputConfigs,
    DiscreteConfigs,
    Common,
    OutputConfigs,
    AnalogOutputSources,
    EventTimers,
    ArchiveConfigs,
    EvalConfigs,
    TrendGroups,
    BarGroups,
    GridScreens,
    ExternConfigs,
    NetworkParameters,
    CyclePrograms,
    MnemoSchemes,
    AuxLoops,
    MainLoops,
    Hardware,
    ChannelExtras,
    DeviceAddress,
    NetworkEntries,
};

struct ConfigBlockLayout {
    ConfigBlock block;
    const char* name;  // the block's name in the image description
    uint32_t offset;   // in the image
    uint32_t recordSize;
    uint32_t count;

    constexpr uint32_t Size() const { return recordSize * count; }
    constexpr uint32_t End() const { return offset + Size(); }
};

// In image order; indexed by ConfigBlock.
inline constexpr ConfigBlockLayout kConfigBlockLayout[] = {
    {ConfigBlock::InputConfigs, "input", 512, 45, 64},
    {ConfigBlock::DiscreteConfigs, "discrete", 3392, 19, 80},
    {ConfigBlock::Common, "common", 4912, 136, 1},
    {ConfigBlock::OutputConfigs, "output", 5048, 564, 135},
    {ConfigBlock::AnalogOutputSources, "analog_output_source", 81188, 2, 16},
    {ConfigBlock::EventTimers, "event_timer", 81220, 4, 10},
    {ConfigBlock::ArchiveConfigs, "archive", 81260, 30, 72},
    {ConfigBlock::EvalConfigs, "eval", 83420, 271, 24},
    {ConfigBlock::TrendGroups, "trend_group", 89924, 34, 24},
    {ConfigBlock::BarGroups, "bar_group", 90740, 44, 24},
    {ConfigBlock::GridScreens, "grid_screen", 91796, 120, 16},
    {ConfigBlock::ExternConfigs, "extern", 93716, 21, 128},
    {ConfigBlock::NetworkParameters, "network_parameter", 96404, 2, 64},
    {ConfigBlock::CyclePrograms, "cycle_program", 96532, 544, 13},
    {ConfigBlock::MnemoSchemes, "mnemo_scheme", 103604, 1571, 8},
    {ConfigBlock::AuxLoops, "aux_loop", 116172, 80, 4},
    {ConfigBlock::MainLoops, "main_loop", 116492, 104, 4},
    {ConfigBlock::Hardware, "hardware", 116908, 26, 1},
    {ConfigBlock::ChannelExtras, "channel_extras", 116936, 449, 1},
    {ConfigBlock::DeviceAddress, "device_address", 117388, 4, 1},
    {ConfigBlock::NetworkEntries, "network_entry", 117392, 6, 8},
};
constexpr size_t kConfigBlockCount = sizeof(kConfigBlockLayout) / sizeof(kConfigBlockLayout[0]);

constexpr const ConfigBlockLayout& GetBlockLayout(ConfigBlock block) {
    return kConfigBlockLayout[static_cast<size_t>(block)];
}

// End of the last configuration block: an image must hold at least this much.
constexpr uint32_t kImageBlocksEnd = kConfigBlockLayout[kConfigBlockCount - 1].End();

namespace config_image_detail {
constexpr bool LayoutIsConsistent() {
    for (size_t i = 0; i < kConfigBlockCount; ++i) {
        if (static_cast<size_t>(kConfigBlockLayout[i].block) != i) return false;
        if (i > 0) {
            const uint32_t prevEnd = kConfigBlockLayout[i - 1].End();
            const uint32_t gap = kConfigBlockLayout[i].offset - prevEnd;
            // Only the two small gaps after the hardware record and after the
            // channel extras.
            if (kConfigBlockLayout[i].offset < prevEnd || (gap != 0 && gap != 2 && gap != 3)) return false;
        }
    }
    return kConfigBlockLayout[0].offset == kImageHeaderSize;
}
}  // namespace config_image_detail
static_assert(config_image_detail::LayoutIsConsistent());
static_assert(kImageBlocksEnd == 117440);
static_assert(kImageJournalCountOffset >= kImageBlocksEnd);

// The RAM table of a block (GetBlockLayout(block).Size() bytes).
uint8_t* GetConfigBlockData(ConfigBlock block);

// The controller's configuration memory, where a record byte at image offset
// o lies at kConfigMemoryAddress + o - 512. It begins beyond the EEPROM,
// whose writer refuses it: the records live only in RAM here.
inline constexpr uint32_t kConfigMemoryAddress = 0x100000;
// The configuration-memory address of a byte of the configuration records;
// 0 for a pointer outside them.
uint32_t GetConfigRecordAddress(const void* p);

// "0" and the 4 identifier characters of the loaded image ("01234" before
// any load); the device state screen shows it.
extern char g_deviceIdText[6];

// Start-up load from memory (the built-in image). False, with nothing
// changed, for null data or a block too short to hold every record.
bool LoadConfigImage(const uint8_t* data, size_t size);
// File/Open. False after a message box, with nothing changed.
bool LoadConfigImageFile(const char* path);
// Writes the configuration blocks into an existing image file; header, gaps,
// journal room and tail are left as they are. False when it cannot be opened
// or written.
bool SaveConfigImageFile(const char* path);

// The built-in image ("eeprdemo.dat"), embedded at build time.
extern const unsigned char kDemoImage[];
extern const std::size_t kDemoImageSize;
