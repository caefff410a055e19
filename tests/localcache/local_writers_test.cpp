// The local cache writers: which samples are cached in which table and
// column, insert versus update of a row by its time, the number forms of
// both statements, and the abnormal-value filter.

#include <algorithm>
#include <iterator>
#include <optional>
#include <sys/stat.h>

#include "core/data_type_routes.h"
#include "core/sql_text.h"
#include "huxhost/host_control.h"
#include "realtime/dispatcher.h"
#include "tests/localcache/local_cache_fixture.h"
#include "tests/support/store_results.h"

namespace localcachetest {
namespace {

using huxtest::Row;
using Rows = std::vector<Row>;

using LocalWritersTest = LocalCacheTest;

// One combination and the place where its value must be cached. Two tests read these rows: one
// asks the routing table directly, the other saves a real sample, so a wrong row fails both.
struct RouteCase {
    int rtuType;
    int dataType;
    int databaseType;
    const char* table;  // nullptr: not cached
    const char* column;
};

// The same data type can need several rows. A water level goes to ST_RSVR_R for a reservoir and to
// ST_RIVER_R for the other RTU types here, and kDataFactV is cached with TYPE 1 but not with 0 or
// 2.
const RouteCase kRouteCases[] = {
    {kRtuRiver, kDataRainfall, 1, "ST_PPTN_R", "DRP"},
    {kRtuReservoir, kDataWaterLevel, 1, "ST_RSVR_R", "RZ"},
    {kRtuRiver, kDataWaterLevel, 1, "ST_RIVER_R", "Z"},
    {kRtuPumpingStation, kDataWaterLevel, 1, "ST_RIVER_R", "Z"},
    {kRtuSluice, kDataWaterLevel, 1, "ST_RIVER_R", "Z"},
    {kRtuPumpingStation, kDataPumpUpstream, 1, "ST_PUMP_R", "PPUPZ"},
    {kRtuPumpingStation, kDataPumpDownstream, 1, "ST_PUMP_R", "PPDWZ"},
    {kRtuSluice, kDataSluiceUpstream, 1, "ST_WAS_R", "UPZ"},
    {kRtuSluice, kDataSluiceDownstream, 1, "ST_WAS_R", "DWZ"},
    {kRtuRiver, kDataFactV, 0, nullptr, nullptr},
    {kRtuRiver, kDataFactV, 1, "ST_V_R", "FACTV"},
    {kRtuRiver, kDataFactV, 2, nullptr, nullptr},
    {kRtuRiver, 206, 1, nullptr, nullptr},
};

// The routing table says the same as the cases, and every route has a case.
TEST(CacheRoutes, TheRoutingTableKeepsEachKindOfValueWhereTheCasesSay)
{
    for (const RouteCase& c : kRouteCases) {
        SCOPED_TRACE("RTU type " + std::to_string(c.rtuType) + ", data type " + std::to_string(c.dataType) + ", TYPE " +
                     std::to_string(c.databaseType));
        const std::optional<DataTypeRoute> route = RouteOf(c.dataType, DatabaseTypeOf(c.databaseType));
        // An expected route that is missing ends the test here, so the code below reads the route
        // only when there is one. Rows without a table have no column to compare and are left at
        // the next line.
        ASSERT_EQ(route.has_value(), c.table != nullptr);
        if (!route) continue;
        // The route alone does not settle the place: the RTU type picks between tables, as for the
        // water level.
        const CacheColumn column = CacheColumnOf(*route, c.rtuType);
        EXPECT_STREQ(column.table, c.table);
        EXPECT_STREQ(column.column, c.column);
    }
    // The other direction: a route added to the table without a row in kRouteCases fails here. A
    // row with a null table does not count, since it says nothing about where the value goes.
    for (const DataTypeRoute& route : DataTypeRoutes()) {
        const bool cased = std::any_of(std::begin(kRouteCases), std::end(kRouteCases), [&](const RouteCase& c) {
            return c.dataType == route.dataType && c.table != nullptr;
        });
        EXPECT_TRUE(cased) << "data type " << route.dataType << " has no case";
    }
}

// Has to name every table used in kRouteCases. With one left out, the loop over these tables would
// never reach that case's own table, and the case would pass without its row being read.
const char* const kValueTables[] = {"ST_PPTN_R", "ST_RIVER_R", "ST_RSVR_R", "ST_PUMP_R", "ST_WAS_R", "ST_V_R"};

// Saves one sample per case through the whole writer, then looks into all value tables, so a value
// that lands in a second table as well is found too.
TEST_F(LocalWritersTest, EachKindOfValueGoesToItsTableAndColumn)
{
    // Raised before each use, so the 13 cases get RTUs 101 to 113. Each has a station file of its
    // own, and no row of an earlier case can be mistaken for this one's.
    int rtuId = 100;
    for (const RouteCase& c : kRouteCases) {
        SCOPED_TRACE("RTU type " + std::to_string(c.rtuType) + ", data type " + std::to_string(c.dataType) + ", TYPE " +
                     std::to_string(c.databaseType));
        SetSettings(true, c.databaseType);
        const int sensor = DefineSensor(++rtuId, c.rtuType, c.dataType);
        auto station = Station(std::to_string(rtuId));

        station->SaveSamples(MakeBatch(rtuId, {MakeSample(sensor, BaseTime(), 7.25f)})->batch());

        if (c.table == nullptr) {
            // A sample without a route must not even create the file; an empty one would already
            // be wrong.
            EXPECT_FALSE(station->LocalDBExists());
            continue;
        }
        for (const char* table : kValueTables) {
            const Rows rows = StationRows(*station, std::string("SELECT * FROM ") + table);
            if (std::string(table) != c.table) {
                EXPECT_TRUE(rows.empty()) << table;
                continue;
            }
            // 7.25 is exact in binary, so rain's single decimal is a tie, and 7.2 is the expected
            // result, not 7.3. The three decimals of the other columns keep 7.25 whole.
            EXPECT_EQ(StationRows(*station, std::string("SELECT TM, ") + c.column + " FROM " + table),
                      (Rows{{"2010-06-15 08:00:00", c.dataType == kDataRainfall ? "7.2" : "7.25"}}));
        }
    }
    EXPECT_TRUE(HostLogLinesWith("Error").empty());
}

// All three samples come in one batch, so the probe for the second must already see the row that
// the first inserted. The 1.5 at 08:00 is then overwritten with 2.75, while 08:05 gets a new row.
TEST_F(LocalWritersTest, SecondSampleOfTheSameTableAndTimeUpdatesTheRow)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataWaterLevel);
    auto station = Station("1204");
    station->SaveSamples(MakeBatch(1204, {MakeSample(sensor, BaseTime(), 1.5f), MakeSample(sensor, BaseTime(), 2.75f),
                                          MakeSample(sensor, MinutesAfterBase(5), 3.0f)})
                             ->batch());
    // Q stays null because a water level writes only Z, on insert and on update alike.
    EXPECT_EQ(StationRows(*station, "SELECT TM, Z, Q FROM ST_RIVER_R ORDER BY TM"),
              (Rows{{"2010-06-15 08:00:00", "2.75", huxtest::kNull}, {"2010-06-15 08:05:00", "3.0", huxtest::kNull}}));
}

