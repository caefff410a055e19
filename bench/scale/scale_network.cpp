/*
 * Builds all sample batches in the constructor, so that handing them over later includes no
 * generating. A batch holds the readings of one station at one time. DefineInHost stores the same
 * batches in the host's history, and LastCell turns the last batch of a list into the external
 * table, column and key to wait for. Both rely on the sensor order that the constructor gives each
 * station.
 */
#include "bench/scale/scale_network.h"

#include <cmath>
#include <string>

#include "core/domain_types.h"
#include "huxhost/host_control.h"
#include "tests/support/samples.h"

namespace scalebench {
namespace {

constexpr int kStepMinutes = 5;
// The first pass lies beyond the purge's 365 days; the measured steps
// within the last days before the clock.
const CDateTimeSpan kFirstPassAge(400, 0, 0, 0);
// Ten days hold 2880 five-minute steps, so the two parts stay at or before the clock up to 1440
// steps each.
const CDateTimeSpan kStepsAge(10, 0, 0, 0);

// RTU 100003 gets the sensors 1000031 and 1000032; ids of different RTUs cannot meet while a
// station has at most nine sensors.
int SensorId(int rtuId, int index)
{
    return rtuId * 10 + index + 1;
}

// Rain accumulates by 0.5 a step from 0 at the first pass; the other types swing between 9 and 11.
float ValueOf(int dataType, int step)
{
    const double k = step;
    if (dataType == kDataRainfall) return static_cast<float>(0.5 * k);
    return static_cast<float>(10.0 + std::sin(k / 40.0));
}

}  // namespace

ScaleNetwork::ScaleNetwork(int stations, int steps, const CDateTime& now, int firstRtuId) : m_firstRtuId(firstRtuId)
{
    const int kinds[] = {kRtuRiver, kRtuReservoir, kRtuPumpingStation};
    for (int i = 0; i < stations; ++i) {
        const int rtuType = kinds[i % 3];
        const bool pump = rtuType == kRtuPumpingStation;
        m_stations.push_back(
            {firstRtuId + i,
             rtuType,
             {pump ? kDataPumpUpstream : kDataRainfall, pump ? kDataPumpDownstream : kDataWaterLevel}});
    }
    for (const Station& station : m_stations) m_firstPass.push_back(MakeBatch(station, now - kFirstPassAge, 0));
    const CDateTime start = now - kStepsAge;
    // Step 0 was the first pass. With steps = 3, steps 1 to 3 go to part 0 and 4 to 6 to part 1,
    // so the second part continues the times and values of the first.
    for (int step = 1; step <= 2 * steps; ++step) {
        const CDateTime time = start + CDateTimeSpan(0, 0, step * kStepMinutes, 0);
        for (const Station& station : m_stations)
            m_steps[step <= steps ? 0 : 1].push_back(MakeBatch(station, time, step));
    }
}

std::unique_ptr<OwnedSampleBatch> ScaleNetwork::MakeBatch(const Station& station, const CDateTime& time, int step) const
{
    auto batch = std::make_unique<OwnedSampleBatch>(station.rtuId, 0, time);
    for (int i = 0; i < kSensorsPerStation; ++i)
        batch->Append(huxtest::MakeSample(SensorId(station.rtuId, i), time, ValueOf(station.dataTypes[i], step)));
    return batch;
}

void ScaleNetwork::DefineInHost() const
{
    for (const Station& station : m_stations) {
        HostDefineRTU(station.rtuId, "station " + std::to_string(station.rtuId), station.rtuType);
        for (int i = 0; i < kSensorsPerStation; ++i)
            HostDefineSensor(SensorId(station.rtuId, i), station.rtuId, station.dataTypes[i]);
    }
    // Oldest first, so that each sensor's readings enter the history in time order.
    for (const auto* batches : {&m_firstPass, &m_steps[0], &m_steps[1]}) {
        for (const auto& owned : *batches) {
            const HuxSampleBatch& batch = owned->batch();
            for (int32_t i = 0; i < ::SampleCount(batch); ++i) {
                const HuxSample& sample = SampleAt(batch, i);
                HostStoreReading(sample.sensorId, sample.time, sample.value);
            }
        }
    }
}

rtbench::ExternalCell ScaleNetwork::LastCell(const std::vector<std::unique_ptr<OwnedSampleBatch>>& batches) const
{
    const HuxSampleBatch& batch = batches.back()->batch();
    // Works as an index because the constructor numbers the stations without gaps. With 10
    // stations the last has index 9, a river station, so the cell is Z in ST_RIVER_R.
    const Station& station = m_stations[static_cast<size_t>(batch.rtuId - m_firstRtuId)];
    const HuxSample& sample = SampleAt(batch, kSensorsPerStation - 1);
    switch (station.dataTypes[kSensorsPerStation - 1]) {
    case kDataPumpDownstream:
        return {"ST_PUMP_R", "PPDWZ", std::to_string(batch.rtuId), sample.time};
    default:
        return {station.rtuType == kRtuReservoir ? "ST_RSVR_R" : "ST_RIVER_R",
                station.rtuType == kRtuReservoir ? "RZ" : "Z", std::to_string(batch.rtuId), sample.time};
    }
}

}  // namespace scalebench
