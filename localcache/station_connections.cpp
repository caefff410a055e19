/*
 * Keeps one entry per station object, with its connection, its count of leases and its place in a
 * list ordered by use. LeaseFor raises the count; a station that must connect calls MakeRoomFor,
 * connects, then calls Opened, which lists the entry; EndLease lowers the count and closes what is
 * no longer wanted. Closing goes through CloseEntry, which keeps the list, the map and the
 * transaction marks in step. For grouped writes, Join marks a station, BeginWhenJoined starts its
 * transaction and CommitJoined ends those of several stations together.
 */
#include "localcache/station_connections.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <utility>
#include <vector>

#include "core/host_connection.h"
#include "core/lost_connection.h"
#include "core/settings.h"

namespace {

// Of the process's limit of open files, what is kept for everything but
// the station connections: a quarter, and at least this many.
constexpr size_t kReserveDivisor = 4;
constexpr size_t kLeastReserve = 32;

// A soft limit of 100 gives a reserve of max(32, 25) = 32 and (100 - 32) / 3 = 22 connections.
// With a limit of 20 the reserve exceeds the files; the comparison keeps the unsigned subtraction
// from wrapping, and the result is raised to 1.
std::optional<size_t> BoundOfOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    const size_t files = static_cast<size_t>(limit.rlim_cur);
    const size_t reserve = std::max(kLeastReserve, files / kReserveDivisor);
    return std::max<size_t>(1, files > reserve ? (files - reserve) / kFilesPerStationConnection : 0);
}

}  // namespace

size_t StationConnectionBound()
{
    const std::optional<size_t> setting = StationConnectionsSetting();
    const std::optional<size_t> limit = BoundOfOpenFileLimit();
    if (!limit) return setting.value_or(kDefaultStationConnections);
    // The setting can lower the bound but not raise it: with a file limit that allows 256, a
    // setting of 10 gives 10 and one of 500 gives 256.
    return setting ? std::min(*setting, *limit) : *limit;
}

StationConnections::Entry::Entry(const CSaveHisData* owner) : station(owner), connection(kHostHandles) {}

StationConnections::Lease::Lease(StationConnections& pool, const CSaveHisData& station, Entry& entry,
                                 bool closeWhenIdle)
    : m_pool(&pool), m_station(&station), m_entry(&entry), m_closeWhenIdle(closeWhenIdle)
{}

StationConnections::Lease::~Lease()
{
    End();
}

// The source is left without an entry, so its destructor ends nothing and the lease is counted
// down once.
StationConnections::Lease::Lease(Lease&& other) noexcept
    : m_pool(std::exchange(other.m_pool, nullptr)),
      m_station(std::exchange(other.m_station, nullptr)),
      m_entry(std::exchange(other.m_entry, nullptr)),
      m_closeWhenIdle(other.m_closeWhenIdle)
{}

StationConnections::Lease& StationConnections::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        // The lease held so far is given back first; otherwise its count would never fall and its
        // connection could not be evicted.
        End();
        m_pool = std::exchange(other.m_pool, nullptr);
        m_station = std::exchange(other.m_station, nullptr);
        m_entry = std::exchange(other.m_entry, nullptr);
        m_closeWhenIdle = other.m_closeWhenIdle;
    }
    return *this;
}

odbc::Connection& StationConnections::Lease::connection() const
{
    return m_entry->connection;
}

void StationConnections::Lease::End()
{
    if (!m_entry) return;
    m_pool->EndLease(m_station, m_entry, m_closeWhenIdle);
    m_entry = nullptr;
    m_station = nullptr;
    m_pool = nullptr;
}

