/*
 * Routes a batch first into its station's local cache, then sample by sample to the external
 * writer that fits the sensor's data type. Both entry points resolve the station key once and
 * leave a batch alone when its RTU is not exported. The owing variant also watches this thread's
 * count of dropped external statements around each sample and records the station-day of a sample
 * that lost one.
 */
#include "realtime/dispatcher.h"

#include <memory>
#include <optional>

#include "core/settings.h"
#include "core/station_keys.h"
#include "host/huxbase.h"
#include "host/owned_sample_batch.h"
#include "localcache/save_his_data.h"
#include "localcache/station_databases.h"
#include "realtime/owed_station_days.h"
#include "sl323/ext_db.h"
#include "sl323/writers.h"

namespace {

// The RTU's type as the host defines it now; none when the host lacks it.
std::optional<int> HostRtuType(int rtuId)
{
    const std::unique_ptr<CRTUDefRT> definition = CRTUDefRT::GetRTUDefRT(rtuId);
    if (!definition) return std::nullopt;
    return definition->m_type;
}

// The whole batch goes into the station's local database before any external
// write; a new station's object is kept even when its file could not be
// made, so that later batches retry through it.
void CacheLocally(const std::string& key, const HuxSampleBatch& batch)
{
    if (const std::shared_ptr<CSaveHisData> station = FindStationDatabase(key)) {
        station->SaveSamples(batch);
        return;
    }
    auto station = std::make_shared<CSaveHisData>();
    station->SetStationCode(key);
    if (station->CreateLocalDB()) station->SaveSamples(batch);
    AddStationDatabase(key, std::move(station));
}

void WriteByDataType(const HuxSample& sample, const std::string& key, int rtuId, int dataType)
{
    switch (dataType) {
    case kDataRainfall:
        WriteRainfall(sample, key);
        break;
    case kDataWaterLevel:
        // The RTU type is looked up again here, since the writer needs it; if the host no longer
        // has the RTU, nothing is written externally.
        if (const std::optional<int> rtuType = HostRtuType(rtuId)) WriteWaterLevel(sample, key, *rtuType);
        break;
    case kDataPumpUpstream:
    case kDataPumpDownstream:
        WritePumpLevel(sample, key, dataType);
        break;
    case kDataSluiceUpstream:
    case kDataSluiceDownstream:
        WriteSluiceLevel(sample, key, dataType);
        break;
    case kDataFactV:
        // Skipped for a database type without this table; the sample has by then been handed to
        // the local cache.
        if (HasFactVTable(CurrentDatabaseType())) WriteFactV(sample, key);
        break;
    default:
        break;
    }
}

void DispatchSample(const HuxSample& sample, const std::string& key, int rtuId)
{
    // Samples in an abnormal state go out only when the error-data setting is on. This filter
    // concerns the external write alone, as CacheLocally took the whole batch before.
    if (IsAbnormalState(sample.stateWord) && !ErrorDataFlag()) return;
    const std::unique_ptr<CSensorDefRT> sensor = CSensorDefRT::GetSensorDefRTByID(sample.sensorId);
    if (!sensor) return;
    WriteByDataType(sample, key, rtuId, sensor->m_dataType);
}

void DispatchSampleOwing(const HuxSample& sample, const std::string& key, int rtuId, OwedStationDays& owed,
                         const std::function<bool()>& externalGivenUp)
{
    // Asked before each sample, so a stop that passes its bound in the middle of a batch takes
    // effect at the next one. An empty function means the external write is never given up.
    if (externalGivenUp && externalGivenUp()) {
        owed.Owe(key, sample.time);
        return;
    }
    const uint64_t droppedBefore = ExtDBStatementsDroppedOnThisThread();
    DispatchSample(sample, key, rtuId);
    // One sample may run several statements, and a single drop is enough to owe its day. The count
    // is per thread, so drops on other threads are not charged to this sample.
    if (ExtDBStatementsDroppedOnThisThread() != droppedBefore) owed.Owe(key, sample.time);
}

// The station key of a batch that is exported; none for an RTU that is not.
std::optional<std::string> ExportedStationKey(const HuxSampleBatch& batch)
{
    const std::optional<int> rtuType = HostRtuType(batch.rtuId);
    if (!rtuType || !IsExportedRtuType(*rtuType)) return std::nullopt;
    return WrittenStationKeyOfRtu(batch.rtuId);
}

}  // namespace

void DispatchBatch(const HuxSampleBatch& batch)
{
    const std::optional<std::string> key = ExportedStationKey(batch);
    if (!key) return;
    // The cache comes first because a sample owed below is later exported again from there.
    CacheLocally(*key, batch);
    for (int32_t i = 0; i < SampleCount(batch); ++i) DispatchSample(SampleAt(batch, i), *key, batch.rtuId);
}

void DispatchBatchOwing(const HuxSampleBatch& batch, OwedStationDays& owed,
                        const std::function<bool()>& externalGivenUp)
{
    const std::optional<std::string> key = ExportedStationKey(batch);
    if (!key) return;
    CacheLocally(*key, batch);
    for (int32_t i = 0; i < SampleCount(batch); ++i)
        DispatchSampleOwing(SampleAt(batch, i), *key, batch.rtuId, owed, externalGivenUp);
    // Flushing once after the loop costs at most one file write per batch, and none when no
    // station-day is new and no earlier write is still due.
    owed.Flush();
}
