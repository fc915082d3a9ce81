#pragma once
// The measurement archive: up to 72 channels sampled as 12-bit values into
// the serial flash. Each channel owns a ring of directory pages from flash
// page 0 on; each directory record names a data page (from flash page 680 on)
// and the time of its first sample. Samples are packed two in three bytes,
// gathered in a 48-byte buffer per channel and written to the current data
// page in pieces.
//
// Everything read back from the flash or from the records' bytes 26-29 is
// bounded before use: a record with a damaged stamp or page number is
// skipped, and a ring position outside the channel's ring is never followed.
#include <cstdint>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/date_time.h"
#include "core/flags.h"

class CAbstractInput;

// ---------------------------------------------------------------------------
// Tables

inline constexpr unsigned kArchiveLayoutCount = 3;
inline constexpr unsigned kArchivePeriodCount = 8;
inline constexpr unsigned kArchiveDepthCount = 11;

// By capacity mode (CommonConfig::GetArchiveLayout).
inline constexpr uint8_t kArchiveChannelCount[kArchiveLayoutCount] = {24, 48, 72};
inline constexpr uint8_t kArchiveDirPages[kArchiveLayoutCount] = {21, 10, 7};

// By period code: the period in half-seconds, and samples per 5 minutes.
inline constexpr uint16_t kArchivePeriods[kArchivePeriodCount] = {1, 2, 4, 10, 20, 60, 120, 600};
inline constexpr uint16_t kArchiveSamplesPer5Min[kArchivePeriodCount] = {600, 300, 150, 60, 30, 10, 5, 1};

// By depth code.
inline constexpr uint16_t kArchiveDepthDays[kArchiveDepthCount] = {1, 2, 3, 4, 5, 10, 31, 62, 93, 186, 366};
inline constexpr uint32_t kArchiveDepthSeconds[kArchiveDepthCount] = {
    86400u * 1,  86400u * 2,  86400u * 3,  86400u * 4,   86400u * 5,  86400u * 10,
    86400u * 31, 86400u * 62, 86400u * 93, 86400u * 186, 86400u * 366};

// The largest depth code a format accepts, by capacity mode and period code.
inline constexpr uint8_t kArchiveMaxDepthCode[kArchiveLayoutCount][kArchivePeriodCount] = {
    {5, 6, 7, 8, 9, 10, 10, 10},
    {4, 5, 6, 7, 8, 10, 10, 10},
    {4, 5, 5, 6, 8, 9, 10, 10},
};

inline constexpr unsigned kArchiveMaxChannels = 72;
inline constexpr unsigned kArchivePoints = 488;            // display points of a trend window
inline constexpr unsigned kArchiveBufferSize = 48;         // bytes: 32 samples
inline constexpr uint16_t kArchiveNoSample = 4095;         // a sample without a value
inline constexpr uint16_t kArchiveNoPoint = 0xFFFF;        // a display point without a value
inline constexpr uint16_t kArchiveNoPosition = 0xFFFF;     // no page opened since the last format
inline constexpr uint16_t kArchiveFirstDataPage = 680;     // flash page of data page 0
inline constexpr unsigned kArchiveMaxRecordsPerPage = 176;
inline constexpr uint32_t kArchiveNoSlot = 0xFFFF;

// The capacity mode in force, 0-2 (a larger code in the record counts as 2),
// and what it gives.
unsigned GetArchiveLayoutIndex();
unsigned GetArchiveChannelsInUse();
unsigned GetArchiveDirPagesPerChannel();

#pragma pack(push, 1)
// One record of a directory page: the data page's start time and number.
struct ArchiveDirectoryRecord {
    PackedTime time;     // FF FF FF FF: none
    uint16_t dataPage;   // read through 0x7FFF; an erased record reads 0x7FFF

    uint16_t GetDataPage() const { return static_cast<uint16_t>(dataPage & 0x7FFFu); }
};
#pragma pack(pop)
static_assert(sizeof(ArchiveDirectoryRecord) == 6);

// Derived from the flash page store at every initialisation.
struct ArchiveGeometry {
    uint16_t recordLimit = kArchiveMaxRecordsPerPage;  // records per directory page at most
    uint16_t pageThird = 1365;                         // page size / 3
    uint16_t samplesPerPage = 2730;                    // 2 x page size / 3
    uint16_t dataPageCount = 11608;                    // pages of the store - 680
    uint32_t pageSize = 4096;
};
extern ArchiveGeometry g_archiveGeometry;

// ---------------------------------------------------------------------------
// The channel object

class CArchiveChannel {
public:
    // Set-up ------------------------------------------------------------------
    void Init(unsigned index);
    // Opens a page when the clock is valid.
    void Start();
    // Counts (and with format lays out) the channel's directory pages with
    // consecutive data page numbers from pageCounter on.
    void Format(uint32_t& pageCounter, bool format, bool start);
    void Format(int& pageCounter, bool format, bool start);
    void Format(uint16_t& pageCounter, bool format, bool start);
    // Directory page count P and records per page R from period and depth.
    void ComputeGeometry();
    // Takes the next directory record and its data page.
    void OpenPage();
    // The object is not sampled (the record is left as it is).
    void Disable();