// The upstream level inserts the row. The downstream level finds that time in ST_PUMP_R and
// updates its own column, which must leave PPUPZ at 4.5.
TEST_F(LocalWritersTest, PumpingStationLevelsOfOneTimeShareOneRow)
{
    const int upstream = DefineSensor(1300, kRtuPumpingStation, kDataPumpUpstream);
    const int downstream = DefineSensor(1300, kRtuPumpingStation, kDataPumpDownstream);
    auto station = Station("1300");
    station->SaveSamples(
        MakeBatch(1300, {MakeSample(upstream, BaseTime(), 4.5f), MakeSample(downstream, BaseTime(), 1.25f)})->batch());
    EXPECT_EQ(StationRows(*station, "SELECT TM, PPUPZ, PPDWZ FROM ST_PUMP_R"),
              (Rows{{"2010-06-15 08:00:00", "4.5", "1.25"}}));
}

// A value with the numbers expected in the column after it is saved once (inserted) and once more
// for the same time (updated).
struct NumberFormCase {
    int rtuType;
    int dataType;
    const char* table;
    const char* column;
    float value;
    double inserted;
    double updated;
};

// Inserts keep one decimal of rain and three of a level; updates write up
// to six significant digits, except the levels of pumping stations and
// sluices (three decimals both ways).
const NumberFormCase kNumberFormCases[] = {
    {kRtuRiver, kDataRainfall, "ST_PPTN_R", "DRP", 12.34f, 12.3, 12.34},
    {kRtuRiver, kDataWaterLevel, "ST_RIVER_R", "Z", 12.34567f, 12.346, 12.3457},
    {kRtuReservoir, kDataWaterLevel, "ST_RSVR_R", "RZ", 123.4567f, 123.457, 123.457},
    {kRtuPumpingStation, kDataPumpUpstream, "ST_PUMP_R", "PPUPZ", 1.23456f, 1.235, 1.235},
    {kRtuPumpingStation, kDataPumpDownstream, "ST_PUMP_R", "PPDWZ", 1.23456f, 1.235, 1.235},
    {kRtuSluice, kDataSluiceUpstream, "ST_WAS_R", "UPZ", 1.23456f, 1.235, 1.235},
    {kRtuSluice, kDataSluiceDownstream, "ST_WAS_R", "DWZ", 1.23456f, 1.235, 1.235},
    {kRtuRiver, kDataFactV, "ST_V_R", "FACTV", 0.1234567f, 0.123, 0.123457},
};

