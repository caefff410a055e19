#include "tests/support/sql_connection.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstdlib>

#include "host/huxbase.h"

namespace huxtest {
namespace {

constexpr intptr_t kLoginTimeoutSeconds = 10;
constexpr size_t kChunk = 512;

class OdbcStatement {
public:
    explicit OdbcStatement(SQLHDBC connection)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &m_handle))) m_handle = nullptr;
    }
    ~OdbcStatement()
    {
        if (m_handle != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
    }
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;
    SQLHSTMT get() const { return m_handle; }

private:
    SQLHSTMT m_handle = nullptr;
};

SQLCHAR* Text(std::string& text)
{
    return reinterpret_cast<SQLCHAR*>(text.data());
}

std::string Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::string text;
    for (const DiagnosticRecord& record : DiagnosticRecords(handleType, handle))
        text += "[" + record.state + "] " + record.message + "\n";
    return text.empty() ? "(no diagnostics)\n" : text;
}

bool ExecOk(SQLRETURN rc)
{
    return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
}

// One column of the current row, whatever its length; nullopt for NULL.
std::optional<std::string> ReadColumn(SQLHSTMT statement, SQLUSMALLINT column)
{
    std::string value;
    char chunk[kChunk];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, chunk, sizeof chunk, &indicator);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) {
            ADD_FAILURE() << "SQLGetData of column " << column << " failed:\n"
                          << Diagnostics(SQL_HANDLE_STMT, statement);
            break;
        }
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        // A part that filled the buffer leaves the rest for the next call.
        const bool last = indicator != SQL_NO_TOTAL && indicator < static_cast<SQLLEN>(sizeof chunk);
        value.append(chunk, last ? static_cast<size_t>(indicator) : sizeof chunk - 1);
        if (last) break;
    }
    return value;
}

std::vector<Row> FetchRows(SQLHSTMT statement)
{
    std::vector<Row> rows;
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement, &columns);
    while (SQL_SUCCEEDED(SQLFetch(statement))) {
        Row row;
        for (SQLUSMALLINT column = 1; column <= columns; ++column)
            row.push_back(ReadColumn(statement, column).value_or(kNull));
        rows.push_back(std::move(row));
    }
    return rows;
}

bool IsBlankStatement(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

// Drivers are loaded and unloaded under the global Access lock, as the host
// library does, so that a test's own connection never overlaps a data source
// registration of the plug-in's threads inside libltdl.
SqlConnection::SqlConnection(const std::string& connectionString, bool allowFailure)
{
    GlobalLockAccess();
    Connect(connectionString, allowFailure);
    GlobalUnLockAccess();
}

void SqlConnection::Connect(const std::string& connectionString, bool allowFailure)
{
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC connection = nullptr;
    SQLAllocHandle(SQL_HANDLE_DBC, m_env, &connection);
    SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    std::string text = connectionString;
    const SQLRETURN rc =
        SQLDriverConnect(connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) {
        m_connection = connection;
        return;
    }
    m_error = Diagnostics(SQL_HANDLE_DBC, connection);
    if (!allowFailure) ADD_FAILURE() << "cannot connect with \"" << connectionString << "\":\n" << m_error;
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
}

SqlConnection::~SqlConnection()
{
    GlobalLockAccess();
    Disconnect();
    GlobalUnLockAccess();
}

void SqlConnection::Disconnect()
{
    if (m_connection != nullptr) {
        SQLDisconnect(m_connection);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
    }
    if (m_env != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

bool SqlConnection::Failed(const std::string& what, bool allowFailure)
{
    m_error = what;
    if (!allowFailure) ADD_FAILURE() << what;
    return false;
}

bool SqlConnection::Exec(const std::string& sql, bool allowFailure)
{
    if (m_connection == nullptr) return Failed("not connected; cannot run: " + sql, allowFailure);
    OdbcStatement statement(m_connection);
    std::string text = sql;
    if (ExecOk(SQLExecDirect(statement.get(), Text(text), SQL_NTS))) return true;
    return Failed("statement failed: " + sql + "\n" + Diagnostics(SQL_HANDLE_STMT, statement.get()), allowFailure);
}

std::vector<Row> SqlConnection::Query(const std::string& sql, bool allowFailure)
{
    if (m_connection == nullptr) {
        Failed("not connected; cannot query: " + sql, allowFailure);
        return {};
    }
    OdbcStatement statement(m_connection);
    std::string text = sql;
    const SQLRETURN rc = SQLExecDirect(statement.get(), Text(text), SQL_NTS);
    if (SQL_SUCCEEDED(rc)) return FetchRows(statement.get());
    if (rc != SQL_NO_DATA)
        Failed("query failed: " + sql + "\n" + Diagnostics(SQL_HANDLE_STMT, statement.get()), allowFailure);
    return {};
}

bool SqlConnection::ExecScript(const std::string& script, bool allowFailure)
{
    for (const std::string& statement : SplitScript(script)) {
        if (!Exec(statement, allowFailure)) return false;
    }
    return true;
}

std::vector<std::string> SplitScript(const std::string& script)
{
    std::vector<std::string> statements;
    std::string current;
    char quote = 0;
    for (size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (quote != 0) {
            current += c;
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
            current += c;
        } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            i = script.find('\n', i);
            if (i == std::string::npos) break;
            current += '\n';
        } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
            const size_t end = script.find("*/", i + 2);
            if (end == std::string::npos) break;
            i = end + 1;
            current += ' ';
        } else if (c == ';') {
            if (!IsBlankStatement(current)) statements.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!IsBlankStatement(current)) statements.push_back(current);
    return statements;
}

std::vector<DiagnosticRecord> DiagnosticRecords(SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::vector<DiagnosticRecord> records;
    for (SQLSMALLINT number = 1;; ++number) {
        SQLCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, number, state, &nativeError, nullptr, 0, &length)))
            return records;
        std::vector<SQLCHAR> message(static_cast<size_t>(length) + 1);
        SQLGetDiagRec(handleType, handle, number, state, &nativeError, message.data(),
                      static_cast<SQLSMALLINT>(message.size()), &length);
        records.push_back({reinterpret_cast<char*>(state), static_cast<int>(nativeError),
                           reinterpret_cast<char*>(message.data())});
    }
}

SQLRETURN ExecOn(SQLHSTMT statement, const std::string& sql)
{
    std::string text = sql;
    return SQLExecDirect(statement, Text(text), SQL_NTS);
}

std::optional<std::vector<Row>> QueryOn(SQLHSTMT statement, const std::string& sql)
{
    if (statement == nullptr || !SQL_SUCCEEDED(ExecOn(statement, sql))) return std::nullopt;
    std::vector<Row> rows = FetchRows(statement);
    SQLFreeStmt(statement, SQL_CLOSE);
    return rows;
}

std::string SqliteFileConnectionString(const std::string& file)
{
    return "Driver=SQLite3;Database=" + file + ";";
}

std::vector<Row> QuerySqliteFile(const std::string& file, const std::string& sql)
{
    SqlConnection connection(SqliteFileConnectionString(file));
    if (!connection.ok()) return {};
    return connection.Query(sql);
}

std::string SqlLiteral(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

double Number(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace huxtest
