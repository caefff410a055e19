#include "core/lost_connection.h"

#include <sqlext.h>

#include <string>

namespace {

constexpr const char* kConnectionClass = "08";
constexpr const char* kSqliteDbmsName = "SQLite";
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

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool SqliteRolledBack(SQLINTEGER nativeError)
{
    for (const SQLINTEGER code : kSqliteRollbackCodes) {
        if (nativeError == code) return true;
    }
    return false;
}

constexpr const char* kLostState = "08S01";
constexpr const char* kLostMessage = "the connection was lost inside the transaction";

}  // namespace

DatabaseEngine EngineOf(SQLHDBC connection)
{
    char name[64] = {};
    SQLSMALLINT length = 0;
    if (!connection || !SQL_SUCCEEDED(SQLGetInfo(connection, SQL_DBMS_NAME, name, sizeof name, &length)))
        return DatabaseEngine::other;
    return StartsWith(name, kSqliteDbmsName) ? DatabaseEngine::sqlite : DatabaseEngine::other;
}

bool EndsTheConnection(const odbc::Status& status, DatabaseEngine engine)
{
    for (const odbc::DiagnosticRecord& record : status.records()) {
        if (StartsWith(record.state, kConnectionClass) || StartsWith(record.state, kServerShutsSession)) return true;
        if (engine == DatabaseEngine::sqlite && SqliteRolledBack(record.nativeError)) return true;
    }
    return false;
}

StoreResult LostTransaction()
{
    return StoreResult::Unreachable(odbc::Status::Error(kLostState, kLostMessage));
}
