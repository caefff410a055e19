// Benchmark of the real-time export.
//
//   realtime_export_bench [--samples N] [--repeat R] [--save-calls K]
//                         [--engines sqlite,postgresql,mariadb] [--folder DIR] [--keep]
//                         [--plugin-only]
//
// (a) The host thread's cost of SaveRTDB per batch of ten samples, while the
//     real-time thread waits and while it drains the workload.
// (b) Samples per second from SaveRTDB to rows in the external database,
//     through the plug-in (its local station caches included), against
//     baselines that send the very statements the plug-in sent, recorded in
//     a run of their own, straight through plain ODBC calls: the external
//     ones alone, and the external ones with the station caches' ones, each
//     on a statement handle of its own (the raw loop); the external and
//     cache ones on each connection's kept statement handle, each statement
//     its own transaction (what the plug-in did before its passes had
//     transactions); and the same on the kept handle in the transactions
//     that the plug-in's run had (the same work as the plug-in's).
// PostgreSQL is used when HUX_TEST_PG_HOST, HUX_TEST_PG_PORT and
// HUX_TEST_PG_USER name a server (scripts/pg_test_server start), MariaDB
// when HUX_TEST_MARIADB_HOST, HUX_TEST_MARIADB_PORT and HUX_TEST_MARIADB_USER
// do (scripts/mariadb_test_server start).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/realtime/baseline_run.h"
#include "bench/realtime/bench_folder.h"
#include "bench/realtime/bench_options.h"
#include "bench/realtime/external_database.h"
#include "bench/realtime/figures.h"
#include "bench/realtime/plugin_run.h"
#include "bench/realtime/statement_recorder.h"
#include "bench/realtime/workload.h"

namespace {

using namespace rtbench;

struct Options : BenchOptions {
    int samples = 20000;
    int repeat = 3;
    // At most; the timed calls end with the drain (a few seconds).
    int saveCalls = 100000;
    // Plug-in runs only, without recording and baseline (for profiling).
    bool pluginOnly = false;
};

// One entry per run: samples per second; and per sample, microseconds of
// the sending thread's processor time, of the time inside the statements'
// execution and of the time between them.
struct Throughput {
    std::vector<double> rate;
    std::vector<double> cpuUs;
    std::vector<double> insideUs;
    std::vector<double> betweenUs;

    void Add(double samples, double seconds, double cpuSeconds, double executingSeconds)
    {
        rate.push_back(samples / seconds);
        cpuUs.push_back(cpuSeconds * 1e6 / samples);
        insideUs.push_back(executingSeconds * 1e6 / samples);
        betweenUs.push_back((seconds - executingSeconds) * 1e6 / samples);
    }
};

struct EngineFigures {
    Engine engine = Engine::sqlite;
    Throughput plugin;
    Throughput baselineExternal;
    Throughput baselineWithCache;
    Throughput baselineKept;
    Throughput baselineSameWork;
    // Samples per second of the plug-in over those of a baseline, run by
    // run (the repetitions whose four runs succeeded).
    std::vector<double> pairedWithCache;
    std::vector<double> pairedExternal;
    std::vector<double> pairedKept;
    std::vector<double> pairedSameWork;
    size_t externalStatements = 0;
    size_t cacheStatements = 0;
    size_t commits = 0;
    std::vector<double> saveIdleNs;
    std::vector<double> saveDrainingNs;
    int saveCallsWhileDraining = 0;
};

bool g_failed = false;

void Fail(const std::string& what, const std::string& why)
{
    std::fprintf(stderr, "realtime_export_bench: %s: %s\n", what.c_str(), why.c_str());
    g_failed = true;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        if (TakeBenchOption(argc, argv, i, options)) continue;
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--plugin-only") {
            options.pluginOnly = true;
        } else if (arg == "--samples" && hasValue) {
            options.samples = std::atoi(argv[++i]);
        } else if (arg == "--repeat" && hasValue) {
            options.repeat = std::atoi(argv[++i]);
        } else if (arg == "--save-calls" && hasValue) {
            options.saveCalls = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--samples N] [--repeat R] [--save-calls K] "
                         "[--engines sqlite,postgresql,mariadb] [--folder DIR] [--keep] [--plugin-only]\n",
                         argv[0]);
            return false;
        }
    }
    return options.samples > 0 && options.repeat > 0 && options.saveCalls >= 0 && !options.engines.empty();
}

