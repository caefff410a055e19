#include "localcache/local_database_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/file_descriptor.h"
#include "base/private_file.h"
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
// The unfinished file is thrown away after a crash, so its statements need
// not reach the disk one by one, nor their rollback journal a file: the
// file is flushed once, before it is put in place (a sixth of the time of
// a making with a synced journal file per statement).
constexpr const char* kUnsyncedMaking = "SyncPragma=OFF;JournalMode=MEMORY;";

constexpr const char* kGeneralError = "HY000";
constexpr const char* kUncarriablePath = "the path cannot be named in a connection string";

// A failure of the file system, as the connect's failures are told.
StoreResult FileFailure(const char* reason)
{
    return StoreResult::Failed(odbc::Status::Error(kGeneralError, reason));
}

StoreResult ErrnoFailure()
{
    return FileFailure(std::strerror(errno));
}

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

// SQLite takes an empty file for an empty database; made here first, it
// has its rights from the start, and the journals SQLite makes beside it
// take them over.
StoreResult BuildDatabase(const std::string& path)
{
    if (!MakePrivateFile(path)) return ErrnoFailure();
    odbc::Connection connection(kQuietHostHandles);
    const std::string text = LocalFileConnectionString(AccessDriverName(), path) + kUnsyncedMaking;
    const StoreResult connected = OpenThroughHost(connection, text, "", LocalDbPassword());
    if (connected.missed()) return StoreResult::Failed(connected.status());
    // Failing schema statements are not reported: a table that could not
    // be made shows up later as a failing, logged write.
    for (const char* statement : LocalSchemaStatements()) connection.Execute(statement);
    return StoreResult::Done();
}

StoreResult Flush(const std::string& path)
{
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return ErrnoFailure();
    const bool flushed = fsync(file.get()) == 0;
    const bool closed = file.Close();
    return flushed && closed ? StoreResult::Done() : ErrnoFailure();
}

}  // namespace

StoreResult MakeLocalDatabaseFile(const std::string& path)
{
    if (!CarriablePath(path)) return FileFailure(kUncarriablePath);
    const std::string partialPath = path + kPartialSuffix;
    RemoveLeftovers(partialPath);
    StoreResult made = BuildDatabase(partialPath);
    if (made.answered()) made = Flush(partialPath);
    if (made.missed()) {
        RemoveLeftovers(partialPath);
        return made;
    }
    RemoveCompanions(path);
    if (std::rename(partialPath.c_str(), path.c_str()) != 0) {
        made = ErrnoFailure();
        RemoveLeftovers(partialPath);
        return made;
    }
    return made;
}

void KeepLocalDatabasePrivate(const std::string& path)
{
    KeepFilePrivate(path);
    for (const char* suffix : kSqliteCompanionSuffixes) KeepFilePrivate(path + suffix);
}
