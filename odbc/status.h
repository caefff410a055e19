// The outcome of an ODBC call as a value, in the manner of LevelDB's Status:
// the call's return code and, when it failed, the diagnostic records that
// it left (SQLSTATE, native code, message). Nothing in the toolkit logs;
// whoever receives a failure decides what to say about it.
#pragma once

#include <sql.h>

#include <span>
#include <string>
#include <vector>

#include "odbc/diagnostics.h"

namespace odbc {

class Status {
public:
    // SQL_SUCCESS.
    Status() = default;
    // A return code; a failed one with the records it left on the handle.
    static Status Of(SQLRETURN code, SQLSMALLINT handleType, SQLHANDLE handle);
    // A failure that the toolkit finds itself, without a driver: SQL_ERROR
    // with one record of the state and message.
    static Status Error(std::string state, std::string message);
    // A failure whose records were read elsewhere (a call made by the host
    // library): SQL_ERROR with those records.
    static Status Failed(std::vector<DiagnosticRecord> records);

    SQLRETURN code() const { return m_code; }
    // Not an error: any result of zero or above (SQL_SUCCESS,
    // SQL_SUCCESS_WITH_INFO, SQL_NO_DATA, SQL_NEED_DATA...).
    bool notError() const { return m_code >= 0; }
    // SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
    bool successOrInfo() const { return m_code == SQL_SUCCESS || m_code == SQL_SUCCESS_WITH_INFO; }
    // Exactly SQL_SUCCESS.
    bool exactlySuccess() const { return m_code == SQL_SUCCESS; }

    // The records of a failure, the first one's parts alone (empty and 0
    // when there is none).
    const std::vector<DiagnosticRecord>& records() const { return m_records; }
    std::string state() const;
    SQLINTEGER nativeError() const;
    std::string message() const;
    // Some record carries one of the native codes (an engine's own error
    // numbers, where the SQLSTATE is a general one).
    bool HasNativeError(std::span<const SQLINTEGER> codes) const;
    // The return code, then each record as DescribeRecord gives it.
    std::string ToString() const;
    // Each record as DescribeRecord gives it, joined by "; " (empty without
    // records): the diagnostics as a log line carries them.
    std::string DescribeRecords() const;

private:
    SQLRETURN m_code = SQL_SUCCESS;
    std::vector<DiagnosticRecord> m_records;
};

}  // namespace odbc
