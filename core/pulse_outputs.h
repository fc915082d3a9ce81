#pragma once
// Pulse, pulse-width and current outputs driven by the control loops: the
// pulse generators of outputs 0-34 (stepped every 10 ms, ten times a scan
// pass), the exchange of their states with the discrete output modules, and
// the 16 current outputs (4-20 mA) with their sources.
#include <cstdint>

#include "core/channel_ref.h"

inline constexpr unsigned kPulseOutputCount = 35;

// Generator states.
enum PulseState : int32_t {
    kPulseStopped = 0,
    kPulseIdle = 1,
    kPulseTimed = 2,   // one timed pulse (the third output of a step controller)
    kPulseStep = 3,    // a step controller's move, sent as pulses of at most the maximum
    kPulseWidth = 4,   // duty cycle = the loop's output
};

// Roles of an output in its loop.
enum PulseRole : int32_t {
    kPulseRoleSingle = 0,  // pulse-width output, or the third output
    kPulseRoleMore = 1,    // moves the valve toward its upper end
    kPulseRoleLess = 2,    // moves the valve toward its lower end
};

// One generator per output 0-34. Times count 10 ms ticks. The count-down and
// the on-time are 32-bit: a rate of 1 pulse per hour gives a period of
// 360000 ticks, more than 16 bits hold.
struct PulseOutputState {
    uint32_t countdown;  // ticks left in the current period
    uint32_t onTime;     // ticks the relay stays on in this period
    int32_t remainder;   // step pulse: ticks still to send; pulse width: the carried duty
    int32_t state;       // PulseState
    uint8_t loop;
    int32_t role;        // PulseRole
};

extern PulseOutputState g_pulseOutputStates[kPulseOutputCount];

// Pulse operations on output n (0-34; others are ignored).
void InitPulseState(unsigned n, unsigned loop, int32_t role);  // all clear, stopped
void StopPulse(unsigned n);
// A move of percent % of the loop's valve travel time.
void StartStepPulse(unsigned n, float percent);
void StartTimedPulse(unsigned n, uint32_t ticks);
void StartPwm(unsigned n);

// One 10 ms step of the pulse and pulse-width outputs and the module exchange.
void StepPulseOutputs();

// Outputs 0-34 in use and configured as pulse-width outputs.
unsigned CountPwmOutputs();
bool IsPwmOutput(unsigned i);

// The bytes the discrete output module of I/O slot 0-3 gets, by its detected
// type (none, 1, 2, 3 or 4 bytes); returns how many.
unsigned BuildModuleOutputBytes(unsigned slot, uint8_t (&bytes)[4]);

// ---------------------------------------------------------------------------
// Current outputs

inline constexpr unsigned kCurrentOutputCount = 16;
inline constexpr uint32_t kLoopSourceGroup = 240;  // source group of a loop
inline constexpr uint16_t kLoopSourceCode = 0xF000;  // source code 0xF0nn: loop nn

class AnalogOutput {
public:
    // Source code: 0 none, 0xF0nn loop nn, else channel number + 1.
    void Bind(uint16_t code);
    // Follows the source.
    void Update();
    void SetFromValue(double value);
    // The value sent to the module and shown.
    float GetCurrent() const;
    bool HasSource() const;
    bool HasLoopSource() const { return m_source.GetGroup() == kLoopSourceGroup; }
    CChannelRef GetSource() const { return m_source; }

private:
    float m_current = 4.0f;
    CChannelRef m_source{kOutputGroup, 0};  // group 17: no source
};

extern AnalogOutput g_analogOutputs[kCurrentOutputCount];

// Once per scan pass: the 16 current outputs follow their sources.
void UpdateAnalogOutputs();
// Configuration apply: binds the 16 current outputs to g_analogOutputSources.
void BindAnalogOutputs();
// Current output i is fitted: 0-7 on a current-output module in an I/O slot,
// 8-15 on an extension board of code 82 (8-11 also on code 81).
bool IsAnalogOutputPresent(unsigned i);
// With extension: the extension board's code when it is 81 or 82, else 255;
// without: the first I/O slot holding a current-output module, else 255.
uint8_t FindAnalogOutputModule(bool extension);

// The hardware check screen's current test step: while that screen is shown
// every current output sends 20, 12 or 4 mA for steps 2, 1 and any other.
void SetCurrentOutputTestStep(int step);

// The frame for a current-output module: 0x96, then the currents of
// outputs 0-7 as eight little-endian f32.
inline constexpr unsigned kCurrentOutputFrameSize = 33;
void BuildAnalogOutputFrame(uint8_t (&frame)[kCurrentOutputFrameSize]);
// End of the output update: the frame goes to the slot of a fitted
// current-output module (the device layer has no effect in the emulation).
void SendAnalogOutputFrame();
