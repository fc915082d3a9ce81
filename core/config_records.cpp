/*
 * Defines the RAM tables that hold the controller's settings, and pins their field offsets at
 * compile time. Image blocks are copied to and from these tables as raw bytes, with no conversion
 * per field, so the struct layout is itself the file format. The size checks beside the structs
 * catch a missing or extra byte; the offset checks here also catch fields of equal total size that
 * have been swapped.
 */
#include "core/config_records.h"
#include "core/state_reset.h"

// Definitions of the record tables. They start zeroed; the image loaders
// copy the records in byte for byte.
InputConfig g_inputConfigs[kInputConfigCount];
DiscreteInputConfig g_discreteConfigs[kDiscreteConfigCount];
CommonConfig g_commonConfig;
// By far the largest block: 135 * 564 = 76140 bytes, from image offset 5048 to 81188.
OutputConfig g_outputConfigs[kOutputConfigCount];
// Plain 16-bit words copied as raw bytes, so the host must be little-endian like the image.
uint16_t g_analogOutputSources[kAnalogOutputCount];
EventTimerConfig g_eventTimerConfigs[kEventTimerCount];
ArchiveChannelConfig g_archiveConfigs[kArchiveConfigCount];
EvalConfig g_evalConfigs[kEvalConfigCount];
TrendGroupConfig g_trendGroups[kTrendGroupCount];
BarGroupConfig g_barGroups[kBarGroupCount];
GridScreenConfig g_gridScreens[kGridScreenCount];
ExternChannelConfig g_externConfigs[kExternConfigCount];
uint16_t g_networkParameters[kNetworkParameterCount];
CycleProgram g_cyclePrograms[kCycleProgramCount];
MnemoSchemeConfig g_mnemoSchemes[kMnemoSchemeCount];
// The alignment holds for every record and not just the first, because the record sizes 80 and 104
// are multiples of 8. A size change has to keep that.
alignas(8) LoopConfig g_auxLoopConfigs[kAuxLoopCount];
alignas(8) MainLoopConfig g_mainLoopConfigs[kMainLoopCount];
HardwareConfig g_hardwareConfig;
// Not an image block: loading fills g_hardwareConfig and leaves this copy as it was.
HardwareConfig g_hardwareWorkingCopy;
ChannelExtras g_channelExtras;
uint8_t g_deviceAddress[4];
NetworkEntry g_networkEntries[kNetworkEntryCount];

namespace {
// Covers the 21 image tables and the hardware working copy. A new table needs its own line here,
// or it keeps its contents through a reset.
const StateReset kStateReset([] {
    Renew(g_inputConfigs);
    Renew(g_discreteConfigs);
    Renew(g_commonConfig);
    Renew(g_outputConfigs);
    Renew(g_analogOutputSources);
    Renew(g_eventTimerConfigs);
    Renew(g_archiveConfigs);
    Renew(g_evalConfigs);
    Renew(g_trendGroups);
    Renew(g_barGroups);
    Renew(g_gridScreens);
    Renew(g_externConfigs);
    Renew(g_networkParameters);
    Renew(g_cyclePrograms);
    Renew(g_mnemoSchemes);
    Renew(g_auxLoopConfigs);
    Renew(g_mainLoopConfigs);
    Renew(g_hardwareConfig);
    Renew(g_hardwareWorkingCopy);
    Renew(g_channelExtras);
    Renew(g_deviceAddress);
    Renew(g_networkEntries);
});
}  // namespace

