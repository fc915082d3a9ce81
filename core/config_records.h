#pragma once
// Configuration records: the controller's settings as they lie in the
// configuration memory image, byte for byte. Every record is a packed,
// little-endian struct; the offsets in the comments are part of the file
// format and are checked by static_asserts in config_records.cpp.
//
// Packed fields may be read and written directly (the compiler emits
// unaligned accesses), but never bind a pointer or reference to a multi-byte
// packed field: it may be misaligned. The accessors below copy instead.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/channel_ref.h"

namespace config_detail {
inline uint16_t LoadU16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void StoreU16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, sizeof v); }
inline float LoadF32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void StoreF32(uint8_t* p, float v) { std::memcpy(p, &v, sizeof v); }
inline bool Bit(uint8_t b, unsigned n) { return ((b >> n) & 1u) != 0; }
inline void PutBit(uint8_t& b, unsigned n, bool on) {
    b = static_cast<uint8_t>(on ? (b | (1u << n)) : (b & ~(1u << n)));
}
inline uint8_t Field(uint8_t b, unsigned shift, unsigned width) {
    return static_cast<uint8_t>((b >> shift) & ((1u << width) - 1u));
}
inline void PutField(uint8_t& b, unsigned shift, unsigned width, unsigned v) {
    const unsigned mask = ((1u << width) - 1u) << shift;
    b = static_cast<uint8_t>((b & ~mask) | ((v << shift) & mask));
}
}  // namespace config_detail

#pragma pack(push, 1)

// ---------------------------------------------------------------------------
// Channel records

// Bytes 0-12, shared by the analog, discrete and evaluated channel records.
struct ChannelConfigBase {
    uint8_t tag[9];       // 0: display codes, blank-padded
    uint8_t unitCode;     // 9: 0-16 built-in units, 17-21 user unit names
    uint8_t flags;        // 10: b0 no journal, b2 latching, b4 signalling off, b5 enabled, b6-7 relay
    uint8_t delayCodes;   // 11: b0-1 on-delay code, b2-3 off-delay code, b4-7 LL/L/H/HH enabled
    uint8_t displayJump;  // 12: b0-2 jump mode, b3-7 jump object

    uint8_t GetUnitCode() const { return unitCode; }
    bool IsJournalOff() const { return config_detail::Bit(flags, 0); }
    bool IsLatching() const { return config_detail::Bit(flags, 2); }
    bool IsSignallingOff() const { return config_detail::Bit(flags, 4); }
    bool IsEnabled() const { return config_detail::Bit(flags, 5); }
    void SetEnabled(bool on) { config_detail::PutBit(flags, 5, on); }
    void ToggleEnabled() { flags ^= 0x20; }
    uint8_t GetRelayIndicator() const { return config_detail::Field(flags, 6, 2); }
    uint8_t GetOnDelayCode() const { return config_detail::Field(delayCodes, 0, 2); }
    uint8_t GetOffDelayCode() const { return config_detail::Field(delayCodes, 2, 2); }
    uint8_t GetJumpMode() const { return config_detail::Field(displayJump, 0, 3); }
    uint8_t GetJumpObject() const { return config_detail::Field(displayJump, 3, 5); }
};
static_assert(sizeof(ChannelConfigBase) == 13);

// Limit kinds, in the order of their enable bits and limit fields.
enum LimitKind : unsigned { kLimitLL = 0, kLimitL = 1, kLimitH = 2, kLimitHH = 3 };

// The 38-byte channel head of analog and evaluated channel records.
struct ChannelConfig : ChannelConfigBase {
    float rangeLow;       // 13
    float rangeHigh;      // 17
    float limits[4];      // 21 LL, 25 L, 29 H, 33 HH
    uint8_t archiveMode;  // 37: b0-2 accounting archive mode

    float GetRangeLow() const { return rangeLow; }
    float GetRangeHigh() const { return rangeHigh; }
    void SetRangeLow(float v) { rangeLow = v; }
    void SetRangeHigh(float v) { rangeHigh = v; }
    bool IsLimitEnabled(unsigned kind) const { return kind < 4 && config_detail::Bit(delayCodes, 4 + kind); }
    float GetLimit(unsigned kind) const { return kind < 4 ? limits[kind] : 0.0f; }
    void SetLimit(unsigned kind, float v) {
        if (kind < 4) limits[kind] = v;
    }
    uint8_t GetArchiveMode() const { return config_detail::Field(archiveMode, 0, 3); }
};
static_assert(sizeof(ChannelConfig) == 38);

// Analog input channel (64 records, one per channel 0-7 of each analog slot).
struct InputConfig : ChannelConfig {
    uint8_t spanCorrection;  // 38: 0-197, 99 none; pulse inputs: b0 totalising
    uint8_t zeroCorrection;  // 39: 0-197, 99 none; pulse inputs: 39-40 u16 divider
    uint8_t sensorRange;     // 40: b0-3 range selector, b5-7 universal-module subtype
    uint8_t inputOptions;    // 41: b0 square root, b2 out of range is a fault, b3 current as discrete,
                             //     b5-6 screen selector; pulse inputs: reset output 1-135
    uint8_t averaging;       // 42: seconds 0-25
    uint8_t hysteresis;      // 43: b7 given, b0-6 0.1 % of range; pulse inputs: 43-44 u16 OVR count
    uint8_t rangeExtension;  // 44: high nibble above 20 mA, low nibble below 4 mA (0.1 mA)

    uint8_t GetSpanCorrection() const { return spanCorrection; }
    uint8_t GetZeroCorrection() const { return zeroCorrection; }
    uint8_t GetSensorRange() const { return config_detail::Field(sensorRange, 0, 4); }
    uint8_t GetSubtype() const { return config_detail::Field(sensorRange, 5, 3); }
    bool IsSquareRoot() const { return config_detail::Bit(inputOptions, 0); }
    bool IsRangeFaultEnabled() const { return config_detail::Bit(inputOptions, 2); }
    bool IsCurrentAsDiscrete() const { return config_detail::Bit(inputOptions, 3); }
    uint8_t GetAveraging() const { return averaging; }
    bool HasHysteresis() const { return config_detail::Bit(hysteresis, 7); }
    uint8_t GetHysteresis() const { return config_detail::Field(hysteresis, 0, 7); }
    uint8_t GetRangeExtensionHigh() const { return config_detail::Field(rangeExtension, 4, 4); }
    uint8_t GetRangeExtensionLow() const { return config_detail::Field(rangeExtension, 0, 4); }
    // Pulse-counter reading of bytes 38-44.
    bool IsTotalising() const { return config_detail::Bit(spanCorrection, 0); }
    uint16_t GetPulseDivider() const { return config_detail::LoadU16(Bytes() + 39); }
    void SetPulseDivider(uint16_t v) { config_detail::StoreU16(Bytes() + 39, v); }
    uint8_t GetResetOutput() const { return inputOptions; }
    uint16_t GetOvrPulseCount() const { return config_detail::LoadU16(Bytes() + 43); }
    void SetOvrPulseCount(uint16_t v) { config_detail::StoreU16(Bytes() + 43, v); }

private:
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
};
static_assert(sizeof(InputConfig) == 45);

