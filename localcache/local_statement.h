// A statement on a station's database for one scope: the global Access lock
// is taken before the statement is asked for and released after it is
// freed, as every user of a station connection must do.
#pragma once

#include <sql.h>

#include "core/access_lock.h"
#include "localcache/save_his_data.h"

class LocalStatement {
public:
    // Locks, then asks the station for a statement (connecting on demand).
    explicit LocalStatement(CSaveHisData& database);
    // Frees the statement, then unlocks.
    ~LocalStatement();
    LocalStatement(const LocalStatement&) = delete;
    LocalStatement& operator=(const LocalStatement&) = delete;

    explicit operator bool() const { return m_statement != nullptr; }
    SQLHSTMT get() const { return m_statement; }

    // Runs a statement text directly on the handle.
    SQLRETURN ExecDirect(const std::string& text);

    // After a failed execution: logs the statement's diagnostics, frees it
    // and disconnects the station, so that its next statement reconnects.
    // The caller logs its own line first.
    void FailAndDisconnect();

private:
    void Free();

    CSaveHisData& m_database;
    LocalAccessLock m_lock;
    SQLHSTMT m_statement;
};
