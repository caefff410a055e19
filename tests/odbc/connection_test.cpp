// Connections of the toolkit: connect failures as values, the custody of
// the handles, the generation that makes statements of an earlier
// connection stale, and the options every statement is made with.
#include "odbc/connection.h"

#include <sqlext.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "odbc/environment.h"
#include "odbc/handles.h"
#include "tests/odbc/locked_scratch.h"
#include "tests/odbc/odbc_fixture.h"

namespace odbctest {
namespace {

class ConnectTest : public huxtest::WorkDirTest {};

TEST_F(ConnectTest, AFailedConnectIsAnErrorValueAndLeavesNoHandle)
{
    struct Case {
        const char* source;
        const char* state;
        const char* message;
    };
    const Case kCases[] = {
        {"NO_SUCH_SOURCE", "IM002", "Data source name not found"},
        {"DRIVER={No Such Driver};Database=x;", "01000", "Can't open lib 'No Such Driver'"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.source);
        SQLHDBC handle = reinterpret_cast<SQLHDBC>(0x1);
        const odbc::Status status = odbc::Connect(c.source, "user", "secret", {5}, &handle);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(status.code(), SQL_ERROR);
        EXPECT_EQ(status.state(), c.state) << status.ToString();
        EXPECT_EQ(status.nativeError(), 0);
        EXPECT_NE(status.message().find(c.message), std::string::npos) << status.message();

        odbc::Connection connection;
        EXPECT_EQ(connection.Open(c.source, {}, {}).state(), c.state);
        EXPECT_FALSE(connection.connected());
        EXPECT_FALSE(connection.Borrow());
        EXPECT_EQ(connection.Execute("SELECT 1").state(), "08003");
    }
}

TEST_F(ConnectTest, ClosingANullHandleIsHarmless)
{
    SQLHDBC handle = nullptr;
    odbc::CloseConnection(&handle);
    odbc::CloseConnection(nullptr);
    odbc::Connection connection;
    connection.Close();
    EXPECT_FALSE(connection.connected());
}

// A custody that counts what it is asked to do, doing it the toolkit's way
// (or refusing statements).
struct CustodyCalls {
    int allocated = 0;
    int freed = 0;
    int closed = 0;
    int closedNull = 0;
    bool refuseStatements = false;
};
CustodyCalls g_calls;

int CountingAllocate(SQLHDBC connection, SQLHSTMT* statement)
{
    ++g_calls.allocated;
    if (g_calls.refuseStatements) return 0;
    return odbc::AllocateStatementHandle(connection, statement);
}

void CountingFree(SQLHDBC connection, SQLHSTMT statement)
{
    ++g_calls.freed;
    odbc::FreeStatementHandle(connection, statement);
}

void CountingClose(SQLHDBC* connection)
{
    ++(*connection ? g_calls.closed : g_calls.closedNull);
    odbc::CloseConnection(connection);
}

constexpr odbc::HandleCustody kCountingCustody{&CountingAllocate, &CountingFree, &CountingClose};

class ConnectionTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        g_calls = {};
    }

    // A connection handed in, as the host hands out its connections.
    void AdoptInto(odbc::Connection& connection)
    {
        SQLHDBC handle = nullptr;
        const odbc::Status status = odbc::Connect(Db().ConnectionString(), {}, {}, {}, &handle);
        ASSERT_TRUE(status.successOrInfo()) << status.ToString();
        connection.Adopt(handle);
        ASSERT_TRUE(connection.connected());
    }
};

// One statement handle serves every statement of a connection; it is freed,
// and the connection closed, through the custody.
TEST_P(ConnectionTest, AnAdoptedConnectionMakesOneStatementAndGivesBackThroughItsCustody)
{
    {
        odbc::Connection connection(kCountingCustody);
        AdoptInto(connection);
        for (int i = 0; i < 5; ++i) {
            const odbc::Status status =
                connection.Execute("INSERT INTO " + Scratch() + " (ID,T) VALUES (" + std::to_string(i) + ",'x')");
            EXPECT_TRUE(status.notError()) << status.ToString();
        }
        EXPECT_EQ(g_calls.allocated, 1);
        EXPECT_EQ(g_calls.freed, 0);
        connection.Close();
        EXPECT_EQ(g_calls.freed, 1);
        EXPECT_EQ(g_calls.closed, 1);
        // The close is made when unconnected too (the host accepts a null
        // handle), here by the destructor.
    }
    EXPECT_EQ(g_calls.closedNull, 1);
    EXPECT_EQ(Db().Query("SELECT COUNT(*) FROM " + Scratch()), (std::vector<huxtest::Row>{{"5"}}));
}

