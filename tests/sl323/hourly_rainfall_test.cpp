// The hourly rows of database type 2: window sums of the five-minute rows,
// the weather code, insert or update, the station loop and the failure paths,
// on every engine.
#include "sl323/hourly_rainfall.h"

#include <string>
#include <vector>

#include "core/sql_text.h"
#include "core/station_keys.h"
#include "core/type_registration.h"
#include "host/huxbase.h"
#include "localcache/station_databases.h"
#include "mapping/mapping_store.h"
#include "mapping/station_code_map.h"
#include "realtime/hourly_rain_thread.h"
#include "sl323/ext_db.h"
#include "sl323/writers.h"
#include "tests/sl323/hourly_rain_fixture.h"
#include "tests/support/host_log.h"
#include "tests/support/samples.h"
#include "tests/support/store_results.h"

namespace hourlytest {
namespace {

// Any computation time from 09:00:00 to 09:59:59 writes the row stamped with this end of the hour,
// so a call at 09:10 or 09:20 is read back here.
constexpr const char* kHourEnd = "2010-06-01 09:00:00";

// Adds nothing to the fixture; the instantiation at the end binds the engines to this name.
class HourlyRainfallTest : public HourlyRainTest {};

// Every case is a station of its own, so the rows of one case never enter the window sum of
// another.
struct SumCase {
    const char* code;               // also the station code
    // Pasted unquoted into the INSERT, so "NULL" becomes an SQL null. At most three entries, as
    // the loop below has only three minutes to give them.
    std::vector<const char*> drps;  // five-minute rows at 08:05, 08:10, ...
    // Already rounded to one decimal, as the hourly row is written: a sum of 0.02 is expected as
    // 0.0.
    double drp;                     // the hourly row's DRP
    const char* wth;
};

TEST_P(HourlyRainfallTest, HourlyRowHoldsTheWindowSumAndTheWeatherCode)
{
    // Hundredths, so that sums on both sides of 0.01 reach the computation.
    RetypeDrp("numeric(5,2)");
    // The weather code follows the sum before rounding: 0.01 and 0.02 both give a DRP of 0.0, yet
    // the first gets 8 and the second 7. A null amount counts as zero, and a station without any
    // five-minute rows still gets an hourly row, with 0.0 and 8.
    const std::vector<SumCase> cases = {
        {"rain", {"0.5", "0.0", "1.5"}, 2.0, "7"},
        {"hundredth", {"0.01"}, 0.0, "8"},
        {"above", {"0.02"}, 0.0, "7"},
        {"nullzero", {"NULL", "0.3"}, 0.3, "7"},
        {"norows", {}, 0.0, "8"},
        // Summed in single precision: 0.15f lies above 0.15, the double below.
        {"single", {"0.15"}, 0.2, "7"},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(c.code);
        Db().AddStation(c.code);
        const char* minutes[] = {"05", "10", "15"};
        for (size_t i = 0; i < c.drps.size(); ++i)
            AddFiveMinuteRow(c.code, std::string("2010-06-01 08:") + minutes[i] + ":00", c.drps[i]);
        ComputeStationHourlyRainfall(c.code, At(9, 10));
        const std::optional<HourlyRow> row = Hourly(c.code, kHourEnd);
        // Must stop the test here: the next lines dereference the optional, which is undefined
        // when no row was written.
        ASSERT_TRUE(row);
        EXPECT_NEAR(row->drp, c.drp, 1e-6);
        EXPECT_EQ(row->wth, c.wth);
    }
    // One look at the end covers all cases, since the log gathers the lines of the whole loop.
    EXPECT_FALSE(Logged(" SL323 Error SQL: "));
}

// The window is open at its start and closed at its end, so an amount on a full hour belongs to
// the hour it ends. Of the rows below, 08:00 goes to the eight o'clock row (1.0), 08:05 and 09:00
// to the nine o'clock row (0.5 + 0.2 = 0.7), and 09:05 to the ten o'clock row (4.0).
TEST_P(HourlyRainfallTest, WindowRunsFromAfterTheHourStartUpToTheHourEnd)
{
    AddFiveMinuteRow("1204", "2010-06-01 08:00:00", "1.0");
    AddFiveMinuteRow("1204", "2010-06-01 08:05:00", "0.5");
    AddFiveMinuteRow("1204", "2010-06-01 09:00:00", "0.2");
    AddFiveMinuteRow("1204", "2010-06-01 09:05:00", "4.0");
    // An hourly row inside the window is not a five-minute amount.
    AddHourlyRow("1204", "2010-06-01 08:30:00", "9.0");

    // The time is cut down to its hour, not rounded: 09:59:59 still computes the row of 09:00, and
    // 10:00 sharp already that of 10:00.
    for (const CDateTime& time : {At(8, 10), At(9, 59, 59), At(10, 0)}) ComputeStationHourlyRainfall("1204", time);

    const std::optional<HourlyRow> eight = Hourly("1204", "2010-06-01 08:00:00");
    const std::optional<HourlyRow> nine = Hourly("1204", kHourEnd);
    const std::optional<HourlyRow> ten = Hourly("1204", "2010-06-01 10:00:00");
    ASSERT_TRUE(eight && nine && ten);
    EXPECT_NEAR(eight->drp, 1.0, 1e-6);
    EXPECT_NEAR(nine->drp, 0.7, 1e-6);
    EXPECT_NEAR(ten->drp, 4.0, 1e-6);
}

TEST_P(HourlyRainfallTest, FirstHourOfADayTakesItsWindowFromThePreviousDay)
{
    // Lies exactly on the open start of the window and must stay out; counted in, it would make
    // the midnight row 1.7 instead of 0.7.
    AddFiveMinuteRow("1204", "2010-05-31 23:00:00", "1.0");
    AddFiveMinuteRow("1204", "2010-05-31 23:55:00", "0.5");
    AddFiveMinuteRow("1204", "2010-06-01 00:00:00", "0.2");

    // The window ends at 2010-06-01 00:00 and starts at 2010-05-31 23:00, so stepping back one
    // hour has to change the day and the month as well.
    ComputeStationHourlyRainfall("1204", At(0, 10));

    const std::optional<HourlyRow> midnight = Hourly("1204", "2010-06-01 00:00:00");
    ASSERT_TRUE(midnight);
    EXPECT_NEAR(midnight->drp, 0.7, 1e-6);
    EXPECT_FALSE(Logged(" SL323 Error SQL: ")) << HostReadLog();
}

// The statements are compared as exact text, tabs and spaces included, so any change to how the
// plug-in words them shows up here, even one that the databases would not notice.
TEST_P(HourlyRainfallTest, StatementsFollowTheirFormsAndASecondComputationUpdates)
{
    // A quote in the code is doubled inside every literal.
    const std::string code = "12'4";
    const std::string stcd = "STCD='12''4'";
    AddFiveMinuteRow(code, "2010-06-01 08:05:00", "0.5");
    AddFiveMinuteRow(code, "2010-06-01 08:10:00", "1.5");

    ComputeStationHourlyRainfall(code, At(9, 10));
    // Arrives after the first computation. The second one sums the whole window anew, 0.5 + 1.5 +
    // 0.3 = 2.3, instead of adding to the stored 2.0.
    AddFiveMinuteRow(code, "2010-06-01 08:15:00", "0.3");
    ComputeStationHourlyRainfall(code, At(9, 20));

    const std::string window = "SELECT DRP FROM " + Owner() + "ST_PPTN_R WHERE " + stcd +
                               " AND INTV=0.05 AND TM>{ts '2010-06-01 08:00:00'} AND TM<={ts '2010-06-01 09:00:00'}"
                               " ORDER BY TM ASC";
    const std::string probe = "SELECT STCD,TM,INTV FROM " + Owner() + "ST_PPTN_R WHERE " + stcd +
                              " AND TM={ts '2010-06-01 09:00:00'} AND INTV=1.00";
    const std::string insert = "INSERT INTO " + Owner() +
                               "ST_PPTN_R (STCD,TM,DRP,INTV,WTH) \t\t\t\t  VALUES ('12''4',{ts '2010-06-01 09:00:00'},"
                               " 2.0,1.00,7)";
    const std::string update = "UPDATE " + Owner() + "ST_PPTN_R SET DRP=2.3, WTH=7 WHERE " + stcd +
                               " AND TM={ts '2010-06-01 09:00:00'} AND INTV=1.00";
    // Each computation sums, probes for the hourly row and then writes; the probe's answer decides
    // between INSERT and UPDATE. No station check is among the statements: computing a single
    // station does not ask whether the database knows it, as the loop over all stations does.
    EXPECT_EQ(m_statements, (std::vector<std::string>{window, probe, insert, window, probe, update}));

    EXPECT_EQ(HourlyRowCount(), 1u);
    const std::optional<HourlyRow> row = Hourly(code, kHourEnd);
    ASSERT_TRUE(row);
    EXPECT_NEAR(row->drp, 2.3, 1e-6);
    EXPECT_EQ(row->wth, "7");
    // The five-minute row is still there under its own INTV; the update touched the hourly row
    // only.
    EXPECT_EQ(RowsAt(code, "2010-06-01 08:15:00", "0.05").size(), 1u);
    EXPECT_FALSE(Logged(" SL323 Error SQL: "));
}

// Maps the RTU to the station code in the host database and loads the map.
void MapRtu(int rtuId, const std::string& code)
{
    // A failure here leaves only this helper, not the test that called it.
    ASSERT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    CHUXTOSLID mapping;
    mapping.m_rtuId = rtuId;
    mapping.m_stationCode = code;
    ExecuteMapping(kOpInsert, mapping);
    // Has to follow the insert: the map is filled from the stored mappings, so a mapping added
    // after loading would not be in it.
    LoadStationCodeMap();
}

TEST_P(HourlyRainfallTest, EveryKnownStationOfTheHostGetsItsRowInRtuOrder)
{
    // Any RTU type counts; the key is the mapped code, else the RTU id.
    MapRtu(1207, "60101500");
    // Four RTUs, one per outcome: 1204 is known by its id, 1205 is missing from the station table,
    // 1206 is known but has no rain rows, and 1207 is mapped to another code.
    HostDefineRTU(1206, "pump", 6);
    HostDefineRTU(1204, "river", 5);
    HostDefineRTU(1205, "unknown", 2);
    HostDefineRTU(1207, "mapped", 7);
    Db().AddStation("1204");
    Db().AddStation("1206");
    Db().AddStation("60101500");
    // The bare id of the mapped RTU is made known and given rain too, so that its missing hourly
    // row can only mean that the mapped code replaced the id.
    Db().AddStation("1207");
    for (const char* code : {"1204", "1205", "60101500", "1207"}) AddFiveMinuteRow(code, "2010-06-01 08:30:00", "1.0");
    std::vector<std::string> dropped;

    // The empty second argument means that no stop is ever asked for; the third is told of each
    // station whose hour failed.
    ComputeHourlyRainfall(At(9, 10), {}, [&](const std::string& key, const CDateTime&) { dropped.push_back(key); });

    EXPECT_TRUE(dropped.empty()) << "nothing failed, a station unknown to the database included";

    EXPECT_TRUE(Hourly("1204", kHourEnd));
    EXPECT_FALSE(Hourly("1205", kHourEnd));
    const std::optional<HourlyRow> empty = Hourly("1206", kHourEnd);
    ASSERT_TRUE(empty);
    EXPECT_NEAR(empty->drp, 0.0, 1e-6);
    EXPECT_EQ(empty->wth, "8");
    EXPECT_TRUE(Hourly("60101500", kHourEnd));
    EXPECT_FALSE(Hourly("1207", kHourEnd));
    // The rows of 1204, 1206 and 60101500, and no others.
    EXPECT_EQ(HourlyRowCount(), 3u);
}

// The real-time writers put the rows of an RTU mapped to an empty code under
// its decimal id; its hourly row goes there too.
TEST_P(HourlyRainfallTest, RtuMappedToAnEmptyCodeGetsItsRowUnderItsDecimalId)
{
    MapRtu(1208, "");
    HostDefineRTU(1208, "unnamed", 5);
    Db().AddStation("1208");
    AddFiveMinuteRow("1208", "2010-06-01 08:30:00", "1.5");

    // Both callbacks may be left out.
    ComputeHourlyRainfall(At(9, 10));

    const std::optional<HourlyRow> row = Hourly("1208", kHourEnd);
    ASSERT_TRUE(row);
    EXPECT_NEAR(row->drp, 1.5, 1e-6);
    EXPECT_EQ(row->wth, "7");
    EXPECT_EQ(HourlyRowCount(), 1u);
}

TEST_P(HourlyRainfallTest, StationLoopEndsOnceAStopIsRequested)
{
    // Defined in reverse, so that the result also shows the loop going by RTU id and not by order
    // of definition.
    HostDefineRTU(1205, "second", 5);
    HostDefineRTU(1204, "first", 5);
    Db().AddStation("1204");
    Db().AddStation("1205");
    int asked = 0;

    // Answers no the first time and yes from the second on: 1204 is let through and the loop ends
    // before 1205. Neither station has rain, but a computed one would still get its zero row.
    ComputeHourlyRainfall(At(9, 10), [&] { return ++asked > 1; });

    EXPECT_TRUE(Hourly("1204", kHourEnd));
    EXPECT_FALSE(Hourly("1205", kHourEnd));
}

TEST_P(HourlyRainfallTest, FailingWindowSumIsLoggedAndWritesNothing)
{
    // The window sum reads DRP, so the very first statement is refused; neither a probe nor a
    // write may follow.
    Db().Sql().Exec("ALTER TABLE " + Pptn() + " DROP COLUMN DRP");

    ComputeStationHourlyRainfall("1204", At(9, 10));

    ASSERT_EQ(m_statements.size(), 1u);
    EXPECT_TRUE(Logged(ErrorLine(m_statements[0]))) << HostReadLog();
    EXPECT_EQ(HourlyRowCount(), 0u);
    // Taken between the two computations: had the refused statement closed the connection, the
    // second computation would have to connect again and raise the count.
    const int attempts = ExtDBConnectAttempts();
    ComputeStationHourlyRainfall("1204", At(9, 10));
    EXPECT_EQ(ExtDBConnectAttempts(), attempts) << "a refused statement leaves the connection open";
}

TEST_P(HourlyRainfallTest, FailingProbeIsLoggedAndWritesNothing)
{
    AddFiveMinuteRow("1204", "2010-06-01 08:30:00", "1.0");
    // The table goes away between the window sum and the probe, so that
    // only the probe fails.
    SetExtDBStatementObserver([this](const std::string& text) {
        // This observer replaces the one set by the fixture, so it has to record the statements
        // itself.
        m_statements.push_back(text);
        // The observer runs before the statement is executed, which is why a rename made here
        // reaches the probe. The window sum starts with "SELECT DRP" and does not match.
        if (text.rfind("SELECT STCD,TM,INTV ", 0) == 0)
            Db().Sql().Exec("ALTER TABLE " + Pptn() + " RENAME TO ST_PPTN_X");
    });

    ComputeStationHourlyRainfall("1204", At(9, 10));

    ASSERT_EQ(m_statements.size(), 2u);
    const std::string log = HostReadLog();
    EXPECT_EQ(HostLogCount(" SL323 Error SQL: "), 1u) << log;
    EXPECT_NE(log.find(ErrorLine(m_statements[1])), std::string::npos) << log;
    EXPECT_EQ(m_statements.size(), 2u) << "no write after the failed probe";
    const int attempts = ExtDBConnectAttempts();
    // Any further statement would reconnect if the failed probe had closed the connection.
    ExecExtDBSQL("SELECT 1");
    EXPECT_EQ(ExtDBConnectAttempts(), attempts) << "a refused statement leaves the connection open";
}

TEST_P(HourlyRainfallTest, FailingWritesAreLoggedAndTheNextStationIsStillComputed)
{
    // Neither the window sum nor the probe names WTH, so both succeed and only the INSERT or
    // UPDATE fails.
    Db().Sql().Exec("ALTER TABLE " + Pptn() + " DROP COLUMN WTH");
    HostDefineRTU(1204, "first", 5);
    HostDefineRTU(1205, "second", 5);
    Db().AddStation("1204");
    Db().AddStation("1205");
    AddFiveMinuteRow("1204", "2010-06-01 08:30:00", "1.0");
    // An hourly row that exists already sends 1205 down the UPDATE path, while 1204 takes the
    // INSERT path; one run covers both failures.
    AddHourlyRow("1205", kHourEnd, "5.0");
    std::vector<std::string> dropped;
    const auto noteDropped = [&](const std::string& key, const CDateTime& hourStart) {
        // The callback gets the start of the hour, 08:00, although the row it stands for carries
        // the end, 09:00.
        dropped.push_back(key + " " + TimeText(hourStart));
    };

    ComputeHourlyRainfall(At(9, 10), {}, noteDropped);

    EXPECT_EQ(dropped, (std::vector<std::string>{"1204 2010-06-01 08:00:00", "1205 2010-06-01 08:00:00"}));

    const std::string insert = "INSERT INTO " + Owner() +
                               "ST_PPTN_R (STCD,TM,DRP,INTV,WTH) \t\t\t\t  VALUES ('1204',{ts '2010-06-01 09:00:00'},"
                               " 1.0,1.00,7)";
    // The 5.0 of the existing hourly row is no five-minute amount, so the sum for 1205 is zero and
    // the code 8.
    const std::string update = "UPDATE " + Owner() +
                               "ST_PPTN_R SET DRP=0, WTH=8 WHERE STCD='1205' AND TM={ts '2010-06-01 09:00:00'} AND "
                               "INTV=1.00";
    const std::string log = HostReadLog();
    EXPECT_EQ(HostLogCount(" SL323 Error SQL: "), 2u) << log;
    EXPECT_NE(log.find(ErrorLine(insert)), std::string::npos) << log;
    EXPECT_NE(log.find(ErrorLine(update)), std::string::npos) << log;
    EXPECT_TRUE(Db().Query("SELECT DRP FROM " + Pptn() + " WHERE STCD='1204' AND INTV=1.00").empty());
    const std::vector<huxtest::Row> kept = Db().Query("SELECT DRP FROM " + Pptn() + " WHERE STCD='1205' AND INTV=1.00");
    // The refused update leaves the old amount in place.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NEAR(huxtest::Number(kept[0][0]), 5.0, 1e-6);
}

// Two five-minute amounts near the float limit sum to infinity in single
// precision: the sum is logged and the station's row skipped, never sent
// as "inf"; the next station is computed still.
TEST_P(HourlyRainfallTest, ANonFiniteSumIsLoggedAndItsRowSkipped)
{
    // The standard's numeric(5,1) ends at 9999.9 and would refuse the amounts below.
    RetypeDrp("double precision");
    HostDefineRTU(1204, "flooded", 5);
    HostDefineRTU(1205, "dry", 5);
    Db().AddStation("1204");
    Db().AddStation("1205");
    // Each amount fits a float, whose limit is about 3.4e38, but their sum of 6e38 does not.
    // Summed in double precision it would stay finite and the test would lose its point.
    AddFiveMinuteRow("1204", "2010-06-01 08:05:00", "3e38");
    AddFiveMinuteRow("1204", "2010-06-01 08:10:00", "3e38");
    AddFiveMinuteRow("1205", "2010-06-01 08:10:00", "0.5");

    ComputeHourlyRainfall(At(9, 10));

    EXPECT_FALSE(Hourly("1204", kHourEnd)) << "no hourly row of a sum that is not a number";
    const std::optional<HourlyRow> dry = Hourly("1205", kHourEnd);
    ASSERT_TRUE(dry);
    EXPECT_NEAR(dry->drp, 0.5, 1e-6);
    // The plug-in's SQL has no lower-case "inf" or "nan" of its own, so a match could only come
    // from a formatted number.
    for (const std::string& statement : m_statements) {
        EXPECT_EQ(statement.find("inf"), std::string::npos) << statement;
        EXPECT_EQ(statement.find("nan"), std::string::npos) << statement;
    }
    const std::string log = HostReadLog();
    EXPECT_EQ(huxtest::HostLogCount("SL323: hourly rainfall of station 1204 at 2010-06-01 09:00:00 is not a finite "
                                    "number (inf); row skipped\n"),
              1u)
        << log;
    EXPECT_EQ(huxtest::HostLogCount(" SL323 Error SQL: "), 0u) << log;
}

// At 10:00 the five-minute row and the hourly row share station and time and differ only in INTV.
// Rewriting the sample must therefore update by INTV too, or it would overwrite the hourly amount.
TEST_P(HourlyRainfallTest, RewritingAFullHourSampleKeepsTheHourlyRow)
{
    constexpr int kSensor = 12041;
    HostDefineRTU(1204, "gauge", 5);
    HostDefineSensor(kSensor, 1204, 100);
    // The earlier reading that rainfall is measured from: 10.5 gives an amount of 0.5, and the
    // rewritten 11.0 gives 1.0.
    HostStoreReading(kSensor, At(9, 55), 10.0f);
    HuxSample sample = huxtest::MakeSample(kSensor, At(10, 0), 10.5f);
    WriteRainfall(sample, "1204");
    ComputeStationHourlyRainfall("1204", At(10, 10));

    sample.value = 11.0f;
    WriteRainfall(sample, "1204");

    const std::vector<huxtest::Row> fiveMinute = RowsAt("1204", "2010-06-01 10:00:00", "0.05");
    ASSERT_EQ(fiveMinute.size(), 1u);
    EXPECT_NEAR(huxtest::Number(fiveMinute[0][0]), 1.0, 1e-6);
    const std::optional<HourlyRow> hourly = Hourly("1204", "2010-06-01 10:00:00");
    ASSERT_TRUE(hourly);
    // Still the 0.5 of the first write, since nothing has computed the hour again after the sample
    // changed.
    EXPECT_NEAR(hourly->drp, 0.5, 1e-6);
    EXPECT_EQ(hourly->wth, "7");
    EXPECT_FALSE(Logged(" SL323 Error SQL: ")) << HostReadLog();
}

INSTANTIATE_TEST_SUITE_P(Engines, HourlyRainfallTest, ::testing::ValuesIn(huxtest::kEveryEngine), EngineCaseName);

}  // namespace
}  // namespace hourlytest
