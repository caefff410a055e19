/*
 * Opens a connection through the host library and turns the error records of a failed attempt into
 * the status that callers get.
 */
#include "core/host_connection.h"

#include <utility>
#include <vector>

StoreResult OpenThroughHost(odbc::Connection& connection, const std::string& dataSource, const std::string& user,
                            const std::string& password)
{
    // The old session ends before the new attempt, so a failed connect leaves no earlier session
    // in use.
    if (connection.connected()) connection.Close();
    SQLHDBC handle = nullptr;
    const bool connected = OpenDatabase(dataSource, user, password, &handle) != 0;
    connection.Adopt(connected ? handle : nullptr);
    return connected ? StoreResult::Done() : StoreResult::Unreachable(LastHostConnectFailure());
}

odbc::Status LastHostConnectFailure()
{
    const std::vector<SQLErrorRecord> errors = GetOpenDatabaseErrorInfo();
    std::vector<odbc::DiagnosticRecord> records;
    for (const SQLErrorRecord& error : errors) records.push_back({error.state, error.nativeError, error.message});
    return odbc::Status::Failed(std::move(records));
}
