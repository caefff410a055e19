#include "mapping/mapping_store.h"

#include <sqlext.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "base/private_file.h"
#include "core/host_connection.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "mapping/jet_dialect.h"
#include "odbc/connection.h"
#include "odbc/statement.h"

namespace {

constexpr const char* kHostDatabaseConnectionForm = "DRIVER={%s};%s=%s;PWD=%s;";
constexpr const char* kLoadAllForm = "%s %s";
constexpr const char* kLoadAllOrder = "ORDER BY RTUID ASC";
constexpr const char* kFindForm = "%s WHERE RTUID = %d";
// The one parameter of the update and insert statements.
constexpr SQLUSMALLINT kStationCodeParameter = 1;
// An operation code without a statement.
constexpr const char* kNoStatementState = "HY000";
constexpr const char* kNoStatementMessage = "no statement for this operation";

// The dialect of the host database as its driver reported it when the table
// was ensured; before that, the dialect of the configured driver.
std::atomic<int> g_detectedDialect{-1};

SqlDialect HostDatabaseDialect()
{
    const int detected = g_detectedDialect.load();
    if (detected >= 0) return static_cast<SqlDialect>(detected);
    return DialectOfDriverName(AccessDriverName());
}

// After an error the statement is given back first, then the host drops its
// connection.
void GiveUpHostDatabase(odbc::Statement& statement)
{
    statement.Release();
    CloseDB();
}

// Success with information is not read either.
StoreResult QueryMappings(const std::string& text, CObArray& records)
{
    odbc::Statement statement = ReserveHostStatement();
    if (!statement) return StoreResult::Unreachable();
    odbc::Status status = statement.Execute(text);
    if (status.code() == SQL_ERROR) {
        GiveUpHostDatabase(statement);
        return StoreResult::Failed(std::move(status));
    }
    if (!status.exactlySuccess()) return StoreResult::Failed(std::move(status));
    while (statement.Fetch().successOrInfo()) {
        auto record = std::make_unique<CHUXTOSLID>();
        record->GetData(statement.handle());
        records.push_back(std::move(record));
    }
    return StoreResult::Done(std::move(status));
}

std::string SelectText()
{
    return CHUXTOSLID().GetOPStr(kOpSelect);
}

std::string HostDatabaseConnectionText()
{
    const std::string driver = AccessDriverName();
    // A current directory that cannot be named leaves the file name relative.
    std::error_code unnamed;
    const std::string path = (std::filesystem::current_path(unnamed) / kHostDatabaseFile).string();
    return FormatSql(kHostDatabaseConnectionForm, driver.c_str(), FileAttributeOfDriver(driver), path.c_str(),
                     LocalDbPassword().c_str());
}

// A failed copy is not reported: the table is created all the same. The
// copy holds what the database holds, so it is as private.
void BackUpHostDatabase()
{
    std::error_code ignored;
    std::filesystem::copy_file(kHostDatabaseFile, kHostDatabaseBackupFile,
                               std::filesystem::copy_options::overwrite_existing, ignored);
    KeepFilePrivate(kHostDatabaseBackupFile);
}

}  // namespace

StoreResult EnsureMappingTable()
{
    const std::string connectionText = HostDatabaseConnectionText();
    CloseDB();
    // The password protects nothing with the SQLite driver: only the owner
    // may read the file (made so when it is missing, narrowed when not).
    MakePrivateFile(kHostDatabaseFile);
    // A connection of the plug-in's own to the file, not the host's.
    odbc::Connection connection;
    odbc::Status opened = connection.Open(connectionText, {}, {});
    if (!opened.successOrInfo()) return StoreResult::Unreachable(std::move(opened));
    const SqlDialect dialect = DialectOfConnection(connection.handle());
    g_detectedDialect = static_cast<int>(dialect);
    if (connection.Execute(SelectText()).successOrInfo()) return StoreResult::Done();
    BackUpHostDatabase();
    odbc::Status created = connection.Execute(InDialect(kCreateMappingTable, dialect));
    if (!created.notError()) return StoreResult::Failed(std::move(created));
    return StoreResult::Done(std::move(created));
}

StoreResult LoadAllMappings(CObArray& records)
{
    return QueryMappings(FormatSql(kLoadAllForm, SelectText().c_str(), kLoadAllOrder), records);
}

StoreRead<std::unique_ptr<CHUXTOSLID>> FindMapping(int rtuId)
{
    CObArray records;
    const StoreResult queried = QueryMappings(FindMappingText(rtuId), records);
    if (queried.missed()) return {queried};
    if (records.empty()) return {StoreResult::NoRow()};
    return {queried, std::unique_ptr<CHUXTOSLID>(static_cast<CHUXTOSLID*>(records.front().release()))};
}

StoreResult ExecuteMapping(int operation, const CHUXTOSLID& record)
{
    odbc::Statement statement = ReserveHostStatement();
    if (!statement) return StoreResult::Unreachable();
    odbc::Status status = ExecuteMappingOn(statement, operation, record);
    if (status.code() == SQL_ERROR && !record.GetOPStr(operation).empty()) GiveUpHostDatabase(statement);
    if (!status.notError()) return StoreResult::Failed(std::move(status));
    return StoreResult::Done(std::move(status));
}

void DeleteAllMappings()
{
    ExecSQLStr(DeleteAllMappingsText());
}

std::string FindMappingText(int rtuId)
{
    return FormatSql(kFindForm, SelectText().c_str(), rtuId);
}

std::string DeleteAllMappingsText()
{
    return InDialect(kDeleteAllMappings, HostDatabaseDialect());
}

odbc::Status ExecuteMappingOn(odbc::Statement& statement, int operation, const CHUXTOSLID& record,
                              const std::function<void(const odbc::Statement&)>& onError)
{
    const std::string text = record.GetOPStr(operation);
    if (text.empty()) return odbc::Status::Error(kNoStatementState, kNoStatementMessage);
    odbc::Status status;
    if (CHUXTOSLID::BindsStationCode(operation))
        status = statement.BindText(kStationCodeParameter, record.m_stationCode);
    if (status.notError()) status = statement.Execute(text);
    if (status.code() == SQL_ERROR && onError) onError(statement);
    statement.Reset();
    return status;
}
