// The station network of the scaling benchmark: any number of stations,
// river, reservoir and pumping stations in turn, each with two sensors, and
// a batch of one five-minute step per station and step, in the host's order
// (every station of a step, then the next step), as a network delivers.
#pragma once

#include <memory>
#include <vector>

#include "bench/realtime/workload.h"
#include "host/datetime.h"
#include "host/owned_sample_batch.h"

namespace scalebench {

inline constexpr int kSensorsPerStation = 2;

class ScaleNetwork {
public:
    // The first step, whose samples lie more than a year before `now` (the
    // purge removes them from the caches), then two parts of `steps`
    // five-minute steps each, within the last days before it.
    // RTU ids count up from `firstRtuId`.
    ScaleNetwork(int stations, int steps, const CDateTime& now, int firstRtuId);

    int Stations() const { return static_cast<int>(m_stations.size()); }
    // Defines the RTUs and sensors in the host and stores every sample in
    // the sensor history, so that the writers find previous readings.
    void DefineInHost() const;

    // Every station's first sample.
    const std::vector<std::unique_ptr<OwnedSampleBatch>>& FirstPass() const { return m_firstPass; }
    // The first (0) or the second (1) half of the steps.
    const std::vector<std::unique_ptr<OwnedSampleBatch>>& Steps(int part) const { return m_steps[part]; }
    int StepSamples(int part) const { return static_cast<int>(m_steps[part].size()) * kSensorsPerStation; }

    // The cell of the last sample of a list of batches: when it holds a
    // value, every earlier sample of the list is written.
    rtbench::ExternalCell LastCell(const std::vector<std::unique_ptr<OwnedSampleBatch>>& batches) const;

private:
    struct Station {
        int rtuId;
        int rtuType;
        int dataTypes[kSensorsPerStation];
    };

    std::unique_ptr<OwnedSampleBatch> MakeBatch(const Station& station, const CDateTime& time, int step) const;

    int m_firstRtuId;
    std::vector<Station> m_stations;
    std::vector<std::unique_ptr<OwnedSampleBatch>> m_firstPass;
    std::vector<std::unique_ptr<OwnedSampleBatch>> m_steps[2];
};

}  // namespace scalebench
