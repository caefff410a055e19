/*
 * Builds a sample batch that owns its records, and reads batches of either origin. Each record is
 * allocated on its own, so its address holds while the lists grow.
 */
#include "host/owned_sample_batch.h"

OwnedSampleBatch::OwnedSampleBatch(int32_t rtuId, int32_t kind, const CDateTime& time)
{
    m_batch.rtuId = rtuId;
    m_batch.kind = kind;
    m_batch.time = time;
    Relink();
}

OwnedSampleBatch::OwnedSampleBatch(const HuxSampleBatch& source)
    : OwnedSampleBatch(source.rtuId, source.kind, source.time)
{
    const int32_t count = SampleCount(source);
    m_records.reserve(static_cast<size_t>(count));
    m_pointers.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) Append(SampleAt(source, i));
}

void OwnedSampleBatch::Append(const HuxSample& sample)
{
    m_records.push_back(std::make_unique<HuxSample>(sample));
    m_pointers.push_back(m_records.back().get());
    Relink();
}

// Must follow every change of the pointer list, since growth can move its storage and leave the
// batch pointing at the old one.
void OwnedSampleBatch::Relink()
{
    m_batch.samples.data = m_pointers.empty() ? nullptr : m_pointers.data();
    m_batch.samples.count = static_cast<int32_t>(m_pointers.size());
    m_batch.samples.capacity = static_cast<int32_t>(m_pointers.capacity());
    m_batch.text = nullptr;
}

int32_t SampleCount(const HuxSampleBatch& batch)
{
    return batch.samples.data == nullptr || batch.samples.count < 0 ? 0 : batch.samples.count;
}

// The index must be from 0 to below SampleCount; nothing is checked here.
const HuxSample& SampleAt(const HuxSampleBatch& batch, int32_t index)
{
    return *batch.samples.data[index];
}
