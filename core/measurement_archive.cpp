/*
 * Records inputs and outputs as packed 12-bit samples in flash and reads them back as trend
 * points. A channel owns a ring of directory records, each holding a start stamp and the number of
 * a data page. SampleArchives hands the half-second slot to the channels; a due sample goes into a
 * RAM buffer, the buffer goes to the data page, and a full page makes OpenPage advance the ring
 * over the oldest data. InitArchive must run first: it sets the geometry and either rebuilds the
 * rings or reopens them. Configuration holds the ring position, so the ring survives a restart of
 * the objects.
 */
#include "core/measurement_archive.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include "core/annunciator.h"
#include "core/clocks.h"
#include "core/display_interface.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/journal_events.h"
#include "core/outputs.h"
#include "core/spi_flash.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"

ArchiveGeometry g_archiveGeometry;
CArchiveChannel g_archiveChannels[kArchiveMaxChannels];
uint8_t g_archiveBuffers[kArchiveMaxChannels][kArchiveBufferSize];
// One bit per channel whose ring must be laid out anew. SampleArchives skips such a channel until
// RebuildArchive or InitArchive clears the mask.
uint8_t g_archiveRestructureMask[(kArchiveMaxChannels + 7) / 8];
uint8_t g_archiveAheadCounter = 0;

namespace {

const StateReset kStateReset([] {
    Renew(g_archiveGeometry);
    Renew(g_archiveChannels);
    Renew(g_archiveBuffers);
    Renew(g_archiveRestructureMask);
    g_archiveAheadCounter = 0;
});

// Slots count the half seconds of the hour, 0 to 7199. A slot number from 7200 on means that no
// page is open.
constexpr uint32_t kSlotsPerHour = 7200;
constexpr uint32_t kFlushTicks = 1500;  // 15 s in 10 ms ticks
constexpr size_t kDirectoryRecordSize = sizeof(ArchiveDirectoryRecord);

// The scan thread packs and flushes the buffers and opens pages while the
// display thread reads the archive for the trends: every multi-step use of
// the archive's buffers, positions and pages is made under this lock (the
// flash store's own lock never waits in the emulator). Recursive, because a
// stored sample can flush its buffer and open the next page.
std::recursive_mutex g_archiveMutex;

// The reader's copy of a data page: the shared page buffer of the flash
// belongs to the scan thread's archives.
uint8_t g_readerPage[kFlashPageBufferSize];

bool IsStorePresent() { return g_dataFlash != nullptr && g_dataFlash->IsChipPresent(0); }

uint32_t StepSlotBack(uint32_t slot) { return slot == 0 ? kSlotsPerHour - 1 : slot - 1; }

uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Sample k of packed data: two samples share three bytes.
uint16_t ReadPackedSample(const uint8_t* bytes, unsigned k) {
    // Sample k starts at byte k + k / 2, so samples 0, 1, 2 and 3 start at bytes 0, 1, 3 and 4.
    // The middle byte of a triple is shared: its low half belongs to the even sample, its high
    // half to the odd one. The bytes 23 A1 BC hold 0x123 and 0xABC. StoreSample writes the same
    // layout.
    const uint8_t* p = bytes + k + k / 2;
    if (k % 2 == 0) return static_cast<uint16_t>(p[0] | ((p[1] & 0x0F) << 8));
    return static_cast<uint16_t>(((p[0] & 0xF0) << 4) | p[1]);
}

// A stamp read back from the flash: set, a year the archive can have
// written, and every field inside its range.
bool UnpackStamp(const PackedTime& packed, CDateTime& out) {
    if (!packed.IsSet()) return false;
    out.Unpack(packed, true);
    // Months count from 0. The month is tested before DaysInMonth is called with it.
    return out.IsValid() && out.GetMonth() < 12 && out.GetDay() >= 1 &&
           out.GetDay() <= DaysInMonth(out.GetMonth(), out.GetYear()) && out.GetHour() < 24 &&
           out.GetMinute() < 60 && out.GetSecond() < 60;
}

bool IsInUse(unsigned c) { return c < GetArchiveChannelsInUse(); }

// Stored ring geometry that the channel's directory area can hold.
bool IsRecordGeometrySane(const ArchiveChannelConfig& config) {
    const unsigned p = config.GetDirectoryPageCount();
    const unsigned r = config.GetRecordsPerPage();
    // The ring takes directory pages 0 to p, one more than the count says, so p must stay below
    // the number of pages per channel. A position packs the page into the top four bits and the
    // record into the low twelve: 0x2005 is page 2, record 5. An empty ring without a position is
    // accepted.
    if (p < 1 || p >= GetArchiveDirPagesPerChannel() || r < 1 || r > g_archiveGeometry.recordLimit) return false;
    const uint16_t position = config.GetDirectoryPosition();
    return position == kArchiveNoPosition || ((position >> 12) <= p && (position & 0x0FFFu) < r);
}

// Bytes 26-29 come with the image: a channel whose ring cannot be right is
// laid out anew, and with it every later channel, whose page numbers follow
// its own.
void FlagDamagedRings() {
    const unsigned inUse = GetArchiveChannelsInUse();
    for (unsigned c = 0; c < inUse; ++c) {
        if (IsRecordGeometrySane(g_archiveConfigs[c])) continue;
        // The scan can end at the first damaged ring, because every channel in use after it is
        // marked here as well.
        for (unsigned j = c; j < inUse; ++j) SetArchiveRestructureBit(j);
        SetStatus(g_changeStatus, kChangeArchiveFormat);
        return;
    }
}

void SetGeometry() {
    ArchiveGeometry& g = g_archiveGeometry;
    g.pageSize = g_dataFlash ? g_dataFlash->GetPageSize() : 4096;
    // A directory record never reaches past its page (nor past record index
    // 4095, the largest the position holds).
    g.recordLimit = static_cast<uint16_t>(std::min<uint32_t>(kArchiveMaxRecordsPerPage, g.pageSize / kDirectoryRecordSize));
    // Two samples fill three bytes. A page of 4096 bytes has a third of 1365 and so holds 2730
    // samples, with one byte left over.
    g.pageThird = static_cast<uint16_t>(g.pageSize / 3);
    g.samplesPerPage = static_cast<uint16_t>(2 * g.pageThird);
    const uint32_t pages = g_dataFlash ? g_dataFlash->GetPageCount() : 0;
    // A store with no pages beyond the directory area gives 0, not a wrapped unsigned number;
    // every data page number then fails its range test.
    g.dataPageCount = static_cast<uint16_t>(pages > kArchiveFirstDataPage ? pages - kArchiveFirstDataPage : 0);
}

// Channels from first on are neither sampled nor read: those beyond the
// capacity mode, or all of them without a store.
void DisableChannelsFrom(unsigned first) {
    for (unsigned c = first; c < kArchiveMaxChannels; ++c) {
        // Init also drops the slot and the last sample of earlier use. Disable clears the object's
        // flag alone, so the stored configuration keeps its enable setting.
        g_archiveChannels[c].Init(c);
        g_archiveChannels[c].Disable();
    }
}

}  // namespace

