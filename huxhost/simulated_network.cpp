/*
 * Builds the stations first, each with the sources of its sensors' values, then walks through the
 * time steps and asks every station for one batch per step. Rain gauges, state words and flag
 * words all draw from a single generator with a constant seed, so the order of the draws is part
 * of the result. Another station or sensor therefore shifts the random values drawn after it,
 * though not the level curves of the others.
 */
#include "huxhost/simulated_network.h"

#include <optional>
#include <string>

#include "host/clock.h"
#include "huxhost/date_time_text.h"
#include "huxhost/simulated_series.h"

namespace {

constexpr uint32_t kSeed = 323;
constexpr int32_t kRainfall = 100;
constexpr int32_t kQuantity = 0;
constexpr int32_t kNotExportedType = 3;
constexpr int kRainDecimals = 1;
constexpr int kLevelDecimals = 3;

struct SensorPlan {
    int32_t dataType;
    const char* name;
    double base;  // metres (or the quantity's unit)
    double swing;
};

struct StationPlan {
    int32_t rtuType;
    const char* name;
    std::vector<SensorPlan> sensors;
};

const SensorPlan kRain{kRainfall, "雨量", 0.0, 0.0};

// Level 201 is also measured at pumping and sluice stations: the plug-in
// writes it to the river table there.
const std::vector<StationPlan> kStationPlans = {
    {2, "水库站", {kRain, {201, "库水位", 95.0, 0.15}}},
    {5, "河道站", {kRain, {201, "河道水位", 12.0, 0.40}}},
    {6, "泵站", {kRain, {201, "水位", 4.5, 0.20}, {202, "泵站上游水位", 3.2, 0.20}, {203, "泵站下游水位", 5.8, 0.15}}},
    {7, "堰闸", {kRain, {201, "水位", 8.0, 0.25}, {204, "堰闸上游水位", 8.5, 0.25}, {205, "堰闸下游水位", 6.9, 0.20}}},
};
const StationPlan kIgnoredStation{kNotExportedType, "其他站", {kRain}};
// The one sensor of the ST_V_R quantity, at the first river station.
const SensorPlan kQuantityPlan{kQuantity, "FACTV 量值", 120.0, 15.0};
constexpr int32_t kQuantityStationType = 5;

// Ids of two digits' numbers as they always were (1201, 1599); from the
// hundredth station of a type on, six digits (120100, 172500).
constexpr int kTwoDigitNumbers = 99;

int32_t RtuId(int32_t rtuType, int number)
{
    if (number <= kTwoDigitNumbers) return 1000 + rtuType * 100 + number;
    // Numbers up to 2500 stay below the 10000 between two types, so the types' ranges cannot meet,
    // and these ids lie above all the four-digit ones.
    return 100000 + rtuType * 10000 + number;
}

struct SensorSource {
    int32_t sensorId;
    std::optional<RainGaugeSeries> rain;
    LevelSeries level;

    // A rain reading builds on the one before it, so a source must be asked once for each step, in
    // rising order; a level depends on the step alone.
    float At(int step) { return rain ? rain->Next(step) : level.At(step); }
};

struct StationSource {
    int32_t rtuId;
    std::vector<SensorSource> sensors;
};

class SimulationBuilder {
public:
    explicit SimulationBuilder(const SimulationOptions& options) : m_options(options), m_random(kSeed) {}

    Simulation Build();

private:
    void AddStation(const StationPlan& plan, int number, double phase);
    void AddSensor(StationSource& station, const SensorPlan& plan, int number, double phase);
    ReplayBatch Batch(StationSource& station, int step, const CDateTime& time);

