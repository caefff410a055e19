// The ODBC diagnostics of a failed call, written to the host log.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "host/huxbase.h"

namespace {

constexpr size_t kLongestMessage = 32767;

struct DiagnosticRecord {
    std::string state;
    SQLINTEGER nativeError = 0;
    std::string message;
};

std::optional<DiagnosticRecord> ReadRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number)
{
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    DiagnosticRecord record;
    std::vector<SQLCHAR> message(512);
    for (;;) {
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRec(handleType, handle, number, state, &record.nativeError, message.data(),
                                           static_cast<SQLSMALLINT>(message.size()), &length);
        if (!SQL_SUCCEEDED(rc)) return std::nullopt;
        // A message longer than the buffer is read again whole, up to the
        // small-int length that ODBC can report.
        const size_t whole = static_cast<size_t>(length) + 1;
        if (whole > message.size() && message.size() < kLongestMessage) {
            message.resize(std::min(whole, kLongestMessage));
            continue;
        }
        record.state = reinterpret_cast<const char*>(state);
        record.message.assign(reinterpret_cast<const char*>(message.data()));
        return record;
    }
}

}  // namespace

// One log line per diagnostic record, in the order the driver gives them:
//   SQLSTATE=<state> NativeError=<native code> Message=<driver message>
void WriteSQLErrorInfo(SQLHDBC connection, SQLHSTMT statement)
{
    const SQLSMALLINT handleType = statement ? SQL_HANDLE_STMT : SQL_HANDLE_DBC;
    const SQLHANDLE handle = statement ? statement : connection;
    if (!handle) return;
    for (SQLSMALLINT number = 1; number > 0; ++number) {
        const auto record = ReadRecord(handleType, handle, number);
        if (!record) return;
        WriteErrorInfo("SQLSTATE=" + record->state + " NativeError=" + std::to_string(record->nativeError) +
                       " Message=" + record->message);
    }
}
