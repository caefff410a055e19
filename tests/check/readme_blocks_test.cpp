// The README's fenced blocks, copied as printed: the shell blocks and the
// files they name (```ini odbc.ini, ```ini SL323.ini) of each first-run
// section run in their order in one shell, against the engine's test
// server, in a home folder of the test's own, from a copy of the clone's top
// whose build/ is the build under test. The shell has no database
// variables: only the administrator's client (psql, mariadb), through a
// wrapper first in the PATH, is given the server, as an administrator's own
// session would have it (psql: PGHOST, PGPORT, PGUSER; mariadb: its options,
// as the tests' account). One change is made to the blocks: the data
// source's Port line names the test server's port.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <sys/stat.h>

#include "tests/support/files.h"
#include "tests/support/host_log.h"
#include "tests/support/program_run.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/sql_connection.h"
#include "tests/support/work_dir.h"

namespace {

using huxtest::Engine;

constexpr const char* kBash = "/bin/bash";
constexpr const char* kFileEnd = "HUX_README_BLOCK";
constexpr const char* kAllHold = "sl323check: all 18 checks hold";
constexpr const char* kDataSourceFile = "odbc.ini";
// What the README's steps make on the server, dropped before and after.
constexpr const char* kReadmeDatabase = "hydro";
const char* const kWrittenTables[] = {"ST_PPTN_R", "ST_RIVER_R", "ST_RSVR_R", "ST_PUMP_R", "ST_WAS_R", "ST_V_R"};
// The first station of the README's ST_STBPRP_B, and its name.
constexpr const char* kStationTable = "ST_STBPRP_B";
constexpr const char* kFirstStation = " WHERE STCD = '1204'";
constexpr const char* kFirstStationName = "东湖水库";
const char* const kCloneParts[] = {"scripts", "schema", "tests", "examples", "README.md"};
// Variables through which a client or a driver might find a server or a
// login without the blocks saying so.
const char* const kDatabaseVariables[] = {"PGHOST",     "PGPORT",     "PGUSER",         "PGDATABASE",
                                          "PGPASSWORD", "MYSQL_HOST", "MYSQL_TCP_PORT", "MYSQL_UNIX_PORT",
                                          "MYSQL_PWD",  "ODBCSYSINI", "ODBCINI",        "ODBCINSTINI"};

struct Block {
    std::string section;  // the "## " heading it stands under
    std::string language;
    std::string file;  // the file an ini block is, empty for a shell block
    std::string text;
};

// The first run of an engine as its section of the README does it.
struct FirstRun {
    Engine engine;
    const char* section;
    // The folder of the deployment, as the section names it under the home folder.
    const char* deployment;
    // The data source's Port line as printed: the server's own port.
    const char* portLine;
    const char* engineTitle;
    // What names a table of the database "hydro" on the administrator's
    // connection: PostgreSQL's are in the schema wds.
    const char* tableOwner;
    // The runs of sl323check in the section, each of which holds.
    long checks;
    // HUXTOSLID after the section: the PostgreSQL one maps a station.
    std::vector<huxtest::Row> mapped;
};

void PrintTo(const FirstRun& run, std::ostream* out)
{
    *out << huxtest::EngineName(run.engine);
}

std::string CaseName(const ::testing::TestParamInfo<FirstRun>& info)
{
    return huxtest::EngineName(info.param.engine);
}

const FirstRun kFirstRuns[] = {
    {Engine::postgresql,
     "A first run against your own PostgreSQL database",
     "sl323-run",
     "Port=5432\n",
     "PostgreSQL",
     "wds.",
     2,
     {{"1204", "60101500"}}},
    {Engine::mariadb,
     "A first run against your own MariaDB database",
     "sl323-mariadb",
     "Port=3306\n",
     "MariaDB",
     "",
     1,
     {}},
};

std::vector<Block> FencedBlocks(const std::string& markdown)
{
    static const std::regex kFence(R"(^```(\w+)(?: +(\S+))?\s*$)");
    static const std::regex kSection(R"(^## +(.*\S) *$)");
    std::vector<Block> blocks;
    std::optional<Block> open;
    std::string section;
    for (const std::string& line : huxtest::TextLines(markdown)) {
        std::smatch match;
        if (!open && std::regex_match(line, match, kSection)) {
            section = match[1];
        } else if (!open && std::regex_match(line, match, kFence)) {
            open = Block{section, match[1], match[2], {}};
        } else if (open && line == "```") {
            blocks.push_back(std::move(*open));
            open.reset();
        } else if (open) {
            open->text += line + "\n";
        }
    }
    return blocks;
}

std::vector<Block> ReadmeBlocks()
{
    return FencedBlocks(huxtest::ReadFile(std::string(HUX_SOURCE_DIR) + "/README.md"));
}

std::vector<Block> SectionBlocks(const std::string& section)
{
    std::vector<Block> blocks = ReadmeBlocks();
    std::erase_if(blocks, [&](const Block& block) { return block.section != section; });
    return blocks;
}

std::string TestServerPort(Engine engine)
{
    return engine == Engine::mariadb ? huxtest::MariadbPort() : huxtest::PostgresPort();
}

// The README's server is on the engine's own port; the test's is not.
std::string OnTheTestServer(const Block& block, const FirstRun& run)
{
    if (block.file != kDataSourceFile) return block.text;
    std::string text = block.text;
    const size_t port = text.find(run.portLine);
    if (port != std::string::npos)
        text.replace(port, std::strlen(run.portLine), "Port=" + TestServerPort(run.engine) + "\n");
    return text;
}

// A shell block as it is; a file block as the file it names, written in the
// current folder of the shell (where the blocks before it went).
std::string Script(const std::vector<Block>& blocks, const FirstRun& run)
{
    std::string script = "set -e\n";
    for (const Block& block : blocks) {
        if (block.language == "sh")
            script += block.text;
        else
            script +=
                "cat > '" + block.file + "' <<'" + kFileEnd + "'\n" + OnTheTestServer(block, run) + kFileEnd + "\n";
    }
    return script;
}

// The administrator's client, with the test server's address and account in
// its own command line or environment, and nowhere else.
std::string AdministratorsClient(Engine engine, const std::string& folder)
{
    const bool mariadb = engine == Engine::mariadb;
    const std::string wrapper = folder + (mariadb ? "/mariadb" : "/psql");
    const std::string body = mariadb ? "exec /usr/bin/mariadb --no-defaults --protocol=tcp -h '" +
                                           huxtest::MariadbHost() + "' -P '" + huxtest::MariadbPort() + "' -u '" +
                                           huxtest::MariadbUser() + "' \"$@\"\n"
                                     : "PGHOST='" + huxtest::PostgresHost() + "' PGPORT='" + huxtest::PostgresPort() +
                                           "' PGUSER='" + huxtest::PostgresUser() + "' exec /usr/bin/psql \"$@\"\n";
    huxtest::WriteFile(wrapper, "#!/bin/sh\n" + body);
    EXPECT_EQ(chmod(wrapper.c_str(), 0755), 0);
    return folder;
}

// The database and the login that the section makes.
void DropWhatTheReadmeMakes(Engine engine)
{
    huxtest::SqlConnection admin(huxtest::ServerAdminConnectionString(engine), true);
    if (engine == Engine::mariadb) {
        admin.Exec(std::string("DROP DATABASE IF EXISTS ") + kReadmeDatabase, true);
        admin.Exec("DROP USER IF EXISTS sl323", true);
        return;
    }
    admin.Exec(std::string("DROP DATABASE IF EXISTS ") + kReadmeDatabase + " WITH (FORCE)", true);
    admin.Exec("DROP ROLE IF EXISTS sl323", true);
}

class ReadmeBlocksTest : public huxtest::WorkDirTest, public ::testing::WithParamInterface<FirstRun> {
protected:
    void TearDown() override
    {
        if (m_madeOnServer) DropWhatTheReadmeMakes(GetParam().engine);
        WorkDirTest::TearDown();
    }

