// Connections and statements on the plug-in's own data sources.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <optional>
#include <string>
#include <thread>

#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "odbc/access_lock.h"
#include "tests/support/files.h"
#include "tests/support/odbc_ini.h"
#include "tests/support/sql_connection.h"
#include "tests/support/work_dir.h"

namespace {

// Exercises the host library's connection and statement calls against real ODBC sources, and the
// global Access lock. Each test starts from WorkDirTest's set-up with the host clock fixed. The
// order of calls is open, allocate a statement, query, free the statement, close; QueryValue packs
// the middle three into one call. Handles go in by address, so a test can see them set to null
// after a failed open or a close. The lock is probed from a second thread, since a reentrant lock
// would let its holder in again.
class HostLibraryConnectionTest : public huxtest::WorkDirTest {
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        HostSetClock(CDateTime(2024, 5, 6, 7, 8, 9));
    }

    // The one value of a single-row, single-column query on the connection.
    static std::string QueryValue(SQLHDBC connection, const std::string& text)
    {
        SQLHSTMT statement = nullptr;
        // The bracketed texts stand in for a value, so a failed step shows up in the caller's
        // comparison.
        if (!SQLAllocStmtWithErrorInfo(connection, &statement)) return "<no statement>";
        const std::optional<std::vector<huxtest::Row>> rows = huxtest::QueryOn(statement, text);
        SQLFreeStmtWithErrorInfo(connection, statement);
        return rows && !rows->empty() ? rows->front().at(0) : "<no row>";
    }
};

TEST_F(HostLibraryConnectionTest, AMissingDataSourceFailsWithoutALogLine)
{
    // A non-null start value proves that the failed open itself clears the handle.
    SQLHDBC connection = reinterpret_cast<SQLHDBC>(0x1);
    EXPECT_EQ(OpenDatabase("NO_SUCH_SOURCE", "user", "secret", &connection), 0);
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(OpenDatabase("DRIVER={No Such Driver};Database=x;", "", "", &connection), 0);
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(HostReadLog(), "");
}

TEST_F(HostLibraryConnectionTest, ADataSourceNameAndAConnectionStringBothConnect)
{
    huxtest::RegisterDataSource("SL_1204", "SQLite3", {{"Database", PathIn("SL_1204.MDB")}});
    for (const std::string& source :
         {std::string("SL_1204"), "DRIVER={SQLite3};Database=" + PathIn("SL_1204.MDB") + ";"}) {
        SCOPED_TRACE(source);
        SQLHDBC connection = nullptr;
        ASSERT_NE(OpenDatabase(source, "", "", &connection), 0);
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(QueryValue(connection, "SELECT 41+1"), "42");
        CloseDatabase(&connection);
        EXPECT_EQ(connection, nullptr);
    }
    // The test makes no such file itself, so its presence shows that a connection used this path.
    EXPECT_TRUE(huxtest::FileExists(PathIn("SL_1204.MDB")));
}

TEST_F(HostLibraryConnectionTest, ClosingAnEmptyHandleIsHarmless)
{
    SQLHDBC connection = nullptr;
    CloseDatabase(&connection);
    CloseDatabase(nullptr);
    EXPECT_EQ(connection, nullptr);
}

TEST_F(HostLibraryConnectionTest, NoStatementOnNoConnection)
{
    SQLHSTMT statement = reinterpret_cast<SQLHSTMT>(0x1);
    EXPECT_EQ(SQLAllocStmtWithErrorInfo(nullptr, &statement), 0);
    EXPECT_EQ(statement, nullptr);
    // There is no result to check here: returning at all is the pass.
    SQLFreeStmtWithErrorInfo(nullptr, nullptr);
}

// Whether another thread could take the global Access lock just now.
bool FreeForAnotherThread()
{
    bool taken = false;
    std::thread other([&taken] {
        taken = odbc::g_accessMutex.try_lock();
        // A mutex must be released by the thread that took it, so the unlock belongs inside the
        // lambda.
        if (taken) odbc::g_accessMutex.unlock();
    });
    // The join comes before the read of taken, which the other thread writes through a reference.
    other.join();
    return taken;
}

TEST_F(HostLibraryConnectionTest, TheAccessLockIsReentrant)
{
    GlobalLockAccess();
    GlobalLockAccess();
    GlobalUnLockAccess();
    EXPECT_FALSE(FreeForAnotherThread()) << "taken twice, released once: still held";
    GlobalUnLockAccess();
    EXPECT_TRUE(FreeForAnotherThread()) << "released as often as taken";
}

}  // namespace
