// The network and replay files as the host program reads them: batching of
// consecutive lines, what a hand-written file may contain, and the written
// form read back.
#include <set>

#include "huxhost/input_error.h"
#include "huxhost/network_file.h"
#include "huxhost/replay_file.h"
#include "tests/support/work_dir.h"

namespace {

// Mixes what a text editor may leave behind: a byte order mark, CR LF endings, comments after
// data, and keywords in different cases. Sensor 21 names RTU 2 two lines before that RTU is
// defined, so references can't be checked until the whole text is read.
const char* const kNetwork =
    "\xEF\xBB\xBF# network written by hand\r\n"
    "RTU 1 2 东湖  水库   # two blanks inside the name\r\n"
    "sensor 11 1 100 雨量\r\n"
    "SENSOR 21 2 201\r\n"
    "Rtu 2 5 河道站\r\n"
    "SENSOR 12 1 201 库 水位\r\n";

class HostProgramFiles : public huxtest::WorkDirTest {
protected:
    // Parses the text in memory; "network.txt" is not opened.
    StationNetwork Network() { return ParseNetwork(kNetwork, "network.txt"); }
};

TEST_F(HostProgramFiles, NetworkKeepsNamesWithBlanksAndTakesSensorsBeforeTheirRtu)
{
    const StationNetwork network = Network();
    ASSERT_EQ(network.rtus().size(), 2u);
    EXPECT_EQ(network.rtus()[0].id, 1);
    EXPECT_EQ(network.rtus()[0].type, 2);
    // The two blanks inside the name stay, while those between the name and the comment are
    // dropped.
    EXPECT_EQ(network.rtus()[0].name, "东湖  水库");
    EXPECT_EQ(network.rtus()[1].name, "河道站");
    ASSERT_EQ(network.sensors().size(), 3u);
    // FindSensor returns null for an unknown id, so the pointer is checked before its fields are
    // read.
    const NetworkSensor* early = network.FindSensor(21);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->rtuId, 2);
    EXPECT_EQ(early->dataType, 201);
    // The line of sensor 21 ends after the data type; the missing name becomes an empty text and
    // is no error.
    EXPECT_EQ(early->name, "");
    EXPECT_EQ(network.FindSensor(12)->name, "库 水位");
}

TEST_F(HostProgramFiles, ConsecutiveLinesOfOneTimeRtuAndKindFormOneBatch)
{
    const std::string replay =
        "2024-06-01 08:00:00 1 11 10.5 0 0 0\n"
        "\n"
        "# a comment does not end the batch\n"
        "2024-06-01 08:00:00 1 12 95.125 3000 1 0\r\n"
        "2024-06-01 08:00:00 1 11 10.5 0 0 3   # another kind\n"
        "2024-06-01 08:00:00 2 21 12.5 0 0 3\n"
        "2024-06-01 08:05:00 2 21 12.55 0 0 3\n"
        "2024-06-01 08:00:00 1 11 10.6 -5 2 0  # same key as the first, but not next to it\n";
    const std::vector<ReplayBatch> batches = ParseReplay(replay, "replay.txt", Network());

    struct Expected {
        int32_t rtu, kind;
        CDateTime time;
        std::vector<int> lines;
    };
    // The line numbers count blank and comment lines too, which is why the first batch holds 1 and
    // 4.
    const Expected expected[] = {
        {1, 0, CDateTime(2024, 6, 1, 8, 0, 0), {1, 4}}, {1, 3, CDateTime(2024, 6, 1, 8, 0, 0), {5}},
        {2, 3, CDateTime(2024, 6, 1, 8, 0, 0), {6}},    {2, 3, CDateTime(2024, 6, 1, 8, 5, 0), {7}},
        {1, 0, CDateTime(2024, 6, 1, 8, 0, 0), {8}},
    };
    ASSERT_EQ(batches.size(), std::size(expected));
    for (size_t i = 0; i < batches.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(batches[i].rtuId, expected[i].rtu);
        EXPECT_EQ(batches[i].kind, expected[i].kind);
        EXPECT_EQ(batches[i].time.GetOleDate(), expected[i].time.GetOleDate());
        ASSERT_EQ(batches[i].samples.size(), expected[i].lines.size());
        for (size_t k = 0; k < expected[i].lines.size(); ++k)
            EXPECT_EQ(batches[i].samples[k].line, expected[i].lines[k]);
    }
    const ReplaySample& second = batches[0].samples[1];
    EXPECT_EQ(second.sensorId, 12);
    // 95.125 has an exact float form. For 10.6 further down, the parser must arrive at the same
    // nearest float as the compiler.
    EXPECT_EQ(second.value, 95.125f);
    EXPECT_EQ(second.stateWord, 3000);
    EXPECT_EQ(second.flagWord, 1);
    EXPECT_EQ(batches[4].samples[0].stateWord, -5);
    EXPECT_EQ(batches[4].samples[0].flagWord, 2);
    EXPECT_EQ(batches[4].samples[0].value, 10.6f);
}

