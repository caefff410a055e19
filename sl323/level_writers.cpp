#include <memory>

#include "core/settings.h"
#include "host/huxbase.h"
#include "core/domain_types.h"
#include "sl323/ext_db.h"
#include "core/sql_text.h"
#include "odbc/literal.h"
#include "sl323/writers.h"

namespace {

constexpr StatementForm kReservoirInsertWithFlag{
    "INSERT INTO %s.ST_RSVR_R (STCD,TM,RZ,RWPTN,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d,%d)",
    "INSERT INTO ST_RSVR_R (STCD,TM,RZ,RWPTN,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d,%d)",
};
constexpr StatementForm kReservoirInsert{
    "INSERT INTO %s.ST_RSVR_R (STCD,TM,RZ,RWPTN) VALUES ('%s',{ts '%s'},%4.3f,%d)",
    "INSERT INTO ST_RSVR_R (STCD,TM,RZ,RWPTN) VALUES ('%s',{ts '%s'},%4.3f,%d)",
};
constexpr StatementForm kReservoirUpdateWithFlag{
    "UPDATE %s.ST_RSVR_R SET RZ=%g, RWPTN=%d, FLAG=%d WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_RSVR_R SET RZ=%g, RWPTN=%d, FLAG=%d WHERE STCD='%s' AND TM={ts '%s'}",
};
constexpr StatementForm kReservoirUpdate{
    "UPDATE %s.ST_RSVR_R SET RZ=%g, RWPTN=%d WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_RSVR_R SET RZ=%g, RWPTN=%d WHERE STCD='%s' AND TM={ts '%s'}",
};

constexpr StatementForm kRiverInsertWithFlag{
    "INSERT INTO %s.ST_RIVER_R (STCD,TM,Z,WPTN,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d,%d)",
    "INSERT INTO ST_RIVER_R (STCD,TM,Z,WPTN,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d,%d)",
};
constexpr StatementForm kRiverInsert{
    "INSERT INTO %s.ST_RIVER_R (STCD,TM,Z,WPTN) VALUES ('%s',{ts '%s'},%4.3f,%d)",
    "INSERT INTO ST_RIVER_R (STCD,TM,Z,WPTN) VALUES ('%s',{ts '%s'},%4.3f,%d)",
};
constexpr StatementForm kRiverUpdateWithFlag{
    "UPDATE %s.ST_RIVER_R SET Z=%g, WPTN=%d, FLAG=%d WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_RIVER_R SET Z=%g, WPTN=%d, FLAG=%d WHERE STCD='%s' AND TM={ts '%s'}",
};
constexpr StatementForm kRiverUpdate{
    "UPDATE %s.ST_RIVER_R SET Z=%g, WPTN=%d WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_RIVER_R SET Z=%g, WPTN=%d WHERE STCD='%s' AND TM={ts '%s'}",
};

// The forms of one level table.
struct LevelTable {
    const char* name;
    const StatementForm& insertWithFlag;
    const StatementForm& insert;
    const StatementForm& updateWithFlag;
    const StatementForm& update;
};

constexpr LevelTable kReservoirTable{table::kReservoir, kReservoirInsertWithFlag, kReservoirInsert,
                                     kReservoirUpdateWithFlag, kReservoirUpdate};
constexpr LevelTable kRiverTable{table::kRiver, kRiverInsertWithFlag, kRiverInsert, kRiverUpdateWithFlag,
                                 kRiverUpdate};

int TrendSincePreviousReading(const HuxSample& sample)
{
    const std::unique_ptr<CSensorData> previous = GetSensorDataByTime(sample.sensorId, sample.time, 0);
    return previous ? WaterTrendOf(sample.value, previous->m_value) : kTrendSteady;
}

void UpdateLevel(const LevelTable& table, const HuxSample& sample, const std::string& stationKey, int flag,
                 int trend)
{
    const SettingsValues settings = CurrentSettings();
    const std::string key = odbc::SqlLiteralBody(stationKey);
    const std::string time = TimeText(sample.time);
    const double level = sample.value;
    if (HasFlagColumn(settings.databaseType()))
        ExecExtDBSQL(FormatForOwner(settings.preName, table.updateWithFlag, level, trend, flag, key.c_str(),
                                    time.c_str()));
    else
        ExecExtDBSQL(FormatForOwner(settings.preName, table.update, level, trend, key.c_str(), time.c_str()));
}

void InsertLevel(const LevelTable& table, const HuxSample& sample, const std::string& stationKey, int flag,
                 int trend)
{
    const SettingsValues settings = CurrentSettings();
    const std::string key = odbc::SqlLiteralBody(stationKey);
    const std::string time = TimeText(sample.time);
    const double level = sample.value;
    if (HasFlagColumn(settings.databaseType()))
        ExecExtDBSQL(FormatForOwner(settings.preName, table.insertWithFlag, key.c_str(), time.c_str(), level, trend,
                                    flag));
    else
        ExecExtDBSQL(FormatForOwner(settings.preName, table.insert, key.c_str(), time.c_str(), level, trend));
}

void UpdateReservoirLevel(const HuxSample& sample, const std::string& stationKey, int flag, int trend)
{
    UpdateLevel(kReservoirTable, sample, stationKey, flag, trend);
}

void UpdateRiverLevel(const HuxSample& sample, const std::string& stationKey, int flag, int trend)
{
    UpdateLevel(kRiverTable, sample, stationKey, flag, trend);
}

}  // namespace

void WriteWaterLevel(const HuxSample& sample, const std::string& stationKey, int rtuType)
{
    const int flag = sample.flagWord == 1 ? 1 : 0;
    const int trend = TrendSincePreviousReading(sample);
    const bool reservoir = rtuType == kRtuReservoir;
    const LevelTable& table = reservoir ? kReservoirTable : kRiverTable;
    if (!ExtDBRecordExists(stationKey, sample.time, table.name))
        InsertLevel(table, sample, stationKey, flag, trend);
    else if (reservoir)
        UpdateReservoirLevel(sample, stationKey, flag, trend);
    else
        UpdateRiverLevel(sample, stationKey, flag, trend);
}
