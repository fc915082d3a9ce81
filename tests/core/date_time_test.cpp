/*
 * Pins calendar arithmetic with hand-worked dates: weekdays, ordering, single steps, adding
 * seconds, summer time and a four-byte packed form. Values are built through Make, which turns a
 * readable month 1-12 into the stored 0-11, and mostly checked through ExpectFields, which applies
 * the same shift. Weekday, hundredths and the summer flag are stored beside the date and some
 * operations leave them as they were, so they are checked separately. The tests share no state and
 * can run in any order.
 */
#include "core/date_time.h"

#include <gtest/gtest.h>

namespace {

// month 1-12 here, for readability; the class counts 0-11.
CDateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int hundredths = 0) {
    CDateTime t;
    // The final false makes Set work out the summer flag from the date; true would leave the flag
    // the object already had, which is 0 in a new one.
    t.Set(year, month - 1, day, hour, minute, second, hundredths, false);
    return t;
}

// Compares neither hundredths, weekday nor summer flag. A failure is reported at a line in this
// helper, so the values in the message have to identify the calling test's step.
void ExpectFields(const CDateTime& t, int year, int month, int day, int hour, int minute, int second) {
    EXPECT_EQ(t.GetYear(), year);
    EXPECT_EQ(t.GetMonth(), month - 1);
    EXPECT_EQ(t.GetDay(), day);
    EXPECT_EQ(t.GetHour(), hour);
    EXPECT_EQ(t.GetMinute(), minute);
    EXPECT_EQ(t.GetSecond(), second);
}

TEST(DateTimeTest, CalendarFunctions) {
    // DayOfWeek takes day, month 1-12, year and counts from Monday as 0, so Thursday 17 December
    // 2026 gives 3. DaysInMonth below takes the month as 0-11, so 1 means February there.
    EXPECT_EQ(DayOfWeek(17, 12, 2026), 3);
    EXPECT_EQ(DayOfWeek(1, 1, 2024), 0);
    EXPECT_EQ(DayOfWeek(29, 2, 2024), 3);
    EXPECT_EQ(DaysInMonth(1, 2100), 29);  // every fourth year is a leap year
    EXPECT_EQ(DaysInMonth(1, 2026), 28);
    EXPECT_EQ(DaysInMonth(3, 2026), 30);
    EXPECT_EQ(DaysInMonth(11, 2026), 31);
    // Months outside 0-11 yield 30 instead of failing.
    EXPECT_EQ(DaysInMonth(12, 2026), 30);
    EXPECT_EQ(DaysInMonth(255, 2026), 30);
    // Far from today the weekday still comes out in 0-6.
    EXPECT_GE(DayOfWeek(1, 1, -5000), 0);
    // The lower bound matters as much as this one, because the C++ remainder of a negative number
    // can be negative.
    EXPECT_LE(DayOfWeek(1, 1, -5000), 6);
}

TEST(DateTimeTest, DefaultIsZeroAndNotValid) {
    const CDateTime t;
    EXPECT_EQ(t.GetYear(), 0);
    EXPECT_FALSE(t.IsValid());
    // Validity starts exactly at 1 January 2003; the last day of 2002 is still refused.
    EXPECT_FALSE(Make(2002, 12, 31).IsValid());
    EXPECT_TRUE(Make(2003, 1, 1).IsValid());
}

TEST(DateTimeTest, SetComputesWeekday) {
    EXPECT_EQ(Make(2026, 12, 17).GetWeekday(), 3);
    EXPECT_EQ(Make(2026, 3, 29).GetWeekday(), 6);
}

TEST(DateTimeTest, Decades) {
    // The days sit on both sides of each boundary, and the 31st stays in decade 2 instead of
    // opening a fourth.
    const int days[] = {1, 10, 11, 20, 21, 31};
    const int decades[] = {0, 0, 1, 1, 2, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Make(2026, 1, days[i]).GetDecade(), decades[i]) << days[i];
}

