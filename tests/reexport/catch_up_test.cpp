// The catch-up against outages of the external database: a server stopped
// and started by the test, SQLite made unreachable by renaming its file.
// The plug-in runs as the host runs it (start-up, samples through SaveRTDB's
// queue, exit), with [CATCHUP] ENABLE in its settings file.
#include "reexport/catch_up.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "base/owed_record_file.h"
#include "core/domain_types.h"
#include "core/plugin_state.h"
#include "core/sql_text.h"
#include "frame/lifecycle.h"
#include "huxhost/host_control.h"
#include "localcache/station_databases.h"
#include "realtime/intake_journal.h"
#include "realtime/owed_station_days.h"
#include "reexport/export_busy.h"
#include "sl323/ext_db.h"
#include "tests/reexport/progress_receiver.h"
#include "tests/reexport/reexport_fixture.h"
#include "tests/support/files.h"
#include "tests/support/full_file_system.h"
#include "tests/support/modal_driver.h"
#include "tests/support/odbc_ini.h"
#include "tests/support/samples.h"
#include "tests/support/settings_file.h"
#include "tests/support/table_lock.h"
#include "tests/support/waiting.h"

namespace reexporttest {
namespace {

using namespace std::chrono_literals;

constexpr int kRiver = 1204;
constexpr int kReservoir = 1300;
const std::vector<std::string> kStations = {"1204", "1300"};
constexpr int kType = 1;
// Five-minute steps from 22:00 of day 0: the outage runs across midnight.
constexpr int kSteps = 36;
constexpr int kOutageFrom = 10;
constexpr int kOutageTo = 30;

CDateTime StepTime(int step)
{
    return At(0, 22, 0) + CDateTimeSpan(0, 0, 5 * step, 0);
}

float LevelOf(int step)
{
    return 10.0f + 0.004f * static_cast<float>(step % 7);
}

class CatchUpTest : public ReexportEngineTest {
protected:
    void SetUp() override
    {
        ReexportEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        huxtest::TestApplication();
        UseType(kType);
        DefineRtu(kRiver, kRtuRiver, {kDataRainfall, kDataWaterLevel});
        DefineRtu(kReservoir, kRtuReservoir, {kDataWaterLevel});
        SetExtDBReconnectPause(100ms);
        SetCatchUpRetryPauseForTesting(200ms);
    }

    void TearDown() override
    {
        if (m_outage) EndOutage();
        if (PluginStarted()) StopPlugin();
        SetCatchUpRetryPauseForTesting(std::chrono::seconds(kCatchUpRetryPauseSeconds));
        SetOwedProbeIntervalForTesting(std::chrono::seconds(kOwedProbeSeconds));
        ReexportEngineTest::TearDown();
    }

    void Start(std::optional<int> catchUp)
    {
        huxtest::SettingsFile settings = huxtest::SettingsFileFor(Db(), kType);
        settings.catchUp = catchUp;
        huxtest::WriteSettingsFile(settings);
        StartPlugin();
        SetExtDBReconnectPause(100ms);
    }

    std::string OwedFile() const { return PathIn(kOwedRecordPath); }
    static std::string CacheFile(const std::string& key)
    {
        CSaveHisData named;
        named.SetStationCode(key);
        return named.DatabaseFilePath();
    }
    std::string SqliteFile() const { return huxtest::OdbcIniFolder() + "/" + Db().dataSource() + ".db"; }

    bool OnAServer() const { return GetParam() != Engine::sqlite; }

    // Statements fail from now on: the server is gone, or the file is.
    void BeginOutage()
    {
        if (OnAServer()) {
            ASSERT_TRUE(huxtest::StopServer(GetParam()));
        } else {
            ASSERT_EQ(std::rename(SqliteFile().c_str(), (SqliteFile() + ".away").c_str()), 0);
            CloseExtDB();
        }
        m_outage = true;
    }

    // The database is back; nothing of the plug-in's is told.
    void EndOutageQuietly()
    {
        m_outage = false;
        if (OnAServer()) {
            ASSERT_TRUE(huxtest::StartServer(GetParam()));
            Db().Reconnect();
        } else {
            ASSERT_EQ(std::rename((SqliteFile() + ".away").c_str(), SqliteFile().c_str()), 0);
        }
    }

    void EndOutage()
    {
        EndOutageQuietly();
        if (HasFatalFailure() || OnAServer()) return;
        // Connected again at once, as the next sample's statement would:
        // the connect that works starts the catch-up.
        CloseExtDB();
        ExtDBAnswers();
    }

