// The export thread: the steps of a run and their progress messages, the
// end of a run, the stop from the progress window and from the plug-in's
// exit, the busy flag, and the relay that drops messages to a window that
// has gone.
#include "reexport/export_thread.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

#include "core/domain_types.h"
#include "core/sql_text.h"
#include "core/stoppable_thread.h"
#include "huxhost/host_control.h"
#include "reexport/export_busy.h"
#include "tests/reexport/progress_receiver.h"
#include "tests/reexport/reexport_fixture.h"
#include "tests/support/host_log.h"
#include "tests/support/modal_driver.h"
#include "tests/support/table_lock.h"
#include "tests/support/waiting.h"

namespace reexporttest {
namespace {

using namespace std::chrono_literals;

// Long enough that a run cannot end on its own within any wait of a test:
// its pauses alone take 20 s.
const CDateTime kLongRunEnd = At(400, 0, 0);

class ExportThreadTest : public ReexportTest {
protected:
    void SetUp() override
    {
        ReexportTest::SetUp();
        huxtest::TestApplication();
        UseDatabase(Engine::sqlite, 0);
        HostDefineRTU(1204, "river", kRtuRiver);
        HostDefineRTU(1300, "reservoir", kRtuReservoir);
        CacheLevels("1204", "ST_RIVER_R", "Z", 3);
        CacheLevels("1300", "ST_RSVR_R", "RZ", 1);
    }

    void TearDown() override
    {
        if (m_thread) m_thread->StopOutLocalDataThread();
        m_thread.reset();
        ReexportTest::TearDown();
    }

    // Two levels on each of the first days.
    void CacheLevels(const std::string& key, const std::string& table, const std::string& column, int days)
    {
        MakeCache(key);
        for (int day = 0; day < days; ++day) {
            for (const char* time : {" 08:00:00'", " 20:00:00'"})
                OnCache(key, "INSERT INTO " + table + " (TM," + column + ") VALUES ('" +
                                 TimeText(At(day, 0, 0)).substr(0, 10) + time + ",1.5)");
        }
    }

    COutLocalDataThread& Thread(bool resumed = true)
    {
        m_thread = MakeWorker<COutLocalDataThread>();
        m_thread->CreateThread();
        if (resumed) m_thread->ResumeThread();
        return *m_thread;
    }

