// One run of the workload through the plug-in's real path: HUXLibInit in a
// fresh work directory, SaveRTDB for every batch, the real-time thread, its
// dispatcher, the station caches and the external writers, HUXLibExit.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "bench/realtime/bench_folder.h"
#include "bench/realtime/external_database.h"
#include "bench/realtime/statement_recorder.h"
#include "bench/realtime/workload.h"
#include "host/datetime.h"

namespace rtbench {

// The host clock of a run: fixed at start-up, then moved past the five
// minutes after which every pass of the real-time thread ends by closing
// the external connection, as in a plug-in that has run for a while.
inline const CDateTime kRunClockAtStart(2010, 6, 10, 8, 0, 0);
inline const CDateTimeSpan kRunClockAdvance(0, 0, 6, 0);
// The workload's pass begins within the worker's second.
inline constexpr auto kDrainStartBound = std::chrono::seconds(5);

struct PluginRunOptions {
    Engine engine = Engine::sqlite;
    // Keeps every statement sent (for the baseline); the run is not timed.
    bool record = false;
    // SaveRTDB calls timed while the worker drains the workload, each with a
    // batch of test data that the worker drops, and the pause between them.
    int timedSaveCalls = 0;
    int pauseBetweenCallsUs = 200;
};

struct PluginRunResult : DrainFigures {
    std::string error;
    std::string dataSource;
    // The owner prefix of the run's external tables.
    std::string owner;
    // Nanoseconds per SaveRTDB call: the workload's hand-over while the
    // worker waits, and the timed calls while it drains.
    std::vector<double> saveIdleNs;
    std::vector<double> saveDrainingNs;
    // Timed calls made before the worker had written the last sample.
    int saveCallsWhileDraining = 0;
    std::vector<RecordedStatement> warmUpStatements;
    std::vector<RecordedStatement> measuredStatements;
    std::map<std::string, long long> rows;
    size_t errorLogLines = 0;
};

PluginRunResult RunThroughPlugin(BenchFolder& folder, const Workload& workload, const PluginRunOptions& options,
                                 const std::string& name);

// Rows of each table that the workload fills.
std::map<std::string, long long> CountRows(const ExternalDatabase& database, const Workload& workload);
// The first table of the workload that does not hold its rows, said as
// such; empty when every table does.
std::string MissingRows(const Workload& workload, const std::map<std::string, long long>& rows);

}  // namespace rtbench