// A stored layout beyond the tables counts as the last one, so the two table lookups below stay
// inside their arrays.
unsigned GetArchiveLayoutIndex() { return std::min<unsigned>(g_commonConfig.GetArchiveLayout(), kArchiveLayoutCount - 1); }
unsigned GetArchiveChannelsInUse() { return kArchiveChannelCount[GetArchiveLayoutIndex()]; }
unsigned GetArchiveDirPagesPerChannel() { return kArchiveDirPages[GetArchiveLayoutIndex()]; }

CArchiveChannel* GetArchiveChannel(unsigned c) { return c < kArchiveMaxChannels ? &g_archiveChannels[c] : nullptr; }

// ---------------------------------------------------------------------------
// Records and sources

ArchiveChannelConfig& CArchiveChannel::GetConfig() const { return g_archiveConfigs[m_index % kArchiveMaxChannels]; }

const uint8_t* CArchiveChannel::GetBuffer() const { return g_archiveBuffers[m_index % kArchiveMaxChannels]; }

uint8_t* CArchiveChannel::Buffer() { return g_archiveBuffers[m_index % kArchiveMaxChannels]; }

bool CArchiveChannel::IsInputSource() const { return m_source.IsValid(); }

bool CArchiveChannel::IsOutputSource() const {
    return m_source.GetGroup() == kOutputGroup && m_source.GetNumber() < kOutputCount;
}

CAbstractInput* CArchiveChannel::SourceInput() const { return IsInputSource() ? GetInputObject(m_source) : nullptr; }

bool CArchiveChannel::IsAnalogSource() const {
    const CAbstractInput* input = SourceInput();
    return input && input->IsAnalog(m_source);
}

bool CArchiveChannel::IsStatusSource() const {
    if (IsOutputSource()) return true;
    const CAbstractInput* input = SourceInput();
    return input && input->IsStatusSignal(m_source);
}

bool CArchiveChannel::IsTemperatureSource() const {
    const CAbstractInput* input = SourceInput();
    return input && input->IsAnalog(m_source) && input->IsTemperatureSensor();
}

// Unavailable means switched off, unassigned or disabled, while a fault is left to HasValidSource.
// An output counts as valid whenever it is not disabled by configuration.
bool CArchiveChannel::IsSourceUnavailable() const {
    if (!m_enabled) return true;
    if (IsOutputSource()) return COutput::IsConfigDisabled(m_source.GetNumber());
    const CAbstractInput* input = SourceInput();
    return !input || input->IsOff();
}

bool CArchiveChannel::HasValidSource() const {
    if (IsSourceUnavailable()) return false;
    if (IsOutputSource()) return true;
    const CAbstractInput* input = SourceInput();
    return input && !input->HasFault();
}

float CArchiveChannel::ReadSourceValue() const {
    if (IsOutputSource()) {
        const COutput* output = GetOutput(m_source.GetNumber());
        return output && output->IsOn() ? 1.0f : 0.0f;
    }
    const CAbstractInput* input = SourceInput();
    return input ? NarrowToFloat(input->GetValue(m_source)) : 0.0f;
}

float CArchiveChannel::GetScaleLow() const { return IsAnalogSource() ? GetConfig().GetScaleLow() : 1.0f; }
float CArchiveChannel::GetScaleHigh() const { return IsAnalogSource() ? GetConfig().GetScaleHigh() : 1.0f; }

