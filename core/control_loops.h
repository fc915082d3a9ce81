#pragma once
// The eight control loops in four main/auxiliary pairs: loop 2k is the main
// loop of pair k (CMainControl over MainLoopConfig), loop 2k + 1 its
// auxiliary loop (CBaseControl over LoopConfig). A pair works as two loops,
// as a cascade (the auxiliary loop is the outer loop whose output becomes the
// main loop's setpoint), or as a main loop with a remote setpoint that its
// auxiliary loop only mirrors.
//
// The files: control_loops.cpp (objects, derived properties, set-up and the
// pass over all loops), loop_modes.cpp (setpoints, edits, modes), loop_step.cpp
// (the 100 ms step and the step controller's pulses), autotune.cpp (the test).
#include <cstdint>

#include "core/autotune.h"
#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/flags.h"

class COutput;

enum LoopMode : int32_t {
    kLoopManual = 0,
    kLoopAutomatic = 1,
    kLoopRemote = 2,
    kLoopCascade = 3,
};

inline constexpr unsigned kLoopCount = 8;
inline constexpr unsigned kLoopHistoryLength = 468;
inline constexpr unsigned kLoopFilterCapacity = 251;
inline constexpr unsigned kLoopFilterMaxLength = 250;
inline constexpr uint16_t kLoopNoSample = 0xFFFF;
// An integral time of this value means no integral action.
inline constexpr float kNoIntegralAction = 3.4028235e38f;

// Loop status word.
enum LoopStatus : uint32_t {
    kLoopPvFailed = 0x1,
    kLoopFaultUnacknowledged = 0x2,
};

// Change mask of a loop that mirrors another device's loop.
enum LoopChange : uint32_t {
    kChangeMode = 0x2,
    kChangeSetpoint = 0x4,
    kChangeOutput = 0x8,
    kChangeParameterSet = 0x10,
    kChangeGain = 0x20,
    kChangeProportional = 0x40,
    kChangeIntegral = 0x80,
    kChangeDerivative = 0x100,
    kChangeFilterTime = 0x200,
    kChangeNonlinearMode = 0x400,
    kChangeNegativeGain = 0x800,
    kChangeAltProportional = 0x1000,
    kChangeAltIntegral = 0x2000,
    kChangeThreshold1 = 0x4000,
    kChangeThreshold2 = 0x8000,
};

// Kept over configuration applies within a run; zero at program start.
struct LoopRetainedState {
    int32_t pulseTiming[kLoopCount][3];  // minimum pulse, maximum pulse, period (10 ms ticks)
    float output[kLoopCount];
    uint8_t mode[kLoopCount];
    float setpoint[kLoopCount];
};
static_assert(sizeof(LoopRetainedState) == 168);

// 468 samples, the newest at the end: percent of the scale x 40.945
// (0-4094 inside the scale), 0xFFFF no value.
struct LoopHistory {
    uint16_t samples[kLoopHistoryLength];

    void Clear();
    // Drops the oldest sample and appends v.
    void Push(uint16_t v);
    // All samples into out (468 values), never half-shifted.
    void CopyTo(uint16_t* out) const;
    uint16_t Newest() const { return samples[kLoopHistoryLength - 1]; }
};
static_assert(sizeof(LoopHistory) == 936);

#pragma pack(push, 1)
// One loop's parameters for an exchange with another device.
struct LoopParameterRecord {
    uint8_t remoteState;    // 0
    uint8_t mode;           // 1
    float setpoint;         // 2
    float output;           // 6
    uint8_t parameterSet;   // 10
    float gain;             // 11: A of the active set
    float proportional;     // 15: B
    float integral;         // 19: C
    float derivative;       // 23: D
    uint8_t filterTime;     // 27: seconds x 10
    uint8_t nonlinearMode;  // 28: main loops from here
    float negativeGain;     // 29
    float altProportional;  // 33
    float altIntegral;      // 37
    float threshold1;       // 41
    float threshold2;       // 45
};
#pragma pack(pop)
static_assert(sizeof(LoopParameterRecord) == 49);

