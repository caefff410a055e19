// The bound in time of a connection's statements. Most drivers keep a
// query time-out per statement (SQL_ATTR_QUERY_TIMEOUT). Connector/ODBC
// keeps none: it answers the attribute with 01S02 and no time-out, so a
// statement on MariaDB would wait as long as the server lets it (a lock wait
// up to a day). There the server's own limit on the session's statements,
// max_statement_time, bounds them instead; it ends a statement that runs
// past it, a lock wait included, with error 1969.
#pragma once

#include <sql.h>

namespace odbc {

// Sets the statement's query time-out; true when the driver keeps it as
// given (it reads back so).
bool SetQueryTimeout(SQLHSTMT statement, SQLULEN seconds);

// Bounds every statement of the connection's session to `seconds` through
// the server's own limit, where its server has one (found by the name the
// driver gives it, SQL_DBMS_NAME). The setting runs on `statement`, a
// statement of that connection, and leaves it closed again. False where the
// server has no such limit or refused it.
bool BoundSessionStatements(SQLHDBC connection, SQLHSTMT statement, SQLULEN seconds);

}  // namespace odbc
