// The external connection: failure logging and reconnect, an unreachable
// database, the pause after a failed connect, closing, the statement bound and
// the cancel of a statement in flight.
#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/plugin_state.h"
#include "core/settings.h"
#include "core/stoppable_thread.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "localcache/local_data_source.h"
#include "odbc/configuration.h"
#include "odbc/handles.h"
#include "odbc/in_flight.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_exec.h"
#include "sl323/ext_db_probe.h"
#include "tests/sl323/writers_fixture.h"
#include "tests/support/file_watch.h"
#include "tests/support/odbc_ini.h"
#include "tests/support/store_results.h"
#include "tests/support/table_lock.h"
#include "tests/support/waiting.h"

namespace writerstest {
namespace {

using namespace std::chrono_literals;

const CDateTime kRowTime(2010, 6, 1, 8, 0, 0);

bool Connected()
{
    std::lock_guard lock(ExtDBLock());
    return ExtDBConnection() != nullptr;
}

using huxtest::HostLogLines;

class ExtDbConnectionTest : public ExtDbTest {
protected:
    std::string RiverInsert(const std::string& station) const
    {
        return "INSERT INTO " + Table("ST_RIVER_R") + " (STCD,TM,Z,WPTN) VALUES ('" + station +
               "',{ts '2010-06-01 08:00:00'},1.000,6)";
    }
};

// A statement that the database refuses is the statement's own: logged,
// and the connection goes on, for the next statement and the transaction.
TEST_P(ExtDbConnectionTest, ARefusedStatementIsLoggedOnceAndTheConnectionStaysOpen)
{
    UseDatabase(0);
    ExecExtDBSQL(RiverInsert("A"));
    ASSERT_TRUE(Connected());
    ASSERT_TRUE(HostLogLines().empty());

    const std::string duplicate = RiverInsert("A");
    ExecExtDBSQL(duplicate);

    const std::vector<std::string> lines = HostLogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(20), "SL323 Error SQL: " + duplicate);
    EXPECT_EQ(lines[1].substr(20, 9), "SQLSTATE=") << lines[1];
    EXPECT_EQ(HostLogLinesWith("SL323 Error SQL: ").size(), 1u);
    EXPECT_TRUE(Connected());