extern LoopRetainedState g_loopRetained;
extern LoopHistory g_loopPvHistory[kLoopCount];
extern LoopHistory g_loopOutputHistory[kLoopCount];
extern float g_loopPvFilter[kLoopCount][kLoopFilterCapacity];

// ---------------------------------------------------------------------------
// LoopConfig readers beside the record's own accessors.

inline bool LoopHasCascade(const LoopConfig& c) { return c.GetPairUse() == 1; }
// The record names the cycle program as its setpoint source (whether the
// pair is a cascade is the loop's question, CBaseControl::IsCycleControlled).
inline bool LoopIsCycleSource(const LoopConfig& c) { return c.GetSetpointSourceKind() == LoopConfig::kCycleSource; }
// The valve travel time in seconds.
inline uint32_t LoopTravelSeconds(const LoopConfig& c) {
    return c.GetTravelTime() * (c.IsTravelTimeX5() ? 5u : 1u);
}
// The PV channel as a reference: byte 38 bits 0-11 minus 1, channel 0 when unset.
inline CChannelRef LoopPvChannel(const LoopConfig& c) {
    const uint16_t f = c.GetPvChannelField();
    return CChannelRef::FromFlatIndex(f == 0 ? 0 : f - 1);
}

// ---------------------------------------------------------------------------
// The loop objects

class CBaseControl {
public:
    explicit CBaseControl(uint8_t number) : m_number(number) {}
    virtual ~CBaseControl() = default;
    CBaseControl(const CBaseControl&) = delete;
    CBaseControl& operator=(const CBaseControl&) = delete;

    // Virtual operations in slot order.
    void Init(unsigned n, bool restore);                      // 0
    virtual bool IsConfigured() const;                        // 1
    virtual unsigned GetConfigSize() const { return sizeof(LoopConfig); }  // 2
    virtual bool IsAutotuning() const;                        // 3
    virtual bool IsAutotuneDone() const;                      // 4
    virtual int32_t GetAutotuneSeconds() const;               // 5
    virtual bool IsAutotuneSuccessful() const;                // 6
    virtual void ExitAutotune();                              // 7
    virtual void EndAutotune(int32_t code);                   // 8
    virtual bool HasCascadeLoop() const { return false; }     // 9
    virtual bool IsAuxiliary() const { return true; }         // 10
    virtual float GetGain() const;                            // 11: A
    virtual float GetProportionalFactor() const;              // 12: B
    virtual float GetIntegralTime() const;                    // 13: C, seconds
    virtual float GetDerivativeFactor() const;                // 14: D
    uint8_t GetFilterTime() const;                            // 15: seconds
    virtual bool HasEvaluatorSetpointSource() const { return false; }  // 16
    virtual bool HasInputSetpointSource() const { return false; }      // 17
    // The setpoint the loop regulates to, clamped (18). In Remote it also
    // becomes the local setpoint.
    float GetEffectiveSetpoint();
    // The same value without taking a remote setpoint over as the local one,
    // for the screens (they read while a pass runs).
    float PeekEffectiveSetpoint() const;
    // The ratio in Remote with an evaluator or input source, else the local setpoint (19).
    float GetSetpointSetting() const;
    virtual void Step();                                      // 20
    virtual void BeginEdit();                                 // 21
    virtual void ApplyEdit();                                 // 22
    // reason 0 operator or program, 2 network.
    virtual void SetMode(int32_t mode, int32_t reason);       // 23
    // direction 1 up, 2 down.
    virtual float GetEditIncrement(int direction) const;      // 24
    // step in %, limit in steps of 100 ms.
    virtual bool StartAutotune(float step, int32_t limit);    // 25
    virtual void EvaluateAutotune(bool early);                // 26
    virtual int32_t GetAutotuneResult() const;                // 27
    virtual unsigned PackChangedParameters(LoopParameterRecord& record) const;  // 28
    virtual void MarkParametersChanged(uint32_t mask);        // 29
    virtual void ApplyParameterRecord(const LoopParameterRecord& record);       // 30
    virtual void EnterRemoteMode();                           // 31
    virtual void LeaveRemoteMode();                           // 32
    virtual float GetEditMax() const;                         // 33
    virtual float GetEditMin() const;                         // 34