// Every row there, nothing logged: otherwise the figures would be of a run
// that lost samples.
bool Complete(const std::string& run, const Workload& workload, const std::map<std::string, long long>& rows)
{
    const std::string missing = MissingRows(workload, rows);
    if (!missing.empty()) Fail(run, missing);
    return missing.empty();
}

bool Usable(const std::string& run, const Workload& workload, const PluginRunResult& result)
{
    if (!result.error.empty()) {
        Fail(run, result.error);
        return false;
    }
    if (result.errorLogLines > 0) {
        Fail(run, std::to_string(result.errorLogLines) + " error lines in the host log");
        return false;
    }
    return Complete(run, workload, result.rows);
}

// The workload is handed over between two passes, so that one pass drains
// it; a pause of the length of the wait between passes would mean that the
// figure holds that wait.
bool InOnePass(const std::string& run, const PluginRunResult& result)
{
    const std::string pause = PauseBetweenPasses(result);
    if (pause.empty()) return true;
    Fail(run, pause);
    return false;
}

// The probes and writes of the samples, and the session settings that a
// connect of the plug-in makes (on MariaDB, the bound of its statements).
bool OnTheRealtimePath(const std::string& text)
{
    for (const char* start : {"SELECT", "INSERT", "UPDATE", "SET SESSION "})
        if (text.rfind(start, 0) == 0) return true;
    return false;
}

bool RecordingUsable(const std::string& run, const Recording& recording)
{
    for (const RecordedStatement& statement : recording.measured) {
        if (!statement.IsStatement()) continue;
        if (!OnTheRealtimePath(statement.text)) {
            Fail(run, "a statement outside the real-time path was recorded: " + statement.text);
            return false;
        }
    }
    if (recording.measured.empty()) Fail(run, "no statement was recorded");
    return !recording.measured.empty();
}

void CountStatements(const Recording& recording, EngineFigures& figures)
{
    for (const RecordedStatement& statement : recording.measured) {
        if (statement.kind == RecordedStatement::Kind::commit) ++figures.commits;
        if (!statement.IsStatement()) continue;
        if (statement.dataSource == recording.externalSource)
            ++figures.externalStatements;
        else
            ++figures.cacheStatements;
    }
}

void RunBaselines(BenchFolder& folder, const Workload& workload, const Recording& recording, Engine engine,
                  const std::string& suffix, EngineFigures& figures)
{
    struct Baseline {
        const char* name;
        BaselineKind kind;
        Throughput EngineFigures::*figures;
    };
    static const Baseline kBaselines[] = {
        {"baseline-ext-", {false, SendingMode::ownHandle}, &EngineFigures::baselineExternal},
        {"baseline-cache-", {true, SendingMode::ownHandle}, &EngineFigures::baselineWithCache},
        {"baseline-kept-", {true, SendingMode::keptHandle}, &EngineFigures::baselineKept},
        {"baseline-same-", {true, SendingMode::keptHandleInTransactions}, &EngineFigures::baselineSameWork},
    };
    const double samples = workload.SampleCount();
    for (const Baseline& baseline : kBaselines) {
        const std::string run = baseline.name + suffix;
        const BaselineRunResult result = RunBaseline(folder, workload, engine, recording, baseline.kind, run);
        if (!result.error.empty()) {
            Fail(run, result.error);
            continue;
        }
        if (!Complete(run, workload, result.rows)) continue;
        (figures.*baseline.figures).Add(samples, result.seconds, result.cpuSeconds, result.executingSeconds);
    }
}

void RunPlugin(BenchFolder& folder, const Workload& workload, Engine engine, const std::string& suffix,
               EngineFigures& figures, bool keepSaveCost)
{
    PluginRunOptions runOptions;
    runOptions.engine = engine;
    const PluginRunResult result = RunThroughPlugin(folder, workload, runOptions, "plugin-" + suffix);
    if (Usable("plugin-" + suffix, workload, result) && InOnePass("plugin-" + suffix, result))
        figures.plugin.Add(workload.SampleCount(), result.drainSeconds, result.drainCpuSeconds,
                           result.drainExecutingSeconds);
    if (keepSaveCost) figures.saveIdleNs = result.saveIdleNs;
}

