// The catch-up's costs, against each engine's external database (SQLite in
// WAL, as the station caches):
// 1. the real-time path with the database up, catch-up off and on, in
//    alternating rounds of the same run: the dispatch of one river level
//    (cache write, probe, insert) per sample;
// 2. the catch-up of one day of a network of stations after a one-day
//    outage, against its floor: the statements that the plug-in's catch-up
//    sent, recorded in a run of its own (not timed) with the changes of the
//    transactions (each station-day's are one), sent again in the same
//    transactions in plain ODBC calls, with no code of the project between
//    them, on one thread with the 50 ms pause after each station-day. Each
//    run starts from the caches and the owed record as the outage day left
//    them, into a fresh external database, with every connection made
//    beforehand. Plug-in and floor take turns in going first, R times (5
//    unless given); the ratios are taken run by run, of the whole runs and
//    of the time outside the pauses (each run less its station-days' 50 ms).
//
//   catch_up_bench [--stations N] [--rounds N] [--repeat R]
//                  [--engines sqlite,postgresql,mariadb] [--folder DIR] [--keep]
//
// PostgreSQL and MariaDB are used when their test servers are configured, as
// for bench/realtime_export_bench.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "base/mutex.h"
#include "bench/realtime/bench_folder.h"
#include "bench/realtime/bench_options.h"
#include "bench/realtime/external_database.h"
#include "bench/realtime/figures.h"
#include "bench/realtime/plain_connection.h"
#include "bench/realtime/recorded_owner.h"
#include "bench/realtime/statement_recorder.h"
#include "bench/realtime/station_connection.h"
#include "bench/reexport/floor_send.h"
#include "core/domain_types.h"
#include "core/plugin_state.h"
#include "core/settings.h"
#include "host/owned_sample_batch.h"
#include "host/sync.h"
#include "huxhost/host_control.h"
#include "localcache/cached_readings.h"
#include "localcache/save_his_data.h"
#include "localcache/station_databases.h"
#include "realtime/dispatcher.h"
#include "realtime/owed_station_days.h"
#include "realtime/realtime_pass.h"
#include "reexport/catch_up.h"
#include "reexport/export_thread.h"
#include "sl323/ext_db.h"
#include "tests/support/plugin_work_dir.h"
#include "tests/support/samples.h"
#include "tests/support/sql_connection.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using rtbench::Engine;
using rtbench::EngineName;
using rtbench::ExternalDatabase;

// Stations take consecutive ids from here: with the default 100 of them, 2001 to 2100. The
// real-time part defines the first one only.
constexpr int kFirstRtu = 2001;
// One sample every five minutes, the step of SampleTime: 24 * 60 / 5 = 288. Indexes 0 to 287
// therefore stay within one day, which makes one owed day per station.
constexpr int kSamplesPerDay = 288;
// Takes the place of the database's own source name while the outage day is cached, so the samples
// reach the station caches but not the external database.
constexpr const char* kUnreachable = "NoSuchSource";

struct Options : rtbench::BenchOptions {
    int stations = 100;
    int rounds = 4;
    int samplesPerRound = 2000;
    int repeat = 5;
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (rtbench::TakeBenchOption(argc, argv, i, options)) continue;
        if (!std::strcmp(argv[i], "--stations") && i + 1 < argc)
            options.stations = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            options.rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc)
            options.repeat = std::max(1, std::atoi(argv[++i]));
    }
    return options;
}

// Leaves a range of 1000 sensor ids to each station, so station 2001 gets 2001000 plus the water
// level code and cannot collide with station 2002.
int SensorOf(int rtuId)
{
    return rtuId * 1000 + kDataWaterLevel;
}

// Call it after EnterRun, which resets the host, and before the first dispatch for these stations.
void DefineStations(int count)
{
    for (int i = 0; i < count; ++i) {
        HostDefineRTU(kFirstRtu + i, "station", kRtuRiver);
        HostDefineSensor(SensorOf(kFirstRtu + i), kFirstRtu + i, kDataWaterLevel);
    }
}

// Index 0 is midnight of 1 June 2010, index 287 is 23:55, and index 288 is midnight of the next
// day. Different indexes never share a time.
CDateTime SampleTime(int index)
{
    return CDateTime(2010, 6, 1, 0, 0, 0) + CDateTimeSpan(0, 0, 5 * index, 0);
}

std::unique_ptr<OwnedSampleBatch> LevelBatch(int rtuId, int index)
{
    // The level climbs by a millimetre-sized step and starts again every hundred samples: 10.000
    // at index 0, 10.099 at index 99, 10.000 at index 100.
    const float level = 10.0f + 0.001f * static_cast<float>(index % 100);
    return huxtest::MakeBatch(rtuId, {huxtest::MakeSample(SensorOf(rtuId), SampleTime(index), level, 0, 1)});
}

