// The check asks the catalog in the terms of the engine behind the
// connection: the owner prefix is a schema on PostgreSQL and a catalog on
// MariaDB (whose Connector/ODBC refuses a schema name), and a decimal whose
// digits a result did not tell takes them from the column's catalog entry,
// be it the declared type ("numeric(7,3)", sqliteodbc) or the digits that
// the driver counts apart (Connector/ODBC names the bare "DECIMAL").
#include "check/connected_engine.h"
#include "check/found_column_type.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/work_dir.h"

namespace {

using huxtest::Engine;

struct EngineCase {
    Engine engine;
    const char* name;  // SQL_DBMS_NAME
    bool ownerIsCatalog;
};

void PrintTo(const EngineCase& engine, std::ostream* out)
{
    *out << huxtest::EngineName(engine.engine);
}

std::string CaseName(const ::testing::TestParamInfo<EngineCase>& info)
{
    return huxtest::EngineName(info.param.engine);
}

const EngineCase kEngines[] = {
    {Engine::sqlite, "SQLite", false},
    {Engine::postgresql, "PostgreSQL", false},
    {Engine::mariadb, "MariaDB", true},
};

class CatalogDigitsTest : public huxtest::WorkDirTest, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(CatalogDigitsTest, TheOwnerIsAskedAsTheEngineNamesIt)
{
    const EngineCase& engine = GetParam();
    HUX_REQUIRE_ENGINE(engine.engine);
    huxtest::Sl323Database database(engine.engine, 1);
    ASSERT_TRUE(database.ok()) << database.error();
    huxtest::SqlConnection connection(database.ConnectionString());
    ASSERT_TRUE(connection.ok()) << connection.error();

    const ConnectedEngine found = EngineOfConnection(connection.handle());
    EXPECT_EQ(found.name, engine.name);
    EXPECT_FALSE(found.version.empty());
    EXPECT_EQ(found.ownerIsCatalog, engine.ownerIsCatalog);
    EXPECT_EQ(EngineText(found), found.name + " " + found.version);

    // A decimal as a result describes it without its digits.
    FoundColumnType level;
    level.kind = FoundKind::decimal;
    level.text = "numeric";
    odbc::Statement statement = connection.toolkitConnection().Borrow();
    ASSERT_TRUE(statement);
    // PostgreSQL folds the unquoted names of the schema file to lower case.
    const bool folded = engine.engine == Engine::postgresql;
    const TableOwner owner{folded ? "wds" : database.OwnerPrefix(), found.ownerIsCatalog};
    AddDeclaredDigits(statement.handle(), owner, folded ? "st_rsvr_r" : "ST_RSVR_R", folded ? "rz" : "RZ", level);
    EXPECT_EQ(level.precision, 7) << level.text;
    EXPECT_EQ(level.scale, 3) << level.text;
    EXPECT_NE(level.text.find("(7,3)"), std::string::npos) << level.text;
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogDigitsTest, ::testing::ValuesIn(kEngines), CaseName);

TEST(ConnectedEngine, NoConnectionNamesNoEngine)
{
    const ConnectedEngine none = EngineOfConnection(nullptr);
    EXPECT_TRUE(none.name.empty());
    EXPECT_FALSE(none.ownerIsCatalog);
    EXPECT_EQ(EngineText(none), "an engine that the driver does not name");
}

}  // namespace
