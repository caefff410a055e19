// The real program with test plug-ins: the loader refuses what it cannot
// use, `info` prints the plug-in's description, and `run` calls the exports
// in the host's order with the batches of the replay, byte for byte, while
// the sensor history holds the samples delivered before.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "host/sample_batch.h"
#include "tests/huxhost/host_program_process.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/samples.h"
#include "tests/support/waiting.h"
#include "tests/support/work_dir.h"

namespace {

using huxtest::ReadFile;
using huxtest::RunHuxhost;
using huxtest::TextLines;
using huxtest::WriteFile;

// Runs huxhost with a recording plug-in, one that lacks an export, and the project's own, whose
// paths the build supplies as macros. WriteInput puts both input files in place, RunHuxhost starts
// the program, and Calls reads back the lines the plug-in left in plugin_calls.txt. The run test
// compares these with a list built from the same replay values through SampleLine, Hex and G9, so
// a change to the texts below must be carried into that list.
const char* const kNetwork =
    "RTU 1 2 水库站 甲\n"
    "RTU 2 5 河道站\n"
    "SENSOR 11 1 100 雨量\n"
    "SENSOR 12 1 201 水位\n"
    "SENSOR 21 2 201\n";
// Six lines make four batches, a new one starting where the RTU or the time changes: two samples
// of RTU 1 at 08:00, one of RTU 2 at 08:00, two of RTU 1 at 08:05 and one of RTU 2 at 08:10.
const char* const kReplay =
    "2024-06-01 08:00:00 1 11 10.5 0 0 0\n"
    "2024-06-01 08:00:00 1 12 95.125 3000 1 0\n"
    "2024-06-01 08:00:00 2 21 12.5 0 0 3\n"
    "2024-06-01 08:05:00 1 11 11 0 0 0\n"
    "2024-06-01 08:05:00 1 12 95.13 0 0 0\n"
    "2024-06-01 08:10:00 2 21 12.55 0 0 3\n";

// Covers the whole record in memory order, padding included, so a stray byte shows up as a
// difference.
std::string Hex(const HuxSample& sample)
{
    std::string text;
    char digits[3];
    for (size_t i = 0; i < sizeof sample; ++i) {
        // Read as unsigned char: a negative char would widen to ffffffa5 and be cut to "ff", where
        // a5 is wanted.
        std::snprintf(digits, sizeof digits, "%02x", reinterpret_cast<const unsigned char*>(&sample)[i]);
        text += digits;
    }
    return text;
}

// Nine significant digits tell any two floats apart. 95.13f comes out as 95.1299973, while exact
// values such as 10.5 stay short and are written literally in the expected list.
std::string G9(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// The record the host builds for a replay line: every byte not named stays 0.
std::string SampleLine(int32_t sensor, const CDateTime& time, float value, int32_t state, int32_t flag,
                       const std::string& definition, const std::string& previous)
{
    // Both fields expect the same earlier sample, because the history must not yet hold the batch
    // being delivered.
    return "sample " + Hex(huxtest::MakeSample(sensor, time, value, state, flag)) + " sensor=" + definition +
           " before=" + previous + " upto=" + previous;
}

class HostProgramPlugin : public huxtest::WorkDirTest {
protected:
    std::vector<std::string> Calls() { return TextLines(ReadFile(PathIn("plugin_calls.txt"))); }

    void WriteInput()
    {
        WriteFile(PathIn("network.txt"), kNetwork);
        WriteFile(PathIn("replay.txt"), kReplay);
    }
};

TEST_F(HostProgramPlugin, InfoPrintsTheThreeValuesOfGetExtDBInfo)
{
    const huxtest::ProgramResult result = RunHuxhost({"info", FAKE_PLUGIN_PATH});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "7\nFAKE-1\n记录调用的测试插件\n");
    // No HUXLibInit or HUXLibExit in the list: info loads the plug-in and asks for its description
    // without starting it.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"load", "GetExtDBInfo", "unload"}));
}

TEST_F(HostProgramPlugin, APluginWithoutAnExportIsRefusedByName)
{
    // With valid input the plug-in is the one thing wrong; bad input would end the run earlier
    // with code 1.
    WriteInput();
    const std::string expected =
        std::string("huxhost: ") + INCOMPLETE_PLUGIN_PATH + ": the plug-in lacks the export OutLocalData\n";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"info", INCOMPLETE_PLUGIN_PATH},
          std::vector<std::string>{"run", INCOMPLETE_PLUGIN_PATH, "--network", "network.txt", "--replay", "replay.txt",
                                   "--linger", "0"}}) {
        SCOPED_TRACE(arguments.front());
        const huxtest::ProgramResult result = RunHuxhost(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, expected);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(huxtest::FileExists(PathIn("plugin_calls.txt"))) << "an export of the refused plug-in ran";
}