    // The samples of the steps through SaveRTDB's queue, each also in the
    // host's history (the previous reading of the next).
    static void Feed(int from, int to)
    {
        for (int step = from; step < to; ++step) {
            const CDateTime time = StepTime(step);
            FeedOne(kRiver, kDataWaterLevel, time, LevelOf(step));
            FeedOne(kRiver, kDataRainfall, time, 0.5f * static_cast<float>(step));
            FeedOne(kReservoir, kDataWaterLevel, time, LevelOf(step + 3));
        }
    }

    static void FeedOne(int rtuId, int dataType, const CDateTime& time, float value)
    {
        HostStoreReading(SensorOf(rtuId, dataType), time, value);
        QueueRealtimeBatch(
            huxtest::MakeBatch(rtuId, {huxtest::MakeSample(SensorOf(rtuId, dataType), time, value, 0, 1)})->batch());
    }

    // The river's external rows go (from the step on), and a record of the
    // run before owes its first days; what the external tables held is
    // given back.
    std::map<std::string, Rows> OweTheRiverDays(int days, int fromStep = 1)
    {
        const std::map<std::string, Rows> written = ExternalSnapshot({"1204"}, kType);
        DeleteExternalFrom({"1204"}, StepTime(fromStep), kType);
        std::string record;
        for (int day = 0; day < days; ++day)
            record += FormatOwedRecordLine({CalendarDayOf(At(day, 0, 0)), "1204"}) + "\n";
        huxtest::WriteFile(OwedFile(), record);
        ReleaseRegistry();
        return written;
    }

    size_t CachedRiverRows() { return CacheRows("1204", "ST_RIVER_R", "TM").size(); }
    size_t ExternalRiverRows() { return External("ST_RIVER_R", "TM", "1204").size(); }
    static size_t Owed() { return OwedRecord() ? OwedRecord()->Count() : 0; }

    // Up to the outage, written; then the outage's samples, cached only.
    void ReplayIntoOutage()
    {
        Feed(0, kOutageFrom);
        ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return ExternalRiverRows(); }, size_t{kOutageFrom}));
        BeginOutage();
        Feed(kOutageFrom, kOutageTo);
        ASSERT_TRUE(
            huxtest::WaitUntilEqual([&] { return CacheRows("1300", "ST_RSVR_R", "TM").size(); }, size_t{kOutageTo}));
    }

    // What the external tables hold now, against what a manual re-export of
    // the cache gives in their place.
    void ExpectAsAManualReexport()
    {
        const std::map<std::string, Rows> caughtUp = ExternalSnapshot(kStations, kType);
        DeleteExternalFrom(kStations, StepTime(1), kType);
        ProgressReceiver receiver;
        ASSERT_TRUE(HandOverLocalExport(kStations, At(0, 0, 0), At(2, 0, 0), &receiver));
        ASSERT_TRUE(huxtest::ProcessEventsUntil([&] { return receiver.done == 1 && !ExportBusy(); }, 20.0))
            << receiver.Describe();
        EXPECT_EQ(ExternalSnapshot(kStations, kType), caughtUp);
    }

    bool m_outage = false;
};

TEST(CatchUpOrderTest, TheStationOwedMostRecentlyComesFirstEachInAscendingDays)
{
    const auto mark = [](const std::string& key, int day) {
        return OwedMark{{key, CDateTime(2010, 6, day, 0, 0, 0).GetOleDate()}, 0};
    };
    const std::vector<OwedMark> owed = {mark("A", 1), mark("A", 2), mark("B", 1), mark("B", 5),
                                        mark("C", 3), mark("D", 5), mark("D", 4)};
    std::vector<std::pair<std::string, int>> order;
    for (const OwedMark& m : CatchUpOrder(owed))
        order.emplace_back(m.stationDay.stationKey, m.stationDay.Start().GetDay());
    EXPECT_EQ(order, (std::vector<std::pair<std::string, int>>{
                         {"B", 1}, {"B", 5}, {"D", 4}, {"D", 5}, {"C", 3}, {"A", 1}, {"A", 2}}));
}

