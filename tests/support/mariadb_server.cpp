/*
 * Finds the test server through environment variables, builds connection strings for it, and stops
 * or starts it through a script. One lock object per process ties these calls together: use takes
 * it shared, a stop takes it exclusively before the server goes down, and a start goes back to
 * sharing only after the script has run.
 */
#include "tests/support/mariadb_server.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "tests/support/environment_variable.h"
#include "tests/support/program_run.h"
#include "tests/support/server_lock.h"
#include "tests/support/sql_connection.h"

namespace huxtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultHost = "127.0.0.1";
constexpr const char* kDefaultPort = "3306";
constexpr const char* kDefaultUser = "hux";
constexpr const char* kServerScript = "/scripts/mariadb_test_server";

ServerLock& MariadbLock()
{
    // Made at the first call and kept until the process ends. The lock is given the folder above
    // the data folder: /srv/db/data leads to /srv/db.
    static ServerLock lock(fs::path(EnvOr("HUX_TEST_MARIADB_DATA", "/nonexistent/data")).parent_path());
    return lock;
}

bool RunServerScript(const char* action)
{
    // Without a data folder the script is not run, so a server known only by host and port is
    // neither stopped nor started here.
    if (Env("HUX_TEST_MARIADB_DATA").empty()) return false;
    return RunCommand({"bash", std::string(HUX_SOURCE_DIR) + kServerScript, action});
}

}  // namespace

bool MariadbConfigured()
{
    return !Env("HUX_TEST_MARIADB_HOST").empty() && !Env("HUX_TEST_MARIADB_PORT").empty() &&
           !Env("HUX_TEST_MARIADB_USER").empty();
}

bool MariadbAvailable()
{
    if (!MariadbConfigured()) return false;
    ShareTheMariadbServer();
    return SqlConnection(MariadbAdminConnectionString(), true).ok();
}

std::string MariadbHost()
{
    return EnvOr("HUX_TEST_MARIADB_HOST", kDefaultHost);
}

std::string MariadbPort()
{
    return EnvOr("HUX_TEST_MARIADB_PORT", kDefaultPort);
}

std::string MariadbUser()
{
    return EnvOr("HUX_TEST_MARIADB_USER", kDefaultUser);
}

std::string MariadbAdminConnectionString(const std::string& database)
{
    return std::string("Driver=") + kMariadbDriver + ";Server=" + MariadbHost() + ";Port=" + MariadbPort() +
           ";Database=" + database + ";Uid=" + MariadbUser() + ";Charset=" + kMariadbCharset + ";";
}

std::string NextMariadbDatabaseName()
{
    static std::atomic<int> counter{0};
    // The process id keeps processes that run at once apart, the counter the calls within one:
    // hux_4711_1, then hux_4711_2.
    return "hux_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

void ShareTheMariadbServer()
{
    MariadbLock().Share();
}

bool StopMariadb()
{
    MariadbLock().TakeExclusive();
    return RunServerScript("halt");
}

bool StartMariadb()
{
    const bool started = RunServerScript("resume");
    // Sharing resumes even when the script failed; the caller learns of that from the result
    // alone.
    MariadbLock().Share();
    return started;
}

bool MariadbStoppedByThisTest()
{
    return MariadbLock().exclusive();
}

}  // namespace huxtest
