/*
 * Turns a rainfall reading into the amount since the previous one and stores it with its interval,
 * as an update or an insert. The previous reading comes from GetSensorDataByTime, not from the
 * external table.
 */
#include <memory>

#include "core/domain_types.h"
#include "core/settings.h"
#include "host/huxbase.h"
#include "sl323/ext_db.h"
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
    // The row then keeps its defaults, no rain and kNoInterval.
    if (!previous) return row;
    row.drp = sample.value - previous->m_value;
    // A reading below the previous one, say 3.0 after 120.5, would give -117.5; it counts as no
    // rain.
    if (row.drp < 0.0f) row.drp = 0.0f;
    // Types with hourly rows take the five-minute interval whatever the gap, as the hourly sum
    // selects its rows by INTV.
    row.intv = HasHourlyRainfall(databaseType) ? kFiveMinuteInterval : RainIntervalText(sample.time - previous->m_time);
    return row;
}

void UpdateRainfall(const HuxSample& sample, const std::string& stationKey, float drp, const std::string& intv)
{
    ExecExtDBSQL(RainfallUpdateStatement(CurrentSettings(), stationKey, sample.time, drp, intv));
}

void InsertRainfall(const HuxSample& sample, const std::string& stationKey, float drp, const std::string& intv)
{
    ExecExtDBSQL(RainfallInsertStatement(CurrentSettings(), stationKey, sample.time, drp, intv));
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