    // The top of a clone: the parts that the blocks use, and build/ the
    // build under test.
    std::string MakeClone()
    {
        const std::string clone = PathIn("clone");
        EXPECT_EQ(mkdir(clone.c_str(), 0755), 0);
        for (const char* part : kCloneParts)
            EXPECT_EQ(symlink((SourceDir() + "/" + part).c_str(), (clone + "/" + part).c_str()), 0) << part;
        EXPECT_EQ(symlink(HUX_BINARY_DIR, (clone + "/build").c_str()), 0);
        return clone;
    }

    bool m_madeOnServer = false;
};

TEST(ReadmeBlocks, FilesHoldCommentsOnLinesOfTheirOwn)
{
    const std::vector<Block> blocks = ReadmeBlocks();
    size_t files = 0;
    for (const Block& block : blocks) {
        if (block.language != "ini") continue;
        ++files;
        EXPECT_FALSE(block.file.empty()) << "an ini block names its file:\n" << block.text;
        for (const std::string& line : huxtest::TextLines(block.text)) {
            const size_t equals = line.find('=');
            if (line.starts_with(";") || equals == std::string::npos) continue;
            EXPECT_EQ(line.find(';', equals), std::string::npos) << block.file << ": " << line;
        }
    }
    EXPECT_EQ(files, 4u) << "odbc.ini and SL323.ini of each first run";
}

TEST_P(ReadmeBlocksTest, FirstRunWorksAsPrinted)
{
    const FirstRun& run = GetParam();
    HUX_REQUIRE_ENGINE(run.engine);
    const std::vector<Block> blocks = SectionBlocks(run.section);
    ASSERT_FALSE(blocks.empty()) << "README.md has no blocks under \"## " << run.section << "\"";
    DropWhatTheReadmeMakes(run.engine);
    m_madeOnServer = true;
    const std::string clone = MakeClone();
    const std::string home = PathIn("home");
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(chdir(clone.c_str()), 0);

    huxtest::ProgramOptions options;
    options.outputFolder = WorkDir();
    const std::string tools = PathIn("administrator");
    ASSERT_EQ(mkdir(tools.c_str(), 0755), 0);
    options.environment = {{"HOME", home},
                           {"PATH", AdministratorsClient(run.engine, tools) + ":" + std::getenv("PATH")}};
    for (const char* variable : kDatabaseVariables) options.environment[variable] = std::nullopt;
    const huxtest::ProgramResult result = huxtest::RunProgram(kBash, {"-c", Script(blocks, run)}, options);
    ASSERT_EQ(chdir(WorkDir().c_str()), 0);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

    // Every check holds, each time the section runs it, and the login names
    // the engine and the section's own login.
    const std::vector<std::string> lines = huxtest::TextLines(result.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kAllHold), run.checks) << result.out;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("FAIL"); }), 0)
        << result.out;
    const std::string login = std::string("ok    login: connected to \"SL323\" (") + run.engineTitle + " ";
    const auto loginLine =
        std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(login); });
    ASSERT_NE(loginLine, lines.end()) << login << "\nnot in:\n" << result.out;
    EXPECT_TRUE(loginLine->ends_with(" as \"sl323\"")) << *loginLine;
    const std::string deployment = home + "/" + run.deployment;
    EXPECT_EQ(huxtest::WithoutStartLines(huxtest::ReadFile(deployment + "/huxhost.log")), "")
        << "a first run that reaches its database logs nothing";

    huxtest::SqlConnection hydro(huxtest::ServerAdminConnectionString(run.engine, kReadmeDatabase));
    for (const char* table : kWrittenTables) {
        const std::vector<huxtest::Row> rows =
            hydro.Query(std::string("SELECT COUNT(*) FROM ") + run.tableOwner + table);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_GT(huxtest::Number(rows[0][0]), 0) << table;
    }
    EXPECT_EQ(hydro.Query(std::string("SELECT STNM FROM ") + run.tableOwner + kStationTable + kFirstStation),
              (std::vector<huxtest::Row>{{kFirstStationName}}))
        << "the station's name arrives as the block wrote it";
    EXPECT_EQ(huxtest::QuerySqliteFile(deployment + "/HUXCOMM.MDB", "SELECT RTUID, SLID FROM HUXTOSLID"), run.mapped);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadmeBlocksTest, ::testing::ValuesIn(kFirstRuns), CaseName);

}  // namespace
