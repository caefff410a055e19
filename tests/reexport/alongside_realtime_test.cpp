// The real-time thread keeps writing while a re-export runs: the two meet
// only in the locks that each statement takes for itself, and neither loses
// a row. Also the re-export as the plug-in's start-up and exit run it.
#include "core/domain_types.h"
#include "core/sql_text.h"
#include "frame/lifecycle.h"
#include "huxhost/host_control.h"
#include "realtime/realtime_thread.h"
#include "reexport/export_busy.h"
#include "reexport/export_thread.h"
#include "tests/reexport/progress_receiver.h"
#include "tests/reexport/reexport_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/samples.h"
#include "tests/support/waiting.h"

namespace reexporttest {
namespace {

// Runs a re-export of deleted external rows and live writes by the real-time thread at the same
// time, then compares the tables with a snapshot taken before the deletion. The parameterised test
// creates both workers itself, while the plug-in tests reach the export thread only through
// start-up, hand-over, stop and exit. The progress receiver and the busy flag tell each test how
// far a run has got. The waits process events as they poll, so that progress messages can reach
// the receiver on the test's own thread.
constexpr int kRiver = 1204;
constexpr int kOther = 1300;
// Two cached days of the river station, re-exported.
constexpr int kCachedSteps = 2 * 288;
// Written live during the run: the river station a month on, and another.
constexpr int kLiveSteps = 48;

// Step 0 is midnight of day 0 and step 288 midnight of day 1, so the last of the 576 steps falls
// on day 1 at 23:55.
CDateTime CachedTime(int step)
{
    return At(0, 0, 0) + CDateTimeSpan(0, 0, 5 * step, 0);
}

// The 48 steps run from 00:00 to 03:55 of day 30, well clear of the cached days, so a time
// comparison alone tells live rows from re-exported ones.
CDateTime LiveTime(int step)
{
    return At(30, 0, 0) + CDateTimeSpan(0, 0, 5 * step, 0);
}

// Repeats every 50 steps between 10.0 and 10.196; step 57, for example, gives 10.028.
float LevelOf(int step)
{
    return 10.0f + 0.004f * static_cast<float>(step % 50);
}

class AlongsideRealtimeTest : public ReexportEngineTest {
protected:
    void SetUp() override
    {
        ReexportEngineTest::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it has to
        // be checked here as well.
        if (IsSkipped() || HasFatalFailure()) return;
        huxtest::TestApplication();
        UseType(1);
        DefineRtu(kRiver, kRtuRiver, {kDataRainfall, kDataWaterLevel});
        DefineRtu(kOther, kRtuReservoir, {kDataWaterLevel});
    }

    // Both threads are stopped before their objects are destroyed and before the base class tears
    // down. Either pointer is still null if the test ended early.
    void TearDown() override
    {
        if (m_export) m_export->StopOutLocalDataThread();
        if (m_realtime) m_realtime->StopExtDBThread();
        m_export.reset();
        m_realtime.reset();
        ReexportEngineTest::TearDown();
    }

    // Queues two batches a step, one for each station. The offset of 7 gives the stations
    // different levels: 10.0 and 10.028 at step 0.
    void QueueLive()
    {
        for (int step = 0; step < kLiveSteps; ++step) {
            const CDateTime time = LiveTime(step);
            HostStoreReading(SensorOf(kRiver, kDataWaterLevel), time, LevelOf(step));
            HostStoreReading(SensorOf(kOther, kDataWaterLevel), time, LevelOf(step + 7));
            m_realtime->QueueBatch(huxtest::MakeBatch(kRiver, {huxtest::MakeSample(SensorOf(kRiver, kDataWaterLevel),
                                                                                   time, LevelOf(step), 0, 1)})
                                       ->batch());
            m_realtime->QueueBatch(huxtest::MakeBatch(kOther, {huxtest::MakeSample(SensorOf(kOther, kDataWaterLevel),
                                                                                   time, LevelOf(step + 7), 0, 1)})
                                       ->batch());
        }
    }

    // The river count starts at the first live time because the re-export is refilling older rows
    // of the same table. The other station has no cached rows, so all of its rows count.
    size_t LiveRowsWritten()
    {
        const std::string from = " AND TM>=" + huxtest::SqlLiteral(TimeText(LiveTime(0)));
        return External("ST_RIVER_R", "TM", "1204", from).size() + External("ST_RSVR_R", "TM", "1300").size();
    }