    static ::testing::AssertionResult ProcessUntil(const std::function<bool()>& condition, const std::string& what)
    {
        if (huxtest::ProcessEventsUntil(condition, 10.0)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "waited 10 s for " << what;
    }

    static ::testing::AssertionResult RunEnded(const ProgressReceiver& receiver)
    {
        return ProcessUntil([&] { return receiver.done > 0 && !ExportBusy(); },
                            "the end of the run: " + receiver.Describe());
    }

    OwnedWorker<COutLocalDataThread> m_thread;
};

// Station-days are counted across stations; a key without a station
// database exports nothing but still counts its days.
TEST_F(ExportThreadTest, ThreeStationsOverTwoDaysPostProgressOneToSixThenDone)
{
    ProgressReceiver receiver;
    ASSERT_TRUE(Thread().HandOver({"1204", "1300", "7777"}, At(0, 0, 0), At(2, 0, 0), &receiver));
    EXPECT_TRUE(ExportBusy());
    ASSERT_TRUE(RunEnded(receiver));
    EXPECT_EQ(receiver.steps, StepsUpTo(6));
    EXPECT_EQ(receiver.done, 1);
    EXPECT_EQ(receiver.late, 0);
    EXPECT_EQ(External("ST_RIVER_R", "TM", "1204").size(), 4u) << "both days of the river station";
    EXPECT_EQ(External("ST_RSVR_R", "TM", "1300").size(), 2u);
    EXPECT_EQ(StationDaySteps(At(0, 0, 0), At(2, 0, 0)) * 3, 6);
}

TEST_F(ExportThreadTest, OneDayAndSixHoursGiveTwoStepsAFullDayThenTheRest)
{
    ProgressReceiver receiver;
    ASSERT_TRUE(Thread().HandOver({"1204"}, At(0, 6, 0), At(1, 12, 0), &receiver));
    ASSERT_TRUE(RunEnded(receiver));
    EXPECT_EQ(receiver.steps, StepsUpTo(2));
    // 08:00 and 20:00 of the first day, 08:00 of the second; 20:00 lies
    // past the end.
    EXPECT_EQ(External("ST_RIVER_R", "TM", "1204").size(), 3u);
}

// The station-day under way is finished, the rest of the run skipped; the
// next request runs in full.
TEST_F(ExportThreadTest, AStopEndsTheRunAfterTheStationDayUnderWay)
{
    COutLocalDataThread& thread = Thread();
    ProgressReceiver first;
    ASSERT_TRUE(thread.HandOver({"1204", "1300"}, At(0, 0, 0), kLongRunEnd, &first));
    ASSERT_TRUE(ProcessUntil([&] { return !first.steps.empty(); }, "a first step"));
    thread.PostStop();
    ASSERT_TRUE(RunEnded(first));
    EXPECT_LT(first.steps.size(), 400u);
    EXPECT_EQ(first.steps, StepsUpTo(first.steps.size()));
    EXPECT_EQ(first.late, 0);
    EXPECT_TRUE(External("ST_RSVR_R", "TM", "1300").empty()) << "the second station was skipped";
    EXPECT_GE(External("ST_RIVER_R", "TM", "1204").size(), 2u) << "the first station-day is whole";

    ProgressReceiver second;
    ASSERT_TRUE(thread.HandOver({"1300"}, At(0, 0, 0), At(3, 0, 0), &second));
    ASSERT_TRUE(RunEnded(second));
    EXPECT_EQ(second.steps, StepsUpTo(3));
    EXPECT_EQ(External("ST_RSVR_R", "TM", "1300").size(), 2u);
    EXPECT_EQ(thread.CompletedRuns(), 2u);
}

// A stop that arrived after the last check of a run (a second click, or
// one just as the run ended) would end the next run after one station-day.
TEST_F(ExportThreadTest, AStopLeftFromBeforeIsDroppedWhenARunStarts)
{
    COutLocalDataThread& thread = Thread();
    thread.PostStop();
    thread.PostStop();
    ProgressReceiver receiver;
    ASSERT_TRUE(thread.HandOver({"1204"}, At(0, 0, 0), At(3, 0, 0), &receiver));
    ASSERT_TRUE(RunEnded(receiver));
    EXPECT_EQ(receiver.steps, StepsUpTo(3));
    EXPECT_EQ(thread.Messages().Size(), 0u);
}

// A request made while a run is under way is refused and changes nothing
// of the running one: its window still gets the progress and the done.
TEST_F(ExportThreadTest, AHandOverDuringARunIsRefused)
{
    COutLocalDataThread& thread = Thread();
    ProgressReceiver running;
    ProgressReceiver refused;
    ASSERT_TRUE(thread.HandOver({"1204"}, At(0, 0, 0), kLongRunEnd, &running));
    ASSERT_TRUE(ProcessUntil([&] { return !running.steps.empty(); }, "a first step"));
    EXPECT_FALSE(thread.HandOver({"1300"}, At(0, 0, 0), At(1, 0, 0), &refused));
    const size_t before = running.steps.size();
    ASSERT_TRUE(ProcessUntil([&] { return running.steps.size() > before; }, "a further step"));
    thread.PostStop();
    ASSERT_TRUE(RunEnded(running));
    QCoreApplication::processEvents();
    EXPECT_TRUE(refused.steps.empty());
    EXPECT_EQ(refused.done, 0);
    EXPECT_EQ(running.steps, StepsUpTo(running.steps.size()));
}

TEST_F(ExportThreadTest, ExitWhileIdleEndsTheThread)
{
    COutLocalDataThread& thread = Thread();
    thread.StopOutLocalDataThread();
    EXPECT_TRUE(thread.HasEnded());
    EXPECT_EQ(thread.GetExitCode(), 0u);
    EXPECT_EQ(thread.CompletedRuns(), 0u);
}

// The run ends after its station-day; the window hears done before the exit
// returns, and the busy flag is clear.
TEST_F(ExportThreadTest, ExitDuringARunEndsItAfterItsStationDay)
{
    COutLocalDataThread& thread = Thread();
    ProgressReceiver receiver;
    ASSERT_TRUE(thread.HandOver({"1204"}, At(0, 0, 0), kLongRunEnd, &receiver));
    ASSERT_TRUE(ProcessUntil([&] { return !receiver.steps.empty(); }, "a first step"));
    thread.StopOutLocalDataThread();
    EXPECT_TRUE(thread.HasEnded());
    EXPECT_EQ(thread.GetExitCode(), 0u);
    EXPECT_EQ(receiver.done, 1);
    EXPECT_FALSE(ExportBusy());
    EXPECT_LT(receiver.steps.size(), 400u);
}

// A request handed over as the exit signals the stop is never run; it
// still ends as a run does.
TEST_F(ExportThreadTest, ARequestMetByTheExitEndsUnrun)
{
    COutLocalDataThread& thread = Thread(false);
    ProgressReceiver receiver;
    ASSERT_TRUE(thread.HandOver({"1204"}, At(0, 0, 0), At(1, 0, 0), &receiver));
    thread.StopEvent().Set();
    thread.ResumeThread();
    thread.StopOutLocalDataThread();
    EXPECT_TRUE(receiver.steps.empty());
    EXPECT_EQ(receiver.done, 1);
    EXPECT_FALSE(ExportBusy());
    EXPECT_TRUE(External("ST_RIVER_R", "TM", "1204").empty());
}

// Each run logs its start, and its end or its stop: by the operator's
// 停止, or by the exit, also for a request that the exit met unrun.
TEST_F(ExportThreadTest, ARunLogsItsStartAndItsEndOrItsStop)
{
    const std::string starts = " from " + TimeText(At(0, 0, 0)) + " to ";
    const auto ReexportLines = [] { return huxtest::HostLogLinesWith("SL323: re-export "); };
    {
        SCOPED_TRACE("to its end, the reservoir's cached day failing");
        OnExternal("DROP TABLE " + Table("ST_RSVR_R"));
        ProgressReceiver receiver;
        ASSERT_TRUE(Thread().HandOver({"1204", "1300", "7777"}, At(0, 0, 0), At(2, 0, 0), &receiver));
        ASSERT_TRUE(RunEnded(receiver));
        EXPECT_EQ(ReexportLines(),
                  (std::vector<std::string>{"SL323: re-export of 6 station-days of 3 stations (1204, 1300, 7777)" +
                                                starts + TimeText(At(2, 0, 0)) + " starts",
                                            "SL323: re-export ended: 5 station-days done, 1 failed"}));
    }
    {
        SCOPED_TRACE("stopped by the operator");
        COutLocalDataThread& thread = *m_thread;
        ProgressReceiver receiver;
        ASSERT_TRUE(thread.HandOver({"1204"}, At(0, 0, 0), kLongRunEnd, &receiver));
        ASSERT_TRUE(ProcessUntil([&] { return !receiver.steps.empty(); }, "a first step"));
        thread.PostStop();
        ASSERT_TRUE(RunEnded(receiver));
        const std::vector<std::string> lines = ReexportLines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2], "SL323: re-export of 400 station-days of 1 stations (1204)" + starts +
                                TimeText(kLongRunEnd) + " starts");
        const size_t done = receiver.steps.size();
        EXPECT_EQ(lines[3], "SL323: re-export stopped by the operator (停止): " + std::to_string(done) +
                                " station-days done, 0 failed, " + std::to_string(400 - done) + " not tried");
    }
    {
        SCOPED_TRACE("stopped by the exit before it ran");
        m_thread->StopOutLocalDataThread();
        COutLocalDataThread& thread = Thread(false);
        ProgressReceiver receiver;
        ASSERT_TRUE(thread.HandOver({"1204", "1300"}, At(0, 0, 0), At(1, 0, 0), &receiver));
        thread.StopEvent().Set();
        thread.ResumeThread();
        thread.StopOutLocalDataThread();
        const std::vector<std::string> lines = ReexportLines();
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[5],
                  "SL323: re-export stopped by the plug-in's exit: 0 station-days done, 0 failed, 2 not tried");
    }
}

