#pragma once
// The controller's calendar date and time with its own calendar arithmetic.
// The calendar counts every year divisible by 4 as a leap year.
#include <array>
#include <cstdint>

// Days of month 0-11 of year; any month above 11 has 30.
constexpr int DaysInMonth(int month, int year) {
    if (month == 1) return (year % 4 == 0) ? 29 : 28;
    if (month == 3 || month == 5 || month == 8 || month == 10) return 30;
    if (month >= 0 && month <= 11) return 31;
    return 30;
}

// Weekday of a date with month 1-12: 0 Monday ... 6 Sunday.
constexpr int DayOfWeek(int day, int month, int year) {
    int64_t m = month + 1;
    int64_t y = year;
    if (month == 1 || month == 2) {
        m = month + 13;
        y = static_cast<int64_t>(year) - 1;
    }
    const int64_t v = m * 306 / 10 + day + y * 36525 / 100 - 621050;
    const int64_t r = v % 7;
    return static_cast<int>(r < 0 ? r + 7 : r);
}

// The last Sunday of a month of 31 days (month 1-12), by rule: any year.
constexpr int LastSundayByRule(int month, int year) { return 31 - (DayOfWeek(31, month, year) + 1) % 7; }

// Summer time begins on the last Sunday of March and ends on the last Sunday
// of October: the device's tables of those days for 2005-2104, found by
// walking back from the month's last day on this calendar (so 2100 counts
// as a leap year).
inline constexpr int kDstFirstYear = 2005;
inline constexpr int kDstLastYear = 2104;
inline constexpr unsigned kDstYearCount = kDstLastYear - kDstFirstYear + 1;

namespace date_time_detail {
constexpr std::array<uint8_t, kDstYearCount> LastSundays(int month) {
    std::array<uint8_t, kDstYearCount> days{};
    for (unsigned i = 0; i < kDstYearCount; ++i) {
        const int year = kDstFirstYear + static_cast<int>(i);
        int day = DaysInMonth(month - 1, year);
        while (DayOfWeek(day, month, year) != 6) --day;
        days[i] = static_cast<uint8_t>(day);
    }
    return days;
}
}  // namespace date_time_detail

inline constexpr std::array<uint8_t, kDstYearCount> kDstStartDay = date_time_detail::LastSundays(3);
inline constexpr std::array<uint8_t, kDstYearCount> kDstEndDay = date_time_detail::LastSundays(10);

// The switch days of a year: from the tables where they have the year, by
// the same rule for every other year the clock can hold.
constexpr int DstStartDay(int year) {
    return year >= kDstFirstYear && year <= kDstLastYear ? kDstStartDay[static_cast<unsigned>(year - kDstFirstYear)]
                                                         : LastSundayByRule(3, year);
}
constexpr int DstEndDay(int year) {
    return year >= kDstFirstYear && year <= kDstLastYear ? kDstEndDay[static_cast<unsigned>(year - kDstFirstYear)]
                                                         : LastSundayByRule(10, year);
}

#pragma pack(push, 1)
// The 4-byte time stamp of journal records and archive pages: second,
// minute, hour, day with month and year - 2000 split over the high bits.
struct PackedTime {
    uint8_t bytes[4];

    // FF FF FF FF (in fact the first three bytes) marks a missing time.
    constexpr bool IsSet() const { return !(bytes[0] == 0xFF && bytes[1] == 0xFF && bytes[2] == 0xFF); }
    static constexpr PackedTime Unset() { return PackedTime{{0xFF, 0xFF, 0xFF, 0xFF}}; }
};
#pragma pack(pop)
static_assert(sizeof(PackedTime) == 4);

class CDateTime {
public:
    constexpr CDateTime() = default;

    void Set(int year, int month, int day, int hour, int minute, int second, int hundredths, bool keep);
    void SetTime(int hour, int minute, int second, int hundredths);
    void SetDate(int day, int month, int year, bool keep);

