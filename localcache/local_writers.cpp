// The local cache writers: each cacheable sample of a batch becomes one row
// of its station's database, keyed by its time, inserted or updated.
#include <memory>
#include <optional>
#include <utility>

#include "core/data_type_routes.h"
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
constexpr const char* kInsertSluiceUpstream = "INSERT INTO ST_WAS_R (TM,UPZ) VALUES ({ts '%s'},%4.3f)";
constexpr const char* kUpdateSluiceUpstream = "UPDATE ST_WAS_R SET UPZ=%4.3f WHERE TM = {ts '%s'}";
constexpr const char* kInsertSluiceDownstream = "INSERT INTO ST_WAS_R (TM,DWZ) VALUES ({ts '%s'},%4.3f)";
constexpr const char* kUpdateSluiceDownstream = "UPDATE ST_WAS_R SET DWZ=%4.3f WHERE TM = {ts '%s'}";
constexpr const char* kInsertFactV = "INSERT INTO ST_V_R (TM,FACTV) VALUES ({ts '%s'},%4.3f)";
constexpr const char* kUpdateFactV = "UPDATE ST_V_R SET FACTV=%g WHERE TM={ts '%s'}";

constexpr const char* kRowProbe = "SELECT TM FROM %s WHERE TM = {ts '%s'}";

constexpr const char* kWriteErrorPrefix = " SL323 SaveLocalData Error: ";
constexpr const char* kProbeErrorPrefix = "CSaveHisData Error SQL : ";

// The statement forms of one cache column (the INSERT takes time then
// value, the UPDATE value then time).
struct CacheForms {
    CacheColumn column;
    const char* insertForm;
    const char* updateForm;
};

const CacheForms kCacheForms[] = {
    {{table::kRainfall, "DRP"}, kInsertRainfall, kUpdateRainfall},
    {kReservoirLevelColumn, kInsertReservoirLevel, kUpdateReservoirLevel},
    {{table::kRiver, "Z"}, kInsertRiverLevel, kUpdateRiverLevel},
    {{table::kPump, "PPUPZ"}, kInsertPumpUpstream, kUpdatePumpUpstream},
    {{table::kPump, "PPDWZ"}, kInsertPumpDownstream, kUpdatePumpDownstream},
    {{table::kSluice, "UPZ"}, kInsertSluiceUpstream, kUpdateSluiceUpstream},
    {{table::kSluice, "DWZ"}, kInsertSluiceDownstream, kUpdateSluiceDownstream},
    {{table::kFactV, "FACTV"}, kInsertFactV, kUpdateFactV},
};

const CacheForms* FormsOf(const CacheColumn& column)
{
    for (const CacheForms& forms : kCacheForms) {
        if (forms.column == column) return &forms;
    }
    return nullptr;
}

// Written once or dropped: a failed write is logged by ExecuteSQL and not
// retried (the external write of the same sample follows regardless). A
// probe that missed leads to the INSERT.
StoreResult WriteValue(CSaveHisData& database, const CacheForms& forms, const HuxSample& sample)
{
    const std::string timeText = TimeText(sample.time);
    const double value = sample.value;
    StoreResult result = database.RecordExists(sample.time, forms.column.table);
    if (result.done()) return result.Then(database.ExecuteSQL(FormatSql(forms.updateForm, value, timeText.c_str())));
    return result.Then(database.ExecuteSQL(FormatSql(forms.insertForm, timeText.c_str(), value)));
}

// The RTU's type matters for a water level only (a reservoir's goes to its
// own table); none when the host lacks the RTU.
std::optional<int> RtuTypeFor(const DataTypeRoute& route, int rtuId)
{
    if (route.writer != ExternalWriter::waterLevel) return 0;
    const std::unique_ptr<CRTUDefRT> rtu = CRTUDefRT::GetRTUDefRT(rtuId);
    if (!rtu) return std::nullopt;
    return rtu->m_type;
}

StoreResult SaveSample(CSaveHisData& database, int rtuId, const HuxSample& sample)
{
    if (IsAbnormalState(sample.stateWord) && !ErrorDataFlag()) return StoreResult::Done();
    const std::unique_ptr<CSensorDefRT> sensor = CSensorDefRT::GetSensorDefRTByID(sample.sensorId);
    if (!sensor) return StoreResult::Done();
    const std::optional<DataTypeRoute> route = RouteOf(sensor->m_dataType, CurrentDatabaseType());
    if (!route) return StoreResult::Done();
    const std::optional<int> rtuType = RtuTypeFor(*route, rtuId);
    if (!rtuType) return StoreResult::Done();
    const CacheForms* forms = FormsOf(CacheColumnOf(*route, *rtuType));
    return forms ? WriteValue(database, *forms, sample) : StoreResult::Done();
}

}  // namespace

// The batch's lease keeps the connection open from a value's probe to its
// write, whatever the other threads connect in between; each statement
// takes the Access lock for itself, so they interleave statement by
// statement.
StoreResult CSaveHisData::SaveSamples(const HuxSampleBatch& batch)
{
    const ConnectionLease lease = LeaseConnection();
    StoreResult result;
    for (int32_t i = 0; i < SampleCount(batch); ++i) result.Then(SaveSample(*this, batch.rtuId, SampleAt(batch, i)));
    return result;
}

StoreResult CSaveHisData::RecordExists(const CDateTime& time, const std::string& table)
{
    const std::string probe = FormatSql(kRowProbe, table.c_str(), TimeText(time).c_str());
    const odbc::AccessLock lock;
    LocalStatement statement = GetStatement();
    if (!statement) return StoreResult::Unreachable();
    const odbc::Status executed = Run(statement, probe, kProbeErrorPrefix);
    if (!executed.notError()) return StoreResult::Failed(executed);
    if (!executed.exactlySuccess()) return StoreResult::NoRow();
    odbc::Status fetched = statement.Fetch();
    if (fetched.successOrInfo()) return StoreResult::Done(std::move(fetched));
    if (fetched.notError()) return StoreResult::NoRow();
    return StoreResult::Failed(std::move(fetched));
}

StoreResult CSaveHisData::ExecuteSQL(const std::string& text)
{
    const odbc::AccessLock lock;
    LocalStatement statement = GetStatement();
    if (!statement) return StoreResult::Unreachable();
    odbc::Status status = Run(statement, text, kWriteErrorPrefix);
    if (!status.notError()) return StoreResult::Failed(std::move(status));
    NoteStationCacheWritten(*this);
    return StoreResult::Done(std::move(status));
}
