/*
 * Checks a date type that keeps its time as a double of days since 1899-12-30, followed by a
 * status word. Times go in as separate fields through At or as a raw day number, and come back
 * through Format, the field getters, GetOleDate or span arithmetic, so both directions of the
 * conversion are held against each other. The tests share no state and need no order. The last
 * ones probe the ends of the range, where a value without fields has to give empty text and -1.
 */
#include "host/datetime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// Leaves the time of day at midnight when a case needs only a date. Fields are passed on
// unchecked, which ImpossibleDatesAreInvalid relies on.
CDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return CDateTime(y, mo, d, h, mi, s);
}

struct OleDateCase {
    CDateTime value;
    double oleDate;
};

TEST(DateTime, OleDatesCountDaysFromTheEpoch)
{
    // Before the epoch the whole part counts days backwards while the fraction still runs forward
    // from midnight: 06:00 on 1899-12-29 is day -1 with 0.25 attached, so -1.25, and 18:00 of that
    // day is -1.75.
    const OleDateCase cases[] = {
        {At(1899, 12, 30), 0.0},       {At(1900, 1, 1), 2.0},        {At(2000, 1, 1), 36526.0},
        {At(2000, 1, 1, 6), 36526.25}, {At(1899, 12, 29, 6), -1.25}, {At(1899, 12, 29, 18), -1.75},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.value.GetOleDate(), c.oleDate) << c.value.Format("%Y-%m-%d %H:%M:%S");
}

TEST(DateTime, NegativeOleDatesKeepAPositiveTimeOfDay)
{
    CDateTime value(-1.25);
    EXPECT_EQ(value.Format("%Y-%m-%d %H:%M:%S"), "1899-12-29 06:00:00");
    EXPECT_LT(value, CDateTime(0.0));
    // The raw doubles order the other way round. Compared as linear time, -1.75 is -1 + 0.75 =
    // -0.25 days and -1.25 is -0.75 days, so the first is later.
    EXPECT_GT(CDateTime(-1.75), CDateTime(-1.25)) << "18:00 is later in the day than 06:00";
    // From 06:00 to midnight is 18 hours. Subtracting the raw values would give 1.25 days, whose
    // hour part is 6.
    EXPECT_EQ((CDateTime(0.0) - value).GetHours(), 18);
}

TEST(DateTime, FieldsRoundToTheNearestSecond)
{
    const double second = 1.0 / 86400.0;
    const CDateTime base = At(2010, 6, 1, 8, 4, 59);
    // 59.6 seconds round up to 60, which has to carry into the minute: 08:05:00, not 08:04:60.
    EXPECT_EQ(CDateTime(base.GetOleDate() + 0.6 * second).Format("%Y-%m-%d %H:%M:%S"), "2010-06-01 08:05:00");
    EXPECT_EQ(CDateTime(base.GetOleDate() + 0.4 * second).Format("%Y-%m-%d %H:%M:%S"), "2010-06-01 08:04:59");
    // Here the carry runs through all the fields: 23:59:59.7 rounds to midnight and moves day,
    // month and year.
    const CDateTime lastSecond = At(2010, 12, 31, 23, 59, 59);
    EXPECT_EQ(CDateTime(lastSecond.GetOleDate() + 0.7 * second).Format("%Y-%m-%d %H:%M:%S"), "2011-01-01 00:00:00");
}

TEST(DateTime, FormatsWithTheTimeTextLayout)
{
    const CDateTime value = At(2010, 6, 1, 8, 5, 0);
    EXPECT_EQ(value.Format("%Y-%m-%d %H:%M:%S"), "2010-06-01 08:05:00");
    EXPECT_EQ(value.GetYear(), 2010);
    EXPECT_EQ(value.GetMonth(), 6);
    EXPECT_EQ(value.GetDay(), 1);
    EXPECT_EQ(value.GetHour(), 8);
    EXPECT_EQ(value.GetMinute(), 5);
    // Weekdays count from 1 for Sunday, which makes Tuesday 3.
    EXPECT_EQ(value.GetDayOfWeek(), 3) << "2010-06-01 was a Tuesday";
}

