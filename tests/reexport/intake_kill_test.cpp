// The host killed (SIGKILL) at seeded points of a run under load, each time
// after its intake journal has reported a sync that covers a known batch,
// and started again: every batch that a sync covered ends in the station
// caches and in the external tables (catch-up on), or in the caches and
// the record of what is owed (catch-up off, the external database away).
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "base/owed_record_file.h"
#include "frame/lifecycle.h"
#include "realtime/owed_station_days.h"
#include "sl323/ext_db.h"
#include "tests/reexport/reexport_fixture.h"
#include "tests/support/samples.h"
#include "tests/support/settings_file.h"
#include "tests/support/waiting.h"

namespace reexporttest {
namespace {

using namespace std::chrono_literals;

constexpr int kType = 1;
constexpr int kKills = 20;
constexpr uint32_t kSeed = 20270102;
// Batches that one run feeds at most, one a minute of its own day; the
// kills come before and after the real-time thread's first passes.
constexpr int kRunBatches = 1400;
constexpr int kFewestCovered = 100;
constexpr int kMostCovered = 1300;

struct Station {
    int rtuId;
    int rtuType;
    const char* table;
};
const Station kStations[] = {
    {1201, kRtuRiver, "ST_RIVER_R"},
    {1202, kRtuRiver, "ST_RIVER_R"},
    {1203, kRtuRiver, "ST_RIVER_R"},
    {1300, kRtuReservoir, "ST_RSVR_R"},
};
constexpr int kStationCount = static_cast<int>(std::size(kStations));

const Station& StationOf(int index)
{
    return kStations[index % kStationCount];
}

CDateTime TimeOf(int run, int index)
{
    return At(run, 0, 0) + CDateTimeSpan(0, 0, index, 0);
}

std::string TimeText(const CDateTime& time)
{
    return time.Format("%Y-%m-%d %H:%M:%S");
}

class IntakeKillTest : public ReexportTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ReexportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        UseDatabase(Engine::sqlite, kType);
        for (const Station& station : kStations) DefineRtu(station.rtuId, station.rtuType, {kDataWaterLevel});
    }

    void TearDown() override
    {
        if (PluginStarted()) StopPlugin();
        ReexportTest::TearDown();
    }

    bool CatchUpOn() const { return GetParam(); }

    void Start()
    {
        huxtest::SettingsFile settings = huxtest::SettingsFileFor(Db(), kType);
        settings.catchUp = CatchUpOn() ? 1 : 0;
        // With the catch-up off the external database is away the whole time.
        if (!CatchUpOn()) settings.sourceName = "Unreachable";
        huxtest::WriteSettingsFile(settings);
        StartPlugin();
    }

    // The child: starts the plug-in, writes to the pipe how many of this
    // run's batches each journal sync covers, and feeds until it is killed.
    [[noreturn]] void FeedUntilKilled(int run, int reportFd)
    {
        Start();
        static std::atomic<uint64_t> firstSequence{0};
        firstSequence = ObserveRealtimeJournalSyncs([reportFd](uint64_t through) {
            const uint64_t first = firstSequence.load();
            if (first == 0 || through < first) return;
            const auto covered = static_cast<uint32_t>(through - first + 1);
            [[maybe_unused]] const ssize_t written = write(reportFd, &covered, sizeof covered);
        });
        for (int index = 0; index < kRunBatches; ++index) {
            const Station& station = StationOf(index);
            QueueRealtimeBatch(
                huxtest::MakeBatch(station.rtuId,
                                   {huxtest::MakeSample(SensorOf(station.rtuId, kDataWaterLevel), TimeOf(run, index),
                                                        10.0f + 0.001f * static_cast<float>(index), 0, 1)})
                    ->batch());
            // The load of a host that keeps feeding while the thread drains.
            usleep(1000);
        }
        for (;;) pause();
    }

