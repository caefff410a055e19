// The real-time export thread: SaveRTDB deep-copies each batch into its
// queue; the thread drains the queue about once a second into the dispatcher.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/mutex.h"
#include "core/stoppable_thread.h"
#include "host/datetime.h"
#include "host/owned_sample_batch.h"

class RealtimePass;

inline constexpr uint32_t kExtDBPassIntervalMs = 1000;
inline constexpr uint32_t kExtDBStopBoundMs = 10000;
// From this long after start on, every pass ends by closing the external
// connection, so that the next statement connects afresh.
inline constexpr int kExtDBPeriodicCloseMinutes = 5;

class CExtDBThread : public StoppableThread {
public:
    CExtDBThread();

    // Called by SaveRTDB on the host's thread: copies the batch and every
    // record under the queue lock and returns.
    void QueueBatch(const HuxSampleBatch& batch);
    // Signals the stop and waits at most 10000 ms (then cancels and waits).
    // What was queued before the stop is still dispatched.
    void StopExtDBThread();

    size_t QueuedBatchCount() const;
    const CDateTime& StartTime() const { return m_startTime; }
    // Passes finished so far, the last one on stop included: lets an
    // observer know that a pass has run to its end.
    uint64_t CompletedPasses() const { return m_completedPasses.load(); }

protected:
    int Run() override;
    // Past the stop bound: the batches not yet dispatched are given up, and
    // the statement in flight is cancelled.
    void AbortBlockingWork() override;

private:
    // Takes the whole queue and dispatches it, batch by batch in queue order.
    void DrainQueue();
    // With the catch-up on: nothing taken is given up, what is dropped is owed.
    void DispatchOwing(std::vector<std::unique_ptr<OwnedSampleBatch>>& taken, RealtimePass& pass);
    void CloseWhenDue();

    mutable Mutex m_queueLock;
    std::vector<std::unique_ptr<OwnedSampleBatch>> m_queue GUARDED_BY(m_queueLock);
    const CDateTime m_startTime;
    std::atomic<bool> m_abandoned{false};
    std::atomic<uint64_t> m_completedPasses{0};
};
