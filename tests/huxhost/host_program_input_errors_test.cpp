// Bad input to the real program: each gives one message naming the file and
// the line, a non-zero exit code, and never reaches the plug-in.
#include <unistd.h>

#include <filesystem>
#include <sys/stat.h>

#include "tests/huxhost/host_program_process.h"
#include "tests/support/files.h"
#include "tests/support/work_dir.h"

namespace {

using huxtest::FileExists;
using huxtest::RunHuxhost;
using huxtest::WriteFile;

const std::string kNetwork =
    "# two stations\n"
    "RTU 5 5 河道站 甲\n"
    "RTU 6 6 泵站\n"
    "SENSOR 51 5 201 水位\n"
    "SENSOR 61 6 202\n";
const std::string kReplay = "2024-06-01 08:00:00 5 51 12.5 0 0 0\n";

// One row of the table: both input files in full and the complaint they must cause.
struct BadInput {
    // Names the row in the failure output through SCOPED_TRACE.
    const char* what;
    // Some rows replace the network with a short one that lacks the RTU or sensor kReplay uses.
    // They still expect the network's message, so the network has to be checked before the replay.
    std::string network;
    std::string replay;
    // Held without the "huxhost: " in front and the line feed behind, which ExpectRefused adds.
    std::string message;  // the whole line on standard error
};

const BadInput kBadInputs[] = {
    {"unknown line kind", kNetwork + "STATION 7 2 x\n", kReplay,
     "network.txt:6: unknown line kind 'STATION' (expected RTU or SENSOR)"},
    {"RTU id not an integer", "RTU 5x 5 name\n", kReplay, "network.txt:1: bad RTU id '5x' (not an integer)"},
    {"RTU without type", "\n\nRTU 5\n", kReplay, "network.txt:3: missing RTU type (expected RTU <id> <type> <name>)"},
    {"RTU without name", "RTU 5 5   # no name\n", kReplay,
     "network.txt:1: RTU without a name (expected RTU <id> <type> <name>)"},
    {"duplicate RTU", kNetwork + "RTU 6 2 again\n", kReplay,
     "network.txt:6: duplicate RTU id 6 (first defined on line 3)"},
    {"duplicate sensor", kNetwork + "SENSOR 51 6 203\n", kReplay,
     "network.txt:6: duplicate sensor id 51 (first defined on line 4)"},
    {"sensor data type not an integer", "RTU 5 5 x\nSENSOR 51 5 level\n", kReplay,
     "network.txt:2: bad data type 'level' (not an integer)"},
    {"sensor id out of range", "RTU 5 5 x\nSENSOR 99999999999 5 201\n", kReplay,
     "network.txt:2: bad sensor id '99999999999' (not an integer)"},
    {"sensor of an unknown RTU", kNetwork + "SENSOR 91 9 100 雨量\n", kReplay,
     "network.txt:6: sensor 91 belongs to unknown RTU 9"},
    {"name not UTF-8", "RTU 5 5 \xB1\xC3\n", kReplay, "network.txt:1: name is not valid UTF-8"},
    {"too few fields", kNetwork, "# a comment\n2024-06-01 08:00:00 5 51 12.5 0 0\n",
     "replay.txt:2: expected 8 fields, found 7 (<YYYY-MM-DD> <HH:MM:SS> <rtu> <sensor> <value> <state> <flag> <kind>)"},
    {"too many fields", kNetwork, kReplay + "2024-06-01 08:00:00 5 51 12.5 0 0 0 9\n",
     "replay.txt:2: expected 8 fields, found 9 (<YYYY-MM-DD> <HH:MM:SS> <rtu> <sensor> <value> <state> <flag> <kind>)"},
    {"malformed date", kNetwork, "2024/06/01 08:00:00 5 51 12.5 0 0 0\n",
     "replay.txt:1: bad date '2024/06/01' (expected YYYY-MM-DD)"},
    {"malformed time", kNetwork, "2024-06-01 8:00 5 51 12.5 0 0 0\n",
     "replay.txt:1: bad time '8:00' (expected HH:MM:SS)"},
    {"impossible day", kNetwork, kReplay + "2023-02-29 08:00:00 5 51 12.5 0 0 0\n",
     "replay.txt:2: impossible date or time 2023-02-29 08:00:00"},
    {"impossible month", kNetwork, "2024-13-01 08:00:00 5 51 12.5 0 0 0\n",
     "replay.txt:1: impossible date or time 2024-13-01 08:00:00"},
    {"impossible hour", kNetwork, "2024-06-01 24:00:00 5 51 12.5 0 0 0\n",
     "replay.txt:1: impossible date or time 2024-06-01 24:00:00"},
    {"RTU not an integer", kNetwork, "2024-06-01 08:00:00 five 51 12.5 0 0 0\n",
     "replay.txt:1: bad RTU id 'five' (not an integer)"},
    {"unknown RTU", kNetwork, kReplay + "2024-06-01 08:00:00 9 51 12.5 0 0 0\n",
     "replay.txt:2: unknown RTU 9 (not in the network)"},
    {"unknown sensor", kNetwork, "2024-06-01 08:00:00 5 52 12.5 0 0 0\n",
     "replay.txt:1: unknown sensor 52 (not in the network)"},
    {"sensor of another RTU", kNetwork, "2024-06-01 08:00:00 5 61 3.2 0 0 0\n",
     "replay.txt:1: sensor 61 belongs to RTU 6, not to RTU 5"},
    {"value not a number", kNetwork, "2024-06-01 08:00:00 5 51 12,5 0 0 0\n",
     "replay.txt:1: bad value '12,5' (not a finite number)"},
    {"value not finite", kNetwork, "2024-06-01 08:00:00 5 51 nan 0 0 0\n",
     "replay.txt:1: bad value 'nan' (not a finite number)"},
    {"value beyond float", kNetwork, "2024-06-01 08:00:00 5 51 1e39 0 0 0\n",
     "replay.txt:1: bad value '1e39' (not a finite number)"},
    {"state word not an integer", kNetwork, "2024-06-01 08:00:00 5 51 12.5 3000.5 0 0\n",
     "replay.txt:1: bad state word '3000.5' (not an integer)"},
    {"flag word not an integer", kNetwork, "2024-06-01 08:00:00 5 51 12.5 0 yes 0\n",
     "replay.txt:1: bad flag word 'yes' (not an integer)"},
    {"batch kind not an integer", kNetwork, "2024-06-01 08:00:00 5 51 12.5 0 0 -\n",
     "replay.txt:1: bad batch kind '-' (not an integer)"},
    // Control characters of the input are escaped: the message stays one line.
    {"carriage return inside a value", kNetwork, "2024-06-01 08:00:00 5 51 12\r5 0 0 0\n",
     "replay.txt:1: bad value '12\\r5' (not a finite number)"},
    {"carriage returns at the end of a line", kNetwork, "2024-06-01 08:00:00 5 51 12.5 0 0 0\r\r\n",
     "replay.txt:1: bad batch kind '0\\r' (not an integer)"},
    {"control character in an RTU id", "RTU 5\x01 5 x\n", kReplay,
     "network.txt:1: bad RTU id '5\\x01' (not an integer)"},
    {"escape sequence in a keyword", "\x1B[2JRTU 5 5 x\n", kReplay,
     "network.txt:1: unknown line kind '\\x1B[2JRTU' (expected RTU or SENSOR)"},
    // A name that would not read back as it was written is refused.
    {"RTU named only by carriage returns", "RTU 5 5 \r\r\n", kReplay,
     "network.txt:1: name holds a control character '\\r'"},
    {"sensor name with a control character", "RTU 5 5 x\nSENSOR 51 5 201 a\x7F b\n", kReplay,
     "network.txt:2: name holds a control character 'a\\x7F b'"},
};

// Runs the real program as a separate process and judges it by exit code, output and files left
// behind. The tests expect code 1 for bad input or unusable files, 2 for a plug-in that cannot be
// loaded and 3 for a bad command line.
class HostProgramInputErrors : public huxtest::WorkDirTest {
protected:
    // Runs the program on the work directory's files with the complete test
    // plug-in, which records any call it gets.
    huxtest::ProgramResult Run()
    {
        // The relative file names let the expected messages begin with a plain "network.txt",
        // whatever the work directory is called.
        return RunHuxhost(
            {"run", FAKE_PLUGIN_PATH, "--network", "network.txt", "--replay", "replay.txt", "--linger", "0"});
    }

