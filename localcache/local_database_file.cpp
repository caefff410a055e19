#include "localcache/local_database_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <vector>

#include "base/file_descriptor.h"
#include "base/mutex.h"
#include "base/private_file.h"
#include "core/access_driver.h"
#include "core/host_connection.h"
#include "core/settings.h"
#include "localcache/local_data_source.h"
#include "localcache/local_schema.h"
#include "odbc/connection.h"

namespace {

// The file is written beside its final name and renamed into place, so that
// a crash while it is being made never leaves a file that counts as existing
// but lacks its tables.
constexpr const char* kPartialSuffix = ".partial";
// The empty database that every station file is a copy of, made once per
// process in the folder of the files (and removed again at once).
constexpr const char* kImageName = ".empty-cache.MDB";
const char* const kSqliteCompanionSuffixes[] = {"-journal", "-wal", "-shm"};
// The empty database is built without syncing (it is read back at once and
// thrown away); each station file is flushed once, before it is put in place.
constexpr const char* kUnsyncedMaking = "SyncPragma=OFF;JournalMode=MEMORY;";
// The caches hold a few small rows per reading: small pages keep the page
// cache of each of thousands of open connections small. Set before the
// first table, then the file goes over to its write-ahead log for good.
constexpr const char* kSmallPages = "PRAGMA page_size=1024";
constexpr const char* kWriteAheadLog = "PRAGMA journal_mode=WAL";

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

// SQLite takes an empty file for an empty database. Failing schema
// statements are not reported: a table that could not be made shows up
// later as a failing, logged write.
StoreResult BuildDatabase(const std::string& path)
{
    if (!MakePrivateFile(path)) return ErrnoFailure();
    odbc::Connection connection(kQuietHostHandles);
    const std::string text = LocalFileConnectionString(AccessDriverName(), path) + kUnsyncedMaking;
    const StoreResult connected = OpenThroughHost(connection, text, "", LocalDbPassword());
    if (connected.missed()) return StoreResult::Failed(connected.status());
    if (!IsAccessDriver(AccessDriverName())) connection.Execute(kSmallPages);
    for (const char* statement : LocalSchemaStatements()) connection.Execute(statement);
    if (!IsAccessDriver(AccessDriverName())) connection.Execute(kWriteAheadLog);
    return StoreResult::Done();
}

std::optional<std::vector<char>> ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad() || bytes.empty()) return std::nullopt;
    return bytes;
}

// The bytes of an empty cache database, made at the first need (in the
// folder of the file that needs it) and kept for the process.
class EmptyDatabaseImage {
public:
    StoreRead<const std::vector<char>*> Bytes(const std::string& besidePath)
    {
        LockGuard lock(m_mutex);
        if (m_bytes) return {StoreResult::Done(), &*m_bytes};
        const size_t slash = besidePath.rfind('/');
        const std::string imagePath =
            (slash == std::string::npos ? std::string() : besidePath.substr(0, slash + 1)) + kImageName;
        RemoveLeftovers(imagePath);
        const StoreResult built = BuildDatabase(imagePath);
        if (built.answered()) m_bytes = ReadWhole(imagePath);
        RemoveLeftovers(imagePath);
        if (built.missed()) return {built};
        if (!m_bytes) return {FileFailure("the empty database could not be read back")};
        return {StoreResult::Done(), &*m_bytes};
    }

private:
    Mutex m_mutex;
    std::optional<std::vector<char>> m_bytes GUARDED_BY(m_mutex);
};

EmptyDatabaseImage& TheEmptyDatabaseImage()
{
    static EmptyDatabaseImage image;
    return image;
}

// Files are made by several threads at once (the real-time thread's file
// makers, the re-export, the purge): two makers of one path would share its
// partial file and the later rename would put a half-written copy in place,
// so a path is made by one maker at a time, and a maker that waited finds the
// file made.
class FilesBeingMade {
public:
    class Claim {
    public:
        Claim(FilesBeingMade& files, std::string path) : m_files(files), m_path(std::move(path))
        {
            m_files.Enter(m_path);
        }
        ~Claim() { m_files.Leave(m_path); }
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;

    private:
        FilesBeingMade& m_files;
        std::string m_path;
    };

private:
    void Enter(const std::string& path)
    {
        MutexUniqueLock lock(m_mutex);
        while (m_paths.count(path) != 0) m_left.wait(lock.native());
        m_paths.insert(path);
    }

    void Leave(const std::string& path)
    {
        {
            LockGuard lock(m_mutex);
            m_paths.erase(path);
        }
        m_left.notify_all();
    }

    Mutex m_mutex;
    std::condition_variable m_left;
    std::set<std::string> m_paths GUARDED_BY(m_mutex);
};

FilesBeingMade& TheFilesBeingMade()
{
    static FilesBeingMade files;
    return files;
}

// Written whole, then flushed, before it takes its name.
StoreResult WriteCopy(const std::string& partialPath, const std::vector<char>& bytes)
{
    FileDescriptor file(::open(partialPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode));
    if (!file.valid()) return ErrnoFailure();
    if (!WriteAll(file.get(), std::string(bytes.data(), bytes.size())) || ::fsync(file.get()) != 0)
        return ErrnoFailure();
    return file.Close() ? StoreResult::Done() : ErrnoFailure();
}

}  // namespace

StoreResult MakeLocalDatabaseFile(const std::string& path)
{
    if (!CarriablePath(path)) return FileFailure(kUncarriablePath);
    const StoreRead<const std::vector<char>*> image = TheEmptyDatabaseImage().Bytes(path);
    if (image.result.missed()) return image.result;
    const FilesBeingMade::Claim claim(TheFilesBeingMade(), path);
    if (LocalDatabaseFileExists(path)) return StoreResult::Done();
    const std::string partialPath = path + kPartialSuffix;
    RemoveLeftovers(partialPath);
    StoreResult made = WriteCopy(partialPath, *image.value);
    if (made.missed()) {
        RemoveLeftovers(partialPath);
        return made;
    }
    RemoveCompanions(path);
    if (std::rename(partialPath.c_str(), path.c_str()) != 0) {
        made = ErrnoFailure();
        RemoveLeftovers(partialPath);
    }
    return made;
}

bool LocalDatabaseFileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

void KeepLocalDatabasePrivate(const std::string& path)
{
    KeepFilePrivate(path);
    for (const char* suffix : kSqliteCompanionSuffixes) KeepFilePrivate(path + suffix);
}
