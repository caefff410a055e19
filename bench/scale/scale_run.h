// One run of the scaling benchmark: the plug-in started in a fresh work
// directory with a SQLite external database, a network of the given size
// defined in the host, and four parts, each timed by the statement clock
// (bench/realtime/statement_recorder.h):
// 1. the first pass: every station's first sample, which makes its cache
//    file, registers its data source and connects it;
// 2. the steps: every station's samples of a few five-minute steps, in the
//    host's order;
// 3. the purge of every station (on this thread, as the purge thread runs
//    it), which removes the first pass from the caches;
// 4. the steps handed over again (updates now) while the purge runs once
//    more: how long the real-time thread waits for it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "bench/realtime/bench_folder.h"

namespace scalebench {

struct ScaleRunOptions {
    int stations = 10;
    // Five-minute steps after the first pass.
    int steps = 1;
    // HUX_STATION_CONNECTIONS for the run; none leaves it unset.
    std::optional<size_t> connectionSetting;
    // The runs of one benchmark share its odbc.ini: stations of their own
    // are new stations in each run, not ones whose registered file moved.
    int firstRtuId = 100000;
};

struct ScaleFigures {
    std::string error;
    size_t bound = 0;
    double firstPassSeconds = 0.0;
    int firstPassSamples = 0;
    double stepSeconds = 0.0;
    int stepSamples = 0;
    // Open files of the process before the plug-in started, and the most
    // seen while the first pass and the steps ran.
    size_t filesBefore = 0;
    size_t mostOpenFiles = 0;
    // Resident memory in KiB, likewise.
    size_t residentBefore = 0;
    size_t mostResident = 0;
    size_t peakConnections = 0;
    double purgeSeconds = 0.0;
    // The real-time thread's longest pause between two statements while it
    // wrote the steps alone, and while the purge ran beside it.
    double longestPauseAlone = 0.0;
    double longestPauseBesidePurge = 0.0;
};

ScaleFigures RunScale(rtbench::BenchFolder& folder, const ScaleRunOptions& options);

}  // namespace scalebench
