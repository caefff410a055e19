// The diagnostic records that a driver leaves on a handle after a call.
#pragma once

#include <sql.h>

#include <string>
#include <vector>

namespace odbc {

struct DiagnosticRecord {
    std::string state;
    SQLINTEGER nativeError = 0;
    std::string message;
};

// Every record of the handle, in the order the driver gives them; each
// message read whole, up to the longest that ODBC can report. Empty for a
// null handle.
std::vector<DiagnosticRecord> ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// "SQLSTATE=<state> NativeError=<native code> Message=<message>"
std::string DescribeRecord(const DiagnosticRecord& record);

}  // namespace odbc
