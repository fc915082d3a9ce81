#pragma once
// What the largest configuration (tests/support/largest_configuration.h)
// holds, for the tests that check it.
//
// Hardware: groups 0 and 2 universal boards (current and voltage inputs),
// group 1 a thermocouple board, groups 4-8 analog modules (thermocouple,
// current and thermocouple twice, pneumatic, current), all six discrete
// modules, relay modules in I/O slots 0-2 and the current-output module in
// slot 3: 64 analog inputs (channels 0-7 of groups 0-2 and 4-8), 80
// discrete inputs (group 3 and groups 9-14) and the 8 current outputs of the
// loops (16 would take base position 2 for a current-output board). Every analog input has its four limits, hysteresis and
// averaging of the longest length, except the loops' process values, which
// the loops filter themselves (an averaging window that fills after the
// start would fail the closed loops).
//
// Records: all 135 outputs of types 0-3 with full logic tables (type 1 with
// on- and off-tables) from a fixed seed; 24 formula channels near the
// compiler's limits; 128 network channels; 72 archive channels at 0.5 s;
// accounting on every analog and evaluated channel; 10 event timers on
// channels; 8 independent loops on current outputs 1-8; 13 cycle programs with 12 participants each, kRunningProgram
// running.
#include <cstdint>
#include <vector>

#include "core/channel_ref.h"

namespace largest_configuration {

constexpr unsigned kAnalogInputCount = 64;
constexpr unsigned kDiscreteInputCount = 80;
// The program switched to after the start; endless, with outputs, channels
// and loops among its participants.
constexpr int kRunningProgram = 7;
// Passes until every averaging window is full after the inputs get values.
constexpr unsigned kAveragingFillPasses = 252;

// Whether the configuration uses channel ref as an analog or a discrete
// measured input.
bool IsAnalogInput(CChannelRef ref);
bool IsDiscreteInput(CChannelRef ref);

// The configuration image (the same bytes at every call).
std::vector<uint8_t> BuildImage();

// The value FeedLargestConfigurationInputs gives a channel in use in pass
// `pass`: a value in its range for an analog channel, 0 or 1 for the others.
float InputValue(CChannelRef ref, unsigned pass, bool changing);

}  // namespace largest_configuration
