// The station caches are the recovery path: with the external database
// unreachable for a whole simulated day, every reading that the dispatcher
// accepts is in its station's cache, with its value.
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/data_type_routes.h"
#include "core/domain_types.h"
#include "huxhost/network_file.h"
#include "huxhost/replay_file.h"
#include "tests/huxhost/host_program_process.h"
#include "tests/support/host_log.h"
#include "tests/support/settings_file.h"
#include "tests/support/sql_connection.h"
#include "tests/support/work_dir.h"

namespace {

using TimeValues = std::map<std::string, double>;
// Expected cache content: station -> "table.column" -> time text -> value.
using Expected = std::map<std::string, std::map<std::string, TimeValues>>;

class NothingLost : public huxtest::WorkDirTest {};

// Rebuilds the expected caches from the replay file itself, with the filters written out again
// below, and compares them with the station files in both directions: equal counts rule out extra
// times, and the lookup by time rules out missing ones.
TEST_F(NothingLost, EveryAcceptedReadingOfADayIsCachedWhileTheExternalDatabaseIsUnreachable)
{
    huxtest::SettingsFile settings;
    // The expectation depends on these two switches: the loop below has no filter for test samples
    // because they are kept, and skips abnormal ones because they are dropped.
    settings.testData = true;
    settings.errorData = false;
    settings.sourceName = "Unreachable";
    // Must stay in step with DatabaseType::flagAndFactV in the RouteOf call below; with another
    // type here the expected routes would not be those of the run.
    settings.type = 1;
    huxtest::WriteSettingsFile(settings);
    auto simulated = huxtest::RunHuxhost({"simulate", "--out", WorkDir(), "--start", "2010-06-01 00:00:00"});
    ASSERT_EQ(simulated.exitCode, 0) << simulated.err;
    auto run = huxtest::RunHuxhost({"run", HUX_PLUGIN_PATH, "--network", PathIn("network.txt"), "--replay",
                                    PathIn("replay.txt"), "--follow-clock", "--linger", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Where each reading is cached: the plug-in's routing table, so that a
    // data type that gains a route is held to it here too.
    const StationNetwork network = ReadNetworkFile(PathIn("network.txt"));
    Expected expected;
    std::set<int> dataTypesSeen;
    size_t abnormalSkipped = 0;
    for (const ReplayBatch& batch : ReadReplayFile(PathIn("replay.txt"), network)) {
        const int rtuType = network.FindRtu(batch.rtuId)->type;
        if (!IsExportedRtuType(rtuType)) continue;
        for (const ReplaySample& sample : batch.samples) {
            const int dataType = network.FindSensor(sample.sensorId)->dataType;
            const std::optional<DataTypeRoute> route = RouteOf(dataType, DatabaseType::flagAndFactV);
            if (!route) continue;
            if (IsAbnormalState(sample.stateWord)) {
                ++abnormalSkipped;
                continue;
            }
            // The column follows from the data type's route and the station's RTU type together,
            // so neither is enough to find where a reading is cached.
            const CacheColumn column = CacheColumnOf(*route, rtuType);
            // A later sample for the same station, column and time replaces the earlier one, so
            // the map's size counts distinct times. The time is formatted as the cache's TM text,
            // since the two are compared as strings.
            expected[std::to_string(batch.rtuId)][std::string(column.table) + "." + column.column]
                    [batch.time.Format("%Y-%m-%d %H:%M:%S")] = sample.value;
            dataTypesSeen.insert(dataType);
        }
    }
    // These checks keep the comparison from passing on too little data: without abnormal readings
    // the skip above would go unexercised, and a route whose data type never occurs would go
    // untested.
    ASSERT_GT(abnormalSkipped, 0u) << "the simulated day should hold abnormal readings";
    ASSERT_GE(expected.size(), 8u);
    for (const DataTypeRoute& route : DataTypeRoutes())
        EXPECT_EQ(dataTypesSeen.count(route.dataType), 1u)
            << "the day holds no reading of data type " << route.dataType;

    for (const auto& [station, columns] : expected) {
        huxtest::SqlConnection cache(huxtest::SqliteFileConnectionString(PathIn("SLData/SL_" + station + ".MDB")));
        for (const auto& [tableColumn, values] : columns) {
            const std::string table = tableColumn.substr(0, tableColumn.find('.'));
            const std::string column = tableColumn.substr(tableColumn.find('.') + 1);
            TimeValues cached;
            // Rows where this column is null are left out, because a row can exist for the sake of
            // another column of the same table and would otherwise upset the count.
            for (const auto& row :
                 cache.Query("SELECT TM, " + column + " FROM " + table + " WHERE " + column + " IS NOT NULL"))
                cached[row[0]] = std::stod(row[1]);
            ASSERT_EQ(cached.size(), values.size()) << station << " " << tableColumn;
            for (const auto& [time, value] : values) {
                ASSERT_EQ(cached.count(time), 1u) << station << " " << tableColumn << " " << time;
                // The tolerance is half a unit of the third decimal: a difference of 0.0004
                // passes, one of 0.001 does not.
                EXPECT_NEAR(cached[time], value, 0.0005) << station << " " << tableColumn << " " << time;
            }
        }
    }
    EXPECT_EQ(huxtest::HostLogLinesWith("SaveLocalData Error"), std::vector<std::string>{});
    EXPECT_EQ(huxtest::HostLogLinesWith("CSaveHisData Error"), std::vector<std::string>{});
}

}  // namespace