// Discrete input channel (80 records: group 3, then groups 9-14).
struct DiscreteInputConfig : ChannelConfigBase {
    uint8_t stateText[5];  // 13: shown for the active state
    uint8_t mode;          // 18: b0-1 alarm kind, b2 acknowledge key, b3-5 alarm group,
                           //     b6 drives the operating-time counter, b7 inverted

    uint8_t GetAlarmKind() const { return config_detail::Field(mode, 0, 2); }
    bool IsAcknowledgeKey() const { return config_detail::Bit(mode, 2); }
    uint8_t GetAlarmGroup() const { return config_detail::Field(mode, 3, 3); }
    bool DrivesRunStatus() const { return config_detail::Bit(mode, 6); }
    void SetDrivesRunStatus(bool on) { config_detail::PutBit(mode, 6, on); }
    bool IsInverted() const { return config_detail::Bit(mode, 7); }
};
static_assert(sizeof(DiscreteInputConfig) == 19);

// Network channel (128 records).
struct ExternChannelConfig {
    uint8_t tag[9];       // 0
    uint8_t unitCode;     // 9
    uint8_t flags;        // 10: b0 no journal, b1-2 kind, b3 no range (analog) / inverted (others),
                          //     b4 signalling off
    uint8_t source;       // 11: 0 none (off), 1-24 exchange source
    uint8_t valueNumber;  // 12: 0-254
    float rangeLow;       // 13
    float rangeHigh;      // 17

    enum Kind : uint8_t { kAnalog = 0, kDiscrete = 1, kStatusSignal = 2 };

    uint8_t GetUnitCode() const { return unitCode; }
    bool IsJournalOff() const { return config_detail::Bit(flags, 0); }
    uint8_t GetKind() const { return config_detail::Field(flags, 1, 2); }
    bool IsAnalog() const { return GetKind() == kAnalog; }
    bool IsDiscrete() const { return GetKind() == kDiscrete; }
    bool IsStatusSignal() const { return GetKind() == kStatusSignal; }
    bool HasNoRange() const { return config_detail::Bit(flags, 3); }
    bool IsInverted() const { return config_detail::Bit(flags, 3); }
    bool IsSignallingOff() const { return config_detail::Bit(flags, 4); }
    bool IsEnabled() const { return source != 0; }
    uint8_t GetSource() const { return source; }
    uint8_t GetValueNumber() const { return valueNumber; }
    float GetRangeLow() const { return rangeLow; }
    float GetRangeHigh() const { return rangeHigh; }
};
static_assert(sizeof(ExternChannelConfig) == 21);

// ---------------------------------------------------------------------------
// Evaluated channels

// One point of a setpoint profile (7 bytes).
struct ProfilePoint {
    float target;     // 0
    uint8_t hours;    // 4: low nibble used
    uint8_t minutes;  // 5
    uint8_t seconds;  // 6

    uint32_t GetSeconds() const {
        return (hours & 0x0Fu) * 3600u + minutes * 60u + seconds;
    }
};
static_assert(sizeof(ProfilePoint) == 7);

// Evaluated channel (24 records). Bytes 43-270 are read by kind: formula,
// profile or table.
struct EvalConfig : ChannelConfig {
    float initialValue;     // 38
    uint8_t kindBits;       // 42: b0-1 kind; profile: b2-6 last point, b7 repeat; table: b2-7 steps
    uint8_t formulaLength;  // 43: formula length; profile: start trigger low byte; table: b0 range error
    uint8_t tokens[227];    // 44: formula tokens; table: f32 point values; profile: 45 stop trigger, 47 points

    enum Kind : uint8_t { kFormula = 0, kProfile = 1, kTable = 2 };
    static constexpr unsigned kTokenCapacity = 227;
    static constexpr unsigned kProfilePointCount = 32;
    // Table points that fit in the record (point k at byte 44 + 4k).
    static constexpr unsigned kTablePointCapacity = 56;

    float GetInitialValue() const { return initialValue; }
    uint8_t GetKind() const { return config_detail::Field(kindBits, 0, 2); }
    // Formula
    uint8_t GetFormulaLength() const { return formulaLength; }
    void SetFormulaLength(uint8_t n) { formulaLength = n; }
    const uint8_t* GetFormulaTokens() const { return tokens; }
    uint8_t* GetFormulaTokens() { return tokens; }
    // Profile
    uint8_t GetLastPointIndex() const { return config_detail::Field(kindBits, 2, 5); }
    bool IsProfileRepeating() const { return config_detail::Bit(kindBits, 7); }
    uint16_t GetStartTrigger() const { return config_detail::LoadU16(Bytes() + 43); }
    uint16_t GetStopTrigger() const { return config_detail::LoadU16(Bytes() + 45); }
    void SetStartTrigger(uint16_t v) { config_detail::StoreU16(Bytes() + 43, v); }
    void SetStopTrigger(uint16_t v) { config_detail::StoreU16(Bytes() + 45, v); }
    // Point i (0-31); an index beyond the record gives a zero point.
    ProfilePoint GetProfilePoint(unsigned i) const {
        ProfilePoint p{};
        if (i < kProfilePointCount) std::memcpy(&p, Bytes() + 47 + 7 * i, sizeof p);
        return p;
    }
    void SetProfilePoint(unsigned i, const ProfilePoint& p) {
        if (i < kProfilePointCount) std::memcpy(Bytes() + 47 + 7 * i, &p, sizeof p);
    }
    // Table
    uint8_t GetTableStepCount() const { return config_detail::Field(kindBits, 2, 6); }
    bool IsTableRangeError() const { return config_detail::Bit(formulaLength, 0); }
    // Point k; a point beyond the record reads as 0.
    float GetTableValue(unsigned k) const {
        return k < kTablePointCapacity ? config_detail::LoadF32(Bytes() + 44 + 4 * k) : 0.0f;
    }
    void SetTableValue(unsigned k, float v) {
        if (k < kTablePointCapacity) config_detail::StoreF32(Bytes() + 44 + 4 * k, v);
    }

private:
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
};
static_assert(sizeof(EvalConfig) == 271);

