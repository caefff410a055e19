// Networks larger than the bound on open station connections: the plug-in
// with more stations than the bound writes every sample into both
// databases and purges every station, never holding more connections than
// the bound; and the host under a limit of 64 open files loses nothing.
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/data_type_routes.h"
#include "core/domain_types.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "frame/lifecycle.h"
#include "host/plugin_exports.h"
#include "huxhost/batch_feeding.h"
#include "huxhost/host_control.h"
#include "huxhost/network_file.h"
#include "huxhost/replay_file.h"
#include "localcache/station_connections.h"
#include "tests/huxhost/host_program_process.h"
#include "tests/support/host_log.h"
#include "tests/support/plugin_work_dir.h"
#include "tests/support/samples.h"
#include "tests/support/settings_file.h"
#include "tests/support/sql_connection.h"
#include "tests/support/table_lock.h"
#include "tests/support/waiting.h"

namespace {

using huxtest::Row;
// Rows of each external table, or of each cache table of one station.
using TableRows = std::map<std::string, long long>;

// Passed both to the database and to the settings, which have to agree on it.
constexpr int kDatabaseType = 1;
// Long enough for a loaded machine with two cores to write a few hundred
// stations reconnecting at every batch.
constexpr auto kWriteBound = std::chrono::milliseconds(120000);
// Every external table that a count looks at. A sample that strays into a table not expected shows
// up as an extra entry.
const std::vector<std::string> kExternalTables = {"ST_PPTN_R", "ST_RIVER_R", "ST_RSVR_R",
                                                  "ST_PUMP_R", "ST_WAS_R",   "ST_V_R"};

// Collects the host log's lines with either text. Tests compare the result with an empty list, so
// a failure prints the lines themselves.
std::vector<std::string> ErrorLines()
{
    std::vector<std::string> lines = huxtest::HostLogLinesWith("Error");
    for (const std::string& line : huxtest::HostLogLinesWith("stop bound passed")) lines.push_back(line);
    return lines;
}

// Tables without rows are left out, so the result compares directly with a map that names only
// filled tables. A query that gives no row is recorded as -1, so it is not mistaken for an empty
// table. The condition is appended as it is and has to begin with a blank.
TableRows CountRows(huxtest::SqlConnection& connection, const std::vector<std::string>& tables,
                    const std::string& condition = "")
{
    TableRows rows;
    for (const std::string& table : tables) {
        const std::vector<Row> count = connection.Query("SELECT COUNT(*) FROM " + table + condition, true);
        const long long n = count.empty() ? -1 : std::atoll(count.front().front().c_str());
        if (n != 0) rows[table] = n;
    }
    return rows;
}

std::string CacheFile(const std::string& workDir, int rtuId)
{
    return workDir + "/SLData/SL_" + std::to_string(rtuId) + ".MDB";
}

// ---- The plug-in in this process, more stations than the bound ----

constexpr int kStations = 240;
// With 240 stations there are thirty for each connection, so connections have to be given up and
// opened again throughout the test.
constexpr size_t kBound = 8;
constexpr int kRecentSteps = 2;
// The old step is 410 days before this, the recent ones one day. That stays so when the test moves
// on to the next day, so the purge takes the first step and leaves the others.
const CDateTime kNow(2010, 6, 15, 8, 0, 0);
// The first step lies beyond the purge's 365 days, the others within.
const CDateTime kOldTime(2009, 5, 1, 8, 0, 0);
const CDateTime kRecentTime(2010, 6, 14, 8, 0, 0);

struct Station {
    int rtuId;
    int rtuType;
    int dataTypes[2];
};

// Goes through the three types in turn, which gives 80 stations of each, with ids 200000 to
// 200239. Each has two sensors: upstream and downstream for a pumping station, rain and water
// level for the others.
std::vector<Station> Network()
{
    std::vector<Station> stations;
    const int kinds[] = {kRtuRiver, kRtuReservoir, kRtuPumpingStation};
    for (int i = 0; i < kStations; ++i) {
        const int type = kinds[i % 3];
        const bool pump = type == kRtuPumpingStation;
        stations.push_back({200000 + i,
                            type,
                            {pump ? kDataPumpUpstream : kDataRainfall, pump ? kDataPumpDownstream : kDataWaterLevel}});
    }
    return stations;
}

int SensorId(const Station& station, int index)
{
    // Ten ids are set aside per station, so they cannot meet: station 200000 has 2000001 and
    // 2000002, station 200001 starts at 2000011.
    return station.rtuId * 10 + index + 1;
}

// The tables that one station's samples reach, in the cache and outside.
std::vector<std::string> TablesOf(const Station& station)
{
    // Both pump readings of one time share a row in one table, while rain and level go to two
    // tables. A step therefore adds one row for a pumping station and two for any other.
    if (station.rtuType == kRtuPumpingStation) return {"ST_PUMP_R"};
    return {"ST_PPTN_R", station.rtuType == kRtuReservoir ? "ST_RSVR_R" : "ST_RIVER_R"};
}

class ManyStationsTest : public huxtest::PluginWorkDirTest {
protected:
    void SetUp() override
    {
        PluginWorkDirTest::SetUp();
        // Set here, ahead of HUXLibInit in the test body, so that the plug-in starts with the
        // small bound.
        setenv(kStationConnectionsVariable, std::to_string(kBound).c_str(), 1);
        huxtest::SettingsFile settings =
            huxtest::SettingsFileFor(UseDatabase(huxtest::Engine::sqlite, kDatabaseType), kDatabaseType);
        settings.testData = true;
        settings.errorData = true;
        huxtest::WriteSettingsFile(settings);
        HostSetClock(kNow);
        for (const Station& station : m_network) {
            HostDefineRTU(station.rtuId, "station " + std::to_string(station.rtuId), station.rtuType);
            for (int i = 0; i < 2; ++i) HostDefineSensor(SensorId(station, i), station.rtuId, station.dataTypes[i]);
        }
    }

