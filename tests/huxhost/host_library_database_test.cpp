// The host database HUXCOMM.MDB: the reserved statement, closing and
// reopening, and the object store's tables.
#include <gtest/gtest.h>

#include <sqlext.h>
#include <unistd.h>

#include <future>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "tests/support/files.h"
#include "tests/support/sql_connection.h"
#include "tests/support/work_dir.h"

namespace {

using huxtest::Row;

class HostLibraryDatabaseTest : public huxtest::WorkDirTest {
protected:
    std::string HostDatabaseConnectionString() const
    {
        return huxtest::SqliteFileConnectionString(PathIn("HUXCOMM.MDB"));
    }

    // Runs the statement on the reserved handle; true on success.
    static bool RunOnHostStatement(const std::string& text)
    {
        // A non-null result reserves the shared statement and must be paired with UnLockHSTMT, so
        // the return code is kept until the statement is given back. On null nothing is held, and
        // the early return leaves nothing behind.
        SQLHSTMT statement = LockHSTMT();
        if (!statement) return false;
        const SQLRETURN rc = huxtest::ExecOn(statement, text);
        UnLockHSTMT(statement);
        return SQL_SUCCEEDED(rc);
    }

    // No statement, a failed query and an empty table all give an empty list, so callers compare
    // with a list that has entries. The order is by name, not by insertion.
    static std::vector<std::string> SelectNames()
    {
        std::vector<std::string> names;
        SQLHSTMT statement = LockHSTMT();
        if (!statement) return names;
        const auto rows = huxtest::QueryOn(statement, "SELECT NAME FROM T ORDER BY NAME");
        for (const Row& row : rows.value_or(std::vector<Row>{})) names.push_back(row.at(0));
        UnLockHSTMT(statement);
        return names;
    }
};

TEST_F(HostLibraryDatabaseTest, TheFirstStatementMakesTheDatabaseWithTheStoreTables)
{
    EXPECT_FALSE(huxtest::FileExists(PathIn("HUXCOMM.MDB")));
    // Taking the statement is enough to connect and to make the file and its tables; no SQL of the
    // test is involved.
    SQLHSTMT statement = LockHSTMT();
    ASSERT_NE(statement, nullptr);
    UnLockHSTMT(statement);
    // Ends the host's own connection before a second one looks into the file.
    CloseDB();
    EXPECT_TRUE(huxtest::FileExists(PathIn("HUXCOMM.MDB")));
    huxtest::SqlConnection sql(HostDatabaseConnectionString());
    EXPECT_EQ(sql.Query("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
              (std::vector<Row>{{"DATATYPE"}, {"RTUDEF"}, {"RTUTYPE"}, {"SENSORDEF"}}));
}

// Only the owner may read the host database: made so, and narrowed at the
// next connect when it was made before with wider rights.
TEST_F(HostLibraryDatabaseTest, TheDatabaseIsPrivateToItsOwner)
{
    ExecSQLStr("CREATE TABLE T (NAME TEXT)");
    EXPECT_EQ(huxtest::FileMode(PathIn("HUXCOMM.MDB")), 0600u);
    CloseDB();
    // Done while the database is closed, because the rights are narrowed on connecting; the insert
    // below forces that connect.
    ASSERT_EQ(chmod(PathIn("HUXCOMM.MDB").c_str(), 0644), 0);
    EXPECT_TRUE(RunOnHostStatement("INSERT INTO T VALUES ('x')"));
    EXPECT_EQ(huxtest::FileMode(PathIn("HUXCOMM.MDB")), 0600u);
    EXPECT_EQ(SelectNames(), std::vector<std::string>{"x"});
}

TEST_F(HostLibraryDatabaseTest, AClosedDatabaseReopensOnTheNextStatement)
{
    ExecSQLStr("CREATE TABLE T (NAME TEXT)");
    ExecSQLStr("INSERT INTO T VALUES ('before')");
    CloseDB();
    // While closed, a connection of another party may use the file.
    {
        // The inner block ends this connection before the host opens the file again.
        huxtest::SqlConnection other(HostDatabaseConnectionString());
        other.Exec("INSERT INTO T VALUES ('between')");
    }
    EXPECT_TRUE(RunOnHostStatement("INSERT INTO T VALUES ('after')"));
    EXPECT_EQ(SelectNames(), (std::vector<std::string>{"after", "before", "between"}));
}

TEST_F(HostLibraryDatabaseTest, ClosingWhileHoldingTheStatementKeepsTheNextCallsWorking)
{
    ExecSQLStr("CREATE TABLE T (NAME TEXT)");
    SQLHSTMT held = LockHSTMT();
    ASSERT_NE(held, nullptr);
    // From here on the held handle is only given back, not used for a query, since its connection
    // has been closed.
    CloseDB();
    UnLockHSTMT(held);
    EXPECT_TRUE(RunOnHostStatement("INSERT INTO T VALUES ('x')"));
    // The reservation was given back: another thread gets the statement.
    auto other = std::async(std::launch::async, [] { return SelectNames(); });
    EXPECT_EQ(other.get(), std::vector<std::string>{"x"});
}

TEST_F(HostLibraryDatabaseTest, AnUnopenableDatabaseGivesNoStatementAndHoldsNothing)
{
    // Starts from the settings in force, so that only the driver differs.
    HostSettings settings = HostCurrentSettings();
    settings.hostDatabaseDriver = "No Such Driver";
    HostConfigure(settings);
    EXPECT_EQ(LockHSTMT(), nullptr);
    UnLockHSTMT(nullptr);
    ExecSQLStr("CREATE TABLE T (NAME TEXT)");
    // Asked from a second thread, because a failed LockHSTMT that kept its reservation would block
    // it here instead of giving null.
    auto other = std::async(std::launch::async, [] { return LockHSTMT(); });
    EXPECT_EQ(other.get(), nullptr);
    EXPECT_FALSE(huxtest::FileExists(PathIn("HUXCOMM.MDB")));
}

TEST_F(HostLibraryDatabaseTest, TheStatementTakesBoundParameters)
{
    ExecSQLStr("CREATE TABLE T (NAME TEXT)");
    SQLHSTMT statement = LockHSTMT();
    ASSERT_NE(statement, nullptr);
    // The quote would end a text literal if the name were pasted into the SQL; as a bound
    // parameter it is plain data.
    char code[] = "O'Neil";
    // SQL_NTS says that the text ends at its zero byte. Binding keeps the addresses of code and
    // length and reads them on execution, so both must live until ExecOn has run.
    SQLLEN length = SQL_NTS;
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, code, 0, &length)));
    EXPECT_TRUE(SQL_SUCCEEDED(huxtest::ExecOn(statement, "INSERT INTO T VALUES (?)")));
    // Given back first, because SelectNames reserves the same statement.
    UnLockHSTMT(statement);
    EXPECT_EQ(SelectNames(), std::vector<std::string>{"O'Neil"});
}

TEST_F(HostLibraryDatabaseTest, TheDatabaseIsTheOneOfTheCurrentDirectoryAtConnect)
{
    ExecSQLStr("CREATE TABLE T (NAME TEXT)");
    // An open connection would stay with its file whatever the directory, so the database is
    // closed before each chdir to make the next statement connect anew.
    CloseDB();
    const std::string elsewhere = PathIn("elsewhere");
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(chdir(elsewhere.c_str()), 0);
    // Fails because the database in the new directory has no table T, yet connecting has already
    // made its file, which is checked below.
    EXPECT_FALSE(RunOnHostStatement("INSERT INTO T VALUES ('x')"));
    CloseDB();
    ASSERT_EQ(chdir(WorkDir().c_str()), 0);
    EXPECT_TRUE(huxtest::FileExists(elsewhere + "/HUXCOMM.MDB"));
    // Succeeds only if the connect went back to the first file, the one that holds T.
    EXPECT_TRUE(RunOnHostStatement("INSERT INTO T VALUES ('x')"));
}

}  // namespace
