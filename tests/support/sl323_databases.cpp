#include "tests/support/sl323_databases.h"

#include "tests/support/files.h"

namespace huxtest {
namespace {

constexpr const char* kSqliteDriver = "SQLite3";
constexpr const char* kPostgresDriver = "PostgreSQL Unicode";
constexpr const char* kPostgresOwner = "WDS";
// The product's schema files name no owner: the tables go into the schema
// WDS because it comes first in the search path.
constexpr const char* kCreatePostgresOwner = "CREATE SCHEMA WDS";
// psqlODBC runs ConnSettings right after connecting: bare table names then
// reach the schema WDS as well.
constexpr const char* kPostgresSearchPath = "SET search_path TO wds,public";

// The one change that the tests make to the product's schema: the
// standard's STCD char(8) becomes varchar(10), because the test stations
// have codes of up to ten characters (PostgreSQL refuses them in a
// char(8)) and a code read back must be the code written (PostgreSQL pads
// a shorter one of a char column with blanks).
constexpr const char* kStandardStationCode = "STCD char(8)";
constexpr const char* kTestStationCode = "STCD varchar(10)";
// MariaDB's char(n) carries a collation that pads, which a varchar must not
// keep: the table's own, which compares exactly, then applies to it.
constexpr const char* kMariadbStandardStationCode = "STCD char(8) COLLATE utf8mb4_bin";

// The schema file that the product ships for the engine and type.
std::string SchemaPath(Engine engine, int type)
{
    return std::string(HUX_SOURCE_DIR) + "/schema/" + EngineName(engine) + "/sl323_type" + std::to_string(type) +
           ".sql";
}

// How many columns were widened: every table has one STCD, so none means
// the file no longer spells it as the tests expect.
int WidenStationCode(Engine engine, std::string& schema)
{
    const std::string from = engine == Engine::mariadb ? kMariadbStandardStationCode : kStandardStationCode;
    int widened = 0;
    for (size_t at = schema.find(from); at != std::string::npos; at = schema.find(from, at)) {
        schema.replace(at, from.size(), kTestStationCode);
        ++widened;
    }
    return widened;
}

// Each pair ends in a semicolon, Port and 5432 giving Port=5432; for instance, so the text can be
// appended to a connection string that ends in one too.
std::string AttributeText(const Attributes& attributes)
{
    std::string text;
    for (const auto& [key, value] : attributes) text += key + "=" + value + ";";
    return text;
}

}  // namespace

const char* EngineName(Engine engine)
{
    switch (engine) {
    case Engine::sqlite:
        return "sqlite";
    case Engine::postgresql:
        return "postgresql";
    case Engine::mariadb:
        return "mariadb";
    }
    return "?";
}

bool EngineAvailable(Engine engine)
{
    switch (engine) {
    case Engine::sqlite:
        return true;
    case Engine::postgresql:
        return PostgresAvailable();
    case Engine::mariadb:
        return MariadbAvailable();
    }
    return false;
}

bool StopServer(Engine engine)
{
    switch (engine) {
    case Engine::sqlite:
        return false;
    case Engine::postgresql:
        return StopPostgres();
    case Engine::mariadb:
        return StopMariadb();
    }
    return false;
}

bool StartServer(Engine engine)
{
    switch (engine) {
    case Engine::sqlite:
        return false;
    case Engine::postgresql:
        return StartPostgres();
    case Engine::mariadb:
        return StartMariadb();
    }
    return false;
}

std::string ServerAdminConnectionString(Engine engine, const std::string& database)
{
    if (engine == Engine::mariadb) return MariadbAdminConnectionString(database);
    return PostgresAdminConnectionString(database.empty() ? "postgres" : database);
}

bool RegisterServerDataSource(Engine engine, const std::string& name, const std::string& database)
{
    if (engine == Engine::mariadb)
        return RegisterDataSource(name, kMariadbDriver,
                                  {{"Server", MariadbHost()},
                                   {"Port", MariadbPort()},
                                   {"Database", database},
                                   {"Uid", MariadbUser()},
                                   {"Charset", kMariadbCharset}});
    return RegisterDataSource(name, kPostgresDriver,
                              {{"Servername", PostgresHost()},
                               {"Port", PostgresPort()},
                               {"Database", database},
                               {"Username", PostgresUser()},
                               {"ConnSettings", kPostgresSearchPath}});
}

void StartStoppedServers()
{
    if (PostgresStoppedByThisTest()) StartPostgres();
    if (MariadbStoppedByThisTest()) StartMariadb();
}

std::string EngineCaseName(const ::testing::TestParamInfo<Engine>& info)
{
    return EngineName(info.param);
}

Sl323Database::Sl323Database(Engine engine, int type, const std::string& dataSource, const Sl323Options& options)
    : m_engine(engine), m_dataSource(dataSource), m_options(options)
{
    bool made = false;
    switch (engine) {
    case Engine::sqlite:
        made = CreateSqlite();
        break;
    case Engine::postgresql:
        made = CreatePostgres();
        break;
    case Engine::mariadb:
        made = CreateMariadb();
        break;
    }
    if (!made && !m_sql) m_sql = std::make_unique<SqlConnection>("", true);
    if (made) RunSchema(type);
}

// Returns false in every case, so that a caller can record the reason and leave in one statement.
bool Sl323Database::Fail(const std::string& why)
{
    m_error = why;
    if (!m_options.allowFailure) ADD_FAILURE() << why;
    return false;
}

void Sl323Database::Reconnect()
{
    // Leaves m_error as it is: whether the new connection works is told by Sql().ok(), not by
    // ok().
    m_sql = std::make_unique<SqlConnection>(m_connectionString, m_options.allowFailure);
}

bool Sl323Database::CreateSqlite()
{
    if (OdbcIniFolder().empty()) return Fail("no data source list for " + m_dataSource + " (outside a WorkDirTest)");
    const std::string file = OdbcIniFolder() + "/" + m_dataSource + ".db";
    m_connectionString = SqliteFileConnectionString(file) + AttributeText(m_options.sqliteSettings);
    Attributes attributes{{"Database", file}};
    attributes.insert(attributes.end(), m_options.sqliteSettings.begin(), m_options.sqliteSettings.end());
    m_sql = std::make_unique<SqlConnection>(m_connectionString, m_options.allowFailure);
    return Ready(RegisterDataSource(m_dataSource, kSqliteDriver, attributes));
}

bool Sl323Database::CreatePostgres()
{
    if (!PostgresConfigured())
        return Fail(
            "no PostgreSQL test server (HUX_TEST_PG_HOST, HUX_TEST_PG_PORT, HUX_TEST_PG_USER): a test "
            "begins with HUX_REQUIRE_POSTGRES()");
    ShareTheServer();
    const std::string database = NextPostgresDatabaseName();
    {
        SqlConnection admin(PostgresAdminConnectionString(), m_options.allowFailure);
        if (!admin.Exec("CREATE DATABASE " + database, m_options.allowFailure)) {
            m_error = admin.ok() ? admin.error() : "cannot reach PostgreSQL: " + admin.error();
            return false;
        }
    }
    m_serverDatabase = database;
    m_connectionString = PostgresAdminConnectionString(database) + "ConnSettings=" + kPostgresSearchPath + ";";
    m_sql = std::make_unique<SqlConnection>(m_connectionString, m_options.allowFailure);
    return Ready(RegisterServerDataSource(Engine::postgresql, m_dataSource, database));
}

// The tables go into a database of their own, which is what PRENAME names:
// bare names and prefixed ones reach the same tables.
bool Sl323Database::CreateMariadb()
{
    if (!MariadbConfigured())
        return Fail(
            "no MariaDB test server (HUX_TEST_MARIADB_HOST, HUX_TEST_MARIADB_PORT, HUX_TEST_MARIADB_USER): a "
            "test begins with HUX_REQUIRE_ENGINE(Engine::mariadb)");
    ShareTheMariadbServer();
    const std::string database = NextMariadbDatabaseName();
    {
        SqlConnection admin(MariadbAdminConnectionString(), m_options.allowFailure);
        if (!admin.Exec("CREATE DATABASE " + database, m_options.allowFailure)) {
            m_error = admin.ok() ? admin.error() : "cannot reach MariaDB: " + admin.error();
            return false;
        }
    }
    m_serverDatabase = database;
    m_connectionString = MariadbAdminConnectionString(database);
    m_sql = std::make_unique<SqlConnection>(m_connectionString, m_options.allowFailure);
    return Ready(RegisterServerDataSource(Engine::mariadb, m_dataSource, database));
}

// The test's own connection and the data source are both there. Their
// failures have been reported where they happened.
bool Sl323Database::Ready(bool registered)
{
    // When both failed, the connection's error is the one kept.
    if (!m_sql->ok())
        m_error = m_sql->error();
    else if (!registered)
        m_error = "cannot register the data source " + m_dataSource;
    return m_error.empty();
}

bool Sl323Database::RunSchema(int type)
{
    const std::string path = SchemaPath(m_engine, type);
    std::string schema = ReadFile(path);
    if (schema.empty()) return Fail("no schema " + path);
    if (!m_options.standardStationCode && WidenStationCode(m_engine, schema) == 0)
        return Fail("no \"" + std::string(kStandardStationCode) + "\" to widen in " + path);
    const bool made = (m_engine != Engine::postgresql || m_sql->Exec(kCreatePostgresOwner, m_options.allowFailure)) &&
                      m_sql->ExecScript(schema, m_options.allowFailure);
    if (!made) m_error = m_sql->error();
    return made;
}

Sl323Database::~Sl323Database()
{
    m_sql.reset();
    if (m_serverDatabase.empty()) return;
    StartStoppedServers();
    SqlConnection admin(ServerAdminConnectionString(m_engine), m_options.allowFailure);
    const std::string force = m_engine == Engine::postgresql ? " WITH (FORCE)" : "";
    admin.Exec("DROP DATABASE IF EXISTS " + m_serverDatabase + force, m_options.allowFailure);
}

std::string Sl323Database::OwnerPrefix() const
{
    switch (m_engine) {
    case Engine::sqlite:
        return "";
    case Engine::postgresql:
        return kPostgresOwner;
    case Engine::mariadb:
        return m_serverDatabase;
    }
    return "";
}

std::string Sl323Database::User() const
{
    switch (m_engine) {
    case Engine::sqlite:
        return "";
    case Engine::postgresql:
        return PostgresUser();
    case Engine::mariadb:
        return MariadbUser();
    }
    return "";
}

std::string Sl323Database::Table(const std::string& name) const
{
    const std::string prefix = OwnerPrefix();
    // ST_STBPRP_B becomes WDS.ST_STBPRP_B on PostgreSQL and stays as it is on SQLite.
    return prefix.empty() ? name : prefix + "." + name;
}

void Sl323Database::AddStation(const std::string& code, const std::string& name)
{
    m_sql->Exec("INSERT INTO " + Table("ST_STBPRP_B") + " (STCD,STNM) VALUES (" + SqlLiteral(code) + "," +
                SqlLiteral(name) + ")");
}

}  // namespace huxtest
