// The run's first line names the version, and its last counts the checks
// that fail and those skipped apart: a check that depends on one that
// failed tells nothing, and is no failure of its own. Exit code 0 only
// when every check holds.
#include <cstring>

#include "tests/check/first_run_fixture.h"
#include "tests/support/files.h"
#include "tests/support/mariadb_server.h"
#include "tests/support/odbc_ini.h"

namespace firstrun {
namespace {

constexpr const char* kHead = "sl323check " HUX_VERSION " (HUXEXTDB_SL323 and huxhost of that version)";

struct SummaryCase {
    const char* name;
    // Makes the folder; the settings are the database's of type 1.
    void (*make)(FirstRunTest&);
    std::string summary;
    // The engine whose test server the folder needs, if any.
    std::optional<Engine> server = std::nullopt;
};

void PrintTo(const SummaryCase& summary, std::ostream* out)
{
    *out << summary.name;
}

std::string CaseName(const ::testing::TestParamInfo<SummaryCase>& info)
{
    return info.param.name;
}

void Sound(FirstRunTest& test)
{
    test.UseDatabase(Engine::sqlite, 1);
    test.WriteSettings(test.SettingsText(1));
}

void SoundOnMariadb(FirstRunTest& test)
{
    test.UseDatabase(Engine::mariadb, 1);
    test.WriteSettings(test.SettingsText(1));
}

// The login fails: the seven tables, the stations and the width of STCD
// are skipped.
void ServerAway(FirstRunTest& test)
{
    huxtest::RegisterDataSource("SL323", "PostgreSQL Unicode",
                                {{"Servername", "127.0.0.1"}, {"Port", "1"}, {"Database", "hydro"}});
    test.WriteSettings(test.SettingsText(1, "WDS"));
}

void MariadbServerAway(FirstRunTest& test)
{
    huxtest::RegisterDataSource("SL323", huxtest::kMariadbDriver,
                                {{"Server", "127.0.0.1"}, {"Port", "1"}, {"Database", "hydro"}});
    test.WriteSettings(test.SettingsText(1, "hydro"));
}

void ReadablePassword(FirstRunTest& test)
{
    test.UseDatabase(Engine::sqlite, 1);
    std::string settings = test.SettingsText(1);
    settings.replace(settings.find("PASSWORD=\n"), std::strlen("PASSWORD=\n"), "PASSWORD=secret\n");
    test.WriteSettings(settings, 0644);
}

const SummaryCase kSummaries[] = {
    {"AllHold", Sound, "sl323check: all 18 checks hold"},
    {"FailedAndSkipped", ServerAway, "sl323check: 1 of 18 checks fail, 9 skipped"},
    {"FailedOnly", ReadablePassword, "sl323check: 1 of 18 checks fail"},
    {"AllHoldOnMariadb", SoundOnMariadb, "sl323check: all 18 checks hold", Engine::mariadb},
    {"FailedAndSkippedOnMariadb", MariadbServerAway, "sl323check: 1 of 18 checks fail, 9 skipped"},
};

class SummaryTest : public FirstRunTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(SummaryTest, CountsFailuresAndSkipsApart)
{
    const SummaryCase& summary = GetParam();
    if (summary.server) HUX_REQUIRE_ENGINE(*summary.server);
    summary.make(*this);
    const ProgramResult check = Check();
    const std::vector<std::string> lines = huxtest::TextLines(check.out);
    ASSERT_GE(lines.size(), 2u) << check.out << check.err;
    EXPECT_TRUE(lines.front().starts_with(kHead)) << lines.front();
    EXPECT_NE(lines.front().find(WorkDir()), std::string::npos) << lines.front();
    EXPECT_EQ(lines.back(), summary.summary) << check.out;
    EXPECT_EQ(check.exitCode, summary.summary.ends_with("hold") ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Runs, SummaryTest, ::testing::ValuesIn(kSummaries), CaseName);

TEST(CheckVersion, IsTheBuildsVersion)
{
    const ProgramResult version = huxtest::RunProgram(SL323CHECK_PATH, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "sl323check " HUX_VERSION "\n");
}

}  // namespace
}  // namespace firstrun
