// Start-up, shut-down and the confirmed settings edit, run on the plug-in's
// code with the real host library and SQLite databases.
#include "frame/lifecycle.h"

#include <atomic>
#include <thread>
#include <vector>

#include "base/version.h"
#include "core/plugin_state.h"
#include "core/settings.h"
#include "core/station_keys.h"
#include "core/type_registration.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "localcache/purge_thread.h"
#include "localcache/station_databases.h"
#include "mapping/station_code_map.h"
#include "realtime/hourly_rain_thread.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_exec.h"
#include "tests/support/files.h"
#include "tests/support/host_log.h"
#include "tests/support/plugin_work_dir.h"
#include "tests/support/samples.h"
#include "tests/support/settings_file.h"
#include "tests/support/sql_connection.h"
#include "tests/support/waiting.h"

namespace {

using huxtest::Engine;
using huxtest::MakeBatch;
using huxtest::MakeSample;
using huxtest::SettingsFile;
using huxtest::WriteSettingsFile;
using namespace std::chrono_literals;

// The rows of the river table, to wait for.
size_t RiverRows(huxtest::Sl323Database& database)
{
    return database.Query("SELECT TM FROM ST_RIVER_R").size();
}

class Lifecycle : public huxtest::PluginWorkDirTest {
protected:
    void SetUp() override
    {
        PluginWorkDirTest::SetUp();
        HostSetClock(CDateTime(2010, 6, 1, 8, 0, 0));
        huxtest::DefineStation(1204, 5, 120401, 201, "river");
    }

    void TearDown() override
    {
        StopPlugin();
        PluginWorkDirTest::TearDown();
    }