TEST_P(CatchUpTest, AnOutageInTheMiddleOfAReplayIsCaughtUpOnReconnect)
{
    Start(1);
    ReplayIntoOutage();
    ASSERT_GT(Owed(), 0u);
    // Two days of two stations: the outage runs across midnight.
    EXPECT_EQ(Owed(), 4u);
    EXPECT_EQ(ReadOwedRecordFile(OwedFile()).size(), 4u);
    EndOutage();
    Feed(kOutageTo, kSteps);
    // The reservoir's sample of a step comes after the river's.
    const auto reservoirRows = [&] { return External("ST_RSVR_R", "TM", "1300").size(); };
    ASSERT_TRUE(huxtest::WaitUntil(
        [&] { return Owed() == 0 && ExternalRiverRows() == size_t{kSteps} && reservoirRows() == size_t{kSteps}; }, 30s,
        [&] {
            return std::to_string(Owed()) + " owed, " + std::to_string(ExternalRiverRows()) + " river rows, " +
                   std::to_string(reservoirRows()) + " reservoir rows";
        }));
    // A file renamed away gives way to an empty one, so connects work and
    // catch-ups may fail before: the last one did it.
    EXPECT_FALSE(HostLogLinesWith("catch-up of 4 station-days of 2 stations (2010-06-01 to 2010-06-02)").empty());
    // A catch-up under way as the file comes back does part of it, the
    // next one the rest.
    const std::vector<std::string> ends = HostLogLinesWith("catch-up ended");
    ASSERT_FALSE(ends.empty());
    EXPECT_NE(ends.back().find(", 0 failed"), std::string::npos) << ends.back();
    unsigned long done = 0;
    for (const std::string& end : ends) done += std::stoul(end.substr(end.find("ended: ") + 7));
    EXPECT_GE(done, 4u);
    EXPECT_TRUE(ReadOwedRecordFile(OwedFile()).empty());
    ExpectAsAManualReexport();
}

// The database comes back while no sample arrives to find it: the export
// thread, owing the outage, tries it itself and catches up.
TEST_P(CatchUpTest, TheDatabaseBackWithNoSamplesArrivingIsCaughtUp)
{
    // A SQLite file renamed away leaves the connection open on the empty
    // file that the driver makes in its place: only a server that stops
    // takes the connection with it.
    if (!OnAServer()) GTEST_SKIP() << "the outage of a server";
    SetOwedProbeIntervalForTesting(100ms);
    Start(1);
    ReplayIntoOutage();
    ASSERT_EQ(Owed(), 4u);
    EndOutageQuietly();
    ASSERT_TRUE(huxtest::WaitUntil(
        [&] { return Owed() == 0 && ExternalRiverRows() == size_t{kOutageTo}; }, 30s,
        [&] { return std::to_string(Owed()) + " owed, " + std::to_string(ExternalRiverRows()) + " river rows"; }));
    EXPECT_EQ(External("ST_RSVR_R", "TM", "1300").size(), size_t{kOutageTo});
}

// Without the catch-up the outage's rows are not sent by themselves; they
// are owed all the same, and the connect that works says so and how to send
// them, once.
TEST_P(CatchUpTest, WithoutTheCatchUpTheOutageIsOwedAndNamedButNotSent)
{
    Start(std::nullopt);
    ReplayIntoOutage();
    ASSERT_NE(OwedRecord(), nullptr);
    EXPECT_EQ(Owed(), 4u);
    EndOutage();
    Feed(kOutageTo, kSteps);
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return CachedRiverRows(); }, size_t{kSteps}));
    ASSERT_TRUE(
        huxtest::WaitUntilEqual([&] { return ExternalRiverRows(); }, size_t{kSteps - (kOutageTo - kOutageFrom)}));
    EXPECT_TRUE(HostLogLinesWith("catch-up").empty());
    EXPECT_EQ(ReadOwedRecordFile(OwedFile()).size(), 4u);
    EXPECT_EQ(HostLogLinesWith("SL323: the external database answers; 4 station-days of 2 stations (2010-06-01 to "
                               "2010-06-02) are owed and are not sent by themselves: re-export them")
                  .size(),
              1u);
}

