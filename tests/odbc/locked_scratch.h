// The scratch table held by a session of the test's own against every
// write, so that a write to it waits until it is cancelled, cut off by its
// time-out or the lock goes; and a statement run on a thread of its own
// meanwhile. On the server engines only.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "odbc/connection.h"
#include "tests/odbc/odbc_fixture.h"
#include "tests/support/sql_connection.h"
#include "tests/support/table_lock.h"

namespace odbctest {

class LockedScratchTest : public EngineTest {
protected:
    // The lock goes first, so that a statement still waiting ends, then the
    // thread, then its connection.
    void TearDown() override;

    // A failure fails the test.
    void LockScratch();
    void UnlockScratch();
    // Some session of the test's database waits for a lock.
    bool SomeSessionWaits();

    // The connection of the background statement, opened on the test's
    // database; a failure fails the test.
    odbc::Connection& OpenBackgroundConnection(const odbc::StatementOptions& options = {});
    // Runs the text on that connection, on a thread of its own.
    void StartInBackground(const std::string& text);
    std::thread::id BackgroundThread() const { return m_background.get_id(); }
    bool BackgroundDone() const { return m_done; }
    // Waits for the background statement to end and gives its result; the
    // caller has seen to it that it ends.
    odbc::Status JoinBackground();
    // A write of one row that waits while the scratch table is locked.
    std::string BlockedWrite() const;

private:
    std::unique_ptr<huxtest::TableLock> m_lock;
    std::unique_ptr<odbc::Connection> m_connection;
    std::thread m_background;
    std::atomic<bool> m_done{false};
    odbc::Status m_result;
};

}  // namespace odbctest