// Compiled formula of one evaluated channel (memory only, not in the image).
struct FormulaProgram {
    uint8_t code[160];  // 0
    uint8_t length;     // 160: 0 when the formula did not compile
};
static_assert(sizeof(FormulaProgram) == 161);

// ---------------------------------------------------------------------------
// Outputs

// Bit set over all event sources, least significant bit first.
struct EventMask {
    static constexpr unsigned kBitCount = 137 * 8;
    uint8_t bits[137];

    bool Test(unsigned bit) const { return bit < kBitCount && ((bits[bit / 8] >> (bit % 8)) & 1u) != 0; }
    void Set(unsigned bit, bool on = true) {
        if (bit < kBitCount) config_detail::PutBit(bits[bit / 8], bit % 8, on);
    }
    void Clear() { std::memset(bits, 0, sizeof bits); }
    bool IsEmpty() const {
        for (uint8_t b : bits)
            if (b != 0) return false;
        return true;
    }
};
static_assert(sizeof(EventMask) == 137);

// One entry of an output's logic table.
struct LogicEntry {
    uint8_t operation;  // 0: b0-1 OR/AND/XOR/set-reset, b6 invert A, b7 invert B
    uint16_t operandA;  // 1: b0-11 object + 1, b12-15 alarm-state selector
    uint16_t operandB;  // 3

    enum Operation : uint8_t { kOr = 0, kAnd = 1, kXor = 2, kSetReset = 3 };

    uint8_t GetOperation() const { return config_detail::Field(operation, 0, 2); }
    bool IsInvertA() const { return config_detail::Bit(operation, 6); }
    bool IsInvertB() const { return config_detail::Bit(operation, 7); }
    uint16_t GetOperandA() const { return operandA; }
    uint16_t GetOperandB() const { return operandB; }
    bool IsEmpty() const { return operandA == 0 && operandB == 0; }
    // Object number + 1 of an operand (0 none) and its alarm-state selector bits.
    static uint16_t OperandObject(uint16_t operand) { return operand & 0x0FFFu; }
    static uint16_t OperandSelector(uint16_t operand) { return operand & 0xF000u; }
};
static_assert(sizeof(LogicEntry) == 5);

// Output record (135 records).
struct OutputConfig {
    uint8_t tag[9];        // 0
    uint8_t typeBits;      // 9: b0-2 type, b4-5 off-mask kind, b6-7 on-mask kind
    uint8_t flags;         // 10: b0 latch set, b1 latching, b2 on-logic, b3 off-logic, b4 on-delay x5s,
                           //     b5 on-time limit x5s, b6 relay inverted, b7 no journal
    uint8_t options;       // 11: b0 not an alarm, b1 in use
    uint8_t onDelay;       // 12
    uint8_t onTimeLimit;   // 13
    uint8_t groupBits;     // 14: b0-2 alarm group, b3-4 signal source, b5-6 blink mode, b7 group ack silences
    uint8_t displayJump;   // 15: b0-2 jump kind, b3-7 jump index
    // Condition areas: two masks each, or a logic table from the area's start
    // when the logic bit of byte 10 is set (see GetLogicEntry).
    EventMask onMasks[2];   // 16, 153
    EventMask offMasks[2];  // 290, 427

    enum Type : uint8_t { kSignal = 0, kDiscrete = 1, kBlock = 2, kEnable = 3, kPwm = 4 };
    static constexpr unsigned kOnConditionOffset = 16;
    static constexpr unsigned kOffConditionOffset = 290;
    static constexpr unsigned kDiscreteLogicEntries = 50;
    static constexpr unsigned kLogicEntries = 100;

    uint8_t GetType() const { return config_detail::Field(typeBits, 0, 3); }
    uint8_t GetOffMaskKind() const { return config_detail::Field(typeBits, 4, 2); }
    uint8_t GetOnMaskKind() const { return config_detail::Field(typeBits, 6, 2); }
    bool IsLatchSet() const { return config_detail::Bit(flags, 0); }
    void SetLatch(bool on) { config_detail::PutBit(flags, 0, on); }
    bool IsLatching() const { return config_detail::Bit(flags, 1); }
    bool IsOnLogic() const { return config_detail::Bit(flags, 2); }
    bool IsOffLogic() const { return config_detail::Bit(flags, 3); }
    bool IsOnDelayLong() const { return config_detail::Bit(flags, 4); }
    bool IsOnTimeLimitLong() const { return config_detail::Bit(flags, 5); }
    bool IsRelayInverted() const { return config_detail::Bit(flags, 6); }
    bool IsJournalOff() const { return config_detail::Bit(flags, 7); }
    bool IsNotAlarm() const { return config_detail::Bit(options, 0); }
    bool IsActive() const { return config_detail::Bit(options, 1); }
    uint8_t GetOnDelay() const { return onDelay; }
    uint8_t GetOnTimeLimit() const { return onTimeLimit; }
    uint8_t GetAlarmGroup() const { return config_detail::Field(groupBits, 0, 3); }
    uint8_t GetSignalSource() const { return config_detail::Field(groupBits, 3, 2); }
    uint8_t GetBlinkMode() const { return config_detail::Field(groupBits, 5, 2); }
    bool IsGroupAckSilencing() const { return config_detail::Bit(groupBits, 7); }
    uint8_t GetJumpKind() const { return config_detail::Field(displayJump, 0, 3); }
    uint8_t GetJumpIndex() const { return config_detail::Field(displayJump, 3, 5); }
    const EventMask& GetOnMask(unsigned k) const { return onMasks[k & 1]; }
    const EventMask& GetOffMask(unsigned k) const { return offMasks[k & 1]; }

