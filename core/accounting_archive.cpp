/*
 * Folds per-second samples of analog channels into hour, shift, day, month and year cells on two
 * flash pages per channel, and builds day, month and year reports from them. The tick runs the
 * update when the minute changes, then takes one sample per new second. When the accounting hour
 * changes, the update closes the periods of the last key from small to large, since larger cells
 * are folded from smaller ones, and rolls the areas to the new key. Reports close the running
 * periods in local buffers, leaving the flash and the statistics as they are.
 */
#include "core/accounting_archive.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/clocks.h"
#include "core/config_records.h"
#include "core/display_interface.h"
#include "core/event_journal.h"
#include "core/host_interface.h"
#include "core/input_channels.h"
#include "core/journal_events.h"
#include "core/spi_flash.h"
#include "core/state_reset.h"

// Key of the last update: its hour, shift and day are the periods still open, and its minute tells
// how much of the running hour has passed.
AccountingKey g_lastAccountingKey;
// Copy of the running statistics by slot, refreshed by the update and copied back into the inputs
// at power-up.
ChannelStatistics g_accountingState[kAccountingSlotCount];

namespace {

// Page A: hour table (4 days of 24 hours), previous and current decade
// (11 days of 4 shifts).
constexpr unsigned kHourCells = 96;
// Page A positions are cell indexes, not bytes: 96 + 44 + 44 = 184 cells of 5 bytes make the 920
// bytes used.
constexpr unsigned kPreviousDecadeCell = 96;
constexpr unsigned kCurrentDecadeCell = 140;
constexpr unsigned kDecadeCells = 44;
constexpr unsigned kPageAUsed = 920;
// Page B: previous and current month (31 days), previous and current year.
constexpr unsigned kPreviousMonth = 0;
// Page B positions are byte offsets, because it mixes two cell sizes: 31 StatCell of 13 bytes take
// 403, 12 ValueCell of 5 bytes take 60.
constexpr unsigned kCurrentMonth = 403;
constexpr unsigned kPreviousYear = 806;
constexpr unsigned kCurrentYear = 866;
constexpr unsigned kMonthCells = 31;
constexpr unsigned kYearCells = 12;
constexpr unsigned kPageBUsed = 926;

// Report layout.
constexpr unsigned kReportShifts = 120;
// Byte offset behind 24 hour cells (120 bytes) and 4 shift cells (20 bytes).
constexpr unsigned kReportDay = 140;
constexpr unsigned kReportDecades = 403;
// Byte offset behind 31 day cells (403 bytes) and 3 decade cells (39 bytes).
constexpr unsigned kReportMonth = 442;
constexpr unsigned kReportQuarters = 60;
constexpr unsigned kReportYear = 80;

// Lies outside the range of minutes and seconds, so the first tick sees both as changed.
constexpr uint8_t kNotYet = 0xFF;
uint8_t g_lastMinute = kNotYet;
uint8_t g_lastSecond = kNotYet;

// The update's page buffer; reports read into buffers of their own.
uint8_t g_accountingPageBuffer[kFlashPageBufferSize];

const StateReset kStateReset([] {
    ResetAccountingArchive();
    Renew(g_accountingPageBuffer);
});

// The index counts cells of type Cell from the start of the area. The copy goes through memcpy
// because areas begin at odd byte offsets such as 403, where a cast pointer would be misaligned.
template <class Cell>
Cell LoadCell(const uint8_t* area, unsigned index) {
    Cell c;
    std::memcpy(&c, area + index * sizeof(Cell), sizeof c);
    return c;
}

template <class Cell>
void StoreCell(uint8_t* area, unsigned index, const Cell& c) {
    std::memcpy(area + index * sizeof(Cell), &c, sizeof c);
}

// All bytes 0xFF, the same as erased flash, so a cell that was cleared and one that was never
// written both read as empty (quality 0xFF).
template <class Cell>
Cell EmptyCell() {
    Cell c;
    std::memset(&c, 0xFF, sizeof c);
    return c;
}

// Cells first to last (inclusive) of an area folded into one.
template <class Cell>
CellAccumulator Fold(const uint8_t* area, uint8_t mode, int first, int last) {
    CellAccumulator fold(mode);
    // A range with first above last adds nothing and yields an empty cell; the reports rely on
    // this for quarters and decades that have not begun.
    for (int i = first; i <= last; ++i) fold.Add(LoadCell<Cell>(area, static_cast<unsigned>(i)));
    return fold;
}

// Result of FindArchived: the object is borrowed from the input tables, mode is nonzero, and slot
// indexes g_accountingState.
struct Archived {
    CAnalogInput* object = nullptr;
    uint8_t mode = 0;
    int slot = -1;
};

// An archived channel: groups 0-15, an object of analog kind and a record
// with an archive mode.
bool FindArchived(CChannelRef ref, Archived& out) {
    if (!ref.IsValid() || ref.GetGroup() > kCalculatedGroup) return false;
    CAbstractInput* object = GetInputObject(ref);
    const ChannelConfig* config = GetAnalogConfig(ref);
    const int slot = GetAccountingSlot(ref);
    if (!object || !config || slot < 0 || !object->IsAnalog(ref)) return false;
    CAnalogInput* analog = object->AsAnalog();
    const uint8_t mode = config->GetArchiveMode();
    if (!analog || mode == 0) return false;
    out = {analog, mode, slot};
    return true;
}

// Every channel of groups 0-15 whose object may be of analog kind (the
// discrete groups' tables hold two-state objects only).
template <class F>
void ForEachAnalogSlot(F&& f) {
    for (int flat = 0; flat < kFlatFirstExternal; ++flat) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(flat);
        if (ref.IsDiscrete()) continue;
        if (CAbstractInput* object = GetInputObject(ref)) f(ref, *object);
    }
}