uint16_t CArchiveChannel::GetSampleValue() const {
    if (!HasValidSource()) return kArchiveNoSample;
    const float f = ReadSourceValue();
    // On/off sources use the two ends of the scale, 0 and 4094, so they share the storage and
    // drawing of analog samples.
    if (!IsAnalogSource()) return f > 0.5f ? 4094 : 0;
    const ArchiveChannelConfig& config = GetConfig();
    const float low = config.GetScaleLow();
    const float high = config.GetScaleHigh();
    float fraction;
    // Values outside the scale stick to its ends. A value that is not a number fails both
    // comparisons and reaches the division, as does a value equal to both ends of an empty scale,
    // which gives 0 / 0. The negated range test below catches both.
    if (f > high) fraction = 1.0f;
    else if (f < low) fraction = 0.0f;
    else fraction = (f - low) / (high - low);
    // A value or scale that gives no number is stored as none.
    if (!(fraction >= 0.0f && fraction <= 1.0f)) return kArchiveNoSample;
    // Full scale gives 4094. On a scale of 0 to 200 a value of 50 is the fraction 0.25 and is
    // stored as 1023.
    return static_cast<uint16_t>(fraction * 4094.5f);
}

// ---------------------------------------------------------------------------
// Set-up

void CArchiveChannel::Init(unsigned index) {
    m_index = static_cast<uint8_t>(index % kArchiveMaxChannels);
    ArchiveChannelConfig& config = GetConfig();
    m_source = CChannelRef::FromFlatIndex(config.GetSource());
    // Without a slot Sample stores nothing; the channel starts to record when OpenPage sets one.
    m_slot = kArchiveNoSlot;
    m_lastSample = kArchiveNoSample;
    const bool allowed = IsInputSource() || IsOutputSource();
    m_enabled = config.IsEnabled() && allowed ? 1 : 0;
    const bool analog = IsAnalogSource();
    // An analog channel with a record condition starts suspended, and OpenPage decides from the
    // input's limits whether it may record.
    m_suspended = analog && config.GetRecordCondition() != 0 ? 1 : 0;
    config.SetDiscreteSource(!analog);
}

void CArchiveChannel::Disable() { m_enabled = 0; }

// A page needs a start stamp, so none is opened before the clock is valid.
void CArchiveChannel::Start() {
    if (IsClockValid()) OpenPage();
}

void CArchiveChannel::ComputeGeometry() {
    ArchiveChannelConfig& config = GetConfig();
    const unsigned p = config.GetPeriodCode();
    const unsigned d = config.GetDepthCode();
    const unsigned limit = g_archiveGeometry.recordLimit;
    // Records needed for the chosen depth: 288 spans of five minutes make a day, and 2 records are
    // added as reserve. 300 samples per span over 7 days are 604800 samples; at 2730 per page that
    // gives x = 223.5.
    const double x = static_cast<double>(kArchiveSamplesPer5Min[p]) * kArchiveDepthDays[d] * 288.0 /
                         g_archiveGeometry.samplesPerPage + 2.0;
    unsigned pages;
    unsigned records;
    if (limit > x) {
        pages = 1;
        records = static_cast<unsigned>(x);
    } else {
        // More records than one directory page can hold are spread over several. With x = 223.5
        // and a limit of 100, pages becomes 3 and records 75, which makes 225 in total.
        pages = static_cast<unsigned>((x - 1.0) / limit + 1.0);
        records = static_cast<unsigned>(x / pages + 1.0);
        const unsigned dirPages = GetArchiveDirPagesPerChannel();
        // One directory page stays outside the count, because the ring runs from page 0 to this
        // number inclusive.
        if (pages >= dirPages) pages = dirPages - 1;
    }
    config.SetDirectoryPageCount(static_cast<uint8_t>(pages));
    config.SetRecordsPerPage(static_cast<uint8_t>(std::min(records, limit)));
}

// The overloads for other counter types pass through the 32-bit one, which does the work. A
// negative counter starts at 0.
void CArchiveChannel::Format(int& pageCounter, bool format, bool start) {
    uint32_t counter = pageCounter < 0 ? 0 : static_cast<uint32_t>(pageCounter);
    Format(counter, format, start);
    pageCounter = static_cast<int>(counter);
}

void CArchiveChannel::Format(uint16_t& pageCounter, bool format, bool start) {
    uint32_t counter = pageCounter;
    Format(counter, format, start);
    pageCounter = static_cast<uint16_t>(counter);
}