    // Entries per logic table: 50 for a discrete output (separate on- and
    // off-tables), 100 for the other types (the on-table runs into the
    // off-condition area).
    unsigned GetLogicEntryCount() const { return GetType() == kDiscrete ? kDiscreteLogicEntries : kLogicEntries; }
    // Entry i of the on-table or (discrete outputs) the off-table; an index
    // beyond the table gives an empty entry.
    LogicEntry GetLogicEntry(bool offTable, unsigned i) const {
        LogicEntry e{};
        const unsigned off = LogicEntryOffset(offTable, i);
        if (off != 0) std::memcpy(&e, reinterpret_cast<const uint8_t*>(this) + off, sizeof e);
        return e;
    }
    void SetLogicEntry(bool offTable, unsigned i, const LogicEntry& e) {
        const unsigned off = LogicEntryOffset(offTable, i);
        if (off != 0) std::memcpy(reinterpret_cast<uint8_t*>(this) + off, &e, sizeof e);
    }

private:
    unsigned LogicEntryOffset(bool offTable, unsigned i) const {
        if (i >= GetLogicEntryCount()) return 0;
        if (offTable && GetType() != kDiscrete) return 0;
        return (offTable ? kOffConditionOffset : kOnConditionOffset) + i * sizeof(LogicEntry);
    }
};
static_assert(sizeof(OutputConfig) == 564);

// Event timer (10 records).
struct EventTimerConfig {
    uint8_t flags;      // 0: b0-1 mode, b2-3 event code, b4 start on event begin, b6 x5s unit, b7 enabled
    uint16_t object;    // 1: watched object 0-474, 0xFFFF none
    uint8_t duration;   // 3

    uint8_t GetMode() const { return config_detail::Field(flags, 0, 2); }
    uint8_t GetEventCode() const { return config_detail::Field(flags, 2, 2); }
    bool StartsOnBegin() const { return config_detail::Bit(flags, 4); }
    bool IsDurationLong() const { return config_detail::Bit(flags, 6); }
    bool IsEnabled() const { return config_detail::Bit(flags, 7); }
    uint16_t GetObject() const { return object; }
    uint8_t GetDuration() const { return duration; }
};
static_assert(sizeof(EventTimerConfig) == 4);

// ---------------------------------------------------------------------------
// Control loops

// Auxiliary loop record (loops 1, 3, 5, 7), and the first 80 bytes of a main
// loop record.
struct LoopConfig {
    uint8_t flags;              // 0: b0-1 pair use, b2 discrete outputs, b3 derivative, b4 on,
                                //    b5-6 output kind, b7 retain over restart
    uint8_t filterTime;         // 1: seconds 0-25
    uint16_t remoteSource;      // 2: channel 0-339
    float proportional[2];      // 4, 8: B of parameter sets 0, 1
    float integral[2];          // 12, 16: C (s); 3.4028235e38 = no integral action
    float outputLow;            // 20: %
    float outputHigh;           // 24: %
    float pulsesPerHour;        // 28
    uint16_t upperLimitSwitch;  // 32: b0-11 channel + 1
    uint16_t lowerLimitSwitch;  // 34: b0-11 channel + 1
    uint16_t positionChannel;   // 36: b0-11 channel + 1
    uint16_t pvChannel;         // 38: b0-11 channel + 1
    uint8_t outputSpan;         // 40: current-output span correction 0-198
    uint8_t outputZero;         // 41: current-output zero correction 0-198
    uint8_t trendPeriodCode;    // 42: 0-7
    uint8_t thirdPulseLength;   // 43: 0.1 s
    uint8_t travelTime;         // 44: s (or 5 s, byte 51 b2)
    uint8_t minPulse;           // 45: % of period; network PV: loop index 0-3
    uint8_t maxPulse;           // 46: % of period
    uint8_t outputNumber;       // 47: output + 1 (current output, more output or PWM output)
    uint8_t lessOutput;         // 48: less output + 1
    uint8_t thirdOutput;        // 49: third output + 1
    uint8_t parameterSet;       // 50: b0 configured parameter set
    uint8_t setpointOptions;    // 51: b0-1 setpoint source kind, b2 travel x5s, b3-5 edit step code
    float derivative[2];        // 52, 56: D
    float gain[2];              // 60, 64: A
    float setpointLow;          // 68
    float setpointHigh;         // 72
    uint8_t remoteOptions;      // 76: b0 remote from manual, b1 own setpoint limits, b2 remote from input,
                                //     b3 ratio x source, b4 keep setpoint on Automatic
    uint8_t reserved77[3];      // 77

    enum OutputKind : uint8_t { kStep = 0, kDirect = 1, kReverse = 2 };
    enum SetpointSource : uint8_t { kOwnSetpoint = 0, kChannelSource = 1, kCycleSource = 2, kEvaluatorSource = 3 };

