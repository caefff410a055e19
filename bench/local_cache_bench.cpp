// Cost per cached sample under the candidate SQLite settings of the station
// databases: journal DELETE or WAL, synchronous FULL, NORMAL or OFF, and a
// write meeting another connection's open read.
//
//   local_cache_bench [samples] [folder]
//
// Works in a fresh directory under `folder` (default /tmp; pick the disk
// the host will run on), writes `samples` water levels through SaveSamples,
// one batch per sample as the real-time thread does, first as inserts and
// then again as updates, and prints microseconds per sample.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/plugin_state.h"
#include "core/settings.h"
#include "huxhost/host_control.h"
#include "localcache/local_data_source.h"
#include "localcache/save_his_data.h"
#include "realtime/dispatcher.h"
#include "tests/support/files.h"
#include "tests/support/host_log.h"
#include "tests/support/odbc_ini.h"
#include "tests/support/samples.h"
#include "tests/support/sql_connection.h"
#include "tests/support/work_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRtu = 1204;
constexpr int kSensor = 120401;
constexpr int kWarmUpSamples = 20;
constexpr int kBlockedSamples = 3;

struct Candidate {
    const char* journal;
    const char* synchronous;
};

const Candidate kCandidates[] = {
    {"DELETE", "FULL"}, {"DELETE", "NORMAL"}, {"DELETE", "OFF"}, {"WAL", "FULL"}, {"WAL", "NORMAL"}, {"WAL", "OFF"},
};

// A work directory of its own with the ODBC files of this run.
std::string PrepareWorkDirectory(const std::string& parent)
{
    const std::string folder = huxtest::MakeTemporaryFolder(parent, "localcache-bench");
    std::string error;
    if (folder.empty() || !huxtest::UseOdbcIniFolder(folder, huxtest::DriverListText(), error)) return {};
    if (chdir(folder.c_str()) != 0) return {};
    RecordWorkingDirectory();
    huxtest::ResetHostLoggingInto(folder);
    HostDefineRTU(kRtu, "bench", kRtuRiver);
    HostDefineSensor(kSensor, kRtu, kDataWaterLevel);
    SettingsValues settings;
    settings.errorData = true;
    settings.type = 1;
    ReplaceSettings(settings);
    return folder;
}

CDateTime SampleTime(int index)
{
    return CDateTime(2010, 6, 15, 0, 0, 0) + CDateTimeSpan(0, 0, 0, index * 60);
}

void SaveOne(CSaveHisData& station, int index, float value)
{
    station.SaveSamples(huxtest::MakeBatch(kRtu, {huxtest::MakeSample(kSensor, SampleTime(index), value)})->batch());
}

// Microseconds per sample of writing samples [first, first + count).
double TimeSamples(CSaveHisData& station, int first, int count, float value)
{
    const Clock::time_point start = Clock::now();
    for (int i = first; i < first + count; ++i) SaveOne(station, i, value);
    const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
    return spent.count() / count;
}

// The station as the cache connects it, then switched to the candidate (the
// driver runs the same pragmas when it reads them from the connection
// string).
std::unique_ptr<CSaveHisData> StationUnder(const std::string& key, const Candidate* candidate)
{
    auto station = std::make_unique<CSaveHisData>();
    station->SetStationCode(key);
    station->OpenLocalDB();
    if (candidate != nullptr) {
        station->ExecuteSQL(std::string("PRAGMA journal_mode=") + candidate->journal);
        station->ExecuteSQL(std::string("PRAGMA synchronous=") + candidate->synchronous);
    }
    return station;
}

void Measure(const std::string& label, const std::string& key, const Candidate* candidate, int samples)
{
    auto station = StationUnder(key, candidate);
    TimeSamples(*station, 0, kWarmUpSamples, 1.0f);
    const double insert = TimeSamples(*station, kWarmUpSamples, samples, 2.0f);
    const double update = TimeSamples(*station, kWarmUpSamples, samples, 3.0f);
    std::printf("%-26s insert %9.1f us/sample   update %9.1f us/sample\n", label.c_str(), insert, update);
}

// A reader that keeps a read transaction open (an operator's tool, a copy
// of the file) while the cache writes.
void MeasureAgainstOpenReader(const std::string& key, const Candidate& candidate)
{
    auto station = StationUnder(key, &candidate);
    TimeSamples(*station, 0, kWarmUpSamples, 1.0f);
    // The read inside a transaction keeps its snapshot (or lock) until the
    // rollback.
    huxtest::SqlConnection reader(huxtest::SqliteFileConnectionString(station->DatabaseFilePath()), true);
    reader.Exec("BEGIN", true);
    reader.Query("SELECT count(*) FROM ST_RIVER_R", true);

    const double cost = TimeSamples(*station, kWarmUpSamples, kBlockedSamples, 2.0f);
    std::printf("%-6s %-6s + open reader  insert %9.1f us/sample\n", candidate.journal, candidate.synchronous, cost);

    reader.Exec("ROLLBACK", true);
}

}  // namespace

int main(int argc, char** argv)
{
    const int samples = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::string parent = argc > 2 ? argv[2] : "/tmp";
    if (samples <= 0) {
        std::fprintf(stderr, "usage: %s [samples] [folder]\n", argv[0]);
        return 2;
    }
    const std::string work = PrepareWorkDirectory(parent);
    if (work.empty()) {
        std::fprintf(stderr, "cannot prepare a work directory under %s\n", parent.c_str());
        return 1;
    }
    std::printf("%d samples per candidate, one batch each, in %s\n", samples, work.c_str());
    for (const Candidate& candidate : kCandidates) {
        const std::string label = std::string(candidate.journal) + " " + candidate.synchronous;
        Measure(label, std::string(candidate.journal) + "_" + candidate.synchronous, &candidate, samples);
    }
    Measure(std::string("as connected (") + kCacheJournalMode + " " + kCacheSynchronous + ")", "registered", nullptr,
            samples);
    MeasureAgainstOpenReader("reader_delete", kCandidates[0]);
    MeasureAgainstOpenReader("reader_wal", kCandidates[4]);
    std::printf("log lines with errors: %zu (the DELETE writes behind an open reader fail after the busy timeout)\n",
                huxtest::HostLogLinesWith("Error").size());
    HostReset();
    if (chdir(parent.c_str()) == 0) fs::remove_all(work);
    return 0;
}
