/*
 * Writes queued sample batches to the external database on a worker thread. QueueBatch only
 * appends under the queue lock; Run wakes at each interval, dispatches what has gathered and
 * closes the connection when due, then drains once more after the stop.
 */
#include "sl323/ext_db_thread.h"

#include "frame/settings.h"
#include "host/sample_batch.h"
#include "sl323/dispatcher.h"
#include "sl323/ext_db.h"

CExtDBThread::CExtDBThread() : m_startTime(CDateTime::GetCurrentTime()) {}

void CExtDBThread::QueueBatch(const HuxSampleBatch& batch)
{
    std::lock_guard lock(m_queueLock);
    m_queue.push_back(std::make_unique<OwnedSampleBatch>(batch));
}

void CExtDBThread::StopExtDBThread()
{
    StopWorkerThread(kExtDBStopBoundMs);
}

size_t CExtDBThread::QueuedBatchCount() const
{
    std::lock_guard lock(m_queueLock);
    return m_queue.size();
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
    // Set before the base class acts, so that a DrainQueue call released by it sees the flag and
    // takes no further batch.
    m_abandoned = true;
    CStoppableThread::AbortBlockingWork();
}

void CExtDBThread::DrainQueue()
{
    std::vector<std::unique_ptr<OwnedSampleBatch>> taken;
    {
        std::lock_guard lock(m_queueLock);
        // The swap empties the queue at once, so QueueBatch need not wait while batches are being
        // written.
        taken.swap(m_queue);
    }
    for (std::unique_ptr<OwnedSampleBatch>& owned : taken) {
        if (m_abandoned) break;
        const HuxSampleBatch& batch = owned->batch();
        if (batch.kind != kTestDataBatchKind || TestDataFlag()) DispatchBatch(batch);
        owned.reset();
    }
}

void CExtDBThread::CloseWhenDue()
{
    const CDateTimeSpan closeAfter(0, 0, kExtDBPeriodicCloseMinutes, 0);
    if (CDateTime::GetCurrentTime() >= m_startTime + closeAfter) CloseExtDB();
}