// A station-day whose cached rows cannot be read is not done: it stays
// owed, while the days of the station that could be read are cleared.
TEST_P(CatchUpTest, ADayWhoseCacheCannotBeReadStaysOwed)
{
    if (GetParam() != Engine::sqlite) GTEST_SKIP() << "one engine shows it";
    Start(1);
    ReplayIntoOutage();
    ASSERT_EQ(Owed(), 4u);
    OnCache("1204", "DROP TABLE ST_RIVER_R");
    EndOutage();
    const auto lastEnd = [&] {
        const std::vector<std::string> ends = HostLogLinesWith("catch-up ended");
        return ends.empty() ? std::string("no catch-up ended") : ends.back();
    };
    // A catch-up under way as the file comes back does part of it, the
    // next one the rest: the last fails on the unreadable days alone.
    ASSERT_TRUE(huxtest::WaitUntil(
        [&] {
            return Owed() == 2 && External("ST_RSVR_R", "TM", "1300").size() == size_t{kOutageTo} &&
                   lastEnd().find(", 2 failed") != std::string::npos;
        },
        30s, [&] { return std::to_string(Owed()) + " owed; " + lastEnd(); }));
    const std::vector<OwedMark> left = OwedRecord()->Take();
    ASSERT_EQ(left.size(), 2u);
    for (const OwedMark& owed : left) EXPECT_EQ(owed.stationDay.stationKey, "1204");
    EXPECT_EQ(ReadOwedRecordFile(OwedFile()).size(), 2u);
}

// The host stopped during the outage and started once the database is
// back: the record of the run before starts the catch-up by itself.
TEST_P(CatchUpTest, AHostStoppedDuringTheOutageCatchesUpAfterItsNextStart)
{
    Start(1);
    ReplayIntoOutage();
    StopPlugin();
    EndOutage();
    Start(1);
    EXPECT_EQ(Owed(), 4u) << "read back from the record";
    ASSERT_TRUE(huxtest::WaitUntil(
        [&] { return Owed() == 0 && ExternalRiverRows() == size_t{kOutageTo}; }, 30s,
        [&] { return std::to_string(Owed()) + " owed, " + std::to_string(ExternalRiverRows()) + " river rows"; }));
    EXPECT_EQ(External("ST_RSVR_R", "TM", "1300").size(), size_t{kOutageTo});
}

// The station's very first rain reading lies in an owed day: the catch-up
// writes its row as the real-time path did, not only as the base of the
// next reading.
TEST_P(CatchUpTest, TheFirstRainReadingOfAStationComesBack)
{
    if (GetParam() != Engine::sqlite) GTEST_SKIP() << "one engine shows it";
    for (int step = 0; step < kOutageTo; ++step)
        Live(kRiver, kDataRainfall, StepTime(step), 0.5f * static_cast<float>(step));
    const std::map<std::string, Rows> written = OweTheRiverDays(2, 0);
    ASSERT_TRUE(External("ST_PPTN_R", "TM", "1204").empty());

    Start(1);
    ASSERT_TRUE(huxtest::WaitUntilEqual([] { return Owed(); }, size_t{0}, 30s));
    EXPECT_EQ(ExternalSnapshot({"1204"}, kType), written);
}

// A record that owes days of a station without a cache (a code mapped
// since, a line edited by hand): nothing can be sent for them, so they stay
// owed, the station is named once, no pause is spent on them, and the end
// line counts them apart from the days done.
TEST_P(CatchUpTest, DaysOfAStationWithoutACacheStayOwedAndAreNamedOnce)
{
    if (GetParam() != Engine::sqlite) GTEST_SKIP() << "one engine shows it";
    for (int step = 0; step < kOutageTo; ++step) Live(kRiver, kDataWaterLevel, StepTime(step), LevelOf(step));
    const std::map<std::string, Rows> written = OweTheRiverDays(2);
    std::string record = huxtest::ReadFile(OwedFile());
    for (int day = 0; day < 3; ++day) record += FormatOwedRecordLine({CalendarDayOf(At(day, 0, 0)), "9999"}) + "\n";
    huxtest::WriteFile(OwedFile(), record);

    Start(1);
    ASSERT_TRUE(huxtest::WaitUntil([&] { return !HostLogLinesWith("catch-up ended").empty(); }, 30s,
                                   [] { return std::string("no catch-up ended"); }));
    EXPECT_EQ(HostLogLinesWith("SL323: catch-up ended: 2 station-days done, 0 failed and still owed, 0 not tried, 3 "
                               "of stations without a cache")
                  .size(),
              1u);
    EXPECT_EQ(HostLogLinesWith("SL323: the days owed for station 9999 stay owed: it has no station cache to send them "
                               "from")
                  .size(),
              1u);
    EXPECT_EQ(Owed(), 3u);
    EXPECT_EQ(ExternalSnapshot({"1204"}, kType), written);
}

