// Connections and statements that the plug-in opens on its own data sources.
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "huxhost/lib/connect_options.h"
#include "odbc/handles.h"

namespace huxhost {

odbc::ConnectOptions HostConnectOptions()
{
    return {HostCurrentSettings().loginTimeoutSeconds};
}

}  // namespace huxhost

int OpenDatabase(const std::string& dataSource, const std::string& user, const std::string& password,
                 SQLHDBC* connection)
{
    if (!connection) return 0;
    // Callers treat an unreachable source as a quiet miss, so nothing is logged here.
    return odbc::Connect(dataSource, user, password, huxhost::HostConnectOptions(), connection).succeeded() ? 1 : 0;
}

void CloseDatabase(SQLHDBC* connection)
{
    odbc::CloseConnection(connection);
}

int SQLAllocStmtWithErrorInfo(SQLHDBC connection, SQLHSTMT* statement)
{
    if (!statement) return 0;
    if (odbc::AllocateStatement(connection, statement).succeeded()) return 1;
    WriteSQLErrorInfo(connection, nullptr);
    return 0;
}

void SQLFreeStmtWithErrorInfo(SQLHDBC connection, SQLHSTMT statement)
{
    if (!statement) return;
    if (!odbc::FreeStatement(statement).succeeded()) WriteSQLErrorInfo(connection, statement);
}
