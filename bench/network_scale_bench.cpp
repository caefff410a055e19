// Benchmark of the plug-in over networks of many stations.
//
//   network_scale_bench [--stations 10,100,1000,5000] [--samples N] [--bound B] [--folder DIR] [--keep]
//
// For each network size, through the plug-in with a SQLite external
// database (bench/scale/scale_run.h): the first pass (every station's first
// sample, making its cache file), samples per second over a few steps of
// the whole network, the most open files of the process meanwhile and the
// most station connections open at once, the purge of every station, and
// how long the real-time thread waits while the purge runs beside it. Each
// size runs with the default bound on open station connections; a size
// beyond that bound runs first with a bound that holds the whole network
// (the process's limit of open files raised for it, where the hard limit
// allows), which shows what the bound costs. --bound runs every size once,
// with that bound.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "bench/realtime/bench_folder.h"
#include "bench/realtime/bench_options.h"
#include "bench/scale/scale_network.h"
#include "bench/scale/scale_run.h"
#include "huxhost/sqlite_page_cache.h"
#include "localcache/station_connections.h"
#include "tests/support/files.h"

namespace {

using scalebench::ScaleFigures;
using scalebench::ScaleRunOptions;

// Each run's stations have ids of their own (see ScaleRunOptions).
constexpr int kRtuIdsPerRun = 100000;

struct Options {
    std::vector<int> stations = {10, 100, 1000, 5000};
    // Samples of the steps in each part, at least; at least one step.
    int samples = 20000;
    std::optional<size_t> bound;
    std::string folder;
    bool keep = false;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    options.folder = huxtest::TemporaryRoot();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--stations" && hasValue) {
            options.stations = rtbench::ParseNumberList(argv[++i]);
        } else if (arg == "--samples" && hasValue) {
            options.samples = std::atoi(argv[++i]);
        } else if (arg == "--bound" && hasValue) {
            options.bound = static_cast<size_t>(std::atol(argv[++i]));
        } else if (arg == "--folder" && hasValue) {
            options.folder = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--stations 10,100,1000,5000] [--samples N] [--bound B] [--folder DIR] [--keep]\n",
                         argv[0]);
            return false;
        }
    }
    return options.samples > 0 && !options.stations.empty() && options.bound.value_or(1) > 0 &&
           std::all_of(options.stations.begin(), options.stations.end(),
                       [](int s) { return s > 0 && s <= kRtuIdsPerRun; });
}

int StepsFor(int stations, int samples)
{
    const int perStep = stations * scalebench::kSensorsPerStation;
    return std::max(1, (samples + perStep - 1) / perStep);
}

// Raises the soft limit of open files so that `connections` station
// connections and the rest of the process fit; false when the hard limit
// does not allow it.
bool RoomForConnections(size_t connections)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    // The plug-in leaves a quarter of the limit to the rest of the process.
    const rlim_t needed = static_cast<rlim_t>((connections * kFilesPerStationConnection * 4 + 2) / 3);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= needed) return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < needed) return false;
    limit.rlim_cur = needed;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

void PrintHeader()
{
    std::printf("%8s %6s | %10s %9s | %9s %9s | %6s %6s %5s %7s | %9s %9s | %9s %9s\n", "stations", "bound",
                "first pass", "ms/stat.", "samples", "per s", "files", "before", "conn.", "MiB+", "purge s", "ms/stat.",
                "pause ms", "w/ purge");
}

void PrintRow(int stations, const ScaleFigures& f)
{
    if (!f.error.empty()) {
        std::printf("%8d %6zu | failed: %s\n", stations, f.bound, f.error.c_str());
        return;
    }
    const double addedMiB = (static_cast<double>(f.mostResident) - static_cast<double>(f.residentBefore)) / 1024.0;
    std::printf("%8d %6zu | %9.2fs %9.3f | %9d %9.0f | %6zu %6zu %5zu %7.1f | %9.2f %9.3f | %9.1f %9.1f\n", stations,
                f.bound, f.firstPassSeconds, 1000.0 * f.firstPassSeconds / stations, f.stepSamples,
                f.stepSamples / f.stepSeconds, f.mostOpenFiles, f.filesBefore, f.peakConnections, addedMiB,
                f.purgeSeconds, 1000.0 * f.purgeSeconds / stations, 1000.0 * f.longestPauseAlone,
                1000.0 * f.longestPauseBesidePurge);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // As huxhost does, before SQLite's first use.
    if (const std::optional<std::string> kept = SizeSqlitePageCache()) std::fprintf(stderr, "%s\n", kept->c_str());
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    rtbench::BenchFolder folder(options.folder, options.keep);
    if (!folder.ok()) return 1;
    bool failed = false;
    PrintHeader();
    int nextRtuId = kRtuIdsPerRun;
    for (const int stations : options.stations) {
        ScaleRunOptions run;
        run.stations = stations;
        run.steps = StepsFor(stations, options.samples);
        std::vector<std::optional<size_t>> settings = {options.bound};
        // The run that covers the network goes first: the other one closes
        // and opens connections at every batch, and the thousands of files
        // that SQLite removes and makes again meanwhile slow down the making
        // of files for some minutes afterwards (on ext4 without a journal).
        if (!options.bound && StationConnectionBound() < static_cast<size_t>(stations)) {
            if (RoomForConnections(static_cast<size_t>(stations)))
                settings.insert(settings.begin(), static_cast<size_t>(stations));
            else
                std::printf("%8d %6s | the hard limit of open files leaves no room for a bound of the network\n",
                            stations, "-");
        }
        for (const std::optional<size_t>& setting : settings) {
            if (setting && !RoomForConnections(*setting)) {
                std::printf("%8d %6zu | the hard limit of open files leaves no room for that bound\n", stations,
                            *setting);
                failed = true;
                continue;
            }
            run.connectionSetting = setting;
            run.firstRtuId = nextRtuId;
            nextRtuId += kRtuIdsPerRun;
            const ScaleFigures figures = scalebench::RunScale(folder, run);
            PrintRow(stations, figures);
            failed = failed || !figures.error.empty();
        }
    }
    return failed ? 1 : 0;
}