    uint8_t GetPairUse() const { return config_detail::Field(flags, 0, 2); }
    bool HasDiscreteOutputs() const { return config_detail::Bit(flags, 2); }
    void SetDiscreteOutputs(bool on) { config_detail::PutBit(flags, 2, on); }
    bool IsDerivativeOn() const { return config_detail::Bit(flags, 3); }
    bool IsEnabled() const { return config_detail::Bit(flags, 4); }
    uint8_t GetOutputKind() const { return config_detail::Field(flags, 5, 2); }
    bool IsRetained() const { return config_detail::Bit(flags, 7); }
    uint8_t GetFilterTime() const { return filterTime; }
    uint16_t GetRemoteSource() const { return remoteSource; }
    // Tuning values of parameter set s (0 or 1).
    float GetProportionalFactor(unsigned s) const { return proportional[s & 1]; }
    float GetIntegralTime(unsigned s) const { return integral[s & 1]; }
    float GetDerivativeFactor(unsigned s) const { return derivative[s & 1]; }
    float GetGain(unsigned s) const { return gain[s & 1]; }
    void SetProportionalFactor(unsigned s, float v) { proportional[s & 1] = v; }
    void SetIntegralTime(unsigned s, float v) { integral[s & 1] = v; }
    void SetDerivativeFactor(unsigned s, float v) { derivative[s & 1] = v; }
    void SetGain(unsigned s, float v) { gain[s & 1] = v; }
    float GetOutputLow() const { return outputLow; }
    float GetOutputHigh() const { return outputHigh; }
    void SetOutputLow(float v) { outputLow = v; }
    void SetOutputHigh(float v) { outputHigh = v; }
    float GetPulsesPerHour() const { return pulsesPerHour; }
    void SetPulsesPerHour(float v) { pulsesPerHour = v; }
    // Channel fields hold channel + 1 in bits 0-11, 0 for none.
    uint16_t GetUpperLimitSwitchChannel() const { return upperLimitSwitch & 0x0FFFu; }
    uint16_t GetLowerLimitSwitchChannel() const { return lowerLimitSwitch & 0x0FFFu; }
    uint16_t GetPositionChannel() const { return positionChannel & 0x0FFFu; }
    uint16_t GetPvChannelField() const { return pvChannel & 0x0FFFu; }
    uint8_t GetOutputSpan() const { return outputSpan; }
    uint8_t GetOutputZero() const { return outputZero; }
    uint8_t GetTrendPeriodCode() const { return trendPeriodCode; }
    uint8_t GetThirdPulseLength() const { return thirdPulseLength; }
    uint8_t GetTravelTime() const { return travelTime; }
    uint8_t GetMinPulse() const { return minPulse; }
    uint8_t GetMaxPulse() const { return maxPulse; }
    uint8_t GetConfiguredParameterSet() const { return config_detail::Field(parameterSet, 0, 1); }
    uint8_t GetSetpointSourceKind() const { return config_detail::Field(setpointOptions, 0, 2); }
    bool IsChannelSource() const { return GetSetpointSourceKind() == kChannelSource; }
    bool IsEvaluatorSource() const { return GetSetpointSourceKind() == kEvaluatorSource; }
    bool IsTravelTimeX5() const { return config_detail::Bit(setpointOptions, 2); }
    uint8_t GetEditStepCode() const { return config_detail::Field(setpointOptions, 3, 3); }
    float GetSetpointLow() const { return setpointLow; }
    float GetSetpointHigh() const { return setpointHigh; }
    bool AllowsRemoteFromManual() const { return config_detail::Bit(remoteOptions, 0); }
    bool HasOwnSetpointLimits() const { return config_detail::Bit(remoteOptions, 1); }
    bool IsRemoteFromInput() const { return config_detail::Bit(remoteOptions, 2); }
    bool IsRemoteRatioMultiplied() const { return config_detail::Bit(remoteOptions, 3); }
    bool KeepsSetpointOnAutomatic() const { return config_detail::Bit(remoteOptions, 4); }
    // The remote setpoint comes from an input channel (never with a cascade
    // partner, which gives the setpoint itself).
    bool HasInputSetpointSource() const {
        return GetPairUse() != 1 && IsRemoteFromInput() && GetRemoteSource() < kFlatChannelCount;
    }
    // The PV is a network channel: the loop mirrors a loop of another device.
    bool IsPvExternal() const {
        const uint16_t f = GetPvChannelField();
        return f > kFlatFirstExternal && f <= kFlatChannelCount;
    }
};
static_assert(sizeof(LoopConfig) == 80);

// Main loop record (loops 0, 2, 4, 6).
struct MainLoopConfig : LoopConfig {
    float altProportional;    // 80: alternative B (non-linear modes 1, 2)
    float altIntegral;        // 84: alternative C (non-linear modes 1, 2)
    float negativeErrorGain;  // 88: non-linear mode 3
    float errorThreshold1;    // 92
    float errorThreshold2;    // 96: mode 1; prediction time in mode 2
    uint8_t nonlinearMode;    // 100: 0-3
    uint8_t reserved101[3];   // 101

    float GetAltProportionalFactor() const { return altProportional; }
    float GetAltIntegralTime() const { return altIntegral; }
    void SetAltProportionalFactor(float v) { altProportional = v; }
    void SetAltIntegralTime(float v) { altIntegral = v; }
    float GetNegativeErrorGain() const { return negativeErrorGain; }
    float GetErrorThreshold1() const { return errorThreshold1; }
    float GetErrorThreshold2() const { return errorThreshold2; }
    uint8_t GetNonlinearModeField() const { return nonlinearMode; }
};
static_assert(sizeof(MainLoopConfig) == 104);

// ---------------------------------------------------------------------------
// Cycle programs

// Time of day with a step action (3 bytes).
struct CycleTime {
    uint8_t hourAction;  // 0: b0-5 hour, b6-7 action (0 = empty step)
    uint8_t minute;      // 1
    uint8_t second;      // 2

    uint8_t GetHour() const { return config_detail::Field(hourAction, 0, 6); }
    uint8_t GetAction() const { return config_detail::Field(hourAction, 6, 2); }
    uint32_t GetSeconds() const { return GetHour() * 3600u + minute * 60u + second; }
};
static_assert(sizeof(CycleTime) == 3);

struct CycleParticipant {
    uint16_t object;      // 0: b0-11 object + 1: 1-340 channel, 341-475 output, 476-483 loop
    uint8_t reserved2;    // 2
    CycleTime steps[12];  // 3
    uint16_t task;        // 39: b0-11 setpoint source channel + 1 (loops)

    uint16_t GetObject() const { return object & 0x0FFFu; }
    uint16_t GetTask() const { return task & 0x0FFFu; }
};
static_assert(sizeof(CycleParticipant) == 41);

struct CycleOutputTrigger {
    uint8_t output;   // output + 1 (1-135), 0 none
    uint8_t program;  // program to switch to, 0-12
};
static_assert(sizeof(CycleOutputTrigger) == 2);

// Cycle program (13 records; program 0 is the idle program).
struct CycleProgram {
    uint8_t flags;                     // 0: b0 defined, b1 switch to successor after the run time, b2 journal
    uint8_t successor;                 // 1: 0-12
    CycleTime runTime;                 // 2
    uint8_t schedule;                  // 5: b0-6 Monday-Sunday, b7 schedule on
    CycleTime startTime;               // 6
    uint8_t name[19];                  // 9
    CycleOutputTrigger triggers[12];   // 28
    CycleParticipant participants[12]; // 52

    bool IsEnabled() const { return config_detail::Bit(flags, 0); }
    bool SwitchesToSuccessor() const { return config_detail::Bit(flags, 1); }
    bool IsSwitchJournalled() const { return config_detail::Bit(flags, 2); }
    uint8_t GetSuccessor() const { return successor; }
    bool IsScheduled() const { return config_detail::Bit(schedule, 7); }
    // Day 0 = Monday.
    bool IsScheduledOn(unsigned day) const { return day < 7 && config_detail::Bit(schedule, day); }
    // The idle program: defined, endless, no successor, run time or schedule.
    void MakeIdle() {
        config_detail::PutBit(flags, 0, true);
        config_detail::PutBit(flags, 1, false);
        successor = 0;
        runTime = CycleTime{};
        schedule = 0;
        startTime = CycleTime{};
    }
};
static_assert(sizeof(CycleProgram) == 544);

// ---------------------------------------------------------------------------
// Measurement archive

