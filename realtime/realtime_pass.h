// One pass of the real-time thread's statements as transactions: one on the
// external connection and one on each station cache that the pass writes,
// committed at the pass's end, or earlier once it has grown past a bound, so
// that no transaction holds its rows or its lock for long. The pass holds the
// external database lock and then the global Access lock for its whole
// length: no other thread's statement lands inside its transactions.
//
// A write that the external database took is written only once its
// transaction commits: with the catch-up on, a sample whose external write
// missed is owed at once, and every other sample of a transaction that does
// not commit (refused, or its connection lost meanwhile) when it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/store_result.h"
#include "host/datetime.h"
#include "localcache/cache_transactions.h"
#include "sl323/ext_db_transaction.h"

class CSaveHisData;
class OwedStationDays;

// A transaction is committed once the external one holds this many
// statements, or this many station caches have joined (never more than the
// bound on open station connections allows).
inline constexpr size_t kPassStatementBound = 1000;
inline constexpr size_t kPassStationBound = 256;

class RealtimePass {
public:
    // Null: the catch-up is off, nothing is owed.
    explicit RealtimePass(OwedStationDays* owed);
    ~RealtimePass();
    RealtimePass(const RealtimePass&) = delete;
    RealtimePass& operator=(const RealtimePass&) = delete;

    OwedStationDays* Owed() const { return m_owed; }
    // The station's statements from now on run in the pass's transaction.
    void JoinCache(const std::shared_ptr<CSaveHisData>& station);
    // The result of a sample's external write.
    void NoteExternalWrite(const std::string& stationKey, const CDateTime& time, const StoreResult& written);
    // Commits when the pass has grown past a bound.
    void CommitWhenDue();
    // A batch of the intake journal and its station's cache write: one
    // whose write or commit misses is given back by Uncached.
    void NoteBatch(uint64_t sequence, const CSaveHisData* station, bool cached, bool externalMissed);
    // Commits the station caches, then the external database (a reading
    // that the external database loses is then in its cache); the record of
    // what is owed is written.
    void Commit();
    // The batches noted so far whose readings did not reach their caches,
    // with whether an external write of theirs missed.
    const std::map<uint64_t, bool>& Uncached() const { return m_uncached; }
    // Whether what the pass owes is in the record on disk.
    bool OwedWritten() const;

private:
    // In this order: the external database lock before the Access lock.
    ExtDBTransaction m_external;
    CacheTransactions m_caches;
    OwedStationDays* m_owed;
    const size_t m_stationBound;
    // The station-days of the writes that the open transaction holds.
    std::set<std::pair<std::string, double>> m_pending;
    struct NotedBatch {
        uint64_t sequence;
        const CSaveHisData* station;
        bool cached;
        bool externalMissed;
    };
    // The batches of the open transactions.
    std::vector<NotedBatch> m_noted;
    std::map<uint64_t, bool> m_uncached;
};
