// The host log and the ODBC diagnostics written into it.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <ctime>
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

// The host's clock is set far from the wall clock, as a replay sets it: the
// lines are stamped with the wall clock all the same.
class HostLibraryLogTest : public huxtest::WorkDirTest {
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        HostSetClock(CDateTime(2024, 5, 6, 7, 8, 9));
        // Taken before the test writes any line, so it is a lower bound for every stamp in the
        // log.
        m_before = WallClockText();
    }

    // "YYYY-MM-DD HH:MM:SS" of the local system time, read here, not
    // through the host library.
    static std::string WallClockText()
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char text[32];
        // Zero-padded fields from year down to second make plain string comparison agree with time
        // order, within one UTC offset.
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        return text;
    }

    // The log's text with each line's stamp taken off; every stamp is a
    // wall-clock time between the set-up and now (stamps sort as times).
    std::string UnstampedLog(const std::string& log) const
    {
        // Callers pass a log that has already been read, so this time is an upper bound for its
        // stamps.
        const std::string after = WallClockText();
        std::string text;
        size_t start = 0;
        while (start < log.size()) {
            const size_t end = log.find('\n', start);
            // The line feed stays part of its line, so the returned text still shows how each line
            // ended. A last line without one runs to the end of the log.
            const size_t next = end == std::string::npos ? log.size() : end + 1;
            const std::string line = log.substr(start, next - start);
            const std::string stamp = line.substr(0, kStampLength);
            EXPECT_GE(stamp, m_before) << line;
            EXPECT_LE(stamp, after) << line;
            EXPECT_EQ(line.substr(kStampLength, 1), " ") << line;
            // substr throws when its start lies past the end, hence the min: a line that is only a
            // stamp adds nothing.
            text += line.substr(std::min(line.size(), kStampLength + 1));
            start = next;
        }
        return text;
    }

    // The length of a stamp such as "2024-05-06 07:08:09": ten characters of date, a space and
    // eight of time.
    static constexpr size_t kStampLength = 19;
    std::string m_before;
};

TEST_F(HostLibraryLogTest, LinesCarryTheWallClockAndEndInOneLineFeed)
{
    struct Case {
        std::string text;
        std::string written;
    };
    // One line end at the very end is kept, as LF or CR LF, and a missing one is added. Each break
    // before it becomes a single space: "driver;\r\nmessage\r\n" gives "driver; message\r\n", and
    // of two closing line feeds the first turns into a space. Other control characters are written
    // as \x and two lower-case hex digits, while tabs and UTF-8 text pass unchanged. The NUL case
    // gives its length, 6, because the string would otherwise end at the NUL.
    const std::vector<Case> cases = {
        {"plain", "plain\n"},
        {"ends in a line feed\n", "ends in a line feed\n"},
        {"ends in CR LF\r\n", "ends in CR LF\r\n"},
        {"first\nsecond", "first second\n"},
        {"driver;\r\nmessage\r\n", "driver; message\r\n"},
        {"old\rmac", "old mac\n"},
        {"two line feeds\n\n", "two line feeds \n"},
        {"", "\n"},
        {"水位 SL323", "水位 SL323\n"},
        {"code \x1b[2J\tx\x7f\x01", "code \\x1b[2J\tx\\x7f\\x01\n"},
        {std::string("NUL\0in", 6), "NUL\\x00in\n"},
    };
    // Collects all the cases, so the comparison after the loop also checks that lines are appended
    // in order.
    std::string expected;
    for (const Case& c : cases) {
        WriteErrorInfo(c.text);
        expected += c.written;
    }
    EXPECT_EQ(UnstampedLog(HostReadLog()), expected);
    EXPECT_EQ(UnstampedLog(huxtest::ReadFile(PathIn("huxhost.log"))), expected);
    EXPECT_EQ(HostReadLog().find("2024-05-06"), std::string::npos);
}

TEST_F(HostLibraryLogTest, ARelativeLogFileIsNamedFromTheCurrentDirectory)
{
    // Starting from the current settings changes the log file alone and leaves the rest as set up.
    HostSettings settings = HostCurrentSettings();
    settings.logFile = "relative.log";
    HostConfigure(settings);
    WriteErrorInfo("here");
    EXPECT_EQ(UnstampedLog(huxtest::ReadFile(PathIn("relative.log"))), "here\n");
}

TEST_F(HostLibraryLogTest, StandardErrorGetsACopyOnlyWhenAsked)
{
    // Capture starts before the first line, so a copy of "quiet" on standard error would be caught
    // too.
    testing::internal::CaptureStderr();
    WriteErrorInfo("quiet");
    HostSettings settings = HostCurrentSettings();
    settings.logToStderr = true;
    HostConfigure(settings);
    WriteErrorInfo("loud");
    EXPECT_EQ(UnstampedLog(testing::internal::GetCapturedStderr()), "loud\n");
    EXPECT_EQ(UnstampedLog(HostReadLog()), "quiet\nloud\n");
}