// The external database slowed down by a lock that the test holds: the exit
// passes the real-time thread's stop bound with the queue still full. What
// was not dispatched stays in the intake journal, and the next start writes
// it, to both stores.
TEST_P(CatchUpTest, AHostThatExitsWithABacklogSendsItAfterItsNextStart)
{
    if (!OnAServer()) GTEST_SKIP() << "a statement waiting on a SQLite lock is not cancelled";
    Start(1);
    Feed(0, 4);
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return ExternalRiverRows(); }, size_t{4}));
    huxtest::TableLock lock(Db(), Table("ST_RIVER_R"));
    ASSERT_TRUE(lock.ok());
    Feed(4, kOutageTo);
    StopPlugin();
    EXPECT_LT(CachedRiverRows(), size_t{kOutageTo}) << "the stop bound passed before the backlog was written";
    EXPECT_TRUE(HostLogLinesWith("queued batches not written").empty());
    EXPECT_EQ(HostAbandonedBatches(), 0u);
    lock.Release();

    Start(1);
    ASSERT_TRUE(huxtest::WaitUntil(
        [&] {
            return Owed() == 0 && ExternalRiverRows() == size_t{kOutageTo} &&
                   External("ST_RSVR_R", "TM", "1300").size() == size_t{kOutageTo} &&
                   CachedRiverRows() == size_t{kOutageTo} &&
                   CacheRows("1300", "ST_RSVR_R", "TM").size() == size_t{kOutageTo};
        },
        30s, [&] { return std::to_string(Owed()) + " owed, " + std::to_string(ExternalRiverRows()) + " river rows"; }));
}

// The station caches and the intake journal on a file system that fills
// during an outage: the readings stay in memory, tried again each pass, and
// once space returns they reach the caches and, by the catch-up, the
// external tables.
TEST_P(CatchUpTest, ACacheFolderThatFillsDuringAnOutageLosesNothingOnceSpaceReturns)
{
    if (GetParam() != Engine::sqlite) GTEST_SKIP() << "one engine shows it";
    huxtest::FullFileSystem disk(PathIn("SLData"), 4u << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (only root may)";
    SetOwedProbeIntervalForTesting(100ms);
    Start(1);
    Feed(0, kOutageFrom);
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return ExternalRiverRows(); }, size_t{kOutageFrom}));
    BeginOutage();
    disk.Fill();
    Feed(kOutageFrom, kOutageTo);
    ASSERT_TRUE(huxtest::WaitUntil([] { return RealtimeHeldBatches() > 0; }, huxtest::kWaitBound,
                                   [] { return std::string("every cache write went through"); }));
    EXPECT_LT(CachedRiverRows(), size_t{kOutageTo});

    disk.Free();
    EndOutage();
    ASSERT_TRUE(huxtest::WaitUntil(
        [&] {
            return Owed() == 0 && ExternalRiverRows() == size_t{kOutageTo} &&
                   External("ST_RSVR_R", "TM", "1300").size() == size_t{kOutageTo} &&
                   CachedRiverRows() == size_t{kOutageTo} &&
                   CacheRows("1300", "ST_RSVR_R", "TM").size() == size_t{kOutageTo};
        },
        30s,
        [&] {
            return std::to_string(Owed()) + " owed, " + std::to_string(ExternalRiverRows()) + " river rows, " +
                   std::to_string(CachedRiverRows()) + " cached";
        }));
    StopPlugin();
    EXPECT_EQ(
        HostLogLinesWith("SL323: the intake journal in " + PathIn(kIntakeJournalFolder) +
                         " cannot be written (No space left on device); batches are kept in memory only until it can")
            .size(),
        1u);
    EXPECT_EQ(HostLogLinesWith("SL323: the intake journal in " + PathIn(kIntakeJournalFolder) + " can be written again")
                  .size(),
              1u);
    EXPECT_TRUE(HostLogLinesWith("not written").empty());
    EXPECT_EQ(HostAbandonedBatches(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(PathIn(kIntakeJournalFolder))) << "everything written is released";
}

