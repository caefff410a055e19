#include "mapping/mapping_store.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>

#include "core/settings.h"
#include "mapping/jet_dialect.h"
#include "core/sql_text.h"
#include "odbc/connection.h"
#include "odbc/statement.h"

namespace {

constexpr const char* kHostDatabaseConnectionForm = "DRIVER={%s};%s=%s;PWD=%s;";
constexpr const char* kLoadAllForm = "%s %s";
constexpr const char* kLoadAllOrder = "ORDER BY RTUID ASC";
constexpr const char* kFindForm = "%s WHERE RTUID = %d";

// The dialect of the host database as its driver reported it when the table
// was ensured; before that, the dialect of the configured driver.
std::atomic<int> g_detectedDialect{-1};

SqlDialect HostDatabaseDialect()
{
    const int detected = g_detectedDialect.load();
    if (detected >= 0) return static_cast<SqlDialect>(detected);
    return DialectOfDriverName(AccessDriverName());
}

// The host's statement handle, given back (and reset by the host) when the
// statement goes or is released.
odbc::Statement HostStatement()
{
    return odbc::Statement::Adopt(LockHSTMT(), &UnLockHSTMT);
}

// After an error the statement is given back first, then the host drops its
// connection.
void GiveUpHostDatabase(odbc::Statement& statement)
{
    statement.Release();
    CloseDB();
}

// Success with information is not read either.
bool QueryMappings(const std::string& text, CObArray& records)
{
    odbc::Statement statement = HostStatement();
    if (!statement) return false;
    const odbc::Status status = statement.Execute(text);
    if (status.code() == SQL_ERROR) {
        GiveUpHostDatabase(statement);
        return false;
    }
    if (!status.clean()) return false;
    while (statement.Fetch().succeeded()) {
        auto record = std::make_unique<CHUXTOSLID>();
        record->GetData(statement.handle());
        records.push_back(std::move(record));
    }
    return true;
}

std::string SelectText() { return CHUXTOSLID().GetOPStr(kOpSelect); }

bool BindStationCode(SQLHSTMT statement, const std::string& code, SQLLEN& length)
{
    length = static_cast<SQLLEN>(code.size());
    const SQLULEN columnSize = std::max<SQLULEN>(code.size(), 1);
    const SQLRETURN rc = SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, columnSize, 0,
                                          const_cast<char*>(code.c_str()), length, &length);
    return SQL_SUCCEEDED(rc);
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

// A failed copy is not reported: the table is created all the same.
void BackUpHostDatabase()
{
    std::error_code ignored;
    std::filesystem::copy_file(kHostDatabaseFile, kHostDatabaseBackupFile,
                               std::filesystem::copy_options::overwrite_existing, ignored);
}

}  // namespace

bool EnsureMappingTable()
{
    const std::string connectionText = HostDatabaseConnectionText();
    CloseDB();
    // A connection of the plug-in's own to the file, not the host's.
    odbc::Connection connection;
    if (!connection.Open(connectionText, {}, {}).succeeded()) return false;
    const SqlDialect dialect = DialectOfConnection(connection.handle());
    g_detectedDialect = static_cast<int>(dialect);
    if (!connection.Execute(SelectText()).succeeded()) {
        BackUpHostDatabase();
        connection.Execute(InDialect(kCreateMappingTable, dialect));
    }
    return true;
}

bool LoadAllMappings(CObArray& records)
{
    return QueryMappings(FormatSql(kLoadAllForm, SelectText().c_str(), kLoadAllOrder), records);
}

std::unique_ptr<CHUXTOSLID> FindMapping(int rtuId)
{
    CObArray records;
    if (!QueryMappings(FormatSql(kFindForm, SelectText().c_str(), rtuId), records) || records.empty()) return nullptr;
    return std::unique_ptr<CHUXTOSLID>(static_cast<CHUXTOSLID*>(records.front().release()));
}

void ExecuteMapping(int operation, const CHUXTOSLID& record)
{
    odbc::Statement statement = HostStatement();
    if (!statement) return;
    const std::string text = record.GetOPStr(operation);
    if (text.empty()) return;
    SQLLEN length = 0;
    const bool bound = !CHUXTOSLID::BindsStationCode(operation) ||
                       BindStationCode(statement.handle(), record.m_stationCode, length);
    if (!bound || statement.Execute(text).code() == SQL_ERROR) GiveUpHostDatabase(statement);
}

void DeleteAllMappings() { ExecSQLStr(InDialect(kDeleteAllMappings, HostDatabaseDialect())); }
