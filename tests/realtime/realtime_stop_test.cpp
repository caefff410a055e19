// Stopping the worker threads: within the bound normally, by cancelling
// their blocking work past it, and never before the thread has ended. The
// real-time thread still writes what was queued before the stop.

#include <atomic>
#include <string>

#include "core/station_keys.h"
#include "core/stoppable_thread.h"
#include "core/type_registration.h"
#include "huxhost/host_control.h"
#include "localcache/station_databases.h"
#include "mapping/station_code_map.h"
#include "realtime/dispatcher.h"
#include "realtime/intake_journal.h"
#include "sl323/ext_db_exec.h"
#include "tests/realtime/realtime_fixture.h"
#include "tests/support/files.h"
#include "tests/support/table_lock.h"

namespace realtimetest {
namespace {

using huxtest::Engine;
using namespace std::chrono_literals;

// A body that ignores its stop event and blocks until its work is aborted,
// the first `ignoredAborts` aborts going unheeded.
class StubbornThread : public StoppableThread {
public:
    explicit StubbornThread(int ignoredAborts) : m_ignoredAborts(ignoredAborts) {}
    int Aborts() const { return m_aborts.load(); }

protected:
    int Run() override
    {
        m_aborted.Wait(kInfinite);
        return 7;
    }
    void AbortBlockingWork() override
    {
        if (++m_aborts > m_ignoredAborts) m_aborted.Set();
    }

private:
    const int m_ignoredAborts;
    std::atomic<int> m_aborts{0};
    CEvent m_aborted{CEvent::Reset::manual};
};

class WorkerStopTest : public huxtest::WorkDirTest {};

TEST_F(WorkerStopTest, PastTheBoundTheWorkIsCancelledUntilTheThreadHasEnded)
{
    StubbornThread thread(2);
    thread.CreateThread();
    thread.ResumeThread();
    EXPECT_FALSE(thread.StopWorkerThread(50));
    EXPECT_TRUE(thread.HasEnded());
    EXPECT_EQ(thread.GetExitCode(), 7u);
    EXPECT_EQ(thread.Aborts(), 3);
}

class QuickThread : public StoppableThread {
protected:
    int Run() override
    {
        StopEvent().Wait(kInfinite);
        return 0;
    }
    void AbortBlockingWork() override { ADD_FAILURE() << "a thread that ends in time is not aborted"; }
};

TEST_F(WorkerStopTest, ThreadEndingWithinTheBoundIsNotAborted)
{
    QuickThread thread;
    thread.CreateThread();
    thread.ResumeThread();
    EXPECT_TRUE(thread.StopWorkerThread(kDefaultStopBoundMs));
    EXPECT_EQ(thread.GetExitCode(), 0u);
}

using RealtimeStopTest = ThreadExportTest;

TEST_P(RealtimeStopTest, StopDuringAWaitEndsTheThreadWithExitCodeZero)
{
    Start();
    ASSERT_TRUE(huxtest::WaitUntil([&] { return m_thread->CompletedPasses() >= 1; }, 30s,
                                   [] { return std::string("no pass completed"); }));
    EXPECT_TRUE(m_thread->StopWorkerThread(kExtDBStopBoundMs));
    EXPECT_TRUE(m_thread->HasEnded());
    EXPECT_EQ(m_thread->GetExitCode(), 0u);
}

// The stop is signalled before the thread's first wait, so only the pass on
// stop can have written the batches.
TEST_P(RealtimeStopTest, StopWritesWhatWasStillQueued)
{
    CreateSuspended();
    for (int minute : {5, 10, 15}) {
        Queue(MakeBatch(kRiverRtu, {MakeSample(kRiverLevelSensor, MinutesAfterStart(minute), 1.0f * minute)}));
    }
    m_thread->StopEvent().Set();
    m_thread->ResumeThread();
    m_thread->StopExtDBThread();

    EXPECT_EQ(m_thread->GetExitCode(), 0u);
    EXPECT_EQ(m_thread->CompletedPasses(), 1u);
    EXPECT_EQ(m_thread->QueuedBatchCount(), 0u);
    EXPECT_EQ(RiverLevels("1204"), (std::vector<double>{5.0, 10.0, 15.0}));
    EXPECT_EQ(LocalRows("1204", "ST_RIVER_R", "Z").size(), 3u);
}

TEST_P(RealtimeStopTest, TestBatchStillQueuedAtStopFollowsTheTestDataFlag)
{
    CreateSuspended();
    Queue(MakeBatch(kRiverRtu, {MakeSample(kRiverLevelSensor, MinutesAfterStart(5), 1.0f)}, kTestDataBatchKind));
    m_thread->StopEvent().Set();
    m_thread->ResumeThread();
    m_thread->StopExtDBThread();
    EXPECT_TRUE(RiverLevels("1204").empty());
    EXPECT_FALSE(LocalFileExists("1204"));
}

INSTANTIATE_TEST_SUITE_P(Engines, RealtimeStopTest, ::testing::ValuesIn(huxtest::kEveryEngine), EngineCaseName);

// The external table is locked by another session, so the thread's statements
// block: past the stop bound they are cancelled and the thread ends. The
// batches not yet dispatched stay in the intake journal, and the next start
// writes them; only where the journal cannot be written are they given up,
// and the host is told.
class RealtimeForcedStopTest : public ThreadExportTest {
protected:
    static constexpr int kSecondRtu = 1300;

