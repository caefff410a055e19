// The records of the intake journal: a batch with its sequence number, and
// the release state (every batch below a sequence is written, except those
// listed). The release state of the last record read is the journal's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/owned_sample_batch.h"

struct JournalledBatch {
    uint64_t sequence = 0;
    std::unique_ptr<OwnedSampleBatch> batch;
};

struct IntakeReleaseState {
    // Every batch below this one is written, except `unreleased`.
    uint64_t firstPending = 1;
    std::set<uint64_t> unreleased;

    bool Released(uint64_t sequence) const { return sequence < firstPending && !unreleased.count(sequence); }
};

std::string BatchRecord(uint64_t sequence, const HuxSampleBatch& batch);
std::string ReleaseRecord(const IntakeReleaseState& state);
// The sequence of a batch record; none for a record of another kind.
std::optional<uint64_t> BatchRecordSequence(std::string_view record);

// What the records of the journal's segments give, read in order: the
// batches not released, the last sequence seen, the records that were no
// record of either kind.
struct IntakeReplay {
    std::vector<JournalledBatch> pending;
    uint64_t lastSequence = 0;
    IntakeReleaseState release;
    size_t unreadRecords = 0;
};

class IntakeReplayReader {
public:
    void Read(std::string_view record);
    uint64_t LastSequence() const { return m_replay.lastSequence; }
    // The batches that the last release state does not release, in order.
    IntakeReplay Finish();

private:
    std::vector<JournalledBatch> m_batches;
    IntakeReplay m_replay;
};
