// What the intake journal costs the real-time path: the real-time thread
// with its journal against the same thread without one (nothing on disk),
// in rounds of the same run, each round both ways, taking turns in going
// first, each run with a fresh external database and fresh station caches.
//
// (a) QueueBatch (what SaveRTDB does on the host's thread) per batch of ten
//     samples: the workload's hand-over while the worker waits, and batches
//     of test data (which the worker drops, but which are journalled) one
//     every 200 µs (--pause-us) while it drains the workload, the calls
//     that began between the drain's first statement and its last.
// (b) Samples per second of the pass that drains the workload, from its
//     first statement to its last, while those calls go on; the ratio with
//     the journal to without is taken round by round.
//
//   intake_journal_bench [--samples N] [--rounds R] [--pause-us U]
//                        [--journal-folder DIR] [--engines sqlite,postgresql,mariadb]
//                        [--folder DIR] [--keep]
//
// --journal-folder puts each run's journal under DIR instead of SLData/intake
// of the run's folder: on another file system (a tmpfs), it shows what the
// journal's syncs cost the drain's own writes.
//
// PostgreSQL is used when HUX_TEST_PG_HOST, HUX_TEST_PG_PORT and
// HUX_TEST_PG_USER name a server (scripts/pg_test_server start), MariaDB
// when HUX_TEST_MARIADB_HOST, HUX_TEST_MARIADB_PORT and HUX_TEST_MARIADB_USER
// do (scripts/mariadb_test_server start).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/realtime/bench_folder.h"
#include "bench/realtime/bench_options.h"
#include "bench/realtime/external_database.h"
#include "bench/realtime/figures.h"
#include "bench/realtime/plugin_run.h"
#include "bench/realtime/statement_recorder.h"
#include "bench/realtime/thread_run.h"
#include "bench/realtime/workload.h"

namespace {

using namespace rtbench;

struct Options : BenchOptions {
    int samples = 20000;
    int rounds = 10;
    int pauseUs = 200;
    std::string journalParent;
};

// One way of running the thread: its runs' figures, and every timed call.
struct Side {
    std::vector<double> rate;
    std::vector<double> cpuUs;
    std::vector<double> insideUs;
    std::vector<double> betweenUs;
    std::vector<double> idleNs;
    std::vector<double> drainingNs;
};

struct EngineFigures {
    Engine engine = Engine::sqlite;
    Side with;
    Side without;
    // Samples per second with the journal over those without, round by
    // round (the rounds whose two runs succeeded).
    std::vector<double> ratio;
};

bool g_failed = false;

void Fail(const std::string& what, const std::string& why)
{
    std::fprintf(stderr, "intake_journal_bench: %s: %s\n", what.c_str(), why.c_str());
    g_failed = true;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        if (TakeBenchOption(argc, argv, i, options)) continue;
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--samples" && hasValue) {
            options.samples = std::atoi(argv[++i]);
        } else if (arg == "--rounds" && hasValue) {
            options.rounds = std::atoi(argv[++i]);
        } else if (arg == "--pause-us" && hasValue) {
            options.pauseUs = std::atoi(argv[++i]);
        } else if (arg == "--journal-folder" && hasValue) {
            options.journalParent = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--samples N] [--rounds R] [--pause-us U] [--journal-folder DIR] "
                         "[--engines sqlite,postgresql,mariadb] [--folder DIR] [--keep]\n",
                         argv[0]);
            return false;
        }
    }
    return options.samples > 0 && options.rounds > 0 && options.pauseUs >= 0 && !options.engines.empty();
}

// Every row there, nothing logged, the workload in one pass: otherwise the
// figures would be of a run that lost samples or waited between passes.
bool Usable(const std::string& run, const Workload& workload, const ThreadRunResult& result)
{
    if (!result.error.empty()) {
        Fail(run, result.error);
        return false;
    }
    if (result.errorLogLines > 0) {
        Fail(run, std::to_string(result.errorLogLines) + " error lines in the host log");
        return false;
    }
    const std::string missing = MissingRows(workload, result.rows);
    if (!missing.empty()) {
        Fail(run, missing);
        return false;
    }
    const std::string pause = PauseBetweenPasses(result);
    if (pause.empty()) return true;
    Fail(run, pause);
    return false;
}

bool RunSide(BenchFolder& folder, const Workload& workload, const Options& options, Engine engine, bool journal,
             const std::string& suffix, Side& side)
{
    ThreadRunOptions runOptions;
    runOptions.engine = engine;
    runOptions.journal = journal;
    runOptions.pauseBetweenCallsUs = options.pauseUs;
    runOptions.journalParent = options.journalParent;
    const std::string name = (journal ? "with-" : "without-") + suffix;
    const ThreadRunResult result = RunRealtimeThread(folder, workload, runOptions, name);
    if (!Usable(name, workload, result)) return false;
    const double samples = workload.SampleCount();
    side.cpuUs.push_back(result.drainCpuSeconds * 1e6 / samples);
    side.insideUs.push_back(result.drainExecutingSeconds * 1e6 / samples);
    side.betweenUs.push_back((result.drainSeconds - result.drainExecutingSeconds) * 1e6 / samples);
    side.rate.push_back(samples / result.drainSeconds);
    side.idleNs.insert(side.idleNs.end(), result.queueIdleNs.begin(), result.queueIdleNs.end());
    side.drainingNs.insert(side.drainingNs.end(), result.queueDrainingNs.begin(), result.queueDrainingNs.end());
    return true;
}