    void TearDown() override
    {
        // The environment belongs to the whole process, so the small bound would carry over to the
        // tests that follow.
        unsetenv(kStationConnectionsVariable);
        PluginWorkDirTest::TearDown();
    }

    // Gives each station one batch with both sensors at the same time, which puts the two pump
    // readings in one row. The reading also goes into the host's own store, so that both sides
    // hold the same value.
    void Feed(const CDateTime& time, float value)
    {
        for (const Station& station : m_network) {
            const auto batch =
                huxtest::MakeBatch(station.rtuId, {huxtest::MakeSample(SensorId(station, 0), time, value),
                                                   huxtest::MakeSample(SensorId(station, 1), time, value)});
            SaveRTDB(const_cast<HuxSampleBatch*>(&batch->batch()));
            for (int i = 0; i < 2; ++i) HostStoreReading(SensorId(station, i), time, value);
        }
    }

    // Per step this adds 80 rows to ST_PUMP_R, 160 to ST_PPTN_R and 80 each to ST_RSVR_R and
    // ST_RIVER_R. Three steps give 240, 480, 240 and 240.
    TableRows ExpectedExternalRows(int steps) const
    {
        TableRows rows;
        for (const Station& station : m_network) {
            for (const std::string& table : TablesOf(station)) rows[table] += steps;
        }
        return rows;
    }

    // Stations whose cache still holds a row of the old step.
    int StationsWithOldRows() const
    {
        int stations = 0;
        for (const Station& station : m_network) {
            huxtest::SqlConnection cache(huxtest::SqliteFileConnectionString(CacheFile(WorkDir(), station.rtuId)));
            // The start of 2010 lies between the old step and the recent ones. A count that fails
            // is -1 and not left out, so a cache that cannot be read is not taken for a purged
            // one.
            const TableRows old = CountRows(cache, TablesOf(station), " WHERE TM < {ts '2010-01-01 00:00:00'}");
            if (!old.empty()) ++stations;
        }
        return stations;
    }

