#include "localcache/station_databases.h"

#include <map>
#include <utility>
#include <vector>

#include "base/mutex.h"
#include "base/thread_annotations.h"
#include "core/domain_types.h"
#include "core/host_rtu_list.h"
#include "core/station_keys.h"
#include "localcache/save_his_data.h"
#include "localcache/station_connections.h"

namespace {

// RTU types whose stations get their local database at start-up; sluice
// stations (7) enter when their first batch is dispatched.
bool HasDatabaseAtStartUp(int rtuType)
{
    return rtuType == kRtuReservoir || rtuType == kRtuRiver || rtuType == kRtuPumpingStation;
}

using DatabaseMap = std::map<std::string, std::shared_ptr<CSaveHisData>>;

struct Databases {
    Mutex lock;
    DatabaseMap map GUARDED_BY(lock);
};

// Made after the station connections, so that the objects it may still
// hold at exit go before those.
Databases& TheDatabases()
{
    TheStationConnections();
    static Databases databases;
    return databases;
}

}  // namespace

std::shared_ptr<CSaveHisData> FindStationDatabase(const std::string& key)
{
    Databases& databases = TheDatabases();
    LockGuard guard(databases.lock);
    const auto entry = databases.map.find(key);
    return entry == databases.map.end() ? nullptr : entry->second;
}

void AddStationDatabase(const std::string& key, std::shared_ptr<CSaveHisData> database)
{
    Databases& databases = TheDatabases();
    LockGuard guard(databases.lock);
    databases.map[key] = std::move(database);
}

void VisitStationDatabases(const std::function<bool(const std::string& key, CSaveHisData&)>& visit)
{
    std::vector<std::pair<std::string, std::shared_ptr<CSaveHisData>>> snapshot;
    {
        Databases& databases = TheDatabases();
        LockGuard guard(databases.lock);
        snapshot.assign(databases.map.begin(), databases.map.end());
    }
    for (const auto& [key, database] : snapshot) {
        if (!visit(key, *database)) return;
    }
}

size_t StationDatabaseCount()
{
    Databases& databases = TheDatabases();
    LockGuard guard(databases.lock);
    return databases.map.size();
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
    DatabaseMap released;
    {
        Databases& databases = TheDatabases();
        LockGuard guard(databases.lock);
        released.swap(databases.map);
    }
    // The station databases go first (closing their connections), then the
    // codes they were keyed by.
    released.clear();
    ReleaseStationCodes();
}
