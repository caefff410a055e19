/*
 * Builds Status values from a return code, an error found without the driver, or records already
 * read, and answers from those stored records without going back to the handle.
 */
#include "odbc/status.h"

#include <sqlext.h>

#include <algorithm>
#include <utility>

namespace odbc {

Status Status::Of(SQLRETURN code, SQLSMALLINT handleType, SQLHANDLE handle)
{
    Status status;
    status.m_code = code;
    // The records are read at once because the next ODBC call on the handle may discard them.
    // SQL_ERROR (-1) gets its records here, while SQL_SUCCESS_WITH_INFO (1) and SQL_NO_DATA (100)
    // stay without any.
    if (code < 0) status.m_records = ReadDiagnostics(handleType, handle);
    return status;
}

Status Status::Error(std::string state, std::string message)
{
    Status status;
    status.m_code = SQL_ERROR;
    status.m_records.push_back({std::move(state), 0, std::move(message)});
    return status;
}

Status Status::Failed(std::vector<DiagnosticRecord> records)
{
    Status status;
    status.m_code = SQL_ERROR;
    status.m_records = std::move(records);
    return status;
}

std::string Status::state() const
{
    return m_records.empty() ? std::string() : m_records.front().state;
}

SQLINTEGER Status::nativeError() const
{
    return m_records.empty() ? 0 : m_records.front().nativeError;
}

bool Status::HasNativeError(std::span<const SQLINTEGER> codes) const
{
    // Looks through all the records, where nativeError() sees the first alone.
    return std::any_of(m_records.begin(), m_records.end(), [&](const DiagnosticRecord& record) {
        return std::find(codes.begin(), codes.end(), record.nativeError) != codes.end();
    });
}

std::string Status::message() const
{
    return m_records.empty() ? std::string() : m_records.front().message;
}

std::string Status::ToString() const
{
    std::string text = "return code " + std::to_string(m_code);
    for (const DiagnosticRecord& record : m_records) text += "; " + DescribeRecord(record);
    return text;
}

std::string Status::DescribeRecords() const
{
    std::string text;
    // The separator goes in only once there is text, so records A and B give "A; B".
    for (const DiagnosticRecord& record : m_records) text += (text.empty() ? "" : "; ") + DescribeRecord(record);
    return text;
}

}  // namespace odbc
