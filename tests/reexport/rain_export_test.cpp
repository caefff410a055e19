// The re-export of cached rainfall: amounts and intervals from the cached
// readings, the base of a window, its two ends, the five-minute slots of
// database type 2 with the hourly rows after them, and the gauge reset.
#include "reexport/rain_export.h"

#include <algorithm>

#include "core/domain_types.h"
#include "realtime/owed_station_days.h"
#include "reexport/catch_up.h"
#include "reexport/station_day_export.h"
#include "tests/reexport/reexport_fixture.h"

namespace reexporttest {
namespace {

struct Reading {
    const char* time;  // on 2010-06-01
    const char* value;
};

struct RainRow {
    const char* time;
    double drp;
    double intv;
};

class RainExportTest : public ReexportEngineTest {
protected:
    void CacheReadings(const std::vector<Reading>& readings)
    {
        if (!Cache(m_key)) MakeCache(m_key);
        for (const Reading& r : readings)
            OnCache(m_key,
                    std::string("INSERT INTO ST_PPTN_R (TM,DRP) VALUES ('2010-06-01 ") + r.time + "'," + r.value + ")");
    }

    void Export(const CDateTime& start, const CDateTime& end, bool startsRun = true)
    {
        ExportData(*Cache(m_key), {start, end, startsRun});
    }

    // The five-minute (or interval) rows; with database type 2 the hourly
    // rows apart.
    void ExpectRows(const std::vector<RainRow>& expected)
    {
        const Rows rows = External("ST_PPTN_R", "TM,DRP,INTV", m_key, " AND INTV<>1");
        ASSERT_EQ(rows.size(), expected.size()) << ::testing::PrintToString(rows);
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(expected[i].time);
            EXPECT_EQ(rows[i][0], std::string("2010-06-01 ") + expected[i].time);
            EXPECT_NEAR(Number(rows[i][1]), expected[i].drp, 1e-9);
            EXPECT_NEAR(Number(rows[i][2]), expected[i].intv, 1e-9);
        }
    }

    Rows HourlyRows() { return External("ST_PPTN_R", "TM,DRP,WTH", m_key, " AND INTV=1"); }

    std::string m_key = "1204";
};

// The window's first reading is only the base when nothing was cached
// before it.
TEST_P(RainExportTest, EachReadingAfterTheFirstGetsTheRainSinceTheOneBefore)
{
    UseType(0);
    CacheReadings({{"08:00:00", "100.0"}, {"08:05:00", "100.5"}, {"08:10:00", "100.5"}, {"08:30:00", "101.5"}});
    Export(At(0, 8, 0), At(0, 9, 0));
    ExpectRows({{"08:05:00", 0.5, 0.05}, {"08:10:00", 0.0, 0.05}, {"08:30:00", 1.0, 0.20}});
}

TEST_P(RainExportTest, TheIntervalLeavesOutWholeDays)
{
    UseType(1);
    CacheReadings({{"08:00:00", "10.0"}});
    OnCache(m_key, "INSERT INTO ST_PPTN_R (TM,DRP) VALUES ('2010-06-02 10:05:00',12.0)");
    Export(At(0, 8, 0), At(1, 11, 0));
    const Rows rows = External("ST_PPTN_R", "TM,DRP,INTV", m_key);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "2010-06-02 10:05:00");
    EXPECT_NEAR(Number(rows[0][1]), 2.0, 1e-9);
    EXPECT_NEAR(Number(rows[0][2]), 2.05, 1e-9);
}

TEST_P(RainExportTest, ASingleReadingWritesNoRow)
{
    UseType(0);
    CacheReadings({{"08:15:00", "3.0"}});
    Export(At(0, 8, 0), At(0, 9, 0));
    ExpectRows({});
}