    const SimulationOptions& m_options;
    // The rain series in m_stations hold references to this generator, so the builder must not be
    // moved or copied while they are in use.
    SimulationRandom m_random;
    Simulation m_simulation;
    std::vector<StationSource> m_stations;
};

Simulation SimulationBuilder::Build()
{
    // Types are added one after the other, which fixes the network order. The phase sets the
    // curves apart: the third river station gets 0.8 * 2 + 1 = 2.6 radians.
    for (size_t kind = 0; kind < kStationPlans.size(); ++kind)
        for (int number = 1; number <= m_options.stationsPerType; ++number)
            AddStation(kStationPlans[kind], number, 0.8 * (number - 1) + static_cast<double>(kind));
    AddStation(kIgnoredStation, 1, 0.0);

    // With the default options, 288 steps and nine stations give 2592 batches.
    const int steps = m_options.StepCount();
    for (int step = 0; step < steps; ++step) {
        const CDateTime time = AddSeconds(m_options.start, static_cast<long long>(step) * kSimulatedStepSeconds);
        for (StationSource& station : m_stations) m_simulation.batches.push_back(Batch(station, step, time));
    }
    // This empties the member, so a builder serves for one Build only.
    return std::move(m_simulation);
}

void SimulationBuilder::AddStation(const StationPlan& plan, int number, double phase)
{
    const int32_t rtuId = RtuId(plan.rtuType, number);
    m_simulation.network.AddRtu({rtuId, plan.rtuType, std::string(plan.name) + " " + std::to_string(number)});
    StationSource station{rtuId, {}};
    for (const SensorPlan& sensor : plan.sensors) AddSensor(station, sensor, number, phase);
    // Added last, so the station's other sensors keep their usual ids: at RTU 1501 the quantity
    // becomes 15013, after 15011 and 15012.
    if (plan.rtuType == kQuantityStationType && number == 1) AddSensor(station, kQuantityPlan, number, phase);
    m_stations.push_back(std::move(station));
}

void SimulationBuilder::AddSensor(StationSource& station, const SensorPlan& plan, int number, double phase)
{
    // The sensor's place is added to ten times the RTU id. An eleventh sensor of RTU 1201 would
    // get 12021, which is the first sensor of 1202.
    const int32_t sensorId = station.rtuId * 10 + static_cast<int32_t>(station.sensors.size()) + 1;
    m_simulation.network.AddSensor({sensorId, station.rtuId, plan.dataType, plan.name});
    SensorSource source{sensorId, std::nullopt, LevelSeries(plan.base + 0.37 * (number - 1), plan.swing, phase)};
    // Draws the gauge's starting reading, 0.0 to 500.0, before any sample is made.
    if (plan.dataType == kRainfall) source.rain.emplace(m_random, m_random.Between(0, 5000));
    station.sensors.push_back(std::move(source));
}

ReplayBatch SimulationBuilder::Batch(StationSource& station, int step, const CDateTime& time)
{
    ReplayBatch batch{time, station.rtuId, 0, {}};
    for (SensorSource& sensor : station.sensors) {
        ReplaySample sample;
        sample.sensorId = sensor.sensorId;
        // The value comes before the two words because a rain gauge draws its showers here at the
        // first step of a day; swapping these lines changes the samples.
        sample.value = sensor.At(step);
        sample.stateWord = SimulatedStateWord(m_random);
        sample.flagWord = SimulatedFlagWord(m_random);
        batch.samples.push_back(sample);
    }
    return batch;
}

}  // namespace

int SimulationOptions::StepCount() const
{
    // A given step count wins over the days: 12 steps make one hour, whatever days holds.
    return steps ? *steps : days * kStepsPerDay;
}

Simulation SimulateNetwork(const SimulationOptions& options)
{
    return SimulationBuilder(options).Build();
}

CDateTime DefaultSimulationStart()
{
    CDateTime::Fields today;
    HuxClockNow().GetFields(today);
    // The time of day is dropped before the day is taken off, so 14:20 on the 5th gives 00:00:00
    // on the 4th.
    return AddSeconds(CDateTime(today.year, today.month, today.day, 0, 0, 0), -86400);
}

int SimulatedValueDecimals(const StationNetwork& network, int32_t sensorId)
{
    const NetworkSensor* sensor = network.FindSensor(sensorId);
    // An id that the network does not know gets three decimals as well.
    return sensor && sensor->dataType == kRainfall ? kRainDecimals : kLevelDecimals;
}