TEST_P(ConnectionTest, ACustodyThatMakesNoStatementLeavesTheConnectionWithout)
{
    g_calls.refuseStatements = true;
    odbc::Connection connection(kCountingCustody);
    AdoptInto(connection);
    EXPECT_FALSE(connection.Borrow());
    EXPECT_EQ(connection.Execute("SELECT 1").state(), "08003");
    // Asked once per borrow, never twice for one.
    EXPECT_EQ(g_calls.allocated, 2);
}

// Statements lent before a close are stale for good: they run nothing and
// give nothing back, even when the new connection's statement has the same
// handle value.
TEST_P(ConnectionTest, AStatementOfAnEarlierConnectionNeverReachesTheNewOne)
{
    odbc::Connection connection;
    Open(connection);
    odbc::Statement old = connection.Borrow();
    ASSERT_TRUE(old);
    const uint64_t generation = connection.generation();
    connection.Close();
    Open(connection);
    EXPECT_NE(connection.generation(), generation);

    EXPECT_FALSE(old);
    EXPECT_EQ(old.handle(), nullptr);
    EXPECT_EQ(old.Execute("SELECT 1").state(), "08003");
    EXPECT_EQ(old.Fetch().state(), "08003");

    odbc::Statement current = connection.Borrow();
    ASSERT_TRUE(current);
    const SQLHSTMT kept = current.handle();
    old.Release();
    EXPECT_TRUE(current.Execute("INSERT INTO " + Scratch() + " (ID,T) VALUES (1,'after')").notError());
    current.Release();
    // The new connection's statement is kept again, not lost to the stale
    // one's release.
    odbc::Statement again = connection.Borrow();
    EXPECT_EQ(again.handle(), kept);
    EXPECT_TRUE(again.Execute("SELECT T FROM " + Scratch()).exactlySuccess());
}

TEST_P(ConnectionTest, TwoConnectionsNeverShareAGeneration)
{
    odbc::Connection first;
    odbc::Connection second;
    EXPECT_NE(first.generation(), second.generation());
    const uint64_t before = first.generation();
    first.Close();
    EXPECT_NE(first.generation(), before);
    EXPECT_NE(first.generation(), second.generation());
}

// Connections are made in the process's environments in turn, so that a
// driver's list of an environment's connections stays short; each of them
// reaches the database, and one kept open outlives the rest being closed.
TEST_P(ConnectionTest, ConnectionsInEveryEnvironmentReachTheDatabase)
{
    std::vector<std::unique_ptr<odbc::Connection>> connections;
    for (unsigned i = 0; i < odbc::kConnectionEnvironments + 1; ++i) {
        connections.push_back(std::make_unique<odbc::Connection>());
        Open(*connections.back());
        if (HasFatalFailure()) return;
    }
    for (size_t i = 0; i < connections.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(connections[i]
                        ->Execute("INSERT INTO " + Scratch() + " (ID, T) VALUES (" + std::to_string(i) + ", 'x')")
                        .exactlySuccess());
    }
    for (size_t i = 1; i < connections.size(); ++i) connections[i]->Close();
    odbc::Statement count = connections[0]->Borrow();
    ASSERT_TRUE(count.Execute("SELECT COUNT(*) FROM " + Scratch()).exactlySuccess());
    ASSERT_TRUE(count.Fetch().exactlySuccess());
    EXPECT_EQ(count.ColumnText(1), std::to_string(connections.size()));
}

TEST_F(ConnectTest, EnvironmentsAreTakenInTurn)
{
    std::set<SQLHENV> environments;
    const SQLHENV first = odbc::ConnectionEnvironment();
    environments.insert(first);
    for (unsigned i = 1; i < odbc::kConnectionEnvironments; ++i) environments.insert(odbc::ConnectionEnvironment());
    EXPECT_EQ(environments.count(nullptr), 0u);
    EXPECT_EQ(environments.size(), odbc::kConnectionEnvironments);
    EXPECT_EQ(odbc::ConnectionEnvironment(), first);
}

ODBC_ENGINES(ConnectionTest);

// Where each server's statements find their bound in time, and how a
// statement cut off by it fails. The SQLite driver keeps no query time-out
// of its own (its busy time-out is an attribute of the data source).
struct TimeoutAnswers {
    // SQL_ATTR_QUERY_TIMEOUT as the statement reads it back.
    SQLULEN attribute;
    // The server's limit on the session's statements, and what it reads
    // when the time-out is 17 s; none where the driver keeps the time-out.
    const char* sessionLimitQuery;
    const char* sessionLimit;
    // A statement that runs 30 s unless it is cut off.
    const char* longStatement;
    // The failure of a statement cut off by its time-out.
    const char* cutOffState;
    const char* cutOffMessage;
};