void UseSettings(const ExternalDatabase& database, const std::string& source)
{
    SettingsValues values = huxtest::SettingsFor(database, rtbench::kBenchDatabaseType);
    values.sourceName = source;
    ReplaceSettings(values);
    LockGuard lock(ExtDBLock());
    CloseExtDB();
    ForgetFailedExtDBConnect();
}

double Seconds(Clock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

// Microseconds per sample of one round, from `first` on.
double Round(OwedStationDays* owed, int first, int count)
{
    const auto start = Clock::now();
    for (int i = first; i < first + count; ++i) {
        const std::unique_ptr<OwnedSampleBatch> batch = LevelBatch(kFirstRtu, i);
        RealtimePass pass(owed);
        DispatchBatch(batch->batch(), pass);
    }
    return Seconds(Clock::now() - start) * 1e6 / count;
}

bool RealtimePathSideBySide(rtbench::BenchFolder& folder, const Options& options, Engine engine)
{
    folder.EnterRun(std::string("realtime-") + EngineName(engine));
    // A data source name of each engine's own: the driver manager keeps the
    // driver of a name for a while.
    ExternalDatabase database(engine, rtbench::kBenchDatabaseType, std::string("SL323_realtime-") + EngineName(engine),
                              rtbench::ExternalDatabaseOptions());
    if (!database.ok()) {
        std::fprintf(stderr, "catch_up_bench: %s: %s\n", EngineName(engine), database.error().c_str());
        return false;
    }
    DefineStations(1);
    UseSettings(database, database.dataSource());
    OwedStationDays owed(WorkingDirectory() + "/owed.txt");
    std::vector<double> off, on;
    int next = 0;
    for (int round = 0; round < options.rounds; ++round) {
        off.push_back(Round(nullptr, next, options.samplesPerRound));
        next += options.samplesPerRound;
        on.push_back(Round(&owed, next, options.samplesPerRound));
        next += options.samplesPerRound;
    }
    std::sort(off.begin(), off.end());
    std::sort(on.begin(), on.end());
    std::printf("%s: real-time path, database up, %d rounds of %d samples each way:\n", EngineName(engine),
                options.rounds, options.samplesPerRound);
    std::printf("  catch-up off: median %.1f us/sample (best %.1f)\n", off[off.size() / 2], off.front());
    std::printf("  catch-up on:  median %.1f us/sample (best %.1f), %zu station-days owed\n", on[on.size() / 2],
                on.front(), owed.Count());
    ReleaseRegistry();
    // With the database up nothing is owed: anything owed means writes that
    // missed, whose figures would not be the path's.
    if (owed.Count() == 0) return true;
    std::fprintf(stderr, "catch_up_bench: %s: the real-time path owed station-days with the database up\n",
                 EngineName(engine));
    return false;
}

// A day of every station cached while the database is away, owed.
void CacheAnOutageDay(OwedStationDays& owed, int stations)
{
    for (int index = 0; index < kSamplesPerDay; ++index) {
        for (int i = 0; i < stations; ++i) {
            RealtimePass pass(&owed);
            DispatchBatch(LevelBatch(kFirstRtu + i, index)->batch(), pass);
        }
    }
}

// Each station-day begins with the reading of its rain window.
const std::string kStationDayBegins = std::string(kReadRainRows).substr(0, std::string(kReadRainRows).find('{'));

// The state after the outage day that every run of the catch-up starts
// from: the stations' caches, copied aside once their connections had
// closed, and the station-days owed.
struct OutageDay {
    std::string savedFolder;
    std::vector<std::string> stations;
    std::vector<OwedMark> owed;
};

struct CatchUpRun {
    std::string error;
    double seconds = 0.0;
    long long rows = -1;
};

struct CatchUpPair {
    CatchUpRun plugin;
    CatchUpRun floor;
};

std::string CacheFileOf(const std::string& stationKey)
{
    CSaveHisData station;
    station.SetStationCode(stationKey);
    return station.DatabaseFilePath();
}

std::string SavedFileOf(const OutageDay& outage, const std::string& stationKey)
{
    return outage.savedFolder + "/" + fs::path(CacheFileOf(stationKey)).filename().string();
}

// The caches as the outage day left them; a journal of the run before would
// be read into the restored file.
bool RestoreCaches(const OutageDay& outage, std::string& error)
{
    for (const std::string& key : outage.stations) {
        const std::string file = CacheFileOf(key);
        std::error_code failure;
        fs::remove(file + "-wal", failure);
        fs::remove(file + "-shm", failure);
        fs::copy_file(SavedFileOf(outage, key), file, fs::copy_options::overwrite_existing, failure);
        if (failure) {
            error = "cannot restore " + file + ": " + failure.message();
            return false;
        }
    }
    return true;
}

long long RiverRows(ExternalDatabase& database)
{
    const std::vector<huxtest::Row> rows =
        database.Sql().Query("SELECT COUNT(*) FROM " + database.Table(table::kRiver), true);
    return rows.empty() ? -1 : std::strtoll(rows.front().front().c_str(), nullptr, 10);
}

std::string RunName(const char* kind, Engine engine, int repetition)
{
    return std::string("SL323_") + kind + "-" + EngineName(engine) + "-" + std::to_string(repetition);
}

// What the plug-in's run recorded, for the floor.
struct CatchUpRecording {
    std::vector<rtbench::RecordedStatement> statements;
    std::string externalSource;
    std::string externalOwner;
};

// The plug-in's catch-up on this thread, with the 50 ms pause after each
// station-day, into a fresh database. The station caches and the external
// database are connected before the clock starts, as the real-time path and
// the connect that triggers a catch-up leave them; with `recorded`, every
// statement and change of the transactions of the run is recorded (the
// run's time, which the recording adds to, is not reported).
CatchUpRun RunPluginCatchUp(const OutageDay& outage, OwedStationDays& owed, Engine engine, int repetition,
                            CatchUpRecording* recorded)
{
    CatchUpRun run;
    if (!RestoreCaches(outage, run.error)) return run;
    ExternalDatabase database(engine, rtbench::kBenchDatabaseType, RunName("plugin", engine, repetition),
                              rtbench::ExternalDatabaseOptions());
    if (!database.ok()) return {database.error()};
    UseSettings(database, database.dataSource());
    for (const OwedMark& day : outage.owed) owed.Owe(day.stationDay.stationKey, day.stationDay.Start());

    if (recorded) rtbench::StartRecording();
    for (const std::string& key : outage.stations) {
        auto station = std::make_shared<CSaveHisData>();
        station->SetStationCode(key);
        AddStationDatabase(key, station);
        if (station->OpenLocalDB().missed()) run.error = "cannot open the cache of station " + key;
    }
    if (OpenExtDB().missed()) run.error = "cannot connect to " + database.dataSource();
    // What the connects sent is not the catch-up's.
    if (recorded) rtbench::TakeRecorded();
    if (run.error.empty()) {
        CEvent never(CEvent::Reset::manual);
        const auto pause = [&] { return never.Wait(kStationDayPauseMs) == WaitResult::signalled; };
        const auto start = Clock::now();
        const CatchUpOutcome outcome = RunCatchUp(owed, pause, {});
        run.seconds = Seconds(Clock::now() - start);
        if (outcome.done != outage.owed.size() || outcome.failed > 0)
            run.error = std::to_string(outcome.failed) + " station-days failed";
    }
    if (recorded) {
        rtbench::StopRecording();
        *recorded = {rtbench::TakeRecorded(), database.dataSource(), database.OwnerPrefix()};
    }
    ReleaseRegistry();
    CloseExtDB();
    run.rows = RiverRows(database);
    return run;
}

// The floor's connections: the external database's and each cache's, each
// with its one statement handle, made before the clock starts.
class FloorConnections {
public:
    FloorConnections(const OutageDay& outage, const std::string& externalConnectionString)
    {
        Add(externalConnectionString, {});
        for (const std::string& key : outage.stations) {
            CSaveHisData station;
            station.SetStationCode(key);
            Add(rtbench::StationConnectionString(station), rtbench::RecordedSourceOf(station));
        }
    }

    const std::string& error() const { return m_error; }

    // The connection of a recorded entry: a cache's by its file, the
    // recording's external data source's otherwise.
    rtbench::PlainConnection* Of(const rtbench::RecordedStatement& recorded, const std::string& externalSource)
    {
        const auto cache = m_bySource.find(recorded.dataSource);
        if (cache != m_bySource.end()) return cache->second;
        return recorded.dataSource == externalSource ? m_bySource.at({}) : nullptr;
    }

private:
    void Add(const std::string& connectionString, const std::string& source)
    {
        auto& connection = m_connections.emplace_back(std::make_unique<huxtest::SqlConnection>(connectionString, true));
        if (!connection->ok()) {
            m_error = connection->error();
            return;
        }
        auto& plain = m_plain.emplace_back(std::make_unique<rtbench::PlainConnection>(connection->handle()));
        if (!plain->ok()) m_error = "no statement handle on " + connectionString;
        m_bySource[source] = plain.get();
    }

    // Declared first, so that the statement handles go before their connections.
    std::vector<std::unique_ptr<huxtest::SqlConnection>> m_connections;
    std::vector<std::unique_ptr<rtbench::PlainConnection>> m_plain;
    std::map<std::string, rtbench::PlainConnection*> m_bySource;
    std::string m_error;
};

// The recording again, in its order, into a fresh database and the caches
// as the outage day left them, in plain ODBC calls on this thread, with the
// pause after each station-day as the catch-up has it.
CatchUpRun RunFloorCatchUp(const OutageDay& outage, const CatchUpRecording& recording, Engine engine, int repetition)
{
    CatchUpRun run;
    if (!RestoreCaches(outage, run.error)) return run;
    ExternalDatabase database(engine, rtbench::kBenchDatabaseType, RunName("floor", engine, repetition),
                              rtbench::ExternalDatabaseOptions());
    if (!database.ok()) return {database.error()};
    const std::vector<rtbench::RecordedStatement> recorded =
        rtbench::WithOwner(recording.statements, recording.externalOwner, database.OwnerPrefix());
    const std::string& externalSource = recording.externalSource;
    std::size_t failed = 0;
    {
        FloorConnections connections(outage, database.ConnectionString());
        if (!connections.error().empty()) return {connections.error()};
        // Resolved before the clock starts: the timed loop holds the ODBC
        // calls and the pauses alone. Every station-day but the first is
        // preceded by a pause, and the last followed by one.
        std::vector<rtbench::PlainConnection*> plan;
        std::vector<bool> pauseBefore;
        std::size_t stationDays = 0;
        for (const rtbench::RecordedStatement& entry : recorded) {
            plan.push_back(connections.Of(entry, externalSource));
            if (!plan.back()) return {"a statement on " + entry.dataSource + ", which the floor does not know"};
            const bool begins = entry.text.rfind(kStationDayBegins, 0) == 0;
            pauseBefore.push_back(begins && stationDays > 0);
            stationDays += begins;
        }
        if (stationDays != outage.owed.size())
            return {"the recording holds " + std::to_string(stationDays) + " station-days, not " +
                    std::to_string(outage.owed.size())};
        const auto start = Clock::now();
        for (std::size_t i = 0; i < plan.size(); ++i) {
            if (pauseBefore[i]) rybench::WaitAfterStationDay(kStationDayPauseMs);
            failed += rybench::SendAsThePlugin(*plan[i], recorded[i]) < 0;
        }
        rybench::WaitAfterStationDay(kStationDayPauseMs);
        run.seconds = Seconds(Clock::now() - start);
    }
    if (failed > 0) run.error = std::to_string(failed) + " statements or commits of the floor failed";
    run.rows = RiverRows(database);
    return run;
}

// The outage day through the real-time path; its caches saved aside once
// their connections have closed.
bool CacheTheOutage(const Options& options, OwedStationDays& owed, OutageDay& outage, double& seconds)
{
    ExternalDatabase settingsOnly(Engine::sqlite, rtbench::kBenchDatabaseType, "SL323_outage",
                                  rtbench::ExternalDatabaseOptions());
    UseSettings(settingsOnly, kUnreachable);
    const auto cacheStart = Clock::now();
    CacheAnOutageDay(owed, options.stations);
    seconds = Seconds(Clock::now() - cacheStart);
    outage.owed = owed.Take();
    for (const OwedMark& day : outage.owed) {
        if (outage.stations.empty() || outage.stations.back() != day.stationDay.stationKey)
            outage.stations.push_back(day.stationDay.stationKey);
    }
    owed.Clear(outage.owed);
    ReleaseRegistry();
    outage.savedFolder = WorkingDirectory() + "/after-outage";
    std::error_code failure;
    fs::create_directories(outage.savedFolder, failure);
    std::string error = failure ? failure.message() : std::string();
    for (const std::string& key : outage.stations) {
        if (!error.empty()) break;
        const std::string file = CacheFileOf(key);
        // A journal left beside the file would mean a connection still open.
        if (fs::exists(file + "-wal", failure))
            error = file + " is still open";
        else if (!fs::copy_file(file, SavedFileOf(outage, key), failure))
            error = file + ": " + failure.message();
    }
    if (outage.owed.empty()) error = "the outage day owes nothing";
    if (!error.empty()) std::fprintf(stderr, "catch_up_bench: cannot keep the outage day: %s\n", error.c_str());
    return error.empty();
}

void PrintRatios(const char* label, const std::vector<double>& ratios)
{
    std::printf("%s %.3f (runs:", label, rtbench::Median(ratios));
    for (const double r : ratios) std::printf(" %.3f", r);
    std::printf(")");
}

void ReportCatchUp(const Options& options, Engine engine, const OutageDay& outage, double outageSeconds,
                   const std::vector<rtbench::RecordedStatement>& recorded, const std::vector<CatchUpPair>& pairs)
{
    const double pauses = static_cast<double>(outage.owed.size()) * kStationDayPauseMs / 1000.0;
    std::size_t statements = 0;
    for (const rtbench::RecordedStatement& entry : recorded) statements += entry.IsStatement();
    std::printf("%s: catch-up of one day of %d stations (%zu station-days, %d samples each) after a one-day outage:\n",
                EngineName(engine), options.stations, outage.owed.size(), kSamplesPerDay);
    std::printf("  the outage day through the real-time path, cache only: %.2f s (%.1f us/sample)\n", outageSeconds,
                outageSeconds * 1e6 / (static_cast<double>(options.stations) * kSamplesPerDay));
    std::printf("  %zu statements and %zu changes of the transactions, %.2f s of pauses, %lld rows written\n",
                statements, recorded.size() - statements, pauses, pairs.front().plugin.rows);
    std::vector<double> plugin, floor, ratio, outside;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const CatchUpPair& pair = pairs[i];
        plugin.push_back(pair.plugin.seconds);
        floor.push_back(pair.floor.seconds);
        ratio.push_back(pair.plugin.seconds / pair.floor.seconds);
        outside.push_back((pair.plugin.seconds - pauses) / (pair.floor.seconds - pauses));
        std::printf(
            "  run %zu (%s first): plug-in %.2f s, floor %.2f s, plug-in / floor %.3f, outside the pauses "
            "%.3f\n",
            i + 1, i % 2 == 0 ? "plug-in" : "floor", pair.plugin.seconds, pair.floor.seconds, ratio.back(),
            outside.back());
    }
    std::printf("  median: plug-in %.2f s, floor %.2f s, ", rtbench::Median(plugin), rtbench::Median(floor));
    PrintRatios("plug-in / floor", ratio);
    PrintRatios(", outside the pauses", outside);
    std::printf("\n");
}

