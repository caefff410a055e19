// Benchmark of the re-export: one station-year.
//
//   station_year_bench [--days N] [--repeat R] [--engines sqlite,postgresql,mariadb] [--folder DIR] [--keep]
//
// A river station with rain whose cache holds N days (365 unless given) of
// five-minute levels and rain readings is re-exported by the export thread
// into an empty external database, one station-day per step. Against it
// stands the floor measured in the same run: the very statements that the
// plug-in sent, recorded in its first run with the changes of the
// transactions (each station-day's external statements are one), sent
// again in the same transactions in plain ODBC calls, with no code of the
// project between them, into another empty database from a copy of the
// same cache; each connection's one statement handle kept, every result
// read as the plug-in reads it, with the same wait of 50 ms after each
// station-day. Plug-in and floor take turns in going first, R times; the
// ratios are taken run by run, of the whole runs and of the time outside the
// pauses (each run less its station-days' 50 ms).
// PostgreSQL is used when HUX_TEST_PG_HOST, HUX_TEST_PG_PORT and
// HUX_TEST_PG_USER name a server (scripts/pg_test_server start), MariaDB
// when HUX_TEST_MARIADB_HOST, HUX_TEST_MARIADB_PORT and HUX_TEST_MARIADB_USER
// do (scripts/mariadb_test_server start).

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/realtime/bench_folder.h"
#include "bench/realtime/bench_options.h"
#include "bench/realtime/external_database.h"
#include "bench/realtime/figures.h"
#include "bench/realtime/recorded_owner.h"
#include "bench/realtime/statement_recorder.h"
#include "bench/realtime/station_connection.h"
#include "bench/reexport/floor_send.h"
#include "bench/reexport/year_cache.h"
#include "core/domain_types.h"
#include "core/stoppable_thread.h"
#include "huxhost/host_control.h"
#include "localcache/cached_readings.h"
#include "localcache/save_his_data.h"
#include "localcache/station_databases.h"
#include "reexport/export_thread.h"
#include "reexport/progress_relay.h"
#include "sl323/ext_db.h"
#include "tests/support/host_log.h"
#include "tests/support/plugin_work_dir.h"
#include "tests/support/sql_connection.h"

namespace {

using namespace rtbench;
using Clock = std::chrono::steady_clock;

constexpr const char* kStation = "1204";
constexpr int kStationRtu = 1204;
const CDateTime kStart(2010, 1, 1, 0, 0, 0);
constexpr double kPauseSeconds = kStationDayPauseMs / 1000.0;
// Each station-day begins with the reading of its rain window.
const std::string kStationDayBegins = std::string(kReadRainRows).substr(0, std::string(kReadRainRows).find('{'));
constexpr const char* kErrorMark = "Error";

struct Options : BenchOptions {
    int days = 365;
    int repeat = 3;
};

struct RunFigures {
    std::string error;
    double seconds = 0.0;
    double executingSeconds = 0.0;
    double cpuSeconds = 0.0;
    size_t statements = 0;
    long long riverRows = -1;
    long long rainRows = -1;
    // The owner prefix of the run's external tables.
    std::string owner{};
};

// One repetition of one engine: the plug-in's run and the floor's.
struct Pair {
    RunFigures plugin;
    RunFigures floor;
};

double Seconds(Clock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

long long CountRows(const ExternalDatabase& database, const char* table)
{
    huxtest::SqlConnection connection(database.ConnectionString(), true);
    const std::vector<huxtest::Row> rows = connection.Query("SELECT COUNT(*) FROM " + database.Table(table), true);
    return rows.empty() ? -1 : std::strtoll(rows.front().front().c_str(), nullptr, 10);
}

void CountResult(const ExternalDatabase& database, RunFigures& figures)
{
    figures.riverRows = CountRows(database, table::kRiver);
    figures.rainRows = CountRows(database, table::kRainfall);
}

void TakeSpan(const StatementSpan& span, RunFigures& figures)
{
    figures.executingSeconds = Seconds(span.executing);
    figures.cpuSeconds = span.cpuSeconds;
}

std::string RunName(const char* kind, Engine engine, int repetition)
{
    return std::string(kind) + "-" + EngineName(engine) + "-" + std::to_string(repetition);
}

// The cache file of every run: made by the cache's own code, filled once,
// copied into each run's SLData before the run.
bool MakeTemplate(BenchFolder& folder, int days, std::string& path, std::string& error)
{
    folder.EnterRun("cache");
    CSaveHisData station;
    station.SetStationCode(kStation);
    if (station.CreateLocalDB().missed()) {
        error = "cannot make " + station.DatabaseFilePath();
        return false;
    }
    path = station.DatabaseFilePath();
    return rybench::FillStationYear(StationConnectionString(station), kStart, days, error);
}

bool CopyTemplate(const std::string& templatePath, const CSaveHisData& station, std::string& error)
{
    std::error_code failure;
    std::filesystem::copy_file(templatePath, station.DatabaseFilePath(), failure);
    if (failure) error = "cannot copy the cache: " + failure.message();
    return !failure;
}

// The run's progress window: the benchmark sleeps in an event loop until
// the done message wakes it. Polling the busy flag instead would wake a
// thread of the benchmark's own beside the export thread, which the floor
// does not have.
class RunEnd : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (static_cast<uint32_t>(event->type()) != kWmOutLocalDone) return QObject::event(event);
        m_ended = Clock::now();
        m_loop.quit();
        return true;
    }