TEST_F(HostLibraryLogTest, AnUnwritableLogLosesTheLineQuietly)
{
    HostSettings settings = HostCurrentSettings();
    // The parent folder does not exist, so the file cannot be created, whatever the user's rights.
    settings.logFile = PathIn("no-such-folder/huxhost.log");
    HostConfigure(settings);
    WriteErrorInfo("lost");
    EXPECT_EQ(HostReadLog(), "");
}

TEST_F(HostLibraryLogTest, TheClockIsFixedOrTheSystemTime)
{
    // Differs from the time given in SetUp, so a match can only come from the call below.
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
        // The base comes first: it prepares the work directory that PathIn needs and records the
        // earliest stamp.
        HostLibraryLogTest::SetUp();
        ASSERT_TRUE(OpenDatabase("DRIVER={SQLite3};Database=" + PathIn("diag.db") + ";", "", "", &m_connection));
        ASSERT_TRUE(SQLAllocStmtWithErrorInfo(m_connection, &m_statement));
    }
    void TearDown() override
    {
        // Runs even when an assertion in SetUp failed, so either handle may still be null here.
        // The statement goes before the connection it belongs to.
        SQLFreeStmtWithErrorInfo(m_connection, m_statement);
        CloseDatabase(&m_connection);
        HostLibraryLogTest::TearDown();
    }

    std::vector<std::string> UnstampedLines() const { return huxtest::TextLines(UnstampedLog(HostReadLog())); }

    // A failed ASSERT leaves only this helper, not the calling test, which carries on with the
    // failure recorded.
    void ExecuteFailing(const std::string& text) { ASSERT_FALSE(SQL_SUCCEEDED(huxtest::ExecOn(m_statement, text))); }

    // Builds the text the log should hold, one string per record. Reading diagnostics does not use
    // them up: ODBC keeps them until the next ordinary call on the handle, so a test can read them
    // first and WriteSQLErrorInfo still finds the same ones.
    std::vector<std::string> DriverRecords(SQLSMALLINT type, SQLHANDLE handle) const
    {
        std::vector<std::string> records;
        for (const huxtest::DiagnosticRecord& record : huxtest::DiagnosticRecords(type, handle))
            records.push_back("SQLSTATE=" + record.state + " NativeError=" + std::to_string(record.nativeError) +
                              " Message=" + record.message);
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
    EXPECT_EQ(UnstampedLines(), expected);
    // Makes sure the records are about the missing table and not some unrelated failure that both
    // sides would report alike.
    EXPECT_NE(expected.front().find("NO_SUCH_TABLE"), std::string::npos);
}

TEST_F(HostLibrarySqlDiagnosticsTest, ALongMessageIsLoggedWhole)
{
    ExecuteFailing("SELECT * FROM " + std::string(3000, 'T'));
    const auto expected = DriverRecords(SQL_HANDLE_STMT, m_statement);
    ASSERT_FALSE(expected.empty());
    // The SQLite driver cuts its messages at 512 characters, which is still
    // longer than a first small read.
    ASSERT_GE(expected.front().size(), std::string("SQLSTATE=HY000 NativeError=1 Message=").size() + 512);
    WriteSQLErrorInfo(m_connection, m_statement);
    EXPECT_EQ(UnstampedLines(), expected);
}

TEST_F(HostLibrarySqlDiagnosticsTest, WithoutAStatementTheConnectionsRecordsAreLogged)
{
    // 12345 is no valid isolation level. The call fails on the connection, so the records hang on
    // that handle and not on m_statement.
    ASSERT_EQ(SQLSetConnectAttr(m_connection, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(12345), 0),
              SQL_ERROR);
    const auto expected = DriverRecords(SQL_HANDLE_DBC, m_connection);
    ASSERT_FALSE(expected.empty());
    WriteSQLErrorInfo(m_connection, nullptr);
    EXPECT_EQ(UnstampedLines(), expected);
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
    // Must come before the statement is freed, because its diagnostics go with the handle.
    WriteSQLErrorInfo(connection, statement);
    SQLFreeStmtWithErrorInfo(connection, statement);
    CloseDatabase(&connection);
    const std::vector<std::string> lines = huxtest::TextLines(UnstampedLog(HostReadLog()));
    ASSERT_FALSE(lines.empty());
    // rfind from position 0 is a prefix test. A message spilling onto a second line would leave a
    // line without this start.
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("SQLSTATE=", 0), 0u) << line;
    // PostgreSQL folds unquoted names to lower case, so the message does not carry the spelling
    // used in the query.
    EXPECT_NE(lines.front().find("no_such_table"), std::string::npos) << lines.front();
}

TEST_F(HostLibrarySqlDiagnosticsTest, NoHandleLogsNothing)
{
    WriteSQLErrorInfo(nullptr, nullptr);
    EXPECT_EQ(HostReadLog(), "");
}

}  // namespace