    void SetUp() override
    {
        ThreadExportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        HostDefineRTU(kSecondRtu, "river", kRtuRiver);
        HostDefineSensor(130001, kSecondRtu, kDataWaterLevel);
    }

    // Two batches queued behind a lock on the river table, and a stop that
    // passes its bound while the first one's statement waits.
    void StopWhileBlocked()
    {
        std::atomic<bool> riverStatementSent{false};
        SetExtDBStatementObserver([&](const std::string& text) {
            if (text.find("ST_RIVER_R") != std::string::npos) riverStatementSent = true;
        });
        huxtest::TableLock lock(Db(), Db().Table("ST_RIVER_R"));
        ASSERT_TRUE(lock.ok());

        CreateSuspended();
        Queue(MakeBatch(kRiverRtu, {MakeSample(kRiverLevelSensor, MinutesAfterStart(5), 1.0f)}));
        Queue(MakeBatch(kSecondRtu, {MakeSample(130001, MinutesAfterStart(5), 2.0f)}));
        m_thread->ResumeThread();
        ASSERT_TRUE(huxtest::WaitUntil([&] { return riverStatementSent.load(); }, 30s,
                                       [] { return std::string("no river statement reached the connection"); }));

        EXPECT_FALSE(m_thread->StopWorkerThread(200));
        EXPECT_TRUE(m_thread->HasEnded());
        EXPECT_EQ(m_thread->GetExitCode(), 0u);
        m_thread->StopExtDBThread();
        lock.Release();
        SetExtDBStatementObserver({});
        EXPECT_GE(HostLogLinesWith("SL323 Error SQL: ").size(), 1u);
        EXPECT_TRUE(RiverLevels("1204").empty());
        EXPECT_EQ(LocalRows("1204", "ST_RIVER_R", "Z").size(), 1u) << "cached before the external write";
        EXPECT_TRUE(LocalRows("1300", "ST_RIVER_R", "Z").empty()) << "not dispatched";
    }
};

TEST_P(RealtimeForcedStopTest, BlockedStatementsAreCancelledAndTheRestKeptForTheNextStart)
{
    StopWhileBlocked();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(HostLogLinesWith("queued batches not written").empty());
    EXPECT_EQ(HostAbandonedBatches(), 0u);

    m_thread.reset();
    Start();
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return RiverLevels("1300").size(); }, size_t{1}));
    EXPECT_EQ(LocalRows("1300", "ST_RIVER_R", "Z").size(), 1u);
    EXPECT_EQ(HostLogLinesWith("SL323: the intake journal holds 1 batches that an earlier run did not write; "
                               "they are written first")
                  .size(),
              1u);
}

TEST_P(RealtimeForcedStopTest, WithoutAJournalTheRestIsGivenUpAndTheHostTold)
{
    huxtest::WriteFile(PathIn(kIntakeJournalFolder), "not a folder");
    StopWhileBlocked();
    if (HasFatalFailure()) return;
    EXPECT_EQ(HostLogLinesWith("SL323: the intake journal in " + PathIn(kIntakeJournalFolder) +
                               " cannot be written (Not a directory); batches are kept in memory only until it can")
                  .size(),
              1u);
    EXPECT_EQ(HostLogLinesWith("SL323: stop bound passed, 1 queued batches not written").size(), 1u)
        << "a batch given up is reported";
    EXPECT_EQ(HostAbandonedBatches(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, RealtimeForcedStopTest, ::testing::ValuesIn(huxtest::kServerEngines), EngineCaseName);

}  // namespace
}  // namespace realtimetest
