// The SL 323 databases that the tests write into: every schema loads, the
// data source reaches the tables the way the plug-in names them, and the
// plug-in's literal forms (timestamp escapes, "%4.1f" and quoted decimals)
// round-trip on every engine.
#include <string>
#include <tuple>

#include "tests/support/postgres_server.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/sql_connection.h"
#include "tests/support/work_dir.h"

namespace huxtest {
namespace {

using Sl323Case = std::tuple<Engine, int>;

// Gives each case a new database for its pair of engine and type, on top of the work directory.
class Sl323DatabaseTest : public WorkDirTest, public ::testing::WithParamInterface<Sl323Case> {
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        HUX_REQUIRE_ENGINE(engine());
        // The base class's SetUp must have run by now, because the data source is registered in
        // the work directory. If SetUp ends before this line, m_db stays null, which reset() in
        // TearDown accepts.
        m_db = std::make_unique<Sl323Database>(engine(), type(), DataSource());
    }
    void TearDown() override
    {
        // The database goes first, while the work directory and its ODBC configuration are still
        // there; the base class may delete them.
        m_db.reset();
        WorkDirTest::TearDown();
    }
    Engine engine() const { return std::get<0>(GetParam()); }
    int type() const { return std::get<1>(GetParam()); }
    // One name per engine, so that running every case in one process does
    // not meet the driver manager's memory of the name's driver.
    std::string DataSource() const { return std::string("SL323_") + EngineName(engine()); }
    Sl323Database& db() { return *m_db; }

private:
    std::unique_ptr<Sl323Database> m_db;
};

// Whom the tables belong to, as the session of the data source finds them:
// PostgreSQL's schema, MariaDB's database; SQLite has no owner.
std::string OwnerOfTheTables(Engine engine, SqlConnection& session)
{
    switch (engine) {
    case Engine::sqlite:
        return "";
    case Engine::postgresql:
        return "WDS";
    case Engine::mariadb: {
        const std::vector<Row> rows = session.Query("SELECT DATABASE()");
        // DATABASE() takes no table, so a row is expected; "(none)" stands in when the query gives
        // nothing and shows up in the failed comparison.
        return rows.empty() || rows.front().empty() ? "(none)" : rows.front().front();
    }
    }
    return "?";
}

// A decimal column holding 3 read back as text: PostgreSQL and MariaDB
// with the column's scale, SQLite in the shortest form of the stored value.
const char* ThreeAsRead(Engine engine)
{
    switch (engine) {
    case Engine::sqlite:
        return "3";
    case Engine::postgresql:
    case Engine::mariadb:
        return "3.0";
    }
    return "?";
}

// Tells the schemas apart by what they lack as well as by what they hold. The COUNT queries expect
// "0", so they prove that a table exists and that it starts empty.
TEST_P(Sl323DatabaseTest, HasTheTablesOfItsType)
{
    for (const char* table : {"ST_STBPRP_B", "ST_PPTN_R", "ST_RIVER_R", "ST_RSVR_R", "ST_PUMP_R", "ST_WAS_R"})
        EXPECT_EQ(db().Query("SELECT COUNT(*) FROM " + db().Table(table)), (std::vector<Row>{{"0"}})) << table;
    bool typeOne = type() == 1;
    // Exec serves as a probe here: with allowFailure a missing table or column only gives false.
    // ST_V_R, and FLAG in the four tables below, are expected in type 1 alone.
    EXPECT_EQ(db().Sql().Exec("SELECT COUNT(*) FROM " + db().Table("ST_V_R"), true), typeOne);
    for (const char* table : {"ST_RIVER_R", "ST_RSVR_R", "ST_PUMP_R", "ST_WAS_R"})
        EXPECT_EQ(db().Sql().Exec("SELECT FLAG FROM " + db().Table(table), true), typeOne) << table;
    // The rainfall table has no FLAG in any type, type 1 included.
    EXPECT_EQ(db().Sql().Exec("SELECT FLAG FROM " + db().Table("ST_PPTN_R"), true), false);
}

TEST_P(Sl323DatabaseTest, DataSourceReachesTheTablesWithAndWithoutOwner)
{
    // The name holds a quote and Chinese characters, so that both the quoting of the literal and
    // the text encoding are tested on the way in and out.
    db().AddStation("6010150012", "O'Brien 水文站");
    // A second session, opened by data source name alone, so the row written through db() must be
    // found by way of the registered entry.
    SqlConnection viaDsn("DSN=" + DataSource() + ";");
    ASSERT_TRUE(viaDsn.ok());
    EXPECT_EQ(viaDsn.Query("SELECT STCD, STNM FROM " + db().Table("ST_STBPRP_B")),
              (std::vector<Row>{{"6010150012", "O'Brien 水文站"}}));
    // Without the owner the name has to resolve by the session's own settings, which on PostgreSQL
    // means that the search path must lead to the schema WDS.
    EXPECT_EQ(viaDsn.Query("SELECT STCD FROM ST_STBPRP_B WHERE STCD='6010150012'"), (std::vector<Row>{{"6010150012"}}));
    EXPECT_EQ(db().OwnerPrefix(), OwnerOfTheTables(engine(), viaDsn));
}

TEST_P(Sl323DatabaseTest, PluginLiteralFormsRoundTrip)
{
    SqlConnection sql("DSN=" + DataSource() + ";");
    const std::string rain = db().Table("ST_PPTN_R");
    // The run of tabs and blanks before VALUES is part of the statement form under test. INTV is
    // written as the quoted '0.05' but compared below with the unquoted 0.05, so the engine has to
    // store it as a number.
    sql.Exec("INSERT INTO " + rain +
             " (STCD,TM,DRP,INTV) \t\t\t\t\t  VALUES ('60101500',{ts '2010-06-01 08:05:00'}, 0.5,'0.05')");
    EXPECT_EQ(sql.Query("SELECT STCD,TM,INTV FROM " + rain +
                        " WHERE STCD='60101500' AND TM={ts '2010-06-01 08:05:00'} AND INTV=0.05"),
              (std::vector<Row>{{"60101500", "2010-06-01 08:05:00", "0.05"}}));
    sql.Exec("UPDATE " + rain + " SET DRP=1.5, INTV='0.05' WHERE STCD='60101500' AND TM={ts '2010-06-01 08:05:00'}");
    // The time window is open at its start and closed at its end; 08:05 lies inside it, and 1.5
    // shows that the UPDATE found the row by its timestamp.
    EXPECT_EQ(sql.Query("SELECT DRP FROM " + rain +
                        " WHERE STCD='60101500' AND INTV=0.05 AND "
                        "TM>{ts '2010-06-01 08:00:00'} AND TM<={ts '2010-06-01 09:00:00'} ORDER BY TM ASC"),
              (std::vector<Row>{{"1.5"}}));

    const std::string river = db().Table("ST_RIVER_R");
    // One second before midnight shows a shift of the time or the date at once, and 12.345 comes
    // back whole only if the column keeps three decimals.
    sql.Exec("INSERT INTO " + river + " (STCD,TM,Z,WPTN) VALUES ('1204',{ts '2010-06-01 23:59:59'},12.345,5)");
    EXPECT_EQ(sql.Query("SELECT STCD,TM,Z,WPTN FROM " + river),
              (std::vector<Row>{{"1204", "2010-06-01 23:59:59", "12.345", "5"}}));
}

// Both rows share station and time and differ in INTV, 0.05 against 1.00. Where the key includes
// the interval, as in type 2, both fit; in types 0 and 1 the second collides with the first.
TEST_P(Sl323DatabaseTest, RainfallKeyHoldsIntervalOnlyInTypeTwo)
{
    const std::string rain = db().Table("ST_PPTN_R");
    db().Sql().Exec("INSERT INTO " + rain +
                    " (STCD,TM,DRP,INTV) VALUES ('1204',{ts '2010-06-01 09:00:00'}, 0.5,'0.05')");
    // The refusal is the expected outcome for two of the three types, so it must not fail the test
    // by itself.
    bool second = db().Sql().Exec(
        "INSERT INTO " + rain + " (STCD,TM,DRP,INTV,WTH) VALUES ('1204',{ts '2010-06-01 09:00:00'}, 3.0,1.00,7)", true);
    EXPECT_EQ(second, type() == 2);
    if (type() == 2) {
        // INTV=1.00 picks the second row alone. Its DRP went in as 3.0, which the engines give
        // back in different forms.
        EXPECT_EQ(db().Query("SELECT DRP,WTH FROM " + rain + " WHERE INTV=1.00"),
                  (std::vector<Row>{{ThreeAsRead(engine()), "7"}}));
    }
}

// Runs each engine with the types 0, 1 and 2. GoogleTest takes only letters, digits and
// underscores in these names, and each must be unique, so both parameters go into it.
INSTANTIATE_TEST_SUITE_P(EveryEngineAndType, Sl323DatabaseTest,
                         ::testing::Combine(::testing::ValuesIn(huxtest::kEveryEngine), ::testing::Values(0, 1, 2)),
                         [](const ::testing::TestParamInfo<Sl323Case>& info) {
                             return std::string(EngineName(std::get<0>(info.param))) + "_type" +
                                    std::to_string(std::get<1>(info.param));
                         });

class PostgresDatabaseTest : public WorkDirTest {};

// Looks the name up in the server's catalogue over an administrative session, which still works
// when the database itself is gone.
std::vector<Row> DatabasesNamed(const std::string& name)
{
    SqlConnection admin(PostgresAdminConnectionString());
    return admin.Query("SELECT datname FROM pg_database WHERE datname='" + name + "'");
}

TEST_F(PostgresDatabaseTest, EachDatabaseIsFreshAndDroppedAfterwards)
{
    HUX_REQUIRE_POSTGRES();
    std::string firstName;
    {
        Sl323Database first(Engine::postgresql, 0, "FIRST");
        // Only the first database gets a station, so the count of 0 in the second shows that they
        // share no rows.
        first.AddStation("1204");
        Sl323Database second(Engine::postgresql, 0, "SECOND");
        EXPECT_EQ(second.Query("SELECT COUNT(*) FROM WDS.ST_STBPRP_B"), (std::vector<Row>{{"0"}}));
        // Kept outside the block, because the lookup after it needs the name when `first` no
        // longer exists.
        firstName = first.Query("SELECT current_database()").at(0).at(0);
        EXPECT_NE(firstName, second.Query("SELECT current_database()").at(0).at(0));
        EXPECT_EQ(DatabasesNamed(firstName).size(), 1u);
        // A session the test forgot to close must not keep the database alive.
        SqlConnection lingering("DSN=FIRST;");
        ASSERT_TRUE(lingering.ok());
    }
    // The databases were destroyed at the end of the block. A failed lookup would also give no
    // rows, but Query reports that as a test failure, so it cannot pass for a dropped database.
    EXPECT_TRUE(DatabasesNamed(firstName).empty());
}

TEST_F(PostgresDatabaseTest, ServerStopsAndStartsAgain)
{
    HUX_REQUIRE_POSTGRES();
    // Registered under the default name SL323, which the connection strings below rely on.
    Sl323Database db(Engine::postgresql, 0);
    ASSERT_TRUE(StopPostgres());
    EXPECT_TRUE(PostgresStoppedByThisTest());
    // The connect is meant to fail, so allowFailure keeps it from failing the test.
    EXPECT_FALSE(SqlConnection("DSN=SL323;", true).ok());
    // If the test ends before this, TearDown starts the server again.
    ASSERT_TRUE(StartPostgres());
    EXPECT_FALSE(PostgresStoppedByThisTest());
    // Sessions opened before the stop ended with the server, so only a new connection can show
    // that it is back.
    SqlConnection again("DSN=SL323;");
    EXPECT_TRUE(again.ok());
}

}  // namespace
}  // namespace huxtest
