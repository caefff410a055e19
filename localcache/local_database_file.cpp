#include "localcache/local_database_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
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
constexpr const char* kLogSuffix = "-wal";
// The empty database is built without syncing (it is read back at once and
// thrown away); each station file is flushed once, before it is put in place.
constexpr const char* kUnsyncedMaking = "SyncPragma=OFF;JournalMode=MEMORY;";
// The caches hold a few small rows per reading: small pages keep the page
// cache of each of thousands of open connections small. Set before the
// first table, then the file goes over to its write-ahead log for good.
constexpr const char* kSmallPages = "PRAGMA page_size=1024";
constexpr const char* kWriteAheadLog = "PRAGMA journal_mode=WAL";
// A connection's first commit into a fresh write-ahead log writes the log's
// header and flushes it: a flush per new station on the real-time thread.
// The copies come with a log already begun (one committed change, not yet
// checkpointed), flushed with the file before it takes its name, so that a
// station's first commit only appends to it.
constexpr const char* kBeginTheLog = "PRAGMA user_version=1";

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

std::optional<std::vector<char>> ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad() || bytes.empty()) return std::nullopt;
    return bytes;
}

// What every station file is a copy of: the database, and the write-ahead
// log that it comes with (empty when there is none).
struct DatabaseImage {
    std::vector<char> database;
    std::vector<char> log;
};

// SQLite takes an empty file for an empty database. Failing schema
// statements are not reported: a table that could not be made shows up
// later as a failing, logged write. The files are read while the
// connection is open, so that the log is read as it was committed, before
// any checkpoint.
StoreRead<DatabaseImage> BuildImage(const std::string& path)
{
    if (!MakePrivateFile(path)) return {ErrnoFailure()};
    odbc::Connection connection(kQuietHostHandles);
    const std::string text = LocalFileConnectionString(AccessDriverName(), path) + kUnsyncedMaking;
    const StoreResult connected = OpenThroughHost(connection, text, "", LocalDbPassword());
    if (connected.missed()) return {StoreResult::Failed(connected.status())};
    const bool sqlite = !IsAccessDriver(AccessDriverName());
    if (sqlite) connection.Execute(kSmallPages);
    for (const char* statement : LocalSchemaStatements()) connection.Execute(statement);
    if (sqlite) {
        connection.Execute(kWriteAheadLog);
        connection.Execute(kBeginTheLog);
    }
    std::optional<std::vector<char>> database = ReadWhole(path);
    if (!database) return {FileFailure("the empty database could not be read back")};
    DatabaseImage image{std::move(*database), {}};
    if (sqlite) image.log = ReadWhole(path + kLogSuffix).value_or(std::vector<char>());
    return {StoreResult::Done(), std::move(image)};
}

// The bytes of an empty cache database, made at the first need (in the
// folder of the file that needs it) and kept for the process.
class EmptyDatabaseImage {
public:
    StoreRead<const DatabaseImage*> Bytes(const std::string& besidePath)
    {
        LockGuard lock(m_mutex);
        if (m_image) return {StoreResult::Done(), &*m_image};
        const size_t slash = besidePath.rfind('/');
        const std::string imagePath =
            (slash == std::string::npos ? std::string() : besidePath.substr(0, slash + 1)) + kImageName;
        RemoveLeftovers(imagePath);
        StoreRead<DatabaseImage> built = BuildImage(imagePath);
        RemoveLeftovers(imagePath);
        if (built.result.missed()) return {built.result};
        m_image = std::move(built.value);
        return {StoreResult::Done(), &*m_image};
    }

private:
    Mutex m_mutex;
    std::optional<DatabaseImage> m_image GUARDED_BY(m_mutex);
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

enum class Flush { now, later };

StoreResult WriteFile(const std::string& path, const std::vector<char>& bytes, Flush flush)
{
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode));
    if (!file.valid()) return ErrnoFailure();
    if (!WriteAll(file.get(), std::string(bytes.data(), bytes.size()))) return ErrnoFailure();
    if (flush == Flush::now && ::fsync(file.get()) != 0) return ErrnoFailure();
    return file.Close() ? StoreResult::Done() : ErrnoFailure();
}