    static void QueueLevel(int minute, float level, int rtuId = 1204)
    {
        QueueRealtimeBatch(
            MakeBatch(rtuId, {MakeSample(rtuId * 100 + 1, CDateTime(2010, 6, 1, 8, minute, 0), level)})->batch());
    }
};

TEST_F(Lifecycle, StartFillsTheWorkerSlotsAndStopEmptiesThem)
{
    StartPlugin();
    const WorkerSlotState started = CurrentWorkerSlots();
    EXPECT_TRUE(started.realtime);
    EXPECT_TRUE(started.hourlyRain);
    EXPECT_TRUE(started.purge);
    EXPECT_TRUE(started.localExport);
    EXPECT_EQ(StationDatabaseCount(), 1u) << "the river station gets its local database object";

    StopPlugin();
    const WorkerSlotState stopped = CurrentWorkerSlots();
    EXPECT_FALSE(stopped.realtime || stopped.hourlyRain || stopped.purge || stopped.localExport);
    EXPECT_EQ(StationDatabaseCount(), 0u);
    EXPECT_FALSE(RealtimeThreadRunning());
}

// A second HUXLibInit without HUXLibExit would start a second set of
// threads over the first: it is refused with one log line, and the running
// plug-in keeps its settings, threads and writes.
TEST_F(Lifecycle, ASecondStartWithoutStopIsRefused)
{
    huxtest::Sl323Database first(Engine::sqlite, 0, "First");
    huxtest::WriteFile("SL323.ini", "[DATABASE]\nSOURCENAME=First\nPRENAME=\nTYPE=0\n");
    StartPlugin();
    huxtest::WriteFile("SL323.ini", "[DATABASE]\nSOURCENAME=Second\nPRENAME=\nTYPE=0\n");
    StartPlugin();

    EXPECT_EQ(CurrentSettings().sourceName, "First") << "the settings were read again";
    const std::string log = HostReadLog();
    const std::string refusal = "SL323: HUXLibInit called again before HUXLibExit; ignored\n";
    EXPECT_NE(log.find(refusal), std::string::npos) << log;
    EXPECT_EQ(log.find(refusal), log.rfind(refusal)) << log;
    QueueLevel(0, 1.0f);
    EXPECT_TRUE(huxtest::WaitUntilEqual([&] { return first.Query("SELECT TM FROM ST_RIVER_R").size(); }, size_t{1}));

    StopPlugin();
    EXPECT_FALSE(RealtimeThreadRunning());
    StartPlugin();
    EXPECT_TRUE(RealtimeThreadRunning()) << "after HUXLibExit the plug-in starts again";
    EXPECT_EQ(CurrentSettings().sourceName, "Second");
}

// Every run begins with a line that says what runs with which settings and
// ends with one: the runs of one log can be told apart. No password shows,
// neither PASSWORD nor a PWD in a connection string; a refused second start
// gives no start line.
TEST_F(Lifecycle, EachRunBeginsAndEndsWithItsOwnLine)
{
    huxtest::WriteFile("SL323.ini",
                       "[DATABASE]\nSOURCENAME=DRIVER={SQLite3};Database=x.db;PWD=hidden1\nPRENAME=WDS\nUSER=sl323\n"
                       "PASSWORD=hidden2\nTYPE=2\n[CATCHUP]\nENABLE=1\n");
    StartPlugin();
    StartPlugin();
    StopPlugin();
    huxtest::WriteFile("SL323.ini", "[DATABASE]\nSOURCENAME=Other\nPRENAME=HYD\nUSER=reader\nTYPE=0\n");
    StartPlugin();
    StopPlugin();

    const std::string versions = std::string(kHuxVersion) + " starts in huxhost " + kHuxVersion + ": ";
    const std::string folder = ", folder " + WorkingDirectory();
    const std::string stop = std::string("SL323: HUXEXTDB_SL323 ") + kHuxVersion + " stopped";
    const std::vector<std::string> runLines = huxtest::HostLogLinesWith("SL323: HUXEXTDB_SL323 ");
    EXPECT_EQ(runLines,
              (std::vector<std::string>{"SL323: HUXEXTDB_SL323 " + versions +
                                            "SOURCENAME=\"DRIVER={SQLite3};Database=x.db;PWD=...\", PRENAME=\"WDS\", "
                                            "TYPE=2, USER=\"sl323\", [CATCHUP] ENABLE=1" +
                                            folder,
                                        stop,
                                        "SL323: HUXEXTDB_SL323 " + versions +
                                            "SOURCENAME=\"Other\", PRENAME=\"HYD\", TYPE=0, USER=\"reader\", "
                                            "[CATCHUP] ENABLE=0" +
                                            folder,
                                        stop}));
    const std::vector<std::string> lines = huxtest::HostLogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("SL323: HUXEXTDB_SL323 "), std::string::npos) << "the first line of the run";
    EXPECT_NE(lines.back().find(stop), std::string::npos) << "the last line of the run";
    const std::string log = HostReadLog();
    EXPECT_EQ(log.find("hidden"), std::string::npos) << log;
}

TEST_F(Lifecycle, StartReadsTheSettingsAndMakesTheMappingTable)
{
    huxtest::WriteFile("SL323.ini", "[DATABASE]\nSOURCENAME=Other\nTYPE=2\n");
    StartPlugin();
    EXPECT_EQ(CurrentSettings().sourceName, "Other");
    EXPECT_EQ(CurrentSettings().type, 2);
    EXPECT_TRUE(TestDataFlag()) << "absent keys take their defaults";
    huxtest::SqlConnection host(huxtest::SqliteFileConnectionString(PathIn("HUXCOMM.MDB")));
    EXPECT_TRUE(host.Exec("SELECT RTUID,SLID FROM HUXTOSLID", true));
}

TEST_F(Lifecycle, ConfirmedSettingsTakeEffectAtTheNextStatement)
{
    huxtest::Sl323Database first(Engine::sqlite, 0, "First");
    huxtest::Sl323Database second(Engine::sqlite, 0, "Second");
    WriteSettingsFile(SettingsFileFor(first, 0));
    StartPlugin();
    QueueLevel(0, 1.0f);
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return RiverRows(first); }, 1u));

    SettingsValues changed = CurrentSettings();
    changed.sourceName = "Second";
    ApplyConfirmedSettings(changed);
    QueueLevel(5, 2.0f);
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return RiverRows(second); }, 1u));
    EXPECT_EQ(RiverRows(first), 1u);
    EXPECT_NE(huxtest::ReadFile("SL323.ini").find("SOURCENAME=Second"), std::string::npos);
}