void CArchiveChannel::Format(uint32_t& pageCounter, bool format, bool start) {
    ArchiveChannelConfig& config = GetConfig();
    const unsigned layout = GetArchiveLayoutIndex();
    // Without the format flag the ring is left as it is, and the call just moves pageCounter past
    // the data pages this channel owns, so that the next channel's numbers begin in the right
    // place.
    if (format) {
        const unsigned p = config.GetPeriodCode();
        config.SetPeriodCode(p);
        config.SetDepthCode(std::min<unsigned>(config.GetDepthCode(), kArchiveMaxDepthCode[layout][p]));
        config.SetDirectoryPosition(kArchiveNoPosition);
        ComputeGeometry();
        m_slot = kArchiveNoSlot;
    }
    const unsigned dirPages = GetArchiveDirPagesPerChannel();
    const unsigned pages = config.GetDirectoryPageCount();
    const unsigned records = std::min<unsigned>(config.GetRecordsPerPage(), g_archiveGeometry.recordLimit);
    {
        std::lock_guard<std::recursive_mutex> lock(g_archiveMutex);
        g_dataFlash->Lock();
        for (unsigned k = 0; k < dirPages; ++k) {
            const uint16_t page = DirectoryFlashPage(k);
            if (format) g_dataFlash->ErasePage(page);
            // Page 0 of the ring gets no data pages: its records take over those of page 1 when
            // they are opened, page 1 then takes those of page 2, and so on. With pages = 3 and
            // records = 75 the channel owns 225 data pages for 300 records. The range test is made
            // per directory page, so the counter can pass the end inside one; OpenPage stops at
            // such a number.
            if (k < 1 || pageCounter >= g_archiveGeometry.dataPageCount || k > pages) continue;
            if (format) g_dataFlash->LoadBuffer(page, 1);
            const uint8_t chip = g_dataFlash->GetChipOfPage(page);
            for (unsigned r = 0; r < records; ++r) {
                if (format) {
                    const uint8_t number[2] = {static_cast<uint8_t>(pageCounter), static_cast<uint8_t>(pageCounter >> 8)};
                    // Writes just the data page number, at offset 4 of the record. The stamp
                    // before it stays as erased.
                    g_dataFlash->WriteBuffer(static_cast<uint16_t>(kDirectoryRecordSize * r + 4), 1, number, 2, chip);
                }
                ++pageCounter;
            }
            if (format) g_dataFlash->ProgramBuffer(page, 1);
        }
        g_dataFlash->Unlock();
    }
    // Opened after the flash lock is released, and after the data page numbers are in place,
    // because OpenPage reads them.
    if (format || start) Start();
}

uint16_t CArchiveChannel::DirectoryFlashPage(unsigned page) const {
    // Directory areas lie one after another by channel: with 4 pages per channel, page 1 of
    // channel 2 is flash page 9.
    return static_cast<uint16_t>(m_index * GetArchiveDirPagesPerChannel() + page);
}

bool CArchiveChannel::GetRingPosition(unsigned& page, unsigned& record) const {
    const ArchiveChannelConfig& config = GetConfig();
    const uint16_t position = config.GetDirectoryPosition();
    // Returns false for an empty ring as well as for a damaged one, and leaves page and record
    // untouched; OpenPage then starts at page 0, record 0.
    if (position == kArchiveNoPosition || !IsRecordGeometrySane(config)) return false;
    page = position >> 12;
    record = position & 0x0FFFu;
    return true;
}

bool CArchiveChannel::ReadDirectoryRecord(unsigned page, unsigned record, ArchiveDirectoryRecord& out) const {
    uint8_t bytes[kDirectoryRecordSize];
    if (!g_dataFlash->ReadBytes(DirectoryFlashPage(page), static_cast<uint16_t>(kDirectoryRecordSize * record),
                                bytes, kDirectoryRecordSize)) {
        // The callers here do not look at the result. They rely on the page number and the stamp
        // in the record, so a failed read has to fill in both.
        out.time = PackedTime::Unset();
        out.dataPage = 0x7FFF;
        return false;
    }
    std::memcpy(out.time.bytes, bytes, 4);
    out.dataPage = LoadU16(bytes + 4);
    return true;
}

void CArchiveChannel::OpenPage() {
    ArchiveChannelConfig& config = GetConfig();
    // The condition is judged anew at every call. Condition 1 records near a warning limit, higher
    // ones near an alarm limit. A channel that stays suspended leaves before anything changes, so
    // the ring does not advance.
    if (IsAnalogSource()) {
        const CAbstractInput* input = SourceInput();
        const unsigned condition = config.GetRecordCondition();
        if (condition == 1) m_suspended = !input->IsNearWarningLimit(m_source);
        else if (condition >= 2) m_suspended = !input->IsNearAlarmLimit(m_source);
        else m_suspended = 0;
    }
    if (m_suspended) return;

    std::unique_lock<std::recursive_mutex> lock(g_archiveMutex);
    m_count = 0;
    m_bufferFill = 0;
    m_writeOffset = 0;
    m_accumulator = kArchiveNoSample;
    // 0xFF is the erased state of flash, so the unfilled rest of a buffer leaves its part of the
    // page free for later writes.
    std::memset(Buffer(), 0xFF, kArchiveBufferSize);

    const unsigned pages = config.GetDirectoryPageCount();
    const unsigned records = config.GetRecordsPerPage();
    unsigned k = 0;
    unsigned r = 0;
    bool entered = true;
    if (GetRingPosition(k, r)) {
        // Moves to the next record, or to the first record of the next directory page, and after
        // the last page back to page 0. With pages = 3 and records = 75, page 3 record 74 is
        // followed by page 0 record 0.
        if (r + 1 < records) {
            ++r;
            entered = false;
        } else {
            k = k >= pages ? 0 : k + 1;
            r = 0;
        }
    } else {
        k = 0;
        r = 0;
    }
    g_dataFlash->Lock();
    // Erasing loses every record of this directory page, including its data page numbers. This is
    // allowed on entry alone: by then the records of the page before have taken over all these
    // numbers.
    if (entered) g_dataFlash->ErasePage(DirectoryFlashPage(k));

    // This record takes over the data page of the same record of the next
    // directory page: the oldest data of the channel.
    ArchiveDirectoryRecord next;
    ReadDirectoryRecord(k >= pages ? 0 : k + 1, r, next);
    const uint16_t d = next.GetDataPage();
    if (d >= g_archiveGeometry.dataPageCount) {
        // The flash lock and this function's hold on the archive lock are given back before the
        // fault is logged and announced. The stored ring position stays as it was.
        g_dataFlash->Unlock();
        lock.unlock();
        StopForRebuild();
        return;
    }

    // Old samples are erased before the new stamp is written. In the other order an interruption
    // could leave old data under a new time.
    g_dataFlash->ErasePage(static_cast<uint16_t>(kArchiveFirstDataPage + d));
    CDateTime start = g_now;
    start.SetHundredths(0);
    // The page starts at its first sample's time.
    start.AlignToPeriod(kArchivePeriods[config.GetPeriodCode()] / 2, false);
    uint8_t bytes[kDirectoryRecordSize];
    const PackedTime stamp = start.Pack();
    std::memcpy(bytes, stamp.bytes, sizeof stamp.bytes);
    bytes[4] = static_cast<uint8_t>(d);
    bytes[5] = static_cast<uint8_t>(d >> 8);
    g_dataFlash->WriteBytes(DirectoryFlashPage(k), static_cast<uint16_t>(kDirectoryRecordSize * r), bytes,
                            kDirectoryRecordSize);
    // The next step lands on a whole second.
    uint32_t slot = StepSlotBack(g_now.GetHalfSecondOfHour());
    // Sample steps the slot before it tests it. At slot 101 one step back gives 100, which is
    // even, so it goes to 99 and the next step is 100. At slot 0 the step back wraps to 7199,
    // already odd.
    if (slot % 2 == 0) slot = StepSlotBack(slot);
    m_slot = slot;
    m_lastFlushTick = g_clockSelector.GetTicks();
    // The position moves once the record is written. FlushBuffer and ReadPoints find the current
    // data page through it.
    config.SetDirectoryPosition(static_cast<uint16_t>(k << 12 | r));
    g_dataFlash->Unlock();
}

