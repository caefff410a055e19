#include "localcache/local_database_file.h"

#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <cstdio>

#include "core/settings.h"
#include "host/huxbase.h"
#include "localcache/local_data_source.h"
#include "localcache/local_schema.h"

namespace {

// The file is built beside its final name and renamed into place, so that a
// crash while it is being made never leaves a file that counts as existing
// but lacks its tables.
constexpr const char* kPartialSuffix = ".partial";
const char* const kSqliteCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

class Connection {
public:
    explicit Connection(const std::string& connectionText)
    {
        OpenDatabase(connectionText, "", LocalDbPassword(), &m_handle);
    }
    ~Connection() { CloseDatabase(&m_handle); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    explicit operator bool() const { return m_handle != nullptr; }
    SQLHDBC get() const { return m_handle; }

private:
    SQLHDBC m_handle = nullptr;
};

// Failures are not reported: a table that could not be made shows up later
// as a failing, logged write.
void RunQuietly(SQLHDBC connection, const char* text)
{
    SQLHSTMT statement = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) return;
    std::string statementText = text;
    SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(statementText.data()), SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

// Journals and logs left beside a database file that is gone (a crash,
// then the file removed): SQLite would replay them into any new file of
// that name.
void RemoveCompanions(const std::string& path)
{
    for (const char* suffix : kSqliteCompanionSuffixes) std::remove((path + suffix).c_str());
}

void RemoveLeftovers(const std::string& partialPath)
{
    std::remove(partialPath.c_str());
    RemoveCompanions(partialPath);
}

bool BuildDatabase(const std::string& path)
{
    Connection connection(LocalFileConnectionString(AccessDriverName(), path));
    if (!connection) return false;
    for (const char* statement : LocalSchemaStatements()) RunQuietly(connection.get(), statement);
    return true;
}

}  // namespace

bool MakeLocalDatabaseFile(const std::string& path)
{
    const std::string partialPath = path + kPartialSuffix;
    RemoveLeftovers(partialPath);
    if (!BuildDatabase(partialPath) || access(partialPath.c_str(), F_OK) != 0) {
        RemoveLeftovers(partialPath);
        return false;
    }
    RemoveCompanions(path);
    if (std::rename(partialPath.c_str(), path.c_str()) != 0) {
        RemoveLeftovers(partialPath);
        return false;
    }
    return true;
}
