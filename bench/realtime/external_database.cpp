/*
 * Makes a fresh database for a run, loads the schema into it and then registers it as a data
 * source through the BenchFolder. The constructor takes the path of the chosen engine and keeps
 * the outcome in m_ok, with the reason for a failure in m_error. SQLite gets a file in the run
 * directory; PostgreSQL gets a newly named database on the server, which the destructor drops
 * again.
 */
#include "bench/realtime/external_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rtbench {
namespace {

constexpr const char* kSqliteDriver = "SQLite3";
constexpr const char* kPostgresDriver = "PostgreSQL Unicode";
// The same journal as the station caches: a reader never blocks the writer.
constexpr const char* kSqliteJournal = "WAL";
// Under WAL this leaves out the sync at every commit, so changing it shifts the write timings.
constexpr const char* kSqliteSync = "NORMAL";
// psqlODBC runs this right after connecting, so that unqualified names
// reach the schema as well.
constexpr const char* kPostgresSearchPath = "SET search_path TO wds,public";
// Used unquoted, so PostgreSQL folds it to wds, the schema in the search path above.
constexpr const char* kPostgresOwner = "WDS";

std::string Env(const char* name)
{
    // An unset variable and an empty one look the same to the callers.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string SchemaFile(Engine engine)
{
    // For SQLite and type 1 the name ends in sl323_sqlite_type1.sql.
    return std::string(RTBENCH_SOURCE_DIR) + "/tests/fixtures/sl323_" + EngineName(engine) + "_type" +
           std::to_string(kBenchDatabaseType) + ".sql";
}

std::string ReadText(const std::string& path)
{
    // A file that cannot be opened gives an empty text, which RunSchema reports as missing.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string PostgresConnection(const std::string& database)
{
    // Ends with a semicolon because MakePostgres appends ConnSettings to it.
    return "Driver=" + std::string(kPostgresDriver) + ";Servername=" + Env("HUX_TEST_PG_HOST") +
           ";Port=" + Env("HUX_TEST_PG_PORT") + ";Database=" + database + ";Username=" + Env("HUX_TEST_PG_USER") +
           ";";
}

std::string NextPostgresDatabase()
{
    // The process id keeps concurrent processes apart and the counter the databases of one
    // process: process 4711 makes huxbench_4711_1, then huxbench_4711_2.
    static std::atomic<int> counter{0};
    return "huxbench_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

}  // namespace

const char* EngineName(Engine engine)
{
    return engine == Engine::sqlite ? "sqlite" : "postgresql";
}

bool PostgresConfigured()
{
    return !Env("HUX_TEST_PG_HOST").empty() && !Env("HUX_TEST_PG_PORT").empty() && !Env("HUX_TEST_PG_USER").empty();
}

ExternalDatabase::ExternalDatabase(Engine engine, const BenchFolder& folder, const std::string& runDirectory,
                                   const std::string& dataSource)
    : m_engine(engine), m_dataSource(dataSource)
{
    m_ok = engine == Engine::sqlite ? MakeSqlite(folder, runDirectory) : MakePostgres(folder);
}

ExternalDatabase::~ExternalDatabase()
{
    // Set only once CREATE DATABASE has succeeded, so SQLite runs and failed creations have
    // nothing to drop.
    if (m_postgresDatabase.empty()) return;
    // Connects to the postgres database, since a session cannot drop the one it is in; FORCE ends
    // sessions still open there, which would otherwise make the drop fail.
    PlainConnection(PostgresConnection("postgres")).Exec("DROP DATABASE IF EXISTS " + m_postgresDatabase + " WITH (FORCE)");
}

bool ExternalDatabase::MakeSqlite(const BenchFolder& folder, const std::string& runDirectory)
{
    const std::string file = runDirectory + "/" + m_dataSource + ".db";
    m_connectionString = std::string("Driver=") + kSqliteDriver + ";Database=" + file + ";JournalMode=" +
                         kSqliteJournal + ";SyncPragma=" + kSqliteSync + ";";
    // RunSchema connects with m_connectionString, which must therefore be complete by now.
    if (!RunSchema()) return false;
    folder.WriteDataSource(m_dataSource, kSqliteDriver,
                           {{"Database", file}, {"JournalMode", kSqliteJournal}, {"SyncPragma", kSqliteSync}});
    return true;
}

bool ExternalDatabase::MakePostgres(const BenchFolder& folder)
{
    if (!PostgresConfigured()) {
        m_error = "no PostgreSQL server (run scripts/pg_test_server start)";
        return false;
    }
    const std::string database = NextPostgresDatabase();
    PlainConnection admin(PostgresConnection("postgres"));
    if (!admin.Exec("CREATE DATABASE " + database)) {
        // With a working connection the statement itself failed; otherwise the server was never
        // reached.
        m_error = admin.ok() ? admin.error() : "cannot reach PostgreSQL: " + admin.error();
        return false;
    }
    // Noted before the schema runs, so that a database whose schema fails is dropped too.
    m_postgresDatabase = database;
    m_connectionString = PostgresConnection(database) + "ConnSettings=" + kPostgresSearchPath + ";";
    if (!RunSchema()) return false;
    folder.WriteDataSource(m_dataSource, kPostgresDriver,
                           {{"Servername", Env("HUX_TEST_PG_HOST")},
                            {"Port", Env("HUX_TEST_PG_PORT")},
                            {"Database", database},
                            {"Username", Env("HUX_TEST_PG_USER")},
                            {"ConnSettings", kPostgresSearchPath}});
    return true;
}

bool ExternalDatabase::RunSchema()
{
    const std::string schema = ReadText(SchemaFile(m_engine));
    if (schema.empty()) {
        m_error = "no schema file " + SchemaFile(m_engine);
        return false;
    }
    PlainConnection connection(m_connectionString);
    if (!connection.ExecScript(schema)) {
        m_error = connection.error();
        return false;
    }
    return true;
}

std::string ExternalDatabase::OwnerPrefix() const
{
    return m_engine == Engine::postgresql ? kPostgresOwner : "";
}

std::string ExternalDatabase::Table(const std::string& name) const
{
    const std::string prefix = OwnerPrefix();
    // A table T becomes WDS.T on PostgreSQL and stays T on SQLite.
    return prefix.empty() ? name : prefix + "." + name;
}

std::string ExternalDatabase::User() const
{
    return m_engine == Engine::postgresql ? Env("HUX_TEST_PG_USER") : "";
}

}  // namespace rtbench