struct ArchiveChannelConfig {
    uint8_t flags;             // 0: b0 enabled, b1-2 record condition, b3-5 aggregation, b6 discrete source
    uint8_t periodDepth;       // 1: b0-3 period code, b4-7 depth code
    int16_t source;            // 2: flat channel 0-474
    float scaleLow;            // 4: sample 0
    float scaleHigh;           // 8: sample 4094
    uint8_t name[9];           // 12
    uint8_t unitCode;          // 21: 0-21
    uint8_t reserved22[4];     // 22
    uint16_t directoryPosition;// 26: b12-15 page index, b0-11 record index; 0xFFFF none
    uint8_t directoryPages;    // 28: P (ring of P + 1 pages)
    uint8_t recordsPerPage;    // 29: R (at most 176)

    bool IsEnabled() const { return config_detail::Bit(flags, 0); }
    void SetEnabled(bool on) { config_detail::PutBit(flags, 0, on); }
    uint8_t GetRecordCondition() const { return config_detail::Field(flags, 1, 2); }
    uint8_t GetAggregation() const { return config_detail::Field(flags, 3, 3); }
    bool IsDiscreteSource() const { return config_detail::Bit(flags, 6); }
    void SetDiscreteSource(bool on) { config_detail::PutBit(flags, 6, on); }
    // The codes index tables of 8 periods and 11 depths: a larger code from
    // an image reads as the last entry.
    uint8_t GetPeriodCode() const {
        const uint8_t c = config_detail::Field(periodDepth, 0, 4);
        return c > 7 ? 7 : c;
    }
    uint8_t GetDepthCode() const {
        const uint8_t c = config_detail::Field(periodDepth, 4, 4);
        return c > 10 ? 10 : c;
    }
    void SetPeriodCode(unsigned v) { config_detail::PutField(periodDepth, 0, 4, v); }
    void SetDepthCode(unsigned v) { config_detail::PutField(periodDepth, 4, 4, v); }
    int16_t GetSource() const { return source; }
    float GetScaleLow() const { return scaleLow; }
    float GetScaleHigh() const { return scaleHigh; }
    void SetScaleLow(float v) { scaleLow = v; }
    void SetScaleHigh(float v) { scaleHigh = v; }
    uint8_t GetUnitCode() const { return unitCode; }
    uint16_t GetDirectoryPosition() const { return directoryPosition; }
    void SetDirectoryPosition(uint16_t v) { directoryPosition = v; }
    uint8_t GetDirectoryPageCount() const { return directoryPages; }
    void SetDirectoryPageCount(uint8_t v) { directoryPages = v; }
    uint8_t GetRecordsPerPage() const { return recordsPerPage; }
    void SetRecordsPerPage(uint8_t v) { recordsPerPage = v; }
};
static_assert(sizeof(ArchiveChannelConfig) == 30);

// ---------------------------------------------------------------------------
// Operator screens

struct TrendGroupConfig {
    uint8_t name[19];     // 0
    uint8_t offsetBits;   // 19: b0-4 window offset, b5-7 kept
    uint8_t zoomScale;    // 20: b0-3 zoom, b4-7 time-scale index
    uint8_t penOptions;   // 21: b0 12 pens
    uint8_t pens[12];     // 22: archive channel 1-72, 0 empty

    uint8_t GetOffset() const { return config_detail::Field(offsetBits, 0, 5); }
    void SetOffset(unsigned v) { config_detail::PutField(offsetBits, 0, 5, v); }
    uint8_t GetZoom() const { return config_detail::Field(zoomScale, 0, 4); }
    void SetZoom(unsigned v) { config_detail::PutField(zoomScale, 0, 4, v); }
    uint8_t GetTimeScale() const { return config_detail::Field(zoomScale, 4, 4); }
    void SetTimeScale(unsigned v) { config_detail::PutField(zoomScale, 4, 4, v); }
    bool Is12Pens() const { return config_detail::Bit(penOptions, 0); }
    uint8_t GetPenChannel(unsigned pen) const { return pen < 12 ? pens[pen] : 0; }
};
static_assert(sizeof(TrendGroupConfig) == 34);

struct BarGroupConfig {
    uint8_t name[19];      // 0
    uint8_t layout;        // 19: b0-1 layout (0 six vertical, 1 eight vertical, 2-3 twelve horizontal)
    uint16_t sources[12];  // 20: b0-11 object + 1 (0-339 channels, 340-347 loops), 0 empty

    uint8_t GetLayout() const { return config_detail::Field(layout, 0, 2); }
    // Object + 1 of bar i, 0 when empty.
    uint16_t GetSource(unsigned i) const { return i < 12 ? static_cast<uint16_t>(sources[i] & 0x0FFFu) : 0; }
};
static_assert(sizeof(BarGroupConfig) == 44);

struct GridScreenConfig {
    uint8_t name[19];    // 0
    uint8_t options;     // 19: b0 large cells
    uint16_t cells[50];  // 20: entry k = column k / 10, row k % 10; b0-11 object + 1

    bool HasLargeCells() const { return config_detail::Bit(options, 0); }
    // Object + 1 of entry k, 0 when empty.
    uint16_t GetCellSource(unsigned k) const { return k < 50 ? static_cast<uint16_t>(cells[k] & 0x0FFFu) : 0; }
};
static_assert(sizeof(GridScreenConfig) == 120);

struct MnemoElementConfig {
    uint16_t object;      // 0
    uint8_t type;         // 2: b0-3 element type
    uint8_t style;        // 3
    int16_t x;            // 4: picture coordinates
    int16_t y;            // 6
    uint16_t width;       // 8: value element: digit cells
    uint16_t height;      // 10
    uint16_t foreground;  // 12: raw pixel
    uint16_t background;  // 14: raw pixel
    uint8_t text[15];     // 16: trend element: pens 1-3 as u16 at 16, 18, 20

    uint8_t GetType() const { return config_detail::Field(type, 0, 4); }
    bool IsTransparent() const { return config_detail::Bit(style, 7); }
    bool IsDrawn() const { return GetType() != 0 && width < 614 && height < 472; }
    // Trend pen k (1-3) as object + 1; pen 0 is the object field.
    uint16_t GetTrendPen(unsigned k) const {
        if (k == 0) return object;
        return k <= 3 ? config_detail::LoadU16(text + 2 * (k - 1)) : 0;
    }
};
static_assert(sizeof(MnemoElementConfig) == 31);

