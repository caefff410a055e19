#include "odbc/transaction.h"

#include <sqlext.h>

namespace odbc {
namespace {

Status SetAutocommit(SQLHDBC connection, SQLULEN value)
{
    const SQLRETURN code =
        SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER);
    return Status::Of(code, SQL_HANDLE_DBC, connection);
}

// A driver that says it has no transactions is not asked to begin one.
bool TakesTransactions(SQLHDBC connection)
{
    SQLUSMALLINT capable = SQL_TC_NONE;
    const SQLRETURN code = SQLGetInfo(connection, SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr);
    return SQL_SUCCEEDED(code) && capable != SQL_TC_NONE;
}

}  // namespace

Transaction::Transaction(SQLHDBC connection) : m_connection(connection)
{
    if (!connection) {
        m_begun = Status::Error("08003", "no connection");
        return;
    }
    if (!TakesTransactions(connection)) {
        m_begun = Status::Error("HYC00", "the driver takes no transactions");
        return;
    }
    m_begun = SetAutocommit(connection, SQL_AUTOCOMMIT_OFF);
    m_active = m_begun.notError();
}

Transaction::~Transaction()
{
    if (m_active) Rollback();
}

Status Transaction::Commit()
{
    return End(SQL_COMMIT);
}

Status Transaction::Rollback()
{
    return End(SQL_ROLLBACK);
}

Status Transaction::End(SQLSMALLINT completion)
{
    if (!m_active) return {};
    const Status ended = Status::Of(SQLEndTran(SQL_HANDLE_DBC, m_connection, completion), SQL_HANDLE_DBC, m_connection);
    if (!ended.notError()) return ended;
    m_active = false;
    SetAutocommit(m_connection, SQL_AUTOCOMMIT_ON);
    return ended;
}

}  // namespace odbc
