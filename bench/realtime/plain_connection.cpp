#include "bench/realtime/plain_connection.h"

#include <sqlext.h>

#include <cstdint>
#include <sstream>

namespace rtbench {
namespace {

constexpr intptr_t kLoginTimeoutSeconds = 10;

SQLCHAR* Text(std::string& text)
{
    return reinterpret_cast<SQLCHAR*>(text.data());
}

class Statement {
public:
    explicit Statement(SQLHDBC connection)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &m_handle))) m_handle = nullptr;
    }
    ~Statement()
    {
        if (m_handle != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT get() const { return m_handle; }

private:
    SQLHSTMT m_handle = nullptr;
};

bool Succeeded(SQLRETURN result)
{
    return SQL_SUCCEEDED(result) || result == SQL_NO_DATA;
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

std::string Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::string text;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLCHAR message[1024] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, record, state, &nativeError, message,
                                         sizeof message, &length)))
            break;
        text += reinterpret_cast<char*>(state);
        text += ' ';
        text += reinterpret_cast<char*>(message);
        text += '\n';
    }
    return text;
}

PlainConnection::PlainConnection(const std::string& connectionString)
{
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment);
    SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC connection = nullptr;
    SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection);
    SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    std::string text = connectionString;
    const SQLRETURN result =
        SQLDriverConnect(connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(result)) {
        m_connection = connection;
        return;
    }
    m_error = Diagnostics(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
}

PlainConnection::~PlainConnection()
{
    if (m_connection != nullptr) {
        SQLDisconnect(m_connection);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
    }
    if (m_environment != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
}

bool PlainConnection::Exec(const std::string& text)
{
    if (m_connection == nullptr) return false;
    Statement statement(m_connection);
    std::string copy = text;
    if (Succeeded(SQLExecDirect(statement.get(), Text(copy), SQL_NTS))) return true;
    m_error = text + "\n" + Diagnostics(SQL_HANDLE_STMT, statement.get());
    return false;
}

bool PlainConnection::ExecScript(const std::string& script)
{
    std::istringstream lines(script);
    std::string statement;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("--", 0) == 0) continue;
        for (const char c : line) {
            if (c != ';') {
                statement += c;
                continue;
            }
            if (!IsBlank(statement) && !Exec(statement)) return false;
            statement.clear();
        }
        statement += '\n';
    }
    return IsBlank(statement) || Exec(statement);
}

long long PlainConnection::QueryNumber(const std::string& text)
{
    if (m_connection == nullptr) return -1;
    Statement statement(m_connection);
    std::string copy = text;
    if (!SQL_SUCCEEDED(SQLExecDirect(statement.get(), Text(copy), SQL_NTS))) return -1;
    if (!SQL_SUCCEEDED(SQLFetch(statement.get()))) return -1;
    SQLBIGINT value = 0;
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLGetData(statement.get(), 1, SQL_C_SBIGINT, &value, sizeof value, &indicator)) ||
        indicator == SQL_NULL_DATA)
        return -1;
    return value;
}

}  // namespace rtbench