// The station-day under way when the exit comes is finished; the stop line
// says the exit stopped the run.
TEST_F(ExportThreadTest, TheExitDuringARunIsLoggedAsItsStop)
{
    COutLocalDataThread& thread = Thread();
    ProgressReceiver receiver;
    ASSERT_TRUE(thread.HandOver({"1204"}, At(0, 0, 0), kLongRunEnd, &receiver));
    ASSERT_TRUE(ProcessUntil([&] { return !receiver.steps.empty(); }, "a first step"));
    thread.StopOutLocalDataThread();
    const std::vector<std::string> lines = huxtest::HostLogLinesWith("SL323: re-export stopped by ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("SL323: re-export stopped by the plug-in's exit: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" station-days done, 0 failed, "), std::string::npos) << lines[0];
}

// The relay checks the window where it lives: messages to a window that
// has gone are dropped, and the run goes on to its end.
TEST_F(ExportThreadTest, MessagesToAWindowThatHasGoneAreDropped)
{
    COutLocalDataThread& thread = Thread();
    auto receiver = std::make_unique<ProgressReceiver>();
    const QPointer<QObject> watched(receiver.get());
    ASSERT_TRUE(thread.HandOver({"1204", "1300"}, At(0, 0, 0), At(2, 0, 0), receiver.get()));
    receiver.reset();
    ASSERT_TRUE(ProcessUntil([&] { return thread.CompletedRuns() == 1 && !ExportBusy(); }, "the end of the run"));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(External("ST_RSVR_R", "TM", "1300").size(), 2u) << "the run went on to its end";
}

// Without a window the run reports to nobody.
TEST_F(ExportThreadTest, ARunWithoutAWindowRunsAllTheSame)
{
    COutLocalDataThread& thread = Thread();
    ASSERT_TRUE(thread.HandOver({"1300"}, At(0, 0, 0), At(1, 0, 0), nullptr));
    ASSERT_TRUE(huxtest::WaitUntil([&] { return thread.CompletedRuns() == 1 && !ExportBusy(); }, huxtest::kWaitBound,
                                   [] { return std::string("the run did not end"); }));
    EXPECT_EQ(External("ST_RSVR_R", "TM", "1300").size(), 2u);
}

// The external table is locked by another session, so the station-day's
// statement blocks: past the stop bound it is cancelled, the station-day
// gives up, and the thread ends.
class ExportForcedStopTest : public ExportThreadTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override
    {
        ReexportTest::SetUp();
        HUX_REQUIRE_ENGINE(GetParam());
        huxtest::TestApplication();
        UseDatabase(GetParam(), 0);
        HostDefineRTU(1204, "river", kRtuRiver);
        CacheLevels("1204", "ST_RIVER_R", "Z", 3);
    }
};