TEST(DateTimeTest, ComparisonsIgnoreHundredths) {
    const CDateTime a = Make(2026, 5, 1, 12, 0, 0, 10);
    const CDateTime b = Make(2026, 5, 1, 12, 0, 0, 90);
    EXPECT_FALSE(a.IsLaterThan(b));
    EXPECT_FALSE(b.IsLaterThan(a));
    EXPECT_FALSE(a.IsEarlierThan(b));
    EXPECT_TRUE(a.IsNotLaterThan(b));
    // Ordering and DiffersFrom disagree here: neither time is later, yet they differ by their
    // hundredths. Two failed order checks therefore do not prove that the values are identical.
    EXPECT_TRUE(a.DiffersFrom(b));
    const CDateTime c = Make(2026, 5, 1, 12, 0, 1);
    EXPECT_TRUE(c.IsLaterThan(a));
    EXPECT_TRUE(a.IsEarlierThan(c));
    EXPECT_TRUE(Make(2026, 4, 30, 23, 59, 59).IsEarlierThan(a));
}

TEST(DateTimeTest, CopyFromKeepsHundredths) {
    CDateTime t = Make(2020, 1, 1, 0, 0, 0, 42);
    t.CopyFrom(Make(2026, 7, 8, 9, 10, 11, 99));
    ExpectFields(t, 2026, 7, 8, 9, 10, 11);
    EXPECT_EQ(t.GetHundredths(), 42);
}

TEST(DateTimeTest, DayBackAcrossMonthStart) {
    CDateTime t = Make(2026, 3, 1, 10);
    t.StepDayBack(true, false);
    ExpectFields(t, 2026, 2, 28, 10, 0, 0);
    EXPECT_EQ(t.GetWeekday(), 5);  // Saturday
    EXPECT_EQ(t.GetSummerTimeFlag(), 0);

    CDateTime newYear = Make(2027, 1, 1);
    newYear.StepDayBack(true, false);
    ExpectFields(newYear, 2026, 12, 31, 0, 0, 0);
    EXPECT_EQ(newYear.GetWeekday(), DayOfWeek(31, 12, 2026));

    // Within a month the weekday steps with the day, wrapping Monday to Sunday.
    CDateTime monday = Make(2026, 12, 14);
    monday.StepDayBack(true, false);
    EXPECT_EQ(monday.GetWeekday(), 6);
}

TEST(DateTimeTest, MonthForwardKeepsDayThenDayStepsIntoMarch) {
    CDateTime t = Make(2026, 1, 31);
    t.StepMonthForward(true, false);
    // The impossible 31 February is stored as it is. The next day step finds the day at or past
    // the month's 28 and moves to 1 March, so the excess days are dropped, not carried over.
    ExpectFields(t, 2026, 2, 31, 0, 0, 0);  // not clamped
    t.StepDayForward(true, false);
    ExpectFields(t, 2026, 3, 1, 0, 0, 0);
    EXPECT_EQ(t.GetWeekday(), DayOfWeek(1, 3, 2026));
}

TEST(DateTimeTest, StepsCarryOnlyWhenAsked) {
    CDateTime t = Make(2026, 12, 31, 23, 59, 59);
    t.StepSecondForward(true, false);
    ExpectFields(t, 2027, 1, 1, 0, 0, 0);
    EXPECT_EQ(t.GetWeekday(), DayOfWeek(1, 1, 2027));

    CDateTime u = Make(2026, 12, 31, 23, 59, 59);
    u.StepSecondForward(false, false);
    // Without carry the second wraps from 59 to 0 and the minute stays at 59, so the result is
    // earlier than the start.
    ExpectFields(u, 2026, 12, 31, 23, 59, 0);

    CDateTime v = Make(2026, 1, 1, 0, 0, 0);
    v.StepSecondBack(true, false);
    ExpectFields(v, 2025, 12, 31, 23, 59, 59);
}

