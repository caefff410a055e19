/*
 * Runs the baseline once in a folder of its own: makes a new external database and, if asked, the
 * station files, maps the recording's source names to connections on them, and replays the warm-up
 * before the measured part. Both parts go through one BaselineReplay, so the measured statements
 * meet connections already in use. An error in the set-up returns early with no rows counted,
 * while failed measured statements set the error and the rows are still counted.
 */
#include "bench/realtime/baseline_run.h"

#include <set>

#include "bench/realtime/baseline_replay.h"
#include "bench/realtime/plugin_run.h"
#include "bench/realtime/recorded_owner.h"
#include "bench/realtime/station_connection.h"
#include "core/settings.h"
#include "localcache/local_database_file.h"
#include "localcache/save_his_data.h"

namespace rtbench {
namespace {

std::set<int> StationRtus(const Workload& workload)
{
    // A set, since several batches may belong to one station, and its file is to be made once.
    std::set<int> rtus;
    for (const auto& batch : workload.Batches()) rtus.insert(batch->batch().rtuId);
    return rtus;
}

// A fresh file per station, made by the cache's own code, and the
// connection text that opens it as the station's connect does, under the
// name by which the recording knows the station's connection.
bool AddStationFiles(const Workload& workload, std::map<std::string, std::string>& connections, std::string& error)
{
    for (const int rtu : StationRtus(workload)) {
        CSaveHisData station;
        station.SetStationCode(std::to_string(rtu));
        if (MakeLocalDatabaseFile(station.DatabaseFilePath()).missed()) {
            error = "cannot make " + station.DatabaseFilePath();
            return false;
        }
        // The key must equal the dataSource of the recorded statements, because Replay looks
        // connections up by it.
        connections[RecordedSourceOf(station)] = StationConnectionString(station);
    }
    return true;
}

}  // namespace

BaselineRunResult RunBaseline(BenchFolder& folder, const Workload& workload, Engine engine, const Recording& recording,
                              BaselineKind kind, const std::string& name)
{
    BaselineRunResult result;
    folder.EnterRun(name);
    ExternalDatabase database(engine, kBenchDatabaseType, "SL323_" + name, ExternalDatabaseOptions());
    if (!database.ok()) {
        result.error = database.error();
        return result;
    }
    // The recorded source name leads to this run's own database. Without the cache it stays the
    // only entry, and so Replay passes over the stations' statements.
    std::map<std::string, std::string> connections{{recording.externalSource, database.ConnectionString()}};
    if (kind.withCache && !AddStationFiles(workload, connections, result.error)) return result;
    {
        // The scope closes the replay's connections before CountRows opens its own.
        BaselineReplay replay(connections);
        result.error = replay.FailedSource();
        if (!result.error.empty()) return result;
        const std::string owner = database.OwnerPrefix();
        replay.Replay(WithOwner(recording.warmUp, recording.externalOwner, owner), name + " warm-up", kind.mode);
        const ReplayResult measured =
            replay.Replay(WithOwner(recording.measured, recording.externalOwner, owner), name, kind.mode);
        result.seconds = measured.seconds;
        result.cpuSeconds = measured.cpuSeconds;
        result.executingSeconds = measured.executingSeconds;
        result.sent = measured.sent;
        if (measured.failed > 0)
            result.error = std::to_string(measured.failed) + " statements failed, the first: " + measured.firstFailure;
    }
    result.rows = CountRows(database, workload);
    return result;
}

}  // namespace rtbench
