// A simulated station network with a replay of five-minute samples: RTUs of
// every exported type (2, 5, 6, 7) with sensors of every data type that
// fits them, one RTU of type 3 (not exported), accumulating rain gauge
// readings with a few showers a day, smooth level series. The same options
// always give the same network and samples; a larger network keeps the
// stations of a smaller one, with their ids.
#pragma once

#include <optional>

#include "host/datetime.h"
#include "huxhost/replay_batch.h"
#include "huxhost/station_network.h"

inline constexpr int kMaxSimulatedDays = 366;
// Four exported types of 2500 stations: networks of ten thousand.
inline constexpr int kMaxStationsPerType = 2500;
inline constexpr int kSimulatedStepSeconds = 300;
inline constexpr int kMaxSimulatedSteps = kMaxSimulatedDays * 288;

struct SimulationOptions {
    CDateTime start;  // time of the first samples
    int days = 1;     // 1 to kMaxSimulatedDays
    // Five-minute steps in all, instead of whole days (1 to
    // kMaxSimulatedSteps).
    std::optional<int> steps;
    int stationsPerType = 2;  // 1 to kMaxStationsPerType

    int StepCount() const;
};

struct Simulation {
    StationNetwork network;
    std::vector<ReplayBatch> batches;  // in time order, RTUs in network order
};

Simulation SimulateNetwork(const SimulationOptions& options);

// Yesterday 00:00:00 by the host clock.
CDateTime DefaultSimulationStart();

// Decimal places that suit a simulated sensor's values: one for rain gauge
// readings, three for levels and quantities.
int SimulatedValueDecimals(const StationNetwork& network, int32_t sensorId);