    OwnedWorker<COutLocalDataThread> m_export;
    std::unique_ptr<CExtDBThread> m_realtime;
};

TEST_P(AlongsideRealtimeTest, NeitherLosesARow)
{
    for (int step = 0; step < kCachedSteps; ++step) {
        Live(kRiver, kDataWaterLevel, CachedTime(step), LevelOf(step));
        Live(kRiver, kDataRainfall, CachedTime(step), 0.5f * static_cast<float>(step));
    }
    // The snapshot is the expected result, so it must precede the deletion.
    const std::map<std::string, Rows> written = ExternalSnapshot({"1204"}, 1);
    // Deletion and re-export both start at step 1, 00:05 of day 0.
    DeleteExternalFrom({"1204"}, CachedTime(1), 1);

    m_export = MakeWorker<COutLocalDataThread>();
    m_export->CreateThread();
    m_export->ResumeThread();
    m_realtime = std::make_unique<CExtDBThread>();
    m_realtime->CreateThread();
    m_realtime->ResumeThread();

    ProgressReceiver receiver;
    // The run's pauses alone outlast every wait below; it is stopped once
    // the cached days are back.
    ASSERT_TRUE(m_export->HandOver({"1204"}, CachedTime(1), At(400, 0, 0), &receiver));
    // Live rows are queued only after a first progress step, which proves that the run has begun.
    ASSERT_TRUE(huxtest::ProcessEventsUntil([&] { return !receiver.steps.empty(); }, 10.0)) << receiver.Describe();
    QueueLive();
    ASSERT_TRUE(huxtest::ProcessEventsUntil([&] { return LiveRowsWritten() == 2u * kLiveSteps; }, 30.0))
        << LiveRowsWritten() << " live rows";
    // Must be read before the stop is posted, or it would no longer show an overlap.
    EXPECT_TRUE(ExportBusy()) << "the real-time rows were written while the run was under way";
    // Two day-long steps from 00:05 reach 00:05 of day 2, past the last cached row; the third
    // leaves one to spare.
    ASSERT_TRUE(huxtest::ProcessEventsUntil([&] { return receiver.steps.size() >= 3; }, 10.0)) << receiver.Describe();
    m_export->PostStop();
    ASSERT_TRUE(huxtest::ProcessEventsUntil([&] { return receiver.done == 1 && !ExportBusy(); }, 10.0));

    const std::map<std::string, Rows> back = ExternalSnapshot({"1204"}, 1);
    for (const auto& [table, rows] : written) {
        Rows cachedDays;
        for (const Row& row : back.at(table)) {
            // The times are compared as text, which sorts by time because the year comes first and
            // the fields have fixed widths.
            if (row[1] < TimeText(LiveTime(0))) cachedDays.push_back(row);
        }
        EXPECT_EQ(cachedDays, rows) << table;
    }
    EXPECT_EQ(LiveRowsWritten(), 2u * kLiveSteps);
    // The cache holds the live river rows too: 576 + 48 = 624.
    EXPECT_EQ(CacheRows("1204", "ST_RIVER_R", "TM").size(), static_cast<size_t>(kCachedSteps + kLiveSteps));
    EXPECT_TRUE(HostLogLinesWith("Error").empty());
}

REEXPORT_INSTANTIATE(AlongsideRealtimeTest);

// Start-up starts the export thread and the hand-over reaches it; the exit
// stops it, a run under way included, and the hand-over then finds none.
class PluginExportTest : public ReexportTest {};

TEST_F(PluginExportTest, StartUpStartsTheExportThreadAndTheExitStopsItDuringARun)
{
    huxtest::TestApplication();
    UseDatabase(Engine::sqlite, 0);
    HostDefineRTU(1300, "reservoir", kRtuReservoir);
    MakeCache("1300");
    OnCache("1300", "INSERT INTO ST_RSVR_R (TM,RZ) VALUES ('2010-06-01 08:00:00',50.5)");
    huxtest::UseDatabaseSettings(Db(), 0);
    StartPlugin();
    huxtest::UseDatabaseSettings(Db(), 0);
    EXPECT_TRUE(CurrentWorkerSlots().localExport);

    ProgressReceiver first;
    ASSERT_TRUE(HandOverLocalExport({"1300"}, At(0, 0, 0), At(1, 0, 0), &first));
    // Done and the busy flag are awaited together, since a hand-over is refused while a run is
    // still busy.
    ASSERT_TRUE(huxtest::ProcessEventsUntil([&] { return first.done == 1 && !ExportBusy(); }, 10.0))
        << first.Describe();
    EXPECT_EQ(first.steps, StepsUpTo(1));
    EXPECT_EQ(External("ST_RSVR_R", "TM", "1300").size(), 1u);

    ProgressReceiver second;
    // 400 days cannot finish within the wait, so the exit meets a run under way.
    ASSERT_TRUE(HandOverLocalExport({"1300"}, At(0, 0, 0), At(400, 0, 0), &second));
    ASSERT_TRUE(huxtest::ProcessEventsUntil([&] { return !second.steps.empty(); }, 10.0));
    StopPlugin();
    // No events are processed between the exit and this check, so the exit itself must have
    // delivered the done message.
    EXPECT_EQ(second.done, 1) << "heard before the exit returned";
    EXPECT_FALSE(ExportBusy());
    EXPECT_FALSE(HandOverLocalExport({"1300"}, At(0, 0, 0), At(1, 0, 0), nullptr));
}

// The Stop button's way through the frame.
TEST_F(PluginExportTest, TheStopOfTheProgressWindowEndsTheRun)
{
    huxtest::TestApplication();
    UseDatabase(Engine::sqlite, 0);
    StartPlugin();
    huxtest::UseDatabaseSettings(Db(), 0);
    ProgressReceiver receiver;
    // Station 7777 has no cache here, but its days still count as steps, so the run lasts long
    // enough to be stopped.
    ASSERT_TRUE(HandOverLocalExport({"7777"}, At(0, 0, 0), At(400, 0, 0), &receiver));
    ASSERT_TRUE(huxtest::ProcessEventsUntil([&] { return !receiver.steps.empty(); }, 10.0));
    StopLocalExportRun();
    ASSERT_TRUE(huxtest::ProcessEventsUntil([&] { return receiver.done == 1 && !ExportBusy(); }, 10.0));
    // A full run would report 400 steps; fewer show that the stop cut it short.
    EXPECT_LT(receiver.steps.size(), 400u);
    StopPlugin();
}

}  // namespace
}  // namespace reexporttest