struct MnemoSchemeConfig {
    uint8_t name[19];                 // 0
    uint16_t background;              // 19: raw pixel
    MnemoElementConfig elements[50];  // 21
};
static_assert(sizeof(MnemoSchemeConfig) == 1571);

// ---------------------------------------------------------------------------
// General, hardware and network settings

struct CommonConfig {
    uint8_t networkAddress;   // 0: 0-30
    uint8_t port1;            // 1: b0 protocol, b1-4 rate index, b5-6 parity, b7 stop bits
    uint8_t controlFlags;     // 2: b0 blocking, b1 blocked-list option, b2-4 archive layout,
                              //    b5-6 shift mode, b7 automatic summer time
    uint8_t backlightTimeout; // 3
    uint8_t brightness;       // 4: 0-15
    uint8_t mnemoSchemeCount; // 5: 0-8
    uint8_t trendGroupCount;  // 6: 0-24
    uint8_t barGroupCount;    // 7: 0-24
    uint8_t gridScreenCount;  // 8: 0-16
    uint8_t onDelays[4];      // 9: by delay code
    uint8_t offDelays[4];     // 13
    uint8_t delaySteps;       // 17: b0-3 on-delay of code n in 5 s, b4-7 off-delay
    uint8_t unitNames[5][6];  // 18
    uint8_t reportOffset;     // 48: 0-143 x 10 min, 72 none
    uint8_t reportFlags;      // 49: b0 extrapolate hourly sums, b1 network option, b2 thick trend lines,
                              //     b3 network word order, b4-7 network value
    uint8_t modeFlags;        // 50: b1 engineering units, b2 program control, b3-4 program pause/switch,
                              //     b5 loop tuning, b6 100-element schemes, b7 modules bypassed
    uint8_t keyFlags;         // 51: keys 13-15 as inputs
    uint8_t keyLabels[3][24]; // 52: 6 rows of 4 characters per key
    uint8_t accessCodes[3][4];// 124: levels 1-3, 8 BCD digits each

    // Serial port 1
    uint8_t GetNetworkAddress() const { return networkAddress; }
    bool IsPort1Modbus() const { return config_detail::Bit(port1, 0); }
    uint8_t GetPort1RateIndex() const { return config_detail::Field(port1, 1, 4); }
    uint8_t GetPort1Parity() const { return config_detail::Field(port1, 5, 2); }
    bool HasPort1TwoStopBits() const { return config_detail::Bit(port1, 7); }
    // Byte 2
    bool IsBlockingEnabled() const { return config_detail::Bit(controlFlags, 0); }
    bool ListsBlockedOutputs() const { return config_detail::Bit(controlFlags, 1); }
    uint8_t GetArchiveLayout() const { return config_detail::Field(controlFlags, 2, 3); }
    uint8_t GetShiftMode() const { return config_detail::Field(controlFlags, 5, 2); }
    bool IsSummerTimeKept() const { return !config_detail::Bit(controlFlags, 7); }
    // Display
    uint8_t GetBacklightTimeout() const { return backlightTimeout; }
    uint8_t GetBrightness() const { return brightness; }
    // Group counts as stored.
    uint8_t GetMnemoSchemeCount() const { return mnemoSchemeCount; }
    uint8_t GetTrendGroupCount() const { return trendGroupCount; }
    uint8_t GetBarGroupCount() const { return barGroupCount; }
    uint8_t GetGridScreenCount() const { return gridScreenCount; }
    void SetMnemoSchemeCount(uint8_t n) { mnemoSchemeCount = n; }
    void SetTrendGroupCount(uint8_t n) { trendGroupCount = n; }
    void SetBarGroupCount(uint8_t n) { barGroupCount = n; }
    void SetGridScreenCount(uint8_t n) { gridScreenCount = n; }
    // Fewer than two of the four kinds of operator group are configured.
    bool HasOneGroupKind() const {
        const int kinds = (mnemoSchemeCount != 0) + (trendGroupCount != 0) + (barGroupCount != 0) +
                          (gridScreenCount != 0);
        return kinds < 2;
    }
    // Delays by delay code 0-3.
    uint8_t GetOnDelayValue(unsigned code) const { return onDelays[code & 3]; }
    uint8_t GetOffDelayValue(unsigned code) const { return offDelays[code & 3]; }
    bool IsOnDelayLong(unsigned code) const { return config_detail::Bit(delaySteps, code & 3); }
    bool IsOffDelayLong(unsigned code) const { return config_detail::Bit(delaySteps, 4 + (code & 3)); }
    // The delay in scan passes (a long step counts 50 passes).
    uint32_t GetOnDelayPasses(unsigned code) const {
        return GetOnDelayValue(code) * (IsOnDelayLong(code) ? 50u : 1u);
    }
    uint32_t GetOffDelayPasses(unsigned code) const {
        return GetOffDelayValue(code) * (IsOffDelayLong(code) ? 50u : 1u);
    }
    // User unit name k (0-4), 6 display codes; null for other k.
    const uint8_t* GetUnitName(unsigned k) const { return k < 5 ? unitNames[k] : nullptr; }
    // Byte 49
    uint8_t GetReportOffset() const { return reportOffset; }
    bool IsHourlySumExtrapolated() const { return config_detail::Bit(reportFlags, 0); }
    bool AreTrendLinesThick() const { return config_detail::Bit(reportFlags, 2); }
    bool IsNetworkWordSwapped() const { return config_detail::Bit(reportFlags, 3); }
    // Byte 50
    bool ShowsEngineeringUnits() const { return config_detail::Bit(modeFlags, 1); }
    bool IsProgramControlOn() const { return config_detail::Bit(modeFlags, 2); }
    bool IsProgramPauseAllowed() const { return (modeFlags & 0x18) == 0x18; }
    bool IsProgramSwitchAllowed() const { return config_detail::Bit(modeFlags, 4); }
    bool AllowsLoopTuning() const { return config_detail::Bit(modeFlags, 5); }
    bool HasLargeMnemoSchemes() const { return config_detail::Bit(modeFlags, 6); }
    bool AreModulesBypassed() const { return config_detail::Bit(modeFlags, 7); }
    // Byte 51: front keys 13-15
    bool IsKey13Input() const { return config_detail::Bit(keyFlags, 0); }
    bool IsKey13Latching() const { return config_detail::Bit(keyFlags, 1); }
    bool IsKey14Input() const { return config_detail::Bit(keyFlags, 2); }
    bool IsKey14Latching() const { return config_detail::Bit(keyFlags, 3); }
    bool IsKey15Used() const { return config_detail::Bit(keyFlags, 4); }
    bool IsKey15Input() const { return config_detail::Bit(keyFlags, 5); }
    bool IsKey15Latching() const { return config_detail::Bit(keyFlags, 6); }
    // Label of key 13-15 (24 display codes); null for other keys.
    const uint8_t* GetKeyLabel(unsigned key) const { return key >= 13 && key <= 15 ? keyLabels[key - 13] : nullptr; }
    // Access code of level 1-3 (4 bytes); null for other levels.
    uint8_t* GetAccessCode(unsigned level) { return level >= 1 && level <= 3 ? accessCodes[level - 1] : nullptr; }
    const uint8_t* GetAccessCode(unsigned level) const {
        return level >= 1 && level <= 3 ? accessCodes[level - 1] : nullptr;
    }
    bool HasAccessCode(unsigned level) const {
        const uint8_t* c = GetAccessCode(level);
        return c != nullptr && (c[0] | c[1] | c[2] | c[3]) != 0;
    }
    void ClearAccessCodes() { std::memset(accessCodes, 0, sizeof accessCodes); }
};
static_assert(sizeof(CommonConfig) == 136);

