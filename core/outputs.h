#pragma once
// The output objects (signalling, discrete, blocking, enabling and
// pulse-width outputs), one per output 0-134 in fixed storage, rebuilt in
// place by their configured types. The output pass that drives them is in
// core/output_pass.cpp.
#include <cstdint>

#include "core/config_records.h"
#include "core/date_time.h"
#include "core/flags.h"

inline constexpr unsigned kOutputCount = kOutputConfigCount;

// Status word of every output object.
enum OutputStatus : uint32_t {
    kOutputDelay = 0x0001,               // on-delay or on-time limit counting
    kOutputAcknowledged = 0x0002,
    kOutputSilenced = 0x0004,            // acknowledged a second time
    kOutputOn = 0x0008,
    kOutputSwitchedOn = 0x0010,          // not yet taken by the next output pass
    kOutputTimeLimitReached = 0x0020,    // held off until the condition drops
    kOutputRelay = 0x0040,               // relay energised
    kOutputBlocked = 0x0100,             // held on
    kOutputInverted = 0x0200,            // mirror of the record's relay-inverted bit
    kOutputGroupAcknowledged = 0x0400,   // signalling outputs
    kOutputGroupSilenced = 0x0800,       // signalling outputs
    kOutputSwitchOnRequest = 0x1000,     // operator, discrete outputs
    kOutputSwitchOffRequest = 0x2000,    // operator, discrete outputs
    kOutputNotAlarm = 0x8000,
};

// ---------------------------------------------------------------------------
// OutputConfig readers beside the record's own accessors.

// The jump kind as the output uses it: none for an output that is not an alarm.
inline uint8_t GetOutputJumpKind(const OutputConfig& c) { return c.IsNotAlarm() ? 0 : c.GetJumpKind(); }
inline bool IsOutputJournalled(const OutputConfig& c) { return !c.IsJournalOff(); }
// The two durations in output passes (a long unit counts 50 passes of 0.1 s).
inline int32_t GetOnDelayPasses(const OutputConfig& c) {
    return static_cast<int32_t>(c.GetOnDelay()) * (c.IsOnDelayLong() ? 50 : 1);
}
inline int32_t GetOnTimeLimitPasses(const OutputConfig& c) {
    return static_cast<int32_t>(c.GetOnTimeLimit()) * (c.IsOnTimeLimitLong() ? 50 : 1);
}
// Type 3 inverts its condition; 5-7 build an enable output that does not.
inline bool IsConditionInverted(const OutputConfig& c) { return c.GetType() == OutputConfig::kEnable; }

// Output n's record (0-134); null for any other n.
inline OutputConfig* GetOutputConfig(unsigned n) { return n < kOutputCount ? &g_outputConfigs[n] : nullptr; }

// ---------------------------------------------------------------------------
// Event mask numbering

// First EventMask bit of object c: channels 0-339, outputs 340-474, event
// timers 475-484; -1 for any other number.
constexpr int GetChannelMaskBit(int c) {
    if (c < 0) return -1;
    if (c < 48) {
        const int group = c / 16, number = c % 16;
        return number < 8 ? group * 32 + 4 * number : group * 32 + 4 * (number - 8) + 1;
    }
    if (c < 56) return c + 48;
    if (c < 116) {
        const int group = 4 + (c - 56) / 12, number = (c - 56) % 12;
        return number < 8 ? group * 32 + 4 * number - 24 : group * 32 + 4 * (number - 8) + 1 - 24;
    }
    if (c < 188) return c + 148;
    if (c < 340) return 4 * c - 416;
    if (c < 485) return c + 604;
    return -1;
}

// How many mask bits object c owns (4 for an analog channel position, an
// evaluated or a network channel, 1 otherwise); 0 outside 0-484.
constexpr int GetChannelMaskWidth(int c) {
    if (c < 0 || c >= 485) return 0;
    if (c < 48) return c % 16 < 8 ? 4 : 1;
    if (c < 56) return 1;
    if (c < 116) return (c - 56) % 12 < 8 ? 4 : 1;
    if (c < 188) return 1;
    if (c < 340) return 4;
    return 1;
}

// A channel 0-339 whose object is not enabled, an output not in use, an
// event timer not enabled; every other number counts as not in use.
bool IsObjectNotInUse(int c);

// ---------------------------------------------------------------------------
// The object family

class COutput {
public:
    COutput() = default;
    virtual ~COutput() = default;
    COutput(const COutput&) = delete;
    COutput& operator=(const COutput&) = delete;

    // Slots 0-10.
    virtual void Init(unsigned index, bool changed);
    virtual bool IsSignal() const { return false; }
    virtual bool IsDiscrete() const { return false; }
    virtual bool IsBlock() const { return false; }
    virtual bool IsEnable() const { return false; }
    virtual bool IsPWM() const { return false; }
    // Evaluates the condition and switches.
    virtual void Process(unsigned index);
    // Sets the relay bit from the state; returns the relay.
    virtual bool UpdateRelay(unsigned index);
    // The condition holds while the output is on.
    virtual void Retrigger(OutputConfig& config, unsigned index, int cause, bool forced);
    virtual void SwitchOn(unsigned index, OutputConfig& config);
    virtual void SwitchOff(unsigned index, OutputConfig& config);