// The field offsets are the image format. Records that extend a base record
// are not standard-layout, so offsetof on them is only conditionally
// supported; g++ gives the right answer and these asserts pin it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(ChannelConfig, unitCode) == 9);
static_assert(offsetof(ChannelConfig, flags) == 10);
static_assert(offsetof(ChannelConfig, displayJump) == 12);
// A float at an odd offset is possible only under pack(1); natural alignment would move it to 16.
static_assert(offsetof(ChannelConfig, rangeLow) == 13);
static_assert(offsetof(ChannelConfig, rangeHigh) == 17);
// Limit k lies at 21 + 4k, so HH is at 33 and the array ends at 37, where archiveMode begins.
static_assert(offsetof(ChannelConfig, limits) == 21);
static_assert(offsetof(ChannelConfig, archiveMode) == 37);
// The derived record's own fields must start right at the end of its 38-byte base.
static_assert(offsetof(InputConfig, spanCorrection) == 38);
// For pulse inputs the divider is read as a 16-bit value at bytes 39-40, across zeroCorrection and
// sensorRange, so inputOptions must not start before 41.
static_assert(offsetof(InputConfig, inputOptions) == 41);
// The pulse OVR count is read at bytes 43-44, so this byte must directly follow hysteresis.
static_assert(offsetof(InputConfig, rangeExtension) == 44);
static_assert(offsetof(DiscreteInputConfig, stateText) == 13);
static_assert(offsetof(DiscreteInputConfig, mode) == 18);
// This record does not derive from ChannelConfigBase: byte 11 is the source here, but the delay
// codes there.
static_assert(offsetof(ExternChannelConfig, source) == 11);
static_assert(offsetof(ExternChannelConfig, rangeLow) == 13);
static_assert(offsetof(ExternChannelConfig, rangeHigh) == 17);
static_assert(offsetof(EvalConfig, initialValue) == 38);
// The EvalConfig accessors use literal byte offsets, so moving a field would break them without a
// compile error. Profile points start at 47 and fill the record exactly: 47 + 32 * 7 = 271. Table
// values start at 44, and 56 of them end at 268; one more would end at 272, outside the record.
static_assert(offsetof(EvalConfig, kindBits) == 42);
static_assert(offsetof(EvalConfig, formulaLength) == 43);
static_assert(offsetof(EvalConfig, tokens) == 44);
static_assert(offsetof(ProfilePoint, hours) == 4);
static_assert(offsetof(OutputConfig, typeBits) == 9);
static_assert(offsetof(OutputConfig, displayJump) == 15);
// Ties the constants used by LogicEntryOffset to the real fields. Two masks of 137 bytes lead from
// 16 to 290, and two more end the record at 564.
static_assert(offsetof(OutputConfig, onMasks) == OutputConfig::kOnConditionOffset);
static_assert(offsetof(OutputConfig, offMasks) == OutputConfig::kOffConditionOffset);
static_assert(offsetof(LogicEntry, operandA) == 1);
static_assert(offsetof(LogicEntry, operandB) == 3);
static_assert(offsetof(EventTimerConfig, object) == 1);
static_assert(offsetof(EventTimerConfig, duration) == 3);
// Offsets in LoopConfig also serve the main loops, which begin with the same 80 bytes.
static_assert(offsetof(LoopConfig, remoteSource) == 2);
static_assert(offsetof(LoopConfig, proportional) == 4);
static_assert(offsetof(LoopConfig, integral) == 12);
static_assert(offsetof(LoopConfig, outputLow) == 20);
static_assert(offsetof(LoopConfig, outputHigh) == 24);
static_assert(offsetof(LoopConfig, pulsesPerHour) == 28);
static_assert(offsetof(LoopConfig, pvChannel) == 38);
static_assert(offsetof(LoopConfig, outputSpan) == 40);
static_assert(offsetof(LoopConfig, outputNumber) == 47);
static_assert(offsetof(LoopConfig, setpointOptions) == 51);
static_assert(offsetof(LoopConfig, derivative) == 52);
static_assert(offsetof(LoopConfig, gain) == 60);
static_assert(offsetof(LoopConfig, setpointLow) == 68);
static_assert(offsetof(LoopConfig, remoteOptions) == 76);
// First byte after the shared part. Padding or a new field in LoopConfig would shift this and the
// other main-loop fields.
static_assert(offsetof(MainLoopConfig, altProportional) == 80);
static_assert(offsetof(MainLoopConfig, altIntegral) == 84);
static_assert(offsetof(MainLoopConfig, nonlinearMode) == 100);
static_assert(offsetof(CycleParticipant, steps) == 3);
// Twelve 3-byte steps from byte 3 end at 39.
static_assert(offsetof(CycleParticipant, task) == 39);
static_assert(offsetof(CycleProgram, runTime) == 2);
static_assert(offsetof(CycleProgram, schedule) == 5);
static_assert(offsetof(CycleProgram, startTime) == 6);
static_assert(offsetof(CycleProgram, name) == 9);
static_assert(offsetof(CycleProgram, triggers) == 28);
// Twelve 2-byte triggers from 28 end here, and twelve participants of 41 bytes complete the
// record: 52 + 492 = 544.
static_assert(offsetof(CycleProgram, participants) == 52);
static_assert(offsetof(ArchiveChannelConfig, source) == 2);
static_assert(offsetof(ArchiveChannelConfig, scaleLow) == 4);
static_assert(offsetof(ArchiveChannelConfig, scaleHigh) == 8);
static_assert(offsetof(ArchiveChannelConfig, name) == 12);
static_assert(offsetof(ArchiveChannelConfig, unitCode) == 21);
static_assert(offsetof(ArchiveChannelConfig, directoryPosition) == 26);
static_assert(offsetof(ArchiveChannelConfig, recordsPerPage) == 29);
static_assert(offsetof(TrendGroupConfig, offsetBits) == 19);
static_assert(offsetof(TrendGroupConfig, pens) == 22);
static_assert(offsetof(BarGroupConfig, sources) == 20);
static_assert(offsetof(GridScreenConfig, cells) == 20);
static_assert(offsetof(MnemoElementConfig, x) == 4);
static_assert(offsetof(MnemoElementConfig, foreground) == 12);
// GetTrendPen reads pens 1-3 out of this text area, as 16-bit values at 16, 18 and 20.
static_assert(offsetof(MnemoElementConfig, text) == 16);
static_assert(offsetof(MnemoSchemeConfig, background) == 19);
// Fifty elements of 31 bytes from here give 21 + 1550 = 1571. The odd start misaligns 16-bit
// fields, for example x of element 0 at byte 25.
static_assert(offsetof(MnemoSchemeConfig, elements) == 21);
static_assert(offsetof(CommonConfig, backlightTimeout) == 3);
static_assert(offsetof(CommonConfig, mnemoSchemeCount) == 5);
static_assert(offsetof(CommonConfig, gridScreenCount) == 8);
static_assert(offsetof(CommonConfig, onDelays) == 9);
static_assert(offsetof(CommonConfig, offDelays) == 13);
static_assert(offsetof(CommonConfig, delaySteps) == 17);
static_assert(offsetof(CommonConfig, unitNames) == 18);
static_assert(offsetof(CommonConfig, reportOffset) == 48);
static_assert(offsetof(CommonConfig, modeFlags) == 50);
static_assert(offsetof(CommonConfig, keyFlags) == 51);
static_assert(offsetof(CommonConfig, keyLabels) == 52);
// Three labels of 24 bytes from 52 end here; the 12 code bytes that ClearAccessCodes zeroes close
// the record at 136.
static_assert(offsetof(CommonConfig, accessCodes) == 124);
static_assert(offsetof(HardwareConfig, slotTypes) == 3);
static_assert(offsetof(HardwareConfig, analogModules) == 7);
static_assert(offsetof(HardwareConfig, discreteModules) == 12);
static_assert(offsetof(HardwareConfig, moduleOptions) == 15);
static_assert(offsetof(HardwareConfig, upperDiscreteModules) == 20);
// One leading byte puts the entries at odd offsets: entry 0 has its register address at byte 3.
// The 112 entries end at 1 + 448 = 449.
static_assert(offsetof(ChannelExtras, entries) == 1);
static_assert(offsetof(ChannelExtraEntry, registerAddress) == 2);
#pragma GCC diagnostic pop
