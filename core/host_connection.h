// The plug-in's connections as the host library hands them out: opened by
// the host's OpenDatabase and closed by its CloseDatabase, their statements
// made and freed by the host too.
#pragma once

#include <string>

#include "core/store_result.h"
#include "host/huxbase.h"
#include "odbc/connection.h"
#include "odbc/statement.h"
#include "odbc/status.h"

inline constexpr odbc::HandleCustody kHostHandles{&SQLAllocStmtWithErrorInfo, &SQLFreeStmtWithErrorInfo,
                                                  &CloseDatabase};

// The host database's statement, reserved with LockHSTMT for the scope and
// given back with UnLockHSTMT however it ends (empty when the host has none).
inline odbc::Statement ReserveHostStatement()
{
    return odbc::Statement::Adopt(LockHSTMT(), &UnLockHSTMT);
}

// Connects through OpenDatabase and hands the handle to the connection
// (which closes what it held first): done, or unreachable with the failed
// connect's diagnostics (LastHostConnectFailure).
StoreResult OpenThroughHost(odbc::Connection& connection, const std::string& dataSource, const std::string& user,
                            const std::string& password);
// After a connect through the host that failed: that failure, with the
// diagnostic records the driver gave (none when it gave none).
odbc::Status LastHostConnectFailure();
