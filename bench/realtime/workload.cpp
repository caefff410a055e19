/*
 * Generates a repeatable set of samples for eight stations and predicts where they land in the
 * external database. The constructor builds the warm-up and measured batches from step numbers,
 * from which time, value and flag all follow. The other methods only read them: DefineInHost loads
 * the host with the same samples that are sent, while the cell methods and ExpectedRows map
 * samples to tables, columns and rows, so that a run can be checked for completeness.
 */
#include "bench/realtime/workload.h"

#include <cmath>
#include <set>
#include <tuple>

#include "core/sql_text.h"
#include "huxhost/host_control.h"
#include "realtime/dispatcher.h"
#include "tests/support/samples.h"

namespace rtbench {
namespace {

// A step yields one sample for each of a station's two sensors, so 10 samples make 5 steps;
// another sensor per station would break this.
constexpr int kStepsPerBatch = kSamplesPerBatch / 2;
constexpr int kStepMinutes = 5;
// Whole batches of the warm-up lie a day before the measured samples, the
// test-data batches a month after them; the host clock stands after both.
constexpr int kWarmUpStepOffset = -288;
// 8640 steps of five minutes are 30 days. Beyond 138,240 measured samples (1728 batches for each
// of 8 stations) the measured steps would reach this offset.
constexpr int kTestDataStepOffset = 288 * 30;

CDateTime FirstSampleTime()
{
    return CDateTime(2010, 6, 1, 0, 0, 0);
}

CDateTime StepTime(int step)
{
    // Negative steps lie before the first sample: step -288 is 31 May 00:00, step 12 is 1 June
    // 01:00.
    return FirstSampleTime() + CDateTimeSpan(0, 0, step * kStepMinutes, 0);
}

// An accumulating rain reading and levels that rise and fall, so that the
// writers compute increments and all three trends.
float ValueOf(int dataType, int rtuType, int step)
{
    const double k = step;
    switch (dataType) {
    case kDataRainfall:
        // Grows by 0.5 a step, but by 1.0 on every third: steps 2, 3 and 4 give 1.0, 2.0 and 2.5.
        // Rounding down with floor keeps that pattern for the negative warm-up steps.
        return static_cast<float>(0.5 * (k + std::floor(k / 3.0)));
    case kDataWaterLevel:
        return static_cast<float>(rtuType == kRtuReservoir ? 85.0 + 0.8 * std::sin(k / 90.0)
                                                           : 12.0 + 1.5 * std::sin(k / 40.0));
    case kDataPumpUpstream:
        return static_cast<float>(4.2 + 0.3 * std::sin(k / 30.0));
    default:
        return static_cast<float>(2.1 + 0.2 * std::cos(k / 30.0));
    }
}

HuxSample StepSample(const BenchStation& station, const BenchSensor& sensor, int step)
{
    // Sets the flag at steps 0, 23, 46 and so on, for both sensors; the warm-up steps -288 to -284
    // hold no multiple of 23.
    const int32_t flagWord = step % 23 == 0 ? 1 : 0;
    return huxtest::MakeSample(sensor.id, StepTime(step), ValueOf(sensor.dataType, station.rtuType, step), 0, flagWord);
}

struct CellName {
    const char* table;
    const char* column;
};

// The SL 323 table and column of a value of the data type.
CellName CellNameOf(int dataType, int rtuType)
{
    switch (dataType) {
    case kDataRainfall:
        return {"ST_PPTN_R", "DRP"};
    case kDataWaterLevel:
        return rtuType == kRtuReservoir ? CellName{"ST_RSVR_R", "RZ"} : CellName{"ST_RIVER_R", "Z"};
    case kDataPumpUpstream:
        return {"ST_PUMP_R", "PPUPZ"};
    default:
        return {"ST_PUMP_R", "PPDWZ"};
    }
}

BenchStation Station(int rtuId, int rtuType, int firstType, int secondType)
{
    // RTU 1202 gets sensors 120201 and 120202, so sensor ids stay unique across stations.
    return {rtuId, rtuType, {{rtuId * 100 + 1, firstType}, {rtuId * 100 + 2, secondType}}};
}

}  // namespace

Workload::Workload(int samples)
{
    m_stations = {
        Station(1201, kRtuPumpingStation, kDataPumpUpstream, kDataPumpDownstream),
        Station(1202, kRtuRiver, kDataRainfall, kDataWaterLevel),
        Station(1203, kRtuReservoir, kDataRainfall, kDataWaterLevel),
        Station(1204, kRtuPumpingStation, kDataPumpUpstream, kDataPumpDownstream),
        Station(1205, kRtuRiver, kDataRainfall, kDataWaterLevel),
        Station(1206, kRtuReservoir, kDataRainfall, kDataWaterLevel),
        Station(1207, kRtuPumpingStation, kDataPumpUpstream, kDataPumpDownstream),
        Station(1208, kRtuRiver, kDataRainfall, kDataWaterLevel),
    };
    const int stations = static_cast<int>(m_stations.size());
    for (int i = 0; i < stations; ++i) m_warmUp.push_back(MakeBatch(i, kWarmUpStepOffset, 0));
    // Rounds up: 25 samples give (25 + 9) / 10 = 3 batches. At least one sample is needed, since
    // FirstCell and LastCell take the ends of this list.
    const int batches = (samples + kSamplesPerBatch - 1) / kSamplesPerBatch;
    // Stations take turns, and a station's steps follow on without a gap: batch 1 is station index
    // 1 at steps 0 to 4, batch 9 the same station at steps 5 to 9.
    for (int b = 0; b < batches; ++b) m_batches.push_back(MakeBatch(b % stations, (b / stations) * kStepsPerBatch, 0));
}

std::unique_ptr<OwnedSampleBatch> Workload::MakeBatch(int stationIndex, int firstStep, int kind) const
{
    const BenchStation& station = m_stations[static_cast<size_t>(stationIndex)];
    auto batch = std::make_unique<OwnedSampleBatch>(station.rtuId, kind, StepTime(firstStep));
    for (int step = firstStep; step < firstStep + kStepsPerBatch; ++step) {
        for (const BenchSensor& sensor : station.sensors) batch->Append(StepSample(station, sensor, step));
    }
    return batch;
}

std::unique_ptr<OwnedSampleBatch> Workload::TestDataBatch(int index) const
{
    // Station index 1 is RTU 1202. Successive indexes cover successive steps, and these batches
    // join neither list, so ExpectedRows does not count them.
    return MakeBatch(1, kTestDataStepOffset + index * kStepsPerBatch, kTestDataBatchKind);
}

void Workload::DefineInHost() const
{
    for (const BenchStation& station : m_stations) {
        HostDefineRTU(station.rtuId, "station " + std::to_string(station.rtuId), station.rtuType);
        for (const BenchSensor& sensor : station.sensors)
            HostDefineSensor(sensor.id, station.rtuId, sensor.dataType, "sensor " + std::to_string(sensor.id));
    }
    // Warm-up first, then the measured batches in order, so each sensor's readings are stored in
    // ascending time.
    for (const auto* list : {&m_warmUp, &m_batches}) {
        for (const auto& owned : *list) {
            const HuxSampleBatch& batch = owned->batch();
            // The :: is needed because the member SampleCount hides the free function.
            for (int32_t i = 0; i < ::SampleCount(batch); ++i) {
                const HuxSample& sample = SampleAt(batch, i);
                HostStoreReading(sample.sensorId, sample.time, sample.value);
            }
        }
    }
}

const BenchStation& Workload::StationOfRtu(int rtuId) const
{
    for (const BenchStation& station : m_stations) {
        if (station.rtuId == rtuId) return station;
    }
    return m_stations.front();
}

ExternalCell Workload::CellOf(int rtuId, const HuxSample& sample) const
{
    const BenchStation& station = StationOfRtu(rtuId);
    int dataType = 0;
    for (const BenchSensor& sensor : station.sensors) {
        if (sensor.id == sample.sensorId) dataType = sensor.dataType;
    }
    const CellName name = CellNameOf(dataType, station.rtuType);
    return {name.table, name.column, std::to_string(rtuId), sample.time};
}

ExternalCell Workload::FirstCell() const
{
    const HuxSampleBatch& batch = m_batches.front()->batch();
    return CellOf(batch.rtuId, SampleAt(batch, 0));
}

ExternalCell Workload::LastCell() const
{
    const HuxSampleBatch& batch = m_batches.back()->batch();
    // At a pumping station the last sample shares its row with the upstream value before it, so
    // the row alone does not show that this sample was written; its column does.
    return CellOf(batch.rtuId, SampleAt(batch, ::SampleCount(batch) - 1));
}

ExternalCell Workload::LastWarmUpCell() const
{
    const HuxSampleBatch& batch = m_warmUp.back()->batch();
    return CellOf(batch.rtuId, SampleAt(batch, ::SampleCount(batch) - 1));
}

std::map<std::string, long long> Workload::ExpectedRows() const
{
    // The set merges samples that share a row: a pumping station's two levels at one time count
    // once, while a river station's rain and level count once in each of two tables.
    std::set<std::tuple<std::string, std::string, std::string>> rows;
    for (const auto* list : {&m_warmUp, &m_batches}) {
        for (const auto& owned : *list) {
            const HuxSampleBatch& batch = owned->batch();
            for (int32_t i = 0; i < ::SampleCount(batch); ++i) {
                const ExternalCell cell = CellOf(batch.rtuId, SampleAt(batch, i));
                rows.emplace(cell.table, cell.stationCode, TimeText(cell.time));
            }
        }
    }
    std::map<std::string, long long> counts;
    for (const auto& row : rows) ++counts[std::get<0>(row)];
    return counts;
}

}  // namespace rtbench
