// Cancelling the statement that another thread has in flight: only a
// statement of a connection that allows it, only that thread's, and only
// while it executes.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "odbc/connection.h"
#include "odbc/in_flight.h"
#include "tests/odbc/odbc_fixture.h"

namespace odbctest {
namespace {

// The scratch table held locked by a session of the test's own, so that a
// write to it waits until it is cancelled or the lock goes.
class CancelTest : public EngineTest {
protected:
    void LockScratch()
    {
        m_locker = std::make_unique<huxtest::SqlConnection>(Db().ConnectionString());
        ASSERT_TRUE(m_locker->Exec("BEGIN"));
        ASSERT_TRUE(m_locker->Exec("LOCK TABLE " + Scratch() + " IN ACCESS EXCLUSIVE MODE"));
    }
    void UnlockScratch() { m_locker->Exec("ROLLBACK"); }

    // Some session of the database waits for a lock.
    bool WriteWaits()
    {
        const std::vector<huxtest::Row> rows = m_locker->Query(
            "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = current_database()");
        return !rows.empty() && !rows.front().empty() && rows.front().front() != "0";
    }

    // Writes on a thread of its own, on a connection opened beforehand.
    void StartWrite(odbc::Connection& connection)
    {
        m_writer = std::thread([this, &connection] {
            m_result = connection.Execute("INSERT INTO " + Scratch() + " (ID,T) VALUES (1,'blocked')");
            m_done = true;
        });
    }

    // Cancels the writer's statement again and again until the writer is
    // done; false when it never ends.
    bool CancelWriteUntilDone()
    {
        const std::thread::id writer = m_writer.get_id();
        return huxtest::WaitUntil(
            [&] {
                odbc::CancelStatementInFlight(writer);
                return m_done.load();
            },
            huxtest::kWaitBound, [] { return std::string("the writer's statement is still in flight"); });
    }

    std::unique_ptr<huxtest::SqlConnection> m_locker;
    std::thread m_writer;
    std::atomic<bool> m_done{false};
    odbc::Status m_result;
};

TEST_P(CancelTest, TheWritersStatementIsCancelledAndFailsAsCancelled)
{
    LockScratch();
    odbc::Connection connection(odbc::kOwnHandles, {.queryTimeoutSeconds = std::nullopt, .cancellable = true});
    Open(connection);
    StartWrite(connection);
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return WriteWaits(); }, true));
    const std::thread::id writer = m_writer.get_id();
    // A cancel of another thread's statement does nothing.
    odbc::CancelStatementInFlight(std::this_thread::get_id());
    EXPECT_TRUE(CancelWriteUntilDone());
    m_writer.join();
    UnlockScratch();

    EXPECT_EQ(m_result.code(), SQL_ERROR);
    EXPECT_EQ(m_result.state(), "57014") << m_result.ToString();
    EXPECT_EQ(Db().Query("SELECT COUNT(*) FROM " + Scratch()), (std::vector<huxtest::Row>{{"0"}}));
    // The execution has ended: a late cancel reaches nothing, and the
    // statement serves the next one.
    odbc::CancelStatementInFlight(writer);
    EXPECT_TRUE(connection.Execute("INSERT INTO " + Scratch() + " (ID,T) VALUES (2,'after')").notError());
}

TEST_P(CancelTest, AStatementOfAConnectionWithoutCancelRunsToItsEnd)
{
    LockScratch();
    odbc::Connection connection;
    Open(connection);
    StartWrite(connection);
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return WriteWaits(); }, true));
    odbc::CancelStatementInFlight(m_writer.get_id());
    UnlockScratch();
    m_writer.join();

    EXPECT_TRUE(m_result.notError()) << m_result.ToString();
    EXPECT_EQ(Db().Query("SELECT T FROM " + Scratch()), (std::vector<huxtest::Row>{{"blocked"}}));
}

INSTANTIATE_TEST_SUITE_P(Server, CancelTest, ::testing::ValuesIn(huxtest::kServerEngines), EngineCaseName);

}  // namespace
}  // namespace odbctest
