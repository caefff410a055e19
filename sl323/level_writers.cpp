/*
 * Writes a water level with its trend and flag to the reservoir or the river table.
 * WriteWaterLevel settles the table, flag and trend once, probes that table for the station and
 * time, and passes the same values to the update or the insert.
 */
#include <memory>

#include "core/domain_types.h"
#include "core/settings.h"
#include "host/huxbase.h"
#include "sl323/ext_db.h"
#include "sl323/row_statements.h"
#include "sl323/writers.h"

namespace {

int TrendSincePreviousReading(const HuxSample& sample)
{
    const std::unique_ptr<CSensorData> previous = GetSensorDataByTime(sample.sensorId, sample.time, 0);
    // Without an earlier reading there is nothing to compare with, so the trend counts as steady.
    return previous ? WaterTrendOf(sample.value, previous->m_value) : kTrendSteady;
}

void UpdateLevel(const LevelTable& table, const HuxSample& sample, const std::string& stationKey, int flag, int trend)
{
    ExecExtDBSQL(LevelUpdateStatement(CurrentSettings(), table, stationKey, sample.time, sample.value, trend, flag));
}

void InsertLevel(const LevelTable& table, const HuxSample& sample, const std::string& stationKey, int flag, int trend)
{
    ExecExtDBSQL(LevelInsertStatement(CurrentSettings(), table, stationKey, sample.time, sample.value, trend, flag));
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
    // Only a flag word of exactly 1 sets the flag; 0, 2 or 3 are written as 0.
    const int flag = sample.flagWord == 1 ? 1 : 0;
    const int trend = TrendSincePreviousReading(sample);
    // An RTU type other than kRtuReservoir goes to the river table.
    const bool reservoir = rtuType == kRtuReservoir;
    const LevelTable& table = reservoir ? kReservoirTable : kRiverTable;
    if (!ExtDBRecordExists(stationKey, sample.time, table.name))
        InsertLevel(table, sample, stationKey, flag, trend);
    else if (reservoir)
        UpdateReservoirLevel(sample, stationKey, flag, trend);
    else
        UpdateRiverLevel(sample, stationKey, flag, trend);
}
