/*
 * Owns the live object of each input, calculated and external channel and connects it with its
 * settings record. The objects sit in fixed slots that are filled before main; at a configuration
 * apply RebuildChannelObjects works out the type each channel needs, builds a new object where the
 * class no longer fits and calls Init on all of them. Values then come in through
 * StoreSimulatedValue and StorePlantValue, pass through correction and fault handling in
 * StoreValue, and are read back through GetValue. Delays run down only in TickChannelsAndGroups,
 * so fault clearing depends on both the ticks and a steady flow of values.
 */
#include "core/input_channels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <new>
#include <type_traits>

#include "core/alarm_groups.h"
#include "core/alarm_pass.h"
#include "core/annunciator.h"
#include "core/display_interface.h"
#include "core/evaluated_channels.h"
#include "core/event_journal.h"
#include "core/firmware_tick.h"
#include "core/general_settings.h"
#include "core/input_hooks.h"
#include "core/journal_events.h"
#include "core/object_slot.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"

// The live object of every slot, as placement new returned it.
CAbstractInput* g_analogObjects[kAnalogSlotCount];
CAbstractInput* g_discreteObjects[kDiscreteSlotCount];
CEval* g_evaluatorObjects[kEvaluatorCount];
CExternInput* g_externObjects[kExternChannelCount];

