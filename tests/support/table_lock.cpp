#include "tests/support/table_lock.h"

namespace huxtest {

TableLock::TableLock(const Sl323Database& database, const std::string& table)
    : m_engine(database.engine()), m_session(database.ConnectionString())
{
    switch (m_engine) {
    case Engine::postgresql:
        m_held = m_session.Exec("BEGIN") && m_session.Exec("LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE");
        return;
    case Engine::mariadb:
        m_held = m_session.Exec("LOCK TABLES " + table + " WRITE");
        return;
    case Engine::sqlite:
        break;
    }
    ADD_FAILURE() << "a SQLite file has no session that holds a table against the others";
}

void TableLock::Release()
{
    if (!m_held) return;
    m_held = false;
    m_session.Exec(m_engine == Engine::mariadb ? "UNLOCK TABLES" : "ROLLBACK");
}

}  // namespace huxtest
