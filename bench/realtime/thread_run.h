// One run of the workload through the real-time thread on its own, with or
// without its intake journal: a fresh work directory and external database,
// the thread started as the plug-in starts it, QueueBatch (what SaveRTDB
// does) for every batch between two passes, the pass that drains them, and
// the stop. Nothing else of the plug-in runs (no purge, no hourly rain).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bench/realtime/bench_folder.h"
#include "bench/realtime/external_database.h"
#include "bench/realtime/statement_recorder.h"
#include "bench/realtime/workload.h"

namespace rtbench {

struct ThreadRunOptions {
    Engine engine = Engine::sqlite;
    // Without, nothing is kept on disk.
    bool journal = true;
    // Where the run's journal lies: SLData/intake of the run's folder, as
    // the plug-in keeps it, when empty; else this folder's subfolder of the
    // run's name (on another file system, to see what the syncs cost).
    std::string journalParent;
    // QueueBatch calls timed while the worker drains the workload, each with
    // a batch of test data that the worker drops, and the pause between them.
    int timedCalls = 100000;
    int pauseBetweenCallsUs = 200;
};

struct ThreadRunResult : DrainFigures {
    std::string error;
    // Nanoseconds per QueueBatch call: the workload's hand-over while the
    // worker waits, and the timed calls that began within the drain's span.
    std::vector<double> queueIdleNs;
    std::vector<double> queueDrainingNs;
    std::map<std::string, long long> rows;
    size_t errorLogLines = 0;
};

ThreadRunResult RunRealtimeThread(BenchFolder& folder, const Workload& workload, const ThreadRunOptions& options,
                                  const std::string& name);

}  // namespace rtbench
