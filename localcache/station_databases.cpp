#include "localcache/station_databases.h"

#include <map>
#include <utility>
#include <vector>

#include "core/domain_types.h"
#include "core/host_rtu_list.h"
#include "core/station_keys.h"
#include "host/mutex.h"
#include "localcache/save_his_data.h"

namespace {

// RTU types whose stations get their local database at start-up; sluice
// stations (7) enter when their first batch is dispatched.
bool HasDatabaseAtStartUp(int rtuType)
{
    return rtuType == kRtuReservoir || rtuType == kRtuRiver || rtuType == kRtuPumpingStation;
}

Mutex g_databasesMutex;
std::map<std::string, std::shared_ptr<CSaveHisData>> g_databases GUARDED_BY(g_databasesMutex);

}  // namespace

std::shared_ptr<CSaveHisData> FindStationDatabase(const std::string& key)
{
    LockGuard lock(g_databasesMutex);
    const auto entry = g_databases.find(key);
    return entry == g_databases.end() ? nullptr : entry->second;
}

void AddStationDatabase(const std::string& key, std::shared_ptr<CSaveHisData> database)
{
    LockGuard lock(g_databasesMutex);
    g_databases[key] = std::move(database);
}

void VisitStationDatabases(const std::function<bool(const std::string& key, CSaveHisData&)>& visit)
{
    std::vector<std::pair<std::string, std::shared_ptr<CSaveHisData>>> snapshot;
    {
        LockGuard lock(g_databasesMutex);
        snapshot.assign(g_databases.begin(), g_databases.end());
    }
    for (const auto& [key, database] : snapshot) {
        if (!visit(key, *database)) return;
    }
}

size_t StationDatabaseCount()
{
    LockGuard lock(g_databasesMutex);
    return g_databases.size();
}

void BuildStationDatabaseMap()
{
    const HostRtuList rtus;
    for (const CRTUDef* rtu : rtus.Rtus()) {
        if (!HasDatabaseAtStartUp(rtu->m_type)) continue;
        const std::string key = WrittenStationKeyOfRtu(rtu->m_id);
        auto database = std::make_shared<CSaveHisData>();
        database->SetStationCode(key);
        AddStationDatabase(key, std::move(database));
    }
}

void ReleaseRegistry()
{
    std::map<std::string, std::shared_ptr<CSaveHisData>> released;
    {
        LockGuard lock(g_databasesMutex);
        released.swap(g_databases);
    }
    // The station databases go first (closing their connections), then the
    // codes they were keyed by.
    released.clear();
    ReleaseStationCodes();
}
