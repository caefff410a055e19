// The support code that every other test stands on, against SQLite: a fault
// here would show up as confusing failures everywhere else.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest-spi.h>

#include "tests/support/test_support.h"

namespace huxtest {
namespace {

class WorkDirSupportTest : public WorkDirTest {};

TEST_F(WorkDirSupportTest, RunsInAFreshDirectoryWithItsOwnOdbcFiles) {
    std::vector<char> cwd(4096);
    ASSERT_NE(getcwd(cwd.data(), cwd.size()), nullptr);
    EXPECT_EQ(std::string(cwd.data()), WorkDir());
    EXPECT_NE(WorkDir().find("huxtest-"), std::string::npos);
    // ODBCSYSINI names a link that leads to the work directory (see
    // WorkDirTest::SetUp).
    EXPECT_TRUE(std::filesystem::equivalent(std::getenv("ODBCSYSINI"), WorkDir()));
    EXPECT_TRUE(std::filesystem::equivalent(std::getenv("ODBCINI"), PathIn("odbc.ini")));
    std::string drivers = ReadFile(PathIn("odbcinst.ini"));
    EXPECT_NE(drivers.find("[SQLite3]"), std::string::npos);
    EXPECT_NE(drivers.find("[PostgreSQL Unicode]"), std::string::npos);
    EXPECT_TRUE(FileExists(PathIn("odbc.ini")));
    EXPECT_TRUE(FileExists(SourceDir() + "/tests/fixtures/sl323_sqlite_type0.sql"));
}

TEST_F(WorkDirSupportTest, RegisteringADataSourceReplacesOnlyItsSection) {
    RegisterDataSource("A", "SQLite3", {{"Database", PathIn("a.db")}});
    RegisterDataSource("B", "SQLite3", {{"Database", PathIn("b.db")}});
    RegisterDataSource("a", "SQLite3", {{"Database", PathIn("c.db")}});
    std::string ini = ReadFile(PathIn("odbc.ini"));
    EXPECT_EQ(ini.find("a.db"), std::string::npos) << ini;
    EXPECT_NE(ini.find("b.db"), std::string::npos) << ini;
    EXPECT_NE(ini.find("c.db"), std::string::npos) << ini;

    SqlConnection byName("DSN=a;");
    ASSERT_TRUE(byName.ok());
    byName.Exec("CREATE TABLE T (X int)");
    EXPECT_TRUE(FileExists(PathIn("c.db")));
}

TEST_F(WorkDirSupportTest, ScriptsSplitOutsideQuotesAndSkipComments) {
    SqlConnection sql("Driver=SQLite3;Database=" + PathIn("script.db") + ";");
    ASSERT_TRUE(sql.ok());
    sql.ExecScript(
        "-- a comment; with a semicolon\n"
        "CREATE TABLE T (X varchar(20), Y int);\n"
        "/* block; comment */ INSERT INTO T VALUES ('a;b', 1);\n"
        ";\n"
        "INSERT INTO T VALUES ('it''s; -- not a comment', NULL)\n");
    EXPECT_EQ(sql.Query("SELECT X, Y FROM T ORDER BY X"),
              (std::vector<Row>{{"a;b", "1"}, {"it's; -- not a comment", kNull}}));
}

TEST_F(WorkDirSupportTest, QueryReadsTextOfAnyLength) {
    SqlConnection sql("Driver=SQLite3;Database=" + PathIn("long.db") + ";");
    std::string longText(5000, 'x');
    longText += "end";
    sql.Exec("CREATE TABLE T (X text)");
    sql.Exec("INSERT INTO T VALUES ('" + longText + "')");
    std::vector<Row> rows = sql.Query("SELECT X, length(X) FROM T");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], longText);
    EXPECT_EQ(rows[0][1], "5003");
}

TEST_F(WorkDirSupportTest, FailedStatementIsReportedWithDiagnostics) {
    SqlConnection sql("Driver=SQLite3;Database=" + PathIn("fail.db") + ";");
    EXPECT_FALSE(sql.Exec("INSERT INTO MISSING VALUES (1)", true));
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(&failures);
        sql.Exec("INSERT INTO MISSING VALUES (1)");
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("no such table"), std::string::npos)
        << failures.GetTestPartResult(0).message();
}

TEST_F(WorkDirSupportTest, WaitUntilReportsWhetherTheConditionHeld) {
    int calls = 0;
    EXPECT_TRUE(WaitUntil([&] { return ++calls == 3; }));
    EXPECT_FALSE(WaitUntil([] { return false; }, 0.05));
}

}  // namespace
}  // namespace huxtest