// A reading at exactly the start of a run gets its row over the latest
// reading cached before the run, so that no reading is only ever a base.
TEST_P(RainExportTest, AReadingAtTheStartOfARunGetsItsRowOverTheReadingBefore)
{
    for (const int type : {0, 2}) {
        SCOPED_TRACE("TYPE " + std::to_string(type));
        UseType(type, "SL323_" + std::to_string(type));
        m_key = "type" + std::to_string(type);
        CacheReadings({{"07:50:00", "99.5"}, {"08:00:00", "100.5"}, {"08:05:00", "101.0"}});
        Export(At(0, 8, 0), At(0, 9, 0));
        ExpectRows({{"08:00:00", 1.0, type == 2 ? 0.05 : 0.10}, {"08:05:00", 0.5, 0.05}});
    }
}

// The reading at the boundary of two station-days of one run is read by
// both and written once, as the last row of the earlier one.
TEST_P(RainExportTest, TheBoundaryReadingOfTwoStationDaysIsWrittenOnce)
{
    UseType(1);
    CacheReadings({{"08:20:00", "1.0"}, {"08:25:00", "1.5"}, {"08:30:00", "2.5"}, {"08:35:00", "3.0"}});
    Export(At(0, 8, 0), At(0, 8, 30));
    Export(At(0, 8, 30), At(0, 9, 0), false);
    ExpectRows({{"08:25:00", 0.5, 0.05}, {"08:30:00", 1.0, 0.05}, {"08:35:00", 0.5, 0.05}});
    size_t writes = 0;
    for (const std::string& statement : TakeStatements()) {
        const bool write = statement.rfind("SELECT", 0) == std::string::npos;
        if (write && statement.find("2010-06-01 08:30:00") != std::string::npos) ++writes;
    }
    EXPECT_EQ(writes, 1u);
}

// A window that continues the run without a reading at its start: its
// first reading gets the rain since the last one of the window before.
TEST_P(RainExportTest, AGapAtTheBoundaryLosesNoRain)
{
    UseType(0);
    CacheReadings({{"08:25:00", "1.0"}, {"08:40:00", "2.0"}, {"08:45:00", "2.5"}});
    Export(At(0, 8, 0), At(0, 8, 30));
    Export(At(0, 8, 30), At(0, 9, 0), false);
    ExpectRows({{"08:40:00", 1.0, 0.15}, {"08:45:00", 0.5, 0.05}});
}

// A reading lower than the one before (a gauge reset) gives no negative
// amount; a reading below 0 gives no row but is the base of the next.
TEST_P(RainExportTest, AResetGaugeGivesZeroAndANegativeReadingNoRow)
{
    UseType(0);
    CacheReadings(
        {{"08:00:00", "5.0"}, {"08:05:00", "3.0"}, {"08:10:00", "3.5"}, {"08:15:00", "-1.0"}, {"08:20:00", "0.5"}});
    Export(At(0, 8, 0), At(0, 9, 0));
    ExpectRows({{"08:05:00", 0.0, 0.05}, {"08:10:00", 0.5, 0.05}, {"08:20:00", 1.5, 0.05}});
}

TEST_P(RainExportTest, FiveMinuteSlotsAndTheHourlyRowsAfterThem)
{
    UseType(2);
    CacheReadings({{"08:00:00", "10.0"}, {"08:05:00", "10.5"}, {"08:10:00", "11.0"}});
    Export(At(0, 8, 0), At(0, 9, 0));
    ExpectRows({{"08:05:00", 0.5, 0.05}, {"08:10:00", 0.5, 0.05}});
    EXPECT_EQ(HourlyRows().size(), 1u);
    ASSERT_FALSE(HourlyRows().empty());
    EXPECT_EQ(HourlyRows()[0][0], "2010-06-01 09:00:00");
    EXPECT_NEAR(Number(HourlyRows()[0][1]), 1.0, 1e-9);
    EXPECT_EQ(HourlyRows()[0][2], "7");
}

// A reading more than a second beyond its slot stays for the slots after
// it: the slots' amounts add up to the rain of the whole window.
TEST_P(RainExportTest, TheSlotWalkPassesOverNoReading)
{
    UseType(2);
    CacheReadings(
        {{"08:00:00", "10.0"}, {"08:05:00", "10.5"}, {"08:17:00", "11.5"}, {"08:20:00", "12.0"}, {"08:25:00", "12.5"}});
    Export(At(0, 8, 0), At(0, 9, 0));
    ExpectRows({{"08:05:00", 0.5, 0.05},
                {"08:10:00", 0.0, 0.05},
                {"08:15:00", 0.0, 0.05},
                {"08:20:00", 1.5, 0.05},
                {"08:25:00", 0.5, 0.05}});
}