    // From the hand-over to the done message.
    double Wait(const Clock::time_point& started)
    {
        m_loop.exec();
        return Seconds(m_ended - started);
    }

private:
    QEventLoop m_loop;
    Clock::time_point m_ended;
};

// The export thread re-exports the station-year; with `recorded`, every
// statement that reaches a data source is recorded.
RunFigures RunPlugin(BenchFolder& folder, Engine engine, int days, const std::string& templatePath, int repetition,
                     std::vector<RecordedStatement>* recorded)
{
    RunFigures figures;
    const std::string name = RunName("plugin", engine, repetition);
    folder.EnterRun(name);
    ExternalDatabase database(engine, kBenchDatabaseType, "SL323_" + name, ExternalDatabaseOptions());
    if (!database.ok()) return {database.error()};
    figures.owner = database.OwnerPrefix();
    huxtest::UseDatabaseSettings(database, kBenchDatabaseType);
    HostDefineRTU(kStationRtu, "river", kRtuRiver);
    auto station = std::make_shared<CSaveHisData>();
    station->SetStationCode(kStation);
    if (!CopyTemplate(templatePath, *station, figures.error) || station->CreateLocalDB().missed()) return figures;
    AddStationDatabase(kStation, station);
    CloseExtDB();

    if (recorded) StartRecording();
    OwnedWorker<COutLocalDataThread> thread = MakeWorker<COutLocalDataThread>();
    thread->CreateThread();
    thread->ResumeThread();
    RunEnd end;
    ArmStatementClock(name);
    const auto started = Clock::now();
    thread->HandOver({kStation}, kStart, kStart + CDateTimeSpan(days, 0, 0, 0), &end);
    figures.seconds = end.Wait(started);
    TakeSpan(StopStatementClock(), figures);
    thread->StopOutLocalDataThread();
    if (recorded) {
        StopRecording();
        *recorded = TakeRecorded();
        figures.statements = recorded->size();
    }
    ReleaseRegistry();
    CloseExtDB();
    CountResult(database, figures);
    if (!huxtest::HostLogLinesWith(kErrorMark).empty()) figures.error = "error lines in the host log";
    return figures;
}

// Where the floor waits as the export thread does after a station-day:
// before the first entry of every station-day but the first (each begins
// with the reading of its rain window), and once after the last.
std::vector<bool> PausesBefore(const std::vector<RecordedStatement>& recorded, size_t& stationDays)
{
    std::vector<bool> pauses(recorded.size(), false);
    stationDays = 0;
    for (size_t i = 0; i < recorded.size(); ++i) {
        if (recorded[i].text.rfind(kStationDayBegins, 0) != 0) continue;
        pauses[i] = stationDays++ > 0;
    }
    return pauses;
}

