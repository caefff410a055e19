// Connections of the toolkit: connect failures as values, the custody of
// the handles, the generation that makes statements of an earlier
// connection stale, and the options every statement is made with.
#include "odbc/connection.h"

#include <sqlext.h>

#include <vector>

#include "odbc/handles.h"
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

ODBC_ENGINES(ConnectionTest);

// The SQLite driver keeps no query time-out of its own; the server's takes
// it, on the kept statement and on one made while that is out alike.
class StatementOptionsTest : public EngineTest {};

TEST_P(StatementOptionsTest, EveryStatementGetsTheConnectionsQueryTimeout)
{
    odbc::Connection connection(odbc::kOwnHandles, {.queryTimeoutSeconds = 17, .cancellable = false});
    Open(connection);
    const odbc::Statement kept = connection.Borrow();
    const odbc::Statement extra = connection.Borrow();
    ASSERT_TRUE(kept);
    ASSERT_TRUE(extra);
    EXPECT_NE(kept.handle(), extra.handle());
    for (const odbc::Statement* statement : {&kept, &extra}) {
        SQLULEN seconds = 0;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLGetStmtAttr(statement->handle(), SQL_ATTR_QUERY_TIMEOUT, &seconds, 0, nullptr)));
        EXPECT_EQ(seconds, 17u);
    }
}

INSTANTIATE_TEST_SUITE_P(Server, StatementOptionsTest, ::testing::ValuesIn(huxtest::kServerEngines), EngineCaseName);

}  // namespace
}  // namespace odbctest