template <class F>
void ForEachArchived(F&& f) {
    ForEachAnalogSlot([&](CChannelRef ref, CAbstractInput&) {
        Archived a;
        if (FindArchived(ref, a)) f(ref, a);
    });
}

// A key whose fields index the pages' areas.
bool IsUsableKey(const AccountingKey& k) {
    // Days count from 0, so the 31st is day 30 in decade 2 and day 10 of that decade: the third
    // decade needs 11 days. The shift test keeps the shift's first hour from lying after the key's
    // hour, which would make the shift fold empty.
    return k.day <= 30 && k.month <= 11 && k.decade <= 2 && k.hour <= 23 && k.shift <= 3 &&
           k.GetDayInDecade() >= 0 && k.GetDayInDecade() <= 10 && k.shift * k.GetShiftHours() <= k.hour;
}

// Hour value divisor of the summed modes.
double Divisor(uint8_t mode) { return mode == 2 ? 1.0 : mode == 3 ? 60.0 : 3600.0; }

// Turns the running statistics into one hour cell. The extremes are filled in even when the hour
// has no samples.
StatCell StatisticsCell(const ChannelStatistics& s, uint8_t mode, bool endOfHour) {
    StatCell cell = EmptyCell<StatCell>();
    cell.minimum = s.minimum;
    cell.maximum = s.maximum;
    // The count runs one ahead of the hour's samples: the first sample of a day moves it from 0 to
    // 2, and closing an hour leaves it at 1. Below 2 there is nothing to average, and value and
    // quality stay empty.
    if (s.count < 2) return cell;
    const double n = static_cast<double>(s.count) - 1.0;
    double expected = 3600.0;
    if (!endOfHour) {
        // In the first second of an hour nothing has elapsed yet: count it
        // as one second rather than divide by zero.
        expected = g_lastAccountingKey.minute * 60.0 + g_now.GetSecond();
        // The key's minute already includes the report offset, so it counts from the start of the
        // accounting hour; the offset moves in steps of ten minutes and leaves the seconds alone.
        if (expected < 1.0) expected = 1.0;
    }
    // Share of the expected seconds that were sampled: 1800 samples in a full hour give 50. The
    // cap covers hours that collected more samples than seconds.
    cell.quality = static_cast<uint8_t>(std::min(100.0, std::round(100.0 * n / expected)));
    if (mode == 1) {
        cell.value = NarrowToFloat(s.sum / n);
    } else {
        double sum = s.sum;
        // Extrapolation fills the gaps of a closed hour: a sum of 900 from 1800 samples becomes
        // 1800. With more samples than seconds the sum is scaled down even without that option, so
        // an hour does not count for more than an hour.
        if (endOfHour && (g_commonConfig.IsHourlySumExtrapolated() || n > expected)) sum = sum * expected / n;
        // For a sum of 432000, mode 2 stores 432000, mode 3 stores 7200 and the higher modes store
        // 120.
        cell.value = NarrowToFloat(sum / Divisor(mode));
    }
    return cell;
}