// A run of the plug-in records what the catch-up sends; then plug-in and
// floor take turns in going first. A run that failed ends the benchmark:
// its figures would compare unequal work.
bool CatchUpOfADay(rtbench::BenchFolder& folder, const Options& options, Engine engine)
{
    folder.EnterRun(std::string("catchup-") + EngineName(engine));
    DefineStations(options.stations);
    OwedStationDays owed(WorkingDirectory() + "/owed.txt");
    OutageDay outage;
    double outageSeconds = 0.0;
    if (!CacheTheOutage(options, owed, outage, outageSeconds)) return false;

    CatchUpRecording recording;
    std::string error = RunPluginCatchUp(outage, owed, engine, 0, &recording).error;
    std::vector<CatchUpPair> pairs(static_cast<std::size_t>(options.repeat));
    for (int i = 0; i < options.repeat && error.empty(); ++i) {
        CatchUpPair& pair = pairs[static_cast<std::size_t>(i)];
        const bool pluginFirst = i % 2 == 0;
        if (pluginFirst) pair.plugin = RunPluginCatchUp(outage, owed, engine, i + 1, nullptr);
        if (pair.plugin.error.empty()) pair.floor = RunFloorCatchUp(outage, recording, engine, i + 1);
        if (!pluginFirst && pair.floor.error.empty())
            pair.plugin = RunPluginCatchUp(outage, owed, engine, i + 1, nullptr);
        error = !pair.plugin.error.empty() ? pair.plugin.error : pair.floor.error;
        if (error.empty() && (pair.plugin.rows != pair.floor.rows || pair.plugin.rows <= 0))
            error = "the plug-in wrote " + std::to_string(pair.plugin.rows) + " rows, the floor " +
                    std::to_string(pair.floor.rows);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "catch_up_bench: %s: catch-up: %s\n", EngineName(engine), error.c_str());
        return false;
    }
    ReportCatchUp(options, engine, outage, outageSeconds, recording.statements, pairs);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    rtbench::BenchFolder folder(options.folder, options.keep);
    if (!folder.ok()) return 1;
    int status = 0;
    for (const Engine engine : options.engines) {
        if (!RealtimePathSideBySide(folder, options, engine) || !CatchUpOfADay(folder, options, engine)) status = 1;
    }
    return status;
}
