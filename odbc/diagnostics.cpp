/*
 * Reads a handle's diagnostic records by number, from 1 up to the first that SQLGetDiagRec does
 * not give. They have to be read before the next ODBC call on the same handle, which replaces
 * them.
 */
#include "odbc/diagnostics.h"

#include <sqlext.h>

#include <algorithm>
#include <optional>

namespace odbc {
namespace {

// The longest message length that SQLGetDiagRec can report (a small int).
constexpr size_t kLongestMessage = 32767;
constexpr size_t kUsualMessage = 512;

std::optional<DiagnosticRecord> ReadRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number)
{
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    DiagnosticRecord record;
    std::vector<SQLCHAR> message(kUsualMessage);
    for (;;) {
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRec(handleType, handle, number, state, &record.nativeError, message.data(),
                                           static_cast<SQLSMALLINT>(message.size()), &length);
        if (!SQL_SUCCEEDED(rc)) return std::nullopt;
        // A message longer than the buffer is read again whole.
        const size_t whole = static_cast<size_t>(length) + 1;
        // A message of 700 characters needs 701 bytes with its zero, so the buffer grows from 512
        // to 701 and the second read is whole. Once the buffer has its largest size the text is
        // taken as it is, which keeps the loop from repeating forever.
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

std::vector<DiagnosticRecord> ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::vector<DiagnosticRecord> records;
    if (!handle) return records;
    // Past 32767 the small int turns negative, which ends the loop.
    for (SQLSMALLINT number = 1; number > 0; ++number) {
        std::optional<DiagnosticRecord> record = ReadRecord(handleType, handle, number);
        if (!record) break;
        records.push_back(std::move(*record));
    }
    return records;
}

std::string DescribeRecord(const DiagnosticRecord& record)
{
    return "SQLSTATE=" + record.state + " NativeError=" + std::to_string(record.nativeError) +
           " Message=" + record.message;
}

}  // namespace odbc
