/*
 * Counts leases and open connections per station and closes the least recently used idle ones when
 * there are too many. A connect calls MakeRoomFor before it and Opened after it; a close reports
 * through Closed, and leases bracket the use. The map holds stations that are open or leased,
 * while the recency list holds just the open ones. Methods that close a station release m_lock
 * first, because the close comes back here through Closed, which takes it.
 */
#include "localcache/station_connections.h"

#include <algorithm>
#include <optional>
#include <sys/resource.h>

#include "core/settings.h"
#include "localcache/save_his_data.h"
#include "odbc/access_lock.h"

namespace {

// Of the process's limit of open files, what is kept for everything but
// the station connections: a quarter, and at least this many.
constexpr size_t kReserveDivisor = 4;
constexpr size_t kLeastReserve = 32;

std::optional<size_t> BoundOfOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    const size_t files = static_cast<size_t>(limit.rlim_cur);
    const size_t reserve = std::max(kLeastReserve, files / kReserveDivisor);
    // The comparison keeps the unsigned subtraction from wrapping. With 100 files the reserve is
    // 32 and 68 / 3 gives 22; with 20 files the reserve exceeds the limit, and the result is
    // raised from 0 to 1.
    return std::max<size_t>(1, files > reserve ? (files - reserve) / kFilesPerStationConnection : 0);
}

}  // namespace

size_t StationConnectionBound()
{
    const size_t bound = StationConnectionsSetting().value_or(kDefaultStationConnections);
    const std::optional<size_t> limit = BoundOfOpenFileLimit();
    // When the limit is unknown or infinite, the setting alone decides.
    return limit ? std::min(bound, *limit) : bound;
}

void StationConnections::BeginLease(CSaveHisData& station)
{
    const odbc::AccessLock access;
    LockGuard guard(m_lock);
    // Makes the entry if there is none: a station is usually leased before it connects, and the
    // count has to be there when it does.
    Entry& entry = m_entries[&station];
    ++entry.leases;
    // splice moves the node without copying it, so `entry.recency` stays valid.
    if (entry.open) m_recency.splice(m_recency.begin(), m_recency, entry.recency);
}

void StationConnections::EndLease(CSaveHisData& station, Release release)
{
    const odbc::AccessLock access;
    bool closeStation = false;
    {
        LockGuard guard(m_lock);
        const auto found = m_entries.find(&station);
        // Forget may have removed the entry while a lease was still held; that lease then ends
        // without effect.
        if (found == m_entries.end() || found->second.leases == 0) return;
        const bool idle = --found->second.leases == 0;
        closeStation = idle && found->second.open && release == Release::closeWhenIdle;
        // An entry neither open nor leased says nothing, so it goes and the map does not grow with
        // each station visited. An open one is left for Closed to remove.
        if (idle && !found->second.open) m_entries.erase(found);
    }
    if (closeStation) station.CloseLocalDB();
    size_t bound = 0;
    {
        LockGuard guard(m_lock);
        bound = m_bound;
    }
    CloseSurplus(bound, nullptr);
}

void StationConnections::MakeRoomFor(const CSaveHisData& station)
{
    const odbc::AccessLock access;
    const size_t bound = StationConnectionBound();
    {
        LockGuard guard(m_lock);
        m_bound = bound;
    }
    // One less than the bound leaves a place for the connection about to open: with a bound of 256
    // and 256 open, one is closed.
    CloseSurplus(bound - 1, &station);
}

void StationConnections::Opened(CSaveHisData& station)
{
    const odbc::AccessLock access;
    LockGuard guard(m_lock);
    Entry& entry = m_entries[&station];
    // A second report for an open station must not list it twice, since Unlist removes a single
    // node.
    if (!entry.open) {
        m_recency.push_front(&station);
        entry.recency = m_recency.begin();
        entry.open = true;
    }
    m_peak = std::max(m_peak, m_recency.size());
}

void StationConnections::Closed(const CSaveHisData& station)
{
    Drop(station, Leases::kept);
}

void StationConnections::Forget(const CSaveHisData& station)
{
    Drop(station, Leases::dropped);
}

void StationConnections::Drop(const CSaveHisData& station, Leases leases)
{
    const odbc::AccessLock access;
    LockGuard guard(m_lock);
    const auto found = m_entries.find(&station);
    if (found == m_entries.end()) return;
    // Unlisted before the entry is erased, because the entry holds the list position. A station
    // left in the list without an entry would make `at` throw in Surplus.
    Unlist(found->second);
    if (leases == Leases::dropped || found->second.leases == 0) m_entries.erase(found);
}

size_t StationConnections::OpenCount()
{
    LockGuard guard(m_lock);
    return m_recency.size();
}

size_t StationConnections::PeakOpenCount()
{
    LockGuard guard(m_lock);
    return m_peak;
}

void StationConnections::ResetPeak()
{
    LockGuard guard(m_lock);
    // Starts from what is open now, not from zero, as those connections already count towards the
    // new peak.
    m_peak = m_recency.size();
}

CSaveHisData* StationConnections::Surplus(size_t bound, const CSaveHisData* spared)
{
    if (m_recency.size() <= bound) return nullptr;
    // Walks from the least recently used end. With a bound of 2 and A, B, C listed, C leased, B is
    // chosen; if all are leased there is none, and the count stays above the bound for now.
    for (auto it = m_recency.rbegin(); it != m_recency.rend(); ++it) {
        if (*it != spared && m_entries.at(*it).leases == 0) return *it;
    }
    return nullptr;
}

// The Access lock is held throughout (every caller takes it), so no other
// thread opens, closes or leases in between; the close itself reports back
// through Closed.
void StationConnections::CloseSurplus(size_t bound, const CSaveHisData* spared)
{
    for (;;) {
        CSaveHisData* surplus = nullptr;
        {
            LockGuard guard(m_lock);
            surplus = Surplus(bound, spared);
        }
        if (!surplus) return;
        // Closed takes the station off the list, so each round has one fewer open and the loop
        // ends.
        surplus->CloseLocalDB();
    }
}

void StationConnections::Unlist(Entry& entry)
{
    if (!entry.open) return;
    m_recency.erase(entry.recency);
    entry.open = false;
}

// Station objects make it when they are made (and the station database map
// before its own), so that it is destroyed only after them.
StationConnections& TheStationConnections()
{
    static StationConnections connections;
    return connections;
}