TEST_P(ExportForcedStopTest, ABlockedStationDayIsCancelledPastTheBound)
{
    huxtest::TableLock lock(Db(), Table("ST_RIVER_R"));
    ASSERT_TRUE(lock.ok());
    COutLocalDataThread& thread = Thread();
    ProgressReceiver receiver;
    ASSERT_TRUE(thread.HandOver({"1204"}, At(0, 0, 0), At(3, 0, 0), &receiver));
    bool blocked = false;
    ASSERT_TRUE(huxtest::WaitUntil(
        [&] {
            for (const std::string& text : TakeStatements())
                blocked = blocked || text.find("ST_RIVER_R") != std::string::npos;
            return blocked;
        },
        30s, [] { return std::string("no river statement reached the connection"); }));

    EXPECT_FALSE(thread.StopWorkerThread(200));
    EXPECT_TRUE(thread.HasEnded());
    EXPECT_EQ(thread.GetExitCode(), 0u);
    lock.Release();
    ProgressRelay::FlushRelaysOfThisThread();
    EXPECT_EQ(receiver.done, 1);
    EXPECT_TRUE(receiver.steps.size() <= 1u) << receiver.Describe();
    EXPECT_FALSE(ExportBusy());
    EXPECT_GE(HostLogLinesWith("SL323 Error SQL: ").size(), 1u);
    EXPECT_TRUE(External("ST_RIVER_R", "TM", "1204").empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, ExportForcedStopTest, ::testing::ValuesIn(huxtest::kServerEngines), EngineCaseName);

}  // namespace
}  // namespace reexporttest