// Area pair rolls (decades, months, years): where key stands against last.
struct UnitRelation {
    // At most one of these holds; when none does, the periods are not adjacent and neither area
    // can be kept.
    bool next;      // key's unit right after last's
    bool same;
    bool previous;  // last's unit right after key's
};

// Rolls an area pair; position is key's cell in the current area. Returns
// whether anything changed.
bool RollAreas(uint8_t* previous, uint8_t* current, unsigned bytes, unsigned position, unsigned cellSize,
               const UnitRelation& r, bool keyBeforeLast) {
    // One step forward: the current area becomes the previous one and starts empty.
    if (r.next) {
        std::memcpy(previous, current, bytes);
        std::memset(current, 0xFF, bytes);
        return true;
    }
    // Going forward within the same unit changes nothing; a jump over at least one whole unit
    // leaves no data that belongs in either area.
    if (!keyBeforeLast) {
        if (r.same) return false;
        std::memset(previous, 0xFF, bytes);
        std::memset(current, 0xFF, bytes);
        return true;
    }
    // The clock went back.
    if (r.previous) {
        // Back by one unit: what was previous is current again, and nothing is known of the unit
        // before it.
        std::memcpy(current, previous, bytes);
        std::memset(previous, 0xFF, bytes);
    } else if (!r.same) {
        std::memset(previous, 0xFF, bytes);
        std::memset(current, 0xFF, bytes);
        return true;
    }
    // Cells from the key's position on will be recorded again, so they are emptied. In the decade
    // area, day 3 with shift 2 is position 14, and bytes 70 to 219 are cleared.
    const unsigned from = std::min(bytes, position * cellSize);
    std::memset(current + from, 0xFF, bytes - from);
    return true;
}

UnitRelation DecadeRelation(const AccountingKey& key, const AccountingKey& last) {
    return {key.IsNextDecade(last), key.IsSameDecade(last), last.IsNextDecade(key)};
}
UnitRelation MonthRelation(const AccountingKey& key, const AccountingKey& last) {
    return {key.IsNextMonth(last), key.IsSameMonth(last), last.IsNextMonth(key)};
}
UnitRelation YearRelation(const AccountingKey& key, const AccountingKey& last) {
    return {key.year == last.year + 1, key.year == last.year, last.year == key.year + 1};
}

// The hour table follows the days from last to key. Returns whether it changed.
bool RollHourTable(uint8_t* hours, const AccountingKey& key, const AccountingKey& last) {
    // Row 0 of the table is the current day, row 3 the day three days back.
    constexpr unsigned kDayBytes = 24 * sizeof(ValueCell);
    const int d = last.DaysTo(key);
    if (!key.IsBefore(last)) {
        if (d <= 0) return false;
        if (d >= 4) {
            std::memset(hours, 0xFF, kHourCells * sizeof(ValueCell));
            return true;
        }
        // For one day forward, rows 0-2 move to 1-3 and row 0 is cleared. The ranges overlap,
        // hence memmove.
        std::memmove(hours + d * kDayBytes, hours, (4 - d) * kDayBytes);
        std::memset(hours, 0xFF, d * kDayBytes);
        return true;
    }
    if (d <= -4) {
        std::memset(hours, 0xFF, kHourCells * sizeof(ValueCell));
        return true;
    }
    const int back = -d;
    // For one day back, rows 1-3 move to 0-2 and row 3 is cleared. Within the same day back is 0
    // and both calls leave the rows alone.
    std::memmove(hours, hours + back * kDayBytes, (4 - back) * kDayBytes);
    std::memset(hours + (4 - back) * kDayBytes, 0xFF, back * kDayBytes);
    // The hours from the new time on will be recorded a second time, so their old values must not
    // remain.
    std::memset(hours + key.hour * sizeof(ValueCell), 0xFF, (24 - key.hour) * sizeof(ValueCell));
    return true;
}

// Reads a page into the update's buffer, and writes it back (erased first
// when marked), under the flash's lock.
bool ReadUpdatePage(uint16_t page) {
    g_dataFlash->Lock();
    const bool ok = g_dataFlash->ReadPage(page, g_accountingPageBuffer);
    FeedWatchdog();
    g_dataFlash->Unlock();
    return ok;
}

void WriteUpdatePage(uint16_t page, bool marked) {
    g_dataFlash->Lock();
    // Programming flash can only turn 1 bits into 0, so putting 0xFF back over used cells needs
    // the erase first.
    if (marked) g_dataFlash->ErasePage(page);
    g_dataFlash->WritePage(0, page, g_accountingPageBuffer);
    FeedWatchdog();
    g_dataFlash->Unlock();
}