// The ratios of a repetition whose five runs all succeeded.
void PairLastRuns(EngineFigures& figures)
{
    const size_t runs = figures.plugin.rate.size();
    if (figures.baselineWithCache.rate.size() != runs || figures.baselineExternal.rate.size() != runs ||
        figures.baselineKept.rate.size() != runs || figures.baselineSameWork.rate.size() != runs)
        return;
    figures.pairedSameWork.push_back(figures.plugin.rate.back() / figures.baselineSameWork.rate.back());
    figures.pairedWithCache.push_back(figures.plugin.rate.back() / figures.baselineWithCache.rate.back());
    figures.pairedExternal.push_back(figures.plugin.rate.back() / figures.baselineExternal.rate.back());
    figures.pairedKept.push_back(figures.plugin.rate.back() / figures.baselineKept.rate.back());
}

EngineFigures RunEngine(BenchFolder& folder, const Workload& workload, const Options& options, Engine engine)
{
    EngineFigures figures;
    figures.engine = engine;
    const std::string name = EngineName(engine);
    Recording recording;
    if (!options.pluginOnly) {
        std::printf("%s: recording the statements...\n", name.c_str());
        std::fflush(stdout);
        PluginRunOptions recordOptions;
        recordOptions.engine = engine;
        recordOptions.record = true;
        const PluginRunResult recorded = RunThroughPlugin(folder, workload, recordOptions, "record-" + name);
        if (!Usable("record-" + name, workload, recorded)) return figures;
        recording = {recorded.dataSource, recorded.owner, recorded.warmUpStatements, recorded.measuredStatements};
        if (!RecordingUsable("record-" + name, recording)) return figures;
        CountStatements(recording, figures);
    }

    // The machine's speed drifts between runs: the plug-in and the baselines
    // take turns in going first, and each repetition gives its own ratios.
    for (int r = 1; r <= options.repeat; ++r) {
        std::printf("%s: run %d of %d...\n", name.c_str(), r, options.repeat);
        std::fflush(stdout);
        const std::string suffix = name + "-" + std::to_string(r);
        const size_t before = figures.plugin.rate.size();
        const bool pluginFirst = r % 2 == 1;
        if (!pluginFirst && !options.pluginOnly) RunBaselines(folder, workload, recording, engine, suffix, figures);
        RunPlugin(folder, workload, engine, suffix, figures, r == 1);
        if (pluginFirst && !options.pluginOnly) RunBaselines(folder, workload, recording, engine, suffix, figures);
        if (figures.plugin.rate.size() > before) PairLastRuns(figures);
    }

    if (options.saveCalls > 0) {
        PluginRunOptions saveOptions;
        saveOptions.engine = engine;
        saveOptions.timedSaveCalls = options.saveCalls;
        const PluginRunResult result = RunThroughPlugin(folder, workload, saveOptions, "save-" + name);
        if (Usable("save-" + name, workload, result)) {
            figures.saveDrainingNs = result.saveDrainingNs;
            figures.saveCallsWhileDraining = result.saveCallsWhileDraining;
        }
    }
    return figures;
}

void PrintSaveCost(const EngineFigures& figures)
{
    const auto line = [](const char* when, const std::vector<double>& ns) {
        if (ns.empty()) return;
        std::printf("  %-10s %-16s %8.2f %8.2f %8.2f %8zu\n", "", when, Median(ns) / 1000.0,
                    Percentile(ns, 0.99) / 1000.0, Percentile(ns, 1.0) / 1000.0, ns.size());
    };
    std::printf("  %-10s\n", EngineName(figures.engine));
    line("worker waiting", figures.saveIdleNs);
    line("worker draining", figures.saveDrainingNs);
    if (!figures.saveDrainingNs.empty() && figures.saveCallsWhileDraining == 0)
        std::printf("  (the drain never began while the calls were made)\n");
}

double Ratio(double numerator, double denominator)
{
    return denominator > 0.0 ? numerator / denominator : 0.0;
}

void PrintRuns(const char* what, const std::vector<double>& values, const char* format = " %.0f")
{
    std::printf(" %s", what);
    for (const double value : values) std::printf(format, value);
    std::printf(";");
}

