// What the tests share: a fresh work directory per test with its own ODBC
// configuration, and real SL 323 databases (SQLite files, databases on the
// PostgreSQL server that scripts/test starts) to write into and read back.
#pragma once

#include <gtest/gtest.h>

#include <sql.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace huxtest {

// Fresh work directory for each test: made under the system's temporary
// folder, made current, with odbcinst.ini (drivers SQLite3 and PostgreSQL
// Unicode) and odbc.ini there, ODBCSYSINI and ODBCINI pointing at them
// (through a link per process that leads to the current work directory), TZ
// fixed (CST-8), and the host reset with its log in the work directory.
// Tests that link the plug-in's code call RecordWorkingDirectory() in their
// own SetUp after this one, so that SLData lands in the work directory.
// TearDown keeps the directory (and prints its path) when the test failed or
// HUX_KEEP_WORKDIR is set, and restarts the PostgreSQL server when the test
// stopped it and did not start it again.
class WorkDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& WorkDir() const { return m_workDir; }
    std::string PathIn(const std::string& name) const { return m_workDir + "/" + name; }
    std::string SourceDir() const;

private:
    std::string m_workDir;
    std::string m_previousDir;
};

// Writes a system data source into the work directory's odbc.ini (an
// existing section of that name is replaced, others are kept). Within one
// process, unixODBC's driver manager remembers for 20 seconds which driver
// a name had and cannot be told to forget: do not give a name another
// driver in that time. Under ctest every test runs in a process of its own.
void RegisterDataSource(const std::string& name, const std::string& driver,
                        const std::vector<std::pair<std::string, std::string>>& attributes);

// A row read back: each column as text, NULL as kNull.
inline const std::string kNull = "<NULL>";
using Row = std::vector<std::string>;

// A plain ODBC connection of the test's own, independent of the plug-in.
class SqlConnection {
public:
    // A failed connect fails the test (ADD_FAILURE) unless allowFailure;
    // ok() tells.
    explicit SqlConnection(const std::string& connectionString, bool allowFailure = false);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    bool ok() const { return m_connection != nullptr; }
    // Runs a statement; fails the test (ADD_FAILURE) with the diagnostics
    // when it fails, unless allowFailure.
    bool Exec(const std::string& sql, bool allowFailure = false);
    std::vector<Row> Query(const std::string& sql);
    // Runs every statement of a script (statements end with ';').
    void ExecScript(const std::string& script);

private:
    void Connect(const std::string& connectionString, bool allowFailure);
    void Disconnect();

    SQLHENV m_env = nullptr;
    SQLHDBC m_connection = nullptr;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

enum class Engine { sqlite, postgresql };
const char* EngineName(Engine engine);
// Names the engine in test parameters.
inline void PrintTo(Engine engine, std::ostream* out) { *out << EngineName(engine); }

// An external SL 323 database of one engine and database type, made fresh
// from the schema under tests/fixtures and registered as the data source
// `dataSource` in the work directory.
class Sl323Database {
public:
    Sl323Database(Engine engine, int type, const std::string& dataSource = "SL323");
    ~Sl323Database();
    Sl323Database(const Sl323Database&) = delete;
    Sl323Database& operator=(const Sl323Database&) = delete;

    Engine engine() const { return m_engine; }
    // Owner prefix that names the tables: "WDS" on PostgreSQL (a schema),
    // empty on SQLite.
    std::string OwnerPrefix() const;
    // Prefix plus point before a table name, as the plug-in writes it.
    std::string Table(const std::string& name) const;
    std::string ConnectionString() const { return m_connectionString; }
    SqlConnection& Sql() { return *m_sql; }
    std::vector<Row> Query(const std::string& sql) { return m_sql->Query(sql); }
    // Adds a station to ST_STBPRP_B.
    void AddStation(const std::string& code, const std::string& name = "station");

private:
    void CreateSqlite(const std::string& dataSource);
    void CreatePostgres(const std::string& dataSource);

    Engine m_engine;
    std::string m_connectionString;
    std::string m_postgresDatabase;
    std::unique_ptr<SqlConnection> m_sql;
};

// The test PostgreSQL server, from HUX_TEST_PG_HOST / HUX_TEST_PG_PORT /
// HUX_TEST_PG_USER. Available() is false when it is not set up; then
// SkipOrFailWithoutPostgres() skips the test, or fails it under CI=true.
bool PostgresAvailable();
std::string PostgresAdminConnectionString(const std::string& database = "postgres");
#define HUX_REQUIRE_POSTGRES()                                                             \
    do {                                                                                   \
        if (!::huxtest::PostgresAvailable()) {                                             \
            if (::huxtest::RunningInCI()) FAIL() << "PostgreSQL test server is not running"; \
            GTEST_SKIP() << "PostgreSQL test server is not running";                       \
        }                                                                                  \
    } while (0)
bool RunningInCI();

// Stops and starts the test PostgreSQL server (fault tests). The server is
// shared by tests running in parallel: a test process that uses it
// (PostgresAvailable, a PostgreSQL Sl323Database) holds a shared lock until
// it ends, and StopPostgres first takes that lock exclusively, so it waits
// until the other users are done and holds new ones back until
// StartPostgres. Each test runs in a process of its own under ctest.
bool StopPostgres();
bool StartPostgres();
// True between this process's StopPostgres and StartPostgres.
bool PostgresStoppedByThisTest();

// Polls `condition` every 20 ms for at most `seconds`; true when it held.
bool WaitUntil(const std::function<bool()>& condition, double seconds = 10.0);

}  // namespace huxtest
