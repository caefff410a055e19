// The samples that the benchmark sends: a few stations of the kinds the
// plug-in exports (rain gauges with levels at rivers and reservoirs, and
// pumping stations with their upstream and downstream pair), in batches of
// ten samples of one RTU: five five-minute steps of its two sensors.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/datetime.h"
#include "host/owned_sample_batch.h"

namespace rtbench {

inline constexpr int kSamplesPerBatch = 10;

struct BenchSensor {
    int id;
    int dataType;
};

struct BenchStation {
    int rtuId;
    int rtuType;
    BenchSensor sensors[2];
};

// Where one sample lands in the external database: its row and the column
// that holds its value.
struct ExternalCell {
    std::string table;
    std::string column;
    std::string stationCode;
    CDateTime time;
};

class Workload {
public:
    // At least `samples` samples, in whole batches.
    explicit Workload(int samples);

    // Defines the RTUs and sensors in the host and stores every sample in
    // the sensor history, so that the writers find previous readings.
    void DefineInHost() const;

    // One batch per station, before the measured ones: connections, files
    // and caches are made with these.
    const std::vector<std::unique_ptr<OwnedSampleBatch>>& WarmUpBatches() const { return m_warmUp; }
    const std::vector<std::unique_ptr<OwnedSampleBatch>>& Batches() const { return m_batches; }
    int SampleCount() const { return static_cast<int>(m_batches.size()) * kSamplesPerBatch; }

    // The first and last measured samples, and the last warm-up sample: when
    // the last one's cell holds a value, every earlier sample is written.
    ExternalCell FirstCell() const;
    ExternalCell LastCell() const;
    ExternalCell LastWarmUpCell() const;
    // Rows that every external table holds once everything is written.
    std::map<std::string, long long> ExpectedRows() const;

    // A batch marked as test data (dropped by the worker when the test-data
    // flag is off), for timing SaveRTDB alone.
    std::unique_ptr<OwnedSampleBatch> TestDataBatch(int index) const;

private:
    std::unique_ptr<OwnedSampleBatch> MakeBatch(int stationIndex, int firstStep, int kind) const;
    ExternalCell CellOf(int rtuId, const HuxSample& sample) const;
    const BenchStation& StationOfRtu(int rtuId) const;

    std::vector<BenchStation> m_stations;
    std::vector<std::unique_ptr<OwnedSampleBatch>> m_warmUp;
    std::vector<std::unique_ptr<OwnedSampleBatch>> m_batches;
};

}  // namespace rtbench
