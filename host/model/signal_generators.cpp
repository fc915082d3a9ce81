/*
 * Computes a generator's value purely from its record and the time, so no phase is kept between
 * passes. The two_state flag decides whether the sine type gives a square wave, and
 * is_two_state_channel can supply it. Storing the value is a separate call.
 */
#include "host/model/signal_generators.h"

#include <cmath>

#include "core/input_channels.h"
#include "core/input_objects.h"

namespace {

// x less its integer part truncated toward zero.
float frac(float x) { return x - std::trunc(x); }

}  // namespace

std::optional<float> generator_value(const generator_record& r, bool two_state, float t) {
    switch (r.type) {
    case generator_constant:
        return r.period;
    case generator_sine:
        if (two_state) {
            if (r.low == 0.0f) return r.high;
            // An on and an off time that add up to nothing: never on.
            if (r.low + r.high == 0.0f) return 0.0f;
            const float c = frac(t / (r.low + r.high));
            // The off part comes first: low 2 and high 3 give 0 up to 2 s of each 5 s, then 1.
            return c > r.low / (r.low + r.high) ? 1.0f : 0.0f;
        } else {
            if (r.period == 0.0f) return r.low;
            const float x = (frac(t / r.period) - 0.5f) * 6.283185f;
            // Starts midway and falls first: low 0 and high 100 give 50 at t = 0, 0 at a quarter
            // period, 100 at three quarters.
            return (r.high - r.low) / 2.0f + r.low + std::sin(x) * (r.high - r.low) / 2.0f;
        }
    case generator_saw: {
        if (r.period == 0.0f) return r.low;
        const float x = (frac(t / r.period) - 0.5f) * 2.0f;
        // Starts at high, reaches low at half the period and climbs back.
        return std::fabs(x) * (r.high - r.low) + r.low;
    }
    default:
        return std::nullopt;
    }
}

void put_simulated_value(CChannelRef ref, float value) { StoreSimulatedValue(ref, value); }

bool is_two_state_channel(CChannelRef ref) {
    const CAbstractInput* object = GetInputObject(ref);
    return object && (object->IsDiscrete(ref) || object->IsStatusSignal(ref));
}
