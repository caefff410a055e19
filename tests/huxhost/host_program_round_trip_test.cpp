// What the host program writes reads back: for every network and replay text
// that the readers take, writing what they read and reading it again gives
// the same stations and batches. The texts are generated from pieces that
// the readers have rules of their own for (case of keywords, signs, blanks,
// control characters, comments, years below 1000, float limits), with fixed
// seeds so that a failure repeats.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "huxhost/input_error.h"
#include "huxhost/network_file.h"
#include "huxhost/replay_file.h"

namespace {

constexpr int kCases = 5000;
// One piece in so many is one that a reader has a rule for, or refuses.
constexpr size_t kOddOneIn = 25;

class TextGenerator {
public:
    explicit TextGenerator(unsigned seed) : m_random(seed) {}

    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }
    bool OneIn(size_t n) { return Below(n) == 0; }
    template <size_t N>
    const char* Pick(const char* const (&pieces)[N])
    {
        return pieces[Below(N)];
    }
    // Mostly a plain piece, now and then one that a reader has a rule for,
    // or refuses.
    template <size_t N, size_t M>
    const char* Pick(const char* const (&usual)[N], const char* const (&odd)[M])
    {
        return OneIn(kOddOneIn) ? Pick(odd) : Pick(usual);
    }

    std::string Blank() { return Pick({" ", " ", "  ", "\t", " \t "}); }
    // Ids from a range wide enough that two lines seldom share one.
    std::string Id(size_t range)
    {
        if (OneIn(kOddOneIn)) return Pick({"0", "-4", "+1", "2147483647", "2147483648", "1x", "\r"});
        return std::to_string(1 + Below(range));
    }
    // Names take odd pieces more often: they run to the end of the line,
    // where a reader drops what a writer wrote.
    std::string Name()
    {
        static const char* const kUsual[] = {"a", "River", "河道站", " ", "站 甲", "'", "\\n", "\t"};
        static const char* const kOdd[] = {"\r", "\r\r", "#c", "x\x01", "\xB1", "\xEF\xBB\xBF", "\x7F", "\x1B[0m"};
        std::string name;
        for (size_t n = Below(4); n > 0; --n) name += OneIn(4) ? Pick(kOdd) : Pick(kUsual);
        return name;
    }

    std::string NetworkLine()
    {
        std::string line = OneIn(10) ? Blank() : "";
        if (OneIn(2)) {
            line += Pick({"RTU", "rtu", "Rtu"}, {"RTUX", "\x01RTU"});
            line += Blank() + Id(40) + Blank() + Pick({"5", "2", "6", "7"}, {"x", "-0"}) + Blank() + Name();
        } else {
            line += Pick({"SENSOR", "sensor"}, {"SENSORS"});
            line += Blank() + Id(40) + Blank() + Id(3) + Blank() + Pick({"100", "201", "0"}, {"-1", "2e2"});
            if (OneIn(2)) line += Blank() + Name();
        }
        if (OneIn(8)) line += Pick({" # comment", "#", "\r"});
        return line;
    }

    std::string Network()
    {
        std::string text = OneIn(10) ? "\xEF\xBB\xBF" : "";
        // Mostly with the RTUs that the sensors name.
        if (!OneIn(4)) text += "RTU 1 5 one\nRTU 2 2 two\nRTU 3 6 three\n";
        for (size_t n = 1 + Below(6); n > 0; --n) text += NetworkLine() + Pick({"\n", "\n", "\r\n", "\n\n"});
        return text;
    }

    std::string Date()
    {
        return std::string(Pick({"2024", "0813", "0100", "0999", "9999"}, {"0099", "224", "0000"})) + "-" +
               Pick({"01", "02", "06", "12"}, {"13", "00"}) + "-" + Pick({"01", "28", "15"}, {"29", "30", "31", "32"});
    }
    std::string Time() { return Pick({"00:00:00", "08:05:00", "23:59:59"}, {"24:00:00", "8:00", "00:60:00"}); }
    std::string Value()
    {
        return Pick(
            {"12.5", "-0", "0", "3.4028235e38", "-3.4028235e38", "1e-45", "1.4e-45", "0.1", "7", "1e-38", "123456.789"},
            {"1e39", "1e-46", "nan", "inf", "1,5", "0x1p3", "+1", ".5", "5."});
    }
    std::string Integer() { return Pick({"0", "3000", "-1", "1", "2147483647", "-2147483648"}, {"x", "3.0", "1e3"}); }

