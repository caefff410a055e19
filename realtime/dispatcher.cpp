#include "realtime/dispatcher.h"

#include <memory>
#include <optional>
#include <set>

#include "core/data_type_routes.h"
#include "core/settings.h"
#include "core/station_keys.h"
#include "host/huxbase.h"
#include "host/owned_sample_batch.h"
#include "localcache/save_his_data.h"
#include "localcache/station_databases.h"
#include "localcache/station_files.h"
#include "realtime/owed_station_days.h"
#include "realtime/realtime_pass.h"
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

// A new station's object, in the station database map from now on.
std::shared_ptr<CSaveHisData> AddStation(const std::string& key)
{
    auto station = std::make_shared<CSaveHisData>();
    station->SetStationCode(key);
    AddStationDatabase(key, station);
    return station;
}

// The whole batch goes into the station's local database before any external
// write; a new station's object is kept even when its file could not be
// made, so that later batches retry through it.
BatchDispatch CacheLocally(const std::string& key, const HuxSampleBatch& batch, RealtimePass& pass)
{
    std::shared_ptr<CSaveHisData> station = FindStationDatabase(key);
    if (!station) {
        station = AddStation(key);
        if (station->CreateLocalDB().missed()) return {std::move(station), false};
    }
    pass.JoinCache(station);
    const bool cached = station->SaveSamples(batch).answered();
    return {std::move(station), cached};
}

// The sample's external write: done for a sample that is not written (an
// abnormal state without ERRORDATA, a sensor or RTU that the host lacks, a
// data type without a writer).
StoreResult DispatchSample(const HuxSample& sample, const std::string& key, int rtuId)
{
    if (IsAbnormalState(sample.stateWord) && !ErrorDataFlag()) return StoreResult::Done();
    const std::unique_ptr<CSensorDefRT> sensor = CSensorDefRT::GetSensorDefRTByID(sample.sensorId);
    if (!sensor) return StoreResult::Done();
    const std::optional<DataTypeRoute> route = RouteOf(sensor->m_dataType, CurrentDatabaseType());
    if (!route) return StoreResult::Done();
    int rtuType = 0;
    if (route->writer == ExternalWriter::waterLevel) {
        const std::optional<int> hostType = HostRtuType(rtuId);
        if (!hostType) return StoreResult::Done();
        rtuType = *hostType;
    }
    return WriteByRoute(*route, sample, key, rtuType);
}

// The station key of a batch that is exported; none for an RTU that is not.
std::optional<std::string> ExportedStationKey(const HuxSampleBatch& batch)
{
    const std::optional<int> rtuType = HostRtuType(batch.rtuId);
    if (!rtuType || !IsExportedRtuType(*rtuType)) return std::nullopt;
    return WrittenStationKeyOfRtu(batch.rtuId);
}

}  // namespace

BatchDispatch DispatchBatch(const HuxSampleBatch& batch, RealtimePass& pass,
                            const std::function<bool()>& externalGivenUp)
{
    const std::optional<std::string> key = ExportedStationKey(batch);
    if (!key) return {};
    BatchDispatch dispatched = CacheLocally(*key, batch, pass);
    for (int32_t i = 0; i < SampleCount(batch); ++i) {
        const HuxSample& sample = SampleAt(batch, i);
        const bool givenUp = externalGivenUp && externalGivenUp();
        const StoreResult written = givenUp ? StoreResult::Unreachable() : DispatchSample(sample, *key, batch.rtuId);
        pass.NoteExternalWrite(*key, sample.time, written);
        dispatched.externalMissed = dispatched.externalMissed || written.missed();
    }
    if (pass.Owed()) pass.Owed()->Flush();
    return dispatched;
}

void DispatchBatch(const HuxSampleBatch& batch)
{
    RealtimePass pass(nullptr);
    DispatchBatch(batch, pass);
}

BatchDispatch RecacheBatch(const HuxSampleBatch& batch, RealtimePass& pass, bool externalMissed)
{
    const std::optional<std::string> key = ExportedStationKey(batch);
    if (!key) return {};
    BatchDispatch dispatched = CacheLocally(*key, batch, pass);
    dispatched.externalMissed = externalMissed;
    if (!externalMissed || !pass.Owed()) return dispatched;
    for (int32_t i = 0; i < SampleCount(batch); ++i) pass.Owed()->Owe(*key, SampleAt(batch, i).time);
    pass.Owed()->Flush();
    return dispatched;
}

void PrepareStations(const std::vector<const HuxSampleBatch*>& batches, const std::function<bool()>& givenUp)
{
    std::set<std::string> seen;
    std::vector<std::shared_ptr<CSaveHisData>> unconnected;
    for (const HuxSampleBatch* batch : batches) {
        const std::optional<std::string> key = ExportedStationKey(*batch);
        if (!key || !seen.insert(*key).second) continue;
        std::shared_ptr<CSaveHisData> station = FindStationDatabase(*key);
        if (!station) station = AddStation(*key);
        if (!station->Connected()) unconnected.push_back(std::move(station));
    }
    if (unconnected.empty()) return;
    // Where the external connect goes by the data source's name (an entry
    // that no connection string carries), the driver manager and the driver
    // read each of its keys by parsing the whole of odbc.ini: connected
    // before the new stations' data sources enter it, it does not pay for
    // them.
    if (!(givenUp && givenUp())) ExtDBAnswers();
    CreateMissingLocalDBs(unconnected, givenUp);
}
