// The samples that the host program feeds to a plug-in, grouped as the host
// delivers them: one batch per RTU, time and batch kind.
#pragma once

#include <cstdint>
#include <vector>

#include "host/datetime.h"

struct ReplaySample {
    int32_t sensorId = 0;
    float value = 0.0f;
    int32_t stateWord = 0;
    int32_t flagWord = 0;
    int line = 0;  // line of the replay file, 0 when generated
};

struct ReplayBatch {
    CDateTime time;  // the time of the batch and of each of its samples
    int32_t rtuId = 0;
    int32_t kind = 0;
    std::vector<ReplaySample> samples;
};

// The same time, RTU, kind and samples, wherever each was read from (the
// line numbers are not compared).
inline bool SameContent(const ReplayBatch& a, const ReplayBatch& b)
{
    if (a.time != b.time || a.rtuId != b.rtuId || a.kind != b.kind || a.samples.size() != b.samples.size())
        return false;
    for (size_t i = 0; i < a.samples.size(); ++i) {
        const ReplaySample& x = a.samples[i];
        const ReplaySample& y = b.samples[i];
        if (x.sensorId != y.sensorId || x.value != y.value || x.stateWord != y.stateWord || x.flagWord != y.flagWord)
            return false;
    }
    return true;
}

inline bool SameContent(const std::vector<ReplayBatch>& a, const std::vector<ReplayBatch>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!SameContent(a[i], b[i])) return false;
    }
    return true;
}

inline size_t SampleTotal(const std::vector<ReplayBatch>& batches)
{
    size_t total = 0;
    for (const ReplayBatch& batch : batches) total += batch.samples.size();
    return total;
}
