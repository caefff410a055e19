#include "odbc/query_timeout.h"

#include <sqlext.h>

#include <cstdint>
#include <string>

#include "odbc/handles.h"

namespace odbc {
namespace {

// A server's limit on the statements of a session, the seconds following
// the form.
struct SessionLimit {
    const char* dbmsName;
    const char* form;
};

constexpr SessionLimit kSessionLimits[] = {
    {"MariaDB", "SET SESSION max_statement_time="},
};

std::string DbmsName(SQLHDBC connection)
{
    SQLCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(connection, SQL_DBMS_NAME, name, sizeof name, &length))) return {};
    return reinterpret_cast<const char*>(name);
}

const SessionLimit* FindSessionLimit(const std::string& dbmsName)
{
    for (const SessionLimit& limit : kSessionLimits) {
        if (dbmsName == limit.dbmsName) return &limit;
    }
    return nullptr;
}

}  // namespace

bool SetQueryTimeout(SQLHSTMT statement, SQLULEN seconds)
{
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT,
                                      reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(seconds)), SQL_IS_UINTEGER)))
        return false;
    SQLULEN kept = 0;
    return SQL_SUCCEEDED(SQLGetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, &kept, 0, nullptr)) && kept == seconds;
}

bool BoundSessionStatements(SQLHDBC connection, SQLHSTMT statement, SQLULEN seconds)
{
    const SessionLimit* limit = FindSessionLimit(DbmsName(connection));
    if (!limit) return false;
    std::string text = limit->form + std::to_string(seconds);
    const SQLRETURN set =
        SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    CloseStatementCursor(statement);
    return SQL_SUCCEEDED(set);
}

}  // namespace odbc