TEST_F(HostProgramPlugin, ALibraryThatDoesNotLoadIsNamed)
{
    // This file exists but is no library, while missing.so does not exist, so the load fails for
    // two different reasons.
    WriteFile(PathIn("not_a_plugin.so"), "plain text\n");
    for (const char* path : {"missing.so", "not_a_plugin.so"}) {
        SCOPED_TRACE(path);
        const huxtest::ProgramResult result = RunHuxhost({"info", path});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err.rfind(std::string("huxhost: ") + path + ": cannot load the plug-in: ", 0), 0u)
            << result.err;
        EXPECT_EQ(TextLines(result.err).size(), 1u) << result.err;
    }
}

// A plug-in that reports batches given up makes the run fail: the host says
// how many, after the line of what it fed.
TEST_F(HostProgramPlugin, ARunWhosePluginGaveUpBatchesExitsFour)
{
    WriteInput();
    huxtest::WriteFile("abandon_batches.txt", "3\n");
    const huxtest::ProgramResult result =
        RunHuxhost({"run", FAKE_PLUGIN_PATH, "--network", "network.txt", "--replay", "replay.txt", "--linger", "0"});
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.out, std::string("huxhost: fed 4 batches, 6 samples to ") + FAKE_PLUGIN_PATH + "\n");
    EXPECT_EQ(result.err, "huxhost: the plug-in gave up 3 batches that it had accepted\n");
}

