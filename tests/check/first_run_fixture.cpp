/*
 * Writes SL323.ini, runs the two programs on it, and reads back their output, the host log and the
 * external tables. Where a test wants a database, UseDatabase has to come first: SettingsText
 * takes the user and the owner prefix from m_database and leaves both empty without it. Check and
 * Run pass the same network file from the source tree, so both programs work on the same stations.
 * TearDown undoes what a test left on the server and in the modes of its folders.
 */
#include "tests/check/first_run_fixture.h"

#include <sys/stat.h>

#include "tests/support/files.h"
#include "tests/support/sql_connection.h"

namespace firstrun {
namespace {

constexpr const char* kSettingsFile = "SL323.ini";
constexpr const char* kLogFile = "huxhost.log";
constexpr const char* kLinger = "0";

}  // namespace

void FirstRunTest::TearDown()
{
    // The database goes first, so the statements below run without it, each over an administrator
    // connection of its own. That is why each entry carries its engine instead of asking Db().
    m_database.reset();
    for (const Administered& afterwards : m_afterwards) {
        huxtest::SqlConnection admin(huxtest::ServerAdminConnectionString(afterwards.engine), true);
        admin.Exec(afterwards.statement, true);
    }
    // A folder made read-only for the case is removed as any other.
    chmod(WorkDir().c_str(), 0700);
    chmod(PathIn("SLData").c_str(), 0700);
    WorkDirTest::TearDown();
}

huxtest::Sl323Database& FirstRunTest::UseDatabase(Engine engine, int type)
{
    m_database = std::make_unique<huxtest::Sl323Database>(engine, type);
    for (const std::string& station : kExampleStations) m_database->AddStation(station);
    return *m_database;
}

void FirstRunTest::WriteSettings(const std::string& text, unsigned mode)
{
    huxtest::WriteFile(kSettingsFile, text);
    chmod(kSettingsFile, mode);
}

std::string FirstRunTest::SettingsText(int type, const std::string& preName) const
{
    return "[DATABASE]\nSOURCENAME=SL323\nPRENAME=" + preName +
           "\nUSER=" + (m_database ? m_database->User() : std::string()) + "\nPASSWORD=\nTYPE=" + std::to_string(type) +
           "\n";
}

std::string FirstRunTest::SettingsText(int type) const
{
    return SettingsText(type, m_database ? m_database->OwnerPrefix() : std::string());
}

ProgramResult FirstRunTest::Check(const ProgramOptions& options)
{
    return huxtest::RunProgram(SL323CHECK_PATH, {"--network", NetworkFile()}, options);
}

ProgramResult FirstRunTest::Run(const ProgramOptions& options)
{
    return huxtest::RunProgram(
        HUXHOST_PATH, {"run", PLUGIN_PATH, "--network", NetworkFile(), "--replay", ReplayFile(), "--linger", kLinger},
        options);
}

std::string FirstRunTest::CheckLine(const ProgramResult& result, const std::string& name)
{
    for (const std::string& line : huxtest::TextLines(result.out)) {
        // The mark fills the first six columns ("ok    " or "FAIL  "), so in "FAIL  login: ..."
        // the name starts at index 6. The colon must follow it, so "table ST_PPTN" does not find
        // the line "table ST_PPTN_R: ...".
        if (line.size() > 6 && line.compare(6, name.size() + 1, name + ":") == 0) return line;
    }
    return {};
}

std::vector<std::string> FirstRunTest::LogLinesWith(const std::string& text) const
{
    std::vector<std::string> lines;
    for (const std::string& line : huxtest::TextLines(Log())) {
        if (line.find(text) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

std::string FirstRunTest::Log() const
{
    return huxtest::ReadFile(PathIn(kLogFile));
}

std::string FirstRunTest::NetworkFile() const
{
    return SourceDir() + "/examples/network.txt";
}

std::string FirstRunTest::ReplayFile() const
{
    return SourceDir() + "/examples/replay.txt";
}

size_t FirstRunTest::ExternalRows(const std::string& table)
{
    const std::vector<huxtest::Row> rows = m_database->Query("SELECT COUNT(*) FROM " + m_database->Table(table));
    return rows.empty() ? 0 : static_cast<size_t>(huxtest::Number(rows.front().front()));
}

}  // namespace firstrun
