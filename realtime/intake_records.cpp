/*
 * Turns batches and release states into record bytes and back. A record is one kind byte, then
 * 64-bit numbers in the machine's own byte order, and for a batch its serialized bytes. The replay
 * reader collects the batches and keeps the last release state it could read; Finish filters the
 * one by the other, so it has to follow the last Read.
 */
#include "realtime/intake_records.h"

#include <algorithm>
#include <cstring>

#include "host/sample_batch_bytes.h"

namespace {

constexpr char kBatchKind = 'B';
constexpr char kReleaseKind = 'R';

template <class T>
void AppendRaw(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
bool ReadRaw(std::string_view& bytes, T& value)
{
    // Too few bytes leave both the view and the value untouched.
    if (bytes.size() < sizeof value) return false;
    std::memcpy(&value, bytes.data(), sizeof value);
    bytes.remove_prefix(sizeof value);
    return true;
}

}  // namespace

std::string BatchRecord(uint64_t sequence, const HuxSampleBatch& batch)
{
    std::string record(1, kBatchKind);
    AppendRaw(record, sequence);
    record += SampleBatchBytes(batch);
    return record;
}

// With firstPending 10 and batches 4 and 7 unreleased the record takes 1 + 8 + 8 + 2 * 8 = 33
// bytes.
std::string ReleaseRecord(const IntakeReleaseState& state)
{
    std::string record(1, kReleaseKind);
    AppendRaw(record, state.firstPending);
    AppendRaw(record, static_cast<uint64_t>(state.unreleased.size()));
    for (const uint64_t sequence : state.unreleased) AppendRaw(record, sequence);
    return record;
}

std::optional<uint64_t> BatchRecordSequence(std::string_view record)
{
    if (record.empty() || record.front() != kBatchKind) return std::nullopt;
    record.remove_prefix(1);
    uint64_t sequence = 0;
    if (!ReadRaw(record, sequence)) return std::nullopt;
    return sequence;
}

void IntakeReplayReader::Read(std::string_view record)
{
    if (record.empty()) {
        ++m_replay.unreadRecords;
        return;
    }
    const char kind = record.front();
    record.remove_prefix(1);
    if (kind == kBatchKind) {
        uint64_t sequence = 0;
        std::unique_ptr<OwnedSampleBatch> batch;
        if (ReadRaw(record, sequence)) batch = SampleBatchFromBytes(record);
        // Reached with no batch when the sequence is cut short or the bytes do not read as one;
        // lastSequence then stays as it was.
        if (!batch) {
            ++m_replay.unreadRecords;
            return;
        }
        m_replay.lastSequence = std::max(m_replay.lastSequence, sequence);
        m_batches.push_back({sequence, std::move(batch)});
        return;
    }
    IntakeReleaseState state;
    uint64_t count = 0;
    // A record of an unknown kind fails here as well and is counted as unread.
    bool read = kind == kReleaseKind && ReadRaw(record, state.firstPending) && ReadRaw(record, count) &&
                record.size() == count * sizeof(uint64_t);
    for (uint64_t i = 0; read && i < count; ++i) {
        uint64_t sequence = 0;
        read = ReadRaw(record, sequence);
        state.unreleased.insert(sequence);
    }
    if (!read) {
        ++m_replay.unreadRecords;
        return;
    }
    // Replaced only by a state read whole, so a broken record leaves the one before it in force.
    m_replay.release = std::move(state);
}

IntakeReplay IntakeReplayReader::Finish()
{
    for (JournalledBatch& batch : m_batches) {
        if (!m_replay.release.Released(batch.sequence)) m_replay.pending.push_back(std::move(batch));
    }
    m_batches.clear();
    return std::move(m_replay);
}