// Hours end at every full hour after the window's start while it lies
// before the end: from 10:35 to 15:20 the hours ending 11:00 to 15:00.
TEST_P(RainExportTest, HourlyRowsOfTheHoursThatEndInTheWindow)
{
    UseType(2);
    CacheReadings({{"10:35:00", "1.0"}, {"10:40:00", "1.5"}});
    Export(At(0, 10, 35), At(0, 15, 20));
    Rows times;
    for (const Row& row : HourlyRows()) times.push_back({row[0]});
    EXPECT_EQ(times, (Rows{{"2010-06-01 11:00:00"},
                           {"2010-06-01 12:00:00"},
                           {"2010-06-01 13:00:00"},
                           {"2010-06-01 14:00:00"},
                           {"2010-06-01 15:00:00"}}));
}

// The five-minute update leaves the hourly row of the same time be.
TEST_P(RainExportTest, AFiveMinuteRowAtAFullHourLeavesTheHourlyRowBe)
{
    UseType(2);
    OnExternal("INSERT INTO " + Table("ST_PPTN_R") +
               " (STCD,TM,DRP,INTV,WTH) VALUES ('1204','2010-06-01 09:00:00',7.5,1.00,'7')");
    OnExternal("INSERT INTO " + Table("ST_PPTN_R") +
               " (STCD,TM,DRP,INTV) VALUES ('1204','2010-06-01 09:00:00',9.0,0.05)");
    CacheReadings({{"08:55:00", "1.0"}, {"09:00:00", "1.5"}});
    Export(At(0, 8, 55), At(0, 9, 0));
    ExpectRows({{"09:00:00", 0.5, 0.05}});
    ASSERT_EQ(HourlyRows().size(), 1u);
    EXPECT_NEAR(Number(HourlyRows()[0][1]), 0.5, 1e-9) << "computed again from the five-minute rows";
    const std::vector<std::string> statements = TakeStatements();
    EXPECT_NE(std::find(statements.begin(), statements.end(),
                        "UPDATE " + Table("ST_PPTN_R") +
                            " SET DRP=0.5, INTV='0.05' WHERE STCD='1204' AND TM={ts '2010-06-01 09:00:00'} AND "
                            "INTV=0.05"),
              statements.end())
        << ::testing::PrintToString(statements);
}

// A station owed a day whose rain came in without a cache of its own (its
// five-minute rows are in the external database only): the catch-up
// rebuilds the hourly rows of that day from them, and the day is done.
TEST_P(RainExportTest, TheCatchUpRebuildsTheHourlyRowsOfAStationWithoutACache)
{
    UseType(2);
    m_key = "7777";
    for (const char* time : {"08:05:00", "08:10:00"})
        OnExternal("INSERT INTO " + Table("ST_PPTN_R") + " (STCD,TM,DRP,INTV) VALUES ('7777','2010-06-01 " + time +
                   "',0.5,0.05)");
    OwedStationDays owed(PathIn("owed.txt"));
    owed.Owe("7777", At(0, 8, 0));
    const CatchUpOutcome outcome = RunCatchUp(owed, [] { return false; }, {});
    EXPECT_EQ(outcome.done, 1u);
    EXPECT_EQ(owed.Count(), 0u);
    // Every hour of the day, as the hourly thread writes them.
    const Rows hours = HourlyRows();
    ASSERT_EQ(hours.size(), 24u);
    for (const Row& hour : hours) {
        SCOPED_TRACE(hour[0]);
        EXPECT_NEAR(Number(hour[1]), hour[0] == "2010-06-01 09:00:00" ? 1.0 : 0.0, 1e-9);
    }
}

REEXPORT_INSTANTIATE(RainExportTest);

}  // namespace
}  // namespace reexporttest