StationConnections::Lease StationConnections::LeaseFor(const CSaveHisData& station, Lease::Use use)
{
    const odbc::AccessLock access;
    LockGuard guard(m_lock);
    // Entries live on the heap, so the raw pointers in leases and in the recency list survive a
    // rehash of the map.
    std::unique_ptr<Entry>& slot = m_entries[&station];
    if (!slot) slot = std::make_unique<Entry>(&station);
    Entry& entry = *slot;
    // Decided before anything connects. When a visit finds the connection closed, leases nested
    // inside it end while the count is still above zero, so the visit's own end does the closing.
    const bool closeWhenIdle = use == Lease::Use::visit && !entry.connection.connected();
    ++entry.leases;
    // A splice moves the node without invalidating entry.recency. An unlisted entry has no valid
    // iterator to move.
    if (entry.listed) m_recency.splice(m_recency.begin(), m_recency, entry.recency);
    return Lease(*this, station, entry, closeWhenIdle);
}

void StationConnections::EndLease(const CSaveHisData* station, const Entry* entry, bool closeWhenIdle)
{
    const odbc::AccessLock access;
    LockGuard guard(m_lock);
    const auto found = m_entries.find(station);
    // The entry pointer is only compared, not followed, since it may point to an entry that is
    // already gone.
    if (found == m_entries.end() || found->second.get() != entry || found->second->leases == 0) return;
    const bool idle = --found->second->leases == 0;
    if (idle && (closeWhenIdle || !found->second->connection.connected())) CloseEntry(found);
    CloseSurplus(m_bound, nullptr);
}

void StationConnections::MakeRoomFor(const Lease& lease)
{
    const size_t bound = StationConnectionBound();
    LockGuard guard(m_lock);
    m_bound = bound;
    // One place is left for the coming connection: with a bound of 256 and 256 idle ones open, one
    // is closed. The bound is at least 1, so the subtraction cannot wrap.
    CloseSurplus(bound - 1, lease.m_entry);
}

void StationConnections::Opened(const Lease& lease)
{
    LockGuard guard(m_lock);
    Entry& entry = *lease.m_entry;
    if (!entry.listed) {
        m_recency.push_front(&entry);
        entry.recency = m_recency.begin();
        entry.listed = true;
    }
    m_peak = std::max(m_peak, m_recency.size());
}

void StationConnections::Close(const Lease& lease)
{
    LockGuard guard(m_lock);
    const auto found = m_entries.find(lease.m_station);
    if (found != m_entries.end()) CloseEntry(found);
}

void StationConnections::Close(const CSaveHisData& station)
{
    const odbc::AccessLock access;
    LockGuard guard(m_lock);
    const auto found = m_entries.find(&station);
    if (found != m_entries.end()) CloseEntry(found);
}

void StationConnections::Forget(const CSaveHisData& station)
{
    const odbc::AccessLock access;
    LockGuard guard(m_lock);
    const auto found = m_entries.find(&station);
    if (found == m_entries.end()) return;
    CloseEntry(found);
    // Erased by key, not through the iterator: CloseEntry has already removed an unleased entry,
    // which leaves the iterator invalid, while a leased one is still in the map.
    m_entries.erase(&station);
}

void StationConnections::Join(const Lease& lease)
{
    LockGuard guard(m_lock);
    lease.m_entry->joined = true;
    lease.m_entry->transactionLost = false;
}

void StationConnections::BeginWhenJoined(const Lease& lease)
{
    bool joined = false;
    {
        LockGuard guard(m_lock);
        // Copied out so that the transaction begins without the pool's lock; the caller's Access
        // lock guards the connection.
        joined = lease.m_entry->joined;
    }
    odbc::Connection& connection = lease.connection();
    if (joined && connection.connected() && !connection.inTransaction()) connection.BeginTransaction();
}

