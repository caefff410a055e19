// Connections and statements that the plug-in opens on its own data sources.
#include <vector>

#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "huxhost/lib/connect_options.h"
#include "odbc/handles.h"
#include "odbc/status.h"

namespace huxhost {

odbc::ConnectOptions HostConnectOptions()
{
    return {HostCurrentSettings().loginTimeoutSeconds};
}

}  // namespace huxhost

namespace {

// Per thread, as each worker of the plug-in connects on its own.
thread_local std::vector<SQLErrorRecord> t_lastConnectErrors;

std::vector<SQLErrorRecord> ErrorRecordsOf(const odbc::Status& status)
{
    std::vector<SQLErrorRecord> records;
    if (status.successOrInfo()) return records;
    for (const odbc::DiagnosticRecord& record : status.records())
        records.push_back({record.state, record.nativeError, record.message});
    return records;
}

}  // namespace

int OpenDatabase(const std::string& dataSource, const std::string& user, const std::string& password,
                 SQLHDBC* connection)
{
    t_lastConnectErrors.clear();
    if (!connection) return 0;
    // Callers treat an unreachable source as a quiet miss, so nothing is logged
    // here; whoever reports it reads the diagnostics (GetOpenDatabaseErrorInfo).
    const odbc::Status status = odbc::Connect(dataSource, user, password, huxhost::HostConnectOptions(), connection);
    t_lastConnectErrors = ErrorRecordsOf(status);
    return status.successOrInfo() ? 1 : 0;
}

std::vector<SQLErrorRecord> GetOpenDatabaseErrorInfo()
{
    return t_lastConnectErrors;
}

void CloseDatabase(SQLHDBC* connection)
{
    odbc::CloseConnection(connection);
}

int SQLAllocStmtWithErrorInfo(SQLHDBC connection, SQLHSTMT* statement)
{
    if (!statement) return 0;
    if (odbc::AllocateStatement(connection, statement).successOrInfo()) return 1;
    WriteSQLErrorInfo(connection, nullptr);
    return 0;
}

void SQLFreeStmtWithErrorInfo(SQLHDBC connection, SQLHSTMT statement)
{
    if (!statement) return;
    if (!odbc::FreeStatement(statement).successOrInfo()) WriteSQLErrorInfo(connection, statement);
}
