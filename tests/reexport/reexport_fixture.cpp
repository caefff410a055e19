/*
 * Feeds samples through the host's history and the dispatcher, then reads the outcome back from
 * two sides: the station's SQLite cache file and the external database. SetUp fixes the host clock
 * and installs an observer that gathers statement texts under a lock, which TakeStatements hands
 * over. ExternalSnapshot and DeleteExternalFrom both take their tables from ComparedTables, so
 * what is deleted and what is compared cover the same tables for a database type.
 */
#include "tests/reexport/reexport_fixture.h"

#include "core/plugin_state.h"
#include "core/sql_text.h"
#include "huxhost/host_control.h"
#include "localcache/station_databases.h"
#include "realtime/dispatcher.h"
#include "sl323/ext_db_exec.h"
#include "tests/support/files.h"
#include "tests/support/samples.h"
#include "tests/support/store_results.h"

namespace reexporttest {
namespace {

const CDateTimeSpan kFiveMinutes(0, 0, 5, 0);

}  // namespace

CDateTime At(int day, int hour, int minute, int second)
{
    // The day counts from zero and is added as a span, so it can cross the end of the month: At(0,
    // 7, 55) is 07:55 on 1 June, At(30, 12, 0) is noon on 1 July.
    return CDateTime(2010, 6, 1, hour, minute, second) + CDateTimeSpan(day, 0, 0, 0);
}

void ReexportTest::SetUp()
{
    huxtest::PluginWorkDirTest::SetUp();
    HostSetClock(At(30, 12, 0));
    SetExtDBStatementObserver([this](const std::string& text) {
        LockGuard<Mutex> lock(m_statementsLock);
        m_statements.push_back(text);
    });
}

void ReexportTest::DefineRtu(int rtuId, int rtuType, std::initializer_list<int> dataTypes)
{
    HostDefineRTU(rtuId, "station", rtuType);
    for (const int dataType : dataTypes) HostDefineSensor(SensorOf(rtuId, dataType), rtuId, dataType);
}

void ReexportTest::Live(int rtuId, int dataType, const CDateTime& time, float value, int flagWord)
{
    const int sensor = SensorOf(rtuId, dataType);
    HostStoreReading(sensor, time, value);
    DispatchBatch(huxtest::MakeBatch(rtuId, {huxtest::MakeSample(sensor, time, value, 0, flagWord)})->batch());
}

void ReexportTest::LiveSeries(int rtuId, int dataType, const CDateTime& first, int count, float value, float step)
{
    CDateTime time = first;
    // Each value is computed from the index, not added up, so rounding does not build up: 10 with
    // step 0.5 gives 10, 10.5, 11.
    for (int i = 0; i < count; ++i, time += kFiveMinutes) Live(rtuId, dataType, time, value + step * i);
}

std::shared_ptr<CSaveHisData> ReexportTest::Cache(const std::string& key)
{
    return FindStationDatabase(key);
}

std::shared_ptr<CSaveHisData> ReexportTest::MakeCache(const std::string& key)
{
    auto station = std::make_shared<CSaveHisData>();
    station->SetStationCode(key);
    // Not an ASSERT, which needs a function returning void; the station goes into the map even
    // when this check fails.
    EXPECT_EQ(station->CreateLocalDB().kind(), huxtest::kDone) << key;
    AddStationDatabase(key, station);
    return station;
}

Rows ReexportTest::CacheRows(const std::string& key, const std::string& table, const std::string& columns)
{
    // Also after the exit, which empties the map: the file is named by the key.
    CSaveHisData named;
    named.SetStationCode(key);
    // A missing file gives no rows, the same answer as an empty table.
    if (!huxtest::FileExists(named.DatabaseFilePath())) return {};
    return huxtest::QuerySqliteFile(named.DatabaseFilePath(), "SELECT " + columns + " FROM " + table + " ORDER BY TM");
}

void ReexportTest::OnCache(const std::string& key, const std::string& sql)
{
    const std::shared_ptr<CSaveHisData> station = Cache(key);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_NE(station, nullptr) << key;
    huxtest::SqlConnection own(huxtest::SqliteFileConnectionString(station->DatabaseFilePath()));
    own.Exec(sql);
}

Rows ReexportTest::External(const std::string& table, const std::string& columns, const std::string& stcd,
                            const std::string& condition)
{
    // Rainfall rows of different intervals can share a TM, so TM alone would leave their order
    // open and equal snapshots could compare unequal.
    const std::string order = table == "ST_PPTN_R" ? "TM, INTV" : "TM";
    // The condition is appended as it stands, so it has to begin with " AND ".
    return Db().Query("SELECT " + columns + " FROM " + Table(table) + " WHERE STCD=" + huxtest::SqlLiteral(stcd) +
                      condition + " ORDER BY " + order);
}

std::map<std::string, Rows> ReexportTest::ExternalSnapshot(const std::vector<std::string>& stations, int type)
{
    std::map<std::string, Rows> snapshot;
    for (const auto& [table, columns] : ComparedTables(type)) {
        for (const std::string& station : stations) {
            const Rows rows = External(table, columns, station);
            // Rows follow the order of the stations given, so snapshots to be compared need the
            // same order.
            snapshot[table].insert(snapshot[table].end(), rows.begin(), rows.end());
        }
    }
    return snapshot;
}

void ReexportTest::DeleteExternalFrom(const std::vector<std::string>& stations, const CDateTime& from, int type)
{
    for (const auto& [table, columns] : ComparedTables(type)) {
        for (const std::string& station : stations)
            OnExternal("DELETE FROM " + Table(table) + " WHERE STCD=" + huxtest::SqlLiteral(station) +
                       " AND TM>=" + huxtest::SqlLiteral(TimeText(from)));
    }
}

std::vector<std::string> ReexportTest::TakeStatements()
{
    LockGuard<Mutex> lock(m_statementsLock);
    std::vector<std::string> taken;
    // Taking and clearing are one step under the lock, so no statement is lost or returned twice.
    taken.swap(m_statements);
    return taken;
}

void ReexportEngineTest::SetUp()
{
    ReexportTest::SetUp();
    HUX_REQUIRE_ENGINE(GetParam());
}

std::vector<std::pair<std::string, std::string>> ComparedTables(int type)
{
    const std::string flag = type == 1 ? ",FLAG" : "";
    // INTV has to stay at index 3 of ST_PPTN_R, where the round-trip test reads it.
    std::vector<std::pair<std::string, std::string>> tables = {
        {"ST_PPTN_R", "STCD,TM,DRP,INTV,WTH"},    {"ST_RIVER_R", "STCD,TM,Z,WPTN" + flag},
        {"ST_RSVR_R", "STCD,TM,RZ,RWPTN" + flag}, {"ST_PUMP_R", "STCD,TM,PPUPZ,PPDWZ" + flag},
        {"ST_WAS_R", "STCD,TM,UPZ,DWZ" + flag},
    };
    if (type == 1) tables.emplace_back("ST_V_R", "STCD,TM,FACTV");
    return tables;
}

}  // namespace reexporttest
