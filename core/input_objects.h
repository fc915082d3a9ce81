#pragma once
// The channel object family: one object per physical, evaluated and network
// channel, living in the fixed tables of core/input_channels.cpp and rebuilt
// in place by configured type. An object does not know its own reference, so
// the reference is passed to nearly every operation.
#include <cstdint>
#include <limits>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/date_time.h"
#include "core/flags.h"

// Status word of every channel object.
enum InputStatus : uint32_t {
    kStatusDelay = 0x0001,          // on-, off- or fault-restore delay counting
    kStatusAcknowledged = 0x0002,   // first operator acknowledge
    kStatusSilenced = 0x0004,       // second operator acknowledge
    kStatusOuter = 0x0008,          // on an alarm limit (LL/HH), not a warning limit
    kStatusHigh = 0x0010,           // on the high side
    kStatusSignallingOff = 0x0020,  // drives no relay indicator and no sound
    kStatusActive = 0x0040,         // alarm or active state, or a sensor fault
    kStatusOnset = 0x0080,          // onset not yet taken by the output pass
    kStatusNotInUse = 0x0100,
    kStatusRawState = 0x0200,       // raw two-state value before inversion and delays
    kStatusSensorFault = 0x0400,
    kStatusOtherFault = 0x0800,
    kStatusNoValue = 0x1000,
    kStatusFilling = 0x2000,        // averaging window still filling
    kStatusFaultMask = 0x3C00,
};

// State codes read by the screens and the mimic elements.
enum InputStateCode : uint8_t {
    kStateNormal = 0x00,
    kStateWarningLow = 0x40,
    kStateWarningHigh = 0xC0,
    kStateAlarmLow = 0x4F,
    kStateAlarmHigh = 0xCF,
    kStateNotInUse = 0x49,
    kStateFault = 0x4B,
    kStateStatusSignal = 0xFF,
};

// Type codes (GetTypeCode); they match the input types that select them.
enum InputTypeCode : uint8_t {
    kTypeNone = 0,
    kTypeDiscrete = 3,
    kTypeThermo = 4,
    kTypePneumo = 5,
    kTypeResist = 6,
    kTypeDigital = 7,
    kTypePulse = 8,
    kTypeVoltage = 9,
    kTypeCurrent = 10,
    kTypeFormula = 15,
    kTypeProfile = 16,
    kTypeExtern = 18,
};

