#include "mapping/mapping_store.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>

#include "core/settings.h"
#include "mapping/direct_connection.h"
#include "mapping/jet_dialect.h"
#include "core/sql_text.h"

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

// The host's statement handle, given back (cursor closed, parameters
// unbound) when the scope ends or on Release.
class HostStatement {
public:
    HostStatement() : m_statement(LockHSTMT()) {}
    ~HostStatement() { Release(); }
    HostStatement(const HostStatement&) = delete;
    HostStatement& operator=(const HostStatement&) = delete;

    SQLHSTMT Get() const { return m_statement; }
    void Release()
    {
        if (m_released) return;
        m_released = true;
        if (m_statement) {
            SQLFreeStmt(m_statement, SQL_CLOSE);
            SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        }
        UnLockHSTMT(m_statement);
    }

private:
    SQLHSTMT m_statement;
    bool m_released = false;
};

SQLRETURN ExecDirect(SQLHSTMT statement, const std::string& text)
{
    return SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS);
}

// An error makes the host drop its connection; success with information is
// not read either.
bool QueryMappings(const std::string& text, CObArray& records)
{
    HostStatement statement;
    if (!statement.Get()) return false;
    const SQLRETURN rc = ExecDirect(statement.Get(), text);
    if (rc == SQL_ERROR) {
        statement.Release();
        CloseDB();
        return false;
    }
    if (rc != SQL_SUCCESS) return false;
    while (SQL_SUCCEEDED(SQLFetch(statement.Get()))) {
        auto record = std::make_unique<CHUXTOSLID>();
        record->GetData(statement.Get());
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
    DirectConnection connection;
    if (!connection.Open(connectionText)) return false;
    const SqlDialect dialect = DialectOfConnection(connection.Handle());
    g_detectedDialect = static_cast<int>(dialect);
    if (!connection.Execute(SelectText())) {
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
    if (!QueryMappings(FindMappingText(rtuId), records) || records.empty()) return nullptr;
    return std::unique_ptr<CHUXTOSLID>(static_cast<CHUXTOSLID*>(records.front().release()));
}

void ExecuteMapping(int operation, const CHUXTOSLID& record)
{
    HostStatement statement;
    if (!statement.Get() || record.GetOPStr(operation).empty()) return;
    if (ExecuteMappingOn(statement.Get(), operation, record) == SQL_ERROR) {
        statement.Release();
        CloseDB();
    }
}

void DeleteAllMappings() { ExecSQLStr(DeleteAllMappingsText()); }

std::string FindMappingText(int rtuId) { return FormatSql(kFindForm, SelectText().c_str(), rtuId); }

std::string DeleteAllMappingsText() { return InDialect(kDeleteAllMappings, HostDatabaseDialect()); }

SQLRETURN ExecuteMappingOn(SQLHSTMT statement, int operation, const CHUXTOSLID& record,
                           const std::function<void(SQLHSTMT)>& onError)
{
    const std::string text = record.GetOPStr(operation);
    if (text.empty()) return SQL_ERROR;
    SQLLEN length = 0;
    const bool bound = !CHUXTOSLID::BindsStationCode(operation) ||
                       BindStationCode(statement, record.m_stationCode, length);
    const SQLRETURN rc = bound ? ExecDirect(statement, text) : SQL_ERROR;
    if (rc == SQL_ERROR && onError) onError(statement);
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
    return rc;
}
