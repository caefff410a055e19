#include "localcache/cache_failures.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <sys/stat.h>

#include "base/mutex.h"
#include "core/access_driver.h"
#include "core/repeated_failures.h"
#include "core/sql_text.h"
#include "host/huxbase.h"
#include "localcache/save_his_data.h"
#include "odbc/configuration.h"

namespace {

// Result codes of SQLite, which its ODBC driver gives as the native error:
// causes in the file system, which every further statement meets too.
constexpr SQLINTEGER kSqliteFileSystemCodes[] = {
    3,   // SQLITE_PERM
    8,   // SQLITE_READONLY
    10,  // SQLITE_IOERR
    11,  // SQLITE_CORRUPT
    13,  // SQLITE_FULL
    14,  // SQLITE_CANTOPEN
    26,  // SQLITE_NOTADB
};
constexpr const char* kNotAFolder = "not a folder";
constexpr const char* kNoDiagnostics = "the driver gave no diagnostics";
constexpr const char* kDriverNotLoaded = "IM003";
// The driver manager's words when a driver name of a connection string is
// not in the driver list (it then takes the name for a library).
constexpr const char* kCannotOpenLibrary = "Can't open lib";

enum class CacheHint { driver };

bool Says(const odbc::Status& failure, const char* state, const char* phrase = nullptr)
{
    for (const odbc::DiagnosticRecord& record : failure.records()) {
        if (record.state == state || (phrase && record.message.find(phrase) != std::string::npos)) return true;
    }
    return false;
}

// What the ODBC lists lack, when a connect found no driver: the station
// caches' driver. A station connects without its data source, so a data
// source missing from the list costs the cache nothing.
std::optional<CacheHint> HintFor(const odbc::Status& failure)
{
    if (!Says(failure, kDriverNotLoaded, kCannotOpenLibrary)) return std::nullopt;
    if (odbc::DriverLibrary(AccessDriverName()).empty()) return CacheHint::driver;
    return std::nullopt;
}

std::string HintText(CacheHint)
{
    const odbc::ConfigurationFiles files = odbc::CurrentConfigurationFiles();
    return FormatSql(kCacheDriverHint, AccessDriverName().c_str(), files.drivers.c_str());
}

bool FileSystemCause(const odbc::Status& status)
{
    if (IsAccessDriver(AccessDriverName())) return false;
    for (const odbc::DiagnosticRecord& record : status.records()) {
        for (const SQLINTEGER code : kSqliteFileSystemCodes) {
            if (record.nativeError == code) return true;
        }
    }
    return false;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Empty when the folder is one that files can be made in; why not otherwise.
std::string WhyNotWritable(const std::string& folder)
{
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return kNotAFolder;
    if (access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return {};
}

class CacheFailures {
public:
    // The hint concerns the ODBC lists, which matter only once the folder
    // can be written.
    void Failed(const CSaveHisData& station, const std::string& why, std::optional<CacheHint> hint = std::nullopt)
    {
        const std::string path = station.DatabaseFilePath();
        const std::string folder = FolderOf(path);
        LockGuard lock(m_mutex);
        if (const std::string folderWhy = WhyNotWritable(folder); !folderWhy.empty()) {
            if (m_failingFolder.empty()) {
                m_failingFolder = folder;
                WriteErrorInfo(FormatSql(kCacheFolderFailsLog, folder.c_str(), folderWhy.c_str()));
            }
        } else {
            if (m_failingFiles.insert(path).second)
                WriteErrorInfo(FormatSql(kCacheFileFailsLog, path.c_str(), why.c_str(), station.StationCode().c_str()));
            if (hint && m_hinted.insert(*hint).second) WriteErrorInfo(HintText(*hint));
        }
        Publish();
    }

    void Worked(const CSaveHisData& station)
    {
        if (!m_any.load(std::memory_order_acquire)) return;
        const std::string path = station.DatabaseFilePath();
        LockGuard lock(m_mutex);
        if (m_failingFiles.erase(path) > 0) WriteErrorInfo(FormatSql(kCacheFileWorksLog, path.c_str()));
        if (!m_failingFolder.empty() && WhyNotWritable(m_failingFolder).empty()) {
            WriteErrorInfo(FormatSql(kCacheFolderWorksLog, m_failingFolder.c_str()));
            m_failingFolder.clear();
        }
        Publish();
    }

    void Reset()
    {
        LockGuard lock(m_mutex);
        m_failingFolder.clear();
        m_failingFiles.clear();
        m_hinted.clear();
        Publish();
    }

private:
    void Publish() REQUIRES(m_mutex)
    {
        m_any.store(!m_failingFolder.empty() || !m_failingFiles.empty(), std::memory_order_release);
    }

    Mutex m_mutex;
    std::string m_failingFolder GUARDED_BY(m_mutex);
    std::set<std::string> m_failingFiles GUARDED_BY(m_mutex);
    std::set<CacheHint> m_hinted GUARDED_BY(m_mutex);
    // Whether anything fails: the one thing a working write looks at.
    std::atomic<bool> m_any{false};
};

CacheFailures& Failures()
{
    static CacheFailures failures;
    return failures;
}

}  // namespace

void NoteStationCacheUnusable(const CSaveHisData& station, const std::string& what, const odbc::Status& failure)
{
    std::string why = failure.records().empty() ? std::string() : failure.DescribeRecords();
    if (!what.empty()) why = why.empty() ? what : what + ": " + why;
    Failures().Failed(station, why.empty() ? std::string(kNoDiagnostics) : why, HintFor(failure));
}

void NoteFailedStationCacheStatement(const CSaveHisData& station, const odbc::Status& status)
{
    if (FileSystemCause(status)) Failures().Failed(station, status.DescribeRecords());
}

void NoteStationCacheWritten(const CSaveHisData& station)
{
    Failures().Worked(station);
}

void ResetStationCacheFailures()
{
    Failures().Reset();
    CacheRepeatedFailures().Reset();
}
