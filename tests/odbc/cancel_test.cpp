// Cancelling the statement that another thread has in flight: only a
// statement of a connection that allows it, only that thread's, and only
// while it executes.
#include <string>
#include <thread>
#include <vector>

#include "odbc/connection.h"
#include "odbc/in_flight.h"
#include "tests/odbc/locked_scratch.h"

namespace odbctest {
namespace {

// How each driver reports a cancelled statement. Connector/ODBC gives the
// server's "interrupted" (1317) the state of a declined cancel.
struct Cancelled {
    const char* state;
    const char* message;
};

Cancelled CancelledOn(huxtest::Engine engine)
{
    switch (engine) {
    case huxtest::Engine::postgresql:
        return {"57014", "canceling statement due to user request"};
    case huxtest::Engine::mariadb:
        return {"HY018", "Query execution was interrupted"};
    case huxtest::Engine::sqlite:
        break;
    }
    return {"?", "?"};
}

class CancelTest : public LockedScratchTest {
protected:
    // Cancels the background statement again and again until it is done;
    // false when it never ends.
    bool CancelUntilDone()
    {
        const std::thread::id thread = BackgroundThread();
        return huxtest::WaitUntil(
            [&] {
                odbc::CancelStatementInFlight(thread);
                return BackgroundDone();
            },
            huxtest::kWaitBound, [] { return std::string("the writer's statement is still in flight"); });
    }
};

TEST_P(CancelTest, TheWritersStatementIsCancelledAndFailsAsCancelled)
{
    LockScratch();
    odbc::Connection& connection = OpenBackgroundConnection({.queryTimeoutSeconds = std::nullopt, .cancellable = true});
    StartInBackground(BlockedWrite());
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return SomeSessionWaits(); }, true));
    const std::thread::id writer = BackgroundThread();
    // A cancel of another thread's statement does nothing.
    odbc::CancelStatementInFlight(std::this_thread::get_id());
    EXPECT_TRUE(CancelUntilDone());
    const odbc::Status result = JoinBackground();
    UnlockScratch();

    EXPECT_EQ(result.code(), SQL_ERROR);
    const Cancelled cancelled = CancelledOn(GetParam());
    EXPECT_EQ(result.state(), cancelled.state) << result.ToString();
    EXPECT_NE(result.message().find(cancelled.message), std::string::npos) << result.ToString();
    // The server ended the write: with the lock gone, it has not happened.
    EXPECT_EQ(Db().Query("SELECT COUNT(*) FROM " + Scratch()), (std::vector<huxtest::Row>{{"0"}}));
    // The execution has ended: a late cancel reaches nothing, and the
    // statement serves the next one.
    odbc::CancelStatementInFlight(writer);
    EXPECT_TRUE(connection.Execute("INSERT INTO " + Scratch() + " (ID,T) VALUES (2,'after')").notError());
}

TEST_P(CancelTest, AStatementOfAConnectionWithoutCancelRunsToItsEnd)
{
    LockScratch();
    OpenBackgroundConnection();
    StartInBackground(BlockedWrite());
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return SomeSessionWaits(); }, true));
    odbc::CancelStatementInFlight(BackgroundThread());
    UnlockScratch();
    const odbc::Status result = JoinBackground();

    EXPECT_TRUE(result.notError()) << result.ToString();
    EXPECT_EQ(Db().Query("SELECT T FROM " + Scratch()), (std::vector<huxtest::Row>{{"blocked"}}));
}

INSTANTIATE_TEST_SUITE_P(Server, CancelTest, ::testing::ValuesIn(huxtest::kServerEngines), EngineCaseName);

}  // namespace
}  // namespace odbctest
