/*
 * Two ways to send one text, alike in what they fetch and return, so that their costs can be
 * compared.
 */
#include "bench/realtime/statement_send.h"

#include <sqlext.h>

namespace rtbench {
namespace {

// Matches upper-case "SELECT" at the very start only.
bool IsProbe(const std::string& text)
{
    return text.rfind("SELECT", 0) == 0;
}

}  // namespace

SQLRETURN SendOnOwnHandle(SQLHDBC connection, const std::string& text, std::string& buffer)
{
    SQLHSTMT statement = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) return SQL_ERROR;
    // Assigning reuses the buffer's capacity, and gives SQLExecDirect the writable text its
    // signature asks for.
    buffer = text;
    const SQLRETURN result = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(buffer.data()), SQL_NTS);
    // The fetch's result is dropped: callers get the execution's code.
    if (result == SQL_SUCCESS && IsProbe(text)) SQLFetch(statement);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return result;
}

SQLRETURN SendOnKeptStatement(odbc::Connection& connection, const std::string& text)
{
    odbc::Statement statement = connection.Borrow();
    const odbc::Status status = statement.Execute(text);
    if (status.exactlySuccess() && IsProbe(text)) statement.Fetch();
    return status.code();
}

}  // namespace rtbench
