// Connections and statements that the plug-in opens on its own data sources.
#include "host/huxbase.h"
#include "huxhost/lib/odbc_connect.h"

int OpenDatabase(const std::string& dataSource, const std::string& user, const std::string& password,
                 SQLHDBC* connection)
{
    if (!connection) return 0;
    // Callers treat an unreachable source as a quiet miss, so nothing is logged here.
    *connection = huxhost::ConnectOdbc(dataSource, user, password).release();
    return *connection ? 1 : 0;
}

void CloseDatabase(SQLHDBC* connection)
{
    if (!connection || !*connection) return;
    huxhost::UniqueConnection closing(*connection);
    *connection = nullptr;
}

int SQLAllocStmtWithErrorInfo(SQLHDBC connection, SQLHSTMT* statement)
{
    if (!statement) return 0;
    *statement = nullptr;
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, statement))) return 1;
    *statement = nullptr;
    WriteSQLErrorInfo(connection, nullptr);
    return 0;
}

void SQLFreeStmtWithErrorInfo(SQLHDBC connection, SQLHSTMT statement)
{
    if (!statement) return;
    if (!SQL_SUCCEEDED(SQLFreeHandle(SQL_HANDLE_STMT, statement))) WriteSQLErrorInfo(connection, statement);
}