    // RTU k names its own sensor k, now and then another's.
    std::string ReplayLine()
    {
        const std::string rtu = Pick({"1", "2", "3"});
        const std::string sensor = OneIn(kOddOneIn) ? Pick({"1", "2", "3", "12"}) : rtu;
        std::string line = Date() + Blank() + Time() + Blank() + rtu + Blank() + sensor + Blank() + Value() + Blank() +
                           Integer() + Blank() + Integer() + Blank() + Pick({"0", "3"}, {"-7", "x"});
        if (OneIn(8)) line += Pick({" # comment", "\r", " 9"});
        return line;
    }

    std::string Replay()
    {
        std::string text = OneIn(10) ? "\xEF\xBB\xBF" : "";
        for (size_t n = Below(6); n > 0; --n) text += ReplayLine() + Pick({"\n", "\r\n", "\n# between\n"});
        return text;
    }

private:
    std::mt19937 m_random;
};

std::optional<StationNetwork> ReadNetwork(const std::string& text)
{
    try {
        return ParseNetwork(text, "network.txt");
    } catch (const InputError& error) {
        EXPECT_EQ(std::string(error.what()).find_first_of("\r\n"), std::string::npos) << error.what();
        return std::nullopt;
    }
}

std::optional<std::vector<ReplayBatch>> ReadReplay(const std::string& text, const StationNetwork& network)
{
    try {
        return ParseReplay(text, "replay.txt", network);
    } catch (const InputError& error) {
        EXPECT_EQ(std::string(error.what()).find_first_of("\r\n"), std::string::npos) << error.what();
        return std::nullopt;
    }
}

// A network that every generated replay line can name: RTUs 1 to 3, sensors
// 1 to 3 of RTU 1 to 3 in turn.
StationNetwork ReplayNetwork()
{
    StationNetwork network;
    for (int32_t id = 1; id <= 3; ++id) {
        network.AddRtu({id, 5, "rtu"});
        network.AddSensor({id, id, 201, ""});
    }
    return network;
}

TEST(HostProgramRoundTrip, EveryNetworkThatReadsIsWrittenToReadBackTheSame)
{
    TextGenerator generate(20240601);
    int taken = 0;
    for (int i = 0; i < kCases; ++i) {
        const std::string text = generate.Network();
        const std::optional<StationNetwork> read = ReadNetwork(text);
        if (!read) continue;
        ++taken;
        const std::string written = FormatNetwork(*read);
        const std::optional<StationNetwork> again = ReadNetwork(written);
        ASSERT_TRUE(again) << "input:\n" << text << "\nwritten:\n" << written;
        ASSERT_TRUE(again->SameStations(*read)) << "input:\n" << text << "\nwritten:\n" << written;
        EXPECT_EQ(FormatNetwork(*again), written);
    }
    std::cout << taken << " of " << kCases << " generated networks read\n";
    EXPECT_GT(taken, kCases / 10) << "too few generated networks read to say much";
}

TEST(HostProgramRoundTrip, EveryReplayThatReadsIsWrittenToReadBackTheSame)
{
    const StationNetwork network = ReplayNetwork();
    TextGenerator generate(813);
    int taken = 0;
    for (int i = 0; i < kCases; ++i) {
        const std::string text = generate.Replay();
        const std::optional<std::vector<ReplayBatch>> read = ReadReplay(text, network);
        if (!read) continue;
        if (!read->empty()) ++taken;
        const std::string written = FormatReplay(*read);
        const std::optional<std::vector<ReplayBatch>> again = ReadReplay(written, network);
        ASSERT_TRUE(again) << "input:\n" << text << "\nwritten:\n" << written;
        ASSERT_TRUE(SameContent(*again, *read)) << "input:\n" << text << "\nwritten:\n" << written;
    }
    std::cout << taken << " of " << kCases << " generated replays read with batches\n";
    EXPECT_GT(taken, kCases / 5) << "too few generated replays read to say much";
}

}  // namespace