TEST(DateTime, ImpossibleDatesAreInvalid)
{
    const CDateTime cases[] = {At(2010, 2, 30), At(2011, 2, 29), At(2010, 13, 1), At(2010, 6, 1, 24), At(2010, 0, 1)};
    for (const auto& value : cases) {
        EXPECT_FALSE(value.IsValid());
        EXPECT_EQ(value.Format("%Y"), "");
    }
    // The counterpart of 2011-02-29 above: 2012 is a leap year, so the day check must depend on
    // the year.
    EXPECT_TRUE(At(2012, 2, 29).IsValid());
}

TEST(DateTime, SpanArithmeticAcrossLeapDays)
{
    // A fixed 365 days, not a calendar year. Going back from 2012-03-01 passes 2012-02-29 and so
    // lands one day short, on 2011-03-02; the other two dates pass no leap day and keep their day
    // and month.
    const CDateTimeSpan year(365, 0, 0, 0);
    EXPECT_EQ((At(2012, 3, 1) - year).Format("%Y-%m-%d"), "2011-03-02");
    EXPECT_EQ((At(2013, 3, 1) - year).Format("%Y-%m-%d"), "2012-03-01");
    EXPECT_EQ((At(2010, 6, 15) - year).Format("%Y-%m-%d"), "2009-06-15");
    EXPECT_EQ(At(2010, 6, 1, 8) + CDateTimeSpan(0, 0, 5, 0), At(2010, 6, 1, 8, 5));
}

// The expected parts of to - from. Each smaller part is what the larger ones leave over, not a
// total: 26 hours and 5 minutes are 1 day, 2 hours, 5 minutes.
struct SpanCase {
    CDateTime from, to;
    long days;
    int hours, minutes, seconds;
};

TEST(DateTimeSpan, ComponentsAsTheClassLibraryGivesThem)
{
    // Crossing midnight alone makes no day: 23:55 to 00:00 is 5 minutes. With the times swapped
    // the sign sits on the part itself, -5 minutes, without borrowing from the hours.
    const SpanCase cases[] = {
        {At(2010, 6, 1, 8, 0), At(2010, 6, 1, 8, 5), 0, 0, 5, 0},
        {At(2010, 6, 1, 8, 0), At(2010, 6, 1, 9, 30), 0, 1, 30, 0},
        {At(2010, 6, 1, 8, 0), At(2010, 6, 2, 10, 5), 1, 2, 5, 0},
        {At(2010, 6, 1, 23, 55), At(2010, 6, 2, 0, 0), 0, 0, 5, 0},
        {At(2010, 6, 1, 8, 0, 0), At(2010, 6, 1, 8, 0, 59), 0, 0, 0, 59},
        {At(2010, 6, 1, 8, 5), At(2010, 6, 1, 8, 0), 0, 0, -5, 0},
    };
    for (const auto& c : cases) {
        const CDateTimeSpan span = c.to - c.from;
        EXPECT_EQ(span.GetDays(), c.days);
        EXPECT_EQ(span.GetHours(), c.hours);
        EXPECT_EQ(span.GetMinutes(), c.minutes);
        EXPECT_EQ(span.GetSeconds(), c.seconds);
    }
    const CDateTimeSpan built(1, 2, 5, 0);
    EXPECT_EQ(built.GetDays(), 1);
    EXPECT_EQ(built.GetHours(), 2);
    EXPECT_EQ(built.GetMinutes(), 5);
    EXPECT_TRUE(At(2010, 6, 1, 8, 5) - At(2010, 6, 1, 8, 0) >= CDateTimeSpan(0, 0, 5, 0));
}

TEST(DateTime, TimesReachedBySpansEqualTheSameTimeFromFields)
{
    CDateTime slot = At(2010, 6, 1, 8, 0);
    // 192 steps of 5 minutes are 16 hours, from 08:00 to midnight. One step is 1/288 of a day,
    // which no double holds exactly, so rounding errors can add up; equality and order must absorb
    // them yet still tell one second apart.
    for (int i = 0; i < 192; ++i) slot += CDateTimeSpan(0, 0, 5, 0);
    EXPECT_EQ(slot, At(2010, 6, 2, 0, 0));
    EXPECT_FALSE(slot < At(2010, 6, 2, 0, 0));
    EXPECT_LT(At(2010, 6, 2, 0, 0), At(2010, 6, 2, 0, 0, 1));
}