// The archive needs pages of the size it lays out; any other flash is off.
bool HasUsableFlash() {
    // A missing flash counts as size 0 and fails the range test below.
    const uint32_t size = g_dataFlash ? g_dataFlash->GetPageSize() : 0;
    return size >= kPageBUsed && size <= kFlashPageBufferSize;
}

// Closes the hour that last names for one channel, with the shift, day and month that end with it,
// then moves the areas on to key. Each period is stored before its area rolls, because it belongs
// to last.
void UpdateChannel(CChannelRef ref, const Archived& a, const AccountingKey& key, const AccountingKey& last,
                   bool usable) {
    const uint16_t pageA = GetAccountingPage(ref);
    const bool haveA = usable && ReadUpdatePage(pageA);

    const bool newDay = !key.IsSameDay(last);
    StatCell dayCell;
    // Taken before the check of the page, so the next hour starts with fresh statistics even when
    // this one cannot be stored.
    TakeStatistics(ref, dayCell, true, newDay);
    if (!haveA) return;

    uint8_t* page = g_accountingPageBuffer;
    StoreCell(page, last.hour, ValueCell{dayCell.value, dayCell.quality});
    bool marked = false;
    if (!key.IsSameShift(last)) {
        const int hours = last.GetShiftHours();
        // Folds the hours from the shift's start to the last recorded one: shift 1 of 8 hours
        // covers hours 8 to 15. Hours without data lower the quality.
        const ValueCell shift = Fold<ValueCell>(page, a.mode, last.shift * hours, last.hour).GetValueCell();
        // Four cells a day: day 3 of the decade with shift 2 goes to cell 140 + 12 + 2 = 154.
        StoreCell(page, kCurrentDecadeCell + 4 * last.GetDayInDecade() + last.shift, shift);
        const unsigned position = 4 * key.GetDayInDecade() + key.shift;
        marked |= RollAreas(page + kPreviousDecadeCell * sizeof(ValueCell), page + kCurrentDecadeCell * sizeof(ValueCell),
                            kDecadeCells * sizeof(ValueCell), position, sizeof(ValueCell),
                            DecadeRelation(key, last), key.IsBefore(last));
    }
    if (newDay) {
        // Must come before RollHourTable, while row 0 still holds the day being closed.
        const ValueCell day = Fold<ValueCell>(page, a.mode, 0, last.hour).GetValueCell();
        // Only value and quality are replaced; the extremes from the statistics already span the
        // whole day, since the hourly reset keeps them.
        dayCell.value = day.value;
        dayCell.quality = day.quality;
    }
    marked |= RollHourTable(page, key, last);
    // Page A has to be written out here, because page B is read into the same buffer.
    WriteUpdatePage(pageA, marked);

    if (!newDay) return;
    const uint16_t pageB = static_cast<uint16_t>(pageA + 1);
    if (!ReadUpdatePage(pageB)) return;
    marked = false;
    StoreCell(page + kCurrentMonth, last.day, dayCell);
    const bool before = key.IsBefore(last);
    if (!key.IsSameMonth(last)) {
        // The day just stored is part of this fold, and the month area has not rolled yet.
        const ValueCell month = Fold<StatCell>(page + kCurrentMonth, a.mode, 0, last.day).GetValueCell();
        StoreCell(page + kCurrentYear, last.month, month);
        marked |= RollAreas(page + kPreviousYear, page + kCurrentYear, kYearCells * sizeof(ValueCell), key.month,
                            sizeof(ValueCell), YearRelation(key, last), before);
    }
    // Runs on each change of day, not just of month: a clock set back within the month must clear
    // the days from key.day on.
    marked |= RollAreas(page + kPreviousMonth, page + kCurrentMonth, kMonthCells * sizeof(StatCell), key.day,
                        sizeof(StatCell), MonthRelation(key, last), before);
    WriteUpdatePage(pageB, marked);
}

}  // namespace

// ---------------------------------------------------------------------------
// Keys

