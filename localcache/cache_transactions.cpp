/*
 * Groups cache statements into one transaction per station: Join leases a station's connection and
 * enters it in the transaction, and Commit ends them all together, logs the stations that failed
 * and empties the scope. A station must be joined again after a Commit to be covered by the next
 * one.
 */
#include "localcache/cache_transactions.h"

#include <vector>

#include "core/sql_text.h"
#include "host/huxbase.h"
#include "localcache/cache_failures.h"
#include "localcache/station_connections.h"

namespace {

constexpr const char* kNoDiagnostics = "the driver gave no diagnostics";

}  // namespace

CacheTransactions::CacheTransactions() = default;

CacheTransactions::~CacheTransactions()
{
    Commit();
}

// The member functions take the Access lock again (it is re-entrant): the
// analysis does not follow a lock held by a member.
void CacheTransactions::Join(const std::shared_ptr<CSaveHisData>& station)
{
    if (m_joined.count(station.get())) return;
    const odbc::AccessLock access;
    CSaveHisData::ConnectionLease lease = station->LeaseConnection();
    TheStationConnections().Join(lease);
    // The entry shares ownership of the station, so the raw pointer used as key stays valid while
    // the entry exists.
    m_joined.emplace(station.get(), Joined{station, std::move(lease)});
}

std::set<const CSaveHisData*> CacheTransactions::Commit()
{
    std::set<const CSaveHisData*> failed;
    const odbc::AccessLock access;
    std::vector<const CSaveHisData::ConnectionLease*> leases;
    for (const auto& [key, joined] : m_joined) leases.push_back(&joined.lease);
    const std::vector<StoreResult> results = TheStationConnections().CommitJoined(leases);
    size_t i = 0;
    // Results are matched by position, so this loop must walk the map in the same order as the one
    // that gathered the leases, with no Join or erase between them.
    for (auto& [key, joined] : m_joined) {
        const StoreResult& committed = results[i++];
        if (committed.answered()) continue;
        failed.insert(joined.station.get());
        const std::string why =
            committed.status().records().empty() ? kNoDiagnostics : committed.status().DescribeRecords();
        WriteErrorInfo(FormatSql(kCacheCommitFailedLog, joined.station->DatabaseFilePath().c_str(),
                                 joined.station->StationCode().c_str(), why.c_str()));
        NoteFailedStationCacheStatement(*joined.station, committed.status());
    }
    m_joined.clear();
    return failed;
}
