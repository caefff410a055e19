#include "tests/support/postgres_server.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <vector>

#include "tests/support/sql_connection.h"

namespace huxtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultHost = "127.0.0.1";
constexpr const char* kDefaultPort = "5432";
constexpr const char* kDefaultUser = "hux";

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string EnvOr(const char* name, const std::string& fallback)
{
    const std::string value = Env(name);
    return value.empty() ? fallback : value;
}

// Runs a program without a shell; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& args)
{
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // The server's owner may not enter the test's work directory.
        if (chdir("/") != 0) _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// pg_ctl with the server's data folder, as the server's owner when the
// test runs as another user.
bool RunPgCtl(const std::vector<std::string>& action)
{
    const std::string bin = Env("HUX_TEST_PG_BIN");
    const std::string data = Env("HUX_TEST_PG_DATA");
    if (bin.empty() || data.empty()) return false;
    std::vector<std::string> args;
    const std::string runAs = Env("HUX_TEST_PG_RUNAS");
    if (!runAs.empty()) args = {"runuser", "-u", runAs, "--"};
    args.insert(args.end(), {bin + "/pg_ctl", "-s"});
    args.insert(args.end(), {"-D", data, "-l", fs::path(data).parent_path().string() + "/server.log"});
    args.insert(args.end(), action.begin(), action.end());
    return RunProgram(args);
}

// Locks a lock file, retrying when a signal interrupts the wait.
class FileLock {
public:
    explicit FileLock(const fs::path& path) : m_fd(open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
    ~FileLock()
    {
        if (m_fd >= 0) close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool usable() const { return m_fd >= 0; }
    void Set(int operation)
    {
        if (m_fd < 0) return;
        while (flock(m_fd, operation) != 0 && errno == EINTR) {}
    }

private:
    int m_fd;
};

// The server's lock file, and a gate in front of it that lets a waiting stop
// go first, so that a steady stream of new users cannot starve it.
class ServerLock {
public:
    static ServerLock& Instance()
    {
        static ServerLock lock;
        return lock;
    }
    void Share()
    {
        if (m_held == LOCK_SH || !m_lock.usable()) return;
        if (m_held == LOCK_EX) {
            m_lock.Set(LOCK_SH);
            m_gate.Set(LOCK_UN);
        } else {
            m_gate.Set(LOCK_SH);
            m_lock.Set(LOCK_SH);
            m_gate.Set(LOCK_UN);
        }
        m_held = LOCK_SH;
    }
    // Gives up a shared hold first: holding it while waiting at the gate
    // could deadlock with another stop that waits for it.
    void TakeExclusive()
    {
        if (m_held == LOCK_EX || !m_lock.usable()) return;
        if (m_held == LOCK_SH) m_lock.Set(LOCK_UN);
        m_gate.Set(LOCK_EX);
        m_lock.Set(LOCK_EX);
        m_held = LOCK_EX;
    }
    bool exclusive() const { return m_held == LOCK_EX; }

private:
    ServerLock() : m_gate(ServerFolder() / "server.gate"), m_lock(ServerFolder() / "server.lock") {}
    static fs::path ServerFolder() { return fs::path(EnvOr("HUX_TEST_PG_DATA", "/nonexistent/data")).parent_path(); }

    FileLock m_gate;
    FileLock m_lock;
    int m_held = 0;
};

}  // namespace

bool PostgresConfigured()
{
    return !Env("HUX_TEST_PG_HOST").empty() && !Env("HUX_TEST_PG_PORT").empty() && !Env("HUX_TEST_PG_USER").empty();
}

bool PostgresAvailable()
{
    if (!PostgresConfigured()) return false;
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
    static std::atomic<int> counter{0};
    return "hux_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

bool RunningInCI()
{
    return Env("CI") == "true";
}

void ShareTheServer()
{
    ServerLock::Instance().Share();
}

bool StopPostgres()
{
    ServerLock::Instance().TakeExclusive();
    return RunPgCtl({"stop", "-m", "fast", "-w", "-t", "60"});
}

bool StartPostgres()
{
    const bool started = RunPgCtl({"start", "-w", "-t", "60"});
    ServerLock::Instance().Share();
    return started;
}

bool PostgresStoppedByThisTest()
{
    return ServerLock::Instance().exclusive();
}

}  // namespace huxtest