TEST_F(HostProgramFiles, EmptyFilesGiveNothing)
{
    const StationNetwork network = ParseNetwork("# nothing yet\n\n", "network.txt");
    EXPECT_TRUE(network.rtus().empty());
    // An empty replay is valid and gives no batches, even with a network that has sensors.
    EXPECT_TRUE(ParseReplay("", "replay.txt", Network()).empty());
}

TEST_F(HostProgramFiles, WrittenFilesReadBackToTheSameNetworkAndBatches)
{
    const StationNetwork network = Network();
    // The written text is parsed again and the entries are matched by id, so the order of lines in
    // the written file does not matter here.
    const StationNetwork again = ParseNetwork(FormatNetwork(network), "again.txt");
    ASSERT_EQ(again.rtus().size(), network.rtus().size());
    for (const NetworkRtu& rtu : network.rtus()) {
        const NetworkRtu* read = again.FindRtu(rtu.id);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->type, rtu.type);
        EXPECT_EQ(read->name, rtu.name);
    }
    for (const NetworkSensor& sensor : network.sensors()) {
        const NetworkSensor* read = again.FindSensor(sensor.id);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->rtuId, sensor.rtuId);
        EXPECT_EQ(read->dataType, sensor.dataType);
        EXPECT_EQ(read->name, sensor.name);
    }

    // 0.1f, 123456.7f and 1e-7f come back equal only if enough digits are written; nine
    // significant digits suffice for a float. The last two batches share time and kind and differ
    // in the RTU, so they must stay apart when read.
    std::vector<ReplayBatch> batches = {
        {CDateTime(1999, 12, 31, 23, 55, 0), 1, 0, {{11, 0.1f, 3000, 1, 0}, {12, -2.75f, 0, 0, 0}}},
        {CDateTime(2000, 1, 1, 0, 0, 0), 1, 3, {{11, 123456.7f, 0, 0, 0}}},
        {CDateTime(2000, 1, 1, 0, 0, 0), 2, 3, {{21, 1e-7f, -1, -1, 0}}},
    };
    const std::vector<ReplayBatch> read = ParseReplay(FormatReplay(batches), "again.txt", network);
    ASSERT_EQ(read.size(), batches.size());
    for (size_t i = 0; i < read.size(); ++i) {
        // Times are compared as text down to the second, which is the precision the replay lines
        // carry.
        EXPECT_EQ(read[i].time.Format("%Y-%m-%d %H:%M:%S"), batches[i].time.Format("%Y-%m-%d %H:%M:%S"));
        EXPECT_EQ(read[i].rtuId, batches[i].rtuId);
        EXPECT_EQ(read[i].kind, batches[i].kind);
        ASSERT_EQ(read[i].samples.size(), batches[i].samples.size());
        // The four data fields are compared but not the line numbers, which depend on where a
        // sample stands in the written text.
        for (size_t k = 0; k < read[i].samples.size(); ++k) {
            EXPECT_EQ(read[i].samples[k].sensorId, batches[i].samples[k].sensorId);
            EXPECT_EQ(read[i].samples[k].value, batches[i].samples[k].value);
            EXPECT_EQ(read[i].samples[k].stateWord, batches[i].samples[k].stateWord);
            EXPECT_EQ(read[i].samples[k].flagWord, batches[i].samples[k].flagWord);
        }
    }
}

TEST_F(HostProgramFiles, TheHandWrittenExamplesRead)
{
    const StationNetwork network = ReadNetworkFile(SourceDir() + "/examples/network.txt");
    // The sets drop duplicates, so these checks ask which types occur, not how often.
    std::set<int32_t> rtuTypes, dataTypes;
    for (const NetworkRtu& rtu : network.rtus()) rtuTypes.insert(rtu.type);
    for (const NetworkSensor& sensor : network.sensors()) dataTypes.insert(sensor.dataType);
    EXPECT_EQ(rtuTypes, (std::set<int32_t>{2, 3, 5, 6, 7}));
    EXPECT_EQ(dataTypes, (std::set<int32_t>{0, 100, 201, 202, 203, 204, 205}));
    const std::vector<ReplayBatch> batches = ReadReplayFile(SourceDir() + "/examples/replay.txt", network);
    // These totals describe the example files as they are; adding or regrouping lines there means
    // changing the numbers here.
    EXPECT_EQ(batches.size(), 15u);
    EXPECT_EQ(SampleTotal(batches), 34u);
    EXPECT_EQ(batches.back().kind, 3);
}

TEST_F(HostProgramFiles, ReplayErrorsNameTheFileAndLine)
{
    try {
        ParseReplay("\n# x\n2024-06-01 08:00:00 1 21 1 0 0 0\n", "some/replay.txt", Network());
        // Reached only if nothing was thrown. An exception of another type is not caught below and
        // fails the test through gtest.
        FAIL() << "a sensor of another RTU was accepted";
    } catch (const InputError& error) {
        EXPECT_STREQ(error.what(), "some/replay.txt:3: sensor 21 belongs to RTU 2, not to RTU 1");
    }
}

}  // namespace
