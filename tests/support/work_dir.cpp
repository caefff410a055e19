/*
 * Puts each test into a temporary directory of its own and takes it out again afterwards. SetUp
 * enters the directory before it sets up the ODBC lists, the time zone and the host's log there.
 * TearDown resets the host, starts servers that the test left stopped, goes back to the previous
 * directory and only then deletes or keeps the test's own.
 */
#include "tests/support/work_dir.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "huxhost/host_control.h"
#include "tests/support/files.h"
#include "tests/support/mariadb_server.h"
#include "tests/support/odbc_ini.h"
#include "tests/support/postgres_server.h"

namespace huxtest {
namespace {

namespace fs = std::filesystem;

// In a POSIX TZ value the offset counts westward, so -8 lies east of Greenwich: 12:00 UTC is 20:00
// local time.
constexpr const char* kLocalTimeZone = "CST-8";
constexpr const char* kHostLog = "huxhost.log";
constexpr const char* kWorkDirPrefix = "huxtest";

std::string CurrentDirectory()
{
    std::error_code error;
    const fs::path dir = fs::current_path(error);
    return error ? std::string() : dir.string();
}

}  // namespace

void FixLocalTimeZone()
{
    setenv("TZ", kLocalTimeZone, 1);
    tzset();
}

void ResetHostLoggingInto(const std::string& folder)
{
    HostReset();
    HostSettings settings;
    settings.logFile = folder + "/" + kHostLog;
    HostConfigure(settings);
}

void WorkDirTest::SetUp()
{
    // Has to be read before the chdir below; when it is empty, TearDown does not try to go back.
    m_previousDir = CurrentDirectory();
    m_workDir = MakeTemporaryFolder(TemporaryRoot(), kWorkDirPrefix);
    // A failed assertion leaves SetUp, but GoogleTest still calls TearDown, which therefore copes
    // with an empty m_workDir.
    ASSERT_FALSE(m_workDir.empty()) << "mkdtemp failed: " << std::strerror(errno);
    ASSERT_EQ(chdir(m_workDir.c_str()), 0) << "chdir " << m_workDir << ": " << std::strerror(errno);
    std::string error;
    ASSERT_TRUE(UseOdbcIniFolder(m_workDir, DriverListText(), error)) << error;
    FixLocalTimeZone();
    ResetHostLoggingInto(m_workDir);
}

void WorkDirTest::TearDown()
{
    HostReset();
    if (PostgresStoppedByThisTest()) StartPostgres();
    if (MariadbStoppedByThisTest()) StartMariadb();
    if (!m_previousDir.empty() && chdir(m_previousDir.c_str()) != 0)
        ADD_FAILURE() << "chdir back to " << m_previousDir << " failed";
    LeaveOdbcIniFolder();
    if (m_workDir.empty()) return;
    if (HasFailure() || std::getenv("HUX_KEEP_WORKDIR") != nullptr) {
        std::printf("work directory kept: %s\n", m_workDir.c_str());
        return;
    }
    std::error_code ignored;
    // With the error code passed in, a removal that fails neither throws nor fails the test.
    fs::remove_all(m_workDir, ignored);
}

std::string WorkDirTest::SourceDir() const
{
    return HUX_SOURCE_DIR;
}

}  // namespace huxtest