    // After each Step: the pulse commands of a step controller.
    void DriveStepOutputs();
    void RetainLoopState();
    void ClampOutput();

    // Records ------------------------------------------------------------------
    unsigned GetNumber() const { return m_number; }
    LoopConfig* GetConfig() const;
    // The pair's main loop record.
    const MainLoopConfig& GetPairConfig() const;

    // Derived properties ------------------------------------------------------
    bool IsExternal() const;
    bool IsCascadeOuter() const;
    bool IsRemoteSetpointAux() const;
    bool IsStepController() const;
    bool UsesDiscreteOutputs() const;
    bool IsDerivativeEnabled() const;
    bool IsActive() const;
    bool CanUseRemoteSetpoint() const;
    bool IsRemoteSourceProfile() const;
    bool IsCycleControlled() const;
    bool HasCycleSetpointSource() const;
    bool IsCycleSourceProfile() const;
    bool CanEnterRemote() const;
    unsigned GetActiveParameterSet() const;
    // Output number of role 0 (more or single) and 1 (less), 0 when unset;
    // role 2 gives byte 49 as stored (output + 1, 0 none).
    unsigned GetOutputNumber(unsigned role) const;
    // The pulse-width output object of a role (2 the third output); null when
    // there is none.
    COutput* GetOutput(unsigned role) const;
    // PV channel and its value, validity and range.
    CChannelRef GetPvChannel() const;
    const uint8_t* GetPvChannelConfig() const;
    const uint8_t* GetExternalPvChannelConfig() const { return GetPvChannelConfig(); }
    float GetPvValue() const;
    bool IsPvValid() const;
    float GetPvLow() const;
    float GetPvHigh() const;
    // 0 no feedback, 1 feedback failed, 2 valid (value set).
    int ReadValvePosition(float& value) const;
    bool HasValvePosition() const;
    bool IsValveAtUpperEnd() const;
    bool IsValveAtLowerEnd() const;
    // The output as displays, formulas, current outputs and the plant read it.
    float GetOutputValue() const;
    // The output for the pulse and current outputs: 100 - it when reversed.
    float GetPulseOutputValue() const;
    bool IsOutputReversed() const;
    CChannelRef GetRemoteSetpointChannel() const;
    float GetOutputHighLimit() const;
    float GetOutputLowLimit() const;
    // A step controller's actuator: the valve position with its feedback
    // status; other loops: the output with status 2.
    float GetActuatorValue(int& status) const;
    bool IsOutputStepDemand() const;
    bool IsOutputLevelUsable() const;
    bool UsesPulseStepping() const;
    void UpdatePvFilterAndScale();

    // Tuning values of the active set inside the record (the regulator trend
    // screen reads and edits them there).
    float* GetGainPtr() const;
    float* GetProportionalFactorPtr() const;
    float* GetIntegralTimePtr() const;
    float* GetDerivativeFactorPtr() const;

