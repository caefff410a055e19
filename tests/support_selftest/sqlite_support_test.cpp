// The support code that every other test stands on, against SQLite: a fault
// here would show up as confusing failures everywhere else.
#include <gtest/gtest-spi.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "tests/support/files.h"
#include "tests/support/host_log.h"
#include "tests/support/odbc_ini.h"
#include "tests/support/samples.h"
#include "tests/support/settings_file.h"
#include "tests/support/sql_connection.h"
#include "tests/support/thread_state.h"
#include "tests/support/waiting.h"
#include "tests/support/work_dir.h"

namespace huxtest {
namespace {

// Adds nothing to WorkDirTest but a suite name, so every test below runs under that fixture's
// set-up.
class WorkDirSupportTest : public WorkDirTest {};

TEST_F(WorkDirSupportTest, RunsInAFreshDirectoryWithItsOwnOdbcFiles)
{
    std::vector<char> cwd(4096);
    ASSERT_NE(getcwd(cwd.data(), cwd.size()), nullptr);
    // The match is by text, and getcwd returns a path with links resolved, so WorkDir() has to be
    // in that resolved form too.
    EXPECT_EQ(std::string(cwd.data()), WorkDir());
    EXPECT_NE(WorkDir().find("huxtest-"), std::string::npos);
    // ODBCSYSINI names a link that leads to the work directory (see
    // UseOdbcIniFolder).
    EXPECT_TRUE(std::filesystem::equivalent(std::getenv("ODBCSYSINI"), WorkDir()));
    // equivalent() compares the files themselves, not the spelling of their paths.
    EXPECT_TRUE(std::filesystem::equivalent(std::getenv("ODBCINI"), PathIn("odbc.ini")));
    std::string drivers = ReadFile(PathIn("odbcinst.ini"));
    EXPECT_NE(drivers.find("[SQLite3]"), std::string::npos);
    EXPECT_NE(drivers.find("[PostgreSQL Unicode]"), std::string::npos);
    EXPECT_TRUE(FileExists(PathIn("odbc.ini")));
    EXPECT_TRUE(FileExists(SourceDir() + "/schema/sqlite/sl323_type0.sql"));
}

TEST_F(WorkDirSupportTest, RegisteringADataSourceReplacesOnlyItsSection)
{
    RegisterDataSource("A", "SQLite3", {{"Database", PathIn("a.db")}});
    RegisterDataSource("B", "SQLite3", {{"Database", PathIn("b.db")}});
    // Section names match without regard to case: "a" takes the place of "A", so a.db must vanish
    // from the file while B keeps b.db.
    RegisterDataSource("a", "SQLite3", {{"Database", PathIn("c.db")}});
    std::string ini = ReadFile(PathIn("odbc.ini"));
    EXPECT_EQ(ini.find("a.db"), std::string::npos) << ini;
    EXPECT_NE(ini.find("b.db"), std::string::npos) << ini;
    EXPECT_NE(ini.find("c.db"), std::string::npos) << ini;

    SqlConnection byName("DSN=a;");
    ASSERT_TRUE(byName.ok());
    // SQLite may put off creating a database file until something is written, so a table is made
    // before the file is looked for.
    byName.Exec("CREATE TABLE T (X int)");
    EXPECT_TRUE(FileExists(PathIn("c.db")));
}

TEST_F(WorkDirSupportTest, ScriptsSplitOutsideQuotesAndSkipComments)
{
    SqlConnection sql(huxtest::SqliteFileConnectionString(PathIn("script.db")));
    ASSERT_TRUE(sql.ok());
    // Each piece holds a trap for a splitter that cuts at every semicolon: one in each kind of
    // comment, one inside quotes, an empty statement, a doubled quote followed by "--", and a last
    // statement with no semicolon. Just the CREATE and the two INSERTs should take effect.
    sql.ExecScript(
        "-- a comment; with a semicolon\n"
        "CREATE TABLE T (X varchar(20), Y int);\n"
        "/* block; comment */ INSERT INTO T VALUES ('a;b', 1);\n"
        ";\n"
        "INSERT INTO T VALUES ('it''s; -- not a comment', NULL)\n");
    // Query hands back numbers as text, so 1 reads "1", and a NULL comes as kNull.
    EXPECT_EQ(sql.Query("SELECT X, Y FROM T ORDER BY X"),
              (std::vector<Row>{{"a;b", "1"}, {"it's; -- not a comment", kNull}}));
}

TEST_F(WorkDirSupportTest, QueryReadsTextOfAnyLength)
{
    SqlConnection sql(huxtest::SqliteFileConnectionString(PathIn("long.db")));
    std::string longText(5000, 'x');
    longText += "end";
    sql.Exec("CREATE TABLE T (X text)");
    sql.Exec("INSERT INTO T VALUES ('" + longText + "')");
    // length(X) is counted by SQLite itself, 5000 + 3 = 5003, so a failure shows whether text was
    // lost on the way in or while being read back. The "end" mark proves the tail arrived.
    std::vector<Row> rows = sql.Query("SELECT X, length(X) FROM T");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], longText);
    EXPECT_EQ(rows[0][1], "5003");
}

TEST_F(WorkDirSupportTest, FailedStatementIsReportedWithDiagnostics)
{
    SqlConnection sql(huxtest::SqliteFileConnectionString(PathIn("fail.db")));
    // With true as second argument a failing statement just returns false; without it, as below,
    // the same statement also records a test failure.
    EXPECT_FALSE(sql.Exec("INSERT INTO MISSING VALUES (1)", true));
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(&failures);
        // The reporter catches failures of this thread until its block closes. The checks on them
        // must stay outside, or their own failures would be caught as well.
        sql.Exec("INSERT INTO MISSING VALUES (1)");
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("no such table"), std::string::npos)
        << failures.GetTestPartResult(0).message();
}