AccountingKey AccountingKey::FromDateTime(const CDateTime& dateTime) {
    CDateTime t = dateTime;
    const int offset = g_commonConfig.GetReportOffset();
    // An offset of 72 means no shift, and each step is ten minutes. With 120, 48 * 600 s = 8 hours
    // are subtracted, so the accounting day begins at 08:00.
    if (offset > 71) t.SubtractSeconds(static_cast<uint32_t>(offset - 72) * 600u);
    else t.AddSeconds(static_cast<uint32_t>(72 - offset) * 600u);

    // Gives 4, 3 or 2 shifts a day; the mask keeps the index inside the table.
    static constexpr int kShiftHours[4] = {6, 8, 12, 12};
    const int hours = kShiftHours[g_commonConfig.GetShiftMode() & 3];
    AccountingKey k;
    k.shift = static_cast<uint8_t>(t.GetHour() / hours);
    // Counted from 0. A day of 0 wraps to 255, which IsUsableKey rejects.
    k.day = static_cast<uint8_t>(t.GetDay() - 1);
    k.decade = static_cast<uint8_t>(t.GetDecade());
    k.month = t.GetMonth();
    k.quarter = static_cast<uint8_t>(t.GetMonth() / 3);
    k.year = static_cast<int16_t>(std::clamp<int32_t>(t.GetYear(), INT16_MIN, INT16_MAX));
    k.hour = t.GetHour();
    k.minute = t.GetMinute();
    // Travels with the key, so a shift is closed with the length it was begun with even if the
    // setting changes meanwhile.
    k.shiftSeconds = hours * 3600;
    return k;
}

// Compares down to the minute; two keys in the same minute are not before each other.
bool AccountingKey::IsBefore(const AccountingKey& o) const {
    if (year != o.year) return year < o.year;
    if (month != o.month) return month < o.month;
    if (day != o.day) return day < o.day;
    if (hour != o.hour) return hour < o.hour;
    return minute < o.minute;
}

bool AccountingKey::IsSameMonth(const AccountingKey& o) const { return year == o.year && month == o.month; }
bool AccountingKey::IsSameDay(const AccountingKey& o) const { return IsSameMonth(o) && day == o.day; }
bool AccountingKey::IsSameDecade(const AccountingKey& o) const { return IsSameMonth(o) && decade == o.decade; }
bool AccountingKey::IsSameHour(const AccountingKey& o) const { return IsSameDay(o) && hour == o.hour; }
bool AccountingKey::IsSameShift(const AccountingKey& o) const { return IsSameDay(o) && shift == o.shift; }

bool AccountingKey::IsNextMonth(const AccountingKey& o) const {
    // Counting months through the years handles the turn of the year: December 2025 is 24300 + 11
    // = 24311, January 2026 is 24312.
    return year * 12 + month == o.year * 12 + o.month + 1;
}

// The third decade of a month is followed by the first one of the next month.
bool AccountingKey::IsNextDecade(const AccountingKey& o) const {
    return (IsSameMonth(o) && decade == o.decade + 1) || (IsNextMonth(o) && decade == 0 && o.decade == 2);
}

int AccountingKey::GetDayInDecade() const { return day - 10 * decade; }

// Positive when o is the later day. Both dates are taken at midnight, so the hours do not matter,
// and the limit of 4 is enough for a table of four days.
int AccountingKey::DaysTo(const AccountingKey& o) const {
    if (IsSameDay(o)) return 0;
    CDateTime from, to;
    from.Set(year, month, day + 1, 0, 0, 0, 0, true);
    to.Set(o.year, o.month, o.day + 1, 0, 0, 0, 0, true);
    const int64_t days = to.SecondsSince(from) / 86400;
    return static_cast<int>(std::clamp<int64_t>(days, -4, 4));
}

int GetAccountingSlot(CChannelRef ref) {
    if (!ref.IsValid()) return -1;
    if (ref.IsCalculated()) return 64 + static_cast<int>(ref.GetNumber());
    // Only channels 0-7 of the analog groups have an analog record.
    if (ref.IsAnalog() && ref.GetNumber() < 8) return static_cast<int>(ref.GetArchiveIndex());
    return -1;
}

uint16_t GetAccountingPage(CChannelRef ref) {
    const int slot = GetAccountingSlot(ref);
    // Each slot owns two consecutive pages: slot 5 has pages 10 and 11 after the first. 0xFFFF
    // stands for a channel without an archive record.
    return slot < 0 ? 0xFFFF : static_cast<uint16_t>(kAccountingFirstPage + 2 * slot);
}

// ---------------------------------------------------------------------------
// Folding

