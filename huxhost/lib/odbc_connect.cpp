#include "huxhost/lib/odbc_connect.h"

#include <sqlext.h>

#include <cstdint>

#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "huxhost/lib/odbc_environment.h"

namespace huxhost {
namespace {

// The driver manager loads and unloads drivers through libltdl, whose state
// it guards with a lock of its own; the setup library behind a data source
// registration (SQLConfigDataSource, always made under the global Access lock)
// uses the same libltdl state without that lock. Connects and disconnects
// therefore hold the global Access lock too.
class LoaderLock {
public:
    LoaderLock() { GlobalLockAccess(); }
    ~LoaderLock() { GlobalUnLockAccess(); }
    LoaderLock(const LoaderLock&) = delete;
    LoaderLock& operator=(const LoaderLock&) = delete;
};

SQLCHAR* Text(const std::string& text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// A connection string value, braced when it holds characters that would
// otherwise end or split it.
std::string AttributeValue(const std::string& value)
{
    if (value.find_first_of(";{}= ") == std::string::npos) return value;
    std::string braced = "{";
    for (char c : value) {
        braced += c;
        if (c == '}') braced += '}';
    }
    return braced + "}";
}

std::string WithCredentials(std::string text, const std::string& user, const std::string& password)
{
    if (!text.empty() && text.back() != ';') text += ';';
    if (!user.empty()) text += "UID=" + AttributeValue(user) + ";";
    if (!password.empty()) text += "PWD=" + AttributeValue(password) + ";";
    return text;
}

void SetTimeouts(SQLHDBC connection, int seconds)
{
    const auto value = reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(seconds < 0 ? 0 : seconds));
    SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, value, 0);
    SQLSetConnectAttr(connection, SQL_ATTR_CONNECTION_TIMEOUT, value, 0);
}

SQLRETURN Connect(SQLHDBC connection, const std::string& source, const std::string& user,
                  const std::string& password)
{
    if (source.find('=') == std::string::npos)
        return SQLConnect(connection, Text(source), SQL_NTS, Text(user), SQL_NTS, Text(password), SQL_NTS);
    const std::string text = WithCredentials(source, user, password);
    SQLSMALLINT outLength = 0;
    return SQLDriverConnect(connection, nullptr, Text(text), SQL_NTS, nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
}

}  // namespace

void ConnectionCloser::operator()(SQLHDBC connection) const noexcept
{
    const LoaderLock lock;
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
}

UniqueConnection ConnectOdbc(const std::string& source, const std::string& user, const std::string& password)
{
    SQLHENV environment = OdbcEnvironment();
    if (!environment) return nullptr;
    SQLHDBC handle = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &handle))) return nullptr;
    SetTimeouts(handle, HostCurrentSettings().loginTimeoutSeconds);
    const LoaderLock lock;
    if (!SQL_SUCCEEDED(Connect(handle, source, user, password))) {
        SQLFreeHandle(SQL_HANDLE_DBC, handle);
        return nullptr;
    }
    return UniqueConnection(handle);
}

}  // namespace huxhost
