// The demo's day, replayed through the host program into PostgreSQL and into
// MariaDB, leaves the same rows in every SL 323 table of each database type:
// times compared as text in one form, numbers as numbers at their column's
// scale.
//
// The host program follows its replay file, and the test appends to it in
// steps, waiting on the databases between them, so that nothing depends on
// how fast a run goes: each step ends with a sample of a station of its own
// (not listed in ST_STBPRP_B), whose row shows that the real-time thread has
// committed every sample before it; in type 2 a step ends at each hour's
// minute 10, and the next begins once that hour's rows of every station are
// there.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "core/domain_types.h"
#include "sl323/standard_tables.h"
#include "tests/huxhost/host_program_process.h"
#include "tests/support/files.h"
#include "tests/support/settings_file.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/sql_connection.h"
#include "tests/support/waiting.h"
#include "tests/support/work_dir.h"

namespace {

using huxtest::Engine;
using Texts = std::vector<std::string>;

// The station whose rows mark the end of a step: a river level, RTU and
// sensor ids beside those of the simulated network.
constexpr const char* kMarkRtu = "1599";
constexpr const char* kMarkNetworkLines = "RTU 1599 5 end of step\nSENSOR 15992 1599 201 level\n";
// The demo replays the last six hours of the day in type 2.
constexpr const char* kEveningStart = "18:00:00";
constexpr int kHourlyWorkMinute = 10;
// A day of samples into a server on a loaded machine; the hourly thread
// wakes every five seconds, ten after its start.
constexpr auto kDrainBound = std::chrono::milliseconds(180000);
constexpr auto kHourlyBound = std::chrono::milliseconds(60000);

// A replay line begins with "YYYY-MM-DD HH:MM:SS ".
std::string TimeOfLine(const std::string& line)
{
    return line.substr(0, 19);
}

int MinuteOf(const std::string& time)
{
    return std::atoi(time.substr(14, 2).c_str());
}

std::string HourEndOf(const std::string& time)
{
    return time.substr(0, 13) + ":00:00";
}

bool IsSampleLine(const std::string& line)
{
    return !line.empty() && line[0] != '#';
}

// What the host program is given, one append at a time: every step ends
// with its mark; in type 2 a step also ends with the lines of each hour's
// minute 10, after which that hour's rows are awaited.
struct ReplayStep {
    std::string lines;
    std::string markTime;
    // The hour whose rows the step brings; empty for none.
    std::string hourEnd;
};

std::string MarkLine(const std::string& time)
{
    return time + " " + kMarkRtu + " 15992 10.000 0 0 0\n";
}

// The lines of each time, in the replay's order.
std::vector<std::pair<std::string, std::string>> LinesByTime(const Texts& samples)
{
    std::vector<std::pair<std::string, std::string>> times;
    for (const std::string& line : samples) {
        if (times.empty() || times.back().first != TimeOfLine(line)) times.emplace_back(TimeOfLine(line), "");
        times.back().second += line + "\n";
    }
    return times;
}

std::vector<ReplayStep> StepsOf(const Texts& samples, bool hourly)
{
    std::vector<ReplayStep> steps;
    ReplayStep step;
    std::string previousTime;
    std::string lastHourDone;
    const auto close = [&](const std::string& markTime) {
        step.lines += MarkLine(markTime);
        step.markTime = markTime;
        steps.push_back(step);
        step = {};
    };
    for (const auto& [time, lines] : LinesByTime(samples)) {
        const bool hourDue = hourly && MinuteOf(time) >= kHourlyWorkMinute && HourEndOf(time) != lastHourDone;
        if (hourDue && !step.lines.empty()) close(previousTime);
        step.lines += lines;
        if (hourDue) {
            lastHourDone = step.hourEnd = HourEndOf(time);
            close(time);
        }
        previousTime = time;
    }
    if (!step.lines.empty()) close(previousTime);
    return steps;
}

// One write, so that the follower reads the lines of a batch at once.
bool Append(const std::string& path, const std::string& text)
{
    const int file = open(path.c_str(), O_WRONLY | O_APPEND);
    if (file < 0) return false;
    const bool written = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(file);
    return written;
}

// The folder made current for a scope: the host program starts in it.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder)
    {
        char previous[4096];
        if (getcwd(previous, sizeof previous) != nullptr) m_previous = previous;
        m_entered = chdir(folder.c_str()) == 0;
    }
    ~CurrentFolder()
    {
        if (!m_previous.empty() && chdir(m_previous.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << m_previous;
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    bool entered() const { return m_entered; }

private:
    std::string m_previous;
    bool m_entered = false;
};

// ---- A row in one form for both engines ----

// "YYYY-MM-DD HH:MM:SS", with the fraction of a second after it when there
// is one, however the engine spells it.
std::string TimeText(const std::string& value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
    if (std::sscanf(value.c_str(), "%d-%d-%d %d:%d:%lf", &year, &month, &day, &hour, &minute, &second) != 6)
        return "not a time: " + value;
    char text[64];
    const int whole = static_cast<int>(second);
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, whole);
    std::string result = text;
    if (second != whole) {
        std::snprintf(text, sizeof text, "%.6f", second - whole);
        result += std::string(text).substr(1);
    }
    return result;
}

std::string NumberText(const std::string& value, int scale)
{
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0') return "not a number: " + value;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", scale, number);
    return text;
}

std::string FieldText(const StandardColumn& column, const std::string& value)
{
    if (value == huxtest::kNull) return value;
    switch (column.kind) {
    case ColumnKind::dateTime:
        return TimeText(value);
    case ColumnKind::decimal:
        return NumberText(value, column.scale);
    case ColumnKind::integer:
        return NumberText(value, 0);
    case ColumnKind::fixedText:
        // A char column gives its value padded with blanks to its size on
        // PostgreSQL and without them on MariaDB: the same value.
        return value.substr(0, value.find_last_not_of(' ') + 1);
    case ColumnKind::variableText:
        return value;
    }
    return value;
}

// Every row of the table, each in one form, in order.
Texts TableRows(huxtest::Sl323Database& database, const StandardTable& table)
{
    std::string columns;
    for (const StandardColumn& column : table.columns)
        columns += (columns.empty() ? "" : ",") + std::string(column.name);
    Texts rows;
    for (const huxtest::Row& row : database.Query("SELECT " + columns + " FROM " + database.Table(table.name))) {
        std::string text;
        for (size_t i = 0; i < row.size() && i < table.columns.size(); ++i)
            text += (i == 0 ? "" : " | ") + FieldText(table.columns[i], row[i]);
        rows.push_back(text);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The rows of one side that the other lacks, a few of each.
std::string Differences(const Texts& postgres, const Texts& mariadb)
{
    Texts onlyPostgres, onlyMariadb;
    std::set_difference(postgres.begin(), postgres.end(), mariadb.begin(), mariadb.end(),
                        std::back_inserter(onlyPostgres));
    std::set_difference(mariadb.begin(), mariadb.end(), postgres.begin(), postgres.end(),
                        std::back_inserter(onlyMariadb));
    std::string text = std::to_string(postgres.size()) + " rows on PostgreSQL, " + std::to_string(mariadb.size()) +
                       " on MariaDB; " + std::to_string(onlyPostgres.size()) + " only on PostgreSQL, " +
                       std::to_string(onlyMariadb.size()) + " only on MariaDB";
    const auto few = [&text](const char* side, const Texts& rows) {
        for (size_t i = 0; i < rows.size() && i < 8; ++i) text += std::string("\n  ") + side + ": " + rows[i];
    };
    few("PostgreSQL", onlyPostgres);
    few("MariaDB", onlyMariadb);
    return text;
}

// ---- The replays ----

// One engine's run: its database, and the host program in a folder of its
// own, with ODBC lists of its own (each plug-in registers its station caches
// there).
struct ServerRun {
    std::unique_ptr<huxtest::Sl323Database> database;
    std::string folder;
    std::unique_ptr<huxtest::RunningProgram> host;
};

bool MarkWritten(huxtest::Sl323Database& database, const std::string& time)
{
    const auto rows = database.Sql().Query("SELECT COUNT(*) FROM " + database.Table("ST_RIVER_R") + " WHERE STCD='" +
                                               kMarkRtu + "' AND TM={ts '" + time + "'}",
                                           true);
    return !rows.empty() && rows.front().front() == "1";
}

long long HourlyRows(huxtest::Sl323Database& database, const std::string& hourEnd)
{
    const auto rows = database.Sql().Query(
        "SELECT COUNT(*) FROM " + database.Table("ST_PPTN_R") + " WHERE INTV=1 AND TM={ts '" + hourEnd + "'}", true);
    return rows.empty() ? -1 : std::atoll(rows.front().front().c_str());
}

Texts ErrorLines(const std::string& log)
{
    Texts errors;
    for (const std::string& line : huxtest::TextLines(log))
        if (line.find("Error") != std::string::npos) errors.push_back(line);
    return errors;
}

class DemoReplayOnBothServers : public huxtest::WorkDirTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        HUX_REQUIRE_ENGINE(Engine::postgresql);
        HUX_REQUIRE_ENGINE(Engine::mariadb);
        const huxtest::ProgramResult simulated = huxtest::RunHuxhost({"simulate", "--out", PathIn("demo")});
        ASSERT_EQ(simulated.exitCode, 0) << simulated.err;
        m_network = huxtest::ReadFile(PathIn("demo/network.txt"));
        Texts samples;
        for (const std::string& line : huxtest::TextLines(huxtest::ReadFile(PathIn("demo/replay.txt")))) {
            const bool kept = !Hourly() || TimeOfLine(line).substr(11) >= kEveningStart;
            if (IsSampleLine(line) && kept) samples.push_back(line);
        }
        ASSERT_FALSE(samples.empty());
        m_steps = StepsOf(samples, Hourly());
    }

    bool Hourly() const { return GetParam() == 2; }

    // The stations of the simulated network, as the demo lists them in the
    // station table.
    long long ListStations(huxtest::Sl323Database& database) const
    {
        long long listed = 0;
        for (const std::string& line : huxtest::TextLines(m_network)) {
            if (line.rfind("RTU ", 0) != 0) continue;
            const size_t idEnd = line.find(' ', 4);
            const size_t nameStart = line.find(' ', idEnd + 1) + 1;
            database.AddStation(line.substr(4, idEnd - 4), line.substr(nameStart));
            ++listed;
        }
        return listed;
    }

    // The database and the folder with the demo's settings (test data
    // kept, abnormal samples dropped), the network and the first step.
    ServerRun Prepare(Engine engine)
    {
        ServerRun run;
        run.database = std::make_unique<huxtest::Sl323Database>(engine, GetParam(),
                                                                std::string("SL323_") + huxtest::EngineName(engine));
        m_listedStations = ListStations(*run.database);
        run.folder = PathIn(huxtest::EngineName(engine));
        mkdir(run.folder.c_str(), 0700);
        huxtest::SettingsFile settings = huxtest::SettingsFileFor(*run.database, GetParam());
        settings.testData = true;
        settings.errorData = false;
        huxtest::WriteFile(run.folder + "/SL323.ini", huxtest::SettingsFileText(settings));
        huxtest::WriteFile(run.folder + "/network.txt", m_network + "\n" + kMarkNetworkLines);
        huxtest::WriteFile(run.folder + "/replay.txt", m_steps.front().lines);
        return run;
    }

    // Once both data sources are registered: the lists copied into the
    // run's folder, and the host program following its replay there.
    void Start(ServerRun& run)
    {
        for (const char* list : {"odbcinst.ini", "odbc.ini"})
            huxtest::WriteFile(run.folder + "/" + list, huxtest::ReadFile(huxtest::OdbcIniFolder() + "/" + list));
        huxtest::ProgramOptions options;
        options.environment = {
            {"ODBCSYSINI", run.folder}, {"ODBCINI", run.folder + "/odbc.ini"}, {"ODBCINSTINI", "odbcinst.ini"}};
        options.outputFolder = run.folder;
        std::vector<std::string> arguments = {"run",       HUX_PLUGIN_PATH,
                                              "--network", run.folder + "/network.txt",
                                              "--replay",  run.folder + "/replay.txt",
                                              "--follow"};
        if (Hourly()) arguments.push_back("--follow-clock");
        CurrentFolder current(run.folder);
        ASSERT_TRUE(current.entered()) << run.folder;
        run.host = std::make_unique<huxtest::RunningProgram>(HUXHOST_PATH, arguments, options);
        ASSERT_TRUE(run.host->started());
    }

    // Each step appended to both replays; the next once both have written
    // it (and, at minute 10, the hour's rows of every listed station).
    void Feed(std::vector<ServerRun>& runs)
    {
        for (size_t i = 0; i < m_steps.size(); ++i) {
            const ReplayStep& step = m_steps[i];
            for (ServerRun& run : runs) {
                if (i > 0) {
                    ASSERT_TRUE(Append(run.folder + "/replay.txt", step.lines)) << std::strerror(errno);
                }
            }
            for (ServerRun& run : runs) {
                const char* engine = huxtest::EngineName(run.database->engine());
                ASSERT_TRUE(
                    huxtest::WaitUntil([&] { return MarkWritten(*run.database, step.markTime); }, kDrainBound,
                                       [&] { return std::string(engine) + ": " + step.markTime + " unwritten"; }));
                if (step.hourEnd.empty()) continue;
                ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return HourlyRows(*run.database, step.hourEnd); },
                                                    m_listedStations, kHourlyBound))
                    << engine << ": the hourly rows of " << step.hourEnd;
            }
        }
    }

    void Stop(ServerRun& run)
    {
        const char* engine = huxtest::EngineName(run.database->engine());
        run.host->Signal(SIGTERM);
        const huxtest::ProgramResult result = run.host->Wait();
        EXPECT_EQ(result.exitCode, 0) << engine << ": " << result.err;
        EXPECT_EQ(ErrorLines(huxtest::ReadFile(run.folder + "/huxhost.log")), Texts{}) << engine;
    }

    std::string m_network;
    std::vector<ReplayStep> m_steps;
    long long m_listedStations = 0;
};