void CellAccumulator::AddValue(float value, uint8_t quality) {
    // Empty cells are counted too, so they lower the quality: four full hours out of eight give
    // 50.
    ++m_count;
    if (quality == 0xFF) return;
    m_seen = true;
    m_qualitySum += quality;
    // Averages are weighted by quality: 10 at quality 100 and 20 at quality 50 give 2000 / 150 =
    // 13.3. The other modes simply add up.
    m_valueSum += m_mode == 1 ? static_cast<double>(quality) * value : value;
}

void CellAccumulator::Add(const ValueCell& cell) { AddValue(cell.value, cell.quality); }

void CellAccumulator::Add(const StatCell& cell) {
    AddValue(cell.value, cell.quality);
    if (cell.IsEmpty()) return;
    if (!m_haveRange) {
        m_minimum = cell.minimum;
        m_maximum = cell.maximum;
        m_haveRange = true;
    } else {
        m_minimum = std::min(m_minimum, cell.minimum);
        m_maximum = std::max(m_maximum, cell.maximum);
    }
}

ValueCell CellAccumulator::GetValueCell() const {
    const StatCell s = GetStatCell();
    return {s.value, s.quality};
}

StatCell CellAccumulator::GetStatCell() const {
    StatCell c = EmptyCell<StatCell>();
    if (!m_seen) return c;
    c.quality = static_cast<uint8_t>(std::lround(m_qualitySum / m_count));
    if (m_mode == 1) c.value = m_qualitySum == 0.0 ? 0.0f : NarrowToFloat(m_valueSum / m_qualitySum);
    else c.value = NarrowToFloat(m_valueSum);
    // Only StatCell inputs supply a range; after folding ValueCell inputs the caller has to set
    // the extremes itself or ignore them.
    c.minimum = m_minimum;
    c.maximum = m_maximum;
    return c;
}

// ---------------------------------------------------------------------------
// Statistics

void CAbstractInput::SampleSecond(CChannelRef ref) {
    CAnalogInput* analog = AsAnalog();
    if (!analog) return;
    ChannelStatistics& s = analog->Statistics();
    const ChannelConfig* config = GetAnalogConfig(ref);
    if (!config || config->GetArchiveMode() == 0) {
        // Starts the count afresh, so the first sample after archiving is switched on sets new
        // extremes.
        s.count = 0;
        return;
    }
    // A channel that is off or faulty gives no sample; the missing second shows up as lower
    // quality.
    if (IsOff() || HasFault()) return;
    analog->AddToSum();
    const float v = NarrowToFloat(analog->GetValue(ref));
    // The first sample of a day sets the extremes and counts as one.
    if (s.count == 0) {
        s.minimum = s.maximum = v;
        s.count = 1;
    } else {
        s.minimum = std::min(s.minimum, v);
        s.maximum = std::max(s.maximum, v);
    }
    // Stops at the maximum, since wrapping to 0 would look like the start of a day and reset the
    // extremes.
    if (s.count < UINT32_MAX) ++s.count;
}

// Reads the statistics into cell and, at the end of an hour, restarts them. With endOfHour false
// they stay untouched, as the reports need.
bool TakeStatistics(CChannelRef ref, StatCell& cell, bool endOfHour, bool newDay) {
    Archived a;
    if (!FindArchived(ref, a)) {
        cell = EmptyCell<StatCell>();
        return false;
    }
    ChannelStatistics& s = a.object->Statistics();
    cell = StatisticsCell(s, a.mode, endOfHour);
    if (endOfHour) {
        s.sum = 0.0f;
        // A count of 1 lets the extremes run on into the next hour of the day; 0 makes the next
        // sample set them anew.
        s.count = newDay ? 0 : 1;
    }
    return true;
}

void SaveAccountingState() {
    ForEachArchived([](CChannelRef, const Archived& a) { g_accountingState[a.slot] = a.object->Statistics(); });
}

void LoadAccountingState() {
    ForEachArchived([](CChannelRef, const Archived& a) { a.object->Statistics() = g_accountingState[a.slot]; });
}

int CountAccountingChannels() {
    int n = 0;
    ForEachArchived([&](CChannelRef, const Archived& a) {
        if (!a.object->IsOff()) ++n;
    });
    return n;
}

// ---------------------------------------------------------------------------
// Update

