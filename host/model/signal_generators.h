#pragma once
// Signal generators: every input channel that the plant does not drive gets
// a constant, a sine, a triangular saw or, for two-state channels, an on/off
// square wave, once a scan pass.
#include <cstdint>
#include <optional>

#include "core/channel_ref.h"
#include "host/model/host_channel.h"

// Generator kinds; any other value produces nothing.
enum generator_type : uint32_t {
    generator_constant = 0,
    generator_sine = 1,    // the on/off period for a two-state channel
    generator_saw = 2,
};

// One generator. Plain data: the GUI edits it under the controller lock and
// the next pass uses it.
struct generator_record {
    CChannelRef channel = kNoChannel;
    uint32_t type = generator_constant;
    float period = 0.0f;  // constant: the value; sine and saw: the period in seconds
    float low = 0.0f;     // two-state on/off: the off time in seconds
    float high = 100.0f;  // two-state on/off: the on time in seconds
};

// The value of a generator at t seconds, in single precision; none for a
// type that produces nothing.
std::optional<float> generator_value(const generator_record& record, bool two_state, float t);

// Feeds one value into an input object: a network channel takes it as its
// value or state, a discrete channel as its raw state, an analog channel
// clamped to its range (or kept and flagged out of range when out of range
// is a fault there), with zero and span correction. Clears the no-value-yet
// status. Used by the generators and by the plant's valve channels.
void put_simulated_value(CChannelRef ref, float value);

// Whether a channel's object is two-state (discrete or status signal).
bool is_two_state_channel(CChannelRef ref);
