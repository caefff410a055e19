// The statements of a scope on the station caches as one transaction per
// station. The scope holds the global Access lock from its start to its end,
// so that no other thread's statement lands inside a station's transaction
// or closes its connection under it, and keeps every joined station's
// connection leased (never closed to make room). What it leaves uncommitted
// is committed at its end.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>

#include "core/store_result.h"
#include "localcache/save_his_data.h"
#include "odbc/access_lock.h"

class CacheTransactions {
public:
    CacheTransactions();
    ~CacheTransactions();
    CacheTransactions(const CacheTransactions&) = delete;
    CacheTransactions& operator=(const CacheTransactions&) = delete;

    // The station's statements from now on run in its transaction.
    void Join(const std::shared_ptr<CSaveHisData>& station);
    size_t Stations() const { return m_joined.size(); }
    // Commits every joined station's transaction. A station whose readings
    // did not all reach its cache is logged once per commit, and given back.
    std::set<const CSaveHisData*> Commit();

private:
    struct Joined {
        std::shared_ptr<CSaveHisData> station;
        CSaveHisData::ConnectionLease lease;
    };

    odbc::AccessLock m_access;
    std::map<const CSaveHisData*, Joined> m_joined;
};

inline constexpr const char* kCacheCommitFailedLog =
    "SL323: the station cache %s did not commit the readings of station %s (%s)";
