// A fresh external SL 323 database of one engine, made from the schema files
// under tests/fixtures and registered as a data source, and a plain
// connection to it for the benchmark's own queries.
#pragma once

#include <memory>
#include <string>

#include "bench/realtime/bench_folder.h"
#include "bench/realtime/plain_connection.h"

namespace rtbench {

enum class Engine { sqlite, postgresql };
const char* EngineName(Engine engine);

// The test PostgreSQL server of scripts/pg_test_server, from
// HUX_TEST_PG_HOST, HUX_TEST_PG_PORT and HUX_TEST_PG_USER.
bool PostgresConfigured();

// The database type whose layout the benchmark writes (levels with FLAG).
inline constexpr int kBenchDatabaseType = 1;

class ExternalDatabase {
public:
    // Makes the database and registers it as `dataSource`; ok() tells.
    ExternalDatabase(Engine engine, const BenchFolder& folder, const std::string& runDirectory,
                     const std::string& dataSource);
    ~ExternalDatabase();
    ExternalDatabase(const ExternalDatabase&) = delete;
    ExternalDatabase& operator=(const ExternalDatabase&) = delete;

    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }
    Engine engine() const { return m_engine; }
    const std::string& dataSource() const { return m_dataSource; }

    // Connects as the data source does, without it.
    const std::string& ConnectionString() const { return m_connectionString; }
    // The owner prefix that the settings name: the schema WDS on
    // PostgreSQL, none on SQLite.
    std::string OwnerPrefix() const;
    std::string Table(const std::string& name) const;
    // The login user for the settings file.
    std::string User() const;

private:
    bool MakeSqlite(const BenchFolder& folder, const std::string& runDirectory);
    bool MakePostgres(const BenchFolder& folder);
    bool RunSchema();

    Engine m_engine;
    std::string m_dataSource;
    std::string m_connectionString;
    std::string m_postgresDatabase;
    std::string m_error;
    bool m_ok = false;
};

}  // namespace rtbench