// The same sample is saved twice, which takes it through both statements. Rain of 12.34 is first
// inserted as 12.3; the second save finds the row and updates it to 12.34.
TEST_F(LocalWritersTest, InsertAndUpdateWriteTheirOwnNumberForms)
{
    int rtuId = 100;
    for (const NumberFormCase& c : kNumberFormCases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const int sensor = DefineSensor(++rtuId, c.rtuType, c.dataType);
        auto station = Station(std::to_string(rtuId));
        const std::string query = std::string("SELECT ") + c.column + " FROM " + c.table;

        station->SaveSamples(MakeBatch(rtuId, {MakeSample(sensor, BaseTime(), c.value)})->batch());
        Rows rows = StationRows(*station, query);
        ASSERT_EQ(rows.size(), 1u);
        // The comparison is as good as exact, so the column must hold the rounded decimal. The
        // float 12.34f merely widened to double would differ from 12.34 and fail.
        EXPECT_DOUBLE_EQ(Number(rows[0][0]), c.inserted);

        station->SaveSamples(MakeBatch(rtuId, {MakeSample(sensor, BaseTime(), c.value)})->batch());
        rows = StationRows(*station, query);
        // Still one row: the second save changed it and did not insert another.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_DOUBLE_EQ(Number(rows[0][0]), c.updated);
    }
}

struct StateCase {
    int32_t stateWord;
    bool cachedWithoutErrorData;
};

// The cases fit a limit of 3000 on the remainder by 10000: 12500 leaves 2500 and is cached, 13000
// leaves 3000 and is not. A negative state stays below the limit.
const StateCase kStateCases[] = {{0, true},     {2999, true},   {3000, false}, {9999, false},
                                 {12500, true}, {13000, false}, {-3000, true}};

TEST_F(LocalWritersTest, AbnormalSamplesAreCachedOnlyWithTheAbnormalDataFlag)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    for (const bool errorData : {false, true}) {
        SetSettings(errorData, 1);
        int minute = 0;
        for (const StateCase& c : kStateCases) {
            SCOPED_TRACE("state " + std::to_string(c.stateWord) + ", ERRORDATA " + std::to_string(errorData));
            // The key names the file, whatever RTU the batch is for, so the two passes do not see
            // each other's rows although their minutes are the same.
            auto station = Station(errorData ? "with" : "without");
            // A minute for each state, 08:01 to 08:07, so that the query below can find only this
            // state's row. The first state is an accepted one, which means the file exists before
            // a refused state is looked up.
            const CDateTime time = MinutesAfterBase(++minute);
            station->SaveSamples(MakeBatch(1204, {MakeSample(sensor, time, 1.0f, c.stateWord)})->batch());
            const Rows rows = StationRows(*station, "SELECT DRP FROM ST_PPTN_R WHERE TM = '" + TimeText(time) + "'");
            EXPECT_EQ(rows.size(), errorData || c.cachedWithoutErrorData ? 1u : 0u);
        }
    }
}

