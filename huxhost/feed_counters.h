// What the host has fed so far, per RTU and in all, written by the feeding
// thread and read by the window.
#pragma once

#include <cstddef>
#include <map>
#include <optional>

#include "base/mutex.h"
#include "host/datetime.h"
#include "huxhost/replay_batch.h"

class FeedCounters {
public:
    struct RtuCount {
        size_t samples = 0;
        std::optional<CDateTime> lastSampleTime;
    };

    void Count(const ReplayBatch& batch);
    // Every batch has been fed.
    void MarkDone();

    RtuCount OfRtu(int rtuId) const;
    size_t Batches() const;
    size_t Samples() const;
    bool Done() const;

private:
    mutable Mutex m_mutex;
    std::map<int, RtuCount> m_rtus GUARDED_BY(m_mutex);
    size_t m_batches GUARDED_BY(m_mutex) = 0;
    size_t m_samples GUARDED_BY(m_mutex) = 0;
    bool m_done GUARDED_BY(m_mutex) = false;
};
