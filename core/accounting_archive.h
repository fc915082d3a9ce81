#pragma once
// The accounting archive: hour, shift, day, decade, month, quarter and year
// values of up to 88 archived channels (the analog inputs with an accounting
// mode and the evaluated channels), kept in two flash pages per channel.
// All its times are accounting times: the controller's time moved by the
// report offset of the general settings.
#include <cstdint>

#include "core/channel_ref.h"
#include "core/date_time.h"
#include "core/input_objects.h"

inline constexpr uint16_t kAccountingFirstPage = 504;
inline constexpr unsigned kAccountingPageCount = 176;
inline constexpr unsigned kAccountingSlotCount = 88;  // 64 analog records, 24 evaluated channels
inline constexpr unsigned kAccountingReportSize = 455;

#pragma pack(push, 1)
// Quality: per cent (0-100) of the seconds with a valid sample; 0xFF no data.
// A cell filled with 0xFF is empty.
struct ValueCell {
    float value;
    uint8_t quality;

    bool IsEmpty() const { return quality == 0xFF; }
};
static_assert(sizeof(ValueCell) == 5);

struct StatCell {
    float value;
    float minimum;
    float maximum;
    uint8_t quality;

    bool IsEmpty() const { return quality == 0xFF; }
};
static_assert(sizeof(StatCell) == 13);

// The accounting periods of an accounting time.
struct AccountingKey {
    uint8_t shift = 0;         // hour / shift length
    uint8_t day = 0;           // day of month - 1
    uint8_t decade = 0;        // 0-2
    uint8_t month = 0;         // 0-11
    uint8_t quarter = 0;       // month / 3
    int16_t year = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    int32_t shiftSeconds = 0;  // shift length

    // The controller's time moved by the report offset (byte 48 of the
    // general settings, 72 = none, steps of 10 minutes), split into periods
    // with the shift length of the general settings.
    static AccountingKey FromDateTime(const CDateTime& dateTime);

    // Earlier by year, month, day, hour and minute.
    bool IsBefore(const AccountingKey& other) const;
    bool IsSameMonth(const AccountingKey& other) const;
    bool IsSameDay(const AccountingKey& other) const;
    bool IsSameDecade(const AccountingKey& other) const;
    bool IsSameHour(const AccountingKey& other) const;
    bool IsSameShift(const AccountingKey& other) const;
    // This key's month, or decade, is the one right after other's.
    bool IsNextMonth(const AccountingKey& other) const;
    bool IsNextDecade(const AccountingKey& other) const;
    // Day within the decade, 0-10.
    int GetDayInDecade() const;
    // Days from this key's day to other's (positive when other is later),
    // 0 on the same day, 4 or -4 for any distance beyond three days.
    int DaysTo(const AccountingKey& other) const;
    // Shift length in hours.
    int GetShiftHours() const { return shiftSeconds / 3600; }
};
static_assert(sizeof(AccountingKey) == 13);
#pragma pack(pop)

// The key of the last update (all zero until the first).
extern AccountingKey g_lastAccountingKey;
// Saved statistics of every archived channel, by archive slot.
extern ChannelStatistics g_accountingState[kAccountingSlotCount];

// Archive slot of a channel: the archive index (0-63) of channels 0-7 of the
// analog groups, 64 + number for evaluated channels; -1 for any other.
int GetAccountingSlot(CChannelRef ref);
// The channel's first page (504 + 2 x slot); the second is the next page.
// 0xFFFF, a page no flash has, for a channel without a slot.
uint16_t GetAccountingPage(CChannelRef ref);

// Folds cells into one, by the channel's archive mode: mode 1 weighs the
// values by their quality, the other modes add them up. Empty cells count
// with quality 0.
class CellAccumulator {
public:
    explicit CellAccumulator(uint8_t mode) : m_mode(mode) {}
    void Add(const ValueCell& cell);
    void Add(const StatCell& cell);
    // Empty when no cell with data was added.
    ValueCell GetValueCell() const;
    StatCell GetStatCell() const;

private:
    void AddValue(float value, uint8_t quality);

    uint8_t m_mode;
    unsigned m_count = 0;
    bool m_seen = false;
    bool m_haveRange = false;
    double m_qualitySum = 0.0;
    double m_valueSum = 0.0;
    float m_minimum = 0.0f;
    float m_maximum = 0.0f;
};

// Once per scan pass: the update on every new minute, then one second of
// statistics of every analog channel.
void AccountingArchiveTick();
// Closes the hour (and the shift, day, month, year) that ended since the
// last update into the flash.
void UpdateAccountingArchive();
// The statistics of a channel as a cell: at the end of an hour (which resets
// them) or the running values of the hour so far. false (and an empty cell)
// for a channel that is not archived.
bool TakeStatistics(CChannelRef ref, StatCell& cell, bool endOfHour, bool newDay);
// Fills the 455-byte report of a channel for the period of key: kind 0 day,
// 1 month, 2 year; 0xFF where there is nothing. It may be called from any
// thread: it reads under the controller lock, into buffers of its own.
void ReadAccountingReport(CChannelRef ref, uint8_t* buffer, const AccountingKey& key, int kind);
// Empties every channel's pages and starts the statistics anew.
void ClearAccountingArchive();
// After a configuration apply; with powerUp the statistics are restored.
void RestoreAccountingArchive(bool powerUp);
void SaveAccountingState();
void LoadAccountingState();
// Channels of groups 0-15 in use, of analog kind and archived.
int CountAccountingChannels();
// Forgets the last update, the saved statistics and the remembered minute
// and second: the flash was renewed, so the first update starts the
// archive as at a program start.
void ResetAccountingArchive();
