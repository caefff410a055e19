// What the re-export tests share: a fresh work directory with an external
// SL 323 database of the test's engine, host stations whose samples go
// through the real-time path (the host's history, the station cache, the
// external writers), and the rows read back from both sides.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/mutex.h"
#include "host/datetime.h"
#include "localcache/save_his_data.h"
#include "reexport/station_day.h"
#include "tests/support/host_log.h"
#include "tests/support/plugin_work_dir.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/sql_connection.h"

namespace reexporttest {

using huxtest::Engine;
using huxtest::EngineCaseName;
using huxtest::HostLogLinesWith;
using huxtest::Number;
using huxtest::Row;
using Rows = std::vector<Row>;

// 2010-06-01 plus the day, at the time given.
CDateTime At(int day, int hour, int minute, int second = 0);

class ReexportTest : public huxtest::PluginWorkDirTest {
protected:
    void SetUp() override;

    // The sensor of the data type at the RTU.
    static int SensorOf(int rtuId, int dataType) { return rtuId * 1000 + dataType; }
    // An RTU of the type with one sensor of each data type.
    static void DefineRtu(int rtuId, int rtuType, std::initializer_list<int> dataTypes);
    // One sample through the real-time path: stored in the host's history
    // (the previous reading of the next), then dispatched.
    static void Live(int rtuId, int dataType, const CDateTime& time, float value, int flagWord = 1);
    // Samples of the data type every five minutes from the first time,
    // the value rising by the step.
    static void LiveSeries(int rtuId, int dataType, const CDateTime& first, int count, float value, float step);

    // The station's cache object (made by the dispatcher).
    static std::shared_ptr<CSaveHisData> Cache(const std::string& key);
    // A station database of the key in the map, its file made, without rows:
    // for rows that the test writes into the cache itself.
    static std::shared_ptr<CSaveHisData> MakeCache(const std::string& key);
    // Rows of the station's cache table, ordered by TM.
    Rows CacheRows(const std::string& key, const std::string& table, const std::string& columns);
    // Runs a statement on the station's cache file over a connection of the
    // test's own.
    void OnCache(const std::string& key, const std::string& sql);

    std::string Table(const std::string& name) const { return Db().Table(name); }
    // Columns of the station's external rows, ordered by TM (and INTV).
    Rows External(const std::string& table, const std::string& columns, const std::string& stcd,
                  const std::string& condition = "");
    void OnExternal(const std::string& sql) { Db().Sql().Exec(sql); }
    // Every external row of the stations, by table, as the database type
    // has them: what a re-export must give back.
    std::map<std::string, Rows> ExternalSnapshot(const std::vector<std::string>& stations, int type);
    // Deletes the stations' external rows from the time on, in every table.
    void DeleteExternalFrom(const std::vector<std::string>& stations, const CDateTime& from, int type);

    // Statement texts run on the external connection since the last take.
    std::vector<std::string> TakeStatements();

private:
    // The observer is called on whichever thread runs the statement.
    Mutex m_statementsLock;
    std::vector<std::string> m_statements GUARDED_BY(m_statementsLock);
};

// The same cases on every engine (the owner prefix of each).
class ReexportEngineTest : public ReexportTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override;
    // A fresh external database of the type (a SQLite file is named after
    // its data source, so a second one of a test takes another name).
    void UseType(int type, const std::string& dataSource = "SL323") { UseDatabase(GetParam(), type, dataSource); }
};

// The external tables of the database type, with the columns compared.
std::vector<std::pair<std::string, std::string>> ComparedTables(int type);

}  // namespace reexporttest

#define REEXPORT_INSTANTIATE(suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::ValuesIn(::huxtest::kEveryEngine), ::huxtest::EngineCaseName)
