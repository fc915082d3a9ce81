// Raw readings of the physical analog inputs: averaging, the sensor
// characteristics and the signal ranges. In the emulator no module exchange
// delivers raw readings (values arrive in engineering units through
// StoreSimulatedValue and StorePlantValue), but the averaging step runs in
// every pass and the conversions behave as on the device.
#include <cmath>
#include <cstring>

#include "core/input_channels.h"
#include "core/sensor_tables.h"
#include "core/state_reset.h"

namespace {

// Averaging windows by analog record: room for 10 N + 1 samples, N <= 25.
constexpr unsigned kMaxAveraging = 25;
constexpr unsigned kWindowSize = 10 * kMaxAveraging + 1;
float g_averagingWindows[kInputConfigCount][kWindowSize];
const StateReset kStateReset([] { Renew(g_averagingWindows); });

// Index of the last element of a table (at least the first signal point).
unsigned LastIndex(const float* t) {
    const unsigned n = static_cast<unsigned>(t[0]);
    return n < 4 ? 4 : n;
}

struct SignalRange {
    double low, high;
};

// Current ranges in mA by selector, voltage ranges in mV.
constexpr SignalRange kCurrentRanges[4] = {{4, 20}, {0, 20}, {1, 5}, {0, 5}};
constexpr SignalRange kVoltageRanges[4] = {{0, 100}, {0, 1000}, {1000, 5000}, {0, 10000}};
constexpr float kResistanceR0[4] = {10.0f, 50.0f, 100.0f, 500.0f};

// Thermocouples and resistance thermometers: a value beyond the range is
// clamped, and counts as out of range only more than a degree beyond it.
void StoreTemperature(CAnalogInput& input, double v, bool outOfRange, CChannelRef ref, const InputConfig& c) {
    const double low = c.GetRangeLow();
    const double high = c.GetRangeHigh();
    if (v > high) {
        if (v > high + 1.0) outOfRange = true;
        v = high;
    } else if (v < low) {
        if (v < low - 1.0) outOfRange = true;
        v = low;
    }
    input.StoreValue(v, ref, outOfRange, true, c.IsRangeFaultEnabled());
}

// A temperature sensor's signal through its table: beyond the table the
// range end, out of range; inside it the temperature of the signal plus the
// compensation (a thermocouple's cold junction).
void StoreThroughTable(CAnalogInput& input, float signal, float compensation, const float* t, CChannelRef ref,
                       const InputConfig& c) {
    bool outOfRange = true;
    double v;
    if (!(signal >= t[3])) {
        v = c.GetRangeLow();
    } else if (signal > t[LastIndex(t)]) {
        v = c.GetRangeHigh();
    } else {
        outOfRange = false;
        v = SensorTableLookup(signal + compensation, t);
    }
    StoreTemperature(input, v, outOfRange, ref, c);
}

// A position x (0-1) in the signal range scaled to the channel's range. With
// square-root extraction only the zero correction applies.
void StoreScaled(CAnalogInput& input, double x, bool outOfRange, CChannelRef ref, const InputConfig& c) {
    const double low = c.GetRangeLow();
    const double high = c.GetRangeHigh();
    const bool root = c.IsSquareRoot();
    if (root && x > 0) x = std::sqrt(x);
    double v = (high - low) * x + low;
    if (root) v += (static_cast<int>(c.GetZeroCorrection()) - 99) * (high - low) * 0.0005;
    input.StoreValue(v, ref, outOfRange, !root, c.IsRangeFaultEnabled());
}

// A current or voltage reading held to [low, high]; beyond the margin it is
// out of range. A reading that is no number is out of range at the low end.
bool ClampReading(double& value, double low, double high, double margin) {
    if (!std::isfinite(value)) {
        value = low;
        return true;
    }
    if (value > high) {
        const bool out = value > high + margin;
        value = high;
        return out;
    }
    if (value < low) {
        const bool out = value < low - margin;
        value = low;
        return out;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables

const float* GetThermocoupleTable(unsigned selector) {
    return g_thermocoupleTables[selector < kThermocoupleTableCount ? selector : 0];
}

const float* GetResistanceTable(unsigned selector) { return g_resistanceTables[selector < 8 ? selector / 4 : 0]; }

float GetResistanceR0(unsigned selector) { return kResistanceR0[selector < 8 ? selector % 4 : 0]; }

float SensorTableLookup(float signal, const float* t) {
    const unsigned n = LastIndex(t);
    if (!(signal >= t[3])) return t[1] - 1.0f;
    if (signal > t[n]) return t[2] + 1.0f;
    unsigned i = 3;
    while (t[i] < signal) ++i;  // ends at n at the latest
    if (i == 3) return t[1];
    const double within = (static_cast<double>(signal) - t[i - 1]) / (static_cast<double>(t[i]) - t[i - 1]);
    return static_cast<float>(t[1] + 10.0 * ((static_cast<double>(i) - 4.0) + within));
}

float SensorTableForward(float temperature, const float* t) {
    const unsigned n = LastIndex(t);
    double q = (static_cast<double>(temperature) - t[1]) / 10.0;
    if (std::isnan(q)) q = 0.0;
    // Below the first point and at or beyond the last the end segments go on.
    double k = std::trunc(q);
    if (k < 0.0) k = 0.0;
    if (k > n - 4.0) k = n - 4.0;
    const double f = q - k;
    const unsigned at = static_cast<unsigned>(k) + 3;
    return static_cast<float>((1.0 - f) * t[at] + f * t[at + 1]);
}

// ---------------------------------------------------------------------------
// Raw readings and averaging

void CRealInput::StoreRaw(float raw, CChannelRef ref) {
    m_lastRaw = raw;
    const InputConfig* config = GetInputConfig(ref);
    if (!config || config->GetAveraging() == 0 || m_fillCount == 0) m_filtered = raw;
    if (config && config->GetAveraging() != 0) UpdateAveraging(ref);
}

void CRealInput::UpdateAveraging(CChannelRef ref) {
    InputConfig* config = GetInputConfig(ref);
    if (!config) return;
    unsigned n = config->GetAveraging();
    if (n == 0) {
        // Averaging switched off while the window filled must not leave the
        // channel faulted for good.
        m_status.Clear(kStatusFilling);
        m_fillCount = 0;
        return;
    }
    if (n > kMaxAveraging) {
        config->averaging = kMaxAveraging;
        n = kMaxAveraging;
    }
    if (m_status.Test(kStatusSensorFault | kStatusOtherFault | kStatusNoValue)) {
        m_fillCount = 0;
        return;
    }
    float* window = g_averagingWindows[config - g_inputConfigs];
    const unsigned size = 10 * n + 1;
    if (m_fillCount > size) {
        // The length was shortened: the newest samples stay.
        std::memmove(window, window + (m_fillCount - size), size * sizeof(float));
        m_fillCount = static_cast<uint8_t>(size);
    }
    if (m_fillCount < size) {
        window[m_fillCount++] = m_lastRaw;
        m_status.Set(kStatusFilling);
        return;
    }
    std::memmove(window, window + 1, (size - 1) * sizeof(float));
    window[size - 1] = m_lastRaw;
    // Four partial sums in double: one long chain of additions would make
    // the window (up to 251 samples, twice a pass) wait on each one. The mean
    // comes out as a float, far coarser than their rounding.
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    unsigned i = 0;
    for (; i + 4 <= size; i += 4)
        for (unsigned k = 0; k < 4; ++k) sums[k] += window[i + k];
    for (; i < size; ++i) sums[0] += window[i];
    m_filtered = static_cast<float>(((sums[0] + sums[1]) + (sums[2] + sums[3])) / size);
    m_status.Clear(kStatusFilling);
}

// ---------------------------------------------------------------------------
// Conversions

void CThermoInput::Convert(float raw, CChannelRef ref) {
    StoreRaw(raw, ref);
    const InputConfig* config = GetInputConfig(ref);
    if (!config) return;
    const float* t = GetThermocoupleTable(config->GetSensorRange());
    StoreThroughTable(*this, m_filtered, SensorTableForward(*GetColdJunctionTemperature(ref), t), t, ref, *config);
}

float CThermoInput::GetUncompensatedTemperature(CChannelRef ref) const {
    const InputConfig* config = GetInputConfig(ref);
    return SensorTableLookup(m_filtered, GetThermocoupleTable(config ? config->GetSensorRange() : 0));
}

void CResistInput::Convert(float raw, CChannelRef ref) {
    StoreRaw(raw, ref);
    const InputConfig* config = GetInputConfig(ref);
    if (!config) return;
    const unsigned selector = config->GetSensorRange();
    StoreThroughTable(*this, m_filtered / GetResistanceR0(selector), 0.0f, GetResistanceTable(selector), ref, *config);
}

void CCurrentInput::Convert(float raw, CChannelRef ref) {
    StoreRaw(raw, ref);
    const InputConfig* config = GetInputConfig(ref);
    if (!config) return;
    const unsigned selector = config->GetSensorRange();
    const SignalRange nominal = kCurrentRanges[selector < 4 ? selector : 0];
    double low = nominal.low, high = nominal.high;
    if (nominal.low == 4) {
        // The range extension in tenths of mA; the scale stays 4-20 mA.
        high = 20.0 + config->GetRangeExtensionHigh() / 10.0;
        low = 4.0 - config->GetRangeExtensionLow() / 10.0;
    }
    double i = m_filtered;
    const bool outOfRange = ClampReading(i, low, high, 0.02);
    StoreScaled(*this, (i - nominal.low) / (nominal.high - nominal.low), outOfRange, ref, *config);
}

void CVoltageInput::Convert(float raw, CChannelRef ref) {
    StoreRaw(raw, ref);
    const InputConfig* config = GetInputConfig(ref);
    if (!config) return;
    const SignalRange nominal = kVoltageRanges[config->GetSensorRange() & 3];
    double u = m_filtered;
    const bool outOfRange = ClampReading(u, nominal.low, nominal.high, nominal.high / 50.0);
    StoreScaled(*this, (u - nominal.low) / (nominal.high - nominal.low), outOfRange, ref, *config);
}

void CPneumoInput::Convert(float raw, CChannelRef ref) {
    StoreRaw(raw, ref);
    const InputConfig* config = GetInputConfig(ref);
    if (!config) return;
    const double p = m_filtered;
    double x;
    bool outOfRange = false;
    if (p > 100.0) {
        x = 1.0;
        outOfRange = p > 101.0;
    } else if (p < 20.0 || !std::isfinite(p)) {
        x = 0.0;
        outOfRange = !(p >= 19.0);
    } else {
        x = (p - 20.0) / 80.0;
    }
    StoreScaled(*this, x, outOfRange, ref, *config);
}

void CDigitalInput::Convert(float raw, CChannelRef ref) {
    StoreRaw(raw, ref);
    const InputConfig* config = GetInputConfig(ref);
    if (!config) return;
    double x = m_filtered;
    const double s = (static_cast<double>(config->GetRangeHigh()) - config->GetRangeLow()) * 0.01;
    const double high = config->GetRangeHigh() + config->GetRangeExtensionHigh() * s / 100.0;
    const double low = config->GetRangeLow() - config->GetRangeExtensionLow() * s / 100.0;
    const bool outOfRange = ClampReading(x, low, high, 0.0);
    const bool root = config->IsSquareRoot();
    if (root) {
        if (x > 0) x = std::sqrt(x);
        x += (static_cast<int>(config->GetZeroCorrection()) - 99) * s * 0.05;
    }
    StoreValue(x, ref, outOfRange, !root, config->IsRangeFaultEnabled());
}

// ---------------------------------------------------------------------------
// Cold junction

void UpdateColdJunction(float reading, CChannelRef ref, bool forceFault) {
    float* temperature = GetColdJunctionTemperature(ref);
    uint8_t* counter = GetColdJunctionFaultCounter(ref);
    const float ratio = reading / 50.0f;
    if (forceFault || !(ratio >= 0.8f && ratio <= 1.8f)) {
        *counter = 8;
        return;
    }
    if (*counter != 0) {
        --*counter;
        return;
    }
    *temperature = SensorTableLookup(ratio, g_coldJunctionTable);
}