TEST(DateTimeTest, YearBackStopsAt2000) {
    CDateTime t = Make(2001, 6, 1);
    t.StepYearBack(true, false);
    EXPECT_EQ(t.GetYear(), 2000);
    t.StepYearBack(true, false);
    EXPECT_EQ(t.GetYear(), 2000);
    CDateTime jan = Make(2000, 1, 5);
    // At the lower limit the month still wraps from January to December while the year stays 2000,
    // so this step back lands later in the same year.
    jan.StepMonthBack(true, false);
    EXPECT_EQ(jan.GetYear(), 2000);
    EXPECT_EQ(jan.GetMonth(), 11);
}

TEST(DateTimeTest, SecondsSince) {
    const CDateTime a = Make(2026, 12, 31, 23, 59, 59);
    const CDateTime b = Make(2027, 1, 1, 0, 0, 1);
    EXPECT_EQ(b.SecondsSince(a), 2);
    EXPECT_EQ(a.SecondsSince(b), -2);
    EXPECT_EQ(a.SecondsSince(a), 0);
    EXPECT_EQ(Make(2026, 5, 1, 10, 0, 5).SecondsSince(Make(2026, 5, 1, 10, 0, 0)), 5);
    // 2100 is a leap year in this calendar.
    EXPECT_EQ(Make(2100, 3, 1).SecondsSince(Make(2100, 2, 28)), 2 * 86400);
    EXPECT_EQ(Make(2025, 1, 1).SecondsSince(Make(2024, 1, 1)), 366 * 86400);
    // Far apart: no overflow, no long loop.
    EXPECT_EQ(Make(2003, 1, 1).SecondsSince(CDateTime()), 0 - CDateTime().SecondsSince(Make(2003, 1, 1)));
    // The bound is about 63 billion seconds, beyond 32 bits; int64_t in the first factor keeps the
    // product from overflowing int.
    EXPECT_GT(Make(2003, 1, 1).SecondsSince(CDateTime()), int64_t{2003} * 365 * 86400);
}

TEST(DateTimeTest, AddAndSubtractSeconds) {
    CDateTime t = Make(2026, 12, 31, 23, 59, 59);
    const uint8_t weekday = t.GetWeekday();
    t.AddSeconds(1);
    ExpectFields(t, 2027, 1, 1, 0, 0, 0);
    // 31 December 2026 is a Thursday, so the weekday stays 3 although the new date is a Friday.
    // StepSecondForward, by contrast, updates it over the same midnight.
    EXPECT_EQ(t.GetWeekday(), weekday);  // untouched
    t.SubtractSeconds(1);
    ExpectFields(t, 2026, 12, 31, 23, 59, 59);

    CDateTime leap = Make(2024, 2, 28, 12);
    // One day, one hour, one minute and one second: 28 February 12:00:00 becomes 29 February
    // 13:01:01 in the leap year 2024.
    leap.AddSeconds(86400 + 3600 + 60 + 1);
    ExpectFields(leap, 2024, 2, 29, 13, 1, 1);
    leap.AddSeconds(86400);
    ExpectFields(leap, 2024, 3, 1, 13, 1, 1);
    leap.SubtractSeconds(2 * 86400);
    ExpectFields(leap, 2024, 2, 28, 13, 1, 1);

    CDateTime march = Make(2026, 3, 1, 0, 0, 30);
    march.SubtractSeconds(31);
    ExpectFields(march, 2026, 2, 28, 23, 59, 59);
}