    ExecExtDBSQL(RiverInsert("B"));
    EXPECT_EQ(ExtDBConnectAttempts(), 1);
    EXPECT_EQ(Rows("ST_RIVER_R", "STCD", "B").size(), 1u);
}

// The external connect reads its data source's entry once, its rollback
// level included: by name, the driver manager and the driver opened
// odbc.ini again for each key they read, and beside thousands of station sections each of those parsed all
// of them. Writing a key through the installer drops unixODBC's cache of
// values before each connect.
TEST_P(ExtDbConnectionTest, TheConnectReadsTheDataSourceListOnceNotForEachKey)
{
    UseDatabase(0);
    CloseExtDB();
    const SettingsValues settings = CurrentSettings();
    const auto opensOf = [&](const std::function<void()>& connect) {
        EXPECT_TRUE(huxtest::WriteDataSourceValue(settings.sourceName, "Description", "the SL 323 database"));
        // An open and its close each: the kernel folds events that repeat
        // the one before.
        const huxtest::FileWatch watch(huxtest::DataSourceFile(), IN_OPEN | IN_CLOSE_NOWRITE);
        EXPECT_TRUE(watch.ok());
        connect();
        return watch.Events() / 2;
    };
    const size_t byName = opensOf([&] {
        SQLHDBC handle = nullptr;
        EXPECT_TRUE(odbc::Connect(settings.sourceName, settings.user, settings.password, {}, &handle).successOrInfo());
        odbc::CloseConnection(&handle);
    });
    const size_t byThePlugIn = opensOf([] { EXPECT_EQ(OpenExtDB().kind(), huxtest::kDone); });
    EXPECT_GE(byName, 10u);
    EXPECT_EQ(byThePlugIn, 1u) << byName << " by name";
    EXPECT_TRUE(Connected());
    EXPECT_TRUE(ExecExtDBSQL(RiverInsert("40001")).done());
}

INSTANTIATE_TEST_SUITE_P(Engines, ExtDbConnectionTest, ::testing::ValuesIn(huxtest::kEveryEngine), EngineCaseName);

// A database on a server of each engine.
class ServerTest : public ExtDbTest {};

class UnreachableTest : public ExtDbFixture {
protected:
    void UseSource(const std::string& name)
    {
        SettingsValues values;
        values.sourceName = name;
        values.type = 2;
        ReplaceSettings(values);
    }
};

// Statements behave alike whether the data source is unknown or its server
// is down: dropped without a statement line, both checks false. The log
// says once that connecting fails, for each data source, with a hint that
// names the data source's own key for its server.
TEST_F(UnreachableTest, StatementsAreDroppedWithOneLineWhenTheFailureStarts)
{
    huxtest::RegisterDataSource(
        "CLOSEDPORT", "PostgreSQL Unicode",
        {{"Servername", "127.0.0.1"}, {"Port", "1"}, {"Database", "sl323"}, {"Username", "hux"}});
    huxtest::RegisterDataSource("CLOSEDMARIADB", huxtest::kMariadbDriver,
                                {{"Server", "127.0.0.1"}, {"Port", "1"}, {"Database", "sl323"}, {"User", "hux"}});
    const auto serverHint = [](const std::string& source, const std::string& key) {
        return "SL323 hint: the server of data source \"" + source + "\" does not answer; start it, or correct " + key +
               " and Port of the data source in " + odbc::FindDataSource(source).file;
    };
    const struct {
        const char* source;
        std::string hint;
    } kSources[] = {
        {"NOSUCHSOURCE", "SL323 hint: no ODBC data source is named \"NOSUCHSOURCE\""},
        {"CLOSEDPORT", serverHint("CLOSEDPORT", "Servername")},
        {"CLOSEDMARIADB", serverHint("CLOSEDMARIADB", "Server")},
    };
    SetExtDBReconnectPause(0ms);
    for (const auto& c : kSources) {
        SCOPED_TRACE(c.source);
        UseSource(c.source);
        const int attempts = ExtDBConnectAttempts();
        ExecExtDBSQL("INSERT INTO ST_PPTN_R (STCD,TM,DRP,INTV) VALUES ('1204',{ts '2010-06-01 08:00:00'},0.5,0.05)");
        EXPECT_EQ(ExtDBStationExists("1204").kind(), huxtest::kUnreachable);
        EXPECT_EQ(ExtDBRecordExists("1204", kRowTime, "ST_PPTN_R").kind(), huxtest::kUnreachable);
        EXPECT_EQ(ExtDBConnectAttempts(), attempts + 3);
        EXPECT_FALSE(Connected());
        const std::string started = "SL323: cannot connect to the external database \"" + std::string(c.source) + "\"";
        EXPECT_EQ(HostLogLinesWith(started).size(), 1u);
        const std::vector<std::string> hints = HostLogLinesWith("SL323 hint: ");
        ASSERT_FALSE(hints.empty());
        EXPECT_EQ(hints.back().substr(0, c.hint.size()), c.hint);
    }
    EXPECT_TRUE(HostLogLinesWith("SL323 Error SQL: ").empty());
    EXPECT_EQ(HostLogLinesWith("SL323 hint: ").size(), std::size(kSources));
    EXPECT_EQ(HostLogLines().size(), 2 * std::size(kSources)) << HostReadLog();
}

// A data source that names a database its server lacks: the hint points at
// its Database, on each server.
class MissingDatabaseTest : public ServerTest {};

TEST_P(MissingDatabaseTest, TheHintNamesTheDatabaseOfTheDataSource)
{
    ASSERT_TRUE(huxtest::RegisterServerDataSource(GetParam(), "NODATABASE", "no_such_database"));
    SettingsValues values;
    values.sourceName = "NODATABASE";
    ReplaceSettings(values);
    EXPECT_EQ(ExtDBStationExists("1204").kind(), huxtest::kUnreachable);
    EXPECT_EQ(HostLogLinesWith("SL323 hint: ").size(), 1u) << HostReadLog();
    EXPECT_EQ(HostLogLinesWith("SL323 hint: the server of data source \"NODATABASE\" has no such database; correct "
                               "the Database of the data source in " +
                               odbc::FindDataSource("NODATABASE").file)
                  .size(),
              1u)
        << HostReadLog();
}

INSTANTIATE_TEST_SUITE_P(Servers, MissingDatabaseTest, ::testing::ValuesIn(huxtest::kServerEngines), EngineCaseName);

class ReconnectPauseTest : public ExtDbFixture {};

// While the pause runs no connect is tried, even when the data source has
// become valid meanwhile; the first statement after it connects.
TEST_F(ReconnectPauseTest, NoConnectWithinThePauseAfterAFailedOne)
{
    UseDatabase(huxtest::Engine::sqlite, 0);
    const SettingsValues valid = CurrentSettings();
    SettingsValues unknown = valid;
    unknown.sourceName = "NOSUCHSOURCE";
    ReplaceSettings(unknown);
    SetExtDBReconnectPause(std::chrono::hours(1));
    const std::string insert =
        "INSERT INTO ST_RIVER_R (STCD,TM,Z,WPTN) VALUES ('1204',{ts '2010-06-01 08:00:00'},1.000,6)";
    ExecExtDBSQL(insert);
    ASSERT_EQ(ExtDBConnectAttempts(), 1);

    ReplaceSettings(valid);
    ExecExtDBSQL(insert);
    EXPECT_EQ(ExtDBRecordExists("1204", kRowTime, "ST_RIVER_R").kind(), huxtest::kUnreachable);
    EXPECT_EQ(ExtDBStationExists("1204").kind(), huxtest::kUnreachable);
    EXPECT_EQ(ExtDBConnectAttempts(), 1);
    EXPECT_TRUE(Rows("ST_RIVER_R", "Z").empty());
    EXPECT_EQ(HostLogLinesWith("SL323: cannot connect").size(), 1u);
    EXPECT_TRUE(HostLogLinesWith("SL323 Error SQL: ").empty());

    SetExtDBReconnectPause(0ms);
    ExecExtDBSQL(insert);
    EXPECT_EQ(ExtDBConnectAttempts(), 2);
    EXPECT_EQ(Rows("ST_RIVER_R", "Z").size(), 1u);
    EXPECT_EQ(ExtDBRecordExists("1204", kRowTime, "ST_RIVER_R").kind(), huxtest::kDone);
}

// Only a failed connect starts the pause: the closes after failed statements
// and at the end of every real-time pass are followed by a connect at once.
TEST_F(ReconnectPauseTest, CloseAfterASuccessfulConnectIsNoPause)
{
    SetExtDBReconnectPause(std::chrono::hours(1));
    UseDatabase(huxtest::Engine::sqlite, 0);
    EXPECT_EQ(ExtDBStationExists("1204").kind(), huxtest::kNoRow);
    CloseExtDB();
    Db().AddStation("1204");
    EXPECT_EQ(ExtDBStationExists("1204").kind(), huxtest::kDone);
    EXPECT_EQ(ExtDBConnectAttempts(), 2);
}

TEST_F(ReconnectPauseTest, CloseWhenUnconnectedIsHarmless)
{
    CloseExtDB();
    CloseExtDB();
    EXPECT_FALSE(Connected());
    UseDatabase(huxtest::Engine::sqlite, 0);
    Db().AddStation("1204");
    CloseExtDB();
    EXPECT_EQ(ExtDBStationExists("1204").kind(), huxtest::kDone);
    EXPECT_EQ(ExtDBConnectAttempts(), 1);
    EXPECT_EQ(HostReadLog(), "");
}

class StatementBoundTest : public ServerTest {};

// The SQLite driver keeps no query time-out of its own (its busy time-out is
// an attribute of the data source); psqlODBC takes it for each statement,
// and on MariaDB, whose driver keeps none, the session's limit bounds them.
TEST_P(StatementBoundTest, EveryStatementIsBoundInTime)
{
    UseDatabase(0);
    std::lock_guard lock(ExtDBLock());
    const odbc::Statement statement = GetExtDBStatement();
    ASSERT_TRUE(statement);
    if (GetParam() == huxtest::Engine::mariadb) {
        const std::optional<std::vector<huxtest::Row>> limit =
            huxtest::QueryOn(statement.handle(), "SELECT @@max_statement_time");
        ASSERT_TRUE(limit && !limit->empty());
        EXPECT_EQ(huxtest::Number(limit->front().front()), static_cast<double>(kExtDBQueryTimeoutSeconds));
        return;
    }
    SQLULEN seconds = 0;
    EXPECT_TRUE(SQL_SUCCEEDED(SQLGetStmtAttr(statement.handle(), SQL_ATTR_QUERY_TIMEOUT, &seconds, 0, nullptr)));
    EXPECT_EQ(seconds, kExtDBQueryTimeoutSeconds);
}

// A server's database whose river table another session holds locked, so
// that a write to it stays in flight until it is cancelled or the lock goes.
class CancelTest : public ServerTest {
protected:
    std::string BlockedInsert() const
    {
        return "INSERT INTO " + Table("ST_RIVER_R") +
               " (STCD,TM,Z,WPTN) VALUES ('1204',{ts '2010-06-01 08:00:00'},1.000,6)";
    }