TimeoutAnswers TimeoutAnswersOf(huxtest::Engine engine)
{
    switch (engine) {
    case huxtest::Engine::postgresql:
        return {.attribute = 17,
                .sessionLimitQuery = nullptr,
                .sessionLimit = nullptr,
                .longStatement = "SELECT pg_sleep(30)",
                .cutOffState = "57014",
                .cutOffMessage = "canceling statement due to statement timeout"};
    case huxtest::Engine::mariadb:
        // Connector/ODBC keeps no query time-out: the session's
        // max_statement_time bounds the statements instead, and the driver
        // gives its "interrupted" the state of a declined cancel.
        return {.attribute = 0,
                .sessionLimitQuery = "SELECT @@max_statement_time",
                .sessionLimit = "17.000000",
                .longStatement = "SELECT SLEEP(30)",
                .cutOffState = "HY018",
                .cutOffMessage = "max_statement_time exceeded"};
    case huxtest::Engine::sqlite:
        break;
    }
    return {};
}

class StatementOptionsTest : public EngineTest {
protected:
    // The statement has its connection's bound of 17 s where the engine
    // keeps it.
    void ExpectBoundOf17Seconds(odbc::Statement& statement)
    {
        const TimeoutAnswers answers = TimeoutAnswersOf(GetParam());
        SQLULEN seconds = 99;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLGetStmtAttr(statement.handle(), SQL_ATTR_QUERY_TIMEOUT, &seconds, 0, nullptr)));
        EXPECT_EQ(seconds, answers.attribute);
        if (!answers.sessionLimitQuery) return;
        ASSERT_TRUE(statement.Execute(answers.sessionLimitQuery).successOrInfo());
        ASSERT_TRUE(statement.Fetch().successOrInfo());
        EXPECT_EQ(statement.ColumnText(1), answers.sessionLimit);
        ASSERT_TRUE(statement.Reset().notError());
    }
};

// On the kept statement and on one made while that is out alike.
TEST_P(StatementOptionsTest, EveryStatementGetsTheConnectionsQueryTimeout)
{
    odbc::Connection connection(odbc::kOwnHandles, {.queryTimeoutSeconds = 17, .cancellable = false});
    Open(connection);
    odbc::Statement kept = connection.Borrow();
    odbc::Statement extra = connection.Borrow();
    ASSERT_TRUE(kept);
    ASSERT_TRUE(extra);
    EXPECT_NE(kept.handle(), extra.handle());
    for (odbc::Statement* statement : {&kept, &extra}) ExpectBoundOf17Seconds(*statement);
}

// A session's limit goes with its connection: each connect sets it again.
TEST_P(StatementOptionsTest, EachConnectGetsTheBoundAgain)
{
    odbc::Connection connection(odbc::kOwnHandles, {.queryTimeoutSeconds = 17, .cancellable = false});
    for (int connect = 1; connect <= 2; ++connect) {
        SCOPED_TRACE(connect);
        Open(connection);
        odbc::Statement statement = connection.Borrow();
        ASSERT_TRUE(statement);
        ExpectBoundOf17Seconds(statement);
        statement.Release();
        connection.Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Server, StatementOptionsTest, ::testing::ValuesIn(huxtest::kServerEngines), EngineCaseName);

// A statement that runs past the connection's time-out is ended by it: a
// write that waits for a lock held all along, and one that would run 30 s.
class QueryTimeoutTest : public LockedScratchTest {};

TEST_P(QueryTimeoutTest, AStatementPastItsTimeoutIsCutOff)
{
    const TimeoutAnswers answers = TimeoutAnswersOf(GetParam());
    LockScratch();
    odbc::Connection& connection = OpenBackgroundConnection({.queryTimeoutSeconds = 1, .cancellable = false});
    for (const std::string& text : {BlockedWrite(), std::string(answers.longStatement)}) {
        SCOPED_TRACE(text);
        StartInBackground(text);
        const bool ended = huxtest::WaitUntil([&] { return BackgroundDone(); }, huxtest::kWaitBound,
                                              [] { return std::string("the statement is still in flight"); });
        // Without its bound the write would wait for the lock for good.
        if (!ended) UnlockScratch();
        const odbc::Status result = JoinBackground();
        EXPECT_TRUE(ended);
        EXPECT_EQ(result.code(), SQL_ERROR);
        EXPECT_EQ(result.state(), answers.cutOffState) << result.ToString();
        EXPECT_NE(result.message().find(answers.cutOffMessage), std::string::npos) << result.ToString();
    }
    UnlockScratch();
    EXPECT_EQ(Db().Query("SELECT COUNT(*) FROM " + Scratch()), (std::vector<huxtest::Row>{{"0"}}));
    EXPECT_TRUE(connection.Execute("INSERT INTO " + Scratch() + " (ID,T) VALUES (2,'after')").notError());
}

INSTANTIATE_TEST_SUITE_P(Server, QueryTimeoutTest, ::testing::ValuesIn(huxtest::kServerEngines), EngineCaseName);

}  // namespace
}  // namespace odbctest