    // State ----------------------------------------------------------------------
    int32_t GetMode() const { return m_mode; }
    float GetLocalSetpoint() const { return m_localSetpoint; }
    float GetRemoteRatio() const { return m_remoteRatio; }
    void SetRemoteRatio(float v) { m_remoteRatio = v; }
    float GetOutputRaw() const { return m_output; }
    float GetOutputBase() const { return m_outputBase; }
    float GetIntegralSum() const { return m_integral; }
    float GetError() const { return m_error; }
    float GetLastSentOutput() const { return m_lastSent; }
    float GetManualTarget() const { return m_manualTarget; }
    float GetStepDemand() const { return m_stepDemand; }
    double GetPvScale() const { return m_pvScale; }
    int32_t GetHoldCount() const { return m_holdCount; }
    int32_t GetPauseCount() const { return m_pauseCount; }
    int32_t GetFilterLength() const { return m_filterLength; }
    uint8_t GetOutputLimitState() const { return m_limitState; }
    uint32_t GetStatus() const { return m_status.Get(); }
    uint32_t GetChangeMask() const { return m_changeMask; }
    void ClearChangeMask() { m_changeMask = 0; }
    uint8_t GetRemoteState() const { return m_remoteState; }
    void SetRemoteState(uint8_t v) { m_remoteState = v; }
    bool GetRestartFlag() const { return m_restart != 0; }
    bool IsPulsing() const { return m_pulsing != 0; }
    bool IsPulseTrainRunning() const { return m_pulseTrain != 0; }
    void ClearPulsingFlag() { m_pulsing = 0; }
    // A step pulse ran out (or the train is ended): the third output's pulse follows.
    void FinishPulseTrain();
    const AutotuneResult& GetAutotuneResultValues() const { return m_tune.result; }
    const AutotuneState& GetAutotuneState() const { return m_tune; }
    // Glyph code 10-15 of the mode for the screens.
    uint8_t GetStateGlyph() const;
    bool TakeHistoryFlag();
    const LoopHistory& GetPvHistory() const;
    const LoopHistory& GetOutputHistory() const;

    // Setpoints and edits ------------------------------------------------------
    void SetLocalSetpoint(float x);
    void SetOutput(float x);
    float GetEditValue() const { return m_editValue; }
    void SetEditValue(float v) { m_editValue = v; }
    // The bumpless start into Automatic; false when refused (PV invalid or a
    // test runs, unless forced).
    bool StartAutomatic(float output, float setpoint, bool forced);
    void SwitchToManual(bool record);
    // Clears status bit 1; true when it was set.
    bool AcknowledgeFault();

protected:
    // A cascade main loop tests and evaluates its auxiliary loop together with itself.
    friend class CMainControl;

    // The pair's other loop.
    CBaseControl* Partner() const;
    // Journal record of a mode change (k: 0 Manual, 1 Automatic, 2 Cascade, 3 Remote).
    void LogMode(int k) const;
    void LogPvFailure() const;
    void StartProfileSource();
    bool TryStartProfileSource();
    void StopProfileSource();
    void AlignRatio();
    bool InitAutomatic(float output, float setpoint, bool forced, bool setMode);
    // The setpoint a switch to Automatic starts from.
    float StartingSetpoint() const;
    // A fall-back of the step that asks for Automatic; a loop without
    // Automatic mode goes to Manual instead.
    void FallBackFromRemote(bool journalPvFailure);
    float NoiseBand() const;
    bool TrackManualPosition();
    void SampleHistory(float pv, bool pvValid);
    void RunRegulation(float pv);
    void AutotuneStep(float pv);
    void AutotuneOscillationStep(float pv);
    bool IsPartnerTestDone() const;
    AutotuneContext MakeAutotuneContext() const;
    void WriteTestOutput(float output);
    // The setpoint before clamping; remote: it came from the remote source.
    float ResolveSetpoint(bool& remote) const;
    float ClampSetpoint(float sp) const;

