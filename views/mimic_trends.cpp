/*
 * Records the history behind the trend elements of the mimic schemes. AllocateMnemoTrends deals
 * out consecutive slices of one shared sample pool, one per pen, and SampleMnemoTrends then adds
 * to each slice as a ring whenever its period has passed. Readers find a buffer by object, length
 * and period and read it backwards from the newest sample. Allocation discards all earlier
 * history, so it must come before sampling and again after the element records change.
 */
#include "views/mimic_trends.h"

#include <algorithm>

#include "core/config_records.h"
#include "core/firmware_tick.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/outputs.h"
#include "core/state_reset.h"

uint16_t g_mnemoTrendSamples[kMnemoTrendPoolSize];
MnemoTrendBuffer g_mnemoTrendBuffers[kMnemoTrendBufferCount];

namespace {

const StateReset kStateReset([] {
    Renew(g_mnemoTrendSamples);
    Renew(g_mnemoTrendBuffers);
});

constexpr unsigned kLastObject = kFlatFirstOutput + kFlatOutputCount - 1;  // 474
constexpr uint8_t kTrendElementType = 7;
constexpr int kPensPerElement = 4;

// The channel object of a source that is a channel; null for an output.
const CAbstractInput* ChannelObject(CChannelRef source) {
    return source.GetGroup() == kOutputGroup ? nullptr : GetInputObject(source);
}

}  // namespace

// ---------------------------------------------------------------------------
// Binding

void MnemoTrendBuffer::Bind(unsigned objectPlusOne, int32_t firstSample, int32_t samples, int32_t period) {
    // Cleared first, so that each early return leaves the buffer out of use.
    inUse = false;
    // Pens name channels and outputs only; anything past them stays unbound.
    if (objectPlusOne == 0 || objectPlusOne - 1 > kLastObject) return;
    // Pens store the object number plus one, with 0 for no pen: a pen value of 1 means object 0.
    const int object = static_cast<int>(objectPlusOne - 1);
    source = CChannelRef::FromFlatIndex(object);
    newData = false;

    if (object >= kFlatFirstOutput) {
        inUse = !COutput::IsConfigDisabled(static_cast<unsigned>(object - kFlatFirstOutput));
    } else if (const CAbstractInput* input = GetInputObject(source)) {
        inUse = !input->IsOff();
        // The range is read at binding and not per sample, so the codes in one buffer share a
        // scale.
        if (input->IsAnalog(source)) GetChannelRange(source, scaleLow, scaleHigh);
    }
    // A buffer of no samples would have nowhere to write.
    if (samples <= 0 || firstSample < 0 || samples > kMnemoTrendPoolSize - firstSample) inUse = false;
    if (!inUse) return;

    start = firstSample;
    length = samples;
    periodCode = std::clamp(period, 0, kMnemoPeriodCount - 1);
    writeIndex = 0;
    lastSampleTick = 0;
    std::fill_n(g_mnemoTrendSamples + start, length, uint16_t{0xFFFF});
}