TEST_F(HostProgramPlugin, RunFeedsEveryBatchInOrderAndRecordsEachSampleAfterItsBatch)
{
    WriteInput();
    const huxtest::ProgramResult result = RunHuxhost({"run", FAKE_PLUGIN_PATH, "--network", "network.txt", "--replay",
                                                      "replay.txt", "--linger", "0", "--follow-clock"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, std::string("huxhost: fed 4 batches, 6 samples to ") + FAKE_PLUGIN_PATH + "\n");

    const CDateTime t0(2024, 6, 1, 8, 0, 0), t5(2024, 6, 1, 8, 5, 0), t10(2024, 6, 1, 8, 10, 0);
    const std::string at0 = "2024-06-01 08:00:00", at5 = "2024-06-01 08:05:00", at10 = "2024-06-01 08:10:00";
    // With --follow-clock each batch sees the clock at its own time. At 08:10 sensor 21 has 08:00
    // as its previous sample, since RTU 2 sent nothing at 08:05. The history lines between
    // HUXLibExit and unload require the history to outlive the plug-in's exit call.
    const std::vector<std::string> expected = {
        "load",
        "HUXLibInit",
        "batch 1 0 " + at0 + " clock=" + at0 + " count=2 rtu=2/水库站 甲",
        SampleLine(11, t0, 10.5f, 0, 0, "100/1", "none"),
        SampleLine(12, t0, 95.125f, 3000, 1, "201/1", "none"),
        "batch 2 3 " + at0 + " clock=" + at0 + " count=1 rtu=5/河道站",
        SampleLine(21, t0, 12.5f, 0, 0, "201/2", "none"),
        "batch 1 0 " + at5 + " clock=" + at5 + " count=2 rtu=2/水库站 甲",
        SampleLine(11, t5, 11.0f, 0, 0, "100/1", at0 + " 10.5"),
        SampleLine(12, t5, 95.13f, 0, 0, "201/1", at0 + " 95.125"),
        "batch 2 3 " + at10 + " clock=" + at10 + " count=1 rtu=5/河道站",
        SampleLine(21, t10, 12.55f, 0, 0, "201/2", at0 + " 12.5"),
        "HUXLibExit",
        "history 11 " + at5 + " 11",
        "history 12 " + at5 + " " + G9(95.13f),
        "history 21 " + at10 + " " + G9(12.55f),
        "unload",
    };
    EXPECT_EQ(Calls(), expected);
    EXPECT_NE(ReadFile(PathIn("huxhost.log")).find("fake plug-in started"), std::string::npos);
    // Without --log-stderr the log text stays in huxhost.log.
    EXPECT_EQ(result.err, "");
}

// systemctl stop sends SIGTERM, Ctrl-C SIGINT: either ends the wait for the
// plug-in's worker at once and stops the plug-in in order, so that it writes
// or keeps what it accepted, and the run ends as a whole run does.
TEST_F(HostProgramPlugin, AStopSignalStopsThePluginInOrder)
{
    struct StopCase {
        int signal;
        const char* name;
    };
    for (const StopCase& stop : {StopCase{SIGTERM, "SIGTERM"}, StopCase{SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(stop.name);
        WriteInput();
        std::remove("plugin_calls.txt");
        // Without the stop, the run would wait an hour after the last batch.
        huxtest::RunningProgram run(HUXHOST_PATH, {"run", FAKE_PLUGIN_PATH, "--network", "network.txt", "--replay",
                                                   "replay.txt", "--linger", "3600"});
        ASSERT_TRUE(run.started());
        const std::string lastBatch = "batch 2 3 2024-06-01 08:10:00";
        ASSERT_TRUE(huxtest::WaitUntil(
            [&] { return ReadFile(PathIn("plugin_calls.txt")).find(lastBatch) != std::string::npos; },
            huxtest::kWaitBound, [&] { return "calls: " + ReadFile(PathIn("plugin_calls.txt")); }));

        run.Signal(stop.signal);
        const huxtest::ProgramResult result = run.Wait();

        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, std::string("huxhost: ") + stop.name + ": stopped after 4 of 4 batches\n");
        EXPECT_EQ(result.out, std::string("huxhost: fed 4 batches, 6 samples to ") + FAKE_PLUGIN_PATH + "\n");
        const std::vector<std::string> calls = Calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_NE(std::find(calls.begin(), calls.end(), "HUXLibExit"), calls.end());
        EXPECT_EQ(calls.back(), "unload");
    }
}

// A followed replay is fed as it grows: whole lines only (a line still being
// written waits for its end), a bad line named and left out, a file written
// anew read from its start; the run goes on until it is stopped.
TEST_F(HostProgramPlugin, AFollowedReplayIsFedAsItGrowsUntilTheStop)
{
    WriteInput();
    std::remove("plugin_calls.txt");
    huxtest::RunningProgram run(
        HUXHOST_PATH, {"run", FAKE_PLUGIN_PATH, "--network", "network.txt", "--replay", "replay.txt", "--follow"});
    ASSERT_TRUE(run.started());
    const auto waitForCall = [&](const std::string& call) {
        return huxtest::WaitUntil(
            [&] { return ReadFile(PathIn("plugin_calls.txt")).find(call) != std::string::npos; }, huxtest::kWaitBound,
            [&] { return "waited for '" + call + "'; calls: " + ReadFile(PathIn("plugin_calls.txt")); });
    };
    ASSERT_TRUE(waitForCall("batch 2 3 2024-06-01 08:10:00"));

    // Line 7 is bad, line 8 whole, line 9 not yet ended.
    std::ofstream(PathIn("replay.txt"), std::ios::app) << "2024-06-01 08:15:00 1 99 1 0 0 0\n"
                                                          "2024-06-01 08:15:00 1 11 11.5 0 0 0\n"
                                                          "2024-06-01 08:20:00 2 21 12.";
    ASSERT_TRUE(waitForCall("batch 1 0 2024-06-01 08:15:00"));
    std::ofstream(PathIn("replay.txt"), std::ios::app) << "75 0 0 3\n";
    ASSERT_TRUE(waitForCall("batch 2 3 2024-06-01 08:20:00"));
    // Rotated: a new file, shorter than what was read.
    WriteFile(PathIn("replay.txt"), "2024-06-01 08:25:00 1 12 96 0 0 0\n");
    ASSERT_TRUE(waitForCall("batch 1 0 2024-06-01 08:25:00"));

    run.Signal(SIGTERM);
    const huxtest::ProgramResult result = run.Wait();

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, std::string("huxhost: fed 7 batches, 9 samples to ") + FAKE_PLUGIN_PATH + "\n");
    EXPECT_EQ(result.err,
              "huxhost: replay.txt:7: unknown sensor 99 (not in the network); the line is left out\n"
              "huxhost: replay.txt is shorter than before: it is read again from its start\n"
              "huxhost: SIGTERM: stopped after 7 batches\n");
    const std::string calls = ReadFile(PathIn("plugin_calls.txt"));
    EXPECT_NE(calls.find(SampleLine(21, CDateTime(2024, 6, 1, 8, 20, 0), 12.75f, 0, 0, "201/2",
                                    "2024-06-01 08:10:00 " + G9(12.55f))),
              std::string::npos)
        << "the line written in two parts is one sample: " << calls;
    EXPECT_EQ(TextLines(calls).back(), "unload");
}

TEST_F(HostProgramPlugin, LogStderrCopiesTheHostLog)
{
    WriteInput();
    const huxtest::ProgramResult result = RunHuxhost({"run", FAKE_PLUGIN_PATH, "--network", "network.txt", "--replay",
                                                      "replay.txt", "--linger", "0", "--log-stderr"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("fake plug-in started"), std::string::npos) << result.err;
}

// A host under a soft limit below its hard one raises it before the plug-in
// loads, and its log says so first.
TEST_F(HostProgramPlugin, TheSoftLimitOfOpenFilesIsRaisedToTheHardOneAtStart)
{
    WriteInput();
    const huxtest::ProgramResult result = huxtest::RunProgram(
        "/usr/bin/prlimit", {"--nofile=256:1024", "--", HUXHOST_PATH, "run", FAKE_PLUGIN_PATH, "--network",
                             "network.txt", "--replay", "replay.txt", "--linger", "0"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> log = TextLines(ReadFile(PathIn("huxhost.log")));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().substr(20), "huxhost: open files allowed: 1024 (raised from 256, the hard limit)");
}

TEST_F(HostProgramPlugin, InfoOfThePlugInOfThisProject)
{
    const huxtest::ProgramResult result = RunHuxhost({"info", REAL_PLUGIN_PATH});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "4\nSL323-2005\n水利行业标准实时雨水情数据库\n");
}

}  // namespace
