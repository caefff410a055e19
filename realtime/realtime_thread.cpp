/*
 * Carries sample batches from the host's thread to the databases on a worker thread. QueueBatch
 * journals a batch and appends it to m_queue; on each wake DrainQueue takes the whole queue,
 * retries the held batches, dispatches the new ones inside one RealtimePass and moves those that
 * missed their caches into m_held. The journal is then released up to m_firstPending, except for
 * the held batches. m_queueLock guards only the queue: m_held and the dispatch counters belong to
 * the worker until StopExtDBThread has stopped it and reads them.
 */
#include "realtime/realtime_thread.h"

#include <algorithm>
#include <functional>

#include "base/mutex.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "host/huxbase.h"
#include "host/sample_batch.h"
#include "odbc/in_flight.h"
#include "realtime/dispatcher.h"
#include "realtime/owed_station_days.h"
#include "realtime/realtime_pass.h"
#include "sl323/ext_db.h"

namespace {
// Batches given up at a stop reach neither a store nor a journal that the
// next start reads: the log says how many, and so does the host.
constexpr const char* kBatchesAbandonedLog = "SL323: stop bound passed, %lu queued batches not written";
// Their readings are in the external database; the station caches lack them.
constexpr const char* kBatchesUncachedLog =
    "SL323: %lu batches reached the external database but not their station caches, which cannot be written";
constexpr const char* kBatchNotQueuedLog = "SL323: out of memory, batch of RTU %d not queued";
}  // namespace

CExtDBThread::CExtDBThread(std::string journalFolder)
    : m_journal(std::move(journalFolder)), m_startTime(CDateTime::GetCurrentTime())
{
    std::vector<JournalledBatch> earlier = m_journal.Open();
    if (!earlier.empty()) m_firstPending = earlier.front().sequence;
    LockGuard lock(m_queueLock);
    m_queue = std::move(earlier);
}

void CExtDBThread::QueueBatch(const HuxSampleBatch& batch)
{
    // No exception may cross the host boundary: a copy that cannot be made
    // is reported instead.
    try {
        auto copy = std::make_unique<OwnedSampleBatch>(batch);
        // One lock spans the journal append and the push, so that batches enter the queue in the
        // order of their sequence numbers; m_firstPending and the binary search in HoldUncached
        // rely on that order. The copy is made before it, which keeps the lock short.
        LockGuard lock(m_queueLock);
        m_queue.push_back({m_journal.Append(batch), std::move(copy)});
    } catch (const std::bad_alloc&) {
        WriteErrorInfo(FormatSql(kBatchNotQueuedLog, batch.rtuId));
    }
}

void CExtDBThread::StopExtDBThread()
{
    StopWorkerThread(kExtDBStopBoundMs);
    m_journal.Close();
    if (m_journal.Writable()) return;
    size_t givenUp = m_leftUndispatched;
    size_t uncached = 0;
    // A held batch whose external write missed too is in neither store and counts as given up.
    // With 3 batches undispatched and 2 held, one of them missed externally, givenUp is 4 and
    // uncached is 1.
    for (const auto& [sequence, held] : m_held) ++(held.externalMissed ? givenUp : uncached);
    if (uncached > 0) WriteErrorInfo(FormatSql(kBatchesUncachedLog, static_cast<unsigned long>(uncached)));
    if (givenUp == 0) return;
    WriteErrorInfo(FormatSql(kBatchesAbandonedLog, static_cast<unsigned long>(givenUp)));
    ReportAbandonedBatches(givenUp);
}

size_t CExtDBThread::QueuedBatchCount() const
{
    LockGuard lock(m_queueLock);
    return m_queue.size();
}

size_t CExtDBThread::HeldBatchCount() const
{
    return m_heldCount.load();
}

int CExtDBThread::Run()
{
    while (StopEvent().Wait(kExtDBPassIntervalMs) != WaitResult::signalled) {
        DrainQueue();
        CloseWhenDue();
        ++m_completedPasses;
    }
    // Samples handed to SaveRTDB before the stop are written, not dropped
    // with the queue.
    DrainQueue();
    ++m_completedPasses;
    return 0;
}

void CExtDBThread::AbortBlockingWork()
{
    // Set before the cancel, so that the worker finds the flag already up when the cancelled
    // statement returns.
    m_abandoned = true;
    odbc::CancelStatementInFlight(SystemThreadId());
}

namespace {
bool IsDispatched(const HuxSampleBatch& batch)
{
    return batch.kind != kTestDataBatchKind || TestDataFlag();
}

std::vector<const HuxSampleBatch*> DispatchedBatches(const std::vector<JournalledBatch>& taken)
{
    std::vector<const HuxSampleBatch*> batches;
    for (const JournalledBatch& journalled : taken) {
        if (IsDispatched(journalled.batch->batch())) batches.push_back(&journalled.batch->batch());
    }
    return batches;
}
}  // namespace