// The data area ran out for this channel. The object stops whatever the
// record says, so that a channel disabled by a rebuild is not left sampling
// into a page it no longer owns.
void CArchiveChannel::StopForRebuild() {
    ArchiveChannelConfig& config = GetConfig();
    SetArchiveRestructureBit(m_index);
    m_enabled = 0;
    // The log entry and the alarm are made once, while the record still says enabled.
    if (!config.IsEnabled()) return;
    SetStatus(g_changeStatus, kChangeArchiveFormat);
    CEventJournal::LogEvent(kEventSystem, kSystemArchiveFault, m_index);
    g_annunciator.Raise(CAnnunciator::kArchiveFault, true);
    config.SetEnabled(false);
}

// ---------------------------------------------------------------------------
// Sampling

void CArchiveChannel::Sample(uint32_t s) {
    if (m_suspended) {
        // A suspended channel tries again at each call, and recording begins with a fresh page as
        // soon as the condition is met.
        OpenPage();
        if (m_suspended) return;
    }
    // No page open (the clock was not valid when the channel started): there
    // is nowhere to store, until the archive is set up again.
    if (m_slot >= kSlotsPerHour) return;

    const ArchiveChannelConfig& config = GetConfig();
    const unsigned mode = IsAnalogSource() ? config.GetAggregation() : 0;
    if (mode >= 1 && mode <= 3) {
        const int32_t v = GetSampleValue();
        // Mode 1 gathers the minimum, mode 2 the maximum and mode 3 the sum for the mean; any
        // other mode stores the value at the sample time. kArchiveNoSample in the accumulator
        // means that nothing has been gathered yet.
        if (mode == 1) {
            if (m_accumulator == kArchiveNoSample || m_accumulator > v) m_accumulator = v;
        } else if (mode == 2) {
            // The bound on m_count also protects the sum: fewer than 65535 values of at most 4094
            // stay near 268 million, well inside 32 bits.
            if (m_accumulator == kArchiveNoSample || m_accumulator < v) m_accumulator = v;
        } else if (m_count < 0xFFFF) {
            // One sample without a value leaves the whole period without one.
            if (v == kArchiveNoSample) m_count = 0xFFFF;
            else if (m_count == 0) m_accumulator = v;
            else m_accumulator += v;
        }
        // A count that was set to 0xFFFF rises past it, which is why StoreSample tests for that
        // value or more.
        if (m_count < std::numeric_limits<int32_t>::max()) ++m_count;
    }

    // Calls within the same half second add to the aggregate and stop here. Past this line the
    // slot moves by one per call and does not jump to the clock, so a channel that lags catches up
    // step by step and its samples keep their even spacing.
    if (m_slot == s) return;
    m_slot = m_slot >= kSlotsPerHour - 1 ? 0 : m_slot + 1;

    // Ahead of the clock within the circular hour (it was set back): one
    // step in nine goes on.
    if ((m_slot > s && m_slot - s < kSlotsPerHour / 2) || (s > m_slot && s - m_slot > kSlotsPerHour / 2)) {
        // Being ahead is a distance of less than half the hour: slot 500 is ahead of clock slot
        // 400, and slot 5 is ahead of 7190, while 7199 against 5 counts as behind. A call that is
        // held back takes its step back again. The counter is shared by the channels.
        if (++g_archiveAheadCounter < 9) {
            m_slot = StepSlotBack(m_slot);
            return;
        }
        g_archiveAheadCounter = 0;
    }
    // Periods count half seconds: a period of 10 stores at slots 0, 10, 20 and so on, every 5 s.
    if (m_slot % kArchivePeriods[config.GetPeriodCode()] == 0) StoreSample();
}

