/*
 * Flattens a sample batch into raw memory copies of its fields and rebuilds an owned batch from
 * them, so both directions must keep the same field order and the bytes carry the writing
 * machine's byte order.
 */
#include "host/sample_batch_bytes.h"

#include <cstring>

namespace {

// 4 + 4 + 12 + 4 = 24 bytes, with the count last, at offset 20.
constexpr size_t kHeadBytes = 2 * sizeof(int32_t) + sizeof(CDateTime) + sizeof(int32_t);

template <class T>
void AppendRaw(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
T ReadRaw(std::string_view bytes, size_t at)
{
    T value;
    // Copied because the offset may not be aligned for T.
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

}  // namespace

std::string SampleBatchBytes(const HuxSampleBatch& batch)
{
    const int32_t count = SampleCount(batch);
    std::string bytes;
    bytes.reserve(kHeadBytes + static_cast<size_t>(count) * sizeof(HuxSample));
    AppendRaw(bytes, batch.rtuId);
    AppendRaw(bytes, batch.kind);
    AppendRaw(bytes, batch.time);
    AppendRaw(bytes, count);
    for (int32_t i = 0; i < count; ++i) AppendRaw(bytes, SampleAt(batch, i));
    return bytes;
}

std::unique_ptr<OwnedSampleBatch> SampleBatchFromBytes(std::string_view bytes)
{
    if (bytes.size() < kHeadBytes) return nullptr;
    const auto count = ReadRaw<int32_t>(bytes, kHeadBytes - sizeof(int32_t));
    // The sign is tested before the cast, which would wrap a negative count. Two records need
    // exactly 24 + 96 = 120 bytes; shorter or longer input gives null.
    if (count < 0 || bytes.size() != kHeadBytes + static_cast<size_t>(count) * sizeof(HuxSample)) return nullptr;
    auto batch =
        std::make_unique<OwnedSampleBatch>(ReadRaw<int32_t>(bytes, 0), ReadRaw<int32_t>(bytes, sizeof(int32_t)),
                                           ReadRaw<CDateTime>(bytes, 2 * sizeof(int32_t)));
    for (int32_t i = 0; i < count; ++i)
        batch->Append(ReadRaw<HuxSample>(bytes, kHeadBytes + static_cast<size_t>(i) * sizeof(HuxSample)));
    return batch;
}
