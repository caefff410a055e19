#include "odbc/handles.h"

#include <sqlext.h>

#include <cstdint>

#include "odbc/access_lock.h"
#include "odbc/environment.h"

namespace odbc {
namespace {

constexpr const char* kNoEnvironmentState = "HY001";
constexpr const char* kNoEnvironmentMessage = "the driver manager gives no ODBC environment";

// ODBC takes its input texts as non-const pointers. The result is valid only while the string
// lives unchanged.
SQLCHAR* Text(const std::string& text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// A login not given at all, so that the driver takes the data source's own
// (Connector/ODBC reads an empty one as a login of that name, and then
// logs in as the process's user).
SQLCHAR* TextOrNone(const std::string& text)
{
    return text.empty() ? nullptr : Text(text);
}

std::string WithCredentials(std::string text, const std::string& user, const std::string& password)
{
    if (!text.empty() && text.back() != ';') text += ';';
    if (!user.empty()) text += "UID=" + ConnectionAttributeValue(user) + ";";
    if (!password.empty()) text += "PWD=" + ConnectionAttributeValue(password) + ";";
    return text;
}

void SetTimeouts(SQLHDBC connection, const ConnectOptions& options)
{
    if (!options.timeoutSeconds) return;
    const int seconds = *options.timeoutSeconds < 0 ? 0 : *options.timeoutSeconds;
    const auto value = reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(seconds));
    // The login time-out counts only when set before the connect. The results are not looked at,
    // so a driver that refuses a time-out is still connected.
    SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, value, 0);
    SQLSetConnectAttr(connection, SQL_ATTR_CONNECTION_TIMEOUT, value, 0);
}

SQLRETURN ConnectHandle(SQLHDBC connection, const std::string& source, const std::string& user,
                        const std::string& password)
{
    if (source.find('=') == std::string::npos)
        return SQLConnect(connection, Text(source), SQL_NTS, TextOrNone(user), SQL_NTS, TextOrNone(password), SQL_NTS);
    const std::string text = WithCredentials(source, user, password);
    SQLSMALLINT outLength = 0;
    return SQLDriverConnect(connection, nullptr, Text(text), SQL_NTS, nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
}

}  // namespace

std::string ConnectionAttributeValue(const std::string& value)
{
    if (value.find_first_of(";{}= ") == std::string::npos) return value;
    std::string braced = "{";
    for (char c : value) {
        braced += c;
        if (c == '}') braced += '}';
    }
    return braced + "}";
}

// The driver manager loads and unloads drivers through libltdl, whose state
// it guards with a lock of its own; the setup library behind a data source
// registration (SQLConfigDataSource, always made under the global Access lock)
// uses the same libltdl state without that lock. Connects and disconnects
// therefore hold the global Access lock too.
Status Connect(const std::string& source, const std::string& user, const std::string& password,
               const ConnectOptions& options, SQLHDBC* connection)
{
    *connection = nullptr;
    SQLHENV environment = ConnectionEnvironment();
    if (!environment) return Status::Error(kNoEnvironmentState, kNoEnvironmentMessage);
    SQLHDBC handle = nullptr;
    const SQLRETURN allocated = SQLAllocHandle(SQL_HANDLE_DBC, environment, &handle);
    if (!SQL_SUCCEEDED(allocated)) return Status::Of(allocated, SQL_HANDLE_ENV, environment);
    SetTimeouts(handle, options);
    const AccessLock lock;
    const SQLRETURN connected = ConnectHandle(handle, source, user, password);
    if (!SQL_SUCCEEDED(connected)) {
        Status status = Status::Of(connected, SQL_HANDLE_DBC, handle);
        SQLFreeHandle(SQL_HANDLE_DBC, handle);
        return status;
    }
    *connection = handle;
    return Status::Of(connected, SQL_HANDLE_DBC, handle);
}

void CloseConnection(SQLHDBC* connection)
{
    if (!connection || !*connection) return;
    const AccessLock lock;
    // The order is fixed: a handle that is still connected cannot be freed.
    SQLDisconnect(*connection);
    SQLFreeHandle(SQL_HANDLE_DBC, *connection);
    *connection = nullptr;
}

Status AllocateStatement(SQLHDBC connection, SQLHSTMT* statement)
{
    *statement = nullptr;
    const SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, connection, statement);
    if (!SQL_SUCCEEDED(rc)) *statement = nullptr;
    return Status::Of(rc, SQL_HANDLE_DBC, connection);
}

Status FreeStatement(SQLHSTMT statement)
{
    return Status::Of(SQLFreeHandle(SQL_HANDLE_STMT, statement), SQL_HANDLE_STMT, statement);
}

int AllocateStatementHandle(SQLHDBC connection, SQLHSTMT* statement)
{
    return AllocateStatement(connection, statement).successOrInfo() ? 1 : 0;
}

void FreeStatementHandle(SQLHDBC, SQLHSTMT statement)
{
    FreeStatement(statement);
}

bool CloseStatementCursor(SQLHSTMT statement)
{
    return SQL_SUCCEEDED(SQLFreeStmt(statement, SQL_CLOSE));
}

bool ResetStatementHandle(SQLHSTMT statement)
{
    // Closing succeeds when no cursor is open too. The first refusal skips the remaining steps,
    // and attributes such as the row limit stay as they are.
    return SQL_SUCCEEDED(SQLFreeStmt(statement, SQL_CLOSE)) && SQL_SUCCEEDED(SQLFreeStmt(statement, SQL_UNBIND)) &&
           SQL_SUCCEEDED(SQLFreeStmt(statement, SQL_RESET_PARAMS));
}

}  // namespace odbc
