// A sample batch whose records and pointer array it owns: the deep copies of
// the real-time queue, and the batches that the host builds before it hands
// them over. It presents itself in the host's layout through batch().
#pragma once

#include <memory>
#include <vector>

#include "host/sample_batch.h"

class OwnedSampleBatch {
public:
    OwnedSampleBatch(int32_t rtuId, int32_t kind, const CDateTime& time);
    // Deep copy of a host batch: RTU id, kind, time and every record; the
    // text stays empty.
    explicit OwnedSampleBatch(const HuxSampleBatch& source);

    OwnedSampleBatch(const OwnedSampleBatch&) = delete;
    OwnedSampleBatch& operator=(const OwnedSampleBatch&) = delete;

    void Append(const HuxSample& sample);
    const HuxSampleBatch& batch() const { return m_batch; }
    HuxSampleBatch& batch() { return m_batch; }

private:
    void Relink();

    std::vector<std::unique_ptr<HuxSample>> m_records;
    std::vector<HuxSample*> m_pointers;
    HuxSampleBatch m_batch{};
};

// The records of a batch in order; a count below 0 or a null array reads as
// no records.
int32_t SampleCount(const HuxSampleBatch& batch);
const HuxSample& SampleAt(const HuxSampleBatch& batch, int32_t index);
