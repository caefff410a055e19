// Making and giving back ODBC connection and statement handles: the calls
// underneath Connection and Statement, on which the host library also
// builds its interface.
#pragma once

#include <sql.h>

#include <optional>
#include <string>

#include "odbc/status.h"

namespace odbc {

struct ConnectOptions {
    // Login and connection time-out in seconds (negative counts as 0, no
    // time-out); none leaves the driver's default.
    std::optional<int> timeoutSeconds;
};

// Connects to `source` in the shared environment: a data source name, or a
// connection string when it holds '=' (user and password are then added as
// UID and PWD when given). On failure the handle stays null and the status
// carries the connection's diagnostics.
Status Connect(const std::string& source, const std::string& user, const std::string& password,
               const ConnectOptions& options, SQLHDBC* connection);
// A value for a connection string, braced when it holds characters that
// would otherwise end or split it.
std::string ConnectionAttributeValue(const std::string& value);
// Disconnects and frees the connection and leaves the handle null; a null
// handle is accepted.
void CloseConnection(SQLHDBC* connection);

// A new statement handle on the connection; null on failure, the status
// then carrying the connection's diagnostics.
Status AllocateStatement(SQLHDBC connection, SQLHSTMT* statement);
// Frees a statement handle; on failure the status carries its diagnostics.
Status FreeStatement(SQLHSTMT statement);

// Back to the state of a new statement: cursor closed, columns unbound,
// parameters reset. False when the driver refuses any of it.
bool ResetStatementHandle(SQLHSTMT statement);
// The cursor closed only: enough for a handle on which nothing was bound.
bool CloseStatementCursor(SQLHSTMT statement);

// Who makes a connection's statements and gives its handles back: the
// toolkit itself, or whoever handed the connection in (the host library,
// whose functions have these very forms).
struct HandleCustody {
    // Nonzero on success.
    int (*allocateStatement)(SQLHDBC connection, SQLHSTMT* statement);
    void (*freeStatement)(SQLHDBC connection, SQLHSTMT statement);
    // Called at every close, also with a null handle; leaves it null.
    void (*closeConnection)(SQLHDBC* connection);
};

// AllocateStatement and FreeStatement in the forms a custody takes (the
// results go unreported).
int AllocateStatementHandle(SQLHDBC connection, SQLHSTMT* statement);
void FreeStatementHandle(SQLHDBC connection, SQLHSTMT statement);

// The toolkit's own custody.
inline constexpr HandleCustody kOwnHandles{&AllocateStatementHandle, &FreeStatementHandle, &CloseConnection};

}  // namespace odbc
