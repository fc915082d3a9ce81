/*
 * Keeps a calendar date and time in separate fields and compares, moves and packs it. MoveSeconds
 * shifts by a count and leaves weekday and summer-time flag alone, while the single-unit steps
 * chain from second up to year and recompute both when the month or year changes. Months run 0-11,
 * so the weekday formula gets the month plus 1. With keep true the stored flag survives; with
 * false it is derived from the date and time.
 */
#include "core/date_time.h"

#include <limits>

#include "core/state_reset.h"

CDateTime g_now;

namespace {

const StateReset kStateReset([] { Renew(g_now); });

constexpr int32_t kLowestYearBack = 2000;

// Rounds toward minus infinity where plain division rounds toward zero: FloorDiv(-1, 4) is -1, not
// 0. DayNumber needs this to count leap days in negative years.
constexpr int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Year arithmetic saturates so that no step can overflow the field.
constexpr int32_t NextYear(int32_t y) { return y == std::numeric_limits<int32_t>::max() ? y : y + 1; }
constexpr int32_t PreviousYear(int32_t y) { return y == std::numeric_limits<int32_t>::min() ? y : y - 1; }

// One step of a field that runs 0..last, forward or back; true when it ran
// past an end and wrapped.
bool Roll(uint8_t& field, uint8_t last, bool forward) {
    if (forward) {
        if (field >= last) {
            field = 0;
            return true;
        }
        ++field;
        return false;
    }
    if (field == 0) {
        field = last;
        return true;
    }
    --field;
    return false;
}

}  // namespace

void CDateTime::Set(int year, int month, int day, int hour, int minute, int second, int hundredths, bool keep) {
    // The time goes in first because SetDate may derive the summer-time flag, which depends on the
    // hour.
    SetTime(hour, minute, second, hundredths);
    SetDate(day, month, year, keep);
}

void CDateTime::SetTime(int hour, int minute, int second, int hundredths) {
    m_hour = static_cast<uint8_t>(hour);
    m_minute = static_cast<uint8_t>(minute);
    m_second = static_cast<uint8_t>(second);
    m_hundredths = static_cast<uint8_t>(hundredths);
}

void CDateTime::SetDate(int day, int month, int year, bool keep) {
    m_day = static_cast<uint8_t>(day);
    m_month = static_cast<uint8_t>(month);
    m_year = year;
    RecomputeFlagAndWeekday(keep);
}

void CDateTime::RecomputeFlagAndWeekday(bool keep) {
    m_summerTime = IsSummerTime(keep) ? 1 : 0;
    m_weekday = static_cast<uint8_t>(DayOfWeek(m_day, m_month + 1, m_year));
}

int CDateTime::GetDecade() const {
    // Day 31 gives 30 / 10 = 3, which the cap below puts into the third decade, 2.
    const int decade = (static_cast<int>(m_day) - 1) / 10;
    return decade > 2 ? 2 : decade;
}

void CDateTime::CopyFrom(const CDateTime& other) {
    const uint8_t hundredths = m_hundredths;
    *this = other;
    m_hundredths = hundredths;
}

bool CDateTime::IsEarlierThan(const CDateTime& other) const {
    if (m_year != other.m_year) return m_year < other.m_year;
    if (m_month != other.m_month) return m_month < other.m_month;
    if (m_day != other.m_day) return m_day < other.m_day;
    if (m_hour != other.m_hour) return m_hour < other.m_hour;
    if (m_minute != other.m_minute) return m_minute < other.m_minute;
    return m_second < other.m_second;
}

bool CDateTime::IsLaterThan(const CDateTime& other) const {
    return other.IsEarlierThan(*this) && DiffersFrom(other);
}

bool CDateTime::DiffersFrom(const CDateTime& other) const {
    return m_year != other.m_year || m_month != other.m_month || m_day != other.m_day ||
           m_hour != other.m_hour || m_minute != other.m_minute || m_second != other.m_second ||
           m_hundredths != other.m_hundredths || m_weekday != other.m_weekday ||
           m_summerTime != other.m_summerTime;
}

// Days since 1 January of year 0 in the controller's calendar. Days beyond
// a month's end simply run on into the next month.
int64_t CDateTime::DayNumber() const {
    const int64_t y = m_year;
    // The second term counts the leap years before y, year 0 included: for 2024 it is 2027 / 4 =
    // 506.
    int64_t days = 365 * y + FloorDiv(y + 3, 4);
    for (int m = 0; m < m_month; ++m) days += DaysInMonth(m, m_year);
    return days + m_day - 1;
}

