// Real-time RTU and sensor definitions, held in memory for the getters and
// mirrored into the object store, where the RTU list is read from.
#include "huxhost/lib/realtime_tables.h"

#include <map>
#include <string>

#include "base/mutex.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "odbc/literal.h"

namespace {

// Both statements are beginnings only: StoreSensor appends the id to the first, and the values and
// closing parenthesis to the second.
constexpr const char* kDeleteSensorDef = "DELETE FROM SENSORDEF WHERE ID=";
constexpr const char* kInsertSensorDef = "INSERT INTO SENSORDEF (ID,RTUID,DATATYPE,NAME) VALUES (";

// One mutex guards both maps: the getters take it shared, while the define, remove and forget
// functions take it exclusively.
struct Tables {
    SharedMutex mutex;
    std::map<int, CRTUDef> rtus GUARDED_BY(mutex);
    std::map<int, CSensorDef> sensors GUARDED_BY(mutex);
};

Tables& TheTables()
{
    static Tables tables;
    return tables;
}

// The delete comes first so that defining an id again replaces its stored row instead of adding
// another beside it.
void StoreRtu(const CRTUDef& rtu)
{
    SaveDBObj(kOpDelete, kKindRTUDef, rtu);
    SaveDBObj(kOpInsert, kKindRTUDef, rtu);
}

// Ids and data type are integers and go in bare, but the name is free text and must pass through
// SqlLiteral. Sensor 7 of RTU 3 with data type 2 gives VALUES (7,3,2,<quoted name>).
void StoreSensor(const CSensorDef& sensor)
{
    const std::string id = std::to_string(sensor.m_id);
    ExecSQLStr(kDeleteSensorDef + id);
    ExecSQLStr(kInsertSensorDef + id + "," + std::to_string(sensor.m_rtuId) + "," + std::to_string(sensor.m_dataType) +
               "," + odbc::SqlLiteral(sensor.m_name) + ")");
}

}  // namespace

std::unique_ptr<CRTUDefRT> CRTUDefRT::GetRTUDefRT(int rtuId)
{
    Tables& tables = TheTables();
    SharedLockGuard lock(tables.mutex);
    const auto it = tables.rtus.find(rtuId);
    if (it == tables.rtus.end()) return nullptr;
    auto copy = std::make_unique<CRTUDefRT>();
    // Assigns only the base part of the new object. The caller owns this copy, so a later
    // redefinition or removal does not touch it.
    static_cast<CRTUDef&>(*copy) = it->second;
    return copy;
}

std::unique_ptr<CSensorDefRT> CSensorDefRT::GetSensorDefRTByID(int sensorId)
{
    Tables& tables = TheTables();
    SharedLockGuard lock(tables.mutex);
    const auto it = tables.sensors.find(sensorId);
    if (it == tables.sensors.end()) return nullptr;
    auto copy = std::make_unique<CSensorDefRT>();
    static_cast<CSensorDef&>(*copy) = it->second;
    return copy;
}

void HostDefineRTU(int id, const std::string& name, int type)
{
    CRTUDef rtu;
    rtu.m_id = id;
    rtu.m_name = name;
    rtu.m_type = type;
    {
        // The inner block ends the lock before StoreRtu runs, so readers of the table never wait
        // for the database.
        Tables& tables = TheTables();
        LockGuard lock(tables.mutex);
        tables.rtus.insert_or_assign(id, rtu);
    }
    StoreRtu(rtu);
}

void HostDefineSensor(int id, int rtuId, int dataType, const std::string& name)
{
    CSensorDef sensor;
    sensor.m_id = id;
    sensor.m_rtuId = rtuId;
    sensor.m_dataType = dataType;
    sensor.m_name = name;
    {
        Tables& tables = TheTables();
        LockGuard lock(tables.mutex);
        tables.sensors.insert_or_assign(id, sensor);
    }
    StoreSensor(sensor);
}

// Removes the RTU alone; sensors that name it stay in their table. An id that is not in memory
// still has its delete sent to the store.
void HostRemoveRTU(int id)
{
    {
        Tables& tables = TheTables();
        LockGuard lock(tables.mutex);
        tables.rtus.erase(id);
    }
    CRTUDef rtu;
    rtu.m_id = id;
    SaveDBObj(kOpDelete, kKindRTUDef, rtu);
}

namespace huxhost {

void ForgetRealtimeTables()
{
    Tables& tables = TheTables();
    LockGuard lock(tables.mutex);
    tables.rtus.clear();
    tables.sensors.clear();
}

}  // namespace huxhost