    // The most that the child's syncs covered: read until it reaches the
    // target, then (the child killed) whatever the pipe still holds.
    static uint32_t CoveredWhenKilled(pid_t child, int reportFd, uint32_t target)
    {
        uint32_t covered = 0;
        pollfd waiting{reportFd, POLLIN, 0};
        while (covered < target && poll(&waiting, 1, static_cast<int>(huxtest::kWaitBound.count() * 3)) > 0) {
            uint32_t report = 0;
            if (read(reportFd, &report, sizeof report) != sizeof report) break;
            covered = std::max(covered, report);
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        for (uint32_t report = 0; read(reportFd, &report, sizeof report) == sizeof report;)
            covered = std::max(covered, report);
        return covered;
    }

    // Each run's count of covered batches.
    std::vector<uint32_t> KillAtSeededPoints()
    {
        std::mt19937 seeded(kSeed);
        std::uniform_int_distribution<uint32_t> point(kFewestCovered, kMostCovered);
        std::vector<uint32_t> covered;
        for (int run = 0; run < kKills; ++run) {
            int report[2];
            EXPECT_EQ(pipe(report), 0);
            const pid_t child = fork();
            if (child == 0) {
                close(report[0]);
                FeedUntilKilled(run, report[1]);
            }
            close(report[1]);
            const uint32_t target = point(seeded);
            covered.push_back(CoveredWhenKilled(child, report[0], target));
            close(report[0]);
            EXPECT_GE(covered.back(), target) << "run " << run << " was killed before its syncs reached the point";
        }
        return covered;
    }

    // The covered batches that the rows of a store lack, as "station time".
    template <class RowsOf>
    std::vector<std::string> Missing(const std::vector<uint32_t>& covered, RowsOf rowsOf)
    {
        std::vector<std::string> missing;
        for (const Station& station : kStations) {
            std::set<std::string> times;
            for (const Row& row : rowsOf(station)) times.insert(row[0]);
            for (int run = 0; run < static_cast<int>(covered.size()); ++run) {
                for (int index = 0; index < static_cast<int>(covered[static_cast<size_t>(run)]); ++index) {
                    if (StationOf(index).rtuId != station.rtuId) continue;
                    const std::string time = TimeText(TimeOf(run, index));
                    if (!times.count(time)) missing.push_back(std::to_string(station.rtuId) + " " + time);
                }
            }
        }
        return missing;
    }

    std::vector<std::string> MissingFromCaches(const std::vector<uint32_t>& covered)
    {
        return Missing(covered, [&](const Station& s) { return CacheRows(std::to_string(s.rtuId), s.table, "TM"); });
    }

    std::vector<std::string> MissingExternally(const std::vector<uint32_t>& covered)
    {
        return Missing(covered, [&](const Station& s) { return External(s.table, "TM", std::to_string(s.rtuId)); });
    }

    // The covered station-days that the record of what is owed lacks.
    std::vector<std::string> NotOwed(const std::vector<uint32_t>& covered)
    {
        std::set<std::pair<std::string, CalendarDay>> owed;
        for (const OwedRecordLine& line : ReadOwedRecordFile(PathIn(kOwedRecordPath)))
            owed.emplace(line.stationKey, line.day);
        std::vector<std::string> missing;
        for (int run = 0; run < static_cast<int>(covered.size()); ++run) {
            for (int index = 0;
                 index < std::min<int>(kStationCount, static_cast<int>(covered[static_cast<size_t>(run)])); ++index) {
                const std::string key = std::to_string(StationOf(index).rtuId);
                if (!owed.count({key, CalendarDayOf(TimeOf(run, index))}))
                    missing.push_back(key + " " + TimeText(TimeOf(run, index)));
            }
        }
        return missing;
    }
};

TEST_P(IntakeKillTest, EveryBatchThatASyncCoveredSurvivesTwentyKills)
{
    const std::vector<uint32_t> covered = KillAtSeededPoints();
    if (HasFailure()) return;

    Start();
    const auto described = [](const std::vector<std::string>& missing) {
        return std::to_string(missing.size()) + " missing" + (missing.empty() ? "" : ", first " + missing.front());
    };
    ASSERT_TRUE(huxtest::WaitUntil([&] { return MissingFromCaches(covered).empty(); }, 60s,
                                   [&] { return "caches: " + described(MissingFromCaches(covered)); }));
    if (CatchUpOn()) {
        ASSERT_TRUE(huxtest::WaitUntil([&] { return MissingExternally(covered).empty(); }, 60s,
                                       [&] { return "external: " + described(MissingExternally(covered)); }));
    } else {
        StopPlugin();
        EXPECT_EQ(NotOwed(covered), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(CatchUp, IntakeKillTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "on" : "off"; });

}  // namespace
}  // namespace reexporttest
