/*
 * Runs a transaction by switching the connection's autocommit off and, once SQLEndTran has
 * succeeded, on again. The Transaction class adds a flag for whether one is open, which its
 * destructor reads to decide on a rollback.
 */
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
    // Starts as none, and a failed SQLGetInfo also counts as no transactions.
    SQLUSMALLINT capable = SQL_TC_NONE;
    const SQLRETURN code = SQLGetInfo(connection, SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr);
    return SQL_SUCCEEDED(code) && capable != SQL_TC_NONE;
}

}  // namespace

Status BeginTransactionOn(SQLHDBC connection)
{
    if (!connection) return Status::Error("08003", "no connection");
    if (!TakesTransactions(connection)) return Status::Error("HYC00", "the driver takes no transactions");
    return SetAutocommit(connection, SQL_AUTOCOMMIT_OFF);
}

Status EndTransactionOn(SQLHDBC connection, bool commit)
{
    const SQLSMALLINT completion = commit ? SQL_COMMIT : SQL_ROLLBACK;
    Status ended = Status::Of(SQLEndTran(SQL_HANDLE_DBC, connection, completion), SQL_HANDLE_DBC, connection);
    // Only after a successful end: in ODBC, turning autocommit on commits an open transaction, so
    // after a failed commit it could keep what is still to be rolled back.
    if (ended.notError()) SetAutocommit(connection, SQL_AUTOCOMMIT_ON);
    return ended;
}

Transaction::Transaction(SQLHDBC connection) : m_connection(connection), m_begun(BeginTransactionOn(connection))
{
    m_active = m_begun.notError();
}

Transaction::~Transaction()
{
    if (m_active) Rollback();
}

Status Transaction::Commit()
{
    return End(true);
}

Status Transaction::Rollback()
{
    return End(false);
}

Status Transaction::End(bool commit)
{
    if (!m_active) return {};
    Status ended = EndTransactionOn(m_connection, commit);
    // After a failed commit the flag stays set, so a later Rollback or the destructor still
    // reaches the driver.
    if (ended.notError()) m_active = false;
    return ended;
}

}  // namespace odbc