TEST_F(WorkDirSupportTest, WaitUntilTellsWhatItSawWhenTheBoundPassed)
{
    int calls = 0;
    // The condition is false twice and true on the third call, so this passes only if WaitUntil
    // keeps asking.
    EXPECT_TRUE(WaitUntil([&] { return ++calls == 3; }, kWaitBound, [] { return std::string("unused"); }));
    const ::testing::AssertionResult failed = WaitUntil([] { return false; }, 50ms, [] { return std::string("no"); });
    EXPECT_FALSE(failed);
    EXPECT_EQ(std::string(failed.message()), "not within 50 ms: no");
    const ::testing::AssertionResult unequal = WaitUntilEqual([] { return 1; }, 2, 50ms);
    EXPECT_FALSE(unequal);
    EXPECT_EQ(std::string(unequal.message()), "not within 50 ms: saw 1, waited for 2");
}

TEST_F(WorkDirSupportTest, AThreadBlockedInAWaitIsSeenAsleep)
{
    std::promise<void> release;
    std::atomic<int> waiter{0};
    std::thread blocked([&] {
        waiter = CurrentThreadId();
        release.get_future().wait();
    });
    // The id is still 0 until the thread has stored it, so that is tested before the state is
    // asked for. Even then the thread may run on briefly before it blocks, hence the polling.
    // EXPECT rather than ASSERT matters: an early return would destroy a joinable thread and end
    // the program.
    EXPECT_TRUE(WaitUntil([&] { return waiter != 0 && ThreadIsAsleep(waiter); }, kWaitBound,
                          [&] { return std::string("state ") + ThreadState(waiter); }));
    EXPECT_EQ(ThreadState(CurrentThreadId()), 'R') << "the thread that asks is running";
    // Must come before join(), which would otherwise wait for ever.
    release.set_value();
    blocked.join();
}

TEST_F(WorkDirSupportTest, LogLinesLeaveOutTheirTimeStamps)
{
    WriteErrorInfo("first Error");
    WriteErrorInfo("second");
    WriteErrorInfo("Error again");
    const std::vector<std::string> lines = HostLogLines();
    // The checks below read lines.front() and lines[1], so a wrong count has to stop the test
    // here.
    ASSERT_EQ(lines.size(), 3u);
    // "YYYY-MM-DD HH:MM:SS", a blank, the text.
    const size_t stamp = 19;
    EXPECT_EQ(lines.front().substr(stamp), " first Error");
    EXPECT_EQ(HostLogLinesWith("Error"), (std::vector<std::string>{"first Error", "Error again"}));
    EXPECT_EQ(HostLogCount("Error"), 2u);
    // The search runs over the log with its stamps: "first Error" ends its line and the stamp of
    // "second" follows. "Error again" has no line end after "Error", so the count is 1.
    EXPECT_EQ(HostLogCount("Error\n" + lines[1].substr(0, stamp)), 1u) << "a text may span a line end";
}

TEST_F(WorkDirSupportTest, ABatchHoldsItsSamplesInOrder)
{
    const auto batch = MakeBatch(1204,
                                 {MakeSample(11, CDateTime(2010, 6, 1, 8, 5, 0), 1.5f, 3000, 1),
                                  MakeSample(12, CDateTime(2010, 6, 1, 8, 10, 0), 2.5f)},
                                 kTestDataBatchKind);
    EXPECT_EQ(batch->batch().rtuId, 1204);
    EXPECT_EQ(batch->batch().kind, kTestDataBatchKind);
    // Stops the test before samples 0 and 1 are read from a batch that lacks them.
    ASSERT_EQ(SampleCount(batch->batch()), 2);
    const HuxSample& first = SampleAt(batch->batch(), 0);
    EXPECT_EQ(first.sensorId, 11);
    EXPECT_EQ(first.time, CDateTime(2010, 6, 1, 8, 5, 0));
    // 1.5 has an exact float form, so plain equality is sound.
    EXPECT_EQ(first.value, 1.5f);
    EXPECT_EQ(first.stateWord, 3000);
    EXPECT_EQ(first.flagWord, 1);
    EXPECT_EQ(SampleAt(batch->batch(), 1).sensorId, 12);
}

TEST_F(WorkDirSupportTest, SettingsFileLeavesOutWhatIsNotSet)
{
    SettingsFile settings;
    // Unset save flags drop their whole sections and an unset user drops USER and PASSWORD, yet
    // PRENAME is written even when empty.
    EXPECT_EQ(SettingsFileText(settings), "[DATABASE]\nSOURCENAME=SL323\nPRENAME=\nTYPE=0\n");
    settings.testData = false;
    settings.errorData = true;
    settings.preName = "WDS";
    settings.user = "hux";
    settings.type = 2;
    // A flag set to false differs from one not set: it writes SAVEDATA=0. Setting the user alone
    // also brings in an empty PASSWORD line.
    EXPECT_EQ(SettingsFileText(settings),
              "[TESTDATA]\nSAVEDATA=0\n[ERRORDATA]\nSAVEDATA=1\n[DATABASE]\n"
              "SOURCENAME=SL323\nPRENAME=WDS\nUSER=hux\nPASSWORD=\nTYPE=2\n");
}

}  // namespace
}  // namespace huxtest