EngineFigures RunEngine(BenchFolder& folder, const Workload& workload, const Options& options, Engine engine)
{
    EngineFigures figures;
    figures.engine = engine;
    const std::string name = EngineName(engine);
    for (int r = 1; r <= options.rounds; ++r) {
        std::printf("%s: round %d of %d...\n", name.c_str(), r, options.rounds);
        std::fflush(stdout);
        const std::string suffix = name + "-" + std::to_string(r);
        const bool journalFirst = r % 2 == 1;
        bool ok = RunSide(folder, workload, options, engine, journalFirst, suffix,
                          journalFirst ? figures.with : figures.without);
        ok = RunSide(folder, workload, options, engine, !journalFirst, suffix,
                     journalFirst ? figures.without : figures.with) &&
             ok;
        if (ok) figures.ratio.push_back(figures.with.rate.back() / figures.without.rate.back());
    }
    return figures;
}

void PrintCalls(const EngineFigures& figures, const char* journal, const char* worker, const std::vector<double>& ns)
{
    if (ns.empty()) return;
    std::printf("  %-10s %-8s %-9s %8.2f %8.2f %8.2f %8zu\n", EngineName(figures.engine), journal, worker,
                Median(ns) / 1000.0, Percentile(ns, 0.99) / 1000.0, Percentile(ns, 1.0) / 1000.0, ns.size());
}

void PrintRuns(const char* what, const std::vector<double>& values, const char* format)
{
    std::printf(" %s", what);
    for (const double value : values) std::printf(format, value);
    std::printf(";");
}

void PrintThroughput(const EngineFigures& figures)
{
    std::printf("  %-10s %-24s %10.0f %10.0f %9.3f\n", EngineName(figures.engine), "samples/s",
                Median(figures.with.rate), Median(figures.without.rate), Median(figures.ratio));
    const auto row = [](const char* what, const std::vector<double>& with, const std::vector<double>& without) {
        std::printf("  %-10s %-24s %10.1f %10.1f\n", "", what, Median(with), Median(without));
    };
    row("µs/sample in statements", figures.with.insideUs, figures.without.insideUs);
    row("µs/sample between them", figures.with.betweenUs, figures.without.betweenUs);
    row("processor µs/sample", figures.with.cpuUs, figures.without.cpuUs);
    std::printf("  %-10s runs:", "");
    PrintRuns("with", figures.with.rate, " %.0f");
    PrintRuns("without", figures.without.rate, " %.0f");
    PrintRuns("with ÷ without", figures.ratio, " %.3f");
    std::printf("\n");
}

void Print(const std::vector<EngineFigures>& all, const Workload& workload, const Options& options)
{
    std::printf(
        "\nIntake journal: %d samples in batches of %d (8 stations: rain and river or reservoir level, "
        "pumping-station level pairs), database type %d, %d rounds each way\n",
        workload.SampleCount(), kSamplesPerBatch, kBenchDatabaseType, options.rounds);
    std::printf("\n(a) QueueBatch on the host thread, per batch of %d samples, microseconds (all rounds)\n",
                kSamplesPerBatch);
    std::printf("  %-10s %-8s %-9s %8s %8s %8s %8s\n", "engine", "journal", "worker", "median", "p99", "max", "calls");
    for (const EngineFigures& figures : all) {
        PrintCalls(figures, "with", "waiting", figures.with.idleNs);
        PrintCalls(figures, "without", "waiting", figures.without.idleNs);
        PrintCalls(figures, "with", "draining", figures.with.drainingNs);
        PrintCalls(figures, "without", "draining", figures.without.drainingNs);
    }
    std::printf("\n(b) the pass that drains the workload, medians of the rounds; the ratio round by round\n");
    std::printf("  %-10s %-24s %10s %10s %9s\n", "engine", "", "with", "without", "ratio");
    for (const EngineFigures& figures : all) PrintThroughput(figures);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    // Before any ODBC call: unixODBC keeps the ini folder it found first.
    BenchFolder folder(options.folder, options.keep);
    // This thread only queues and watches; the worker's statements are clocked.
    LeaveThreadOutOfStatementClock();
    if (!folder.ok()) {
        std::fprintf(stderr, "intake_journal_bench: cannot make a folder under %s\n", options.folder.c_str());
        return 1;
    }
    const Workload workload(options.samples);
    std::vector<EngineFigures> all;
    for (const Engine engine : options.engines) all.push_back(RunEngine(folder, workload, options, engine));
    Print(all, workload, options);
    return g_failed ? 1 : 0;
}