    // Sampling ------------------------------------------------------------------
    void Sample(uint32_t slot);
    void StoreSample();
    void FlushBuffer();
    // The current value as a sample: 0-4094 on the scale, 4095 none.
    uint16_t GetSampleValue() const;

    // Reading -------------------------------------------------------------------
    // The 488 points of the window that ends at end, seen at the view's
    // period code; 0xFFFF where there is no value.
    void ReadPoints(const CDateTime& end, uint16_t* out, bool live, int viewPeriodCode);
    // Samples from b on of one data page into out[a], out[a + 1], ...; step
    // samples a point, or 2.5 with irregular (3, 2, 3, 2, ...). A point
    // already filled is kept.
    static void ReadPageSamples(const uint8_t* page, uint16_t* out, int a, int b, int step, bool irregular);
    bool TakeUpdateFlag();

    // Source queries ------------------------------------------------------------
    bool IsEnabled() const { return m_enabled != 0; }
    bool IsAnalogSource() const;
    bool IsStatusSource() const;
    bool IsTemperatureSource() const;
    bool HasValidSource() const;
    bool IsSourceUnavailable() const;
    float ReadSourceValue() const;
    float GetScaleLow() const;
    float GetScaleHigh() const;
    CChannelRef GetSourceRef() const { return m_source; }

    // State ---------------------------------------------------------------------
    unsigned GetIndex() const { return m_index; }
    ArchiveChannelConfig& GetConfig() const;
    const uint8_t* GetBuffer() const;
    uint16_t GetWriteOffset() const { return m_writeOffset; }
    uint8_t GetBufferFill() const { return m_bufferFill; }
    uint32_t GetSlot() const { return m_slot; }
    uint16_t GetLastSample() const { return m_lastSample; }
    bool IsSuspended() const { return m_suspended != 0; }
    int32_t GetAggregationCount() const { return m_count; }
    int32_t GetAccumulator() const { return m_accumulator; }

private:
    bool IsOutputSource() const;
    bool IsInputSource() const;
    CAbstractInput* SourceInput() const;
    uint8_t* Buffer();
    // Stops the channel until the next rebuild (no data page left for it).
    void StopForRebuild();
    // The directory position when it lies inside the ring; false otherwise.
    bool GetRingPosition(unsigned& page, unsigned& record) const;
    uint16_t DirectoryFlashPage(unsigned page) const;
    bool ReadDirectoryRecord(unsigned page, unsigned record, ArchiveDirectoryRecord& out) const;

    uint8_t m_index = 0;
    FlagByte m_updateFlags;
    uint16_t m_writeOffset = 0;
    uint8_t m_bufferFill = 0;
    uint32_t m_slot = kArchiveNoSlot;
    uint32_t m_lastFlushTick = 0;
    int32_t m_accumulator = kArchiveNoSample;
    int32_t m_count = 0;
    uint16_t m_lastSample = kArchiveNoSample;
    uint8_t m_suspended = 0;
    CChannelRef m_source;
    uint8_t m_enabled = 0;
};

extern CArchiveChannel g_archiveChannels[kArchiveMaxChannels];
extern uint8_t g_archiveBuffers[kArchiveMaxChannels][kArchiveBufferSize];
// Bit c: channel c is formatted at the next rebuild and not sampled until then.
extern uint8_t g_archiveRestructureMask[(kArchiveMaxChannels + 7) / 8];
// Ahead-steps of all channels after the clock was set back.
extern uint8_t g_archiveAheadCounter;

inline bool IsArchiveRestructureBitSet(unsigned c) {
    return c < kArchiveMaxChannels && (g_archiveRestructureMask[c / 8] & (1u << (c % 8))) != 0;
}
inline void SetArchiveRestructureBit(unsigned c) {
    if (c < kArchiveMaxChannels) g_archiveRestructureMask[c / 8] = static_cast<uint8_t>(g_archiveRestructureMask[c / 8] | (1u << (c % 8)));
}
// The archive channel of index c; null for any other c.
CArchiveChannel* GetArchiveChannel(unsigned c);

// ---------------------------------------------------------------------------
// Whole-archive operations

// Geometry, then a rebuild (status bit 0), or a rescan and restart
// (forceRescan or status bit 1). Without a flash store the archive is off.
void InitArchive(bool forceRescan);
// Formats the flagged channels and numbers the data pages of all channels in
// use, with the progress bar.
void RebuildArchive();
// Every channel flagged for formatting and the rebuild requested: what the
// host asks for a new, empty flash store before InitArchive(true).
void MarkArchiveForFormat();
// One sampling pass, once per scan pass.
void SampleArchives();
// Planned use of the data area, 0-255.
int GetArchiveFillLevel(bool enabledOnly);
