// The README's fenced blocks, copied as printed: the shell blocks and the
// files they name (```ini odbc.ini, ```ini SL323.ini) run in their order in
// one shell, against the test server, in a home folder of the test's own,
// from a copy of the clone's top whose build/ is the build under test. The
// shell has no PostgreSQL variables: only psql, through a wrapper first in
// the PATH, is given the server as its administrator (PGHOST, PGPORT,
// PGUSER), as an administrator's own session would. One change is made to
// the blocks: the data source's Port line names the test server's port.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <sys/stat.h>

#include "tests/support/files.h"
#include "tests/support/host_log.h"
#include "tests/support/postgres_server.h"
#include "tests/support/program_run.h"
#include "tests/support/sql_connection.h"
#include "tests/support/work_dir.h"

namespace {

constexpr const char* kBash = "/bin/bash";
constexpr const char* kFileEnd = "HUX_README_BLOCK";
// What the README's steps make on the server, dropped before and after.
constexpr const char* kReadmeDatabase = "hydro";
constexpr const char* kReadmeRole = "sl323";
// The folder of the deployment, as the README names it under the home folder.
constexpr const char* kDeployment = "sl323-run";
constexpr const char* kAllHold = "sl323check: all 18 checks hold";
constexpr const char* kDataSourceFile = "odbc.ini";
constexpr const char* kReadmePortLine = "Port=5432\n";
constexpr const char* kPsql = "/usr/bin/psql";
const char* const kCloneParts[] = {"scripts", "schema", "tests", "examples", "README.md"};

struct Block {
    std::string language;
    std::string file;  // the file an ini block is, empty for a shell block
    std::string text;
};

std::vector<Block> FencedBlocks(const std::string& markdown)
{
    static const std::regex kFence(R"(^```(\w+)(?: +(\S+))?\s*$)");
    std::vector<Block> blocks;
    std::optional<Block> open;
    for (const std::string& line : huxtest::TextLines(markdown)) {
        std::smatch match;
        if (!open && std::regex_match(line, match, kFence)) {
            open = Block{match[1], match[2], {}};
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

// The README's server is on PostgreSQL's own port; the test's is not.
std::string OnTheTestServer(const Block& block)
{
    if (block.file != kDataSourceFile) return block.text;
    std::string text = block.text;
    const size_t port = text.find(kReadmePortLine);
    if (port != std::string::npos)
        text.replace(port, std::strlen(kReadmePortLine), std::string("Port=") + huxtest::PostgresPort() + "\n");
    return text;
}

// A shell block as it is; a file block as the file it names, written in the
// current folder of the shell (where the blocks before it went).
std::string Script(const std::vector<Block>& blocks)
{
    std::string script = "set -e\n";
    for (const Block& block : blocks) {
        if (block.language == "sh")
            script += block.text;
        else
            script += "cat > '" + block.file + "' <<'" + kFileEnd + "'\n" + OnTheTestServer(block) + kFileEnd + "\n";
    }
    return script;
}

// psql as the server's administrator would run it: the test server's
// address and superuser in its own environment, and nowhere else.
std::string AdministratorsPsql(const std::string& folder)
{
    const std::string wrapper = folder + "/psql";
    huxtest::WriteFile(wrapper, std::string("#!/bin/sh\nPGHOST='") + huxtest::PostgresHost() + "' PGPORT='" +
                                    huxtest::PostgresPort() + "' PGUSER='" + huxtest::PostgresUser() + "' exec " +
                                    kPsql + " \"$@\"\n");
    EXPECT_EQ(chmod(wrapper.c_str(), 0755), 0);
    return folder;
}

void DropWhatTheReadmeMakes()
{
    huxtest::SqlConnection admin(huxtest::PostgresAdminConnectionString(), true);
    admin.Exec(std::string("DROP DATABASE IF EXISTS ") + kReadmeDatabase + " WITH (FORCE)", true);
    admin.Exec(std::string("DROP ROLE IF EXISTS ") + kReadmeRole, true);
}

class ReadmeBlocksTest : public huxtest::WorkDirTest {
protected:
    void TearDown() override
    {
        if (m_madeOnServer) DropWhatTheReadmeMakes();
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
    EXPECT_EQ(files, 2u) << "odbc.ini and SL323.ini";
}

TEST_F(ReadmeBlocksTest, FirstRunWorksAsPrinted)
{
    HUX_REQUIRE_POSTGRES();
    DropWhatTheReadmeMakes();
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
                           {"PATH", AdministratorsPsql(tools) + ":" + std::getenv("PATH")},
                           {"PGHOST", std::nullopt},
                           {"PGPORT", std::nullopt},
                           {"PGUSER", std::nullopt},
                           {"PGDATABASE", std::nullopt},
                           {"ODBCSYSINI", std::nullopt},
                           {"ODBCINI", std::nullopt},
                           {"ODBCINSTINI", std::nullopt}};
    const huxtest::ProgramResult result = huxtest::RunProgram(kBash, {"-c", Script(ReadmeBlocks())}, options);
    ASSERT_EQ(chdir(WorkDir().c_str()), 0);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

    // Both checks hold, before the run and after the mapping.
    const std::vector<std::string> lines = huxtest::TextLines(result.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kAllHold), 2) << result.out;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("FAIL"); }), 0)
        << result.out;
    const std::string deployment = home + "/" + kDeployment;
    EXPECT_EQ(huxtest::WithoutStartLines(huxtest::ReadFile(deployment + "/huxhost.log")), "")
        << "a first run that reaches its database logs nothing";

    huxtest::SqlConnection hydro(huxtest::PostgresAdminConnectionString(kReadmeDatabase));
    for (const char* table : {"st_pptn_r", "st_river_r", "st_rsvr_r", "st_pump_r", "st_was_r", "st_v_r"}) {
        const std::vector<huxtest::Row> rows = hydro.Query(std::string("SELECT COUNT(*) FROM wds.") + table);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_GT(huxtest::Number(rows[0][0]), 0) << table;
    }
    EXPECT_EQ(huxtest::QuerySqliteFile(deployment + "/HUXCOMM.MDB", "SELECT RTUID, SLID FROM HUXTOSLID"),
              (std::vector<huxtest::Row>{{"1204", "60101500"}}));
}

}  // namespace
