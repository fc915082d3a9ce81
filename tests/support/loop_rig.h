#pragma once
// Records for the tests of the loops and their outputs: current inputs on
// group 0, a current-output module in I/O slot 3, pulse-width outputs.
#include <cstring>

#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/input_channels.h"
#include "core/outputs.h"
#include "core/pulse_outputs.h"
#include "core/startup.h"

// Group 0 as current inputs: records 0 .. inputs-1 enabled over 0-100 with no
// correction; current outputs 0-7 on a module in I/O slot 3; outputs
// 0 .. pwmOutputs-1 in use as pulse-width outputs.
inline void MakeLoopTestHardware(unsigned inputs, unsigned pwmOutputs) {
    g_hardwareConfig.boardCodes[0] = 9;
    g_hardwareConfig.slotTypes[3] = 4;
    for (unsigned n = 0; n < inputs && n < kInputConfigCount; ++n) {
        InputConfig& c = g_inputConfigs[n];
        c.flags = 0x20;
        c.spanCorrection = 99;
        c.zeroCorrection = 99;
        c.rangeLow = 0.0f;
        c.rangeHigh = 100.0f;
    }
    for (unsigned o = 0; o < pwmOutputs && o < kOutputConfigCount; ++o) {
        g_outputConfigs[o].typeBits = OutputConfig::kPwm;
        g_outputConfigs[o].options = 0x02;
    }
}

// Loop n on channel n: an analog loop on current output n, direct, on, in
// proportional action only.
inline LoopConfig& MakeTestLoop(unsigned n) {
    LoopConfig& c = *GetLoopConfig(n);
    std::memset(&c, 0, GetLoop(n)->GetConfigSize());
    c.flags = 0x10 | (LoopConfig::kDirect << 5);
    c.pvChannel = static_cast<uint16_t>(n + 1);
    c.outputNumber = static_cast<uint8_t>(n + 1);
    c.outputLow = 0.0f;
    c.outputHigh = 100.0f;
    c.gain[0] = 1.0f;
    c.proportional[0] = 1.0f;
    c.integral[0] = kNoIntegralAction;
    c.pulsesPerHour = 360.0f;
    c.outputSpan = 99;
    c.outputZero = 99;
    return c;
}

// The part of the apply that the loops need: channels, outputs, the current
// outputs' binding and the loops. checkSettings off keeps values that the
// settings check would repair; powerUp as at the first apply after a start.
inline void ApplyLoopTestRecords(bool checkSettings = true, bool powerUp = true) {
    PrepareConfiguration(checkSettings);
    RebuildChannelObjects(powerUp);
    RebuildOutputs(powerUp);
    BindAnalogOutputs();
    InitAllLoops(powerUp);
}
