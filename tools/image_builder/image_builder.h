#pragma once
// Builds configuration memory images in memory: the built-in image header,
// every configuration block, and the tail with the picture store. The demo
// image tool and the tests use it; it shares the layout and the record
// structs with the firmware but does not link it.
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/config_image.h"
#include "core/config_records.h"

namespace image_builder {

// The record type of each block.
template <ConfigBlock B> struct BlockRecord;
template <> struct BlockRecord<ConfigBlock::InputConfigs> { using type = InputConfig; };
template <> struct BlockRecord<ConfigBlock::DiscreteConfigs> { using type = DiscreteInputConfig; };
template <> struct BlockRecord<ConfigBlock::Common> { using type = CommonConfig; };
template <> struct BlockRecord<ConfigBlock::OutputConfigs> { using type = OutputConfig; };
template <> struct BlockRecord<ConfigBlock::AnalogOutputSources> { using type = uint16_t; };
template <> struct BlockRecord<ConfigBlock::EventTimers> { using type = EventTimerConfig; };
template <> struct BlockRecord<ConfigBlock::ArchiveConfigs> { using type = ArchiveChannelConfig; };
template <> struct BlockRecord<ConfigBlock::EvalConfigs> { using type = EvalConfig; };
template <> struct BlockRecord<ConfigBlock::TrendGroups> { using type = TrendGroupConfig; };
template <> struct BlockRecord<ConfigBlock::BarGroups> { using type = BarGroupConfig; };
template <> struct BlockRecord<ConfigBlock::GridScreens> { using type = GridScreenConfig; };
template <> struct BlockRecord<ConfigBlock::ExternConfigs> { using type = ExternChannelConfig; };
template <> struct BlockRecord<ConfigBlock::NetworkParameters> { using type = uint16_t; };
template <> struct BlockRecord<ConfigBlock::CyclePrograms> { using type = CycleProgram; };
template <> struct BlockRecord<ConfigBlock::MnemoSchemes> { using type = MnemoSchemeConfig; };
template <> struct BlockRecord<ConfigBlock::AuxLoops> { using type = LoopConfig; };
template <> struct BlockRecord<ConfigBlock::MainLoops> { using type = MainLoopConfig; };
template <> struct BlockRecord<ConfigBlock::Hardware> { using type = HardwareConfig; };
template <> struct BlockRecord<ConfigBlock::ChannelExtras> { using type = ChannelExtras; };
template <> struct BlockRecord<ConfigBlock::DeviceAddress> { using type = std::array<uint8_t, 4>; };
template <> struct BlockRecord<ConfigBlock::NetworkEntries> { using type = NetworkEntry; };

template <ConfigBlock B>
using RecordOf = typename BlockRecord<B>::type;

constexpr unsigned kPictureCount = 8;
// A picture stream must stay below this (the picture loader's read buffer).
constexpr size_t kMaxPictureSize = 32768;
constexpr uint32_t kPictureTableSize = kPictureCount * 4;

class ImageBuilder {
public:
    // The built-in image's header, all blocks zero, an empty picture store.
    ImageBuilder();

    // The 4 identifier characters at offset 12.
    void SetDeviceId(std::string_view id);

    // Header, records, gaps and journal room: bytes 0 to 0x20200.
    uint8_t* Body() { return body_.data(); }
    const uint8_t* Body() const { return body_.data(); }

    // Record `index` of a block as raw bytes; throws std::out_of_range.
    uint8_t* RecordBytes(ConfigBlock block, uint32_t index);
    const uint8_t* RecordBytes(ConfigBlock block, uint32_t index) const;

    template <ConfigBlock B>
    RecordOf<B> Get(uint32_t index = 0) const {
        static_assert(sizeof(RecordOf<B>) == GetBlockLayout(B).recordSize);
        RecordOf<B> record{};
        std::memcpy(&record, RecordBytes(B, index), sizeof record);
        return record;
    }

    template <ConfigBlock B>
    void Set(uint32_t index, const RecordOf<B>& record) {
        static_assert(sizeof(RecordOf<B>) == GetBlockLayout(B).recordSize);
        std::memcpy(RecordBytes(B, index), &record, sizeof record);
    }

    // Reads the record, lets fn change it, writes it back.
    template <ConfigBlock B, typename Fn>
    void Edit(uint32_t index, Fn&& fn) {
        RecordOf<B> record = Get<B>(index);
        fn(record);
        Set<B>(index, record);
    }

    // The PNG stream of scheme 0-7; empty for none.
    void SetPicture(unsigned scheme, std::vector<uint8_t> png);
    const std::vector<uint8_t>& GetPicture(unsigned scheme) const;

    // The whole image: body, then the picture store (8 sizes, then the
    // streams). False with a reason when a picture is too big or the store
    // outgrows the EEPROM.
    bool Build(std::vector<uint8_t>& out, std::string* error = nullptr) const;
    // As above; throws std::runtime_error instead.
    std::vector<uint8_t> Build() const;

private:
    std::vector<uint8_t> body_;
    std::array<std::vector<uint8_t>, kPictureCount> pictures_;
};

// Writes bytes to a file, replacing it.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr);
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error = nullptr);

}  // namespace image_builder