int64_t CDateTime::SecondsSince(const CDateTime& other) const {
    // An earlier time swaps the operands and negates, so the recursion goes one level deep. Times
    // equal to the second give 0.
    if (!IsLaterThan(other)) return IsEarlierThan(other) ? -other.SecondsSince(*this) : 0;
    // Same result as counting whole days one by one from other, without a
    // loop whose length depends on the distance.
    return (DayNumber() - other.DayNumber()) * 86400 + SecondOfDay() - other.SecondOfDay();
}

void CDateTime::AddSeconds(uint32_t n) { MoveSeconds(n, true); }

void CDateTime::SubtractSeconds(uint32_t n) { MoveSeconds(n, false); }

void CDateTime::MoveSeconds(uint32_t n, bool forward) {
    while (n > 0) {
        uint32_t step = 1;
        // 90061 seconds take four rounds: a day, an hour, a minute and a second.
        if (n >= 86400) step = 86400;
        else if (n >= 3600) step = 3600;
        else if (n >= 60) step = 60;
        n -= step;

        // The field of the step moves; each field that runs past its end
        // carries into the next larger one.
        bool carry = true;
        // carry starts true so that the step's own field moves. An hour step leaves minute and
        // second alone, and a day step skips all three rolls and goes straight to the date.
        if (step == 1) carry = Roll(m_second, 59, forward);
        if (carry && step <= 60) carry = Roll(m_minute, 59, forward);
        if (carry && step <= 3600) carry = Roll(m_hour, 23, forward);
        if (!carry) continue;
        if (forward) {
            if (++m_day > DaysInMonth(m_month, m_year)) {
                m_day = 1;
                if (++m_month >= 12) { m_month = 0; m_year = NextYear(m_year); }
            }
        } else if (m_day <= 1) {
            // The month moves first, since the new day is the last of the earlier month: 1 March
            // 2024 becomes 29 February.
            if (m_month == 0) { m_month = 11; m_year = PreviousYear(m_year); }
            else --m_month;
            m_day = static_cast<uint8_t>(DaysInMonth(m_month, m_year));
        } else {
            --m_day;
        }
    }
}

void CDateTime::StepSecondForward(bool carry, bool keep) {
    // Roll stands left of the && so that the second moves even without carry.
    if (Roll(m_second, 59, true) && carry) StepMinuteForward(true, keep);
}

void CDateTime::StepMinuteForward(bool carry, bool keep) {
    if (Roll(m_minute, 59, true) && carry) StepHourForward(true, keep);
}

void CDateTime::StepHourForward(bool carry, bool keep) {
    if (!Roll(m_hour, 23, true)) return;
    if (carry) StepDayForward(true, keep);
    else m_summerTime = IsSummerTime(keep) ? 1 : 0;
}

void CDateTime::StepDayForward(bool carry, bool keep) {
    if (m_day < DaysInMonth(m_month, m_year)) {
        ++m_day;
        m_weekday = static_cast<uint8_t>(m_weekday >= 6 ? 0 : m_weekday + 1);
        return;
    }
    // The day is reset before the month moves, so that the weekday is computed for the first of
    // the new month. Without carry 31 January returns to 1 January, which needs a new weekday too.
    m_day = 1;
    if (carry) StepMonthForward(true, keep);
    else RecomputeFlagAndWeekday(keep);
}

void CDateTime::StepMonthForward(bool carry, bool keep) {
    if (Roll(m_month, 11, true) && carry) m_year = NextYear(m_year);
    // The day is left as it is, even beyond the new month's end.
    RecomputeFlagAndWeekday(keep);
}

void CDateTime::StepYearForward(bool /*carry*/, bool keep) {
    m_year = NextYear(m_year);
    RecomputeFlagAndWeekday(keep);
}

void CDateTime::StepSecondBack(bool carry, bool keep) {
    if (Roll(m_second, 59, false) && carry) StepMinuteBack(true, keep);
}

void CDateTime::StepMinuteBack(bool carry, bool keep) {
    if (Roll(m_minute, 59, false) && carry) StepHourBack(true, keep);
}

void CDateTime::StepHourBack(bool carry, bool keep) {
    if (!Roll(m_hour, 23, false)) return;
    if (carry) StepDayBack(true, keep);
    else m_summerTime = IsSummerTime(keep) ? 1 : 0;
}

void CDateTime::StepDayBack(bool carry, bool keep) {
    if (m_day > 1) {
        --m_day;
        m_weekday = static_cast<uint8_t>(m_weekday == 0 ? 6 : m_weekday - 1);
        return;
    }
    if (carry) StepMonthBack(true, keep);
    // Read after the month step, so the length is that of the month arrived at. StepMonthBack
    // computed the weekday with the old day, hence the second computation below.
    m_day = static_cast<uint8_t>(DaysInMonth(m_month, m_year));
    RecomputeFlagAndWeekday(keep);
}

