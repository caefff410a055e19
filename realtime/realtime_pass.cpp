/*
 * Sorts the outcomes of a pass's writes by when they become known. A sample whose external write
 * missed is owed at once, while one that succeeded waits in m_pending and a batch's cache result
 * waits in m_noted. Commit settles both lists, so a result has to be noted before the commit that
 * ends its transaction.
 */
#include "realtime/realtime_pass.h"

#include <algorithm>

#include "localcache/save_his_data.h"
#include "localcache/station_connections.h"
#include "realtime/owed_station_days.h"

// With 40 connections allowed the bound is 40, with 500 it is kPassStationBound, 256; a bound of 0
// would make CommitWhenDue commit on each call.
RealtimePass::RealtimePass(OwedStationDays* owed)
    : m_owed(owed), m_stationBound(std::max<size_t>(1, std::min(kPassStationBound, StationConnectionBound())))
{}

RealtimePass::~RealtimePass()
{
    Commit();
}

void RealtimePass::JoinCache(const std::shared_ptr<CSaveHisData>& station)
{
    m_caches.Join(station);
}

void RealtimePass::NoteExternalWrite(const std::string& stationKey, const CDateTime& time, const StoreResult& written)
{
    if (!m_owed) return;
    if (written.missed())
        m_owed->Owe(stationKey, time);
    else
        m_pending.emplace(stationKey, DayOf(time));
}

void RealtimePass::CommitWhenDue()
{
    if (m_external.Statements() >= kPassStatementBound || m_caches.Stations() >= m_stationBound) Commit();
}

void RealtimePass::NoteBatch(uint64_t sequence, const CSaveHisData* station, bool cached, bool externalMissed)
{
    m_noted.push_back({sequence, station, cached, externalMissed});
}

void RealtimePass::Commit()
{
    // m_uncached is not cleared here, so it gathers the misses of several commits in one pass.
    const std::set<const CSaveHisData*> failed = m_caches.Commit();
    for (const NotedBatch& noted : m_noted) {
        if (!noted.cached || failed.count(noted.station)) m_uncached[noted.sequence] = noted.externalMissed;
    }
    m_noted.clear();
    const StoreResult committed = m_external.Commit();
    if (!m_owed) return;
    if (committed.missed()) {
        for (const auto& [stationKey, day] : m_pending) m_owed->Owe(stationKey, CDateTime(day));
    }
    m_pending.clear();
    m_owed->Flush();
}

bool RealtimePass::OwedWritten() const
{
    return !m_owed || m_owed->Written();
}
