/*
 * Puts a time limit on statements in two ways: through the driver's attribute on one statement, or
 * through a SET text run in the session for servers listed in a small table. Both answer false
 * when the limit did not take.
 */
#include "odbc/query_timeout.h"

#include <sqlext.h>

#include <cstdint>
#include <string>

#include "odbc/connection_info.h"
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
    // A driver may answer SQL_SUCCESS_WITH_INFO and put another value in place, which
    // SQL_SUCCEEDED alone would count as set.
    SQLULEN kept = 0;
    return SQL_SUCCEEDED(SQLGetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, &kept, 0, nullptr)) && kept == seconds;
}

bool BoundSessionStatements(SQLHDBC connection, SQLHSTMT statement, SQLULEN seconds)
{
    const SessionLimit* limit = FindSessionLimit(InfoText(connection, SQL_DBMS_NAME));
    if (!limit) return false;
    // For 30 seconds on MariaDB the text is "SET SESSION max_statement_time=30".
    std::string text = limit->form + std::to_string(seconds);
    const SQLRETURN set =
        SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    // The outcome is already in `set`, so closing the cursor cannot change the answer.
    CloseStatementCursor(statement);
    return SQL_SUCCEEDED(set);
}

}  // namespace odbc