TEST(DateTime, RecordLayoutIsTwelveBytes)
{
    // An 8-byte double and a 4-byte status with no padding behind them; natural 8-byte alignment
    // would round the size up to 16.
    static_assert(sizeof(CDateTime) == 12);
    const CDateTime value = At(2010, 6, 1);
    double raw = 0;
    int32_t status = -1;
    std::memcpy(&raw, &value, 8);
    std::memcpy(&status, reinterpret_cast<const char*>(&value) + 8, 4);
    EXPECT_DOUBLE_EQ(raw, value.GetOleDate());
    EXPECT_EQ(status, CDateTime::valid);
}

}  // namespace

namespace {

// Every time text of the project is written through Format: a year below
// 1000 must keep four digits, or "0224-06-01" sorts after "2024-06-01" and
// no reader of YYYY-MM-DD takes it back.
TEST(DateTime, YearsBelowAThousandKeepFourDigits)
{
    struct YearCase {
        CDateTime value;
        const char* format;
        const char* text;
    };
    // The pair %% stands for one percent sign, so the Y after it is plain text: "%%Y %Y%%" gives
    // "%Y 0813%". Padding the year by a bare search for %Y would hit the escaped one too.
    const YearCase cases[] = {
        {At(224, 6, 1, 8), "%Y-%m-%d %H:%M:%S", "0224-06-01 08:00:00"},
        {At(100, 1, 1), "%Y-%m-%d %H:%M:%S", "0100-01-01 00:00:00"},
        {At(999, 12, 31, 23, 59, 59), "%Y", "0999"},
        {At(813, 1, 1), "%F", "0813-01-01"},
        {At(813, 1, 1), "%%Y %Y%%", "%Y 0813%"},
        {At(2024, 6, 1), "%Y-%m-%d", "2024-06-01"},
        {At(9999, 12, 31, 23, 59, 59), "%Y-%m-%d %H:%M:%S", "9999-12-31 23:59:59"},
    };
    for (const YearCase& c : cases) EXPECT_EQ(c.value.Format(c.format), c.text) << c.format;
    EXPECT_LT(At(224, 6, 1).Format("%Y-%m-%d"), At(2024, 6, 1).Format("%Y-%m-%d")) << "texts sort as their times";
}

// OLE dates whose year lies outside 100 to 9999 have no fields. The values
// far beyond it must be refused before any whole-number arithmetic: the
// second count of 1e300 days does not fit in 64 bits, and a year count of
// 2^32 + 2010 must not wrap into 2010.
TEST(DateTime, FarOffValuesHaveNoFields)
{
    // About 2^32 + 110 years after 1900, at 365.2425 days to the mean Gregorian year. The year
    // lands near 2^32 + 2010, which cut to 32 bits would read as about 2010.
    const double yearWrappingTo2010 = (4294967296.0 + 2010.0 - 1900.0) * 365.2425;
    const double cases[] = {1e300,
                            -1e300,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::lowest(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            1e15,
                            -1e15,
                            yearWrappingTo2010,
                            2958466.0,   // 10000-01-01
                            -657435.0};  // 0099-12-31
    for (const double oleDate : cases) {
        SCOPED_TRACE(oleDate);
        CDateTime::Fields fields;
        EXPECT_FALSE(CDateTime(oleDate).GetFields(fields));
        EXPECT_EQ(CDateTime(oleDate).Format("%Y-%m-%d %H:%M:%S"), "");
        EXPECT_EQ(CDateTime(oleDate).GetYear(), -1);
    }
    // The inner side of both limits: 2958466.0 above is one second past this value, and -657435.0
    // is one day before the next.
    EXPECT_EQ(CDateTime(2958465.0 + 86399.0 / 86400.0).Format("%Y-%m-%d %H:%M:%S"), "9999-12-31 23:59:59");
    EXPECT_EQ(CDateTime(-657434.0).Format("%Y-%m-%d %H:%M:%S"), "0100-01-01 00:00:00");
}

}  // namespace
