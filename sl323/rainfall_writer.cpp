#include <memory>

#include "core/domain_types.h"
#include "core/settings.h"
#include "host/huxbase.h"
#include "sl323/ext_db.h"
#include "core/sql_text.h"
#include "odbc/literal.h"
#include "sl323/writers.h"

namespace {

// One blank, five tabs and two blanks before VALUES.
constexpr StatementForm kRainfallInsert{
    "INSERT INTO %s.ST_PPTN_R (STCD,TM,DRP,INTV) \t\t\t\t\t  VALUES ('%s',{ts '%s'},%4.1f,'%s')",
    "INSERT INTO ST_PPTN_R (STCD,TM,DRP,INTV) \t\t\t\t\t  VALUES ('%s',{ts '%s'},%4.1f,'%s')",
};
constexpr StatementForm kRainfallUpdate{
    "UPDATE %s.ST_PPTN_R SET DRP=%g, INTV='%s' WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_PPTN_R SET DRP=%g, INTV='%s' WHERE STCD='%s' AND TM={ts '%s'}",
};
// With database type 2 the hourly row shares STCD and TM with the five-minute
// row at each full hour: the five-minute update must leave the hourly row be.
constexpr const char* kFiveMinuteRowCondition = " AND INTV=0.05";

constexpr const char* kFiveMinuteInterval = "0.05";
constexpr const char* kNoInterval = "0.00";
constexpr const char* kIntervalFormat = "%d.%02d";

struct RainfallRow {
    float drp = 0.0f;
    std::string intv = kNoInterval;
};

RainfallRow RowSincePreviousReading(const HuxSample& sample, DatabaseType databaseType)
{
    RainfallRow row;
    const std::unique_ptr<CSensorData> previous = GetSensorDataByTime(sample.sensorId, sample.time, 0);
    if (!previous) return row;
    row.drp = sample.value - previous->m_value;
    if (row.drp < 0.0f) row.drp = 0.0f;
    const CDateTimeSpan span = sample.time - previous->m_time;
    row.intv = HasHourlyRainfall(databaseType) ? kFiveMinuteInterval
                                                    : FormatSql(kIntervalFormat, span.GetHours(), span.GetMinutes());
    return row;
}

void UpdateRainfall(const HuxSample& sample, const std::string& stationKey, float drp, const std::string& intv)
{
    const SettingsValues settings = CurrentSettings();
    std::string text = FormatForOwner(settings.preName, kRainfallUpdate, static_cast<double>(drp), intv.c_str(),
                                      odbc::SqlLiteralBody(stationKey).c_str(), TimeText(sample.time).c_str());
    if (HasHourlyRainfall(settings.databaseType())) text += kFiveMinuteRowCondition;
    ExecExtDBSQL(text);
}

void InsertRainfall(const HuxSample& sample, const std::string& stationKey, float drp, const std::string& intv)
{
    ExecExtDBSQL(FormatForOwner(OwnerPrefix(), kRainfallInsert, odbc::SqlLiteralBody(stationKey).c_str(),
                                TimeText(sample.time).c_str(), static_cast<double>(drp), intv.c_str()));
}

}  // namespace

void WriteRainfall(const HuxSample& sample, const std::string& stationKey)
{
    const RainfallRow row = RowSincePreviousReading(sample, CurrentDatabaseType());
    if (ExtDBRecordExists(stationKey, sample.time, table::kRainfall))
        UpdateRainfall(sample, stationKey, row.drp, row.intv);
    else
        InsertRainfall(sample, stationKey, row.drp, row.intv);
}