namespace {

using AnalogSlot = ObjectSlot<CInput, CDscInput, CThermoInput, CPneumoInput, CResistInput, CDigitalInput,
                              CPulseInput, CVoltageInput, CCurrentInput>;
using DiscreteSlot = ObjectSlot<CInput, CDscInput>;
using EvaluatorSlot = ObjectSlot<CTaskEval, CTableEval, CFormulaEval>;
using ExternSlot = ObjectSlot<CExternInput>;

// These arrays are the storage, the pointer arrays above name the objects living in it.
// BuildInSlot is given both, so that slot and pointer change together.
AnalogSlot g_analogInputs[kAnalogSlotCount];
DiscreteSlot g_discreteInputs[kDiscreteSlotCount];
EvaluatorSlot g_evaluators[kEvaluatorCount];
ExternSlot g_externInputs[kExternChannelCount];

// Cold junctions of modules 0-7 and a spare entry.
constexpr float kStartColdJunctionTemperatures[9] = {1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
float g_coldJunctionTemperatures[9];
uint8_t g_coldJunctionFaultCounters[9];

// Every slot with an object of its default class, the cold junctions as at
// the start.
void BuildStartState() {
    for (unsigned i = 0; i < kAnalogSlotCount; ++i) BuildInSlot<CCurrentInput>(g_analogInputs[i], g_analogObjects[i]);
    for (unsigned i = 0; i < kDiscreteSlotCount; ++i) BuildInSlot<CDscInput>(g_discreteInputs[i], g_discreteObjects[i]);
    for (unsigned i = 0; i < kEvaluatorCount; ++i) BuildInSlot<CTaskEval>(g_evaluators[i], g_evaluatorObjects[i]);
    for (unsigned i = 0; i < kExternChannelCount; ++i) BuildInSlot<CExternInput>(g_externInputs[i], g_externObjects[i]);
    std::copy(std::begin(kStartColdJunctionTemperatures), std::end(kStartColdJunctionTemperatures),
              g_coldJunctionTemperatures);
    Renew(g_coldJunctionFaultCounters);
}

// Built once before main; every slot holds an object from then on.
struct TableBuilder {
    TableBuilder() { BuildStartState(); }
};
// Defined after the slot arrays because variables of one source file are initialised in the order
// of their definition.
const TableBuilder g_tableBuilder;
const StateReset kStateReset(BuildStartState);

// Null bytes with size 0 stand for a reference that has no record.
struct RecordView {
    uint8_t* bytes = nullptr;
    unsigned size = 0;
};

uint8_t* BytesOf(void* record) { return static_cast<uint8_t*>(record); }

bool IsAnalogGroup(uint32_t g) { return g < 3 || (g >= 4 && g <= 8); }

// First analog record of an analog group's slot.
unsigned AnalogRecordBase(uint32_t g) { return g < 3 ? 8 * g : 8 * (g - 1); }

RecordView LocateRecord(CChannelRef ref) {
    if (!ref.IsValid()) return {};
    const uint32_t g = ref.GetGroup();
    const uint32_t n = ref.GetNumber();
    if (IsAnalogGroup(g)) {
        const unsigned base = AnalogRecordBase(g);
        if (n < 8) return {BytesOf(&g_inputConfigs[base + n]), sizeof(InputConfig)};
        // The second half of the slot's records holds channels 8-15.
        return {BytesOf(&g_inputConfigs[base + n - 8]) + sizeof(DiscreteInputConfig),
                sizeof(InputConfig) - sizeof(DiscreteInputConfig)};
    }
    if (g == 3) return {BytesOf(&g_discreteConfigs[n]), sizeof(DiscreteInputConfig)};
    // The first eight discrete records belong to group 3, then come twelve for each group from 9
    // on: group 10, channel 2 is record 8 + 12 + 2 = 22.
    if (g <= 14) return {BytesOf(&g_discreteConfigs[8 + 12 * (g - 9) + n]), sizeof(DiscreteInputConfig)};
    if (g == kCalculatedGroup) return {BytesOf(&g_evalConfigs[n]), sizeof(EvalConfig)};
    return {BytesOf(&g_externConfigs[n]), sizeof(ExternChannelConfig)};
}

// Kinds 5, 20 and 21 are not listed and give 0, so ClassifyModuleChannel accepts them only where
// is16 is set, which is for groups 0-2.
unsigned ChannelCountOfKind(uint8_t kind) {
    switch (kind) {
    case 1: return 12;
    case 2: case 6: case 7: case 9: case 48: return 8;
    case 3: case 8: return 7;
    case 4: return 5;
    case 44: return 4;
    default: return 0;
    }
}

// Gives the type as far as the hardware settles it. The results 11 and 12 are provisional:
// GetChannelInputType replaces them by the subtype in the channel's record.
uint8_t ClassifyModuleChannel(uint8_t kind, uint32_t number, bool is16, uint8_t moduleCode) {
    if (number >= 8) return 0;
    if (!is16 && number >= ChannelCountOfKind(kind)) return 0;
    const int n = static_cast<int>(number);
    switch (kind) {
    case 2: return kInputThermo;
    case 3: case 4: return kInputResist;
    case 5: return 11;
    case 6: return n < 2 ? kInputCurrent : kInputDiscrete;
    // Mixed modules: the code says how many current inputs come first. Code 7 has four of them,
    // code 9 gives 2 + n < 4 and so only channels 0 and 1; the rest are thermocouple inputs.
    case 7: return (moduleCode - 7) + n < 4 ? kInputCurrent : kInputThermo;
    // The same count for codes 11-14: code 12 gives 1 + n < 4, so channels 0-2 are current inputs.
    case 8: return (moduleCode - 11) + n < 4 ? kInputCurrent : kInputResist;
    case 9: return kInputCurrent;
    case 20: return 12;
    case 21: return kInputPulse;
    case 44: case 48: return kInputPneumo;
    default: return 0;
    }
}

bool IsRecordEnabled(CChannelRef ref) {
    const ChannelConfigBase* head = GetChannelHead(ref);
    return head != nullptr && head->IsEnabled();
}

bool IsJournalOff(const CAbstractInput& object, CChannelRef ref) {
    // GetConfigByte gives 0 when there is no such byte, so the journal stays on for those
    // channels.
    return (object.GetConfigByte(ref, 10) & 0x01) != 0;
}

// A pulse input's byte 41 is its reset output, not the range-fault bit.
bool IsRangeFault(const CAbstractInput& object, const InputConfig& config) {
    return object.GetTypeCode() != kTypePulse && config.IsRangeFaultEnabled();
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables and records

CEval* GetEvaluatorObject(unsigned index) { return index < kEvaluatorCount ? g_evaluatorObjects[index] : nullptr; }

// Null for an invalid reference, so callers have to test before they read.
uint8_t* GetChannelSettings(CChannelRef ref) { return LocateRecord(ref).bytes; }
// Channels 8-15 of an analog group get only the size of the rest of the record, which keeps
// GetConfigByte within it.
unsigned GetChannelSettingsSize(CChannelRef ref) { return LocateRecord(ref).size; }

ChannelConfigBase* GetChannelHead(CChannelRef ref) {
    // External channels are refused here and have to go through GetExternConfig.
    if (!ref.IsValid() || ref.GetGroup() > kCalculatedGroup) return nullptr;
    return reinterpret_cast<ChannelConfigBase*>(LocateRecord(ref).bytes);
}

// Covers measured analog and calculated channels. An external channel gives null, on which
// GetChannelRange relies to try the external record next.
ChannelConfig* GetAnalogConfig(CChannelRef ref) {
    if (ref.IsValid() && ref.GetGroup() == kCalculatedGroup) return &g_evalConfigs[ref.GetNumber()];
    return GetInputConfig(ref);
}

InputConfig* GetInputConfig(CChannelRef ref) {
    // Channels 8 and up of an analog group have only a discrete record in the second half, so they
    // get null.
    if (!ref.IsValid() || !ref.IsAnalog() || ref.GetNumber() >= 8) return nullptr;
    return &g_inputConfigs[AnalogRecordBase(ref.GetGroup()) + ref.GetNumber()];
}

DiscreteInputConfig* GetDiscreteConfig(CChannelRef ref) {
    if (!ref.IsValid() || !ref.IsMeasured()) return nullptr;
    return reinterpret_cast<DiscreteInputConfig*>(LocateRecord(ref).bytes);
}

EvalConfig* GetEvalConfig(unsigned index) { return index < kEvalConfigCount ? &g_evalConfigs[index] : nullptr; }

ExternChannelConfig* GetExternConfig(CChannelRef ref) {
    if (!ref.IsValid() || !ref.IsExternal()) return nullptr;
    return &g_externConfigs[ref.GetNumber()];
}

float* GetColdJunctionTemperature(CChannelRef ref) {
    const uint32_t g = ref.GetGroup();
    // Groups 4-8 move down by one because group 3 has no entry: 4 gives 3 and 8 gives 7. Other
    // references share the spare entry 8, so the pointer is not null for any reference.
    const unsigned module = g < 3 ? g : (g >= 4 && g <= 8) ? g - 1 : 8;
    return &g_coldJunctionTemperatures[module];
}

uint8_t* GetColdJunctionFaultCounter(CChannelRef ref) {
    const uint32_t g = ref.GetGroup();
    const unsigned module = g < 3 ? g : (g >= 4 && g <= 8) ? g - 1 : 8;
    return &g_coldJunctionFaultCounters[module];
}

// ---------------------------------------------------------------------------
// Input types

uint8_t GetChannelModuleKind(CChannelRef ref) { return NormaliseModuleCode(GetChannelModuleCode(ref)); }

// Works in two steps: the hardware gives a type, then the channel's own record refines it. A board
// of kind 5 gives 11 for a channel, and subtype 1 in the record makes that kInputResist.
uint8_t GetChannelInputType(CChannelRef ref, bool checkEnabled, bool baseOnly) {
    if (!ref.IsValid()) return kInputNone;
    const uint32_t g = ref.GetGroup();
    const uint32_t n = ref.GetNumber();
    // Calculated and external channels have no module behind them.
    if (g >= kCalculatedGroup) return kInputNone;

    uint8_t type = kInputNone;
    if (g == 3) {
        type = n < 8 ? kInputDiscrete : kInputNone;
    } else if (g >= 4 && g_commonConfig.AreModulesBypassed()) {
        // With the modules bypassed, the fitted codes are not looked at and the group alone
        // decides.
        type = g <= 8 ? (n < 8 ? kInputDigital : kInputNone) : kInputDiscreteBypassed;
    } else {
        const uint8_t kind = GetChannelModuleKind(ref);
        if (kind == 0) {
            // Group 1 without a board of its own takes its eight current inputs from an I/O slot
            // holding a type 5 board, if there is one.
            if (g == 1 && n < 8) type = FindModuleSlotType5() < 255 ? kInputCurrent : kInputNone;
            else if (g >= 9) type = n < 12 ? kInputDiscrete : kInputNone;
        } else if (kind == 1) {
            type = kInputDiscrete;
        } else {
            type = ClassifyModuleChannel(kind, n, g < 3, GetChannelModuleCode(ref));
        }
    }
    if (type == kInputNone) return kInputNone;
    // Tested only once a type is known, so a channel without hardware gives none whether or not
    // its record is enabled.
    if (checkEnabled && !IsRecordEnabled(ref)) return kInputNone;
    if (baseOnly && type != 14) return type;

    const InputConfig* config = GetInputConfig(ref);
    // Codes above kInputCurrent are still provisional here. Without a record the subtype counts as
    // 0.
    if (type > kInputCurrent) {
        const uint8_t s = config ? config->GetSubtype() : 0;
        if (type == 12) type = s == 7 ? kInputVoltage : kInputCurrent;
        else if (type == 11 || type == 14) type = s == 0 ? kInputThermo : (s == 1 || s == 2) ? kInputResist : kInputCurrent;
        else if (type == 13) type = s == 6 ? kInputNone : kInputCurrent;
        else type = kInputCurrent;
    }
    // Has to come last, because the steps above can turn a provisional code into kInputCurrent.
    if (type == kInputCurrent && config && config->IsCurrentAsDiscrete()) type = kInputCurrentAsDiscrete;
    return type;
}

bool IsAnalogSourceChannel(int number, bool requireEnabled) {
    if (number < 0 || number >= kFlatChannelCount) return false;
    const CChannelRef ref = CChannelRef::FromFlatIndex(number);
    // Relies on the order of the type codes: kInputThermo and those above it count as analog.
    if (number < kFlatFirstCalculated) return QueryChannelKind(ref, requireEnabled) >= kInputThermo;
    // Calculated channels count as analog whatever their kind, so only the enable bit can rule one
    // out.
    if (number < kFlatFirstExternal) return !requireEnabled || g_evalConfigs[ref.GetNumber()].IsEnabled();
    const ExternChannelConfig& config = g_externConfigs[ref.GetNumber()];
    return config.IsAnalog() && (!requireEnabled || config.IsEnabled());
}

// ---------------------------------------------------------------------------
// Rebuild and tick

namespace {

template <class Slot>
CAbstractInput* ConstructByType(Slot& slot, CAbstractInput*& live, uint8_t type) {
    switch (type) {
    case kInputDiscrete:
    case kInputDiscreteBypassed:
    case kInputCurrentAsDiscrete: return BuildInSlot<CDscInput>(slot, live);
    default: break;
    }
    // The discrete slots list only CInput and CDscInput, so this part is left out when the
    // template is built for them.
    if constexpr (std::is_same_v<Slot, AnalogSlot>) {
        switch (type) {
        case kInputThermo: return BuildInSlot<CThermoInput>(slot, live);
        case kInputPneumo: return BuildInSlot<CPneumoInput>(slot, live);
        case kInputResist: return BuildInSlot<CResistInput>(slot, live);
        case kInputDigital: return BuildInSlot<CDigitalInput>(slot, live);
        case kInputPulse: return BuildInSlot<CPulseInput>(slot, live);
        case kInputVoltage: return BuildInSlot<CVoltageInput>(slot, live);
        case kInputCurrent: return BuildInSlot<CCurrentInput>(slot, live);
        default: break;
        }
    }
    // The discrete groups never classify as analog; a slot that cannot hold
    // the class stays an unconfigured placeholder.
    return BuildInSlot<CInput>(slot, live);
}

// Builds a new object only when the class no longer fits, so a channel whose type stays the same
// keeps its value and status through an apply.
void RebuildMeasuredChannel(CChannelRef ref, bool powerUp) {
    const uint8_t type = QueryChannelKind(ref, false);
    // A reference to the table entry and not a copy, so that after a rebuild it names the new
    // object for the Init call below.
    CAbstractInput*& live = ref.IsAnalog() ? g_analogObjects[ref.GetAnalogSlot()]
                                           : g_discreteObjects[ref.GetDiscreteSlot()];
    // One class, CDscInput, serves several types, so a discrete object is compared by type group
    // and the others by their type code.
    const bool mismatch = live->IsDiscrete(ref)
                              ? !(type == kInputDiscrete || type == kInputCurrentAsDiscrete)
                              : live->GetTypeCode() != type;
    if (mismatch) {
        if (ref.IsAnalog()) ConstructByType(g_analogInputs[ref.GetAnalogSlot()], live, type);
        else ConstructByType(g_discreteInputs[ref.GetDiscreteSlot()], live, type);
    }
    // A newly built object is initialised as changed even outside power-up, which puts it into the
    // state of having no value.
    live->Init(powerUp || mismatch, ref);
}

}  // namespace

// Measured channels come first, then evaluators and external channels; the alarm and evaluator
// passes run last, when every object fits the new settings.
void RebuildChannelObjects(bool powerUp) {
    // A changed formula may add or drop FRN calls, which moves the edge bits of the calls behind
    // it, so the old bits no longer fit.
    ClearFormulaEdgeMemory();

    for (int flat = 0; flat < kFlatFirstCalculated; ++flat) RebuildMeasuredChannel(CChannelRef::FromFlatIndex(flat), powerUp);

    // The first eight discrete objects count as having a value at once, without waiting for one to
    // be stored.
    for (unsigned n = 0; n < 8; ++n) g_discreteObjects[n]->ClearStatusBits(kStatusNoValue);

    for (unsigned j = 0; j < kEvaluatorCount; ++j) {
        const uint8_t kind = g_evalConfigs[j].GetKind();
        CEval*& live = g_evaluatorObjects[j];
        // At power-up the object is built anew even when its kind already fits.
        const bool rebuild = powerUp || live->GetEvalKind() != kind;
        if (rebuild) {
            if (kind == EvalConfig::kProfile) BuildInSlot<CTaskEval>(g_evaluators[j], live);
            else if (kind == EvalConfig::kTable) BuildInSlot<CTableEval>(g_evaluators[j], live);
            else BuildInSlot<CFormulaEval>(g_evaluators[j], live);
        }
        live->Init(rebuild, CChannelRef(kCalculatedGroup, j));
    }

    for (unsigned n = 0; n < kExternChannelCount; ++n) {
        CExternInput* object = g_externObjects[n];
        // Has to be read before Init, which overwrites the remembered kind. All external kinds use
        // one class, so a change is passed on as a flag and nothing is rebuilt.
        const bool wasAnalog = object->GetInitialisedKind() == ExternChannelConfig::kAnalog;
        const bool mismatch = g_externConfigs[n].IsAnalog() != wasAnalog;
        object->Init(powerUp || mismatch, CChannelRef(kExternalGroup, n));
    }

    for (AlarmGroup& group : g_alarmGroups) group.SetFlags(0);

    RunAlarmPass();
    RunEvaluatorPass();
}

// Counts down the delays that the alarm and fault code starts, for channels and alarm groups
// alike.
void TickChannelsAndGroups() {
    for (int flat = 0; flat < kFlatChannelCount; ++flat) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(flat);
        if (CAbstractInput* object = GetInputObject(ref)) object->Tick(ref);
    }
    for (AlarmGroup& group : g_alarmGroups) group.TickDelay();
}

// ---------------------------------------------------------------------------
// Values from the host

void StoreSimulatedValue(CChannelRef ref, float value) {
    CAbstractInput* object = GetInputObject(ref);
    // A value that is not finite is dropped before the status is touched, so a channel still
    // waiting for its first value goes on waiting.
    if (!object || !std::isfinite(value)) return;
    object->ClearStatusBits(kStatusNoValue);

    if (object->GetTypeCode() == kTypeExtern) {
        CExternInput* network = static_cast<CExternInput*>(object);
        // An external channel that is not analog takes a state and not a number: any nonzero value
        // becomes kStateWarningLow.
        if (network->IsDiscrete(ref) || network->IsStatusSignal(ref))
            network->SetStateFromCode(value != 0.0f ? kStateWarningLow : kStateNormal, ref);
        else if (network->IsAnalog(ref))
            network->SetValue(value);
        return;
    }
    if (object->IsDiscrete(ref)) {
        object->SetDiscreteState(value != 0.0f);
        return;
    }
    CAnalogInput* analog = object->AsAnalog();
    if (!analog || !object->IsAnalog(ref)) return;

    double v = value;
    if (const InputConfig* config = GetInputConfig(ref)) {
        const double low = config->GetRangeLow();
        const double high = config->GetRangeHigh();
        // With the range 0-100 a value of 120 is passed on as 120 with the fault flag when this
        // bit is set, and otherwise cut to 100. The limits apply before calibration, so a
        // correction can still carry the result past the range.
        const bool rangeFault = IsRangeFault(*object, *config);
        bool outOfRange = false;
        if (v < low) {
            if (rangeFault) outOfRange = true;
            else v = low;
        } else if (v > high) {
            if (rangeFault) outOfRange = true;
            else v = high;
        }
        analog->StoreValue(v, ref, outOfRange, true, rangeFault);
        return;
    }
    // An evaluated channel has no correction bytes and no range-fault bit:
    // the value is clamped to its range.
    if (const ChannelConfig* config = GetAnalogConfig(ref)) {
        const double low = config->GetRangeLow();
        const double high = config->GetRangeHigh();
        if (v < low) v = low;
        else if (v > high) v = high;
        analog->StoreValue(v, ref, false, false, false);
    }
}

// Unlike StoreSimulatedValue it neither cuts the value to the range nor reports it as out of
// range, and it takes only channels of the analog groups.
void StorePlantValue(CChannelRef ref, float value) {
    if (!ref.IsAnalog() || !std::isfinite(value)) return;
    CAbstractInput* object = GetInputObject(ref);
    const InputConfig* config = GetInputConfig(ref);
    if (!object || !config || !object->IsAnalog(ref)) return;
    CAnalogInput* analog = object->AsAnalog();
    if (!analog) return;
    // The plant's value is a value like any other: without this an input
    // rebuilt by an apply would show no value until the next settings load.
    object->ClearStatusBits(kStatusNoValue);
    analog->StoreValue(value, ref, false, true, IsRangeFault(*object, *config));
}

// ---------------------------------------------------------------------------
// CAbstractInput

void CAbstractInput::Init(bool changed, CChannelRef ref) {
    if (!IsEnabled(ref) || GetTypeCode() == kTypeNone) {
        // Overwrites the whole status, so a disabled channel loses its alarms, faults and delays.
        m_status = kStatusNotInUse;
        return;
    }
    // A channel that comes into use starts without a value; one that was in use and did not change
    // keeps its status bits.
    if (changed || m_status.Test(kStatusNotInUse)) m_status = kStatusNoValue;
    if (GetConfigByte(ref, 10) & 0x10) m_status.Set(kStatusSignallingOff);
    else m_status.Clear(kStatusSignallingOff);
}

bool CAbstractInput::IsAnalog(CChannelRef) const { return false; }
bool CAbstractInput::IsDiscrete(CChannelRef) const { return false; }
bool CAbstractInput::IsStatusSignal(CChannelRef) const { return false; }
bool CAbstractInput::IsAcknowledgeKey(CChannelRef) const { return false; }
bool CAbstractInput::IsTemperatureSensor() const { return false; }
double CAbstractInput::GetValue(CChannelRef) const { return 0.0; }
uint8_t* CAbstractInput::GetConfig(CChannelRef ref) const { return GetChannelSettings(ref); }
// Without a number to compare, near a limit means already past it. CAnalogInput replaces both
// tests with a margin around the limit.
bool CAbstractInput::IsNearWarningLimit(CChannelRef) const { return !HasFault() && IsActive(); }
bool CAbstractInput::IsNearAlarmLimit(CChannelRef) const { return !HasFault() && m_status.Test(kStatusOuter); }
void CAbstractInput::Tick(CChannelRef) {}

uint8_t CAbstractInput::GetStateCode(CChannelRef ref) const {
    if (IsOff()) return kStateNotInUse;
    // Comes before the active test because SetFault marks the channel active too, and the fault
    // would otherwise show as an alarm.
    if (HasFault()) return kStateFault;
    if (!IsActive()) return kStateNormal;
    if (IsStatusSignal(ref)) return kStateStatusSignal;
    const uint8_t code = IsOuterAlarm() ? kStateAlarmLow : kStateWarningLow;
    // The high states are the low codes with bit 0x80 added.
    return static_cast<uint8_t>(code | (IsHighAlarm() ? 0x80 : 0x00));
}

uint8_t CAbstractInput::GetConfigByte(CChannelRef ref, unsigned offset) const {
    const uint8_t* record = GetConfig(ref);
    // Reading past a shorter record gives 0, so an option bit the record does not have counts as
    // off.
    return record && offset < GetChannelSettingsSize(ref) ? record[offset] : 0;
}

// Called for each change of state, so that the outputs, the alarm view and the change time keep in
// step.
void CAbstractInput::StampStateChange() {
    SetStatus(g_runStatus, kRunOutputsChanged);
    NotifyAlarmView();
    m_changeTick = GetFirmwareTick();
    m_changeTime = g_now;
}

void CAbstractInput::SetActiveState(CChannelRef ref, bool signallingOff) {
    // Only the kStatusRawState part of the old status survives. The write comes before the profile
    // triggers, so they meet the channel in its new state.
    m_status = (m_status.Get() & kStatusRawState) | (signallingOff ? 0xE6u : 0xC0u);
    if (ref.IsValid()) RunProfileTriggers(static_cast<unsigned>(ref.GetFlatIndex()));
    StampStateChange();
}

// ---------------------------------------------------------------------------
// CExternInput

void CExternInput::Init(bool changed, CChannelRef ref) {
    CAbstractInput::Init(changed, ref);
    // Remembered so that the next RebuildChannelObjects can tell whether the channel changed
    // between analog and another kind.
    if (const ExternChannelConfig* config = GetExternConfig(ref)) m_initKind = config->GetKind();
}

bool CExternInput::IsAnalog(CChannelRef ref) const {
    const ExternChannelConfig* config = GetExternConfig(ref);
    return config && config->IsAnalog();
}

bool CExternInput::IsDiscrete(CChannelRef ref) const {
    const ExternChannelConfig* config = GetExternConfig(ref);
    return config && config->IsDiscrete();
}

bool CExternInput::IsStatusSignal(CChannelRef ref) const {
    const ExternChannelConfig* config = GetExternConfig(ref);
    return config && config->IsStatusSignal();
}

double CExternInput::GetValue(CChannelRef ref) const {
    if (IsAnalog(ref)) return m_received;
    return IsActive() ? 1.0 : 0.0;
}

bool CExternInput::IsEnabled(CChannelRef ref) const {
    const ExternChannelConfig* config = GetExternConfig(ref);
    return config && config->IsEnabled();
}

// ---------------------------------------------------------------------------
// CInput, CDscInput

void CInput::Tick(CChannelRef) {
    // The flag stays set when the count reaches 0: kStatusDelay together with m_delay 0 means that
    // the delay has run out.
    if (m_status.Test(kStatusDelay) && m_delay > 0) --m_delay;
}

bool CInput::IsEnabled(CChannelRef ref) const { return (GetConfigByte(ref, 10) & 0x20) != 0; }

void CInput::LoadDelay(bool on, const ChannelConfigBase& config) {
    // A delay under way is not started afresh, or repeated calls would keep it from ending.
    if (m_status.Test(kStatusDelay)) return;
    m_delay = on ? g_commonConfig.GetOnDelayPasses(config.GetOnDelayCode())
                 : g_commonConfig.GetOffDelayPasses(config.GetOffDelayCode());
    // With a delay of zero passes the flag stays clear, so there is no wait to see out.
    if (m_delay != 0) m_status.Set(kStatusDelay);
}

void CDscInput::Init(bool changed, CChannelRef ref) {
    CInput::Init(changed, ref);
    // Set after the base Init, which would clear the bit again when the record does not ask for
    // it.
    if (IsAcknowledgeKey(ref)) m_status.Set(kStatusSignallingOff);
}

bool CDscInput::IsDiscrete(CChannelRef) const { return true; }

bool CDscInput::IsAcknowledgeKey(CChannelRef ref) const {
    const DiscreteInputConfig* config = GetDiscreteConfig(ref);
    return config && config->IsAcknowledgeKey();
}

double CDscInput::GetValue(CChannelRef) const { return IsActive() && !IsOff() ? 1.0 : 0.0; }

// ---------------------------------------------------------------------------
// CAnalogInput

void CAnalogInput::GetRange(CChannelRef ref, float& low, float& high) const {
    const ChannelConfig* config = GetAnalogConfig(ref);
    // Without a record the range is 0 to 0, which also makes the hysteresis 0.
    low = config ? config->GetRangeLow() : 0.0f;
    high = config ? config->GetRangeHigh() : 0.0f;
}

void CAnalogInput::Init(bool changed, CChannelRef ref) {
    CInput::Init(changed, ref);
    if (changed) m_value = 0.0;
    // Done at each Init, since the range can change while the class stays the same.
    UpdateHysteresis(ref);
}

bool CAnalogInput::IsAnalog(CChannelRef) const { return true; }
double CAnalogInput::GetValue(CChannelRef) const { return m_value; }

bool CAnalogInput::IsNearLimit(CChannelRef ref, unsigned lowKind, unsigned highKind) const {
    if (HasFault()) return false;
    const ChannelConfig* config = GetAnalogConfig(ref);
    if (!config) return false;
    // A twentieth of the range: with 0-200 the margin is 10, so a low limit of 20 counts as near
    // below 30 and a high limit of 180 above 170.
    const double margin = (static_cast<double>(config->GetRangeHigh()) - config->GetRangeLow()) / 20.0;
    return (config->IsLimitEnabled(lowKind) && m_value < config->GetLimit(lowKind) + margin) ||
           (config->IsLimitEnabled(highKind) && m_value > config->GetLimit(highKind) - margin);
}

bool CAnalogInput::IsNearWarningLimit(CChannelRef ref) const { return IsNearLimit(ref, kLimitL, kLimitH); }
bool CAnalogInput::IsNearAlarmLimit(CChannelRef ref) const { return IsNearLimit(ref, kLimitLL, kLimitHH); }

// Temperature sensors get one unit, other inputs a hundredth of the range: 0-250 gives 2.5.
void CAnalogInput::UpdateHysteresis(CChannelRef ref) {
    if (IsTemperatureSensor()) {
        m_hysteresis = 1.0f;
        return;
    }
    float low, high;
    GetRange(ref, low, high);
    m_hysteresis = (high - low) / 100.0f;
}

void CAnalogInput::AddToSum() { m_stats.sum += NarrowToFloat(m_value); }

// A correction byte of 99 changes nothing and each step is 0.05 %. With the range 0-200, span 119
// gives a gain of 1.01 and zero 109 an offset of 1, so 150 becomes 151.5 + 1 = 152.5. The gain
// works from the low end of the range, which the span correction leaves in place.
double CAnalogInput::Calibrate(double value, CChannelRef ref) const {
    const InputConfig* config = GetInputConfig(ref);
    if (!config) return value;
    const double low = config->GetRangeLow();
    const double high = config->GetRangeHigh();
    const double gain = 1.0 + (static_cast<int>(config->GetSpanCorrection()) - 99) * 0.0005;
    const double offset = (high - low) * (static_cast<int>(config->GetZeroCorrection()) - 99) * 0.0005;
    return (value - low) * gain + low + offset;
}

void CAnalogInput::StoreValue(double value, CChannelRef ref, bool outOfRange, bool calibrate, bool rangeFault) {
    if (calibrate) value = Calibrate(value, ref);
    // Each good value calls ClearFault, and these repeated calls are what carries a fault to its
    // end.
    if (outOfRange && rangeFault) SetFault(ref, true);
    else ClearFault(ref, true);
    // A value that is no number (a bad range, say) would pass every limit
    // test as normal: the channel keeps its last value instead.
    if (std::isfinite(value)) m_value = value;
}

void CAnalogInput::SetFault(CChannelRef ref, bool isBreak) {
    if (IsConfigurationMode()) return;
    const uint32_t bit = isBreak ? kStatusSensorFault : kStatusOtherFault;
    if (m_status.Test(bit)) {
        // The fault is back while its clearing delay was running; dropping the flag makes the next
        // good value start the full delay again.
        m_status.Clear(kStatusDelay);
        return;
    }
    // Only the first of the two fault bits begins a fault; the second just adds its bit, without
    // another journal entry.
    if (!m_status.Test(kStatusSensorFault | kStatusOtherFault)) {
        if (IsActive()) {
            // An alarm that was active ends here for the event timers, with kind 0 outer low, 1
            // low, 2 high and 3 outer high. This must be read before the fault changes the status.
            const int kind = IsOuterAlarm() ? (IsHighAlarm() ? 3 : 0) : (IsHighAlarm() ? 2 : 1);
            NotifyEventTimers(ref.GetFlatIndex(), false, kind);
        }
        BeginFault(ref);
    }
    m_status.Set(bit | kStatusActive);
}

void CAbstractInput::BeginFault(CChannelRef ref) {
    if (!IsJournalOff(*this, ref)) CEventJournal::LogEvent(kEventChannelFault, static_cast<uint32_t>(ref.GetFlatIndex()), 0);
    // Dropping the old acknowledgement lets the fault call for attention even if an earlier alarm
    // on the channel was acknowledged.
    m_status.Clear(kStatusDelay | kStatusAcknowledged | kStatusSilenced);
    g_annunciator.Raise(CAnnunciator::kChannelFault, true);
    StampStateChange();
}

void CAbstractInput::EndFault(CChannelRef ref) {
    if (!IsJournalOff(*this, ref)) CEventJournal::LogEvent(kEventFaultCleared, static_cast<uint32_t>(ref.GetFlatIndex()), 0);
    // SetFault turned this bit on, so it has to go when the fault ends.
    m_status.Clear(kStatusActive);
    StampStateChange();
}

// Works over several calls: the first starts a delay of 100 ticks, CInput::Tick counts it down,
// and a call after it has reached 0 removes the bit. Ticks alone do not end the fault; a further
// good value is needed.
void CAnalogInput::ClearFault(CChannelRef ref, bool isBreak) {
    const uint32_t bit = isBreak ? kStatusSensorFault : kStatusOtherFault;
    if (!m_status.Test(bit)) return;
    if (!m_status.Test(kStatusDelay)) {
        m_delay = 100;
        m_status.Set(kStatusDelay);
        return;
    }
    if (m_delay != 0) return;
    m_status.Clear(bit | kStatusDelay);
    // The fault ends with the last real fault bit: a window still filling
    // (or no value yet) keeps the channel out of the alarm checks, but must
    // not leave it active with no one left to end the fault.
    if (!m_status.Test(kStatusSensorFault | kStatusOtherFault)) EndFault(ref);
}

// ---------------------------------------------------------------------------
// CRealInput

void CRealInput::Init(bool changed, CChannelRef ref) {
    CAnalogInput::Init(changed, ref);
    // The filter and counter state is dropped only for a changed channel; an unchanged one carries
    // on with its averages.
    if (changed) {
        m_filtered = 0.0f;
        m_fillCount = 0;
        m_total = 0;
        m_lastCounter = 0;
        m_ovrHold = 0;
    }
    // Taken at every Init, changed or not.
    m_initTick = GetFirmwareTick();
}

void CRealInput::Tick(CChannelRef ref) {
    CInput::Tick(ref);
    UpdateAveraging(ref);
}

void CRealInput::UpdateHysteresis(CChannelRef ref) {
    const InputConfig* config = GetInputConfig(ref);
    if (config && config->HasHysteresis()) {
        // The setting counts in tenths of a percent of the range: 5 with the range 0-200 gives a
        // hysteresis of 1. Without a setting the general rule applies.
        m_hysteresis = (config->GetRangeHigh() - config->GetRangeLow()) * config->GetHysteresis() / 1000.0f;
        return;
    }
    CAnalogInput::UpdateHysteresis(ref);
}

// ---------------------------------------------------------------------------
// CPulseInput (the parts of the common object interface)

void CPulseInput::UpdateHysteresis(CChannelRef ref) {
    CAnalogInput::UpdateHysteresis(ref);
    const InputConfig* config = GetInputConfig(ref);
    const uint16_t divider = config ? config->GetPulseDivider() : 0;
    // For the range 0-50 and divider 1000 a pulse weighs 50 * 100 / 1000 = 5. A divider of 0 gives
    // weight 0 in place of a division by zero.
    m_pulseWeight = divider != 0 ? (config->GetRangeHigh() - config->GetRangeLow()) * 100.0f / divider : 0.0f;
    // Pulses counted so far belong to the old weight and would be summed with the new one.
    m_pulses = 0;
}

void CPulseInput::AddToSum() {
    m_stats.sum += static_cast<float>(m_pulses) * m_pulseWeight;
    // Restarting the count keeps a pulse from entering the sum twice.
    m_pulses = 0;
}

// StoreValue asks for calibration on pulse inputs too; this override hands the value back as it
// came.
double CPulseInput::Calibrate(double value, CChannelRef) const { return value; }

bool GetChannelRange(CChannelRef ref, float& low, float& high) {
    if (const ChannelConfig* c = GetAnalogConfig(ref)) {
        low = c->GetRangeLow();
        high = c->GetRangeHigh();
        return true;
    }
    if (const ExternChannelConfig* e = GetExternConfig(ref)) {
        low = e->GetRangeLow();
        high = e->GetRangeHigh();
        return true;
    }
    // Both ends are set even on failure, so a caller that ignores the result reads 0 and not an
    // unset value.
    low = high = 0.0f;
    return false;
}