    // Compares standard error as a whole, so a second message or a stray warning fails the test as
    // surely as a wrong one.
    void ExpectRefused(const huxtest::ProgramResult& result, const std::string& message)
    {
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "huxhost: " + message + "\n");
        EXPECT_EQ(result.out, "");
        // The fake plug-in writes "load" to this file from a static object's constructor, so
        // merely loading the library would create it, even with no export called.
        EXPECT_FALSE(FileExists(PathIn("plugin_calls.txt"))) << "the plug-in was loaded";
    }
};

TEST_F(HostProgramInputErrors, EachBadLineGivesOneMessageWithFileAndLine)
{
    for (const BadInput& bad : kBadInputs) {
        SCOPED_TRACE(bad.what);
        // Both files are rewritten for each row, so nothing of the previous row's input remains.
        // The call record is not removed between rows: if one row loaded the plug-in, the rows
        // after it would fail this check too.
        WriteFile(PathIn("network.txt"), bad.network);
        WriteFile(PathIn("replay.txt"), bad.replay);
        ExpectRefused(Run(), bad.message);
    }
}

TEST_F(HostProgramInputErrors, MissingFilesAreNamed)
{
    // Only the replay exists at first, so the network file is the one to be named.
    WriteFile(PathIn("replay.txt"), kReplay);
    ExpectRefused(Run(), "network.txt: cannot open: No such file or directory");

    WriteFile(PathIn("network.txt"), kNetwork);
    // Now the other way round: with a good network in place, the program gets as far as the
    // replay.
    std::filesystem::remove(PathIn("replay.txt"));
    ExpectRefused(Run(), "replay.txt: cannot open: No such file or directory");
}

