// The catch-up's costs, against an external SQLite database (WAL, as the
// station caches):
// 1. the real-time path with the database up, catch-up off and on, in
//    alternating rounds of the same run: the dispatch of one river level
//    (cache write, probe, insert) per sample;
// 2. the catch-up of one day of a network of stations after a one-day
//    outage, against its floor: the 50 ms pause after each station-day plus
//    the same work without the pauses (the cache reads and the statements).
//
//   catch_up_bench [--stations N] [--rounds N] [--keep]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/mutex.h"
#include "bench/realtime/bench_folder.h"
#include "bench/realtime/external_database.h"
#include "core/domain_types.h"
#include "core/plugin_state.h"
#include "core/settings.h"
#include "host/owned_sample_batch.h"
#include "huxhost/host_control.h"
#include "localcache/station_databases.h"
#include "realtime/dispatcher.h"
#include "realtime/owed_station_days.h"
#include "realtime/realtime_pass.h"
#include "reexport/catch_up.h"
#include "reexport/export_thread.h"
#include "sl323/ext_db.h"
#include "tests/support/plugin_work_dir.h"
#include "tests/support/samples.h"

namespace {

using Clock = std::chrono::steady_clock;
using rtbench::ExternalDatabase;

constexpr int kFirstRtu = 2001;
constexpr int kSamplesPerDay = 288;
constexpr const char* kUnreachable = "NoSuchSource";

struct Options {
    int stations = 100;
    int rounds = 4;
    int samplesPerRound = 2000;
    bool keep = false;
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--stations") && i + 1 < argc)
            options.stations = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            options.rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--keep"))
            options.keep = true;
    }
    return options;
}

int SensorOf(int rtuId)
{
    return rtuId * 1000 + kDataWaterLevel;
}

void DefineStations(int count)
{
    for (int i = 0; i < count; ++i) {
        HostDefineRTU(kFirstRtu + i, "station", kRtuRiver);
        HostDefineSensor(SensorOf(kFirstRtu + i), kFirstRtu + i, kDataWaterLevel);
    }
}

CDateTime SampleTime(int index)
{
    return CDateTime(2010, 6, 1, 0, 0, 0) + CDateTimeSpan(0, 0, 5 * index, 0);
}

std::unique_ptr<OwnedSampleBatch> LevelBatch(int rtuId, int index)
{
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

void RealtimePathSideBySide(rtbench::BenchFolder& folder, const Options& options)
{
    folder.EnterRun("realtime");
    ExternalDatabase database(huxtest::Engine::sqlite, rtbench::kBenchDatabaseType, "SL323",
                              rtbench::ExternalDatabaseOptions());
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
    std::printf("real-time path, database up, %d rounds of %d samples each way:\n", options.rounds,
                options.samplesPerRound);
    std::printf("  catch-up off: median %.1f us/sample (best %.1f)\n", off[off.size() / 2], off.front());
    std::printf("  catch-up on:  median %.1f us/sample (best %.1f), %zu station-days owed\n", on[on.size() / 2],
                on.front(), owed.Count());
    ReleaseRegistry();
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

double TimedCatchUp(OwedStationDays& owed, uint32_t pauseMs, CatchUpOutcome& outcome)
{
    CEvent never(CEvent::Reset::manual);
    const auto pause = [&] { return never.Wait(pauseMs) == WaitResult::signalled; };
    const auto start = Clock::now();
    outcome = RunCatchUp(owed, pause, {});
    return Seconds(Clock::now() - start);
}

void CatchUpOfADay(rtbench::BenchFolder& folder, const Options& options)
{
    folder.EnterRun("catchup");
    DefineStations(options.stations);
    ExternalDatabase database(huxtest::Engine::sqlite, rtbench::kBenchDatabaseType, "SL323",
                              rtbench::ExternalDatabaseOptions());
    OwedStationDays owed(WorkingDirectory() + "/owed.txt");
    UseSettings(database, kUnreachable);
    const auto cacheStart = Clock::now();
    CacheAnOutageDay(owed, options.stations);
    const double outageSeconds = Seconds(Clock::now() - cacheStart);
    const std::vector<OwedMark> owedDays = owed.Take();

    UseSettings(database, database.dataSource());
    CatchUpOutcome withPauses;
    const double caughtUp = TimedCatchUp(owed, kStationDayPauseMs, withPauses);
    database.Sql().Exec("DELETE FROM ST_RIVER_R");
    for (const OwedMark& day : owedDays) owed.Owe(day.stationDay.stationKey, day.stationDay.Start());
    CatchUpOutcome withoutPauses;
    const double statements = TimedCatchUp(owed, 0, withoutPauses);
    const double pauses = static_cast<double>(owedDays.size()) * kStationDayPauseMs / 1000.0;
    std::printf("catch-up of one day of %d stations (%zu station-days, %d samples each) after a one-day outage:\n",
                options.stations, owedDays.size(), kSamplesPerDay);
    std::printf("  the outage day through the real-time path, cache only: %.2f s (%.1f us/sample)\n", outageSeconds,
                outageSeconds * 1e6 / (static_cast<double>(options.stations) * kSamplesPerDay));
    std::printf("  catch-up: %.2f s (%zu done, %zu failed)\n", caughtUp, withPauses.done, withPauses.failed);
    std::printf("  floor: %.2f s = %.2f s of pauses + %.2f s of the same work without them (%zu done)\n",
                pauses + statements, pauses, statements, withoutPauses.done);
    ReleaseRegistry();
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    rtbench::BenchFolder folder("/tmp", options.keep);
    if (!folder.ok()) return 1;
    RealtimePathSideBySide(folder, options);
    CatchUpOfADay(folder, options);
    return 0;
}