// A row of medians for the plug-in and the baselines, with the plug-in's
// ratio to each.
void PrintMedians(const char* what, const EngineFigures& figures, std::vector<double> Throughput::*values,
                  const char* format)
{
    const double plugin = Median(figures.plugin.*values);
    const double sameWork = Median(figures.baselineSameWork.*values);
    const double kept = Median(figures.baselineKept.*values);
    const double withCache = Median(figures.baselineWithCache.*values);
    const double external = Median(figures.baselineExternal.*values);
    std::printf("  %-10s %-22s", EngineName(figures.engine), what);
    for (const double value : {plugin, sameWork, kept, withCache, external}) std::printf(format, value);
    std::printf(" %9.3f %9.3f %9.3f %9.3f\n", Ratio(plugin, sameWork), Ratio(plugin, kept), Ratio(plugin, withCache),
                Ratio(plugin, external));
}

void PrintThroughput(const EngineFigures& figures, int samples)
{
    PrintMedians("samples/s", figures, &Throughput::rate, " %10.0f");
    PrintMedians("µs/sample in statements", figures, &Throughput::insideUs, " %10.1f");
    PrintMedians("µs/sample between them", figures, &Throughput::betweenUs, " %10.1f");
    PrintMedians("processor µs/sample", figures, &Throughput::cpuUs, " %10.1f");
    std::printf("  %-10s %-22s %10s %10s %10s %10s %10s %9.3f %9.3f %9.3f %9.3f\n", EngineName(figures.engine),
                "ratio run by run", "", "", "", "", "", Median(figures.pairedSameWork), Median(figures.pairedKept),
                Median(figures.pairedWithCache), Median(figures.pairedExternal));
    std::printf("  %-10s runs:", "");
    PrintRuns("plug-in ÷ same work", figures.pairedSameWork, " %.3f");
    PrintRuns("plug-in ÷ kept", figures.pairedKept, " %.3f");
    PrintRuns("plug-in ÷ ext+cache", figures.pairedWithCache, " %.3f");
    std::printf("\n  %-10s samples/s:", "");
    PrintRuns("plug-in", figures.plugin.rate);
    PrintRuns("same work", figures.baselineSameWork.rate);
    PrintRuns("kept", figures.baselineKept.rate);
    PrintRuns("ext+cache", figures.baselineWithCache.rate);
    PrintRuns("ext", figures.baselineExternal.rate);
    std::printf("\n  %-10s statements per sample: %.2f external, %.2f station cache; %zu commits\n", "",
                static_cast<double>(figures.externalStatements) / samples,
                static_cast<double>(figures.cacheStatements) / samples, figures.commits);
}

void Print(const std::vector<EngineFigures>& all, const Workload& workload, const Options& options)
{
    std::printf(
        "\nReal-time export: %d samples in batches of %d (8 stations: rain and river or reservoir level, "
        "pumping-station level pairs), database type %d, median of %d runs\n",
        workload.SampleCount(), kSamplesPerBatch, kBenchDatabaseType, options.repeat);
    std::printf("\n(a) SaveRTDB on the host thread, per batch of %d samples, microseconds\n", kSamplesPerBatch);
    std::printf("  %-10s %-16s %8s %8s %8s %8s\n", "engine", "", "median", "p99", "max", "calls");
    for (const EngineFigures& figures : all) PrintSaveCost(figures);
    std::printf("\n(b) SaveRTDB to rows in the external database, samples per second\n");
    std::printf("  %-10s %-22s %10s %10s %10s %10s %10s %9s %9s %9s %9s\n", "engine", "", "plug-in", "same work",
                "ext+cache", "ext+cache", "ext only", "÷ same", "÷ kept", "÷ ext+c.", "÷ ext");
    std::printf("  %-10s %-22s %10s %10s %10s %10s %10s\n", "", "", "", "kept+txn", "kept,auto", "raw loop",
                "raw loop");
    for (const EngineFigures& figures : all) PrintThroughput(figures, workload.SampleCount());
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    // Before any ODBC call: unixODBC keeps the ini folder it found first.
    BenchFolder folder(options.folder, options.keep);
    // This thread only watches the plug-in's databases and sends the
    // baseline, which times itself.
    LeaveThreadOutOfStatementClock();
    if (!folder.ok()) {
        std::fprintf(stderr, "realtime_export_bench: cannot make a folder under %s\n", options.folder.c_str());
        return 1;
    }
    const Workload workload(options.samples);
    std::vector<EngineFigures> all;
    for (const Engine engine : options.engines) all.push_back(RunEngine(folder, workload, options, engine));
    Print(all, workload, options);
    return g_failed ? 1 : 0;
}