void AccountingArchiveTick() {
    if (g_now.GetMinute() != g_lastMinute) {
        g_lastMinute = g_now.GetMinute();
        // Runs before the sampling below, so the first second of a new hour is not counted in the
        // old one.
        UpdateAccountingArchive();
        NotifyReportView();
    }
    const uint8_t second = g_now.GetSecond();
    if (second == g_lastSecond) return;
    // One second of statistics a pass: seconds a slow pass missed are taken
    // up one per pass.
    if (g_lastSecond <= 60) {
        ++g_lastSecond;
        if (g_lastSecond > 59) g_lastSecond = 0;
    } else {
        // On the first tick there is no earlier second to catch up from, so the current one is
        // adopted.
        g_lastSecond = second;
    }
    ForEachAnalogSlot([](CChannelRef ref, CAbstractInput& object) {
        if (object.IsAnalog(ref)) object.SampleSecond(ref);
    });
}

void UpdateAccountingArchive() {
    const AccountingKey key = AccountingKey::FromDateTime(g_now);
    // A clock that was never set (day 0) names no period.
    if (!IsUsableKey(key)) return;
    const AccountingKey last = g_lastAccountingKey;
    if (!key.IsSameHour(last)) {
        const bool usable = HasUsableFlash();
        ForEachArchived([&](CChannelRef ref, const Archived& a) { UpdateChannel(ref, a, key, last, usable); });
    }
    // Stored within the same hour as well, because the running hour's quality is computed from
    // this key's minute.
    g_lastAccountingKey = key;
    SaveAccountingState();
}

// ---------------------------------------------------------------------------
// Reports

void ReadAccountingReport(CChannelRef ref, uint8_t* buffer, const AccountingKey& key, int kind) {
    if (!buffer) return;
    // Whatever is not filled in below stays empty, including on each early return.
    std::memset(buffer, 0xFF, kAccountingReportSize);
    // The update runs inside a scan pass, which holds this lock throughout:
    // the report never sees half-written pages or statistics.
    ControllerLockGuard lock;
    const AccountingKey last = g_lastAccountingKey;
    // Refuses a period that has not begun, but accepts a later minute or hour of the running
    // shift.
    if (last.IsBefore(key) && !key.IsSameShift(last)) return;
    if (kind < 0 || kind > 2 || !IsUsableKey(key) || !IsUsableKey(last)) return;
    Archived a;
    if (!FindArchived(ref, a) || !HasUsableFlash()) return;
    const uint16_t page = GetAccountingPage(ref);
    uint8_t pageA[kPageAUsed];
    if (!g_dataFlash->ReadBytes(page, 0, pageA, kPageAUsed)) return;

    // The running hour, shift and day, as the update would close them now.
    StatCell running;
    TakeStatistics(ref, running, false, false);
    // From here the local copy goes through the same steps as an update: hour, then day and shift,
    // later month and year. Nothing is written back to flash.
    StoreCell(pageA, last.hour, ValueCell{running.value, running.quality});
    StatCell day = Fold<ValueCell>(pageA, a.mode, 0, last.hour).GetStatCell();
    // Hour cells carry no extremes, so the day takes them from the running statistics.
    day.minimum = running.minimum;
    day.maximum = running.maximum;
    const int hours = last.GetShiftHours();
    StoreCell(pageA, kCurrentDecadeCell + 4 * last.GetDayInDecade() + last.shift,
              Fold<ValueCell>(pageA, a.mode, last.shift * hours, last.hour).GetValueCell());

    // Whole days from the requested day to the last update, which is also the row in the hour
    // table.
    const int age = key.DaysTo(last);
    if (kind == 0) {
        if (age >= 0 && age <= 3) std::memcpy(buffer, pageA + age * 24 * sizeof(ValueCell), 24 * sizeof(ValueCell));
        const uint8_t* decade = last.IsNextDecade(key)    ? pageA + kPreviousDecadeCell * sizeof(ValueCell)
                                : last.IsSameDecade(key) ? pageA + kCurrentDecadeCell * sizeof(ValueCell)
                                                         : nullptr;
        if (decade) std::memcpy(buffer + kReportShifts, decade + 4 * key.GetDayInDecade() * sizeof(ValueCell),
                                4 * sizeof(ValueCell));
        // Today's cell is already complete, so page B need not be read; earlier days come from its
        // month tables.
        if (age == 0) {
            StoreCell(buffer + kReportDay, 0, day);
            return;
        }
    }

    uint8_t pageB[kPageBUsed];
    if (!g_dataFlash->ReadBytes(static_cast<uint16_t>(page + 1), 0, pageB, kPageBUsed)) return;
    StoreCell(pageB + kCurrentMonth, last.day, day);
    const StatCell month = Fold<StatCell>(pageB + kCurrentMonth, a.mode, 0, last.day).GetStatCell();
    StoreCell(pageB + kCurrentYear, last.month, ValueCell{month.value, month.quality});

    const bool currentMonth = last.IsSameMonth(key);
    const uint8_t* days = last.IsNextMonth(key) ? pageB + kPreviousMonth : currentMonth ? pageB + kCurrentMonth : nullptr;
    if (kind == 0) {
        if (days) StoreCell(buffer + kReportDay, 0, LoadCell<StatCell>(days, key.day));
        return;
    }
    if (kind == 1 && days) {
        std::memcpy(buffer, days, kMonthCells * sizeof(StatCell));
        // The third decade ends with the month (or with today in this month).
        const int lastDay = currentMonth ? last.day : DaysInMonth(key.month, key.year) - 1;
        for (int i = 0; i < 3; ++i) {
            const int first = 10 * i;
            // Clipped to existing days, so absent ones do not lower the quality: the third decade
            // of a 28-day month folds cells 20 to 27. On the 12th of the running month its range
            // is 20 to 11 and the cell is empty.
            const int end = std::min(i == 2 ? 30 : first + 9, lastDay);
            StoreCell(buffer + kReportDecades, static_cast<unsigned>(i),
                      Fold<StatCell>(days, a.mode, first, end).GetStatCell());
        }
    }

    const uint8_t* year = key.year + 1 == last.year ? pageB + kPreviousYear
                          : key.year == last.year   ? pageB + kCurrentYear
                                                    : nullptr;
    if (!year) return;
    const bool currentYear = key.year == last.year;
    if (kind == 1) {
        if (currentMonth) {
            // The running month is folded from day cells and has extremes; a past month is kept in
            // the year table with value and quality only, so its extremes are set to 0.
            StoreCell(buffer + kReportMonth, 0, month);
        } else {
            const ValueCell m = LoadCell<ValueCell>(year, key.month);
            StoreCell(buffer + kReportMonth, 0, StatCell{m.value, 0.0f, 0.0f, m.quality});
        }
        return;
    }
    std::memcpy(buffer, year, kYearCells * sizeof(ValueCell));
    // Months still to come are left out of the folds: in May (month 4) the second quarter covers
    // cells 3 to 4 and the third is empty.
    const int lastMonth = currentYear ? last.month : 11;
    for (int q = 0; q < 4; ++q)
        StoreCell(buffer + kReportQuarters, static_cast<unsigned>(q),
                  Fold<ValueCell>(year, a.mode, 3 * q, std::min(3 * q + 2, lastMonth)).GetValueCell());
    StoreCell(buffer + kReportYear, 0, Fold<ValueCell>(year, a.mode, 0, lastMonth).GetValueCell());
}

