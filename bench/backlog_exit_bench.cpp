// How long HUXLibExit takes with a backlog of new stations, and how long
// the next start takes to write what the exit left in the intake journal.
//
//   backlog_exit_bench [--stations 1000,5000] [--folder DIR] [--keep]
//
// For each size, with a SQLite external database and the catch-up on: the
// first sample of every station and two steps more (every station new, so
// the first pass makes a cache file for each) handed to SaveRTDB, then at
// once HUXLibExit. Then the plug-in starts again and the time until the
// last sample is in the external database is taken. An exit ends within
// the real-time thread's stop bound (10 s) however large the backlog; what
// it did not write is in the journal, and nothing is given up.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/realtime/bench_folder.h"
#include "bench/realtime/bench_options.h"
#include "bench/realtime/cell_watch.h"
#include "bench/realtime/external_database.h"
#include "bench/scale/scale_network.h"
#include "host/plugin_exports.h"
#include "huxhost/host_control.h"
#include "realtime/intake_journal.h"
#include "tests/support/settings_file.h"

namespace {

using Clock = std::chrono::steady_clock;

const CDateTime kClock(2010, 6, 10, 8, 0, 0);
constexpr int kRtuIdsPerRun = 100000;
constexpr auto kPollInterval = std::chrono::milliseconds(100);

struct Options {
    std::vector<int> stations = {1000, 5000};
    rtbench::BenchOptions common;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        if (rtbench::TakeBenchOption(argc, argv, i, options.common)) continue;
        if (std::string(argv[i]) == "--stations" && i + 1 < argc) {
            options.stations = rtbench::ParseNumberList(argv[++i]);
            continue;
        }
        std::fprintf(stderr, "usage: %s [--stations 1000,5000] [--folder DIR] [--keep]\n", argv[0]);
        return false;
    }
    return !options.stations.empty();
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Hand(const std::vector<std::unique_ptr<OwnedSampleBatch>>& batches)
{
    for (const auto& batch : batches) SaveRTDB(const_cast<HuxSampleBatch*>(&batch->batch()));
}

struct ExitFigures {
    std::string error;
    size_t handed = 0;
    double exitSeconds = 0.0;
    size_t leftInJournal = 0;
    size_t abandoned = 0;
    double nextStartSeconds = 0.0;
};

// What the journal holds, read as the next start reads it (and left as it is).
size_t JournalBacklog()
{
    IntakeJournal journal;
    return journal.Open().size();
}

ExitFigures RunSize(rtbench::BenchFolder& folder, int stations, int firstRtuId)
{
    ExitFigures figures;
    const std::string name = "exit" + std::to_string(stations);
    folder.EnterRun(name);
    rtbench::ExternalDatabase database(huxtest::Engine::sqlite, 1, "SL323_" + name, rtbench::ExternalDatabaseOptions());
    if (!database.ok()) {
        figures.error = database.error();
        return figures;
    }
    huxtest::SettingsFile settings = huxtest::SettingsFileFor(database, 1);
    settings.testData = true;
    settings.errorData = true;
    settings.catchUp = 1;
    huxtest::WriteSettingsFile(settings);
    const scalebench::ScaleNetwork network(stations, 1, kClock, firstRtuId);
    HostSetClock(kClock);
    network.DefineInHost();

    HUXLibInit();
    Hand(network.FirstPass());
    Hand(network.Steps(0));
    Hand(network.Steps(1));
    figures.handed = network.FirstPass().size() + network.Steps(0).size() + network.Steps(1).size();
    const Clock::time_point exitStart = Clock::now();
    HUXLibExit();
    figures.exitSeconds = SecondsSince(exitStart);
    figures.abandoned = HostAbandonedBatches();
    figures.leftInJournal = JournalBacklog();

    const Clock::time_point start = Clock::now();
    HUXLibInit();
    huxtest::SqlConnection poller(database.ConnectionString(), true);
    Clock::time_point seen;
    const bool written = rtbench::WaitForCell(poller, rtbench::CellQuery(database, network.LastCell(network.Steps(1))),
                                              seen, kPollInterval);
    figures.nextStartSeconds = std::chrono::duration<double>(seen - start).count();
    HUXLibExit();
    if (!written) figures.error = "the next start never wrote the last sample";
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    rtbench::BenchFolder folder(options.common.folder, options.common.keep);
    if (!folder.ok()) return 1;
    std::printf("%8s %8s | %8s %9s %9s | %12s\n", "stations", "batches", "exit s", "left", "given up", "next start s");
    bool failed = false;
    int firstRtuId = kRtuIdsPerRun;
    for (const int stations : options.stations) {
        const ExitFigures f = RunSize(folder, stations, firstRtuId);
        firstRtuId += kRtuIdsPerRun;
        if (!f.error.empty()) {
            std::printf("%8d | failed: %s\n", stations, f.error.c_str());
            failed = true;
            continue;
        }
        std::printf("%8d %8zu | %8.2f %9zu %9zu | %12.2f\n", stations, f.handed, f.exitSeconds, f.leftInJournal,
                    f.abandoned, f.nextStartSeconds);
        std::fflush(stdout);
        failed = failed || f.abandoned > 0;
    }
    return failed ? 1 : 0;
}
