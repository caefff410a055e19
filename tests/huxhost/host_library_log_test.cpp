// The host log and the ODBC diagnostics written into it.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

#include "host/clock.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "tests/support/files.h"
#include "tests/support/host_log.h"
#include "tests/support/postgres_server.h"
#include "tests/support/sql_connection.h"
#include "tests/support/work_dir.h"

namespace {

using huxtest::HostLogLines;

class HostLibraryLogTest : public huxtest::WorkDirTest {
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        HostSetClock(CDateTime(2024, 5, 6, 7, 8, 9));
    }
};

TEST_F(HostLibraryLogTest, LinesCarryTheHostClockAndEndInOneLineFeed)
{
    struct Case {
        std::string text;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"plain", "2024-05-06 07:08:09 plain\n"},
        {"ends in a line feed\n", "2024-05-06 07:08:09 ends in a line feed\n"},
        {"ends in CR LF\r\n", "2024-05-06 07:08:09 ends in CR LF\r\n"},
        {"first\nsecond", "2024-05-06 07:08:09 first second\n"},
        {"driver;\r\nmessage\r\n", "2024-05-06 07:08:09 driver; message\r\n"},
        {"old\rmac", "2024-05-06 07:08:09 old mac\n"},
        {"two line feeds\n\n", "2024-05-06 07:08:09 two line feeds \n"},
        {"", "2024-05-06 07:08:09 \n"},
        {"水位 SL323", "2024-05-06 07:08:09 水位 SL323\n"},
        {"code \x1b[2J\tx\x7f\x01", "2024-05-06 07:08:09 code \\x1b[2J\tx\\x7f\\x01\n"},
        {std::string("NUL\0in", 6), "2024-05-06 07:08:09 NUL\\x00in\n"},
    };
    std::string expected;
    for (const Case& c : cases) {
        WriteErrorInfo(c.text);
        expected += c.written;
    }
    EXPECT_EQ(HostReadLog(), expected);
    EXPECT_EQ(huxtest::ReadFile(PathIn("huxhost.log")), expected);
}

TEST_F(HostLibraryLogTest, ARelativeLogFileIsNamedFromTheCurrentDirectory)
{
    HostSettings settings = HostCurrentSettings();
    settings.logFile = "relative.log";
    HostConfigure(settings);
    WriteErrorInfo("here");
    EXPECT_EQ(huxtest::ReadFile(PathIn("relative.log")), "2024-05-06 07:08:09 here\n");
}

TEST_F(HostLibraryLogTest, StandardErrorGetsACopyOnlyWhenAsked)
{
    testing::internal::CaptureStderr();
    WriteErrorInfo("quiet");
    HostSettings settings = HostCurrentSettings();
    settings.logToStderr = true;
    HostConfigure(settings);
    WriteErrorInfo("loud");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "2024-05-06 07:08:09 loud\n");
    EXPECT_EQ(HostLogLines(), (std::vector<std::string>{"2024-05-06 07:08:09 quiet", "2024-05-06 07:08:09 loud"}));
}

TEST_F(HostLibraryLogTest, AnUnwritableLogLosesTheLineQuietly)
{
    HostSettings settings = HostCurrentSettings();
    settings.logFile = PathIn("no-such-folder/huxhost.log");
    HostConfigure(settings);
    WriteErrorInfo("lost");
    EXPECT_EQ(HostReadLog(), "");
}

TEST_F(HostLibraryLogTest, TheClockIsFixedOrTheSystemTime)
{
    const CDateTime fixed(2030, 1, 2, 3, 4, 5);
    HostSetClock(fixed);
    EXPECT_EQ(HuxClockNow(), fixed);
    EXPECT_EQ(CDateTime::GetCurrentTime(), fixed);
    HostUseSystemClock();
    EXPECT_TRUE(HuxClockNow().IsValid());
    EXPECT_NE(HuxClockNow(), fixed);
}