// The pause after a failed connect belongs to the old settings: a write right
// after the operator has named a reachable source goes there.
TEST_F(Lifecycle, ConfirmedSettingsEndThePauseAfterAFailedConnect)
{
    huxtest::Sl323Database second(Engine::sqlite, 0, "Second");
    SettingsFile settings;
    settings.sourceName = "Missing";
    WriteSettingsFile(settings);
    // Longer than the wait below, so that only the new settings can end it.
    SetExtDBReconnectPause(std::chrono::minutes(1));
    StartPlugin();
    QueueLevel(0, 1.0f);
    ASSERT_TRUE(huxtest::WaitUntil([] { return ExtDBConnectAttempts() >= 1; }, huxtest::kWaitBound,
                                   [] { return std::string("no connect was tried"); }));

    SettingsValues changed = CurrentSettings();
    changed.sourceName = "Second";
    ApplyConfirmedSettings(changed);
    QueueLevel(5, 2.0f);
    EXPECT_TRUE(huxtest::WaitUntilEqual([&] { return RiverRows(second); }, 1u));
}

TEST_F(Lifecycle, StopWritesWhatIsStillQueued)
{
    huxtest::Sl323Database database(Engine::sqlite, 0);
    WriteSettingsFile(SettingsFileFor(database, 0));
    StartPlugin();
    for (int minute = 0; minute < 60; minute += 5) QueueLevel(minute, 1.0f + minute);
    StopPlugin();
    EXPECT_EQ(RiverRows(database), 12u) << "no sample handed over is lost";
}

// Batches that the host hands over once the stop has begun, at the most:
// enough for the passes that wait for them, few enough for the last pass to
// write them well within the real-time thread's stop bound on a loaded
// machine (a host that kept queueing at full speed could outrun the writer
// by thousands of batches, which the bound then gives up).
constexpr int kBatchesDuringTheStop = 500;

// SaveRTDB on a host thread while HUXLibExit runs: a batch queued while the
// real-time thread was still there is written, also when it arrives during
// the thread's pass at the stop (which here waits for the host to queue more).
TEST_F(Lifecycle, BatchesQueuedDuringTheStopAreWritten)
{
    huxtest::Sl323Database database(Engine::sqlite, 0);
    WriteSettingsFile(SettingsFileFor(database, 0));
    std::atomic<int> queued{0};
    std::atomic<bool> hostDone{false};
    std::atomic<bool> stopping{false};
    // Once the stop has begun, each statement waits until the host has
    // queued twenty batches more (or has stopped queueing).
    SetExtDBStatementObserver([&](const std::string&) {
        const int before = queued;
        if (!stopping) return;
        EXPECT_TRUE(huxtest::WaitUntil(
            [&] { return hostDone || queued >= before + 20; }, huxtest::kWaitBound,
            [&] { return "the host queued " + std::to_string(queued - before) + " batches during the statement"; }));
    });
    StartPlugin();
    constexpr int kBeforeTheStop = 50;
    std::thread host([&] {
        for (int i = 0; !hostDone; ++i) {
            if (i == kBeforeTheStop) {
                EXPECT_TRUE(huxtest::WaitUntil([&] { return stopping.load(); }, huxtest::kWaitBound,
                                               [] { return std::string("the stop did not begin"); }));
            }
            if (i == kBeforeTheStop + kBatchesDuringTheStop) {
                EXPECT_TRUE(huxtest::WaitUntil([] { return !RealtimeThreadRunning(); }, huxtest::kWaitBound,
                                               [] { return std::string("the real-time slot is still filled"); }));
                break;
            }
            const CDateTime time = CDateTime(2010, 6, 1, 0, 0, 0) + CDateTimeSpan(0, 0, 0, i);
            QueueRealtimeBatch(MakeBatch(1204, {MakeSample(120401, time, 1.0f)})->batch());
            // The slot only ever empties: still filled now, it was filled
            // when the batch was handed over.
            if (!RealtimeThreadRunning()) break;
            queued = i + 1;
            std::this_thread::yield();
        }
        hostDone = true;
    });
    ASSERT_TRUE(huxtest::WaitUntil([&] { return queued >= kBeforeTheStop; }, huxtest::kWaitBound,
                                   [&] { return "the host queued " + std::to_string(queued) + " batches"; }));
    stopping = true;
    StopPlugin();
    hostDone = true;
    host.join();
    SetExtDBStatementObserver({});
    EXPECT_GE(RiverRows(database), static_cast<size_t>(queued.load()));
}

