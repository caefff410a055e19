/*
 * Drives the real-time thread through two passes: a warm-up, then the measured workload, handed
 * over whole while the thread waits. The thread's pass counter tells when a pass has ended, and
 * the statement clock tells when its statements ran; together they show whether the hand-over
 * fitted between two passes. Calls timed during the drain are kept only if they began within the
 * clocked span. Rows and error lines are gathered after the thread has stopped, also when a phase
 * failed.
 */
#include "bench/realtime/thread_run.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "base/mutex.h"
#include "bench/realtime/plugin_run.h"
#include "bench/realtime/statement_recorder.h"
#include "core/settings.h"
#include "core/stoppable_thread.h"
#include "huxhost/host_control.h"
#include "localcache/station_databases.h"
#include "realtime/realtime_thread.h"
#include "sl323/ext_db.h"
#include "tests/support/host_log.h"
#include "tests/support/plugin_work_dir.h"
#include "tests/support/postgres_server.h"

namespace rtbench {
namespace {

using Clock = std::chrono::steady_clock;

// A pass within this bound, on a loaded machine.
constexpr auto kPassBound = std::chrono::seconds(60);
constexpr auto kPollInterval = std::chrono::milliseconds(1);
constexpr const char* kErrorMark = "Error";

struct TimedCall {
    Clock::time_point start;
    double ns = 0.0;
};

// Test data is dropped by the worker, so that the timed calls add nothing
// to the drain but their queueing (and their journal records).
void UseExternal(const ExternalDatabase& database)
{
    SettingsValues values = huxtest::SettingsFor(database, kBenchDatabaseType);
    values.user = database.User();
    values.testData = false;
    values.errorData = true;
    // Connection and settings change under one hold of the lock, so that another holder doesn't
    // find the old connection beside the new settings.
    LockGuard lock(ExtDBLock());
    CloseExtDB();
    ForgetFailedExtDBConnect();
    ReplaceSettings(values);
}

// The start is kept beside the duration, because Measure() decides later, by the start, whether
// the call fell within the drain.
TimedCall TimedQueue(CExtDBThread& thread, const OwnedSampleBatch& batch)
{
    const auto start = Clock::now();
    thread.QueueBatch(batch.batch());
    return {start, std::chrono::duration<double, std::nano>(Clock::now() - start).count()};
}

// Spins instead of sleeping, since a sleep of some hundred microseconds can overrun by much of its
// own length.
void SpinFor(int microseconds)
{
    const auto until = Clock::now() + std::chrono::microseconds(microseconds);
    while (Clock::now() < until) {}
}

// The condition is tested before the deadline, so it is asked at least once, and something already
// true costs no sleep.
bool WaitFor(const std::function<bool()>& condition, Clock::duration bound)
{
    const auto deadline = Clock::now() + bound;
    while (!condition()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

class Run {
public:
    Run(CExtDBThread& thread, const Workload& workload, const ThreadRunOptions& options, ThreadRunResult& result)
        : m_thread(thread), m_workload(workload), m_options(options), m_result(result)
    {}

    // Connections, station files and caches are made by the warm-up's pass;
    // it has just ended when this returns, so that the next pass, a second
    // on, takes the whole workload.
    bool WarmUp()
    {
        for (const auto& batch : m_workload.WarmUpBatches()) m_thread.QueueBatch(batch->batch());
        uint64_t passes = 0;
        const bool taken = WaitFor(
            [&] {
                // Read before the queue is looked at: a pass that empties the queue and ends
                // between the two reads still counts as a later one, and the wait below doesn't
                // miss it.
                passes = m_thread.CompletedPasses();
                return m_thread.QueuedBatchCount() == 0;
            },
            kPassBound);
        return Expect(taken && WaitForPassAfter(passes), "the warm-up pass never ended");
    }

    bool Measure(const std::string& name)
    {
        // Armed before the hand-over, so that a pass that starts too early is clocked and then
        // caught by the check on span.first.
        ArmStatementClock(name);
        // Taken before the first batch is queued; both the timed calls and the wait for the end
        // compare against this count.
        const uint64_t passes = m_thread.CompletedPasses();
        for (const auto& batch : m_workload.Batches()) m_result.queueIdleNs.push_back(TimedQueue(m_thread, *batch).ns);
        const auto handedOver = Clock::now();
        const std::vector<TimedCall> calls = CallWhileDraining(passes);
        // The clock stops only after the pass has ended, so the span includes its last commit; the
        // thread still exists then, as its processor time requires.
        const bool ended = WaitForPassAfter(passes);
        const StatementSpan span = StopStatementClock();
        if (!Expect(ended && span.statements > 0, "the workload's pass never ended")) return false;
        // With a hand-over ending at 10 ms and a first statement at 8 ms, the drain would overlap
        // the queueing, and the run is given up.
        if (!Expect(span.first >= handedOver, "a pass began while the workload was being handed over")) return false;
        for (const TimedCall& call : calls) {
            // A call that began before the first statement or after the last one met no drain and
            // is left out.
            if (call.start >= span.first && call.start <= span.last) m_result.queueDrainingNs.push_back(call.ns);
        }
        // Fills just the base part of the result; the queue times gathered above stay.
        static_cast<DrainFigures&>(m_result) = DrainFiguresOf(span);
        return true;
    }

private:
    // From the drain's first statement until its pass ends (or the calls
    // run out); none when the drain never began.
    std::vector<TimedCall> CallWhileDraining(uint64_t passes)
    {
        std::vector<TimedCall> calls;
        if (m_options.timedCalls <= 0 || !WaitFor([] { return ClockedStatements() > 0; }, kDrainStartBound))
            return calls;
        calls.reserve(static_cast<size_t>(m_options.timedCalls));
        // A changed pass count means that the drain is over, so fewer calls than asked for may be
        // made.
        for (int i = 0; i < m_options.timedCalls && m_thread.CompletedPasses() == passes; ++i) {
            // Built outside the timed part, so that the figure holds the queueing alone.
            const std::unique_ptr<OwnedSampleBatch> batch = m_workload.TestDataBatch(i);
            calls.push_back(TimedQueue(m_thread, *batch));
            SpinFor(m_options.pauseBetweenCallsUs);
        }
        return calls;
    }

    bool WaitForPassAfter(uint64_t passes)
    {
        return WaitFor([&] { return m_thread.CompletedPasses() > passes; }, kPassBound);
    }

    // Passes the condition through and notes the error when it fails; a later failure would
    // replace an earlier text.
    bool Expect(bool condition, const std::string& error)
    {
        if (!condition) m_result.error = error;
        return condition;
    }

    CExtDBThread& m_thread;
    const Workload& m_workload;
    const ThreadRunOptions& m_options;
    ThreadRunResult& m_result;
};

// An empty name stands for no journal. With the parent "/mnt/j" and the run "r1" the folder is
// "/mnt/j/r1", so runs don't share one.
std::string JournalFolder(const ThreadRunOptions& options, const std::string& name)
{
    if (!options.journal) return {};
    return options.journalParent.empty() ? std::string(kIntakeJournalFolder) : options.journalParent + "/" + name;
}

}  // namespace

ThreadRunResult RunRealtimeThread(BenchFolder& folder, const Workload& workload, const ThreadRunOptions& options,
                                  const std::string& name)
{
    ThreadRunResult result;
    folder.EnterRun(name);
    ExternalDatabase database(options.engine, kBenchDatabaseType, "SL323_" + name, ExternalDatabaseOptions());
    if (!database.ok()) {
        result.error = database.error();
        return result;
    }
    UseExternal(database);
    HostSetClock(kRunClockAtStart);
    workload.DefineInHost();
    {
        // The inner block ends the thread's life before the external connection is closed and the
        // registry released.
        auto thread = MakeWorker<CExtDBThread>(JournalFolder(options, name));
        thread->CreateThread();
        thread->ResumeThread();
        // Moved on before the warm-up is queued, so that both the warm-up and the measured pass
        // run under the later clock.
        HostSetClock(kRunClockAtStart + kRunClockAdvance);
        Run run(*thread, workload, options, result);
        if (run.WarmUp()) run.Measure(name);
        // Reached after a failed warm-up or measurement too; the error is already in the result.
        thread->StopExtDBThread();
    }
    CloseExtDB();
    ReleaseRegistry();
    result.rows = CountRows(database, workload);
    result.errorLogLines = huxtest::HostLogLinesWith(kErrorMark).size();
    return result;
}

}  // namespace rtbench
