// The time of a cached row from its text, and the steps of a range.
#include "localcache/cached_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/sql_text.h"
#include "reexport/station_day.h"

namespace {

struct ParseCase {
    const char* text;
    const char* parsed;  // nullptr: does not parse
};

// Any calendar date parses, not only the years 2000 to 2030; a text whose
// fields name no time of a calendar date does not.
const ParseCase kParseCases[] = {
    {"2010-06-01 08:05:00", "2010-06-01 08:05:00"},
    {"1999-12-31 23:59:59", "1999-12-31 23:59:59"},
    {"2031-01-01 00:00:00", "2031-01-01 00:00:00"},
    {"0224-06-01 08:00:00", "0224-06-01 08:00:00"},
    {"2012-02-29 12:00:00", "2012-02-29 12:00:00"},
    // Seconds are the rest, read up to their first non-digit.
    {"2010-06-01 08:05:07.000", "2010-06-01 08:05:07"},
    {"2010-6-1 8:5:7", "2010-06-01 08:05:07"},
    {"2010-06-01 08:05", nullptr},
    {"2010-06-0108:05:00", nullptr},
    {"-06-01 08:05:00", nullptr},
    {"2010--01 08:05:00", nullptr},
    {"2010-00-01 08:05:00", nullptr},
    {"2010-13-01 08:05:00", nullptr},
    {"2010-06-31 08:05:00", nullptr},
    {"2011-02-29 08:05:00", nullptr},
    {"2010-06-01 24:00:00", nullptr},
    {"2010-06-01 08:60:00", nullptr},
    {"2010-06-01 08:05:60", nullptr},
    {"", nullptr},
};

TEST(CachedTime, ParsesEveryCalendarDateAndNothingElse)
{
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.text);
        const std::optional<CDateTime> parsed = ParseDateTime(c.text);
        if (!c.parsed) {
            EXPECT_FALSE(parsed);
            continue;
        }
        ASSERT_TRUE(parsed);
        EXPECT_EQ(TimeText(*parsed), c.parsed);
    }
}

struct StepsCase {
    CDateTime start;
    CDateTime end;
    int steps;
};

TEST(StationDaySteps, OneStepPerDayTheLastOneShorter)
{
    const CDateTime start(2010, 6, 1, 14, 35, 0);
    const StepsCase cases[] = {
        {start, start + CDateTimeSpan(1, 6, 0, 0), 2}, {start, start + CDateTimeSpan(2, 0, 0, 0), 2},
        {start, start + CDateTimeSpan(1, 0, 1, 0), 2}, {start, start + CDateTimeSpan(365, 0, 0, 0), 365},
        {start, start + CDateTimeSpan(0, 0, 0, 1), 1}, {start, start, 0},
        {start, start - CDateTimeSpan(1, 0, 0, 0), 0},
    };
    for (const StepsCase& c : cases) {
        SCOPED_TRACE(TimeText(c.end));
        EXPECT_EQ(StationDaySteps(c.start, c.end), c.steps);
    }
    EXPECT_EQ(TimeText(StationDayEnd(start + CDateTimeSpan(1, 0, 0, 0), start + CDateTimeSpan(1, 6, 0, 0))),
              "2010-06-02 20:35:00");
    EXPECT_EQ(TimeText(StationDayEnd(start, start + CDateTimeSpan(1, 6, 0, 0))), "2010-06-02 14:35:00");
}

}  // namespace