// The recording again, statements and changes of the transactions in their
// order, into a fresh database and a copy of the cache as it was before the
// plug-in's runs, in plain ODBC calls from a thread of their own, with the
// export thread's wait after each station-day.
RunFigures RunFloor(BenchFolder& folder, Engine engine, const std::vector<RecordedStatement>& recording,
                    const std::string& recordedOwner, int days, const std::string& templatePath, int repetition)
{
    RunFigures figures;
    const std::string name = RunName("floor", engine, repetition);
    folder.EnterRun(name);
    ExternalDatabase database(engine, kBenchDatabaseType, "SL323_" + name, ExternalDatabaseOptions());
    if (!database.ok()) return {database.error()};
    const std::vector<RecordedStatement> recorded = WithOwner(recording, recordedOwner, database.OwnerPrefix());
    CSaveHisData station;
    station.SetStationCode(kStation);
    if (!CopyTemplate(templatePath, station, figures.error)) return figures;
    huxtest::SqlConnection external(database.ConnectionString(), true);
    huxtest::SqlConnection cache(StationConnectionString(station), true);
    if (!external.ok() || !cache.ok()) return {external.ok() ? cache.error() : external.error()};
    PlainConnection externalPlain(external.handle());
    PlainConnection cachePlain(cache.handle());
    if (!externalPlain.ok() || !cachePlain.ok()) return {"the floor has no statement handle"};

    // Resolved before the clock starts: the timed loop holds the ODBC calls
    // and the waits alone.
    size_t stationDays = 0;
    const std::vector<bool> pauseBefore = PausesBefore(recorded, stationDays);
    if (stationDays != static_cast<size_t>(days))
        return {"the recording holds " + std::to_string(stationDays) + " station-days, not " + std::to_string(days)};
    std::vector<PlainConnection*> plan;
    plan.reserve(recorded.size());
    for (const RecordedStatement& statement : recorded) {
        const bool toCache = statement.dataSource == RecordedSourceOf(station);
        plan.push_back(toCache ? &cachePlain : &externalPlain);
    }
    size_t failed = 0;
    std::thread sender([&] {
        ArmStatementClock(name);
        const auto started = Clock::now();
        for (size_t i = 0; i < plan.size(); ++i) {
            if (pauseBefore[i]) rybench::WaitAfterStationDay(kStationDayPauseMs);
            failed += rybench::SendAsThePlugin(*plan[i], recorded[i]) < 0;
        }
        rybench::WaitAfterStationDay(kStationDayPauseMs);
        figures.seconds = Seconds(Clock::now() - started);
        TakeSpan(StopStatementClock(), figures);
    });
    sender.join();
    figures.statements = plan.size();
    if (failed > 0) figures.error = std::to_string(failed) + " statements or commits failed";
    CountResult(database, figures);
    return figures;
}

bool SameRows(const Pair& pair, std::string& error)
{
    if (pair.plugin.riverRows == pair.floor.riverRows && pair.plugin.rainRows == pair.floor.rainRows &&
        pair.plugin.riverRows > 0)
        return true;
    error = "the plug-in wrote " + std::to_string(pair.plugin.riverRows) + " and " +
            std::to_string(pair.plugin.rainRows) + " rows, the floor " + std::to_string(pair.floor.riverRows) +
            " and " + std::to_string(pair.floor.rainRows);
    return false;
}

void PrintRun(const char* kind, const RunFigures& run)
{
    std::printf("     %-7s %8.2f s   inside the statements %6.2f s, sending thread's processor %6.2f s\n", kind,
                run.seconds, run.executingSeconds, run.cpuSeconds);
}

void PrintRatios(const char* label, const std::vector<double>& ratios)
{
    std::printf("%s %.3f (runs:", label, Median(ratios));
    for (const double r : ratios) std::printf(" %.3f", r);
    std::printf(")");
}