    void LockRiverTable()
    {
        UseDatabase(0);
        m_lock = std::make_unique<huxtest::TableLock>(Db(), Table("ST_RIVER_R"));
        ASSERT_TRUE(m_lock->ok());
        SetExtDBStatementObserver([this](const std::string&) { m_sent = true; });
    }
    void ReleaseRiverTable() { m_lock->Release(); }
    // A statement has reached the external connection.
    ::testing::AssertionResult WaitUntilSent() const
    {
        return huxtest::WaitUntil([this] { return m_sent.load(); }, huxtest::kWaitBound,
                                  [] { return std::string("no statement reached the external connection"); });
    }

private:
    std::unique_ptr<huxtest::TableLock> m_lock;
    std::atomic<bool> m_sent{false};
};

// A statement held up by a lock of another session is cancelled from another
// thread; it then fails as any failing statement does.
TEST_P(CancelTest, StatementInFlightIsCancelledFromAnotherThread)
{
    LockRiverTable();
    if (HasFatalFailure()) return;
    const std::string insert = BlockedInsert();
    std::atomic<bool> done{false};
    std::thread writer([&] {
        ExecExtDBSQL(insert);
        done = true;
    });
    const std::thread::id writerId = writer.get_id();
    ASSERT_TRUE(WaitUntilSent());
    const ::testing::AssertionResult ended = huxtest::WaitUntil(
        [&] {
            odbc::CancelStatementInFlight(writerId);
            return done.load();
        },
        huxtest::kWaitBound, [] { return std::string("the statement is still in flight"); });
    writer.join();
    ReleaseRiverTable();

    EXPECT_TRUE(ended);
    EXPECT_EQ(HostLogLinesWith("SL323 Error SQL: " + insert).size(), 1u);
    EXPECT_TRUE(Rows("ST_RIVER_R", "Z").empty());
    odbc::CancelStatementInFlight(writerId);
}

// A worker whose own work outlasts its stop bound (a long station purge); it
// ends at its third abort.
class SlowWorkThread : public StoppableThread {
public:
    int Aborts() const { return m_aborts.load(); }

protected:
    int Run() override
    {
        m_released.Wait(kInfinite);
        return 0;
    }
    void AbortBlockingWork() override
    {
        StoppableThread::AbortBlockingWork();
        if (++m_aborts == 3) m_released.Set();
    }

private:
    std::atomic<int> m_aborts{0};
    CEvent m_released{CEvent::Reset::manual};
};

// A worker stopped past its bound gives up its own statements only: the write
// that another thread has in flight meanwhile goes through.
TEST_P(CancelTest, StopPastTheBoundLeavesAnotherThreadsStatementAlone)
{
    LockRiverTable();
    if (HasFatalFailure()) return;
    std::thread writer([insert = BlockedInsert()] { ExecExtDBSQL(insert); });
    ASSERT_TRUE(WaitUntilSent());

    SlowWorkThread worker;
    ASSERT_TRUE(worker.CreateThread());
    worker.ResumeThread();
    EXPECT_FALSE(worker.StopWorkerThread(10));
    EXPECT_EQ(worker.Aborts(), 3);
    ReleaseRiverTable();
    writer.join();

    EXPECT_TRUE(HostLogLinesWith("SL323 Error SQL: ").empty());
    EXPECT_EQ(Rows("ST_RIVER_R", "Z").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Servers, StatementBoundTest, ::testing::ValuesIn(huxtest::kServerEngines), EngineCaseName);
INSTANTIATE_TEST_SUITE_P(Servers, CancelTest, ::testing::ValuesIn(huxtest::kServerEngines), EngineCaseName);

class ConnectDuringRegistrationTest : public ExtDbFixture {};

// A station's registration (purge or export thread) while another thread
// connects to the external database (hourly rainfall): the setup library
// behind the registration and the driver manager share libltdl's state, and
// only the driver manager guards it, so the connect must wait for the
// registration. ThreadSanitizer shows an overlap; every connect still finds
// its source.
TEST_F(ConnectDuringRegistrationTest, ConnectsFindTheirSourceWhileStationsAreRegistered)
{
    UseDatabase(huxtest::Engine::sqlite, 0);
    SetExtDBReconnectPause(0ms);
    std::atomic<bool> done{false};
    std::thread registrar([&] {
        for (int i = 0; !done; ++i) RegisterLocalDataSource("SL_" + std::to_string(i % 20), PathIn("SLData/x.MDB"));
    });
    int failed = 0;
    for (int i = 0; i < 300; ++i) {
        if (OpenExtDB().missed()) ++failed;
        CloseExtDB();
    }
    done = true;
    registrar.join();
    EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace writerstest
