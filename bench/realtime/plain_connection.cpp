/*
 * Sends recorded statements and transaction changes over a borrowed connection, reusing one
 * statement handle. SendRecorded chooses between Execute and Apply by the record's kind.
 */
#include "bench/realtime/plain_connection.h"

#include <sqlext.h>

namespace rtbench {

PlainConnection::PlainConnection(SQLHDBC connection) : m_connection(connection)
{
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &m_statement))) m_statement = SQL_NULL_HSTMT;
}

// The handle must go before its connection does; BaselineReplay's Side sees to that by declaring
// plain after connection.
PlainConnection::~PlainConnection()
{
    if (m_statement != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
}

SQLRETURN PlainConnection::Execute(const std::string& text)
{
    // Closes the cursor but keeps the handle; executing again with a cursor still open would be an
    // invalid cursor state.
    SQLFreeStmt(m_statement, SQL_CLOSE);
    // ODBC's text parameter is not const but is never written.
    return SQLExecDirect(m_statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS);
}

SQLRETURN PlainConnection::Apply(RecordedStatement::Kind change)
{
    using Kind = RecordedStatement::Kind;
    switch (change) {
    case Kind::autocommitOff:
    case Kind::autocommitOn: {
        const SQLULEN value = change == Kind::autocommitOff ? SQL_AUTOCOMMIT_OFF : SQL_AUTOCOMMIT_ON;
        return SQLSetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value),
                                 SQL_IS_UINTEGER);
    }
    case Kind::commit:
        return SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_COMMIT);
    case Kind::rollback:
        return SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_ROLLBACK);
    case Kind::statement:
        break;
    }
    // A plain statement is no transaction change, so it comes back as an error.
    return SQL_ERROR;
}

SQLRETURN SendRecorded(PlainConnection& connection, const RecordedStatement& recorded)
{
    if (!recorded.IsStatement()) return connection.Apply(recorded.kind);
    const SQLRETURN result = connection.Execute(recorded.text);
    // The fetch's own code is dropped, so a probe that finds no row still counts as sent well.
    if (result == SQL_SUCCESS && recorded.text.rfind("SELECT", 0) == 0) SQLFetch(connection.statement());
    return result;
}

}  // namespace rtbench
