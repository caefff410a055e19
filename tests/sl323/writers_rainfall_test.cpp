// The five-minute rainfall writer: increment and interval from the previous
// reading, insert or update by station and time, the TYPE 2 interval rules.
#include <optional>

#include "huxhost/host_control.h"
#include "sl323/writers.h"
#include "tests/sl323/writers_fixture.h"

namespace writerstest {
namespace {

class RainfallWriterTest : public ExtDbTest {
protected:
    CDateTime SampleTime() const { return CDateTime(2010, 6, 2, 10, 0, 0); }
    // Must name the same moment as SampleTime(), which is a day and two hours after the host clock
    // set by the fixture.
    std::string TimeEscape() const { return "{ts '2010-06-02 10:00:00'}"; }
};

struct RainCase {
    const char* name;
    int type;
    std::optional<CDateTimeSpan> previousBefore;  // none: first sample of the sensor
    float previousValue;
    float value;
    // One decimal, padded on the left to four characters: " 0.5" but "12.5".
    const char* drpText;  // as the INSERT writes it
    // Hours before the point and minutes as two digits after it, so 90 minutes is 1.30 and not
    // 1.50.
    const char* intv;
};

// A reading that falls from 13.0 to 12.0 gives an increment of 0, never a negative one. A gap of 1
// day, 2 hours and 5 minutes gives 2.05, as whole days are dropped. Type 2 writes 0.05 even after
// 90 minutes, yet a first sample gives 0.00 with every type.
const RainCase kRainCases[] = {
    {"rise over five minutes", 0, CDateTimeSpan(0, 0, 5, 0), 12.5f, 13.0f, " 0.5", "0.05"},
    {"reading below the previous", 0, CDateTimeSpan(0, 0, 5, 0), 13.0f, 12.0f, " 0.0", "0.05"},
    {"hour and a half, type 1", 1, CDateTimeSpan(0, 1, 30, 0), 2.0f, 3.5f, " 1.5", "1.30"},
    {"hour and a half, type 2", 2, CDateTimeSpan(0, 1, 30, 0), 2.0f, 3.5f, " 1.5", "0.05"},
    {"whole day left out", 0, CDateTimeSpan(1, 2, 5, 0), 0.0f, 12.5f, "12.5", "2.05"},
    {"first sample, type 0", 0, std::nullopt, 0.0f, 7.0f, " 0.0", "0.00"},
    {"first sample, type 1", 1, std::nullopt, 0.0f, 7.0f, " 0.0", "0.00"},
    {"first sample, type 2", 2, std::nullopt, 0.0f, 7.0f, " 0.0", "0.00"},
};

TEST_P(RainfallWriterTest, IncrementAndIntervalFromThePreviousReading)
{
    int index = 0;
    for (const RainCase& c : kRainCases) {
        SCOPED_TRACE(c.name);
        // A sensor of its own keeps a case free of readings stored by the others, which the
        // first-sample cases depend on; a database of its own makes each write an INSERT.
        const int sensor = 100 + index;
        UseDatabase(c.type, "RAIN" + std::to_string(index++));
        if (c.previousBefore) HostStoreReading(sensor, SampleTime() - *c.previousBefore, c.previousValue);

        WriteRainfall(Reading(SampleTime(), c.value, 0, sensor), kStation);

        const std::vector<huxtest::Row> rows = Rows("ST_PPTN_R", "DRP,INTV");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_NEAR(Number(rows[0][0]), Number(c.drpText), 1e-6);
        EXPECT_NEAR(Number(rows[0][1]), Number(c.intv), 1e-6);
        const std::vector<std::string> statements = TakeStatements();
        ASSERT_EQ(statements.size(), 2u);
        // The run of tabs before VALUES is part of the text being compared, so it must not be
        // tidied away.
        EXPECT_EQ(statements[1], "INSERT INTO " + Table("ST_PPTN_R") + " (STCD,TM,DRP,INTV) \t\t\t\t\t  VALUES ('" +
                                     kStation + "'," + TimeEscape() + "," + c.drpText + ",'" + c.intv + "')");
    }
}

TEST_P(RainfallWriterTest, SecondSampleOfTheSameTimeUpdatesTheRow)
{
    for (const int type : {0, 1}) {
        SCOPED_TRACE(type);
        UseDatabase(type, "RAIN" + std::to_string(type));
        const int sensor = 200 + type;
        HostStoreReading(sensor, SampleTime() - CDateTimeSpan(0, 0, 5, 0), 12.0f);
        WriteRainfall(Reading(SampleTime(), 12.5f, 0, sensor), kStation);
        // Drops the first write's probe and INSERT, leaving only the second write's two statements
        // to count.
        TakeStatements();

        // The previous reading is still 12.0, so the increment is 13.5 - 12.0 = 1.5 and replaces
        // the 0.5 written before. Adding to the old value would give 2.0, and measuring from the
        // last sample 1.0.
        WriteRainfall(Reading(SampleTime(), 13.5f, 0, sensor), kStation);

        const std::vector<huxtest::Row> rows = Rows("ST_PPTN_R", "DRP,INTV");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_NEAR(Number(rows[0][0]), 1.5, 1e-6);
        EXPECT_NEAR(Number(rows[0][1]), 0.05, 1e-6);
        const std::vector<std::string> statements = TakeStatements();
        ASSERT_EQ(statements.size(), 2u);
        EXPECT_EQ(statements[1], "UPDATE " + Table("ST_PPTN_R") + " SET DRP=1.5, INTV='0.05' WHERE STCD='" + kStation +
                                     "' AND TM=" + TimeEscape());
    }
}

// With TYPE 2 only the five-minute row (INTV 0.05) counts: a first row
// written with 0.00 is not found, so a second one is inserted; later updates
// touch the five-minute row alone and leave the hourly row of the same time.
TEST_P(RainfallWriterTest, TypeTwoLooksAtTheFiveMinuteRowOnly)
{
    UseDatabase(2);
    // With no previous reading this inserts an increment of 0 with INTV 0.00, the row that the
    // next probe must pass over.
    WriteRainfall(Reading(SampleTime(), 4.0f), kStation);
    HostStoreReading(kSensor, SampleTime() - CDateTimeSpan(0, 0, 5, 0), 3.5f);
    // Now 4.0 - 3.5 = 0.5 is inserted as a second row of the same time, with INTV 0.05.
    WriteRainfall(Reading(SampleTime(), 4.0f), kStation);
    ASSERT_TRUE(Db().Sql().Exec("INSERT INTO " + Table("ST_PPTN_R") + " (STCD,TM,DRP,INTV,WTH) VALUES ('" + kStation +
                                "',{ts '2010-06-02 10:00:00'},9.5,1.00,'7')"));
    TakeStatements();

    // The increment becomes 5.0 - 3.5 = 1.5 and must reach the 0.05 row alone.
    WriteRainfall(Reading(SampleTime(), 5.0f), kStation);

    // All three rows have the same TM, so only ordering by INTV gives them fixed places: 0.00,
    // 0.05, 1.00.
    const std::vector<huxtest::Row> rows = Rows("ST_PPTN_R", "INTV,DRP", kStation, "INTV");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NEAR(Number(rows[0][0]), 0.0, 1e-6);
    EXPECT_NEAR(Number(rows[0][1]), 0.0, 1e-6);
    EXPECT_NEAR(Number(rows[1][0]), 0.05, 1e-6);
    EXPECT_NEAR(Number(rows[1][1]), 1.5, 1e-6);
    EXPECT_NEAR(Number(rows[2][0]), 1.0, 1e-6);
    EXPECT_NEAR(Number(rows[2][1]), 9.5, 1e-6);
    const std::vector<std::string> statements = TakeStatements();
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0], "SELECT STCD,TM,INTV FROM " + Table("ST_PPTN_R") + " WHERE STCD='" + kStation +
                                 "' AND TM=" + TimeEscape() + " AND INTV=0.05");
    // The INTV condition is needed in the UPDATE as well as in the probe; without it the
    // first-sample row and the hourly 9.5 would be overwritten too.
    EXPECT_EQ(statements[1], "UPDATE " + Table("ST_PPTN_R") + " SET DRP=1.5, INTV='0.05' WHERE STCD='" + kStation +
                                 "' AND TM=" + TimeEscape() + " AND INTV=0.05");
}

WRITERS_INSTANTIATE(RainfallWriterTest);

}  // namespace
}  // namespace writerstest