// Covers both gaps in the host's data: a sensor that it does not know, and a known sensor whose
// RTU it does not know.
TEST_F(LocalWritersTest, SampleOfAnUnknownSensorOrRtuIsSkippedQuietly)
{
    const int rain = DefineSensor(1204, kRtuRiver, kDataRainfall);
    HostDefineSensor(990001, 9900, kDataWaterLevel);  // RTU 9900 unknown to the host
    auto station = Station("1204");
    // The unknown sensor 777 comes first, so the test also shows that skipping it does not end the
    // batch.
    station->SaveSamples(
        MakeBatch(1204, {MakeSample(777, BaseTime(), 5.0f), MakeSample(rain, BaseTime(), 1.0f)})->batch());
    auto orphan = Station("9900");
    orphan->SaveSamples(MakeBatch(9900, {MakeSample(990001, BaseTime(), 5.0f)})->batch());

    EXPECT_EQ(StationRows(*station, "SELECT DRP FROM ST_PPTN_R"), (Rows{{"1.0"}}));
    EXPECT_FALSE(orphan->LocalDBExists());
    EXPECT_TRUE(HostLogLinesWith("Error").empty());
}

// The writer does not look at a sample's age; removing old rows is left to DeleteOldData. The row
// of 2001 is therefore there until the purge and gone after it.
TEST_F(LocalWritersTest, ValueOlderThanThePurgeLimitIsWrittenAllTheSame)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    auto station = Station("1204");
    station->SaveSamples(MakeBatch(1204, {MakeSample(sensor, CDateTime(2001, 1, 1, 0, 0, 0), 3.0f)})->batch());
    EXPECT_EQ(StationRows(*station, "SELECT TM, DRP FROM ST_PPTN_R"), (Rows{{"2001-01-01 00:00:00", "3.0"}}));
    station->DeleteOldData();
    EXPECT_TRUE(StationRows(*station, "SELECT TM FROM ST_PPTN_R").empty());
}

// Every answer of the row probe: the row there, no such row, a statement
// that the cache refuses (its table gone), the station's file out of reach
// (a folder in its place).
TEST_F(LocalWritersTest, TheRowProbeAnswersDoneNoRowFailedOrUnreachable)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataWaterLevel);
    auto station = Station("1204");
    station->SaveSamples(MakeBatch(1204, {MakeSample(sensor, BaseTime(), 1.5f)})->batch());
    EXPECT_EQ(station->RecordExists(BaseTime(), "ST_RIVER_R").kind(), huxtest::kDone);
    EXPECT_EQ(station->RecordExists(MinutesAfterBase(5), "ST_RIVER_R").kind(), huxtest::kNoRow);
    // Dropping the table makes the probe's statement fail while the file can still be reached,
    // which separates kFailed from kUnreachable.
    ASSERT_EQ(station->ExecuteSQL("DROP TABLE ST_RIVER_R").kind(), huxtest::kDone);
    EXPECT_EQ(station->RecordExists(BaseTime(), "ST_RIVER_R").kind(), huxtest::kFailed);
    EXPECT_EQ(HostLogLinesWith("CSaveHisData Error SQL : SELECT TM FROM ST_RIVER_R").size(), 1u);

    // A second station, as the first one has already used its file. The folder has to be there
    // before this one first connects.
    auto unreachable = Station("1300");
    ASSERT_EQ(mkdir(unreachable->DatabaseFilePath().c_str(), 0755), 0);
    EXPECT_EQ(unreachable->RecordExists(BaseTime(), "ST_RIVER_R").kind(), huxtest::kUnreachable);
}

TEST_F(LocalWritersTest, RecordExistsFindsARowByItsTime)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    auto station = Station("1204");
    // Nothing has been cached for this station yet, and the answer is still kNoRow, not a failure.
    EXPECT_EQ(station->RecordExists(BaseTime(), "ST_PPTN_R").kind(), huxtest::kNoRow);
    station->SaveSamples(MakeBatch(1204, {MakeSample(sensor, BaseTime(), 1.0f)})->batch());
    EXPECT_EQ(station->RecordExists(BaseTime(), "ST_PPTN_R").kind(), huxtest::kDone);
    EXPECT_EQ(station->RecordExists(MinutesAfterBase(1), "ST_PPTN_R").kind(), huxtest::kNoRow);
    // The time exists in ST_PPTN_R only; a row in one table does not count for another.
    EXPECT_EQ(station->RecordExists(BaseTime(), "ST_RIVER_R").kind(), huxtest::kNoRow);
}

}  // namespace
}  // namespace localcachetest
