/*
 * Holds a statement behind a table lock on a second thread and hands its result back.
 * OpenBackgroundConnection must come before StartInBackground, whose thread runs on that
 * connection and fills m_result for JoinBackground.
 */
#include "tests/odbc/locked_scratch.h"

namespace odbctest {

void LockedScratchTest::TearDown()
{
    UnlockScratch();
    if (m_background.joinable()) m_background.join();
    m_connection.reset();
    m_lock.reset();
    EngineTest::TearDown();
}

void LockedScratchTest::LockScratch()
{
    m_lock = std::make_unique<huxtest::TableLock>(Db(), Scratch());
    ASSERT_TRUE(m_lock->ok());
}

void LockedScratchTest::UnlockScratch()
{
    if (m_lock) m_lock->Release();
}

bool LockedScratchTest::SomeSessionWaits()
{
    return m_lock && m_lock->SomeSessionWaits();
}

odbc::Connection& LockedScratchTest::OpenBackgroundConnection(const odbc::StatementOptions& options)
{
    m_connection = std::make_unique<odbc::Connection>(odbc::kOwnHandles, options);
    Open(*m_connection);
    return *m_connection;
}

void LockedScratchTest::StartInBackground(const std::string& text)
{
    m_done = false;
    // An earlier thread must be joined first: assigning to a joinable std::thread terminates the
    // program.
    m_background = std::thread([this, text] {
        m_result = m_connection->Execute(text);
        // Set after the result is stored, so whoever reads true finds m_result complete.
        m_done = true;
    });
}

odbc::Status LockedScratchTest::JoinBackground()
{
    if (m_background.joinable()) m_background.join();
    return m_result;
}

std::string LockedScratchTest::BlockedWrite() const
{
    return "INSERT INTO " + Scratch() + " (ID,T) VALUES (1,'blocked')";
}

}  // namespace odbctest
