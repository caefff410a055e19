// A session of the test's own that holds a table of a server's database
// against every other session, so that the plug-in's statements on it wait
// until they are cancelled or the lock goes: PostgreSQL's LOCK TABLE inside
// a transaction, MariaDB's LOCK TABLES.
#pragma once

#include <string>

#include "tests/support/sl323_databases.h"
#include "tests/support/sql_connection.h"

namespace huxtest {

class TableLock {
public:
    // The table as the plug-in names it (Sl323Database::Table). A lock that
    // cannot be taken fails the test, and ok() is false.
    TableLock(const Sl323Database& database, const std::string& table);
    ~TableLock() { Release(); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    bool ok() const { return m_held; }
    void Release();

private:
    Engine m_engine;
    SqlConnection m_session;
    bool m_held = false;
};

}  // namespace huxtest
