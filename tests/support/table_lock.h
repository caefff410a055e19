// A session of the test's own that holds tables of a server's database
// against every other session, so that the plug-in's statements on them
// wait until they are cancelled, cut off or the lock goes: PostgreSQL's
// LOCK TABLE inside a transaction, MariaDB's LOCK TABLES.
#pragma once

#include <string>
#include <vector>

#include "tests/support/sl323_databases.h"
#include "tests/support/sql_connection.h"

namespace huxtest {

class TableLock {
public:
    // The tables as the plug-in names them (Sl323Database::Table). A lock
    // that cannot be taken fails the test, and ok() is false.
    TableLock(const Sl323Database& database, const std::vector<std::string>& tables);
    TableLock(const Sl323Database& database, const std::string& table) : TableLock(database, std::vector{table}) {}
    ~TableLock() { Release(); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    bool ok() const { return m_held; }
    void Release();
    // Some session of the database waits for a lock.
    bool SomeSessionWaits();

private:
    Engine m_engine;
    SqlConnection m_session;
    bool m_held = false;
};

}  // namespace huxtest
