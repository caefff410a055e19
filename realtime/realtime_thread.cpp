#include "realtime/realtime_thread.h"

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
// Batches given up when a stop passed its bound reach neither the external
// database nor the station caches: the log says how many.
constexpr const char* kBatchesAbandonedLog = "SL323: stop bound passed, %lu queued batches not written";
constexpr const char* kBatchNotQueuedLog = "SL323: out of memory, batch of RTU %d not queued";
}  // namespace

CExtDBThread::CExtDBThread() : m_startTime(CDateTime::GetCurrentTime()) {}

void CExtDBThread::QueueBatch(const HuxSampleBatch& batch)
{
    // No exception may cross the host boundary: a copy that cannot be made
    // is reported instead.
    try {
        LockGuard lock(m_queueLock);
        m_queue.push_back(std::make_unique<OwnedSampleBatch>(batch));
    } catch (const std::bad_alloc&) {
        WriteErrorInfo(FormatSql(kBatchNotQueuedLog, batch.rtuId));
    }
}

void CExtDBThread::StopExtDBThread()
{
    StopWorkerThread(kExtDBStopBoundMs);
}

size_t CExtDBThread::QueuedBatchCount() const
{
    LockGuard lock(m_queueLock);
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
    m_abandoned = true;
    odbc::CancelStatementInFlight(SystemThreadId());
}

namespace {
bool IsDispatched(const HuxSampleBatch& batch)
{
    return batch.kind != kTestDataBatchKind || TestDataFlag();
}

std::vector<const HuxSampleBatch*> DispatchedBatches(const std::vector<std::unique_ptr<OwnedSampleBatch>>& taken)
{
    std::vector<const HuxSampleBatch*> batches;
    for (const std::unique_ptr<OwnedSampleBatch>& batch : taken) {
        if (IsDispatched(batch->batch())) batches.push_back(&batch->batch());
    }
    return batches;
}
}  // namespace

void CExtDBThread::DrainQueue()
{
    std::vector<std::unique_ptr<OwnedSampleBatch>> taken;
    {
        LockGuard lock(m_queueLock);
        taken.swap(m_queue);
    }
    if (taken.empty()) return;
    PrepareStations(DispatchedBatches(taken));
    RealtimePass pass(OwedRecord());
    if (pass.Owed()) {
        DispatchOwing(taken, pass);
        return;
    }
    size_t dispatched = 0;
    for (; dispatched < taken.size() && !m_abandoned; ++dispatched) {
        const HuxSampleBatch& batch = taken[dispatched]->batch();
        if (IsDispatched(batch)) DispatchBatch(batch, pass);
        taken[dispatched].reset();
        pass.CommitWhenDue();
    }
    if (dispatched < taken.size()) {
        WriteErrorInfo(FormatSql(kBatchesAbandonedLog, static_cast<unsigned long>(taken.size() - dispatched)));
    }
}

// Past the stop bound the batches still go to the station caches, and are
// owed, so that the next start sends them.
void CExtDBThread::DispatchOwing(std::vector<std::unique_ptr<OwnedSampleBatch>>& taken, RealtimePass& pass)
{
    const std::function<bool()> externalGivenUp = [this] { return m_abandoned.load(); };
    for (std::unique_ptr<OwnedSampleBatch>& batch : taken) {
        if (IsDispatched(batch->batch())) DispatchBatch(batch->batch(), pass, externalGivenUp);
        batch.reset();
        pass.CommitWhenDue();
    }
}

void CExtDBThread::CloseWhenDue()
{
    const CDateTimeSpan closeAfter(0, 0, kExtDBPeriodicCloseMinutes, 0);
    if (CDateTime::GetCurrentTime() >= m_startTime + closeAfter) CloseExtDB();
}
