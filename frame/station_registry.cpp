/*
 * Keeps two process-wide maps, RTU id to station code and station key to local database, and
 * registers the plug-in's types with the host. LoadStationCodeMap must run before
 * BuildStationDatabaseMap, which derives its keys from the loaded codes. The code map has no lock
 * and relies on that start-up order, while g_databasesMutex guards the database map, whose entries
 * are shared pointers that can outlive their place in it.
 */
#include "frame/station_registry.h"

#include <mutex>
#include <utility>
#include <vector>

#include "frame/decimal_text.h"
#include "host/huxbase.h"
#include "localcache/save_his_data.h"
#include "mapping/mapping_store.h"

namespace {

struct RtuTypeRow {
    int id;
    const char* name;
};

// In the order in which they are stored.
const RtuTypeRow kRtuTypes[] = {
    {2, "水库站"},
    {5, "河道水情"},
    {6, "泵站"},
    {7, "堰闸"},
};

const RtuTypeRow kDataTypes[] = {
    {202, "泵站上游水位"},
    {203, "泵站下游水位"},
    {204, "堰闸上游水位"},
    {205, "堰闸下游水位"},
};

// Present in the host when the plug-in's types were registered before.
constexpr int kRtuTypeProbe = 7;
constexpr int kDataTypeProbe = 204;

constexpr const char* kDataTypeUnit = "m";
constexpr int kDataTypeAttribute = 2;
constexpr const char* kDataTypeGroup = "水位";

constexpr const char* kRtuListClause = "ORDER BY ID ASC";

// RTU types whose stations get their local database at start-up; sluice
// stations (7) enter when their first batch is dispatched.
bool HasDatabaseAtStartUp(int rtuType) { return rtuType == 2 || rtuType == 5 || rtuType == 6; }

// Filled at start-up before any worker runs, read-only afterwards.
std::map<int, std::string> g_stationCodes;

std::mutex g_databasesMutex;
std::map<std::string, std::shared_ptr<CSaveHisData>> g_databases;

void RegisterRtuTypes()
{
    CRTUType record;
    for (const RtuTypeRow& row : kRtuTypes) {
        record.m_id = row.id;
        record.m_name = row.name;
        SaveDBObj(kOpInsert, kKindRTUType, record);
    }
}

void RegisterDataTypes()
{
    // Unit, attribute and group are set once and carried through each insert; only id and name
    // change per row.
    CDataType record;
    record.m_unit = kDataTypeUnit;
    record.m_attribute = kDataTypeAttribute;
    record.m_groupName = kDataTypeGroup;
    for (const RtuTypeRow& row : kDataTypes) {
        record.m_id = row.id;
        record.m_name = row.name;
        SaveDBObj(kOpInsert, kKindDataType, record);
    }
}

}  // namespace

void RegisterTypes()
{
    // One id stands for the whole table: a host that already knows type 7 gets none of the four
    // rows, even if another is absent.
    if (!GetRTUType(kRtuTypeProbe)) RegisterRtuTypes();
    if (!GetDataType(kDataTypeProbe)) RegisterDataTypes();
}

void LoadStationCodeMap()
{
    g_stationCodes.clear();
    CObArray records;
    if (LoadAllMappings(records)) {
        for (const auto& object : records) {
            if (const auto* row = dynamic_cast<const CHUXTOSLID*>(object.get())) {
                // A later row for the same RTU overwrites the earlier one.
                g_stationCodes[row->m_rtuId] = row->m_stationCode;
            }
        }
    }
    DestroyObA(records);
}

const std::map<int, std::string>& StationCodeMap() { return g_stationCodes; }

std::string StationKeyOfRtu(int rtuId)
{
    const auto entry = g_stationCodes.find(rtuId);
    if (entry != g_stationCodes.end()) return entry->second;
    return std::to_string(rtuId);
}

int RtuIdOfStationKey(const std::string& key)
{
    // Scans in ascending RTU id, so a code shared by RTUs 3 and 8 resolves to 3.
    for (const auto& [rtuId, code] : g_stationCodes) {
        if (code == key) return rtuId;
    }
    // Undoes the decimal fallback of StationKeyOfRtu: an unmapped "12" gives 12.
    return DecimalTextValue(key);
}

std::string WrittenStationKeyOfRtu(int rtuId)
{
    std::string key = StationKeyOfRtu(rtuId);
    if (key.empty()) key = std::to_string(rtuId);
    return key;
}

std::shared_ptr<CSaveHisData> FindStationDatabase(const std::string& key)
{
    std::lock_guard lock(g_databasesMutex);
    const auto entry = g_databases.find(key);
    // The caller shares ownership, so the database stays alive for it even if the entry is
    // replaced or released meanwhile.
    return entry == g_databases.end() ? nullptr : entry->second;
}

void AddStationDatabase(const std::string& key, std::shared_ptr<CSaveHisData> database)
{
    std::lock_guard lock(g_databasesMutex);
    g_databases[key] = std::move(database);
}

void VisitStationDatabases(const std::function<bool(const std::string& key, CSaveHisData&)>& visit)
{
    // The visitor runs without the mutex, which is not recursive, so it may itself find or add
    // databases; the copied pointers keep each one alive meanwhile.
    std::vector<std::pair<std::string, std::shared_ptr<CSaveHisData>>> snapshot;
    {
        std::lock_guard lock(g_databasesMutex);
        snapshot.assign(g_databases.begin(), g_databases.end());
    }
    for (const auto& [key, database] : snapshot) {
        if (!visit(key, *database)) return;
    }
}

size_t StationDatabaseCount()
{
    std::lock_guard lock(g_databasesMutex);
    return g_databases.size();
}

void BuildStationDatabaseMap()
{
    CObArray rtus;
    OutDBObj(kKindRTUDef, kRtuListClause, rtus);
    for (const auto& object : rtus) {
        const auto* rtu = dynamic_cast<const CRTUDef*>(object.get());
        if (!rtu || !HasDatabaseAtStartUp(rtu->m_type)) continue;
        const std::string key = WrittenStationKeyOfRtu(rtu->m_id);
        auto database = std::make_shared<CSaveHisData>();
        database->SetStationCode(key);
        // RTUs mapped to the same code share a key, so the later one's database replaces the
        // earlier one's.
        AddStationDatabase(key, std::move(database));
    }
    DestroyObA(rtus);
}

void ReleaseRegistry()
{
    // Swapped out under the lock so that the destructors run after it is released; a pointer still
    // held elsewhere delays its database's destruction.
    std::map<std::string, std::shared_ptr<CSaveHisData>> released;
    {
        std::lock_guard lock(g_databasesMutex);
        released.swap(g_databases);
    }
    // The station databases go first (closing their connections), then the
    // codes they were keyed by.
    released.clear();
    g_stationCodes.clear();
}
