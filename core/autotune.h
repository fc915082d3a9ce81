#pragma once
// Autotuning of a control loop: an open-loop step test (phase 1), for loops
// with a local analog or pulse-width output followed by a relay oscillation
// around the starting process value (phase 2), and the evaluation that turns
// the recorded response into plant gain, time constant and dead time.
// The per-step machine lives on the loop (CBaseControl, core/autotune.cpp);
// the evaluation is a pure function of the recorded state.
#include <cstdint>

class CBaseControl;

// Result codes of a test. Codes below 4 carry a result.
enum AutotuneCode : int32_t {
    kAutotuneSuccess = 0,
    kAutotuneSmallResponse = 1,   // response below 2 % of the PV range
    kAutotuneTimeLimit = 2,       // the time limit was reached
    kAutotuneEndedWithResult = 3, // ended by the operator with a result
    kAutotuneNoResponse = 4,      // no usable response; also the code while the test runs
    kAutotuneEndedNoResult = 5,   // ended by the operator or by Manual without a result
    kAutotunePvFailed = 6,        // PV failed, or the PV channel is in its alarm state
    kAutotuneLoopOff = 7,         // the loop was switched off
};

enum AutotunePhase : uint8_t {
    kAutotuneStepResponse = 1,
    kAutotuneOscillation = 2,
    kAutotuneDone = 3,
};

struct AutotuneResult {
    float gain;          // K, % of the PV range per % of output
    float timeConstant;  // Tc, seconds
    float deadTime;      // Td, seconds
    float factor;        // 0.8 with a result
};

// The test's working values; times count steps of 100 ms since the start.
struct AutotuneState {
    uint8_t active = 0;
    uint8_t finished = 0;
    int32_t code = kAutotuneNoResponse;
    int32_t t = 0;
    float noise = 0.0f;          // N, PV units
    float step = 0.0f;           // X, %
    uint32_t startTick = 0;      // firmware tick / 10
    int32_t limit = 0;           // L; in phase 2 the length of phase 1
    float startPv = 0.0f;        // P0
    float ref = 0.0f;            // R
    float refPrev = 0.0f;        // R'
    float slope = 0.0f;          // s' (the last window's slope)
    float slopePrev = 0.0f;      // the one before
    float maxResponse = 0.0f;    // Amax
    float maxSlope = 0.0f;       // smax
    int32_t t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    uint8_t phase = 0;
    int32_t window = 0;          // W
    int32_t windowPrev = 0;      // W'
    int32_t settleStart = 0;     // S
    float watched = 0.0f;        // Q
    float watchedCandidate = 0.0f;  // Qs
    AutotuneResult result{};
    // Phase 2.
    float amplitude1 = 0.0f;     // A1
    float amplitude2 = 0.0f;     // A2
    float amplitude3 = 0.0f;     // A3
    float crossTime = 0.0f;      // time of the third crossing
    int32_t crossings = 0;
    int32_t extrema = 0;
    // R at the end of phase 1, kept for an evaluation from the phase 1 data
    // after an oscillation that took too long.
    float stepResponseRef = 0.0f;
};

// What the evaluation needs beyond the recorded state.
struct AutotuneContext {
    float pvSpan = 0.0f;            // PV high - PV low
    bool stepController = false;
    float travelFactor = 1.0f;      // valve travel time x 0.006 x (5 or 1) + 1
    // Cascade outer loop: the gain is scaled by the main loop's span / 100
    // and the main loop's response start (steps) comes off the dead time.
    float gainScale = 1.0f;
    int32_t deadTimeOffset = 0;
};

// Evaluates the state as the test ends (early: ended by the operator):
// returns the code and fills the result (all 0 without one). A response
// that gives a time constant at or below zero or a negative dead time, or
// that cannot be divided by, has no usable result.
int32_t EvaluateAutotuneState(const AutotuneState& s, const AutotuneContext& context, bool early,
                              AutotuneResult& out);

// ---------------------------------------------------------------------------
// Tuning proposals: what a finished test suggests for a loop's A, B, C, D.

struct TuningProposal {
    float a = 0.0f;  // gain
    float b = 0.0f;  // proportional factor
    float c = 0.0f;  // integral time, seconds
    float d = 0.0f;  // derivative factor
};

// The tuning rule over a test's result. False, with nothing proposed, for a
// plant gain below 0.001, a time constant below 0.1 s, or a dead time of zero
// or less: the integral time comes from the dead time, and zero or a negative
// one would reach the loop as no or inverted integral action.
bool ComputeTuningRule(const AutotuneResult& result, bool derivative, bool negative, TuningProposal& out);

// The proposal of a loop whose test is done and, with a cascade partner, the
// partner's (without derivative action). False, both cleared, unless the test
// succeeded and every proposal could be computed.
bool ComputeTuning(const CBaseControl& loop, TuningProposal& own, TuningProposal& partner);

// Leaves the test and writes the proposal into the parameter set that is not
// the configured one, which then becomes the configured one. The values are
// kept within the limits the operator's editor allows.
void ApplyTuning(CBaseControl& loop, const TuningProposal& proposal);

// Asks the EEPROM to store bytes of loop n's record (the configuration
// memory lies beyond it, so the request is refused; the record in memory is
// what counts). field must point into the record.
bool WriteLoopConfigBytes(unsigned n, const void* field, unsigned length);