TEST(DateTimeTest, AlignToPeriod) {
    CDateTime back = Make(2026, 5, 1, 12, 34, 45);
    // True aligns backwards, 45 to 40 with a period of 20; false aligns forwards, 45 to 60, which
    // carries into the next minute.
    back.AlignToPeriod(20, true);
    ExpectFields(back, 2026, 5, 1, 12, 34, 40);
    CDateTime forward = Make(2026, 5, 1, 12, 34, 45);
    forward.AlignToPeriod(20, false);
    ExpectFields(forward, 2026, 5, 1, 12, 35, 0);
    CDateTime midnight = Make(2026, 12, 31, 23, 59, 50);
    midnight.AlignToPeriod(60, false);
    ExpectFields(midnight, 2027, 1, 1, 0, 0, 0);
    CDateTime odd = Make(2026, 5, 1, 12, 0, 1);
    odd.AlignToPeriod(7, false);  // 7 does not divide the hour: stops on the next multiple
    ExpectFields(odd, 2026, 5, 1, 12, 0, 7);
    CDateTime same = Make(2026, 5, 1, 12, 34, 45);
    same.AlignToPeriod(1, false);
    ExpectFields(same, 2026, 5, 1, 12, 34, 45);
}

// Local clock time with the month as 1-12, since it goes through Make, and the season expected at
// that moment.
struct DstCase {
    int year, month, day, hour, minute, second;
    bool summer;
};

