/*
 * Finds the test PostgreSQL server through environment variables, builds connection strings for
 * it, and stops or starts it with pg_ctl. A process-wide lock object orders this between test
 * processes: using the server takes the lock shared, stopping it takes the lock exclusively first,
 * and starting it returns to sharing once pg_ctl is done.
 */
#include "tests/support/postgres_server.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include "tests/support/environment_variable.h"
#include "tests/support/program_run.h"
#include "tests/support/server_lock.h"
#include "tests/support/sql_connection.h"

namespace huxtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultHost = "127.0.0.1";
constexpr const char* kDefaultPort = "5432";
constexpr const char* kDefaultUser = "hux";

// pg_ctl with the server's data folder, as the server's owner when the
// test runs as another user.
bool RunPgCtl(const std::vector<std::string>& action)
{
    const std::string bin = Env("HUX_TEST_PG_BIN");
    const std::string data = Env("HUX_TEST_PG_DATA");
    // Both the program folder and the data folder are needed; without either, nothing is run and
    // the stop or start reports failure.
    if (bin.empty() || data.empty()) return false;
    std::vector<std::string> args;
    const std::string runAs = Env("HUX_TEST_PG_RUNAS");
    // The "--" ends runuser's own options, so that the -s and -D that follow reach pg_ctl.
    if (!runAs.empty()) args = {"runuser", "-u", runAs, "--"};
    args.insert(args.end(), {bin + "/pg_ctl", "-s"});
    // The server's output goes beside its data folder: /srv/pg/data logs to /srv/pg/server.log.
    args.insert(args.end(), {"-D", data, "-l", fs::path(data).parent_path().string() + "/server.log"});
    args.insert(args.end(), action.begin(), action.end());
    return RunCommand(args);
}

ServerLock& PostgresLock()
{
    static ServerLock lock(fs::path(EnvOr("HUX_TEST_PG_DATA", "/nonexistent/data")).parent_path());
    return lock;
}

}  // namespace

bool PostgresConfigured()
{
    return !Env("HUX_TEST_PG_HOST").empty() && !Env("HUX_TEST_PG_PORT").empty() && !Env("HUX_TEST_PG_USER").empty();
}

bool PostgresAvailable()
{
    if (!PostgresConfigured()) return false;
    // Taken before the trial connection, so that a fault test in another process cannot stop the
    // server between this check and its use.
    ShareTheServer();
    return SqlConnection(PostgresAdminConnectionString(), true).ok();
}

std::string PostgresHost()
{
    return EnvOr("HUX_TEST_PG_HOST", kDefaultHost);
}

std::string PostgresPort()
{
    return EnvOr("HUX_TEST_PG_PORT", kDefaultPort);
}

std::string PostgresUser()
{
    return EnvOr("HUX_TEST_PG_USER", kDefaultUser);
}

std::string PostgresAdminConnectionString(const std::string& database)
{
    return "Driver=PostgreSQL Unicode;Servername=" + PostgresHost() + ";Port=" + PostgresPort() +
           ";Database=" + database + ";Username=" + PostgresUser() + ";";
}

std::string NextPostgresDatabaseName()
{
    // Atomic, so that threads asking at the same time still get different numbers.
    static std::atomic<int> counter{0};
    return "hux_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

bool RunningInCI()
{
    return Env("CI") == "true";
}

void ShareTheServer()
{
    PostgresLock().Share();
}

bool StopPostgres()
{
    PostgresLock().TakeExclusive();
    // A fast stop disconnects open sessions instead of waiting for them to end; pg_ctl waits up to
    // 60 seconds for the shutdown to finish.
    return RunPgCtl({"stop", "-m", "fast", "-w", "-t", "60"});
}

bool StartPostgres()
{
    // Runs while the lock is still exclusive, so other processes come back to the server only
    // after pg_ctl has waited for it to start.
    const bool started = RunPgCtl({"start", "-w", "-t", "60"});
    PostgresLock().Share();
    return started;
}

bool PostgresStoppedByThisTest()
{
    return PostgresLock().exclusive();
}

}  // namespace huxtest