// The database and its log written whole under the temporary name, and
// flushed unless the caller flushes the file system afterwards, before
// they take their names. Nothing is left of a copy that failed.
StoreResult WriteCopies(const std::string& partialPath, const DatabaseImage& image, Flush flush = Flush::now)
{
    RemoveLeftovers(partialPath);
    StoreResult written = WriteFile(partialPath, image.database, flush);
    if (written.answered() && !image.log.empty()) written = WriteFile(partialPath + kLogSuffix, image.log, flush);
    if (written.missed()) RemoveLeftovers(partialPath);
    return written;
}

// The log first: a log under the station's name without its database is
// removed before the next copy takes the name, while a database without its
// begun log is whole.
StoreResult PutInPlace(const std::string& path, const DatabaseImage& image)
{
    const std::string partialPath = path + kPartialSuffix;
    RemoveCompanions(path);
    const bool placed =
        (image.log.empty() || std::rename((partialPath + kLogSuffix).c_str(), (path + kLogSuffix).c_str()) == 0) &&
        std::rename(partialPath.c_str(), path.c_str()) == 0;
    if (placed) return StoreResult::Done();
    const StoreResult failed = ErrnoFailure();
    RemoveLeftovers(partialPath);
    RemoveCompanions(path);
    return failed;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// One flush of each file system that holds one of the paths' folders.
bool FlushFileSystemsOf(const std::vector<std::string>& paths)
{
    std::set<std::string> folders;
    for (const std::string& path : paths) folders.insert(FolderOf(path));
    std::set<dev_t> flushed;
    for (const std::string& folder : folders) {
        FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (!directory.valid() || ::fstat(directory.get(), &info) != 0) return false;
        if (!flushed.insert(info.st_dev).second) continue;
        if (::syncfs(directory.get()) != 0) return false;
    }
    return true;
}

}  // namespace

StoreResult MakeLocalDatabaseFile(const std::string& path)
{
    if (!CarriablePath(path)) return FileFailure(kUncarriablePath);
    const StoreRead<const DatabaseImage*> image = TheEmptyDatabaseImage().Bytes(path);
    if (image.result.missed()) return image.result;
    const FilesBeingMade::Claim claim(TheFilesBeingMade(), path);
    if (LocalDatabaseFileExists(path)) return StoreResult::Done();
    const StoreResult written = WriteCopies(path + kPartialSuffix, *image.value);
    return written.missed() ? written : PutInPlace(path, *image.value);
}

void MakeLocalDatabaseFiles(const std::vector<std::string>& paths, const std::function<bool()>& givenUp)
{
    const std::set<std::string> distinct(paths.begin(), paths.end());
    if (distinct.empty()) return;
    const StoreRead<const DatabaseImage*> image = TheEmptyDatabaseImage().Bytes(*distinct.begin());
    if (image.result.missed()) return;
    // Claimed in the set's order, so that two batches cannot wait on each other.
    std::vector<std::unique_ptr<FilesBeingMade::Claim>> claims;
    std::vector<std::string> written;
    for (const std::string& path : distinct) {
        if (givenUp && givenUp()) break;
        if (!CarriablePath(path)) continue;
        claims.push_back(std::make_unique<FilesBeingMade::Claim>(TheFilesBeingMade(), path));
        if (LocalDatabaseFileExists(path)) continue;
        if (WriteCopies(path + kPartialSuffix, *image.value, Flush::later).answered()) written.push_back(path);
    }
    const bool flushed = FlushFileSystemsOf(written);
    for (const std::string& path : written) {
        if (flushed)
            PutInPlace(path, *image.value);
        else
            RemoveLeftovers(path + kPartialSuffix);
    }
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