void CArchiveChannel::StoreSample() {
    std::lock_guard<std::recursive_mutex> lock(g_archiveMutex);
    m_updateFlags.Set(1);
    const unsigned mode = IsAnalogSource() ? GetConfig().GetAggregation() : 0;
    // The current value stands in when the mode has no aggregate or nothing was gathered in the
    // period.
    uint16_t v = GetSampleValue();
    if ((mode == 1 || mode == 2) && m_count > 0) {
        v = static_cast<uint16_t>(std::clamp<int32_t>(m_accumulator, 0, kArchiveNoSample));
    } else if (mode == 3 && m_count > 0) {
        v = m_count >= 0xFFFF ? kArchiveNoSample
                              : static_cast<uint16_t>(std::min<int32_t>(m_accumulator / m_count, kArchiveNoSample));
    }
    m_lastSample = v;
    m_count = 0;
    m_accumulator = kArchiveNoSample;

    uint8_t* buffer = Buffer();
    // The low seven bits of m_bufferFill are a byte index; bit 7 says that the first sample of a
    // pair waits for its partner, with the index on the shared byte. From empty the value goes to
    // 0x81 after one sample and to 3 after two.
    const unsigned n = m_bufferFill & 0x7Fu;
    if (n + 2 > kArchiveBufferSize) return;  // never with the flushes below
    if ((m_bufferFill & 0x80u) == 0) {
        buffer[n] = static_cast<uint8_t>(v & 0xFF);
        // The upper half of the shared byte stays at ones until the second sample is put there.
        buffer[n + 1] = static_cast<uint8_t>((v >> 8) | 0xF0);
        m_bufferFill = static_cast<uint8_t>((n + 1) | 0x80u);
        return;
    }
    buffer[n] = static_cast<uint8_t>(((v >> 4) & 0xF0) | (buffer[n] & 0x0F));
    buffer[n + 1] = static_cast<uint8_t>(v & 0xFF);
    m_bufferFill = static_cast<uint8_t>(n + 2);

    // The page is full when no further group of three bytes fits. In a page of 4096 bytes, offset
    // 4092 still takes one more pair, and 4095 is past the mark of 4094.
    const uint32_t pageEnd = g_archiveGeometry.pageSize - 2;
    const uint32_t now = g_clockSelector.GetTicks();
    if (m_bufferFill >= kArchiveBufferSize || m_writeOffset + m_bufferFill >= pageEnd ||
        now - m_lastFlushTick >= kFlushTicks) {
        // Flushes happen after a complete pair, so the write offset stays a multiple of three.
        // FlushBuffer writes at m_writeOffset, so the offset and the fill may change after it, not
        // before. A full page then opens the next record.
        m_lastFlushTick = now;
        FlushBuffer();
        std::memset(buffer, 0xFF, kArchiveBufferSize);
        m_writeOffset = static_cast<uint16_t>(m_writeOffset + m_bufferFill);
        m_bufferFill = 0;
        if (m_writeOffset >= pageEnd) OpenPage();
    }
}

void CArchiveChannel::FlushBuffer() {
    std::lock_guard<std::recursive_mutex> lock(g_archiveMutex);
    unsigned k = 0;
    unsigned r = 0;
    const uint32_t pageSize = g_archiveGeometry.pageSize;
    if (!GetRingPosition(k, r) || m_writeOffset >= pageSize) return;
    g_dataFlash->Lock();
    ArchiveDirectoryRecord record;
    ReadDirectoryRecord(k, r, record);
    const uint16_t d = record.GetDataPage();
    // The whole buffer is written, its unused part as 0xFF, but cut at the end of the page.
    const uint32_t length = std::min<uint32_t>(kArchiveBufferSize, pageSize - m_writeOffset);
    if (d < g_archiveGeometry.dataPageCount) {
        g_dataFlash->WriteBytes(static_cast<uint16_t>(kArchiveFirstDataPage + d), m_writeOffset, Buffer(),
                                static_cast<uint16_t>(length));
    }
    g_dataFlash->Unlock();
}

bool CArchiveChannel::TakeUpdateFlag() {
    std::lock_guard<std::recursive_mutex> lock(g_archiveMutex);
    // Test and clear share one lock, so a sample stored between them cannot lose its flag.
    const bool set = m_updateFlags.Test(1);
    m_updateFlags.Clear(1);
    return set;
}

// ---------------------------------------------------------------------------
// Reading

void CArchiveChannel::ReadPageSamples(const uint8_t* page, uint16_t* out, int a, int b, int step, bool irregular) {
    const int samples = g_archiveGeometry.samplesPerPage;
    if (a < 0 || b < 0 || step < 1) return;
    // For a view period that is no multiple of the stored one, the walk takes step + 1 and step
    // samples in turn. With periods 5 and 2, step is 2 and the moves are 3, 2, 3, 2: five samples
    // for two points, 10 half seconds either way.
    bool extra = irregular;
    while (a < static_cast<int>(kArchivePoints) && b < samples) {
        const uint16_t v = ReadPackedSample(page, static_cast<unsigned>(b));
        // Filled points are left alone. ReadPoints goes from the newest data to the oldest, so the
        // newer value wins.
        if (out[a] == kArchiveNoPoint && v != kArchiveNoSample) out[a] = v;
        ++a;
        if (irregular) {
            if (extra) ++b;
            extra = !extra;
        }
        b += step;
    }
}