// Boards and I/O modules fitted.
struct HardwareConfig {
    uint8_t boardCodes[3];        // 0: base-unit positions 0-2 (groups 0-2); 81/82 at 2 = current outputs
    uint8_t slotTypes[4];         // 3: I/O slots: 4 current-output board, 5 current-input board
    uint8_t analogModules[5];     // 7: module codes of groups 4-8
    uint8_t discreteModules[3];   // 12: groups 9-11, 1 fitted
    uint8_t moduleOptions[5];     // 15: groups 4-8, option 0-6
    uint8_t upperDiscreteModules[3]; // 20: groups 12-14, 1 fitted
    uint8_t reserved23[3];        // 23
};
static_assert(sizeof(HardwareConfig) == 26);

struct NetworkEntry {
    uint8_t address[4];  // 0: IPv4, first byte first
    uint8_t number;      // 4
    uint8_t reserved5;   // 5
};
static_assert(sizeof(NetworkEntry) == 6);

// Network-bus settings of one channel of a digital or discrete module.
struct ChannelExtraEntry {
    uint8_t device;            // 0: remote address 0-254, or interface 1-8
    uint8_t function;          // 1: b0-1 function (3 or 4), b3-4 byte order, b5-7 value options
    uint16_t registerAddress;  // 2

    uint8_t GetFunction() const { return config_detail::Field(function, 0, 2); }
    uint8_t GetByteOrder() const { return config_detail::Field(function, 3, 2); }
    uint16_t GetRegister() const { return registerAddress; }
};
static_assert(sizeof(ChannelExtraEntry) == 4);

struct ChannelExtras {
    static constexpr unsigned kEntryCount = 112;
    uint8_t port2;                          // 0: b1-4 rate index, b5-6 parity, b7 stop bits
    ChannelExtraEntry entries[kEntryCount]; // 1: 0-39 groups 4-8 (ch 0-7), 40-111 groups 9-14 (ch 0-11)

    uint8_t GetPort2RateIndex() const { return config_detail::Field(port2, 1, 4); }
    uint8_t GetPort2Parity() const { return config_detail::Field(port2, 5, 2); }
    bool HasPort2TwoStopBits() const { return config_detail::Bit(port2, 7); }
};
static_assert(sizeof(ChannelExtras) == 449);

#pragma pack(pop)

// ---------------------------------------------------------------------------
// The record tables (zero at program start; filled by the image loaders).

constexpr unsigned kInputConfigCount = 64;
constexpr unsigned kDiscreteConfigCount = 80;
constexpr unsigned kOutputConfigCount = 135;
constexpr unsigned kAnalogOutputCount = 16;
constexpr unsigned kEventTimerCount = 10;
constexpr unsigned kArchiveConfigCount = 72;
constexpr unsigned kEvalConfigCount = 24;
constexpr unsigned kTrendGroupCount = 24;
constexpr unsigned kBarGroupCount = 24;
constexpr unsigned kGridScreenCount = 16;
constexpr unsigned kExternConfigCount = 128;
constexpr unsigned kNetworkParameterCount = 64;
constexpr unsigned kCycleProgramCount = 13;
constexpr unsigned kMnemoSchemeCount = 8;
constexpr unsigned kAuxLoopCount = 4;
constexpr unsigned kMainLoopCount = 4;
constexpr unsigned kNetworkEntryCount = 8;

extern InputConfig g_inputConfigs[kInputConfigCount];
extern DiscreteInputConfig g_discreteConfigs[kDiscreteConfigCount];
extern CommonConfig g_commonConfig;
extern OutputConfig g_outputConfigs[kOutputConfigCount];
extern uint16_t g_analogOutputSources[kAnalogOutputCount];  // 0 none, 0xF0nn loop nn, else channel + 1
extern EventTimerConfig g_eventTimerConfigs[kEventTimerCount];
extern ArchiveChannelConfig g_archiveConfigs[kArchiveConfigCount];
extern EvalConfig g_evalConfigs[kEvalConfigCount];
extern TrendGroupConfig g_trendGroups[kTrendGroupCount];
extern BarGroupConfig g_barGroups[kBarGroupCount];
extern GridScreenConfig g_gridScreens[kGridScreenCount];
extern ExternChannelConfig g_externConfigs[kExternConfigCount];
extern uint16_t g_networkParameters[kNetworkParameterCount];
extern CycleProgram g_cyclePrograms[kCycleProgramCount];
extern MnemoSchemeConfig g_mnemoSchemes[kMnemoSchemeCount];
// The loop tables are 8-byte aligned so that every float of their records
// (all at multiples of 4) lies naturally aligned: the tuning screens keep
// pointers to them.
extern LoopConfig g_auxLoopConfigs[kAuxLoopCount];    // loops 1, 3, 5, 7
extern MainLoopConfig g_mainLoopConfigs[kMainLoopCount];  // loops 0, 2, 4, 6
extern HardwareConfig g_hardwareConfig;
// The hardware configuration the controller runs with: refreshed from
// g_hardwareConfig at every apply; the module check writes its slot bytes.
extern HardwareConfig g_hardwareWorkingCopy;
extern ChannelExtras g_channelExtras;
extern uint8_t g_deviceAddress[4];
extern NetworkEntry g_networkEntries[kNetworkEntryCount];
