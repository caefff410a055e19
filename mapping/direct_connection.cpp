/*
 * Owns one ODBC environment and one connection handle. Open allocates both and connects, Execute
 * runs statements only while connected, and Close, called by Open and the destructor, gives
 * everything back. An Open that fails part way leaves its handles in the members for the next
 * Close.
 */
#include "mapping/direct_connection.h"

#include <sqlext.h>

#include "core/access_lock.h"

DirectConnection::~DirectConnection() { Close(); }

bool DirectConnection::Open(const std::string& connectionText)
{
    Close();
    // Drivers are loaded under the global Access lock, like every connect of
    // the host library (see huxhost/lib/odbc_connect.cpp).
    const LocalAccessLock lock;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment))) return false;
    // The version must be set before a connection handle can be allocated from the environment.
    SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection))) return false;
    SQLCHAR* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionText.c_str()));
    const SQLRETURN rc =
        SQLDriverConnect(m_connection, nullptr, text, SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    m_connected = SQL_SUCCEEDED(rc);
    return m_connected;
}

bool DirectConnection::Execute(const std::string& text)
{
    SQLHSTMT statement = nullptr;
    // A failed connect leaves m_connection set, so the flag decides.
    if (!m_connected || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement))) return false;
    SQLCHAR* sql = reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
    const bool ok = SQL_SUCCEEDED(SQLExecDirect(statement, sql, SQL_NTS));
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return ok;
}

// Errors while closing are of no use to anyone here.
void DirectConnection::Close()
{
    const LocalAccessLock lock;
    // ODBC refuses to free a connected connection handle, or an environment that still has
    // connections, hence this order.
    if (m_connected) SQLDisconnect(m_connection);
    m_connected = false;
    if (m_connection) SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
    m_connection = nullptr;
    if (m_environment) SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    m_environment = nullptr;
}