void AllocateMnemoTrends() {
    Renew(g_mnemoTrendBuffers);
    int32_t offset = 0;
    int count = 0;
    // Each of the 400 element records once: the second half of a 100-element
    // scheme is the record of scheme s + 4.
    for (const MnemoSchemeConfig& scheme : g_mnemoSchemes) {
        for (const MnemoElementConfig& element : scheme.elements) {
            if (element.GetType() != kTrendElementType) continue;
            const int32_t width = element.width;
            for (unsigned pen = 0; pen < kPensPerElement; ++pen) {
                const unsigned objectPlusOne = element.GetTrendPen(pen);
                if (objectPlusOne == 0) continue;
                // A pen that does not fit is skipped without ending the loop, so a narrower one
                // later may still find room.
                if (offset + width >= kMnemoTrendPoolSize || count >= kMnemoTrendBufferCount) continue;
                g_mnemoTrendBuffers[count].Bind(objectPlusOne, offset, width, element.style & 7);
                // The slice and the slot are spent even if Bind left the buffer out of use.
                offset += width;
                ++count;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Sampling

uint16_t MnemoTrendBuffer::ReadSample() const {
    if (source.GetGroup() == kOutputGroup) {
        const COutput* output = GetOutput(source.GetNumber());
        return output != nullptr && output->IsOn() ? kMnemoSampleHigh : 0;
    }
    const CAbstractInput* input = ChannelObject(source);
    if (input == nullptr || input->HasFault()) return kMnemoNoSample;
    const double value = NarrowToFloat(input->GetValue(source));
    if (!input->IsAnalog(source)) return value > 0.5 ? kMnemoSampleHigh : 0;
    // The span in single precision, the rest in double, as the device
    // computes it. A scale that is empty or upside down has no positions.
    const float span = scaleHigh - scaleLow;
    // Written as a negation so that a NaN span is refused as well.
    if (!(span > 0.0f)) return kMnemoNoSample;
    // Maps the scale onto codes 0 to 4094. On a scale of 0 to 100, a value of 50 gives 2047.25 and
    // is stored as 2047, and 100 gives 4094.5, stored as 4094.
    const double position = (value - scaleLow) / span * 4094.5;
    // Truncated toward zero: anything above -1 still reads as the scale low.
    if (!(position > -1.0 && position < 4095.0)) return kMnemoNoSample;
    const int code = static_cast<int>(position);
    return code > kMnemoSampleHigh ? kMnemoNoSample : static_cast<uint16_t>(code);
}

void MnemoTrendBuffer::PushSample() {
    if (length <= 0) return;
    // The index advances before the write, so writeIndex stays on the newest sample, where
    // GetSample starts counting.
    writeIndex = writeIndex + 1 >= length ? 0 : writeIndex + 1;
    g_mnemoTrendSamples[start + writeIndex] = ReadSample();
    newData = true;
}

void MnemoTrendBuffer::Tick(uint32_t now) {
    const uint32_t period = kArchivePeriods[periodCode & 7] * 50u;
    // The unsigned difference stays right when the tick counter wraps.
    if (now - lastSampleTick < period) return;
    // Advancing by whole periods keeps late calls from shifting the sampling times. With period
    // 500, last tick 1000 and now 2600, the first sample moves it to 1500; 1100 ticks are still
    // open, so a second sample is taken and the time restarts at 2600.
    lastSampleTick += period;
    PushSample();
    // A late pass catches up by one sample, never more.
    if (now - lastSampleTick >= period) {
        lastSampleTick = now;
        PushSample();
    }
}

void SampleMnemoTrends() {
    const uint32_t now = GetFirmwareTick();
    for (MnemoTrendBuffer& buffer : g_mnemoTrendBuffers) {
        if (buffer.inUse) buffer.Tick(now);
    }
}

// ---------------------------------------------------------------------------
// Reading

bool MnemoTrendBuffer::Matches(unsigned objectPlusOne, int32_t samples, int32_t period) const {
    if (objectPlusOne == 0 || objectPlusOne - 1 > kLastObject) return false;
    // All three must agree, since the same object may be recorded at another width or period.
    return source == CChannelRef::FromFlatIndex(static_cast<int>(objectPlusOne - 1)) && length == samples &&
           periodCode == period;
}

// Reading clears the flag, so a second call before the next sample returns false.
bool MnemoTrendBuffer::TakeNewData() {
    const bool taken = newData;
    newData = false;
    return taken;
}

uint16_t MnemoTrendBuffer::GetSample(int32_t k) const {
    if (length <= 0) return 0xFFFF;
    // Sample 0 is the newest and larger k are older. The remainder can be negative: index 2, k = 5
    // and length 10 give -3, corrected to 7.
    int32_t i = (writeIndex - k) % length;
    if (i < 0) i += length;
    return g_mnemoTrendSamples[start + i];
}

bool MnemoTrendBuffer::IsTwoState() const {
    if (source.GetGroup() == kOutputGroup) return true;
    const CAbstractInput* input = ChannelObject(source);
    return input != nullptr && (input->IsDiscrete(source) || input->IsStatusSignal(source));
}

const uint8_t* MnemoTrendBuffer::GetSourceRecord() const {
    if (source.GetGroup() == kOutputGroup) {
        const OutputConfig* config = GetOutputConfig(source.GetNumber());
        return config != nullptr ? config->tag : nullptr;
    }
    return GetChannelSettingsSize(source) >= 9 ? GetChannelSettings(source) : nullptr;
}

// Returns the first match when several pens ask for the same history. The pointer leads into the
// shared table, whose contents the next allocation replaces.
MnemoTrendBuffer* FindMnemoTrendBuffer(unsigned objectPlusOne, int32_t samples, int32_t period) {
    for (MnemoTrendBuffer& buffer : g_mnemoTrendBuffers) {
        if (buffer.Matches(objectPlusOne, samples, period)) return &buffer;
    }
    return nullptr;
}
