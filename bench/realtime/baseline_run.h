// One run of the baseline: fresh databases like the plug-in run's, the
// recorded warm-up statements untimed, then the recorded measured ones.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bench/realtime/baseline_replay.h"
#include "bench/realtime/bench_folder.h"
#include "bench/realtime/external_database.h"
#include "bench/realtime/statement_recorder.h"
#include "bench/realtime/workload.h"

namespace rtbench {

struct Recording {
    // The external data source of the recorded run, and the owner prefix
    // of its tables.
    std::string externalSource;
    std::string externalOwner;
    std::vector<RecordedStatement> warmUp;
    std::vector<RecordedStatement> measured;
};

struct BaselineRunResult {
    std::string error;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double executingSeconds = 0.0;
    size_t sent = 0;
    std::map<std::string, long long> rows;
};

struct BaselineKind {
    // The station databases' statements go to fresh station files made as
    // the plug-in makes them and opened with the same SQLite settings;
    // without, only the external statements are sent.
    bool withCache = true;
    // How the statements are sent (baseline_replay.h).
    SendingMode mode = SendingMode::ownHandle;
};

BaselineRunResult RunBaseline(BenchFolder& folder, const Workload& workload, Engine engine, const Recording& recording,
                              BaselineKind kind, const std::string& name);

}  // namespace rtbench