// Both runs wait the same pauses, one per station-day: outside them the
// ratio compares the work alone.
void Report(Engine engine, int days, const std::vector<RecordedStatement>& recorded, const std::vector<Pair>& pairs)
{
    const double pauses = days * kPauseSeconds;
    size_t statements = 0;
    for (const RecordedStatement& entry : recorded) statements += entry.IsStatement();
    std::vector<double> ratio, outside, plugin, floor, inside, processor;
    std::printf(
        "== station-year, %s: %d station-days, %zu statements and %zu changes of the transactions, %.2f s "
        "of pauses\n",
        EngineName(engine), days, statements, recorded.size() - statements, pauses);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair& pair = pairs[i];
        ratio.push_back(pair.plugin.seconds / pair.floor.seconds);
        outside.push_back((pair.plugin.seconds - pauses) / (pair.floor.seconds - pauses));
        std::printf("   run %zu (%s first): plug-in / floor %.3f, outside the pauses %.3f\n", i + 1,
                    i % 2 == 0 ? "plug-in" : "floor", ratio.back(), outside.back());
        PrintRun("plug-in", pair.plugin);
        PrintRun("floor", pair.floor);
        plugin.push_back(pair.plugin.seconds);
        floor.push_back(pair.floor.seconds);
        inside.push_back(pair.plugin.executingSeconds - pair.floor.executingSeconds);
        processor.push_back(pair.plugin.cpuSeconds - pair.floor.cpuSeconds);
    }
    const double perStatement = 1e6 / static_cast<double>(statements);
    std::printf("   median: plug-in %.2f s, floor %.2f s, ", Median(plugin), Median(floor));
    PrintRatios("plug-in / floor", ratio);
    PrintRatios(", outside the pauses", outside);
    std::printf(
        "\n   the rest, median per statement: %.1f us more inside the statements and commits, %.1f us more "
        "processor\n",
        Median(inside) * perStatement, Median(processor) * perStatement);
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        if (TakeBenchOption(argc, argv, i, options)) continue;
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--days" && hasValue) {
            options.days = std::atoi(argv[++i]);
        } else if (arg == "--repeat" && hasValue) {
            options.repeat = std::atoi(argv[++i]);
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--days N] [--repeat R] [--engines sqlite,postgresql,mariadb] [--folder DIR] [--keep]\n",
                argv[0]);
            return false;
        }
    }
    return options.days > 0 && options.repeat > 0 && !options.engines.empty();
}

// The first plug-in run records the statements for every floor run.
bool RunEngine(BenchFolder& folder, const Options& options, Engine engine, const std::string& templatePath)
{
    std::vector<RecordedStatement> recorded;
    std::vector<Pair> pairs(static_cast<size_t>(options.repeat));
    std::string error;
    for (int i = 0; i < options.repeat && error.empty(); ++i) {
        Pair& pair = pairs[static_cast<size_t>(i)];
        const bool pluginFirst = i % 2 == 0;
        if (pluginFirst)
            pair.plugin = RunPlugin(folder, engine, options.days, templatePath, i + 1, i == 0 ? &recorded : nullptr);
        pair.floor = RunFloor(folder, engine, recorded, pairs.front().plugin.owner, options.days, templatePath, i + 1);
        if (!pluginFirst) pair.plugin = RunPlugin(folder, engine, options.days, templatePath, i + 1, nullptr);
        error = !pair.plugin.error.empty() ? pair.plugin.error : pair.floor.error;
        if (error.empty()) SameRows(pair, error);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "station_year_bench: %s: %s\n", EngineName(engine), error.c_str());
        return false;
    }
    Report(engine, options.days, recorded, pairs);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    BenchFolder folder(options.folder, options.keep);
    if (!folder.ok()) return 1;
    LeaveThreadOutOfStatementClock();
    std::string templatePath;
    std::string error;
    if (!MakeTemplate(folder, options.days, templatePath, error)) {
        std::fprintf(stderr, "station_year_bench: %s\n", error.c_str());
        return 1;
    }
    int status = 0;
    for (const Engine engine : options.engines) {
        if (!RunEngine(folder, options, engine, templatePath)) status = 1;
    }
    return status;
}
