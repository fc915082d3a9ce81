#pragma once
// The input channel objects of groups 0-16, their records and input types.
#include <cstdint>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/input_objects.h"

inline constexpr unsigned kEvaluatorCount = 24;
inline constexpr unsigned kExternChannelCount = 128;

// Input types: they choose the object class and the settings screen.
enum InputType : uint8_t {
    kInputNone = 0,
    kInputDiscrete = 1,
    kInputDiscreteBypassed = 2,
    kInputCurrentAsDiscrete = 3,
    kInputThermo = 4,
    kInputPneumo = 5,
    kInputResist = 6,
    kInputDigital = 7,
    kInputPulse = 8,
    kInputVoltage = 9,
    kInputCurrent = 10,
    // 11-14: intermediate codes of universal modules, resolved by the subtype.
};

// The objects by kind, each slot's present object (rebuilt in place).
extern CAbstractInput* g_analogObjects[kAnalogSlotCount];
extern CAbstractInput* g_discreteObjects[kDiscreteSlotCount];
extern CEval* g_evaluatorObjects[kEvaluatorCount];
extern CExternInput* g_externObjects[kExternChannelCount];

// The object of a channel of groups 0-16; null for any other reference.
// Inline: every pass asks it for each channel several times over.
inline CAbstractInput* GetInputObject(CChannelRef ref) {
    if (!ref.IsValid()) return nullptr;
    if (ref.IsAnalog()) return g_analogObjects[ref.GetAnalogSlot()];
    if (ref.IsDiscrete()) return g_discreteObjects[ref.GetDiscreteSlot()];
    if (ref.GetGroup() == kCalculatedGroup) return g_evaluatorObjects[ref.GetNumber()];
    return g_externObjects[ref.GetNumber()];
}
// Evaluated channel 0-23; null above.
CEval* GetEvaluatorObject(unsigned index);

// The channel's record, as raw bytes, and how many bytes it has (0 and null
// for a reference without one). Groups 0-2 and 4-8: the channel's analog
// record; channels 8-15 a discrete image in the second half (bytes 19-44)
// of record 0-7 of the slot. Group 3 and 9-14 discrete records, 15 the
// evaluated channel record, 16 the network channel record.
uint8_t* GetChannelSettings(CChannelRef ref);
unsigned GetChannelSettingsSize(CChannelRef ref);

// Typed views of the record; null when the reference has no such record.
// Bytes 0-12, groups 0-15.
ChannelConfigBase* GetChannelHead(CChannelRef ref);
// The 38-byte head with range and limits: analog channels 0-7 and group 15.
ChannelConfig* GetAnalogConfig(CChannelRef ref);
// Analog channels 0-7 of groups 0-2 and 4-8.
InputConfig* GetInputConfig(CChannelRef ref);
// Groups 0-14 (a discrete image inside an analog record for groups 0-2, 4-8).
DiscreteInputConfig* GetDiscreteConfig(CChannelRef ref);
EvalConfig* GetEvalConfig(unsigned index);
ExternChannelConfig* GetExternConfig(CChannelRef ref);
// The range low and high of an analog, evaluated or network channel's
// record; false (both 0) for a channel without one.
bool GetChannelRange(CChannelRef ref, float& low, float& high);

// Input type 0-14 of a channel: baseOnly leaves the universal-module codes
// unresolved; checkEnabled gives 0 for a channel switched off.
uint8_t GetChannelInputType(CChannelRef ref, bool checkEnabled, bool baseOnly);
inline uint8_t QueryChannelKind(CChannelRef ref, bool checkEnabled) {
    return GetChannelInputType(ref, checkEnabled, false);
}
// The module code of the channel's slot folded into its kind.
uint8_t GetChannelModuleKind(CChannelRef ref);

// Whether a flat channel number can serve as an analog source: physical
// channels of an analog input type, evaluated channels (enabled ones when
// requireEnabled), network channels of analog kind (enabled ones when
// requireEnabled).
bool IsAnalogSourceChannel(int number, bool requireEnabled);

// Cold junction of the channel's module: groups 0-2 modules 0-2, groups 4-8
// modules 3-7, anything else the spare entry 8.
float* GetColdJunctionTemperature(CChannelRef ref);
uint8_t* GetColdJunctionFaultCounter(CChannelRef ref);
// The module exchange's reading (ohm) of the reference sensor of the
// channel's module: a reading outside 0.8-1.8 R0 (or forceFault) holds the
// temperature for the next 8 readings.
void UpdateColdJunction(float reading, CChannelRef ref, bool forceFault);

// At every configuration apply: each slot rebuilt as the class its
// configured type demands, then initialised; one alarm and one evaluator
// pass follow. powerUp: the first apply after a device start.
void RebuildChannelObjects(bool powerUp);

// Once per scan pass: the per-tick operation of every channel object, then
// the delays of the eight alarm groups.
void TickChannelsAndGroups();

// A value from the host's signal generators: network channels take it as
// value or state, discrete ones as raw state, analog ones clamped to their
// range (or kept and faulted when out of range is a fault), with zero and
// span correction.
void StoreSimulatedValue(CChannelRef ref, float value);
// A value from a plant object into its analog target: not clamped, not
// flagged, with zero and span correction.
void StorePlantValue(CChannelRef ref, float value);