void CExtDBThread::DrainQueue()
{
    std::vector<JournalledBatch> taken;
    {
        LockGuard lock(m_queueLock);
        // Swapping under the lock lets QueueBatch go on while the pass waits for the databases.
        taken.swap(m_queue);
    }
    if (taken.empty() && m_held.empty()) return;
    std::map<uint64_t, HeldBatch> retried;
    // m_held starts empty again; HoldUncached puts back the batches that miss once more, and the
    // others are freed with this map.
    retried.swap(m_held);
    PrepareStations(DispatchedBatches(taken), [this] { return m_abandoned.load(); });
    size_t dispatched = 0;
    bool owedWritten = true;
    {
        RealtimePass pass(OwedRecord());
        for (auto& [sequence, held] : retried) {
            const BatchDispatch again = RecacheBatch(held.batch->batch(), pass, held.externalMissed);
            pass.NoteBatch(sequence, again.station.get(), again.cached, held.externalMissed);
        }
        dispatched = DispatchTaken(taken, pass);
        // Has to come before the two calls below: only the commit settles which batches are
        // uncached and what is owed.
        pass.Commit();
        owedWritten = pass.OwedWritten();
        HoldUncached(pass, retried, taken);
    }
    // With sequences 7, 8 and 9 taken, 2 dispatched make 9 the first pending one, and all 3
    // dispatched make it 10.
    if (dispatched < taken.size())
        m_firstPending = taken[dispatched].sequence;
    else if (!taken.empty())
        m_firstPending = taken.back().sequence + 1;
    // What is owed but not yet in the record on disk is not released: the
    // journal keeps it until a later pass has written the record.
    if (owedWritten) Release();
    m_leftUndispatched = taken.size() - dispatched;
}

size_t CExtDBThread::DispatchTaken(std::vector<JournalledBatch>& taken, RealtimePass& pass)
{
    const std::function<bool()> externalGivenUp = [this] { return m_abandoned.load(); };
    size_t dispatched = 0;
    for (; dispatched < taken.size(); ++dispatched) {
        // Checked between batches, so what is left is an unbroken tail of the queue that
        // m_firstPending can mark with a single number.
        if (m_abandoned && (m_journal.Writable() || !pass.Owed())) break;
        const HuxSampleBatch& batch = taken[dispatched].batch->batch();
        // A test batch that is not wanted is skipped but still counted as dispatched, so it does
        // not hold back the journal's release.
        if (IsDispatched(batch)) {
            const BatchDispatch result = DispatchBatch(batch, pass, externalGivenUp);
            pass.NoteBatch(taken[dispatched].sequence, result.station.get(), result.cached, result.externalMissed);
        }
        // Comes after NoteBatch, so that a commit made here also settles the batch just
        // dispatched.
        pass.CommitWhenDue();
    }
    return dispatched;
}

void CExtDBThread::HoldUncached(const RealtimePass& pass, std::map<uint64_t, HeldBatch>& retried,
                                std::vector<JournalledBatch>& taken)
{
    for (const auto& [sequence, externalMissed] : pass.Uncached()) {
        // A retried batch is not in taken; it moves back whole, with the externalMissed it already
        // carried.
        if (const auto again = retried.find(sequence); again != retried.end()) {
            m_held[sequence] = std::move(again->second);
            continue;
        }
        // The queue is in sequence order.
        const auto found = std::lower_bound(taken.begin(), taken.end(), sequence,
                                            [](const JournalledBatch& j, uint64_t s) { return j.sequence < s; });
        if (found != taken.end() && found->sequence == sequence && found->batch)
            m_held[sequence] = {std::move(found->batch), externalMissed};
    }
    // A copy of the size for HeldBatchCount, which can then be called from other threads without
    // touching the worker's map.
    m_heldCount = m_held.size();
}

void CExtDBThread::Release()
{
    std::set<uint64_t> unreleased;
    for (const auto& [sequence, held] : m_held) unreleased.insert(sequence);
    // With m_firstPending at 10 and batch 6 held, the journal may drop what lies below 10 but must
    // keep 6.
    m_journal.Release(m_firstPending, std::move(unreleased));
}

// Run calls this after DrainQueue, whose pass has ended by then, so the connection is not closed
// in the middle of the pass's transaction.
void CExtDBThread::CloseWhenDue()
{
    const CDateTimeSpan closeAfter(0, 0, kExtDBPeriodicCloseMinutes, 0);
    if (CDateTime::GetCurrentTime() >= m_startTime + closeAfter) CloseExtDB();
}
