// The ODBC diagnostics of a failed call, written to the host log.
#include "host/huxbase.h"
#include "odbc/diagnostics.h"

// One log line per diagnostic record, in the order the driver gives them:
//   SQLSTATE=<state> NativeError=<native code> Message=<driver message>
void WriteSQLErrorInfo(SQLHDBC connection, SQLHSTMT statement)
{
    const SQLSMALLINT handleType = statement ? SQL_HANDLE_STMT : SQL_HANDLE_DBC;
    const SQLHANDLE handle = statement ? statement : connection;
    for (const odbc::DiagnosticRecord& record : odbc::ReadDiagnostics(handleType, handle))
        WriteErrorInfo(odbc::DescribeRecord(record));
}
