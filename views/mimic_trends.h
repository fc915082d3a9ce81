#pragma once
// The history behind the trend elements of the mimic schemes: 72 sample
// buffers sharing one pool of 72,000 samples, bound to the pens of every
// scheme's trend elements at each configuration apply (AllocateMnemoTrends)
// and filled by the scan cycle on every pass (SampleMnemoTrends), whether a
// scheme is shown or not. Both are declared with what else the core asks of
// the display (core/display_interface.h).
//
// A sample is a 12-bit position on the source's scale: 0 the scale low,
// 4094 the scale high (two-state sources 0 off, 4094 on); 4095 and above is
// no value.
#include <cstdint>

#include "core/channel_ref.h"
#include "core/display_interface.h"
#include "core/measurement_archive.h"

inline constexpr int kMnemoTrendBufferCount = 72;
inline constexpr int kMnemoTrendPoolSize = 72000;
inline constexpr uint16_t kMnemoSampleHigh = 4094;
inline constexpr uint16_t kMnemoNoSample = 4095;
// Sampling periods by period code: the archive's (kArchivePeriods, in
// half-seconds).
inline constexpr int kMnemoPeriodCount = kArchivePeriodCount;

extern uint16_t g_mnemoTrendSamples[kMnemoTrendPoolSize];

struct MnemoTrendBuffer {
    bool inUse = false;
    // An output has group 17 and the output index as number.
    CChannelRef source{kOutputGroup, 0};
    int32_t periodCode = 0;
    int32_t start = 0;        // first sample in the pool
    int32_t length = 0;       // samples: the element's width
    int32_t writeIndex = 0;   // newest sample, 0 .. length - 1
    uint32_t lastSampleTick = 0;
    bool newData = false;
    float scaleLow = 0.0f;
    float scaleHigh = 0.0f;

    // objectPlusOne 0: not in use. Binds the buffer to a channel or output
    // and empties its samples.
    void Bind(unsigned objectPlusOne, int32_t firstSample, int32_t samples, int32_t period);
    // One scan pass: at most two samples, when their periods are due.
    void Tick(uint32_t now);
    void PushSample();
    // The source's current sample code.
    uint16_t ReadSample() const;

    // For the trend element.
    bool Matches(unsigned objectPlusOne, int32_t samples, int32_t period) const;
    bool TakeNewData();
    // The k-th newest sample (k = 0 the newest), wrapping at the length.
    uint16_t GetSample(int32_t k) const;
    bool IsTwoState() const;
    // The configuration record that starts with the source's 9-character
    // tag; null when there is none.
    const uint8_t* GetSourceRecord() const;
};

extern MnemoTrendBuffer g_mnemoTrendBuffers[kMnemoTrendBufferCount];

// The first buffer, in use or not, of this pen; null when none matches.
MnemoTrendBuffer* FindMnemoTrendBuffer(unsigned objectPlusOne, int32_t samples, int32_t period);
