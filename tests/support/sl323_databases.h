// External SL 323 databases to write into and read back: a SQLite file, or a
// database on the PostgreSQL or the MariaDB test server, made fresh from the
// product's schema file of its engine and type
// (schema/<engine>/sl323_type<N>.sql; on PostgreSQL in the schema WDS, on
// MariaDB in a database of its own) and registered as a data source.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/mariadb_server.h"
#include "tests/support/odbc_ini.h"
#include "tests/support/postgres_server.h"
#include "tests/support/sql_connection.h"

namespace huxtest {

enum class Engine { sqlite, postgresql, mariadb };
// Every engine, for the tests that run on each (::testing::ValuesIn), and
// those that run on a server of their own.
inline constexpr std::array<Engine, 3> kEveryEngine = {Engine::sqlite, Engine::postgresql, Engine::mariadb};
inline constexpr std::array<Engine, 2> kServerEngines = {Engine::postgresql, Engine::mariadb};
const char* EngineName(Engine engine);
// Names the engine in test parameters and in the names of the cases.
inline void PrintTo(Engine engine, std::ostream* out)
{
    *out << EngineName(engine);
}
std::string EngineCaseName(const ::testing::TestParamInfo<Engine>& info);

// The engine's test server is configured and answers (SQLite: always).
bool EngineAvailable(Engine engine);
// Stops the engine's test server for a fault test, and starts it again
// (see postgres_server.h); SQLite has none to stop.
bool StopServer(Engine engine);
bool StartServer(Engine engine);
// Starts again whichever server this process stopped.
void StartStoppedServers();
// The test server of a server engine as its administrator, on the database
// named, or on one that every server has (PostgreSQL's "postgres", none on
// MariaDB) when the name is empty.
std::string ServerAdminConnectionString(Engine engine, const std::string& database = "");
// Registers a data source of the name for the database on the engine's test
// server, as the tests' account, in the driver's own keys.
bool RegisterServerDataSource(Engine engine, const std::string& name, const std::string& database);

struct Sl323Options {
    // Attributes of a SQLite database beyond its file, in its connection
    // string and in its data source alike.
    Attributes sqliteSettings;
    // A failure leaves ok() false with error() saying why, instead of
    // failing the test (the benchmarks).
    bool allowFailure = false;
    // STCD as the schema file has it, char(8), instead of the varchar(10)
    // that the test stations' longer codes need.
    bool standardStationCode = false;
};

class Sl323Database {
public:
    // The SQLite file lies beside the data source list, named after the
    // data source. PostgreSQL and MariaDB need their test server
    // (HUX_REQUIRE_ENGINE); the database is dropped again by the destructor.
    Sl323Database(Engine engine, int type, const std::string& dataSource = "SL323", const Sl323Options& options = {});
    ~Sl323Database();
    Sl323Database(const Sl323Database&) = delete;
    Sl323Database& operator=(const Sl323Database&) = delete;

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    Engine engine() const { return m_engine; }
    const std::string& dataSource() const { return m_dataSource; }
    // Owner prefix that names the tables: "WDS" on PostgreSQL (a schema),
    // the database on MariaDB, empty on SQLite.
    std::string OwnerPrefix() const;
    // The login of the server's database (the plug-in's USER); empty on
    // SQLite, which has none.
    std::string User() const;
    // Prefix plus point before a table name, as the plug-in writes it.
    std::string Table(const std::string& name) const;
    // Connects as the data source does, without it.
    const std::string& ConnectionString() const { return m_connectionString; }
    SqlConnection& Sql() { return *m_sql; }
    // A new connection for Sql() (the one before did not survive a restart
    // of the server).
    void Reconnect();
    std::vector<Row> Query(const std::string& sql) { return m_sql->Query(sql); }
    // Adds a station to ST_STBPRP_B.
    void AddStation(const std::string& code, const std::string& name = "station");

private:
    bool CreateSqlite();
    bool CreatePostgres();
    bool CreateMariadb();
    bool Ready(bool registered);
    bool RunSchema(int type);
    bool Fail(const std::string& why);

    Engine m_engine;
    std::string m_dataSource;
    Sl323Options m_options;
    std::string m_connectionString;
    // The server's database of this one, dropped at the end.
    std::string m_serverDatabase;
    std::string m_error;
    std::unique_ptr<SqlConnection> m_sql;
};

}  // namespace huxtest

// Skips the test whose engine's server is missing (or fails it under
// CI=true), as HUX_REQUIRE_POSTGRES does.
#define HUX_REQUIRE_ENGINE(engine)                                                                                  \
    do {                                                                                                            \
        if (!::huxtest::EngineAvailable(engine)) {                                                                  \
            const std::string missing = std::string(::huxtest::EngineName(engine)) + " test server is not running"; \
            if (::huxtest::RunningInCI()) FAIL() << missing;                                                        \
            GTEST_SKIP() << missing;                                                                                \
        }                                                                                                           \
    } while (0)
