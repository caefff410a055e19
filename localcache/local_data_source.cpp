#include "localcache/local_data_source.h"

#include <odbcinst.h>

#include "core/access_driver.h"
#include "odbc/access_lock.h"

namespace {

constexpr const char* kDsnAttribute = "DSN";
constexpr const char* kSqliteFileAttribute = "Database";
constexpr const char* kAccessFileAttribute = "dbq";
constexpr const char* kSqliteJournalAttribute = "JournalMode";
constexpr const char* kSqliteSyncAttribute = "SyncPragma";
constexpr const char* kSqliteTimeoutAttribute = "Timeout";
// A station connect never makes the file: a file that is missing by then
// is made, complete with its tables, by MakeLocalDatabaseFile only.
constexpr const char* kSqliteNoCreation = "NoCreat=1;";
// Characters that would end a value early.
constexpr const char* kUncarriable = ";\r\n";

const char* FileAttribute(const std::string& driver)
{
    return IsAccessDriver(driver) ? kAccessFileAttribute : kSqliteFileAttribute;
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

// The SQLite driver has no setup routine, so SQLConfigDataSource fails for
// it at once, and its data sources are written here (the installer's own
// writes would rewrite odbc.ini once for every key). Registrations from
// different threads must not interleave, and the setup library behind
// SQLConfigDataSource shares libltdl with the driver manager's connects:
// all of it runs under the global Access lock.
void RegisterLocalDataSource(const std::string& dataSource, const std::string& filePath)
{
    if (!CarriablePath(filePath)) return;
    const std::string driver = AccessDriverName();
    const std::vector<DataSourceAttribute> attributes = LocalDataSourceAttributes(dataSource, driver, filePath);
    const odbc::AccessLock lock;
    RegisteredDataSources& registered = TheRegisteredDataSources();
    const RegisteredDataSources::Entry entry = registered.Compare(dataSource, driver, attributes);
    if (entry == RegisteredDataSources::Entry::same) return;
    if (SQLConfigDataSource(nullptr, ODBC_ADD_SYS_DSN, driver.c_str(), AttributeList(attributes).c_str())) {
        registered.Forget();
        return;
    }
    registered.Write(entry, dataSource, driver, attributes);
}

bool CarriablePath(const std::string& filePath)
{
    return filePath.find_first_of(kUncarriable) == std::string::npos;
}

std::string LocalFileConnectionString(const std::string& driver, const std::string& filePath)
{
    return "DRIVER={" + driver + "};" + FileAttribute(driver) + "=" + filePath + ";";
}

std::string StationConnectionString(const std::string& driver, const std::string& filePath)
{
    std::string text = "DRIVER={" + driver + "};";
    for (const auto& [key, value] : LocalDataSourceAttributes({}, driver, filePath)) {
        if (key != kDsnAttribute) text += key + "=" + value + ";";
    }
    return IsAccessDriver(driver) ? text : text + kSqliteNoCreation;
}