    const std::vector<Station> m_network = Network();
};

TEST_F(ManyStationsTest, MoreStationsThanTheBoundReachBothDatabasesAndArePurged)
{
    HUXLibInit();
    // The peak is counted from here, so it covers the feeding, the purge and the shutdown.
    TheStationConnections().ResetPeak();
    Feed(kOldTime, 1.0f);
    for (int step = 0; step < kRecentSteps; ++step)
        Feed(kRecentTime + CDateTimeSpan(0, 0, 5 * step, 0), 2.0f + static_cast<float>(step));
    huxtest::SqlConnection external(Db().ConnectionString());
    // The clock moves on only after all three steps have reached the external database, so the old
    // rows are written before the purge that is waited for.
    EXPECT_TRUE(huxtest::WaitUntilEqual([&] { return CountRows(external, kExternalTables); },
                                        ExpectedExternalRows(1 + kRecentSteps), kWriteBound));

    // The next day's pass purges every station, whenever the first pass ran.
    HostSetClock(CDateTime(2010, 6, 16, 0, 0, 30));
    EXPECT_TRUE(huxtest::WaitUntilEqual([&] { return StationsWithOldRows(); }, 0, kWriteBound));
    // The plug-in is shut down before the peak and the caches are read, so that no work of its own
    // changes them meanwhile.
    HUXLibExit();

    EXPECT_LE(TheStationConnections().PeakOpenCount(), kBound);
    for (const Station& station : m_network) {
        huxtest::SqlConnection cache(huxtest::SqliteFileConnectionString(CacheFile(WorkDir(), station.rtuId)));
        TableRows expected;
        // Two rows in each table: both recent steps are kept and the old one is gone.
        for (const std::string& table : TablesOf(station)) expected[table] = kRecentSteps;
        ASSERT_EQ(CountRows(cache, TablesOf(station)), expected) << station.rtuId;
    }
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
}

// ---- The host program under a limit of 64 open files ----

class HostUnderAFileLimitTest : public huxtest::WorkDirTest {};

// Cells of each table that the replay fills, in the external database and
// in each station's cache.
struct ReplayCells {
    // Sets, because two sensors of one station at the same time can fill cells of the same row.
    // The pair of pump readings then counts as the one row that the database holds.
    std::map<std::string, std::set<std::tuple<int, std::string>>> external;
    std::map<int, std::map<std::string, std::set<std::string>>> cached;
};

ReplayCells CellsOf(const StationNetwork& network, const std::vector<ReplayBatch>& batches)
{
    ReplayCells cells;
    for (const ReplayBatch& batch : batches) {
        const int rtuType = network.FindRtu(batch.rtuId)->type;
        if (!IsExportedRtuType(rtuType)) continue;
        const std::string time = TimeText(batch.time);
        for (const ReplaySample& sample : batch.samples) {
            // The external table and the cache's of a sample have one name.
            const std::optional<DataTypeRoute> route =
                RouteOf(network.FindSensor(sample.sensorId)->dataType, DatabaseTypeOf(kDatabaseType));
            if (!route) continue;
            const char* table = CacheColumnOf(*route, rtuType).table;
            cells.external[table].emplace(batch.rtuId, time);
            cells.cached[batch.rtuId][table].insert(time);
        }
    }
    return cells;
}

TEST_F(HostUnderAFileLimitTest, AFewHundredStationsUnderALimitOf64OpenFilesLoseNothing)
{
    huxtest::Sl323Database database(huxtest::Engine::sqlite, kDatabaseType);
    huxtest::SettingsFile settings = huxtest::SettingsFileFor(database, kDatabaseType);
    settings.testData = true;
    settings.errorData = true;
    huxtest::WriteSettingsFile(settings);
    const auto simulated = huxtest::RunHuxhost({"simulate", "--out", WorkDir(), "--start", "2010-06-01 00:00:00",
                                                "--stations-per-type", "50", "--steps", "2"});
    ASSERT_EQ(simulated.exitCode, 0) << simulated.err;
    // Only this run gets the limit of 64 files; the one that writes the input does not. With 200
    // station caches to fill, the program cannot keep them all open at once.
    const auto run = huxtest::RunHuxhost({"run", HUX_PLUGIN_PATH, "--network", PathIn("network.txt"), "--replay",
                                          PathIn("replay.txt"), "--follow-clock", "--linger", "5"},
                                         64);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const StationNetwork network = ReadNetworkFile(PathIn("network.txt"));
    const ReplayCells cells = CellsOf(network, ReadReplayFile(PathIn("replay.txt"), network));
    // Four types of 50 stations. The simulation also makes one station of type 3, which is not
    // exported and leaves no cache to check.
    ASSERT_EQ(cells.cached.size(), 200u);
    TableRows expected;
    for (const auto& [table, rows] : cells.external) expected[table] = static_cast<long long>(rows.size());
    EXPECT_EQ(CountRows(database.Sql(), kExternalTables), expected);
    for (const auto& [rtuId, tables] : cells.cached) {
        // Opened and closed station by station, so that this process does not hold 200 connections
        // itself.
        huxtest::SqlConnection cache(huxtest::SqliteFileConnectionString(CacheFile(WorkDir(), rtuId)));
        TableRows cachedRows;
        std::vector<std::string> names;
        for (const auto& [table, times] : tables) {
            cachedRows[table] = static_cast<long long>(times.size());
            // Only the tables that the replay fills for this station are counted in its cache.
            names.push_back(table);
        }
        ASSERT_EQ(CountRows(cache, names), cachedRows) << rtuId;
    }
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
}

// ---- An exit with a backlog of thousands of new stations ----

// The external tables locked by another session: the host exits at once
// after feeding two steps of 2 000 new stations, the stop bound passes with
// the statement blocked, and what was not written stays in the intake
// journal. Nothing is given up (the host exits 0), and the next start of
// the plug-in writes every reading into both databases.
class BacklogExitTest : public huxtest::PluginWorkDirTest, public ::testing::WithParamInterface<huxtest::Engine> {};

std::vector<std::string> EveryTable(const huxtest::Sl323Database& database)
{
    std::vector<std::string> tables;
    for (const std::string& table : kExternalTables) tables.push_back(database.Table(table));
    return tables;
}

TEST_P(BacklogExitTest, AnExitWithABacklogOfThousandsOfNewStationsAbandonsNothing)
{
    HUX_REQUIRE_ENGINE(GetParam());
    huxtest::Sl323Database& database = UseDatabase(GetParam(), kDatabaseType);
    huxtest::SettingsFile settings = huxtest::SettingsFileFor(database, kDatabaseType);
    settings.testData = true;
    settings.errorData = true;
    settings.catchUp = 1;
    huxtest::WriteSettingsFile(settings);
    const auto simulated = huxtest::RunHuxhost({"simulate", "--out", WorkDir(), "--start", "2010-06-01 00:00:00",
                                                "--stations-per-type", "500", "--steps", "2"});
    ASSERT_EQ(simulated.exitCode, 0) << simulated.err;

    huxtest::TableLock lock(database, EveryTable(database));
    ASSERT_TRUE(lock.ok());
    const auto run = huxtest::RunHuxhost({"run", HUX_PLUGIN_PATH, "--network", PathIn("network.txt"), "--replay",
                                          PathIn("replay.txt"), "--follow-clock", "--linger", "0"});
    lock.Release();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(huxtest::HostLogLinesWith("not written").empty());

    const StationNetwork network = ReadNetworkFile(PathIn("network.txt"));
    const ReplayCells cells = CellsOf(network, ReadReplayFile(PathIn("replay.txt"), network));
    ASSERT_EQ(cells.cached.size(), 2000u);
    TableRows expected;
    for (const auto& [table, rows] : cells.external) expected[table] = static_cast<long long>(rows.size());

    // The readings' own time: the purge keeps them.
    HostSetClock(CDateTime(2010, 6, 1, 0, 10, 0));
    DefineNetwork(network);
    StartPlugin();
    EXPECT_EQ(huxtest::HostLogLinesWith("that an earlier run did not write; they are written first").size(), 1u)
        << "the stop bound passed with nothing left to the next start";
    ASSERT_TRUE(huxtest::WaitUntil([&] { return CountRows(database.Sql(), kExternalTables) == expected; }, kWriteBound,
                                   [&] { return std::string("the external rows are not all written"); }));
    StopPlugin();
    for (const auto& [rtuId, tablesOfStation] : cells.cached) {
        huxtest::SqlConnection cache(huxtest::SqliteFileConnectionString(CacheFile(WorkDir(), rtuId)));
        TableRows cachedRows;
        std::vector<std::string> names;
        for (const auto& [table, times] : tablesOfStation) {
            cachedRows[table] = static_cast<long long>(times.size());
            names.push_back(table);
        }
        ASSERT_EQ(CountRows(cache, names), cachedRows) << rtuId;
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, BacklogExitTest, ::testing::ValuesIn(huxtest::kServerEngines),
                         huxtest::EngineCaseName);

}  // namespace
