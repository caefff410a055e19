#include "localcache/local_data_source.h"

#include <fcntl.h>
#include <odbcinst.h>
#include <unistd.h>

#include <cstdio>

#include "core/access_driver.h"
#include "odbc/access_lock.h"

// unixODBC's own answer to where the system odbc.ini lives ($ODBCSYSINI or
// its built-in folder).
extern "C" char* odbcinst_system_file_path(char* buffer);

namespace {

constexpr const char* kDsnAttribute = "DSN";
constexpr const char* kSqliteFileAttribute = "Database";
constexpr const char* kAccessFileAttribute = "dbq";
constexpr const char* kSqliteJournalAttribute = "JournalMode";
constexpr const char* kSqliteSyncAttribute = "SyncPragma";
constexpr const char* kSqliteTimeoutAttribute = "Timeout";
constexpr const char* kOdbcIni = "ODBC.INI";
constexpr const char* kSystemOdbcIniName = "/odbc.ini";
constexpr const char* kDriverKey = "Driver";
// Room for a usual value; a longer one is read again with more.
constexpr size_t kUsualValueLength = 256;

const char* FileAttribute(const std::string& driver)
{
    return IsAccessDriver(driver) ? kAccessFileAttribute : kSqliteFileAttribute;
}

// The installer's configuration mode is process-wide: system mode lasts
// only as long as the writes need it.
class SystemDsnMode {
public:
    SystemDsnMode() { SQLSetConfigMode(ODBC_SYSTEM_DSN); }
    ~SystemDsnMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }
    SystemDsnMode(const SystemDsnMode&) = delete;
    SystemDsnMode& operator=(const SystemDsnMode&) = delete;
};

// The installer writes only into an existing odbc.ini; a fresh deployment
// may have none, and without it no station could ever be connected.
void EnsureSystemOdbcIni()
{
    std::string folder(FILENAME_MAX + 1, '\0');
    const char* path = odbcinst_system_file_path(folder.data());
    if (path == nullptr) return;
    const std::string file = std::string(path) + kSystemOdbcIniName;
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (descriptor >= 0) close(descriptor);
}

// A key's value in the system odbc.ini, empty when absent.
std::string SystemProfileValue(const std::string& section, const std::string& key)
{
    std::string value(kUsualValueLength, '\0');
    for (;;) {
        const int length = SQLGetPrivateProfileString(section.c_str(), key.c_str(), "", value.data(),
                                                      static_cast<int>(value.size()), kOdbcIni);
        if (length < 0) return {};
        if (static_cast<size_t>(length) + 1 < value.size()) {
            value.resize(static_cast<size_t>(length));
            return value;
        }
        value.assign(value.size() * 2, '\0');
    }
}

// Every connect of a station registers its data source again, and each
// installer write rewrites the whole odbc.ini: an entry that already holds
// the driver and every attribute is left as it is (one that was removed or
// changed is written again).
bool DataSourceHolds(const std::string& dataSource, const std::string& driver,
                     const std::vector<DataSourceAttribute>& attributes)
{
    SystemDsnMode systemMode;
    if (SystemProfileValue(dataSource, kDriverKey) != driver) return false;
    for (const auto& [key, value] : attributes) {
        if (key != kDsnAttribute && SystemProfileValue(dataSource, key) != value) return false;
    }
    return true;
}

// The SQLite driver has no setup routine, so its data sources are written
// with the installer's own profile functions.
void WriteDataSourceToIni(const std::string& dataSource, const std::string& driver,
                          const std::vector<DataSourceAttribute>& attributes)
{
    SystemDsnMode systemMode;
    if (!SQLWriteDSNToIni(dataSource.c_str(), driver.c_str())) {
        EnsureSystemOdbcIni();
        if (!SQLWriteDSNToIni(dataSource.c_str(), driver.c_str())) return;
    }
    for (const auto& [key, value] : attributes) {
        if (key == kDsnAttribute) continue;
        SQLWritePrivateProfileString(dataSource.c_str(), key.c_str(), value.c_str(), kOdbcIni);
    }
}

}  // namespace

std::vector<DataSourceAttribute> LocalDataSourceAttributes(const std::string& dataSource, const std::string& driver,
                                                           const std::string& filePath)
{
    std::vector<DataSourceAttribute> attributes = {
        {kDsnAttribute, dataSource},
        {FileAttribute(driver), filePath},
        {kMaxBufferSizeAttribute, kMaxBufferSizeValue},
    };
    if (!IsAccessDriver(driver)) {
        attributes.emplace_back(kSqliteJournalAttribute, kCacheJournalMode);
        attributes.emplace_back(kSqliteSyncAttribute, kCacheSynchronous);
        attributes.emplace_back(kSqliteTimeoutAttribute, kCacheBusyTimeoutMs);
    }
    return attributes;
}

std::string AttributeList(const std::vector<DataSourceAttribute>& attributes)
{
    std::string list;
    for (const auto& [key, value] : attributes) {
        list += key + "=" + value;
        list += '\0';
    }
    list += '\0';
    return list;
}

void RegisterLocalDataSource(const std::string& dataSource, const std::string& filePath)
{
    const std::string driver = AccessDriverName();
    const std::vector<DataSourceAttribute> attributes = LocalDataSourceAttributes(dataSource, driver, filePath);
    // odbc.ini is rewritten whole: registrations from different threads must
    // not interleave, nor overlap a station's connect reading it.
    const odbc::AccessLock lock;
    if (SQLConfigDataSource(nullptr, ODBC_ADD_SYS_DSN, driver.c_str(), AttributeList(attributes).c_str())) return;
    if (DataSourceHolds(dataSource, driver, attributes)) return;
    WriteDataSourceToIni(dataSource, driver, attributes);
}

std::string LocalFileConnectionString(const std::string& driver, const std::string& filePath)
{
    return "DRIVER={" + driver + "};" + FileAttribute(driver) + "=" + filePath + ";";
}
