// A host that dies at any moment while it caches samples: the station file
// stays a sound database and holds every sample whose write had returned.

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "core/sql_text.h"
#include "localcache/station_files.h"
#include "realtime/dispatcher.h"
#include "tests/localcache/local_cache_fixture.h"
#include "tests/support/files.h"

namespace localcachetest {
namespace {

using CacheCrashTest = LocalCacheTest;

constexpr int kCrashes = 6;
constexpr int kSamplesBetweenCrashes = 40;

CDateTime SampleTime(int32_t index)
{
    return BaseTime() + CDateTimeSpan(0, 0, 0, index * 60);
}

// Runs in the child: caches one sample after another and reports each one
// whose write has returned, until it is killed.
[[noreturn]] void CacheUntilKilled(int sensor, int32_t first, int reportFd)
{
    auto station = std::make_unique<CSaveHisData>();
    station->SetStationCode("1204");
    for (int32_t index = first;; ++index) {
        station->SaveSamples(
            MakeBatch(1204, {MakeSample(sensor, SampleTime(index), static_cast<float>(index))})->batch());
        if (write(reportFd, &index, sizeof index) != sizeof index) _exit(1);
    }
}

// The child's acknowledgements up to its death; the count cached so far.
int32_t KillAfter(int sensor, int32_t acknowledged, int32_t samples, int round)
{
    int fds[2];
    if (pipe(fds) != 0) return acknowledged;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        CacheUntilKilled(sensor, acknowledged, fds[1]);
    }
    close(fds[1]);
    int32_t index = 0;
    // A slightly different moment each round, so that the kill meets the
    // writer at different points of its statements.
    const int32_t killAt = acknowledged + samples + round;
    while (read(fds[0], &index, sizeof index) == sizeof index) {
        acknowledged = index + 1;
        if (acknowledged >= killAt) {
            usleep(static_cast<useconds_t>(round * 137));
            kill(child, SIGKILL);
        }
    }
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return acknowledged;
}

TEST_F(CacheCrashTest, KilledWriterLeavesASoundFileWithEveryReturnedSample)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataWaterLevel);
    int32_t acknowledged = 0;
    for (int round = 0; round < kCrashes; ++round)
        acknowledged = KillAfter(sensor, acknowledged, kSamplesBetweenCrashes, round);
    ASSERT_GE(acknowledged, kCrashes * kSamplesBetweenCrashes);

    const std::string file = SlDataPath("SL_1204.MDB");
    EXPECT_EQ(FileRows(file, "PRAGMA integrity_check"), (std::vector<huxtest::Row>{{"ok"}}));
    const std::vector<huxtest::Row> rows = FileRows(file, "SELECT TM, Z FROM ST_RIVER_R ORDER BY TM");
    ASSERT_GE(rows.size(), static_cast<size_t>(acknowledged));
    for (int32_t index = 0; index < acknowledged; ++index) {
        ASSERT_EQ(rows[static_cast<size_t>(index)].at(0), TimeText(SampleTime(index)));
        ASSERT_EQ(Number(rows[static_cast<size_t>(index)].at(1)), index);
    }
}

// How a host makes its station files: one at a time as stations are first
// written, or a network's new stations in batches before a pass.
struct FileMaking {
    const char* name;
    int filesPerStep;
};

std::string FileCaseName(const ::testing::TestParamInfo<FileMaking>& info)
{
    return info.param.name;
}

// Runs in the child: makes station files, a step at a time, reporting each
// step made, until it is killed.
[[noreturn]] void MakeFilesUntilKilled(const FileMaking& making, int first, int reportFd)
{
    for (int index = first;; index += making.filesPerStep) {
        std::vector<std::shared_ptr<CSaveHisData>> stations;
        for (int i = 0; i < making.filesPerStep; ++i) {
            stations.push_back(std::make_shared<CSaveHisData>());
            stations.back()->SetStationCode("S" + std::to_string(index + i));
        }
        if (making.filesPerStep == 1) {
            if (stations.front()->CreateLocalDB().missed()) _exit(1);
        } else {
            CreateMissingLocalDBs(stations);
        }
        const int made = index + making.filesPerStep - 1;
        if (write(reportFd, &made, sizeof made) != sizeof made) _exit(1);
    }
}

class FileMakingCrashTest : public LocalCacheTest, public ::testing::WithParamInterface<FileMaking> {};

// A host killed while it makes station files: a station file is there
// whole or not at all, never a part of one under its name; the next use
// of a station whose copy was cut short makes it whole.
TEST_P(FileMakingCrashTest, AFileCopyCutShortLeavesNoStationFile)
{
    const FileMaking making = GetParam();
    int made = 0;
    for (int round = 0; round < kCrashes; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            MakeFilesUntilKilled(making, made, fds[1]);
        }
        close(fds[1]);
        int index = 0;
        while (read(fds[0], &index, sizeof index) == sizeof index) {
            made = index + 1;
            if ((made / making.filesPerStep) % 20 == round) {
                usleep(static_cast<useconds_t>(round * 53));
                kill(child, SIGKILL);
            }
        }
        close(fds[0]);
        waitpid(child, nullptr, 0);
    }
    ASSERT_GT(made, kCrashes);
    for (int index = 0; index < made + making.filesPerStep; ++index) {
        const std::string key = "S" + std::to_string(index);
        const std::string file = SlDataPath("SL_" + key + ".MDB");
        if (!huxtest::FileExists(file)) {
            EXPECT_GE(index, made) << "only the files being made when the host died may be missing";
            continue;
        }
        EXPECT_EQ(FileRows(file, "PRAGMA integrity_check"), (std::vector<huxtest::Row>{{"ok"}})) << key;
        EXPECT_EQ(SchemaNames(file, "table").size(), 6u) << key;
    }
    const auto next = Station("S" + std::to_string(made));
    ASSERT_EQ(next->CreateLocalDB().kind(), StoreResult::Kind::done);
    EXPECT_EQ(SchemaNames(next->DatabaseFilePath(), "table").size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Makers, FileMakingCrashTest,
                         ::testing::Values(FileMaking{"OneAtATime", 1}, FileMaking{"InBatches", 10}), FileCaseName);

}  // namespace
}  // namespace localcachetest