    // The off path: an output that is on switches off unless it is blocked
    // or its on-time has run out; the status keeps only the relay bit.
    void OnConditionFalse(unsigned index);

    bool IsOn() const { return (m_status.Get() & (kOutputOn | kOutputTimeLimitReached)) == kOutputOn; }
    bool IsAlarmRelevant() const { return !m_status.Test(kOutputNotAlarm); }
    bool IsRelayEnergised() const { return m_status.Test(kOutputRelay); }
    bool IsInverted() const { return m_status.Test(kOutputInverted); }
    bool IsAcknowledged() const { return m_status.Test(kOutputAcknowledged); }
    bool IsSilenced() const { return m_status.Test(kOutputSilenced); }
    bool IsBlocked() const { return m_status.Test(kOutputBlocked); }
    static bool IsConfigDisabled(unsigned n) { return n >= kOutputCount || !g_outputConfigs[n].IsActive(); }

    uint32_t GetStatus() const { return m_status.Get(); }
    void SetStatus(uint32_t v) { m_status = v; }
    void SetStatusBits(uint32_t mask) { m_status.Set(mask); }
    void ClearStatusBits(uint32_t mask) { m_status.Clear(mask); }
    bool TestStatus(uint32_t mask) const { return m_status.Test(mask); }
    // The pulse step drives a pulse-width output's relay directly.
    void SetRelayEnergised(bool on) {
        if (on) m_status.Set(kOutputRelay);
        else m_status.Clear(kOutputRelay);
    }

    int32_t GetDelayCount() const { return m_delay; }
    void SetDelayCount(int32_t n) { m_delay = n; }
    uint32_t GetSwitchTick() const { return m_switchTick; }
    const CDateTime& GetSwitchTime() const { return m_switchTime; }

    // Result bit of logic entry i (0-127; a discrete output's off-table uses 50-99).
    static constexpr unsigned kLogicResultBits = 128;
    bool GetLogicResult(unsigned i) const {
        return i < kLogicResultBits && ((m_logicResults[i / 8] >> (i % 8)) & 1u) != 0;
    }
    void SetLogicResult(unsigned i, bool on) {
        if (i >= kLogicResultBits) return;
        const auto bit = static_cast<uint8_t>(1u << (i % 8));
        m_logicResults[i / 8] = static_cast<uint8_t>(on ? (m_logicResults[i / 8] | bit) : (m_logicResults[i / 8] & ~bit));
    }

    // All 16 bytes of logic-result bits at once (entry i in byte i / 8, bit i % 8).
    void GetLogicResultBytes(uint8_t (&bytes)[16]) const {
        for (unsigned j = 0; j < 16; ++j) bytes[j] = m_logicResults[j];
    }
    void SetLogicResultBytes(const uint8_t (&bytes)[16]) {
        for (unsigned j = 0; j < 16; ++j) m_logicResults[j] = bytes[j];
    }

protected:
    // Shared steps of Process.
    void OnPath(unsigned index, OutputConfig& config, int cause, bool forced);
    void OffPath(unsigned index, OutputConfig& config);
    // Loads the on-delay (or the on-time limit); forced loads nothing.
    void StartDelay(const OutputConfig& config, bool onTime, bool forced);
    void StampSwitch();

    FlagWord m_status;
    int32_t m_delay = 0;         // output passes
    uint32_t m_switchTick = 0;   // firmware tick of the last switch on or off
    CDateTime m_switchTime;
    uint8_t m_logicResults[16] = {};
};

class CSigOutput : public COutput {
public:
    bool IsSignal() const override { return true; }
    bool UpdateRelay(unsigned index) override;
    void Retrigger(OutputConfig& config, unsigned index, int cause, bool forced) override;
};

class CDscOutput : public COutput {
public:
    bool IsDiscrete() const override { return true; }
    void Process(unsigned index) override;
};

class CBlockOutput : public COutput {
public:
    bool IsBlock() const override { return true; }
    void Retrigger(OutputConfig& config, unsigned index, int cause, bool forced) override;
    void SwitchOn(unsigned index, OutputConfig& config) override;
    void SwitchOff(unsigned index, OutputConfig& config) override;
};

class CEnableOutput : public COutput {
public:
    bool IsEnable() const override { return true; }
};

class CPWMOutput : public COutput {
public:
    void Init(unsigned index, bool changed) override;
    bool IsPWM() const override { return true; }
    bool UpdateRelay(unsigned index) override;
};

extern COutput* g_outputs[kOutputCount];

// The object of output n (0-134); null for any other n.
inline COutput* GetOutput(unsigned n) { return n < kOutputCount ? g_outputs[n] : nullptr; }

// For each output in order, keeps the object when its class matches the
// configured type and builds the matching class in place otherwise, then
// initialises it (a replaced object and a pulse-width output always afresh).
// changed: the start-up flag of the configuration apply.
void RebuildOutputs(bool changed);

// The operator's release of a blocked output: latch bit and blocked state
// cleared, the off path run at once, the outputs evaluated again.
void ReleaseBlockedOutput(unsigned n);