// ---------------------------------------------------------------------------
// Clear, restore, reset

void ClearAccountingArchive() {
    // The settings screen clears from the display thread.
    ControllerLockGuard lock;
    BeginDisplayProgress(static_cast<int>(kAccountingPageCount));
    g_dataFlash->Lock();
    for (unsigned i = 0; i < kAccountingPageCount; ++i) {
        g_dataFlash->ErasePage(static_cast<uint16_t>(kAccountingFirstPage + i));
        StepDisplayProgress();
        FeedWatchdog();
    }
    g_dataFlash->Unlock();
    // Moves the key to the present, so the next update does not close an hour from before the
    // clearing.
    g_lastAccountingKey = AccountingKey::FromDateTime(g_now);
    ForEachAnalogSlot([](CChannelRef ref, CAbstractInput& object) {
        CAnalogInput* analog = object.IsAnalog(ref) ? object.AsAnalog() : nullptr;
        if (!analog) return;
        const float v = NarrowToFloat(analog->GetValue(ref));
        // No samples yet; the present value stands in for both extremes until the first sample
        // sets them.
        analog->Statistics() = {0.0f, v, v, 0};
        FeedWatchdog();
    });
    CEventJournal::LogEvent(kEventSystem, kSystemAccountingCleared, 0);
    SaveAccountingState();
    RequestDisplayRedraw();
}

void RestoreAccountingArchive(bool powerUp) {
    // Without a power-up the statistics in the inputs are left as they are.
    if (powerUp) LoadAccountingState();
}

void ResetAccountingArchive() {
    g_lastAccountingKey = AccountingKey{};
    for (ChannelStatistics& s : g_accountingState) s = ChannelStatistics{};
    g_lastMinute = kNotYet;
    g_lastSecond = kNotYet;
}
