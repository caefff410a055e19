#include "localcache/local_database_file.h"

#include <unistd.h>

#include <cstdio>

#include "core/host_connection.h"
#include "core/settings.h"
#include "localcache/local_data_source.h"
#include "localcache/local_schema.h"
#include "odbc/connection.h"

namespace {

// The file is built beside its final name and renamed into place, so that a
// crash while it is being made never leaves a file that counts as existing
// but lacks its tables.
constexpr const char* kPartialSuffix = ".partial";
const char* const kSqliteCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// Connected and closed by the host; its statements are the toolkit's own, so
// that nothing about the making of a file reaches the log.
constexpr odbc::HandleCustody kQuietHostHandles{&odbc::AllocateStatementHandle, &odbc::FreeStatementHandle,
                                                &CloseDatabase};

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

// Failing schema statements are not reported: a table that could not be
// made shows up later as a failing, logged write.
bool BuildDatabase(const std::string& path)
{
    odbc::Connection connection(kQuietHostHandles);
    if (!OpenThroughHost(connection, LocalFileConnectionString(AccessDriverName(), path), "", LocalDbPassword()))
        return false;
    for (const char* statement : LocalSchemaStatements()) connection.Execute(statement);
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
