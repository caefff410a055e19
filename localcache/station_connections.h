// The bound on open station connections. Every open station connection
// holds three files (the database, its write-ahead log and its shared
// memory), so a network of thousands of stations cannot keep one open per
// station. At most Bound() are open at once: before a station connects,
// the least recently used connections that no thread has leased are closed
// until it fits. A lease (CSaveHisData::ConnectionLease) marks a station's
// connection as in use; it is never closed to make room, and when every
// open connection is leased the next one opens beyond the bound, which is
// restored as the leases end (each thread leases one station at a time).
//
// Every operation takes the global Access lock before the lock of its own:
// connects and closes happen under the Access lock, and a statement holds
// it, so nothing here closes a connection under a statement.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>

#include "base/mutex.h"
#include "base/thread_annotations.h"

class CSaveHisData;

// The bound without a setting. A connection costs three open files and
// about 0.2 MiB; one closed and opened again for every batch costs ten
// times the batch's own statements (docs/performance.md). So the default
// keeps a network of a thousand stations open where the limit of open
// files allows, and that limit bounds it below (the common 1024 gives 256).
inline constexpr size_t kDefaultStationConnections = 1024;
// Files that one station connection keeps open.
inline constexpr size_t kFilesPerStationConnection = 3;

// The setting HUX_STATION_CONNECTIONS (a whole number from 1 on; anything
// else gives the default), but never more than the process's limit of open
// files allows once a quarter of it (at least 32 files) is kept for the
// host, the external database and the files being made: 256 connections
// under the common limit of 1024, 10 under 64.
size_t StationConnectionBound();

class StationConnections {
public:
    enum class Release { keepOpen, closeWhenIdle };

    void BeginLease(CSaveHisData& station);
    // closeWhenIdle: the connection is closed when no lease is left on it
    // (for a lease that found it closed and means to leave it so).
    void EndLease(CSaveHisData& station, Release release);
    // Before the station connects: closes least recently used connections
    // without a lease until one more fits under the bound.
    void MakeRoomFor(const CSaveHisData& station);
    void Opened(CSaveHisData& station);
    void Closed(const CSaveHisData& station);
    // The station object goes: it is forgotten, leased or not.
    void Forget(const CSaveHisData& station);

    size_t OpenCount();
    // The most that were open at once since the last reset.
    size_t PeakOpenCount();
    void ResetPeak();

private:
    struct Entry {
        size_t leases = 0;
        bool open = false;
        std::list<CSaveHisData*>::iterator recency;
    };

    // The least recently used open connection without a lease, other than
    // `spared`, once `open` connections are too many; none otherwise.
    CSaveHisData* Surplus(size_t bound, const CSaveHisData* spared) REQUIRES(m_lock);
    void CloseSurplus(size_t bound, const CSaveHisData* spared);
    // No longer open; its entry goes unless it is leased and the leases
    // are kept.
    enum class Leases { kept, dropped };
    void Drop(const CSaveHisData& station, Leases leases);
    void Unlist(Entry& entry) REQUIRES(m_lock);

    Mutex m_lock;
    std::unordered_map<const CSaveHisData*, Entry> m_entries GUARDED_BY(m_lock);
    // Open connections, the most recently leased first.
    std::list<CSaveHisData*> m_recency GUARDED_BY(m_lock);
    size_t m_peak GUARDED_BY(m_lock) = 0;
    // The bound as the last connect found it: a lease that ends closes what
    // an earlier connect had to open beyond it.
    size_t m_bound GUARDED_BY(m_lock) = kDefaultStationConnections;
};

// The process's one set of station connections.
StationConnections& TheStationConnections();
