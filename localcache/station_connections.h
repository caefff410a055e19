// The station connections and the bound on how many are open. Every open
// station connection holds three files (the database, its write-ahead log
// and its shared memory), so a network of thousands of stations cannot keep
// one open per station. The pool holds each station's connection and lends
// it under a lease; at most Bound() are open at once: before a station
// connects, the pool closes the least recently used connections that no
// thread has leased until it fits. A leased connection is never closed to
// make room, and when every open connection is leased the next one opens
// beyond the bound, which is restored as the leases end (each thread leases
// one station at a time).
//
// Lock order: the global Access lock before the pool's own. Every connect,
// close and statement of a station connection happens under the Access
// lock, so the pool closes nothing under a statement; the pool takes its
// own lock inside, and never calls out while holding it but to close a
// connection of its own.
#pragma once

#include <sql.h>

#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/mutex.h"
#include "base/thread_annotations.h"
#include "core/store_result.h"
#include "odbc/access_lock.h"
#include "odbc/connection.h"

class CSaveHisData;

// The bound without a setting and without a limit of open files. A
// connection costs three open files and about 0.1 MiB; one closed and opened
// again for every batch costs ten times the batch's own statements
// (docs/performance.md). So without a setting the bound is what the limit
// of open files allows: every station of a network stays open as far as
// the files go (huxhost raises its limit to the hard one at start).
inline constexpr size_t kDefaultStationConnections = 1024;
// Files that one station connection keeps open.
inline constexpr size_t kFilesPerStationConnection = 3;
inline constexpr size_t kParallelCommits = 8;

// What the process's limit of open files allows once a quarter of it (at
// least 32 files) is kept for the host, the external database and the files
// being made: 256 connections under the common limit of 1024, 10 under 64,
// 3 000 under 12 000. The setting HUX_STATION_CONNECTIONS (a whole number
// from 1 on; anything else counts as none) bounds it further. Without a
// limit, the setting or kDefaultStationConnections.
size_t StationConnectionBound();

class StationConnections {
    struct Entry;

public:
    // While a lease is held the station's connection is in use: it is never
    // closed to make room for another station's (it may still close after a
    // failed statement, and the next statement connects again). A lease
    // connects nothing by itself. A lease may be taken again inside another
    // of the same station.
    class Lease {
    public:
        enum class Use {
            // The connection stays open after the lease, until it is the
            // least recently used one and room is needed.
            keep,
            // For a visit (the purge): a connection that was closed when the
            // lease began is closed again at its end, unless another lease
            // holds it then, so that the visit leaves the connections of the
            // stations in use open.
            visit,
        };

        Lease() = default;
        ~Lease();
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;

        explicit operator bool() const { return m_entry != nullptr; }
        // The station's connection, connected or not; touched only under the
        // Access lock.
        odbc::Connection& connection() const REQUIRES(odbc::g_accessMutex);

    private:
        friend class StationConnections;
        Lease(StationConnections& pool, const CSaveHisData& station, Entry& entry, bool closeWhenIdle);
        void End();

        StationConnections* m_pool = nullptr;
        const CSaveHisData* m_station = nullptr;
        Entry* m_entry = nullptr;
        bool m_closeWhenIdle = false;
    };

    Lease LeaseFor(const CSaveHisData& station, Lease::Use use);
    // Before the lease's connection connects: closes least recently used
    // connections without a lease until one more fits under the bound.
    void MakeRoomFor(const Lease& lease) REQUIRES(odbc::g_accessMutex);
    // After the lease's connection has connected.
    void Opened(const Lease& lease) REQUIRES(odbc::g_accessMutex);
    // Closes the lease's connection (a failed statement: the next one
    // connects again).
    void Close(const Lease& lease) REQUIRES(odbc::g_accessMutex);
    // Closes the station's connection when it has one.
    void Close(const CSaveHisData& station);

    // The lease's station joins a transaction of its statements, begun at
    // its next statement (BeginWhenJoined) and ended by CommitJoined.
    void Join(const Lease& lease) REQUIRES(odbc::g_accessMutex);
    void BeginWhenJoined(const Lease& lease) REQUIRES(odbc::g_accessMutex);
    // For each lease: done when every statement since the join is in the
    // cache; failed when the commit was refused (the connection is then
    // closed); unreachable when the connection went while the transaction
    // held statements. The commits themselves run side by side on up
    // to kParallelCommits threads: the first commit of a new station syncs
    // its new write-ahead log and its folder, and those waits overlap. The
    // caller's hold of the Access lock covers the helper threads, which
    // touch nothing but the connection given to each.
    std::vector<StoreResult> CommitJoined(const std::vector<const Lease*>& leases) REQUIRES(odbc::g_accessMutex);
    // The station object goes: its connection is closed and forgotten.
    void Forget(const CSaveHisData& station);

    // The station's connection handle; null when it has none open.
    SQLHDBC HandleOf(const CSaveHisData& station);
    size_t OpenCount();
    // The most that were open at once since the last reset.
    size_t PeakOpenCount();
    void ResetPeak();

private:
    struct Entry {
        explicit Entry(const CSaveHisData* owner);
        const CSaveHisData* station;
        odbc::Connection connection GUARDED_BY(odbc::g_accessMutex);
        size_t leases = 0;
        bool listed = false;
        std::list<Entry*>::iterator recency;
        bool joined = false;
        bool transactionLost = false;
    };
    using Entries = std::unordered_map<const CSaveHisData*, std::unique_ptr<Entry>>;

    // The entry is looked up by its station: a lease that outlived its
    // station (none should) finds nothing and ends without touching it.
    void EndLease(const CSaveHisData* station, const Entry* entry, bool closeWhenIdle);
    // Closes least recently used connections without a lease, other than
    // `spared`, until no more than `bound` are open: the eviction.
    void CloseSurplus(size_t bound, const Entry* spared) REQUIRES(odbc::g_accessMutex, m_lock);
    // Closes the entry's connection when it is connected and takes it off the
    // recency list; the entry goes unless it is leased.
    void CloseEntry(Entries::iterator entry) REQUIRES(odbc::g_accessMutex, m_lock);
    void Unlist(Entry& entry) REQUIRES(m_lock);

    Mutex m_lock ACQUIRED_AFTER(odbc::g_accessMutex);
    Entries m_entries GUARDED_BY(m_lock);
    // Open connections, the most recently leased first.
    std::list<Entry*> m_recency GUARDED_BY(m_lock);
    size_t m_peak GUARDED_BY(m_lock) = 0;
    // The bound as the last connect found it: a lease that ends closes what
    // an earlier connect had to open beyond it.
    size_t m_bound GUARDED_BY(m_lock) = kDefaultStationConnections;
};

// The process's one set of station connections.
StationConnections& TheStationConnections();
