#include "core/lost_connection.h"

#include <sqlext.h>

#include <string>

#include "odbc/connection_info.h"

namespace {

constexpr const char* kConnectionClass = "08";
constexpr const char* kSqliteDbmsName = "SQLite";
// Connector/ODBC names the server it reached; MySQL's speak the same codes.
constexpr const char* kMariadbDbmsNames[] = {"MariaDB", "MySQL"};
// PostgreSQL: the server shuts the session (administrator, crash, start-up).
constexpr const char* kServerShutsSession = "57P0";

// SQLite's result codes, the native error of its driver, after which the
// engine has rolled back the transaction of the statement.
constexpr SQLINTEGER kSqliteRollbackCodes[] = {
    5,   // SQLITE_BUSY
    7,   // SQLITE_NOMEM
    9,   // SQLITE_INTERRUPT
    10,  // SQLITE_IOERR
    11,  // SQLITE_CORRUPT
    13,  // SQLITE_FULL
    14,  // SQLITE_CANTOPEN
    26,  // SQLITE_NOTADB
};

// MariaDB's error numbers, the native error of Connector/ODBC, after which
// the session is gone or InnoDB has rolled back the whole transaction. A lock
// wait that timed out rolls back the transaction or only the statement, as
// the server's innodb_rollback_on_timeout says; either way the connection is
// closed, which rolls back the rest, so that the whole transaction is owed.
constexpr SQLINTEGER kMariadbLostCodes[] = {
    1053,  // ER_SERVER_SHUTDOWN
    1205,  // ER_LOCK_WAIT_TIMEOUT
    1213,  // ER_LOCK_DEADLOCK
    1927,  // ER_CONNECTION_KILLED (SQLSTATE 70100, as a cancelled statement)
    2006,  // CR_SERVER_GONE_ERROR
    2013,  // CR_SERVER_LOST
};

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

constexpr const char* kLostState = "08S01";
constexpr const char* kLostMessage = "the connection was lost inside the transaction";

}  // namespace

DatabaseEngine EngineOf(SQLHDBC connection)
{
    const std::string name = odbc::InfoText(connection, SQL_DBMS_NAME);
    if (StartsWith(name, kSqliteDbmsName)) return DatabaseEngine::sqlite;
    for (const char* mariadb : kMariadbDbmsNames) {
        if (StartsWith(name, mariadb)) return DatabaseEngine::mariadb;
    }
    return DatabaseEngine::other;
}

bool EndsTheConnection(const odbc::Status& status, DatabaseEngine engine)
{
    for (const odbc::DiagnosticRecord& record : status.records()) {
        if (StartsWith(record.state, kConnectionClass) || StartsWith(record.state, kServerShutsSession)) return true;
    }
    if (engine == DatabaseEngine::sqlite) return status.HasNativeError(kSqliteRollbackCodes);
    if (engine == DatabaseEngine::mariadb) return status.HasNativeError(kMariadbLostCodes);
    return false;
}

StoreResult LostTransaction()
{
    return StoreResult::Unreachable(odbc::Status::Error(kLostState, kLostMessage));
}