namespace {

// The commits of several connections at once. Run while the caller holds
// the Access lock for all of them; each thread ends the transaction of the
// connections given to it only.
std::vector<odbc::Status> CommitSideBySide(const std::vector<odbc::Connection*>& connections) NO_THREAD_SAFETY_ANALYSIS
{
    std::vector<odbc::Status> ended(connections.size());
    std::atomic<size_t> next{0};
    const auto commit = [&] {
        // The shared counter hands each index to one thread, so no two threads touch the same
        // connection or result slot.
        for (size_t i = next++; i < connections.size(); i = next++) ended[i] = connections[i]->EndTransaction(true);
    };
    std::vector<std::jthread> helpers;
    // Starts at 1 because the calling thread commits too: 20 connections get 7 helpers, 3 get 2,
    // and one or none gets no helper.
    for (size_t i = 1; i < std::min(kParallelCommits, connections.size()); ++i) helpers.emplace_back(commit);
    commit();
    // Destroying the jthreads joins them, so every result is written before the vector is
    // returned.
    helpers.clear();
    return ended;
}

}  // namespace

std::vector<StoreResult> StationConnections::CommitJoined(const std::vector<const Lease*>& leases)
{
    std::vector<bool> lost(leases.size());
    {
        LockGuard guard(m_lock);
        for (size_t i = 0; i < leases.size(); ++i) {
            lost[i] = leases[i]->m_entry->transactionLost;
            // Cleared before the commits, so that closing a connection whose commit failed does
            // not mark its transaction as lost for a later join.
            leases[i]->m_entry->joined = false;
            leases[i]->m_entry->transactionLost = false;
        }
    }
    std::vector<odbc::Connection*> open;
    std::vector<size_t> openLease;
    for (size_t i = 0; i < leases.size(); ++i) {
        if (!leases[i]->connection().inTransaction()) continue;
        open.push_back(&leases[i]->connection());
        // Maps back to the caller's order: if the second of three leases has no transaction,
        // openLease holds 0 and 2.
        openLease.push_back(i);
    }
    const std::vector<odbc::Status> ended = CommitSideBySide(open);
    std::vector<StoreResult> committed(leases.size());
    for (size_t k = 0; k < open.size(); ++k) {
        if (ended[k].notError()) continue;
        Close(*leases[openLease[k]]);
        committed[openLease[k]] = StoreResult::Failed(ended[k]);
    }
    for (size_t i = 0; i < leases.size(); ++i) {
        // Covers a station that lost its transaction, reconnected and committed a second one: the
        // earlier statements are still gone. A failed commit keeps its own status.
        if (lost[i] && committed[i].answered()) committed[i] = LostTransaction();
    }
    return committed;
}

SQLHDBC StationConnections::HandleOf(const CSaveHisData& station)
{
    const odbc::AccessLock access;
    LockGuard guard(m_lock);
    const auto found = m_entries.find(&station);
    return found == m_entries.end() ? nullptr : found->second->connection.handle();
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
    m_peak = m_recency.size();
}

void StationConnections::CloseSurplus(size_t bound, const Entry* spared)
{
    // Chosen first, closed after: a close takes its entry off the list.
    std::vector<Entry*> surplus;
    size_t open = m_recency.size();
    // Goes from the least recently leased end. With four open, a bound of 2 and the oldest leased,
    // the second and third oldest are chosen; if all are leased, none is.
    for (auto it = m_recency.rbegin(); it != m_recency.rend() && open > bound; ++it) {
        if (*it == spared || (*it)->leases > 0) continue;
        surplus.push_back(*it);
        --open;
    }
    for (Entry* entry : surplus) CloseEntry(m_entries.find(entry->station));
}

void StationConnections::CloseEntry(Entries::iterator entry)
{
    // Asked before the close, while the connection can still tell that a transaction is open.
    if (entry->second->joined && entry->second->connection.inTransaction()) entry->second->transactionLost = true;
    if (entry->second->connection.connected()) entry->second->connection.Close();
    Unlist(*entry->second);
    // A leased entry must stay, since leases point to it. Otherwise the iterator is invalid once
    // this returns.
    if (entry->second->leases == 0) m_entries.erase(entry);
}

void StationConnections::Unlist(Entry& entry)
{
    if (!entry.listed) return;
    m_recency.erase(entry.recency);
    entry.listed = false;
}

// Station objects make it when they are made (and the station database map
// before its own), so that it is destroyed only after them.
StationConnections& TheStationConnections()
{
    static StationConnections connections;
    return connections;
}