TEST_F(HostProgramInputErrors, ControlCharactersInFileNamesAreEscaped)
{
    WriteFile(PathIn("replay.txt"), kReplay);
    // The line feed is part of the file name itself. It must come back as a backslash and an n, or
    // the message would break into two lines.
    const huxtest::ProgramResult missing =
        RunHuxhost({"run", FAKE_PLUGIN_PATH, "--network", "net\nwork.txt", "--replay", "replay.txt", "--linger", "0"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "huxhost: net\\nwork.txt: cannot open: No such file or directory\n");

    const huxtest::ProgramResult plugin = RunHuxhost({"info", "no\r\nsuch.so"});
    // No input files are involved in info, so the failure to load is reached directly and has its
    // own exit code.
    EXPECT_EQ(plugin.exitCode, 2);
    // Only the start is compared, because the words after it are the reason for the failed load
    // and depend on the system.
    EXPECT_EQ(plugin.err.rfind("huxhost: no\\r\\nsuch.so: cannot load the plug-in: ", 0), 0u) << plugin.err;
    // That reason may repeat the path, so the whole output is checked for a raw carriage return
    // and, below, for being a single line.
    EXPECT_EQ(plugin.err.find('\r'), std::string::npos) << plugin.err;
    EXPECT_EQ(huxtest::TextLines(plugin.err).size(), 1u) << plugin.err;
}

TEST_F(HostProgramInputErrors, ADirectoryInPlaceOfAFileIsNamed)
{
    WriteFile(PathIn("network.txt"), kNetwork);
    std::filesystem::create_directory(PathIn("replay.txt"));
    // On Linux a directory can be opened for reading and fails only when read, which is why the
    // message says "cannot read" and not "cannot open".
    ExpectRefused(Run(), "replay.txt: cannot read: is a directory");
}

TEST_F(HostProgramInputErrors, AFileWithoutReadPermissionIsNamed)
{
    // Root may read a file whatever its mode, so the program would find nothing wrong and the test
    // would fail.
    if (geteuid() == 0) GTEST_SKIP() << "file modes do not keep root from reading";
    WriteFile(PathIn("network.txt"), kNetwork);
    WriteFile(PathIn("replay.txt"), kReplay);
    // Comes after the file is written, since mode 0 would also keep the test itself from writing
    // it.
    chmod(PathIn("replay.txt").c_str(), 0);
    ExpectRefused(Run(), "replay.txt: cannot open: Permission denied");
}

TEST_F(HostProgramInputErrors, BadInputIsReportedBeforeThePluginIsLoaded)
{
    WriteFile(PathIn("network.txt"), kNetwork);
    WriteFile(PathIn("replay.txt"), "2024-06-01 08:00:00 9 51 12.5 0 0 0\n");
    // Both the plug-in and the replay are bad here. Trying the plug-in first would end with code 2
    // and a load error, so code 1 with the replay's message proves the order.
    const huxtest::ProgramResult result =
        RunHuxhost({"run", "no-such-plugin.so", "--network", "network.txt", "--replay", "replay.txt", "--linger", "0"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "huxhost: replay.txt:1: unknown RTU 9 (not in the network)\n");
}

// One command line without the program's name, and its message without the prefix and the usage
// hint that the loop adds.
struct BadCommandLine {
    std::vector<std::string> arguments;
    std::string message;
};

TEST_F(HostProgramInputErrors, BadCommandLinesExitWithUsageCode)
{
    // Names such as p.so and n.txt are never created, so these complaints must come before any
    // file is opened. The limits of simulate agree with steps of five minutes: 366 days of 288
    // steps make 105408. From 23:00:00 the twelfth step falls on 23:55:00 and the thirteenth on
    // midnight, which lies past the last second of 9999. For --days the whole span has to fit, so
    // two days from 9999-12-31 are one too many.
    const BadCommandLine cases[] = {
        {{}, "no command given"},
        {{"play"}, "unknown command 'play'"},
        {{"info"}, "info needs the plug-in's path"},
        {{"info", "a.so", "b.so"}, "unknown argument 'b.so' for info"},
        {{"run", "--network", "n.txt"}, "run needs the plug-in's path before '--network'"},
        {{"run", "p.so", "--network", "n.txt"}, "run needs --replay FILE"},
        {{"run", "p.so", "--replay", "r.txt"}, "run needs --network FILE"},
        {{"run", "p.so", "--network", "n.txt", "--replay"}, "option --replay needs a value"},
        {{"run", "p.so", "--network", "n", "--replay", "r", "--linger", "-1"},
         "bad --linger value '-1' (seconds, 0 to 86400)"},
        {{"run", "p.so", "--network", "n", "--replay", "r", "--linger", "1e300"},
         "bad --linger value '1e300' (seconds, 0 to 86400)"},
        {{"run", "p.so", "--network", "n", "--replay", "r", "--fast"}, "unknown argument '--fast' for run"},
        {{"run", "p.so", "--network", "n", "--replay", "r", "--hour-pause", "5"}, "--hour-pause needs --follow-clock"},
        {{"run", "p.so", "--network", "n", "--replay", "r", "--follow-clock", "--hour-pause", "x"},
         "bad --hour-pause value 'x' (seconds, 0 to 86400)"},
        {{"run", "p.so", "--network", "n", "--replay", "r", "--follow", "--linger", "1"},
         "--follow runs until it is stopped: it takes no --linger"},
        {{"gui"}, "gui needs the plug-in's path"},
        {{"gui", "p.so"}, "gui needs --network FILE"},
        {{"gui", "p.so", "--network", "n", "--open", "settings"},
         "bad --open value 'settings' (edit-property or out-local-data)"},
        {{"gui", "p.so", "--network", "n", "--quit-after", "-2"}, "bad --quit-after value '-2' (seconds, 0 to 86400)"},
        {{"gui", "p.so", "--network", "n", "--pause", "x"}, "bad --pause value 'x' (seconds, 0 to 86400)"},
        {{"gui", "p.so", "--network", "n", "--linger", "1"}, "unknown argument '--linger' for gui"},
        {{"simulate"}, "simulate needs --out DIR"},
        {{"simulate", "--out", "d", "--days", "0"}, "bad --days value '0' (an integer from 1 to 366)"},
        {{"simulate", "--out", "d", "--stations-per-type", "2501"},
         "bad --stations-per-type value '2501' (an integer from 1 to 2500)"},
        {{"simulate", "--out", "d", "--steps", "0"}, "bad --steps value '0' (an integer from 1 to 105408)"},
        {{"simulate", "--out", "d", "--days", "2", "--steps", "3"}, "--days and --steps exclude each other"},
        {{"simulate", "--out", "d", "--start", "9999-12-31 23:00:00", "--steps", "13"},
         "bad --start value '9999-12-31 23:00:00': 13 steps from it run past 9999-12-31 23:59:59"},
        {{"simulate", "--out", "d", "--start", "2024-02-30 00:00:00"},
         "bad --start value '2024-02-30 00:00:00': impossible date or time 2024-02-30 00:00:00"},
        {{"simulate", "--out", "d", "--start", "9999-12-31 00:00:00", "--days", "2"},
         "bad --start value '9999-12-31 00:00:00': 2 days from it run past 9999-12-31 23:59:59"},
        {{"simulate", "--days", "3", "--out", "d", "--start", "9999-12-30 00:00:01"},
         "bad --start value '9999-12-30 00:00:01': 3 days from it run past 9999-12-31 23:59:59"},
        {{"info", "a.so", "b\nc"}, "unknown argument 'b\\nc' for info"},
        {{"--version", "run"}, "--version takes no arguments"},
        {{"simulate", "--out", "d", "--days", "1\r"}, "bad --days value '1\\r' (an integer from 1 to 366)"},
        {{"simulate", "--out", "d", "--start", "2024-06-01\n08:00:00"},
         "bad --start value '2024-06-01\\n08:00:00': bad date '2024-06-01\\n08:00:00' (expected YYYY-MM-DD)"},
    };
    for (const BadCommandLine& bad : cases) {
        SCOPED_TRACE(bad.message);
        // Each case is a fresh process, so no option carries over from one to the next.
        const huxtest::ProgramResult result = RunHuxhost(bad.arguments);
        EXPECT_EQ(result.exitCode, 3);
        // The usage hint stands on the same line as the message, which keeps this output to one
        // line as well.
        EXPECT_EQ(result.err, "huxhost: " + bad.message + " (huxhost --help shows the usage)\n");
    }
}

TEST_F(HostProgramInputErrors, HelpPrintsTheUsage)
{
    const huxtest::ProgramResult result = RunHuxhost({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    // Looks for the start of each command's usage only, so the options after it can change without
    // touching this test.
    EXPECT_NE(result.out.find("huxhost run PLUGIN --network FILE --replay FILE"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("huxhost simulate --out DIR"), std::string::npos);
    EXPECT_NE(result.out.find("huxhost gui PLUGIN --network FILE"), std::string::npos);
    // Help that was asked for goes to standard output; standard error is kept for complaints.
    EXPECT_EQ(result.err, "");
}

TEST_F(HostProgramInputErrors, VersionPrintsTheVersion)
{
    const huxtest::ProgramResult result = RunHuxhost({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    // HUX_VERSION is a macro fixed when the test is built, so test and program have to be built
    // with the same value.
    EXPECT_EQ(result.out, std::string("huxhost ") + HUX_VERSION + "\n");
    EXPECT_EQ(result.err, "");
}

// The host log and the host database are the host's own files: a run that
// cannot make them ends before the plug-in is loaded, naming the file.
TEST_F(HostProgramInputErrors, HostFilesThatCannotBeMadeAreNamed)
{
    WriteFile(PathIn("network.txt"), "RTU 1 5 river\n");
    // An empty replay is valid input. The run therefore gets past the input checks and on to
    // making its own files.
    WriteFile(PathIn("replay.txt"), "");
    const std::vector<std::string> run = {"run",         FAKE_PLUGIN_PATH, "--network",
                                          "network.txt", "--replay",       "replay.txt"};
    // A directory under the log's name stops the file from being created, for root as well, which
    // file modes would not do.
    ASSERT_EQ(mkdir(PathIn("huxhost.log").c_str(), 0755), 0);
    huxtest::ProgramResult result = RunHuxhost(run);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "huxhost: huxhost.log: cannot create the host log: Is a directory\n");

    // The log has to work again, because the program makes it before the database and would
    // otherwise stop at the same place.
    ASSERT_EQ(rmdir(PathIn("huxhost.log").c_str()), 0);
    // The same trick for the database: the driver cannot open a directory as a SQLite file.
    ASSERT_EQ(mkdir(PathIn("HUXCOMM.MDB").c_str(), 0755), 0);
    result = RunHuxhost(run);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "huxhost: HUXCOMM.MDB: cannot open the host database with the ODBC driver SQLite3\n");
    EXPECT_EQ(result.out, "");
}

TEST_F(HostProgramInputErrors, UnwritableSimulationDirectoryIsNamed)
{
    // With a plain file in the place of the parent, no directory can be made below it, whatever
    // the user's rights.
    WriteFile(PathIn("taken"), "a file, not a directory");
    const huxtest::ProgramResult result = RunHuxhost({"simulate", "--out", "taken/sim", "--start", "2024-06-01"});
    EXPECT_EQ(result.exitCode, 1);
    // The system's own reason follows this prefix and is not compared; the next check makes sure
    // it stays on the same line.
    EXPECT_EQ(result.err.rfind("huxhost: taken/sim: cannot create the directory: ", 0), 0u) << result.err;
    EXPECT_EQ(huxtest::TextLines(result.err).size(), 1u);
}

}  // namespace