void CArchiveChannel::ReadPoints(const CDateTime& end, uint16_t* out, bool live, int viewPeriodCode) {
    std::lock_guard<std::recursive_mutex> lock(g_archiveMutex);
    m_updateFlags.Clear(1);
    std::fill(out, out + kArchivePoints, kArchiveNoPoint);
    unsigned k0 = 0;
    unsigned r0 = 0;
    if (!IsInUse(m_index) || !IsStorePresent() || !GetRingPosition(k0, r0)) return;

    const ArchiveChannelConfig& config = GetConfig();
    const int pc = kArchivePeriods[config.GetPeriodCode()];
    const int pv = kArchivePeriods[std::clamp(viewPeriodCode, 0, static_cast<int>(kArchivePeriodCount) - 1)];
    // A view coarser than the stored period skips samples; a finer one reads every sample.
    const int step = pv > pc ? pv / pc : 1;
    const bool irregular = step > 1 && pv % pc != 0;
    CDateTime start = end;
    // pv counts half seconds, hence the division by 2: a view period of 10 starts the window 2435
    // s before its end.
    start.SubtractSeconds(static_cast<uint32_t>(pv * 487 / 2));

    int idx = static_cast<int>(kArchivePoints) - 1;
    if (!live) {
        CDateTime oldest = g_now;
        oldest.SubtractSeconds(kArchiveDepthSeconds[config.GetDepthCode()]);
        // A view that ends before the channel's stored depth stays empty.
        if (oldest.IsLaterThan(end)) return;
    } else {
        // The newest samples are still in the buffer. Each of them takes a
        // point, with or without a value, so that the older ones keep their
        // times.
        const uint8_t* buffer = GetBuffer();
        // The number of samples in the buffer, a waiting single one included: a fill of 3 gives 2,
        // 0x81 gives 1 and 0 gives 0.
        const int m = (2 * (m_bufferFill & 0x7F) + 1) / 3;
        for (int j = m - 1; j >= 0 && idx >= 0; j -= step) {
            const uint16_t v = ReadPackedSample(buffer, static_cast<unsigned>(j));
            if (v != kArchiveNoSample && out[idx] == kArchiveNoPoint) out[idx] = v;
            --idx;
        }
    }

    CDateTime limit = start;
    // A page covers pageThird x pc seconds, for a period of 1 s and a third of 1365 that is 2730
    // s. A page that began earlier than this before the window cannot reach into it and is not
    // read.
    limit.SubtractSeconds(static_cast<uint32_t>(pc) * g_archiveGeometry.pageThird);
    const unsigned pages = config.GetDirectoryPageCount();
    const unsigned records = config.GetRecordsPerPage();
    // The records of the next page up to the current record lent their data
    // pages to the page being filled: they hold new data under old stamps,
    // and the walk ends before them.
    const unsigned kStop = k0 >= pages ? 0 : k0 + 1;
    unsigned k = k0;
    unsigned r = r0;
    g_dataFlash->Lock();
    for (;;) {
        // The walk runs backwards from the current record and wraps from page 0 to the last page.
        // On kStop the records above r0 are still old data and are read; from r0 down they are
        // not.
        if (k == kStop && r <= r0) break;
        ArchiveDirectoryRecord record;
        ReadDirectoryRecord(k, r, record);
        const uint16_t d = record.GetDataPage();
        CDateTime stamp;
        // A record without a usable page or stamp is passed over and does not end the walk, so a
        // partly filled ring is searched to its end.
        if (d < g_archiveGeometry.dataPageCount && UnpackStamp(record.time, stamp)) {
            if (stamp.IsNotLaterThan(end) && !stamp.IsEarlierThan(limit) &&
                g_dataFlash->ReadBytes(static_cast<uint16_t>(kArchiveFirstDataPage + d), 0, g_readerPage,
                                       static_cast<uint16_t>(g_archiveGeometry.pageSize))) {
                // A page that begins inside the window starts at a later point: 100 s after the
                // start with a view period of 10 is point 20. A page that began before the window
                // skips samples instead: 100 s earlier with a stored period of 2 is sample 100.
                int a = 0;
                int b = 0;
                if (start.IsEarlierThan(stamp)) a = static_cast<int>(stamp.SecondsSince(start) * 2 / pv);
                else b = static_cast<int>(start.SecondsSince(stamp) * 2 / pc);
                ReadPageSamples(g_readerPage, out, a, b, step, irregular);
            }
            // This page already reaches back to the start of the window, so older ones have
            // nothing to add.
            if (stamp.IsNotLaterThan(start)) break;
        }
        if (r > 0) {
            --r;
        } else {
            k = k == 0 ? pages : k - 1;
            r = records - 1;
            // The watchdog is fed once per directory page, since a long walk reads many flash
            // pages in one call.
            FeedWatchdog();
            if (k == k0) break;
        }
    }
    g_dataFlash->Unlock();

    // Close a one-point gap between the buffer part and the stored part.
    if (live && idx >= 1 && out[idx] == kArchiveNoPoint && out[idx - 1] != kArchiveNoPoint) {
        // Everything from the gap on moves one point towards the past, and the newest point keeps
        // its value.
        for (int i = idx; i < static_cast<int>(kArchivePoints) - 1; ++i) out[i] = out[i + 1];
    }
}

// ---------------------------------------------------------------------------
// Whole archive