void CDateTime::StepMonthBack(bool carry, bool keep) {
    if (Roll(m_month, 11, false) && carry) StepYearBack(true, keep);
    RecomputeFlagAndWeekday(keep);
}

void CDateTime::StepYearBack(bool /*carry*/, bool keep) {
    // MoveSeconds is not bound by this floor.
    if (m_year > kLowestYearBack) --m_year;
    RecomputeFlagAndWeekday(keep);
}

void CDateTime::AlignToPeriod(int period, bool back) {
    if (period <= 1) return;
    // Reaches 00:00 within an hour of steps at the latest, and 0 is a
    // multiple of every period.
    while ((m_minute * 60 + m_second) % period != 0) {
        // With period 900, 10:07:30 lies 450 seconds into the hour and moves back to 10:00:00 or
        // forward to 10:15:00. keep is true so that the flag survives the steps.
        if (back) StepSecondBack(true, true);
        else StepSecondForward(true, true);
    }
}

bool CDateTime::IsSummerTime(bool keep) const {
    if (keep) return m_summerTime != 0;
    // Both comparisons are strict, so the bounds lie just outside the period: 02:00:00 is the
    // first summer second and 02:59:59 the last. Months 2 and 9 are March and October.
    CDateTime start;
    start.m_year = m_year;
    start.m_month = 2;
    start.m_day = static_cast<uint8_t>(DstStartDay(m_year));
    start.m_hour = 1;
    start.m_minute = 59;
    start.m_second = 59;
    CDateTime end;
    end.m_year = m_year;
    end.m_month = 9;
    end.m_day = static_cast<uint8_t>(DstEndDay(m_year));
    end.m_hour = 3;
    return start.IsEarlierThan(*this) && IsEarlierThan(end);
}

void CDateTime::ApplySummerTime(bool keep) {
    // Taken before the hour moves. Each call with keep false shifts the hour again, so repeated
    // calls add up.
    const bool summer = IsSummerTime(keep);
    m_summerTime = summer ? 1 : 0;
    if (keep) return;
    // The hour moves without carrying into the day.
    if (summer) m_hour = static_cast<uint8_t>(m_hour >= 23 ? 0 : m_hour + 1);
    else m_hour = static_cast<uint8_t>(m_hour == 0 ? 23 : m_hour - 1);
}

void CDateTime::Pack(PackedTime& out) const {
    // Five bits of year: a year beyond 2031 would come back as a wrong one,
    // so it is stamped as having no time instead.
    if (!IsValid() || m_year > 2031) {
        out = PackedTime::Unset();
        return;
    }
    const unsigned y = static_cast<unsigned>(m_year - 2000);
    const unsigned month = m_month & 0x0Fu;
    // The low two month bits go above the second, the high two above the minute. 15 November 2025
    // 13:45:30 has month 10 and y 25 and packs to 9E AD 2D 6F. A second up to 59 keeps the first
    // byte from being FF, so no such time looks unset.
    out.bytes[0] = static_cast<uint8_t>((m_second & 0x3Fu) | ((month & 0x3u) << 6));
    out.bytes[1] = static_cast<uint8_t>((m_minute & 0x3Fu) | ((month >> 2) << 6));
    out.bytes[2] = static_cast<uint8_t>((m_hour & 0x1Fu) | ((y & 0x7u) << 5));
    out.bytes[3] = static_cast<uint8_t>((m_day & 0x1Fu) | (((y >> 3) & 0x3u) << 5));
}

void CDateTime::Unpack(const PackedTime& packed, bool keep) {
    if (!packed.IsSet()) {
        // Year 0 makes IsValid false; the other fields keep their earlier values.
        m_year = 0;
        return;
    }
    const uint8_t* b = packed.bytes;
    m_second = static_cast<uint8_t>(b[0] & 0x3F);
    m_minute = static_cast<uint8_t>(b[1] & 0x3F);
    m_hour = static_cast<uint8_t>(b[2] & 0x1F);
    m_day = static_cast<uint8_t>(b[3] & 0x1F);
    m_month = static_cast<uint8_t>((b[0] >> 6) | ((b[1] >> 6) << 2));
    m_year = 2000 + ((b[2] >> 5) | (((b[3] >> 5) & 0x3) << 3));
    // Comes last because it reads the fields set above. Weekday and hundredths are not in the
    // stamp and stay as they were.
    m_summerTime = IsSummerTime(keep) ? 1 : 0;
}
