/*
 * Takes table locks in a session of its own and asks the server whether another session is waiting
 * for one. The constructor locks with the statement that the engine offers, and m_held records
 * whether that worked. Release, which the destructor calls too, undoes it with the statement that
 * matches the engine.
 */
#include "tests/support/table_lock.h"

namespace huxtest {
namespace {

constexpr const char* kPostgresWaiting =
    "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = current_database()";
constexpr const char* kMariadbWaiting =
    "SELECT COUNT(*) FROM information_schema.processlist WHERE db = DATABASE() "
    "AND state LIKE 'Waiting for table%lock'";

// "A, B" or, with a suffix, "A WRITE, B WRITE".
std::string TableList(const std::vector<std::string>& tables, const std::string& suffix = "")
{
    std::string list;
    for (const std::string& table : tables) list += (list.empty() ? "" : ", ") + table + suffix;
    return list;
}

}  // namespace

TableLock::TableLock(const Sl323Database& database, const std::vector<std::string>& tables)
    : m_engine(database.engine()), m_session(database.ConnectionString())
{
    switch (m_engine) {
    case Engine::postgresql:
        // PostgreSQL holds a table lock until its transaction ends, so BEGIN has to come first;
        // when it fails, the lock is not tried.
        m_held =
            m_session.Exec("BEGIN") && m_session.Exec("LOCK TABLE " + TableList(tables) + " IN ACCESS EXCLUSIVE MODE");
        return;
    case Engine::mariadb:
        // All tables go into one statement, because a second LOCK TABLES would release those of
        // the first.
        m_held = m_session.Exec("LOCK TABLES " + TableList(tables, " WRITE"));
        return;
    case Engine::sqlite:
        break;
    }
    ADD_FAILURE() << "a SQLite file has no session that holds a table against the others";
}

void TableLock::Release()
{
    if (!m_held) return;
    // Cleared before the statement runs, so that the destructor sends nothing after an explicit
    // Release.
    m_held = false;
    m_session.Exec(m_engine == Engine::mariadb ? "UNLOCK TABLES" : "ROLLBACK");
}

bool TableLock::SomeSessionWaits()
{
    const std::vector<Row> rows = m_session.Query(m_engine == Engine::mariadb ? kMariadbWaiting : kPostgresWaiting);
    return !rows.empty() && !rows.front().empty() && rows.front().front() != "0";
}

}  // namespace huxtest
