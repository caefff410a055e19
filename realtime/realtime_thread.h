// The real-time export thread: SaveRTDB deep-copies each batch into its
// queue and its intake journal; the thread drains the queue about once a
// second into the dispatcher, and releases from the journal what it wrote.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/mutex.h"
#include "core/stoppable_thread.h"
#include "host/datetime.h"
#include "host/owned_sample_batch.h"
#include "realtime/intake_journal.h"

class RealtimePass;

inline constexpr uint32_t kExtDBPassIntervalMs = 1000;
inline constexpr uint32_t kExtDBStopBoundMs = 10000;
// From this long after start on, every pass ends by closing the external
// connection, so that the next statement connects afresh.
inline constexpr int kExtDBPeriodicCloseMinutes = 5;

class CExtDBThread : public StoppableThread {
public:
    // What the journal in the folder holds from an earlier run is queued
    // first, in its order.
    explicit CExtDBThread(std::string journalFolder = kIntakeJournalFolder);

    // Called by SaveRTDB on the host's thread: copies the batch and every
    // record under the queue lock and returns.
    void QueueBatch(const HuxSampleBatch& batch);
    // Signals the stop and waits at most 10000 ms (then cancels and waits).
    // What was queued before the stop is still dispatched; past the bound
    // the rest stays in the journal for the next start. Batches that neither
    // reached a store nor stay in a journal that can be written are given
    // up: the log and the host are told how many.
    void StopExtDBThread();

    size_t QueuedBatchCount() const;
    const CDateTime& StartTime() const { return m_startTime; }
    // Passes finished so far, the last one on stop included: lets an
    // observer know that a pass has run to its end.
    uint64_t CompletedPasses() const { return m_completedPasses.load(); }
    IntakeJournal& Journal() { return m_journal; }
    // Batches whose readings have not yet reached their station caches,
    // tried again each pass.
    size_t HeldBatchCount() const;

protected:
    int Run() override;
    // Past the stop bound: the batches not yet dispatched are given up, and
    // the statement in flight is cancelled.
    void AbortBlockingWork() override;

private:
    struct HeldBatch {
        std::unique_ptr<OwnedSampleBatch> batch;
        bool externalMissed = false;
    };

    // The held batches again, then the whole queue, batch by batch in queue
    // order; then releases from the journal what the pass wrote.
    void DrainQueue();
    // The count of the taken batches dispatched: past the stop bound the
    // rest stays in the journal, or when it cannot be written, goes to the
    // caches only and is owed (without a record of what is owed it is given
    // up).
    size_t DispatchTaken(std::vector<JournalledBatch>& taken, RealtimePass& pass);
    // The batches that did not reach their caches are held from now on.
    void HoldUncached(const RealtimePass& pass, std::map<uint64_t, HeldBatch>& retried,
                      std::vector<JournalledBatch>& taken);
    // Everything below the first batch not yet dispatched, but the held ones.
    void Release();
    void CloseWhenDue();

    IntakeJournal m_journal;
    mutable Mutex m_queueLock;
    std::vector<JournalledBatch> m_queue GUARDED_BY(m_queueLock);
    // The real-time thread's own (and the stop's once it has ended).
    std::map<uint64_t, HeldBatch> m_held;
    std::atomic<size_t> m_heldCount{0};
    // The first batch not yet dispatched.
    uint64_t m_firstPending = 1;
    // Of the last pass: what it left in the journal past the stop bound.
    size_t m_leftUndispatched = 0;
    const CDateTime m_startTime;
    std::atomic<bool> m_abandoned{false};
    std::atomic<uint64_t> m_completedPasses{0};
};