TEST_P(DemoReplayOnBothServers, EveryTableHoldsTheSameRowsOnPostgresqlAndMariadb)
{
    std::vector<ServerRun> runs;
    runs.push_back(Prepare(Engine::postgresql));
    runs.push_back(Prepare(Engine::mariadb));
    for (ServerRun& run : runs) {
        Start(run);
        ASSERT_FALSE(HasFatalFailure());
    }
    Feed(runs);
    for (ServerRun& run : runs) Stop(run);
    ASSERT_FALSE(HasFatalFailure());

    huxtest::Sl323Database& postgres = *runs[0].database;
    huxtest::Sl323Database& mariadb = *runs[1].database;
    for (const StandardTable& table : StandardTables(DatabaseTypeOf(GetParam()))) {
        const Texts postgresRows = TableRows(postgres, table);
        const Texts mariadbRows = TableRows(mariadb, table);
        EXPECT_FALSE(postgresRows.empty()) << table.name << " holds no row: the replay did not reach it";
        EXPECT_TRUE(postgresRows == mariadbRows) << table.name << ": " << Differences(postgresRows, mariadbRows);
    }
}

INSTANTIATE_TEST_SUITE_P(DatabaseTypes, DemoReplayOnBothServers, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "type" + std::to_string(info.param); });

}  // namespace