    int32_t GetYear() const { return m_year; }
    uint8_t GetMonth() const { return m_month; }        // 0-11
    uint8_t GetDay() const { return m_day; }
    uint8_t GetHour() const { return m_hour; }
    uint8_t GetMinute() const { return m_minute; }
    uint8_t GetSecond() const { return m_second; }
    uint8_t GetHundredths() const { return m_hundredths; }
    uint8_t GetWeekday() const { return m_weekday; }    // 0 Monday ... 6 Sunday
    int32_t GetSummerTimeFlag() const { return m_summerTime; }
    void SetHundredths(int hundredths) { m_hundredths = static_cast<uint8_t>(hundredths); }

    // 0 for days 1-10, 1 for 11-20, 2 for 21-31.
    int GetDecade() const;

    // Every field but the hundredths.
    void CopyFrom(const CDateTime& other);

    bool IsValid() const { return m_year > 2002; }

    // Comparisons in whole seconds (hundredths are not compared).
    bool IsEarlierThan(const CDateTime& other) const;
    bool IsLaterThan(const CDateTime& other) const;
    bool IsNotLaterThan(const CDateTime& other) const { return !IsLaterThan(other); }
    // Any field, hundredths, weekday and flag included.
    bool DiffersFrom(const CDateTime& other) const;
    bool Equals(const CDateTime& other) const { return !DiffersFrom(other); }

    // minute x 120 + second x 2, plus 1 past the half second (hundredths
    // 51-99): 0-7199 within the hour.
    uint32_t GetHalfSecondOfHour() const {
        return m_minute * 120u + m_second * 2u + (m_hundredths > 50 ? 1u : 0u);
    }

    // Signed whole seconds from other to this.
    int64_t SecondsSince(const CDateTime& other) const;

    // Move by n seconds; weekday and summer-time flag stay as they are.
    void AddSeconds(uint32_t n);
    void SubtractSeconds(uint32_t n);

    // Single-unit steps. carry: an overflow moves the next larger unit;
    // keep: passed on to IsSummerTime when the flag is recomputed.
    void StepSecondForward(bool carry, bool keep);
    void StepMinuteForward(bool carry, bool keep);
    void StepHourForward(bool carry, bool keep);
    void StepDayForward(bool carry, bool keep);
    void StepMonthForward(bool carry, bool keep);
    void StepYearForward(bool carry, bool keep);
    void StepSecondBack(bool carry, bool keep);
    void StepMinuteBack(bool carry, bool keep);
    void StepHourBack(bool carry, bool keep);
    void StepDayBack(bool carry, bool keep);
    void StepMonthBack(bool carry, bool keep);
    void StepYearBack(bool carry, bool keep);

    // Steps second by second until minute x 60 + second is a multiple of
    // period (nothing for periods of 1 or less).
    void AlignToPeriod(int period, bool back);

    // keep: the stored flag; otherwise whether the date-time lies between
    // 02:00:00 on the last Sunday of March and 02:59:59 on the last Sunday of
    // October.
    bool IsSummerTime(bool keep) const;
    void ApplySummerTime(bool keep);

    // Years 2003-2031 pack; anything else gives the unset stamp.
    void Pack(PackedTime& out) const;
    PackedTime Pack() const { PackedTime p{}; Pack(p); return p; }
    void Unpack(const PackedTime& packed, bool keep);

private:
    void RecomputeFlagAndWeekday(bool keep);
    // n seconds forward or back in the largest steps that fit (a day, an
    // hour, a minute, a second); the weekday and summer-time flag stay.
    void MoveSeconds(uint32_t n, bool forward);
    int64_t DayNumber() const;
    int32_t SecondOfDay() const { return m_hour * 3600 + m_minute * 60 + m_second; }

    int32_t m_year = 0;
    uint8_t m_month = 0;
    uint8_t m_day = 0;
    uint8_t m_hour = 0;
    uint8_t m_minute = 0;
    uint8_t m_second = 0;
    uint8_t m_hundredths = 0;
    uint8_t m_weekday = 0;
    int32_t m_summerTime = 0;
};

// The current time, set from the PC's clock on every scan pass.
extern CDateTime g_now;
