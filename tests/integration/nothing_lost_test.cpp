// The station caches are the recovery path: with the external database
// unreachable for a whole simulated day, every reading that the dispatcher
// accepts is in its station's cache, with its value.
#include <cmath>
#include <map>
#include <string>

#include "huxhost/network_file.h"
#include "huxhost/replay_file.h"
#include "tests/huxhost/host_program_process.h"
#include "tests/support/host_log.h"
#include "tests/support/settings_file.h"
#include "tests/support/sql_connection.h"
#include "tests/support/work_dir.h"

namespace {

constexpr int kAbnormalState = 3000;

struct CachedColumn {
    std::string table;
    std::string column;
};

// Where the cache keeps a reading of this data type at a station of this RTU
// type; no table for readings that are not cached (sluice levels, other types).
bool CacheColumnOf(int dataType, int rtuType, CachedColumn& out)
{
    switch (dataType) {
    case 100:
        out = {"ST_PPTN_R", "DRP"};
        return true;
    case 201:
        // A reading of type 201 goes to ST_RSVR_R.RZ only at RTU type 2; at any other type it goes
        // to ST_RIVER_R.Z.
        out = rtuType == 2 ? CachedColumn{"ST_RSVR_R", "RZ"} : CachedColumn{"ST_RIVER_R", "Z"};
        return true;
    case 202:
        out = {"ST_PUMP_R", "PPUPZ"};
        return true;
    case 203:
        out = {"ST_PUMP_R", "PPDWZ"};
        return true;
    case 0:
        out = {"ST_V_R", "FACTV"};
        return true;
    default:
        return false;
    }
}

// Readings of RTU types outside this set stay out of the expected map, so the test asserts nothing
// about them.
bool IsExported(int rtuType)
{
    return rtuType == 2 || rtuType == 5 || rtuType == 6 || rtuType == 7;
}

using TimeValues = std::map<std::string, double>;
// Expected cache content: station -> "table.column" -> time text -> value.
using Expected = std::map<std::string, std::map<std::string, TimeValues>>;

class NothingLost : public huxtest::WorkDirTest {};

// The expected cache content is derived from the same two files that the host run replays, then
// compared with the SQLite file of each station.
TEST_F(NothingLost, EveryAcceptedReadingOfADayIsCachedWhileTheExternalDatabaseIsUnreachable)
{
    huxtest::SettingsFile settings;
    settings.testData = true;
    settings.errorData = false;
    settings.sourceName = "Unreachable";
    // Data type 0 needs type 1 to reach ST_V_R: the replay test expects no such cache row in types
    // 0 and 2.
    settings.type = 1;
    huxtest::WriteSettingsFile(settings);
    auto simulated = huxtest::RunHuxhost({"simulate", "--out", WorkDir(), "--start", "2010-06-01 00:00:00"});
    ASSERT_EQ(simulated.exitCode, 0) << simulated.err;
    auto run = huxtest::RunHuxhost({"run", HUX_PLUGIN_PATH, "--network", PathIn("network.txt"), "--replay",
                                    PathIn("replay.txt"), "--follow-clock", "--linger", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const StationNetwork network = ReadNetworkFile(PathIn("network.txt"));
    Expected expected;
    size_t abnormalSkipped = 0;
    for (const ReplayBatch& batch : ReadReplayFile(PathIn("replay.txt"), network)) {
        const int rtuType = network.FindRtu(batch.rtuId)->type;
        if (!IsExported(rtuType)) continue;
        for (const ReplaySample& sample : batch.samples) {
            CachedColumn column;
            if (!CacheColumnOf(network.FindSensor(sample.sensorId)->dataType, rtuType, column)) continue;
            // The thousands digit of the state word decides: 3000 gives 3 and is skipped, while
            // 12999 gives 2999 / 1000 = 2 and is still expected in the cache.
            if ((sample.stateWord % 10000) / 1000 > 2) {
                ++abnormalSkipped;
                continue;
            }
            // The time is formatted like the cache's TM text, because both sides are matched by
            // it. A second sample for the same station, column and second would overwrite the
            // first, so one value is expected per time.
            expected[std::to_string(batch.rtuId)][column.table + "." + column.column]
                    [batch.time.Format("%Y-%m-%d %H:%M:%S")] = sample.value;
        }
    }
    ASSERT_GT(abnormalSkipped, 0u) << "the simulated day should hold abnormal readings";
    // With no expected stations the loop below would pass without checking anything.
    ASSERT_GE(expected.size(), 8u);

    for (const auto& [station, columns] : expected) {
        huxtest::SqlConnection cache(huxtest::SqliteFileConnectionString(PathIn("SLData/SL_" + station + ".MDB")));
        for (const auto& [tableColumn, values] : columns) {
            const std::string table = tableColumn.substr(0, tableColumn.find('.'));
            const std::string column = tableColumn.substr(tableColumn.find('.') + 1);
            TimeValues cached;
            // ST_PUMP_R has two reading columns, PPUPZ and PPDWZ, so a row may lack one of them;
            // the filter leaves such a row out of the count and keeps nulls away from std::stod.
            for (const auto& row :
                 cache.Query("SELECT TM, " + column + " FROM " + table + " WHERE " + column + " IS NOT NULL"))
                cached[row[0]] = std::stod(row[1]);
            // Equal sizes here and a match for each expected time below together mean that the
            // cache holds no extra times either.
            ASSERT_EQ(cached.size(), values.size()) << station << " " << tableColumn;
            for (const auto& [time, value] : values) {
                ASSERT_EQ(cached.count(time), 1u) << station << " " << tableColumn << " " << time;
                EXPECT_NEAR(cached[time], value, 0.0005) << station << " " << tableColumn << " " << time;
            }
        }
    }
    EXPECT_EQ(huxtest::HostLogLinesWith("SaveLocalData Error"), std::vector<std::string>{});
    EXPECT_EQ(huxtest::HostLogLinesWith("CSaveHisData Error"), std::vector<std::string>{});
}

}  // namespace
