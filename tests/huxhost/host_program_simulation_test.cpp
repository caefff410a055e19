// The simulated network: every exported RTU type with the data types that
// fit it, plausible five-minute series, the same every time, and the files
// that `huxhost simulate` writes read back to it.
#include <cmath>
#include <map>
#include <set>

#include "huxhost/host_control.h"
#include "huxhost/network_file.h"
#include "huxhost/replay_file.h"
#include "huxhost/simulated_network.h"
#include "tests/huxhost/host_program_process.h"
#include "tests/support/files.h"
#include "tests/support/work_dir.h"

namespace {

// Midnight, so that step 0 of a series opens a calendar day and each slice of 288 five-minute
// steps is one whole day.
const CDateTime kStart(2024, 6, 1, 0, 0, 0);

// Sets only start, days and stations per type and leaves the other options at their defaults. The
// file test compares this result with what the program writes, so its command line has to name the
// same three values.
Simulation Simulate(int days, int stationsPerType)
{
    SimulationOptions options;
    options.start = kStart;
    options.days = days;
    options.stationsPerType = stationsPerType;
    return SimulateNetwork(options);
}

// A multiset, so that a station with two sensors of one data type differs from a station with one,
// while the order of the sensors does not matter.
std::multiset<int32_t> DataTypesOf(const StationNetwork& network, int32_t rtuId)
{
    std::multiset<int32_t> types;
    for (const NetworkSensor& sensor : network.sensors())
        if (sensor.rtuId == rtuId) types.insert(sensor.dataType);
    return types;
}

// Tells whether the value is a multiple of 10^-decimals, with 0.05 of a unit allowed for float
// rounding. 12.34 with one decimal scales to 123.4, which is 0.4 from a whole number and fails;
// 12.3 scales to about 123 and passes.
bool HasDecimals(float value, int decimals)
{
    const double scaled = static_cast<double>(value) * std::pow(10.0, decimals);
    return std::fabs(scaled - std::round(scaled)) < 0.05;
}

class HostProgramSimulation : public huxtest::WorkDirTest {};

TEST_F(HostProgramSimulation, CoversEveryRtuTypeWithTheDataTypesThatFitIt)
{
    const Simulation simulation = Simulate(1, 3);
    const std::map<int32_t, std::multiset<int32_t>> fitting = {
        {2, {100, 201}}, {5, {100, 201}}, {6, {100, 201, 202, 203}}, {7, {100, 201, 204, 205}}, {3, {100}},
    };
    std::map<int32_t, int> stationsOfType;
    int quantityStations = 0;
    for (const NetworkRtu& rtu : simulation.network.rtus()) {
        SCOPED_TRACE(rtu.id);
        ++stationsOfType[rtu.type];
        std::multiset<int32_t> types = DataTypesOf(simulation.network, rtu.id);
        // Erasing by key removes every sensor of data type 0 and returns how many there were. This
        // counts the station once and leaves only the types that the table above lists.
        if (types.erase(0) > 0) ++quantityStations;
        // Has to stop the test here, because at() below throws for a type that the table lacks.
        ASSERT_TRUE(fitting.count(rtu.type)) << "unexpected RTU type " << rtu.type;
        EXPECT_EQ(types, fitting.at(rtu.type));
        EXPECT_FALSE(rtu.name.empty());
    }
    // Three stations of each type as asked, except type 3, which has a single station whatever the
    // option says. The RTU count is therefore 4 * stationsPerType + 1, which the totals in the
    // later tests build on.
    EXPECT_EQ(stationsOfType, (std::map<int32_t, int>{{2, 3}, {3, 1}, {5, 3}, {6, 3}, {7, 3}}));
    EXPECT_EQ(quantityStations, 1);
}

TEST_F(HostProgramSimulation, FeedsFiveMinuteBatchesOfEverySensorForEachDay)
{
    const Simulation simulation = Simulate(2, 1);
    const StationNetwork& network = simulation.network;
    const size_t rtus = network.rtus().size();
    // 288 is 24 hours of 60 / 5 = 12 steps. One station per type makes 5 RTUs, so two days give 2
    // * 288 * 5 = 2880 batches.
    ASSERT_EQ(simulation.batches.size(), 2u * 288u * rtus);
    for (size_t i = 0; i < simulation.batches.size(); ++i) {
        const ReplayBatch& batch = simulation.batches[i];
        // The batches run step by step, and within a step in the order of the network's RTUs. With
        // 5 RTUs, batch 7 is step 7 / 5 = 1, so 00:05, and RTU number 7 % 5 = 2 counted from zero.
        const CDateTime expectedTime = kStart + CDateTimeSpan(0, 0, static_cast<int>(i / rtus) * 5, 0);
        ASSERT_EQ(batch.time.Format("%Y-%m-%d %H:%M:%S"), expectedTime.Format("%Y-%m-%d %H:%M:%S")) << i;
        ASSERT_EQ(batch.rtuId, network.rtus()[i % rtus].id);
        std::multiset<int32_t> types;
        for (const ReplaySample& sample : batch.samples) {
            ASSERT_EQ(network.FindSensor(sample.sensorId)->rtuId, batch.rtuId);
            types.insert(network.FindSensor(sample.sensorId)->dataType);
        }
        ASSERT_EQ(types, DataTypesOf(network, batch.rtuId));
    }
    EXPECT_EQ(simulation.batches.back().time.Format("%Y-%m-%d %H:%M:%S"), "2024-06-02 23:55:00");
}

TEST_F(HostProgramSimulation, RainAccumulatesInShowersAndLevelsMoveSmoothly)
{
    const Simulation simulation = Simulate(3, 2);
    // The pointers refer into simulation.batches, which is const and outlives the map, so nothing
    // moves the samples while the series are read.
    std::map<int32_t, std::vector<const ReplaySample*>> series;
    size_t samples = 0, abnormal = 0, flagged = 0;
    for (const ReplayBatch& batch : simulation.batches)
        for (const ReplaySample& sample : batch.samples) {
            series[sample.sensorId].push_back(&sample);
            ++samples;
            abnormal += sample.stateWord == 3000;
            flagged += sample.flagWord == 1;
            ASSERT_TRUE(sample.stateWord == 0 || sample.stateWord == 3000);
            ASSERT_TRUE(sample.flagWord == 0 || sample.flagWord == 1);
        }
    EXPECT_GT(abnormal, 0u);
    // Two stations per type have 26 sensors, so three days give 26 * 864 = 22464 samples. Abnormal
    // ones have to stay below 1123 and flagged ones below 4492, but each kind has to occur.
    EXPECT_LT(abnormal, samples / 20);
    EXPECT_GT(flagged, 0u);
    EXPECT_LT(flagged, samples / 5);

    for (const auto& [sensorId, values] : series) {
        SCOPED_TRACE(sensorId);
        const bool rain = simulation.network.FindSensor(sensorId)->dataType == 100;
        for (size_t day = 0; day < 3; ++day) {
            int rising = 0;
            // Begins at the second step of the day, so that both readings of a pair belong to the
            // same day. The change from step 287 to 288, over midnight, is not compared.
            for (size_t step = day * 288 + 1; step < (day + 1) * 288; ++step) {
                const float before = values[step - 1]->value, now = values[step]->value;
                if (rain) {
                    ASSERT_GE(now, before) << "a gauge reading fell at step " << step;
                    rising += now > before;
                } else {
                    // The bound grows with the level: around 95 it is 0.475 + 0.01 = 0.485 per
                    // step. The fixed 0.01 leaves room for change where the level is near zero.
                    ASSERT_LT(std::fabs(now - before), 0.005f * std::fabs(before) + 0.01f)
                        << "a level jumped at step " << step;
                }
                ASSERT_TRUE(HasDecimals(now, rain ? 1 : 3)) << now;
            }
            if (rain) {
                EXPECT_GT(rising, 0) << "no shower on day " << day;
                // 144 is half of the day's 288 steps.
                EXPECT_LT(rising, 144) << "rain all day " << day;
            }
        }
    }
}

TEST_F(HostProgramSimulation, StartsYesterdayAtMidnightByDefault)
{
    // The two clocks make the step back cross a leap day and a change of year, and both times of
    // day have to be cut to midnight.
    HostSetClock(CDateTime(2024, 3, 1, 0, 30, 0));
    EXPECT_EQ(DefaultSimulationStart().Format("%Y-%m-%d %H:%M:%S"), "2024-02-29 00:00:00");
    HostSetClock(CDateTime(2025, 1, 1, 23, 59, 59));
    EXPECT_EQ(DefaultSimulationStart().Format("%Y-%m-%d %H:%M:%S"), "2024-12-31 00:00:00");
}

TEST_F(HostProgramSimulation, TheSameOptionsGiveTheSameFiles)
{
    // The written text is compared, so a difference counts as soon as it would show in a file.
    const std::string first = FormatReplay(Simulate(1, 2).batches);
    EXPECT_EQ(FormatReplay(Simulate(1, 2).batches), first);
    EXPECT_EQ(FormatNetwork(Simulate(1, 2).network), FormatNetwork(Simulate(1, 2).network));
}

TEST_F(HostProgramSimulation, WrittenFilesReadBackToTheSimulation)
{
    const huxtest::ProgramResult result = huxtest::RunHuxhost(
        {"simulate", "--out", "sim/a", "--start", "2024-06-01 00:00:00", "--days", "1", "--stations-per-type", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The counts follow from the options: 4 * 2 + 1 = 9 RTUs; (2 + 2 + 4 + 4) * 2 = 24 sensors,
    // one rain gauge of type 3 and one sensor of type 0 make 26. With 288 steps that is 2592
    // batches and 7488 samples.
    EXPECT_EQ(result.out,
              "huxhost: wrote sim/a/network.txt (9 RTUs, 26 sensors) and sim/a/replay.txt (2592 batches, "
              "7488 samples)\n");

    const Simulation expected = Simulate(1, 2);
    // The network comes first because the replay reader takes it as an argument.
    const StationNetwork network = ReadNetworkFile(PathIn("sim/a/network.txt"));
    EXPECT_EQ(FormatNetwork(network), FormatNetwork(expected.network));
    const std::vector<ReplayBatch> batches = ReadReplayFile(PathIn("sim/a/replay.txt"), network);
    ASSERT_EQ(batches.size(), expected.batches.size());
    for (size_t i = 0; i < batches.size(); ++i) {
        ASSERT_EQ(batches[i].time, expected.batches[i].time);
        ASSERT_EQ(batches[i].rtuId, expected.batches[i].rtuId);
        ASSERT_EQ(batches[i].samples.size(), expected.batches[i].samples.size());
        for (size_t k = 0; k < batches[i].samples.size(); ++k) {
            // Exact equality on purpose: the decimal text has to keep enough digits to give back
            // the same float.
            ASSERT_EQ(batches[i].samples[k].value, expected.batches[i].samples[k].value);
            ASSERT_EQ(batches[i].samples[k].stateWord, expected.batches[i].samples[k].stateWord);
            ASSERT_EQ(batches[i].samples[k].flagWord, expected.batches[i].samples[k].flagWord);
        }
    }
    EXPECT_NE(huxtest::ReadFile(PathIn("sim/a/replay.txt")).find("2024-06-01 00:00:00 1201 12012 "), std::string::npos);
}

// Networks of thousands of stations: every RTU and sensor id its own, the
// stations of a smaller network kept with their ids, and a replay of a few
// steps instead of whole days.
TEST_F(HostProgramSimulation, MakesNetworksOfThousandsOfStationsWithIdsOfTheirOwn)
{
    SimulationOptions options;
    options.start = kStart;
    // Two steps in place of a number of days keep the replay at 2 * 5001 batches; a whole day
    // would have 288 * 5001.
    options.steps = 2;
    options.stationsPerType = 1250;
    const Simulation large = SimulateNetwork(options);
    ASSERT_EQ(large.network.rtus().size(), 5001u);
    std::set<int32_t> rtuIds, sensorIds;
    // insert() reports false in second when the id is already in the set, so a duplicate is named
    // by its own failure.
    for (const NetworkRtu& rtu : large.network.rtus()) EXPECT_TRUE(rtuIds.insert(rtu.id).second) << rtu.id;
    for (const NetworkSensor& sensor : large.network.sensors())
        EXPECT_TRUE(sensorIds.insert(sensor.id).second) << sensor.id;
    // These ids cover both lengths, four digits and six; the last one ends in 1250, the number of
    // stations asked for per type.
    EXPECT_EQ(rtuIds.count(1299), 1u);
    EXPECT_EQ(rtuIds.count(120100), 1u);
    EXPECT_EQ(rtuIds.count(171250), 1u);
    ASSERT_EQ(large.batches.size(), 2u * 5001u);
    EXPECT_EQ(large.batches.back().time.Format("%Y-%m-%d %H:%M:%S"), "2024-06-01 00:05:00");

    // Growing a network must not renumber it: each station of the small one is looked up by id in
    // the large one and has to keep its type and name.
    const Simulation small = Simulate(1, 3);
    for (const NetworkRtu& rtu : small.network.rtus()) {
        const NetworkRtu* same = large.network.FindRtu(rtu.id);
        ASSERT_NE(same, nullptr) << rtu.id;
        EXPECT_EQ(same->type, rtu.type);
        EXPECT_EQ(same->name, rtu.name);
    }
}

// A replay of an early year keeps its four-digit year, so that `run` takes
// what `simulate` wrote.
TEST_F(HostProgramSimulation, AnEarlyStartWritesAReplayThatRunTakes)
{
    const huxtest::ProgramResult written = huxtest::RunHuxhost(
        {"simulate", "--out", "early", "--start", "0813-01-01 00:00:00", "--stations-per-type", "1"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    // The leading line break ties the match to the start of a line, so that the 813 inside 0813 is
    // not found.
    EXPECT_EQ(huxtest::ReadFile(PathIn("early/replay.txt")).find("\n813-"), std::string::npos);
    EXPECT_NE(huxtest::ReadFile(PathIn("early/replay.txt")).find("\n0813-01-01 23:55:00 "), std::string::npos);

    const huxtest::ProgramResult run = huxtest::RunHuxhost(
        {"run", FAKE_PLUGIN_PATH, "--network", "early/network.txt", "--replay", "early/replay.txt", "--linger", "0"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // An exit code of 0 alone would let a complaint about the replay pass, so the error output has
    // to be empty too.
    EXPECT_EQ(run.err, "");
}

}  // namespace
