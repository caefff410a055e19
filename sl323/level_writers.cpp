/*
 * Writes a water level with its trend and flag into the reservoir or the river table. The trend
 * comes from the host's sensor data, the choice between UPDATE and INSERT from a probe of the
 * external table.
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

int TrendSincePreviousReading(const HuxSample& sample)
{
    // Without a previous reading there is nothing to compare, and the trend is steady.
    const std::unique_ptr<CSensorData> previous = GetSensorDataByTime(sample.sensorId, sample.time, 0);
    return previous ? WaterTrendOf(sample.value, previous->m_value) : kTrendSteady;
}

StoreResult UpdateLevel(const LevelTable& table, const HuxSample& sample, const std::string& stationKey, int flag,
                        int trend)
{
    return ExecExtDBSQL(
        LevelUpdateStatement(CurrentSettings(), table, stationKey, sample.time, sample.value, trend, flag));
}

StoreResult InsertLevel(const LevelTable& table, const HuxSample& sample, const std::string& stationKey, int flag,
                        int trend)
{
    return ExecExtDBSQL(
        LevelInsertStatement(CurrentSettings(), table, stationKey, sample.time, sample.value, trend, flag));
}

}  // namespace

StoreResult WriteWaterLevel(const HuxSample& sample, const std::string& stationKey, int rtuType)
{
    // Only a flag word of exactly 1 sets the flag; 0 and 2 both give 0.
    const int flag = sample.flagWord == 1 ? 1 : 0;
    const int trend = TrendSincePreviousReading(sample);
    // Every station type other than kRtuReservoir goes to the river table.
    const LevelTable& table = rtuType == kRtuReservoir ? kReservoirTable : kRiverTable;
    StoreResult result = ExtDBRecordExists(stationKey, sample.time, table.name);
    if (result.done()) return result.Then(UpdateLevel(table, sample, stationKey, flag, trend));
    // Also reached when the probe was unreachable or failed; the INSERT is tried all the same.
    return result.Then(InsertLevel(table, sample, stationKey, flag, trend));
}