// A catch-up of many station-days, the real-time thread writing new samples
// meanwhile: neither loses a row, and the operator's request is refused
// while it runs.
TEST_P(CatchUpTest, TheRealtimeThreadWritesOnWhileACatchUpRuns)
{
    constexpr int kOwedDays = 60;
    for (int step = 0; step < kOutageTo; ++step) {
        Live(kRiver, kDataWaterLevel, StepTime(step), LevelOf(step));
        Live(kRiver, kDataRainfall, StepTime(step), 0.5f * static_cast<float>(step));
    }
    const std::map<std::string, Rows> written = OweTheRiverDays(kOwedDays);

    Start(1);
    ASSERT_TRUE(huxtest::WaitUntil([] { return ExportBusy(); }, huxtest::kWaitBound, [] { return "no catch-up"; }));
    EXPECT_FALSE(HandOverLocalExport(kStations, At(0, 0, 0), At(1, 0, 0), nullptr));
    constexpr int kLive = 12;
    for (int step = 0; step < kLive; ++step)
        FeedOne(kReservoir, kDataWaterLevel, At(kOwedDays + 5, 0, 0) + CDateTimeSpan(0, 0, 5 * step, 0), 1.0f);
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return External("ST_RSVR_R", "TM", "1300").size(); }, size_t{kLive}));
    EXPECT_TRUE(ExportBusy()) << "the live rows were written while the catch-up ran";
    ASSERT_TRUE(huxtest::WaitUntilEqual([] { return Owed(); }, size_t{0}, 30s));
    EXPECT_EQ(ExternalSnapshot({"1204"}, kType), written);
    EXPECT_EQ(External("ST_RSVR_R", "TM", "1300").size(), size_t{kLive});
}

// A host killed while a catch-up is under way forgets nothing: the record
// still owes every station-day, and the next start sends them.
TEST_P(CatchUpTest, AHostKilledDuringACatchUpForgetsNothingOwed)
{
    if (GetParam() != Engine::sqlite) GTEST_SKIP() << "one engine shows it";
    constexpr int kOwedDays = 40;
    for (int step = 0; step < kOutageTo; ++step) Live(kRiver, kDataWaterLevel, StepTime(step), LevelOf(step));
    const std::map<std::string, Rows> written = OweTheRiverDays(kOwedDays);

    const pid_t host = fork();
    if (host == 0) {
        Start(1);
        for (;;) pause();
    }
    ASSERT_GT(host, 0);
    const bool catchingUp = static_cast<bool>(
        huxtest::WaitUntil([&] { return ExternalRiverRows() > 1; }, huxtest::kWaitBound, [] { return "no catch-up"; }));
    kill(host, SIGKILL);
    waitpid(host, nullptr, 0);
    ASSERT_TRUE(catchingUp);
    EXPECT_EQ(ReadOwedRecordFile(OwedFile()).size(), size_t{kOwedDays});

    Start(1);
    ASSERT_TRUE(huxtest::WaitUntilEqual([] { return Owed(); }, size_t{0}, 30s));
    EXPECT_EQ(ExternalSnapshot({"1204"}, kType), written);
}

// ENABLE=0 is the plug-in without the catch-up: the statements sent through
// an outage are those of a settings file without the section; both keep
// the record of what is owed.
TEST_P(CatchUpTest, WithTheOptionOffTheStatementsAreThoseWithoutIt)
{
    if (GetParam() != Engine::sqlite) GTEST_SKIP() << "one engine shows it";
    std::vector<std::vector<std::string>> sent;
    for (const std::optional<int> option : {std::optional<int>(), std::optional<int>(0)}) {
        HostReset();
        HostSetClock(At(30, 12, 0));
        DefineRtu(kRiver, kRtuRiver, {kDataRainfall, kDataWaterLevel});
        DefineRtu(kReservoir, kRtuReservoir, {kDataWaterLevel});
        UseType(kType, "SL323_" + std::to_string(sent.size()));
        TakeStatements();
        Start(option);
        ReplayIntoOutage();
        EndOutage();
        Feed(kOutageTo, kSteps);
        ASSERT_TRUE(
            huxtest::WaitUntilEqual([&] { return ExternalRiverRows(); }, size_t{kSteps - (kOutageTo - kOutageFrom)}));
        StopPlugin();
        sent.push_back(TakeStatements());
        EXPECT_EQ(ReadOwedRecordFile(OwedFile()).size(), 4u);
        std::remove(OwedFile().c_str());
        // The next run starts with empty station caches too.
        for (const std::string& station : kStations) std::remove(CacheFile(station).c_str());
    }
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_FALSE(sent[0].empty());
}

REEXPORT_INSTANTIATE(CatchUpTest);

}  // namespace
}  // namespace reexporttest