    uint8_t m_number;
    uint8_t m_limitState = 0;
    float m_localSetpoint = 0.0f;
    float m_remoteRatio = 0.0f;
    float m_integral = 0.0f;
    float m_outputBase = 0.0f;
    float m_output = 0.0f;
    float m_error = 0.0f;
    float m_errorPrev = 0.0f;
    float m_lastSent = 0.0f;
    float m_manualTarget = 0.0f;
    float m_derivative = 0.0f;
    double m_pvScale = 0.0;
    uint8_t m_retainCounter = 0;
    float m_error5 = 0.0f;
    uint8_t m_derivativeCounter = 0;
    int32_t m_mode = kLoopManual;
    uint32_t m_historyTick = 0;
    uint8_t m_newHistory = 0;
    float m_editValue = 0.0f;
    float m_stepDemand = 0.0f;
    int32_t m_holdCount = 0;
    int32_t m_pauseCount = 0;
    uint8_t m_pulsing = 0;
    uint8_t m_pulseTrain = 0;
    uint8_t m_pulseTrainFinished = 0;
    int32_t m_filterLength = 0;
    AutotuneState m_tune;
    int32_t m_pvWait = 0;
    uint8_t m_remoteState = 0;
    uint32_t m_changeMask = 0;
    int32_t m_pendingReason = 0;
    uint8_t m_filterCount = 0;
    FlagWord m_status;
    uint8_t m_restart = 0;
};

class CMainControl : public CBaseControl {
public:
    explicit CMainControl(uint8_t number) : CBaseControl(number) {}

    bool IsConfigured() const override;
    unsigned GetConfigSize() const override { return sizeof(MainLoopConfig); }
    bool IsAutotuning() const override;
    bool IsAutotuneDone() const override;
    int32_t GetAutotuneSeconds() const override;
    bool IsAutotuneSuccessful() const override;
    void ExitAutotune() override;
    void EndAutotune(int32_t code) override;
    bool HasCascadeLoop() const override;
    bool IsAuxiliary() const override { return false; }
    float GetGain() const override;
    float GetProportionalFactor() const override;
    float GetIntegralTime() const override;
    float GetDerivativeFactor() const override;
    bool HasEvaluatorSetpointSource() const override;
    bool HasInputSetpointSource() const override;
    void Step() override;
    void BeginEdit() override;
    void ApplyEdit() override;
    void SetMode(int32_t mode, int32_t reason) override;
    float GetEditIncrement(int direction) const override;
    bool StartAutotune(float step, int32_t limit) override;
    void EvaluateAutotune(bool early) override;
    int32_t GetAutotuneResult() const override;
    unsigned PackChangedParameters(LoopParameterRecord& record) const override;
    void MarkParametersChanged(uint32_t mask) override;
    void ApplyParameterRecord(const LoopParameterRecord& record) override;
    void EnterRemoteMode() override;
    void LeaveRemoteMode() override;
    float GetEditMax() const override;
    float GetEditMin() const override;

    MainLoopConfig* GetMainConfig() const;
    // 0 with cascade, or (local loops) with discrete outputs or derivative
    // action; else the record's mode 0-3.
    uint8_t GetNonlinearMode() const;
    CBaseControl* GetAuxLoop() const;
};

extern CMainControl g_mainLoops[kMainLoopCount];  // loops 0, 2, 4, 6
extern CBaseControl g_auxLoops[kAuxLoopCount];    // loops 1, 3, 5, 7

// Loop object n (0-7); null for any other n.
CBaseControl* GetLoop(unsigned n);
// Main loop record for even n, auxiliary record for odd n; null above 7.
LoopConfig* GetLoopConfig(unsigned n);

// Configuration apply: every loop re-initialised, outputs set up.
void InitAllLoops(bool restore);
// One 100 ms step of the eight loops, 7 down to 0 (nothing while the loops are stopped).
void StepAllLoops();
// Run status bit 1: the loops are stopped when no current output is fitted
// and no discrete output 0-34 is a pulse-width output.
void UpdateLoopsStoppedFlag();
bool AreLoopsStopped();
// A setpoint profile started or stopped: the loops that take it as their
// remote setpoint enter or leave Remote.
void NotifyLoopsProfileEvent(unsigned profile, bool started);
bool IsCascadeOuterLoop(unsigned n);
bool IsRemoteSetpointAuxiliary(unsigned n);
// The acknowledge key: clears every loop's unacknowledged-fault bit; true if any had it.
bool AcknowledgeLoopFaults();
// The edit increment of a setpoint or ratio value.
float CalcEditIncrement(int direction, float value, unsigned stepCode, bool temperature);