void RebuildArchive() {
    // The running status keeps SampleArchives out while rings and objects are being replaced.
    SetStatus(g_changeStatus, kChangeArchiveRunning);
    ClearStatus(g_changeStatus, kChangeArchiveSettings);
    g_annunciator.Clear(CAnnunciator::kArchiveFault);
    const unsigned inUse = GetArchiveChannelsInUse();
    BeginDisplayProgress(static_cast<int>(inUse));

    uint32_t counter = 0;
    const uint32_t dataPages = g_archiveGeometry.dataPageCount;
    for (unsigned j = 0; j < inUse; ++j) {
        StepDisplayProgress();
        CArchiveChannel& channel = g_archiveChannels[j];
        channel.Init(j);
        // Data pages are handed out in channel order from one counter. A channel without its bit
        // keeps its ring: Format then just counts its pages and opens a new one.
        if (counter < dataPages) channel.Format(counter, IsArchiveRestructureBitSet(j), true);
        // Tested again after Format, because this channel's own records may have used up the data
        // area.
        if (counter >= dataPages) {
            // The object stops with its record.
            g_archiveConfigs[j].SetEnabled(false);
            channel.Disable();
        }
        FeedWatchdog();
    }
    DisableChannelsFrom(inUse);

    std::memset(g_archiveRestructureMask, 0, sizeof g_archiveRestructureMask);
    ClearStatus(g_changeStatus, kChangeArchiveFormat | kChangeArchiveRunning);
    RequestDisplayRedraw();
}

void InitArchive(bool forceRescan) {
    SetGeometry();
    // Without a flash store there is nowhere to record: the archive stays
    // off and the records keep what they say.
    if (!IsStorePresent()) {
        DisableChannelsFrom(0);
        return;
    }
    // Runs before the status test, so that a damaged ring found here leads straight to the
    // rebuild.
    FlagDamagedRings();
    if (IsStatusSet(g_changeStatus, kChangeArchiveFormat)) {
        RebuildArchive();
        return;
    }
    // With no change of settings and no forced scan, the channel objects and their open pages stay
    // as they are.
    if (!forceRescan && !IsStatusSet(g_changeStatus, kChangeArchiveSettings)) return;

    const unsigned inUse = GetArchiveChannelsInUse();
    uint32_t counter = 0;
    for (unsigned c = 0; c < inUse && counter < g_archiveGeometry.dataPageCount; ++c) {
        g_archiveChannels[c].Format(counter, false, false);
    }
    ClearStatus(g_changeStatus, kChangeArchiveSettings);
    SetStatus(g_changeStatus, kChangeArchiveRunning);
    std::memset(g_archiveRestructureMask, 0, sizeof g_archiveRestructureMask);
    for (unsigned c = 0; c < kArchiveMaxChannels; ++c) g_archiveChannels[c].Init(c);
    for (unsigned c = 0; c < inUse; ++c) {
        // Starting opens a new page, so each restart moves the ring of a recording channel on by
        // one record. The mask was cleared above, and sampling resumes when the running status
        // goes.
        if (g_archiveConfigs[c].IsEnabled()) g_archiveChannels[c].Start();
    }
    DisableChannelsFrom(inUse);
    ClearStatus(g_changeStatus, kChangeArchiveRunning);
}

void MarkArchiveForFormat() {
    // Marks the work without doing it: the rings are rebuilt by the next InitArchive, and sampling
    // of the marked channels stops until then.
    std::memset(g_archiveRestructureMask, 0xFF, sizeof g_archiveRestructureMask);
    SetStatus(g_changeStatus, kChangeArchiveFormat);
}

void SampleArchives() {
    if (!IsClockValid() || !g_now.IsValid() || IsStatusSet(g_changeStatus, kChangeArchiveRunning) || !IsStorePresent()) return;
    // Read once for the whole pass, so all channels see the same slot.
    const uint32_t s = g_now.GetHalfSecondOfHour();
    const unsigned inUse = GetArchiveChannelsInUse();
    for (unsigned c = 0; c < inUse; ++c) {
        CArchiveChannel& channel = g_archiveChannels[c];
        if (channel.IsEnabled() && !IsArchiveRestructureBitSet(c)) channel.Sample(s);
    }
}

int GetArchiveFillLevel(bool enabledOnly) {
    const unsigned inUse = GetArchiveChannelsInUse();
    uint64_t sum = 0;
    for (unsigned c = 0; c < inUse; ++c) {
        const ArchiveChannelConfig& config = g_archiveConfigs[c];
        if (enabledOnly && !config.IsEnabled()) continue;
        // Demand is summed as samples per five minutes times days. Dividing the capacity in
        // samples by the 288 spans of a day gives the same unit.
        sum += uint64_t{kArchiveSamplesPer5Min[config.GetPeriodCode()]} * kArchiveDepthDays[config.GetDepthCode()];
    }
    const uint64_t capacity = uint64_t{g_archiveGeometry.dataPageCount} * g_archiveGeometry.samplesPerPage / 288;
    // A full or overbooked archive gives 255, as does a store without data pages, which also
    // avoids a division by zero. With 1000 pages of 2730 samples the capacity is 9479, and a
    // demand of 300 x 7 = 2100 gives 56.
    if (capacity <= sum) return 255;
    return static_cast<int>(static_cast<double>(sum) / static_cast<double>(capacity) * 255.0);
}
