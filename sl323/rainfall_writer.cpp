/*
 * Writes the rain fallen since the previous reading, not the reading itself. The amount and its
 * interval are worked out from the host's sensor data first; a probe then decides between updating
 * the row and inserting it.
 */
#include <memory>

#include "core/domain_types.h"
#include "core/settings.h"
#include "host/huxbase.h"
#include "sl323/ext_db_exec.h"
#include "sl323/ext_db_probe.h"
#include "sl323/row_statements.h"
#include "sl323/writers.h"

namespace {

struct RainfallRow {
    float drp = 0.0f;
    std::string intv = kNoInterval;
};

RainfallRow RowSincePreviousReading(const HuxSample& sample, DatabaseType databaseType)
{
    RainfallRow row;
    const std::unique_ptr<CSensorData> previous = GetSensorDataByTime(sample.sensorId, sample.time, 0);
    // A first reading has no difference to give and keeps the defaults: amount 0 and kNoInterval.
    if (!previous) return row;
    // Readings are running totals: 12.5 after 10.0 gives 2.5.
    row.drp = sample.value - previous->m_value;
    // A total that went down, say 0.5 after 10.0, would give -9.5; it is written as 0.
    if (row.drp < 0.0f) row.drp = 0.0f;
    // With an hourly row in the same table the interval is fixed, whatever the real gap; otherwise
    // a gap of 1 hour 5 minutes becomes "1.05".
    row.intv = HasHourlyRainfall(databaseType) ? kFiveMinuteInterval : RainIntervalText(sample.time - previous->m_time);
    return row;
}

StoreResult UpdateRainfall(const HuxSample& sample, const std::string& stationKey, float drp, const std::string& intv)
{
    return ExecExtDBSQL(RainfallUpdateStatement(CurrentSettings(), stationKey, sample.time, drp, intv));
}

StoreResult InsertRainfall(const HuxSample& sample, const std::string& stationKey, float drp, const std::string& intv)
{
    return ExecExtDBSQL(RainfallInsertStatement(CurrentSettings(), stationKey, sample.time, drp, intv));
}

}  // namespace

StoreResult WriteRainfall(const HuxSample& sample, const std::string& stationKey)
{
    const RainfallRow row = RowSincePreviousReading(sample, CurrentDatabaseType());
    StoreResult result = ExtDBRecordExists(stationKey, sample.time, table::kRainfall);
    if (result.done()) return result.Then(UpdateRainfall(sample, stationKey, row.drp, row.intv));
    return result.Then(InsertRainfall(sample, stationKey, row.drp, row.intv));
}
