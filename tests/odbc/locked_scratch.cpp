#include "tests/odbc/locked_scratch.h"

#include <utility>

namespace odbctest {
namespace {

// How a session of each server holds a table against every write, lets it
// go again, and sees another session wait for it.
struct LockForms {
    std::vector<std::string> lock;
    const char* unlock;
    const char* waitingSessions;
};

LockForms LockFormsOf(huxtest::Engine engine, const std::string& table)
{
    switch (engine) {
    case huxtest::Engine::postgresql:
        return {
            {"BEGIN", "LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE"},
            "ROLLBACK",
            "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = current_database()"};
    case huxtest::Engine::mariadb:
        return {{"LOCK TABLES " + table + " WRITE"},
                "UNLOCK TABLES",
                "SELECT COUNT(*) FROM information_schema.processlist WHERE db = DATABASE() "
                "AND state LIKE 'Waiting for table%lock'"};
    case huxtest::Engine::sqlite:
        break;
    }
    ADD_FAILURE() << "no table lock on " << huxtest::EngineName(engine);
    return {};
}

}  // namespace

void LockedScratchTest::TearDown()
{
    UnlockScratch();
    if (m_background.joinable()) m_background.join();
    m_connection.reset();
    m_locker.reset();
    EngineTest::TearDown();
}

void LockedScratchTest::LockScratch()
{
    m_locker = std::make_unique<huxtest::SqlConnection>(Db().ConnectionString());
    for (const std::string& statement : LockFormsOf(GetParam(), Scratch()).lock) ASSERT_TRUE(m_locker->Exec(statement));
    m_locked = true;
}

void LockedScratchTest::UnlockScratch()
{
    if (std::exchange(m_locked, false)) m_locker->Exec(LockFormsOf(GetParam(), Scratch()).unlock);
}

bool LockedScratchTest::SomeSessionWaits()
{
    const std::vector<huxtest::Row> rows = m_locker->Query(LockFormsOf(GetParam(), Scratch()).waitingSessions);
    return !rows.empty() && !rows.front().empty() && rows.front().front() != "0";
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
    m_background = std::thread([this, text] {
        m_result = m_connection->Execute(text);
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