// A double as a float without leaving the float range (a value beyond it
// becomes an infinity of its sign).
inline float NarrowToFloat(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax) return std::numeric_limits<float>::infinity();
    if (v < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

class CInput;
class CAnalogInput;
class CEval;

class CAbstractInput {
public:
    CAbstractInput() = default;
    virtual ~CAbstractInput() = default;
    CAbstractInput(const CAbstractInput&) = delete;
    CAbstractInput& operator=(const CAbstractInput&) = delete;

    // Slots 0-12.
    virtual void Init(bool changed, CChannelRef ref);
    virtual bool IsAnalog(CChannelRef ref) const;
    virtual bool IsDiscrete(CChannelRef ref) const;
    virtual bool IsStatusSignal(CChannelRef ref) const;
    virtual bool IsAcknowledgeKey(CChannelRef ref) const;
    virtual bool IsTemperatureSensor() const;
    virtual uint8_t GetTypeCode() const = 0;
    virtual double GetValue(CChannelRef ref) const;
    // The channel's record (null when the reference has none).
    virtual uint8_t* GetConfig(CChannelRef ref) const;
    virtual bool IsNearWarningLimit(CChannelRef ref) const;
    virtual bool IsNearAlarmLimit(CChannelRef ref) const;
    virtual void Tick(CChannelRef ref);
    virtual bool IsEnabled(CChannelRef ref) const = 0;

    // Safe downcasts, so that no caller casts on a type code.
    virtual CInput* AsInput() { return nullptr; }
    virtual CAnalogInput* AsAnalog() { return nullptr; }
    virtual CEval* AsEval() { return nullptr; }

    uint32_t GetStatusFlags() const { return m_status.Get(); }
    void SetStatusFlags(uint32_t v) { m_status = v; }
    void SetStatusBits(uint32_t mask) { m_status.Set(mask); }
    void ClearStatusBits(uint32_t mask) { m_status.Clear(mask); }
    bool TestStatus(uint32_t mask) const { return m_status.Test(mask); }

    bool HasFault() const { return m_status.Test(kStatusFaultMask); }
    bool IsOff() const { return GetTypeCode() == kTypeNone || m_status.Test(kStatusNotInUse); }
    bool IsActive() const { return m_status.Test(kStatusActive); }
    bool IsOuterAlarm() const { return m_status.Test(kStatusOuter); }
    bool IsHighAlarm() const { return m_status.Test(kStatusHigh); }
    bool IsAlarmSignalled() const { return !m_status.Test(kStatusSignallingOff); }
    bool IsAcknowledged() const { return m_status.Test(kStatusAcknowledged); }
    bool IsSilenced() const { return m_status.Test(kStatusSilenced); }
    bool GetRawState() const { return m_status.Test(kStatusRawState); }
    void SetDiscreteState(bool on) {
        if (on) m_status.Set(kStatusRawState);
        else m_status.Clear(kStatusRawState);
    }

    uint8_t GetStateCode(CChannelRef ref) const;
    // Byte offset of the channel's record; 0 beyond the record's end.
    uint8_t GetConfigByte(CChannelRef ref, unsigned offset) const;

    // Tick and date-time of the last state change; marks the outputs changed
    // and tells the alarm view.
    void StampStateChange();
    uint32_t GetChangeTick() const { return m_changeTick; }
    const CDateTime& GetChangeTime() const { return m_changeTime; }

    // The alarm or active state begins: raw bit kept, active and new onset;
    // born acknowledged and silenced when signalling is off. Runs the
    // profile triggers of the channel.
    void SetActiveState(CChannelRef ref, bool signallingOff);

    // State of a discrete or status network channel from a state code.
    void SetStateFromCode(uint8_t code, CChannelRef ref);

    // One second of the accounting statistics of an analog channel: the
    // value into the sum and the extremes, unless the channel is off or
    // faulted; a channel without an archive mode starts its day anew.
    void SampleSecond(CChannelRef ref);

    // The operator's exclusion of the channel from output control.
    bool IsExcludedFromOutputs() const { return m_outputExcluded != 0; }
    void SetExcludedFromOutputs(bool on) { m_outputExcluded = on ? 1 : 0; }

protected:
    // What every kind of channel does alike when its first fault begins
    // (journal unless the record says no journal, acknowledgement undone,
    // the annunciator's channel fault, the time) and when its last one ends
    // (journal, no longer active, the time).
    void BeginFault(CChannelRef ref);
    void EndFault(CChannelRef ref);

    FlagWord m_status;
    uint32_t m_changeTick = 0;
    CDateTime m_changeTime;
    uint8_t m_outputExcluded = 0;
};

// Network channel.
class CExternInput : public CAbstractInput {
public:
    void Init(bool changed, CChannelRef ref) override;
    bool IsAnalog(CChannelRef ref) const override;
    bool IsDiscrete(CChannelRef ref) const override;
    bool IsStatusSignal(CChannelRef ref) const override;
    uint8_t GetTypeCode() const override { return kTypeExtern; }
    double GetValue(CChannelRef ref) const override;
    bool IsEnabled(CChannelRef ref) const override;

    // The received value (analog kind).
    void SetValue(float value) { m_received = value; }
    float GetReceivedValue() const { return m_received; }
    // The kind the object was last initialised for.
    uint8_t GetInitialisedKind() const { return m_initKind; }

private:
    float m_received = 0.0f;
    uint8_t m_initKind = ExternChannelConfig::kAnalog;
};

// Channel with on- and off-delays; also the placeholder of an unconfigured slot.
class CInput : public CAbstractInput {
public:
    uint8_t GetTypeCode() const override { return kTypeNone; }
    void Tick(CChannelRef ref) override;
    bool IsEnabled(CChannelRef ref) const override;
    CInput* AsInput() override { return this; }

    // Slots 13-14.
    virtual void Activate(CChannelRef ref, const ChannelConfigBase& config);
    virtual void Deactivate(CChannelRef ref, const ChannelConfigBase& config);

    // Loads the on- or off-delay of the record's delay code unless a delay
    // runs; bit 0x01 is set only for a non-zero delay.
    void LoadDelay(bool on, const ChannelConfigBase& config);
    uint32_t GetDelayCount() const { return m_delay; }
    void SetDelayCount(uint32_t n) { m_delay = n; }
    bool IsDelayDue() const { return m_delay == 0; }

protected:
    uint32_t m_delay = 0;  // scan passes
};

// Two-state input.
class CDscInput : public CInput {
public:
    void Init(bool changed, CChannelRef ref) override;
    bool IsDiscrete(CChannelRef ref) const override;
    bool IsAcknowledgeKey(CChannelRef ref) const override;
    uint8_t GetTypeCode() const override { return kTypeDiscrete; }
    double GetValue(CChannelRef ref) const override;
    void Activate(CChannelRef ref, const ChannelConfigBase& config) override;
    void Deactivate(CChannelRef ref, const ChannelConfigBase& config) override;
};

// Per-second statistics of the accounting archive.
struct ChannelStatistics {
    float sum = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    uint32_t count = 0;
};

// Channel with a numeric value.
class CAnalogInput : public CInput {
public:
    void Init(bool changed, CChannelRef ref) override;
    bool IsAnalog(CChannelRef ref) const override;
    double GetValue(CChannelRef ref) const override;
    bool IsNearWarningLimit(CChannelRef ref) const override;
    bool IsNearAlarmLimit(CChannelRef ref) const override;
    CAnalogInput* AsAnalog() override { return this; }

    // Slots 15-20.
    virtual void UpdateHysteresis(CChannelRef ref);
    virtual void SetFault(CChannelRef ref, bool isBreak);
    virtual void ClearFault(CChannelRef ref, bool isBreak);
    virtual void Convert(float raw, CChannelRef ref) = 0;
    virtual void AddToSum();
    virtual double Calibrate(double value, CChannelRef ref) const;

    // The one path by which a value reaches the object.
    void StoreValue(double value, CChannelRef ref, bool outOfRange, bool calibrate, bool rangeFault);

    double GetStoredValue() const { return m_value; }
    float GetHysteresis() const { return m_hysteresis; }
    ChannelStatistics& Statistics() { return m_stats; }
    const ChannelStatistics& Statistics() const { return m_stats; }

protected:
    // The record's range, 0-0 when the channel has no analog record.
    void GetRange(CChannelRef ref, float& low, float& high) const;
    bool IsNearLimit(CChannelRef ref, unsigned lowKind, unsigned highKind) const;

    double m_value = 0.0;
    float m_hysteresis = 0.0f;
    ChannelStatistics m_stats;
};

// Physically measured analog input.
class CRealInput : public CAnalogInput {
public:
    void Init(bool changed, CChannelRef ref) override;
    void Tick(CChannelRef ref) override;
    void UpdateHysteresis(CChannelRef ref) override;

    // Slot 21: a raw reading of the module exchange.
    virtual void StoreRaw(float raw, CChannelRef ref);
    // One step of the averaging window.
    void UpdateAveraging(CChannelRef ref);

    float GetFilteredRaw() const { return m_filtered; }
    float GetLastRaw() const { return m_lastRaw; }
    uint8_t GetFillCount() const { return m_fillCount; }
    uint32_t GetInitTick() const { return m_initTick; }

protected:
    float m_filtered = 0.0f;
    float m_lastRaw = 0.0f;
    uint8_t m_fillCount = 0;
    uint32_t m_initTick = 0;
    // Pulse counting.
    int32_t m_pulses = 0;
    float m_pulseWeight = 0.0f;
    int32_t m_lastCounter = 0;
    int32_t m_total = 0;
    int32_t m_ovrHold = 0;
};

class CThermoInput : public CRealInput {
public:
    bool IsTemperatureSensor() const override { return true; }
    uint8_t GetTypeCode() const override { return kTypeThermo; }
    void Convert(float raw, CChannelRef ref) override;
    // Temperature of the filtered EMF without cold-junction compensation.
    float GetUncompensatedTemperature(CChannelRef ref) const;
};

class CResistInput : public CRealInput {
public:
    bool IsTemperatureSensor() const override { return true; }
    uint8_t GetTypeCode() const override { return kTypeResist; }
    void Convert(float raw, CChannelRef ref) override;
};

class CVoltageInput : public CRealInput {
public:
    uint8_t GetTypeCode() const override { return kTypeVoltage; }
    void Convert(float raw, CChannelRef ref) override;
};

class CCurrentInput : public CRealInput {
public:
    uint8_t GetTypeCode() const override { return kTypeCurrent; }
    void Convert(float raw, CChannelRef ref) override;
};

class CPneumoInput : public CCurrentInput {
public:
    uint8_t GetTypeCode() const override { return kTypePneumo; }
    void Convert(float raw, CChannelRef ref) override;
};

class CDigitalInput : public CCurrentInput {
public:
    uint8_t GetTypeCode() const override { return kTypeDigital; }
    void Convert(float raw, CChannelRef ref) override;
};

class CPulseInput : public CCurrentInput {
public:
    uint8_t GetTypeCode() const override { return kTypePulse; }
    void Tick(CChannelRef ref) override;
    void UpdateHysteresis(CChannelRef ref) override;
    void Convert(float raw, CChannelRef ref) override;
    void AddToSum() override;
    double Calibrate(double value, CChannelRef ref) const override;

    // Slot 22: the module's 16-bit hardware pulse counter.
    virtual void CountPulses(CChannelRef ref, int32_t counter);
    // The OVR formula function: 1 while an overflow step is held.
    int TakeOverflow(CChannelRef ref, int32_t k);

    float GetPulseWeight() const { return m_pulseWeight; }
    int32_t GetTotal() const { return m_total; }
    int32_t GetPulses() const { return m_pulses; }
};

// Evaluated channel.
class CEval : public CAnalogInput {
public:
    void Init(bool changed, CChannelRef ref) override;
    uint8_t* GetConfig(CChannelRef ref) const override;
    void SetFault(CChannelRef ref, bool isBreak) override;
    void ClearFault(CChannelRef ref, bool isBreak) override;
    void Convert(float raw, CChannelRef ref) override;
    CEval* AsEval() override { return this; }

    // Slots 21-25.
    virtual uint8_t GetEvalKind() const = 0;
    virtual bool IsSettable(CChannelRef ref) const;
    virtual void SetValue(double value, CChannelRef ref);
    virtual bool EvaluateInto(CChannelRef ref, double& out);
    virtual void Compute(CChannelRef ref) = 0;
};

// Setpoint profile.
class CTaskEval : public CEval {
public:
    static constexpr uint8_t kNoPoint = 0xFF;

    uint8_t GetTypeCode() const override { return kTypeProfile; }
    uint8_t GetEvalKind() const override { return EvalConfig::kProfile; }
    void Init(bool changed, CChannelRef ref) override;
    void Compute(CChannelRef ref) override;

    bool Start(CChannelRef ref);
    void Stop(CChannelRef ref);
    // The current point is reached: the next one begins (profile n).
    void NextPoint(unsigned n);
    void SetPaused(bool paused) { m_paused = paused ? 1 : 0; }
    bool IsRunning() const { return m_running != 0; }
    bool IsPaused() const { return m_paused != 0; }
    uint32_t GetElapsed() const { return m_elapsed; }
    uint8_t GetPointIndex() const { return m_point; }

private:
    uint8_t m_point = kNoPoint;
    uint32_t m_remaining = 0;
    uint32_t m_elapsed = 0;
    float m_step = 0.0f;
    uint8_t m_running = 0;
    uint8_t m_paused = 0;
};

// Lookup table used by formulas.
class CTableEval : public CEval {
public:
    uint8_t GetTypeCode() const override { return kTypeNone; }
    uint8_t GetEvalKind() const override { return EvalConfig::kTable; }
    bool IsAnalog(CChannelRef) const override { return false; }
    void Init(bool changed, CChannelRef ref) override;
    void Compute(CChannelRef) override {}

    // The TBL formula function: table evaluator index at x; false when
    // the lookup fails.
    static bool Lookup(unsigned index, float x, double& out);
};

// Formula.
class CFormulaEval : public CEval {
public:
    uint8_t GetTypeCode() const override { return kTypeFormula; }
    uint8_t GetEvalKind() const override { return EvalConfig::kFormula; }
    void Init(bool changed, CChannelRef ref) override;
    void Compute(CChannelRef ref) override;
    bool IsSettable(CChannelRef ref) const override;
    void SetValue(double value, CChannelRef ref) override;
    bool EvaluateInto(CChannelRef ref, double& out) override;
};