TEST(DateTimeTest, SummerTimeOnTheSwitchDays) {
    const DstCase cases[] = {
        {2026, 3, 29, 1, 59, 59, false}, {2026, 3, 29, 2, 0, 0, true},
        {2026, 10, 25, 2, 59, 59, true}, {2026, 10, 25, 3, 0, 0, false},
        {2026, 3, 28, 12, 0, 0, false},  {2026, 7, 1, 12, 0, 0, true},
        // Outside the years the device had tables for.
        {2003, 3, 30, 1, 59, 59, false}, {2003, 3, 30, 2, 0, 0, true},
        {2003, 10, 26, 2, 59, 59, true}, {2003, 10, 26, 3, 0, 0, false},
        {2100, 3, 27, 2, 0, 0, true},    {2100, 3, 26, 23, 0, 0, false},
        {2150, 3, 28, 1, 59, 59, false}, {2150, 3, 28, 2, 0, 0, true},
        {2150, 10, 31, 2, 59, 59, true}, {2150, 10, 31, 3, 0, 0, false},
    };
    for (const DstCase& c : cases) {
        const CDateTime t = Make(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(t.IsSummerTime(false), c.summer) << c.year << "-" << c.month << "-" << c.day << " " << c.hour
                                                  << ":" << c.minute << ":" << c.second;
        // Make already had Set compute the flag, so the stored value must agree with the fresh
        // calculation above.
        EXPECT_EQ(t.GetSummerTimeFlag(), c.summer ? 1 : 0);
    }
}

TEST(DateTimeTest, SummerTimeTablesHoldTheLastSundaysOfTheirYears) {
    struct Case {
        int year, march, october;
    } cases[] = {{2005, 27, 30}, {2026, 29, 25}, {2099, 29, 25}, {2100, 27, 30}, {2104, 29, 25}};
    for (const Case& c : cases) {
        // Index 0 is the year 2005, so the 100 entries end with 2104.
        EXPECT_EQ(kDstStartDay[c.year - 2005], c.march) << c.year;
        EXPECT_EQ(kDstEndDay[c.year - 2005], c.october) << c.year;
    }
    static_assert(kDstStartDay.size() == 100 && kDstEndDay.size() == 100);
    // The rule that serves the other years gives the tables' days.
    for (int year = 2005; year <= 2104; ++year) {
        EXPECT_EQ(kDstStartDay[year - 2005], LastSundayByRule(3, year)) << year;
        EXPECT_EQ(kDstEndDay[year - 2005], LastSundayByRule(10, year)) << year;
        // Being a Sunday (6) is checked apart from the rule, so a mistake common to table and rule
        // would still show.
        EXPECT_EQ(DayOfWeek(kDstStartDay[year - 2005], 3, year), 6) << year;
        EXPECT_EQ(DayOfWeek(kDstEndDay[year - 2005], 10, year), 6) << year;
    }
}

TEST(DateTimeTest, KeepUsesTheStoredFlag) {
    CDateTime t;
    t.Set(2026, 6, 1, 12, 0, 0, 0, true);  // keeps the zero flag in July
    EXPECT_EQ(t.GetSummerTimeFlag(), 0);
    // True returns the stored flag, false recalculates from the date; on 1 July the two answers
    // differ.
    EXPECT_FALSE(t.IsSummerTime(true));
    EXPECT_TRUE(t.IsSummerTime(false));
}

TEST(DateTimeTest, ApplySummerTimeMovesTheHourWithoutTheDay) {
    CDateTime summer = Make(2026, 7, 1, 23, 30);
    summer.ApplySummerTime(false);
    EXPECT_EQ(summer.GetSummerTimeFlag(), 1);
    // Summer adds an hour and winter takes one off, but only the hour wraps: 23:30 becomes 00:30
    // on the same 1 July.
    ExpectFields(summer, 2026, 7, 1, 0, 30, 0);

    CDateTime winter = Make(2026, 1, 10, 0, 15);
    winter.ApplySummerTime(false);
    EXPECT_EQ(winter.GetSummerTimeFlag(), 0);
    ExpectFields(winter, 2026, 1, 10, 23, 15, 0);

    CDateTime kept = Make(2026, 7, 1, 12);
    kept.ApplySummerTime(true);
    EXPECT_EQ(kept.GetHour(), 12);
}

TEST(DateTimeTest, PackLayout) {
    const PackedTime p = Make(2026, 5, 17, 13, 45, 30).Pack();
    // month 4 and year 26 split over the high bits.
    EXPECT_EQ(p.bytes[0], 0x1E);
    // The low six bits, 0x2D, are minute 45. The top two bits of bytes 0 and 1 hold the month, low
    // pair first: 00 and 01 make 4. Bytes 2 and 3 carry the year above hour 13 and day 17: 010 and
    // 011 make 3 * 8 + 2 = 26.
    EXPECT_EQ(p.bytes[1], 0x6D);
    EXPECT_EQ(p.bytes[2], 0x4D);
    EXPECT_EQ(p.bytes[3], 0x71);
}

TEST(DateTimeTest, PackUnpackRoundTrip) {
    const CDateTime t = Make(2031, 12, 31, 23, 59, 59, 12);
    const PackedTime p = t.Pack();
    EXPECT_TRUE(p.IsSet());
    CDateTime u = Make(2010, 1, 1, 0, 0, 0, 77);
    const uint8_t weekday = u.GetWeekday();
    u.Unpack(p, false);
    ExpectFields(u, 2031, 12, 31, 23, 59, 59);
    EXPECT_EQ(u.GetHundredths(), 77);  // left as it was
    // The packed form has no weekday and Unpack does not derive one, so the value from 1 January
    // 2010 remains.
    EXPECT_EQ(u.GetWeekday(), weekday);

    CDateTime summer;
    summer.Unpack(Make(2026, 7, 1, 12).Pack(), false);
    EXPECT_EQ(summer.GetSummerTimeFlag(), 1);
}

TEST(DateTimeTest, PackOfUnpackableYearsIsUnset) {
    // 2032 would need a sixth bit for its 32, while 2002 would fit but lies before the first valid
    // year.
    for (int year : {0, 2002, 2032, 2150}) {
        const PackedTime p = Make(year, 6, 1, 12).Pack();
        for (uint8_t b : p.bytes) EXPECT_EQ(b, 0xFF) << year;
        EXPECT_FALSE(p.IsSet());
    }
    CDateTime t = Make(2026, 1, 1);
    // Unpacking the unset pattern replaces the earlier valid date instead of leaving it in place.
    t.Unpack(PackedTime::Unset(), false);
    EXPECT_FALSE(t.IsValid());
    // The first three bytes decide: all 0xFF there means unset whatever the fourth holds. A real
    // time cannot match, as its minute bits would read 63.
    EXPECT_FALSE((PackedTime{{0xFF, 0xFF, 0xFF, 0x00}}).IsSet());
    EXPECT_TRUE((PackedTime{{0xFF, 0xFF, 0xFE, 0xFF}}).IsSet());
}

}  // namespace
