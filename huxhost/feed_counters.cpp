/*
 * Keeps the feeding totals under one mutex. Count updates an RTU's entry and both grand totals in
 * one locked step, but each getter locks for itself, so a batch may be counted between two reads.
 */
#include "huxhost/feed_counters.h"

#include "base/mutex.h"

void FeedCounters::Count(const ReplayBatch& batch)
{
    LockGuard lock(m_mutex);
    RtuCount& rtu = m_rtus[batch.rtuId];
    rtu.samples += batch.samples.size();
    rtu.lastSampleTime = batch.time;
    ++m_batches;
    m_samples += batch.samples.size();
}

void FeedCounters::MarkDone()
{
    LockGuard lock(m_mutex);
    m_done = true;
}

FeedCounters::RtuCount FeedCounters::OfRtu(int rtuId) const
{
    LockGuard lock(m_mutex);
    const auto found = m_rtus.find(rtuId);
    // An RTU not fed yet reads as zero samples and no time.
    return found == m_rtus.end() ? RtuCount{} : found->second;
}

size_t FeedCounters::Batches() const
{
    LockGuard lock(m_mutex);
    return m_batches;
}

size_t FeedCounters::Samples() const
{
    LockGuard lock(m_mutex);
    return m_samples;
}

bool FeedCounters::Done() const
{
    LockGuard lock(m_mutex);
    return m_done;
}