// Every thread of the plug-in at work while the host's threads hand over
// batches, log, set the clock, define RTUs and store readings, and the
// operator confirms settings; then the stop, with the host still handing over
// batches. Built with ThreadSanitizer this shows state shared without a lock.
TEST_F(Lifecycle, HostThreadsAndEveryWorkerRunTogether)
{
    huxtest::Sl323Database database(Engine::sqlite, 2);
    database.AddStation("1204");
    WriteSettingsFile(SettingsFileFor(database, 2));
    HostSetClock(CDateTime(2010, 6, 1, 8, 10, 0));
    StartPlugin();
    CSLRainProcThread rain(RainThreadTiming{1, 1});
    CDeleteMyDeadData purge;
    ASSERT_TRUE(rain.CreateThread() && purge.CreateThread());
    rain.ResumeThread();
    purge.ResumeThread();

    std::atomic<bool> hostDone{false};
    std::vector<std::thread> host;
    for (int rtuId : {1204, 1301, 1302}) {
        host.emplace_back([&hostDone, rtuId] {
            for (int i = 0; !hostDone; ++i) {
                if (i % 16 == 0) {
                    huxtest::DefineStation(rtuId, 5, rtuId * 100 + 1, 201);
                }
                HostStoreReading(rtuId * 100 + 1, CDateTime(2010, 6, 1, 7, 0, 0) + CDateTimeSpan(0, 0, 0, i), 1.0f);
                QueueLevel(i % 60, 1.0f + i % 7, rtuId);
                WriteErrorInfo("host line");
                std::this_thread::yield();
            }
        });
    }
    host.emplace_back([&hostDone] {
        for (int hour = 8; !hostDone; hour = hour == 23 ? 8 : hour + 1) {
            HostSetClock(CDateTime(2010, 6, 1, hour, 10, 0));
            SettingsValues edited = CurrentSettings();
            edited.errorData = !edited.errorData;
            ApplyConfirmedSettings(edited);
            std::this_thread::yield();
        }
    });

    const auto riverRowOf1302 = [&] {
        return !database.Query("SELECT STCD FROM ST_RIVER_R WHERE STCD='1302'").empty();
    };
    const ::testing::AssertionResult allRan = huxtest::WaitUntil(
        [&] { return rain.LastProcessedHour() >= 0 && purge.PassCount() >= 1 && riverRowOf1302(); }, 60s,
        [&] {
            return "hourly rainfall up to hour " + std::to_string(rain.LastProcessedHour()) + ", " +
                   std::to_string(purge.PassCount()) + " purge passes, river row of 1302 " +
                   (riverRowOf1302() ? "written" : "missing");
        });
    EXPECT_TRUE(rain.StopWorkerThread());
    EXPECT_TRUE(purge.StopWorkerThread());
    StopPlugin();
    hostDone = true;
    for (std::thread& thread : host) thread.join();
    EXPECT_TRUE(allRan) << "hourly rainfall, purge and export each ran at least once";
    EXPECT_FALSE(RealtimeThreadRunning());
}

TEST_F(Lifecycle, AnExistingSLDataFolderIsLeftAlone)
{
    huxtest::WriteFile(PathIn("SLData/keep.txt"), "kept");
    RecordWorkingDirectory();
    EXPECT_EQ(huxtest::ReadFile(PathIn("SLData/keep.txt")), "kept");
    EXPECT_EQ(WorkingDirectory(), WorkDir());
}

}  // namespace
