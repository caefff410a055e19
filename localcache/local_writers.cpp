// The local cache writers: each cacheable sample of a batch becomes one row
// of its station's database, keyed by its time, inserted or updated.
#include <memory>

#include "core/domain_types.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "host/huxbase.h"
#include "host/owned_sample_batch.h"
#include "localcache/cache_failures.h"
#include "localcache/save_his_data.h"

namespace {

constexpr const char* kInsertRainfall = "INSERT INTO ST_PPTN_R (TM,DRP) VALUES ({ts '%s'},%4.1f)";
constexpr const char* kUpdateRainfall = "UPDATE ST_PPTN_R SET DRP=%g WHERE TM={ts '%s'}";
constexpr const char* kInsertReservoirLevel = "INSERT INTO ST_RSVR_R (TM,RZ) VALUES ({ts '%s'},%4.3f)";
constexpr const char* kUpdateReservoirLevel = "UPDATE ST_RSVR_R SET RZ=%g WHERE TM={ts '%s'}";
constexpr const char* kInsertRiverLevel = "INSERT INTO ST_RIVER_R (TM,Z) VALUES ({ts '%s'},%4.3f)";
constexpr const char* kUpdateRiverLevel = "UPDATE ST_RIVER_R SET Z=%g WHERE TM={ts '%s'}";
constexpr const char* kInsertPumpUpstream = "INSERT INTO ST_PUMP_R (TM,PPUPZ) VALUES ({ts '%s'},%4.3f)";
constexpr const char* kUpdatePumpUpstream = "UPDATE ST_PUMP_R SET PPUPZ=%4.3f WHERE TM = {ts '%s'}";
constexpr const char* kInsertPumpDownstream = "INSERT INTO ST_PUMP_R (TM,PPDWZ) VALUES ({ts '%s'},%4.3f)";
constexpr const char* kUpdatePumpDownstream = "UPDATE ST_PUMP_R SET PPDWZ=%4.3f WHERE TM = {ts '%s'}";
// Sluice levels are cached like the pumping-station levels, so that a level
// lost in an outage of the external database can be re-exported.
constexpr const char* kInsertSluiceUpstream = "INSERT INTO ST_WAS_R (TM,UPZ) VALUES ({ts '%s'},%4.3f)";
constexpr const char* kUpdateSluiceUpstream = "UPDATE ST_WAS_R SET UPZ=%4.3f WHERE TM = {ts '%s'}";
constexpr const char* kInsertSluiceDownstream = "INSERT INTO ST_WAS_R (TM,DWZ) VALUES ({ts '%s'},%4.3f)";
constexpr const char* kUpdateSluiceDownstream = "UPDATE ST_WAS_R SET DWZ=%4.3f WHERE TM = {ts '%s'}";
constexpr const char* kInsertFactV = "INSERT INTO ST_V_R (TM,FACTV) VALUES ({ts '%s'},%4.3f)";
constexpr const char* kUpdateFactV = "UPDATE ST_V_R SET FACTV=%g WHERE TM={ts '%s'}";

constexpr const char* kRowProbe = "SELECT TM FROM %s WHERE TM = {ts '%s'}";

constexpr const char* kWriteErrorPrefix = " SL323 SaveLocalData Error: ";
constexpr const char* kProbeErrorPrefix = "CSaveHisData Error SQL : ";

// Where one kind of value goes: the table and its two statement forms (the
// INSERT takes time then value, the UPDATE value then time).
struct CacheColumn {
    const char* table;
    const char* insertForm;
    const char* updateForm;
};

constexpr CacheColumn kRainfallColumn{table::kRainfall, kInsertRainfall, kUpdateRainfall};
constexpr CacheColumn kReservoirLevelColumn{table::kReservoir, kInsertReservoirLevel, kUpdateReservoirLevel};
constexpr CacheColumn kRiverLevelColumn{table::kRiver, kInsertRiverLevel, kUpdateRiverLevel};
constexpr CacheColumn kPumpUpstreamColumn{table::kPump, kInsertPumpUpstream, kUpdatePumpUpstream};
constexpr CacheColumn kPumpDownstreamColumn{table::kPump, kInsertPumpDownstream, kUpdatePumpDownstream};
constexpr CacheColumn kSluiceUpstreamColumn{table::kSluice, kInsertSluiceUpstream, kUpdateSluiceUpstream};
constexpr CacheColumn kSluiceDownstreamColumn{table::kSluice, kInsertSluiceDownstream, kUpdateSluiceDownstream};
constexpr CacheColumn kFactVColumn{table::kFactV, kInsertFactV, kUpdateFactV};

// Written once or dropped: a failed write is logged by ExecuteSQL and not
// retried (the external write of the same sample follows regardless).
void WriteValue(CSaveHisData& database, const CacheColumn& column, const HuxSample& sample)
{
    const std::string timeText = TimeText(sample.time);
    const double value = sample.value;
    if (database.RecordExists(sample.time, column.table))
        database.ExecuteSQL(FormatSql(column.updateForm, value, timeText.c_str()));
    else
        database.ExecuteSQL(FormatSql(column.insertForm, timeText.c_str(), value));
}

// A water level goes to the reservoir table for a reservoir station and to
// the river table for every other station.
void WriteWaterLevel(CSaveHisData& database, int rtuId, const HuxSample& sample)
{
    const std::unique_ptr<CRTUDefRT> rtu = CRTUDefRT::GetRTUDefRT(rtuId);
    if (!rtu) return;
    WriteValue(database, rtu->m_type == kRtuReservoir ? kReservoirLevelColumn : kRiverLevelColumn, sample);
}

void SaveSample(CSaveHisData& database, int rtuId, const HuxSample& sample)
{
    if (IsAbnormalState(sample.stateWord) && !ErrorDataFlag()) return;
    const std::unique_ptr<CSensorDefRT> sensor = CSensorDefRT::GetSensorDefRTByID(sample.sensorId);
    if (!sensor) return;
    switch (sensor->m_dataType) {
    case kDataRainfall:
        WriteValue(database, kRainfallColumn, sample);
        break;
    case kDataWaterLevel:
        WriteWaterLevel(database, rtuId, sample);
        break;
    case kDataPumpUpstream:
        WriteValue(database, kPumpUpstreamColumn, sample);
        break;
    case kDataPumpDownstream:
        WriteValue(database, kPumpDownstreamColumn, sample);
        break;
    case kDataSluiceUpstream:
        WriteValue(database, kSluiceUpstreamColumn, sample);
        break;
    case kDataSluiceDownstream:
        WriteValue(database, kSluiceDownstreamColumn, sample);
        break;
    case kDataFactV:
        if (HasFactVTable(CurrentDatabaseType())) WriteValue(database, kFactVColumn, sample);
        break;
    default:
        break;
    }
}

}  // namespace

// The batch's lease keeps the connection open from a value's probe to its
// write, whatever the other threads connect in between; each statement
// takes the Access lock for itself, so they interleave statement by
// statement.
void CSaveHisData::SaveSamples(const HuxSampleBatch& batch)
{
    const ConnectionLease lease = LeaseConnection();
    for (int32_t i = 0; i < SampleCount(batch); ++i) SaveSample(*this, batch.rtuId, SampleAt(batch, i));
}

bool CSaveHisData::RecordExists(const CDateTime& time, const std::string& table)
{
    LocalStatement statement = GetStatement();
    if (!statement) return false;
    const std::string probe = FormatSql(kRowProbe, table.c_str(), TimeText(time).c_str());
    return Run(statement, probe, kProbeErrorPrefix).exactlySuccess() && statement.Fetch().successOrInfo();
}

bool CSaveHisData::ExecuteSQL(const std::string& text)
{
    LocalStatement statement = GetStatement();
    if (!statement || !Run(statement, text, kWriteErrorPrefix).notError()) return false;
    NoteStationCacheWritten(*this);
    return true;
}