// A statement that fails on a real SQLite database, its diagnostics read by
// the test itself for comparison.
class HostLibrarySqlDiagnosticsTest : public HostLibraryLogTest {
protected:
    void SetUp() override
    {
        HostLibraryLogTest::SetUp();
        ASSERT_TRUE(OpenDatabase("DRIVER={SQLite3};Database=" + PathIn("diag.db") + ";", "", "", &m_connection));
        ASSERT_TRUE(SQLAllocStmtWithErrorInfo(m_connection, &m_statement));
    }
    void TearDown() override
    {
        SQLFreeStmtWithErrorInfo(m_connection, m_statement);
        CloseDatabase(&m_connection);
        HostLibraryLogTest::TearDown();
    }

    void ExecuteFailing(const std::string& text) { ASSERT_FALSE(SQL_SUCCEEDED(huxtest::ExecOn(m_statement, text))); }

    std::vector<std::string> DriverRecords(SQLSMALLINT type, SQLHANDLE handle) const
    {
        std::vector<std::string> records;
        for (const huxtest::DiagnosticRecord& record : huxtest::DiagnosticRecords(type, handle))
            records.push_back("2024-05-06 07:08:09 SQLSTATE=" + record.state +
                              " NativeError=" + std::to_string(record.nativeError) + " Message=" + record.message);
        return records;
    }

    SQLHDBC m_connection = nullptr;
    SQLHSTMT m_statement = nullptr;
};

TEST_F(HostLibrarySqlDiagnosticsTest, EveryRecordOfAFailedStatementIsOneLine)
{
    ExecuteFailing("INSERT INTO NO_SUCH_TABLE VALUES (1)");
    const auto expected = DriverRecords(SQL_HANDLE_STMT, m_statement);
    ASSERT_FALSE(expected.empty());
    WriteSQLErrorInfo(m_connection, m_statement);
    EXPECT_EQ(HostLogLines(), expected);
    EXPECT_NE(expected.front().find("NO_SUCH_TABLE"), std::string::npos);
}

TEST_F(HostLibrarySqlDiagnosticsTest, ALongMessageIsLoggedWhole)
{
    ExecuteFailing("SELECT * FROM " + std::string(3000, 'T'));
    const auto expected = DriverRecords(SQL_HANDLE_STMT, m_statement);
    ASSERT_FALSE(expected.empty());
    // The SQLite driver cuts its messages at 512 characters, which is still
    // longer than a first small read.
    ASSERT_GE(expected.front().size(),
              std::string("2024-05-06 07:08:09 SQLSTATE=HY000 NativeError=1 Message=").size() + 512);
    WriteSQLErrorInfo(m_connection, m_statement);
    EXPECT_EQ(HostLogLines(), expected);
}

TEST_F(HostLibrarySqlDiagnosticsTest, WithoutAStatementTheConnectionsRecordsAreLogged)
{
    ASSERT_EQ(SQLSetConnectAttr(m_connection, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(12345), 0),
              SQL_ERROR);
    const auto expected = DriverRecords(SQL_HANDLE_DBC, m_connection);
    ASSERT_FALSE(expected.empty());
    WriteSQLErrorInfo(m_connection, nullptr);
    EXPECT_EQ(HostLogLines(), expected);
}

// psqlODBC ends the server's message with ";\n" and its own words: still one
// line per record, each with its time.
TEST_F(HostLibraryLogTest, AMessageOfSeveralLinesFromPostgresStaysOneLine)
{
    HUX_REQUIRE_POSTGRES();
    SQLHDBC connection = nullptr;
    ASSERT_TRUE(OpenDatabase(huxtest::PostgresAdminConnectionString(), "", "", &connection));
    SQLHSTMT statement = nullptr;
    ASSERT_TRUE(SQLAllocStmtWithErrorInfo(connection, &statement));
    ASSERT_FALSE(SQL_SUCCEEDED(huxtest::ExecOn(statement, "SELECT * FROM NO_SUCH_TABLE")));
    WriteSQLErrorInfo(connection, statement);
    SQLFreeStmtWithErrorInfo(connection, statement);
    CloseDatabase(&connection);
    const std::vector<std::string> lines = HostLogLines();
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("2024-05-06 07:08:09 SQLSTATE=", 0), 0u) << line;
    EXPECT_NE(lines.front().find("no_such_table"), std::string::npos) << lines.front();
}

TEST_F(HostLibrarySqlDiagnosticsTest, NoHandleLogsNothing)
{
    WriteSQLErrorInfo(nullptr, nullptr);
    EXPECT_EQ(HostReadLog(), "");
}

}  // namespace
