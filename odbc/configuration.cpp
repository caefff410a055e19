/*
 * Finds the data source and driver lists of this process and reads single values out of them
 * through the ODBC installer library. A data source is looked up in the user list and, when that
 * yields no driver, in the system list; the scope found decides which list its other keys are read
 * from. Profile reads hold the global Access lock, and those of data sources also switch the
 * process-wide configuration mode meanwhile.
 */
#include "odbc/configuration.h"

#include <odbcinst.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "odbc/access_lock.h"

// unixODBC's own answers to where its system lists live ($ODBCSYSINI or its
// built-in folder, $ODBCINSTINI or odbcinst.ini).
extern "C" char* odbcinst_system_file_path(char* buffer);
extern "C" char* odbcinst_system_file_name(char* buffer);

namespace odbc {
namespace {

constexpr const char* kSystemFolderVariable = "ODBCSYSINI";
constexpr const char* kUserListVariable = "ODBCINI";
constexpr const char* kSystemListName = "odbc.ini";
constexpr const char* kUserListName = ".odbc.ini";
constexpr const char* kDataSourceList = "ODBC.INI";
constexpr const char* kDriverList = "ODBCINST.INI";
constexpr const char* kDriverKey = "Driver";
constexpr size_t kUsualValueLength = 512;

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder()
{
    // HOME wins over the password database, so a process started with another HOME reads the user
    // list there.
    const std::string home = Variable("HOME");
    if (!home.empty()) return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// The configuration mode is process-wide, and the station data sources are
// registered under the global Access lock with it switched: the reads below
// switch it under the same lock.
class ConfigMode {
public:
    explicit ConfigMode(UWORD mode) { SQLSetConfigMode(mode); }
    // Sets the mode for both lists, not the one found at construction: nested scopes would lose
    // the outer mode.
    ~ConfigMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }
    ConfigMode(const ConfigMode&) = delete;
    ConfigMode& operator=(const ConfigMode&) = delete;
};

// Doubles the buffer until the value surely fits. With 512 bytes a length of 510 is taken as
// whole, while 511 may be a cut value and is read again with 1024. A missing key, a failed read
// and an empty value all give an empty string.
std::string ProfileValue(const std::string& section, const std::string& key, const char* list)
{
    std::vector<char> value(kUsualValueLength);
    for (;;) {
        const int length = SQLGetPrivateProfileString(section.c_str(), key.c_str(), "", value.data(),
                                                      static_cast<int>(value.size()), list);
        if (length <= 0) return {};
        if (static_cast<size_t>(length) + 1 < value.size()) return std::string(value.data(), length);
        value.resize(value.size() * 2);
    }
}

std::string DataSourceKey(const std::string& name, const char* key, UWORD mode)
{
    // Declared before the mode, so that the mode is set back before the lock is released.
    const AccessLock lock;
    const ConfigMode scoped(mode);
    return ProfileValue(name, key, kDataSourceList);
}

std::string DataSourceDriver(const std::string& name, UWORD mode)
{
    return DataSourceKey(name, kDriverKey, mode);
}

}  // namespace

ConfigurationFiles CurrentConfigurationFiles()
{
    ConfigurationFiles files;
    std::string buffer(FILENAME_MAX + 1, '\0');
    const char* folder = odbcinst_system_file_path(buffer.data());
    files.systemFolder = folder ? folder : "";
    // A variable set to an empty text counts as not set.
    files.systemFolderFromEnvironment = !Variable(kSystemFolderVariable).empty();
    files.systemDataSources = files.systemFolder + "/" + kSystemListName;
    std::string nameBuffer(FILENAME_MAX + 1, '\0');
    const char* driverListName = odbcinst_system_file_name(nameBuffer.data());
    files.drivers = files.systemFolder + "/" + (driverListName ? driverListName : "odbcinst.ini");
    files.userDataSources = Variable(kUserListVariable);
    files.userDataSourcesFromEnvironment = !files.userDataSources.empty();
    if (files.userDataSources.empty()) files.userDataSources = HomeFolder() + "/" + kUserListName;
    return files;
}

DataSourceEntry FindDataSource(const std::string& name)
{
    const ConfigurationFiles files = CurrentConfigurationFiles();
    DataSourceEntry entry;
    if (name.empty()) return entry;
    // An entry without a Driver value counts as not defined here, and the system list is asked
    // next.
    if (std::string driver = DataSourceDriver(name, ODBC_USER_DSN); !driver.empty()) {
        entry = {DataSourceScope::user, files.userDataSources, std::move(driver)};
    } else if (std::string driver = DataSourceDriver(name, ODBC_SYSTEM_DSN); !driver.empty()) {
        entry = {DataSourceScope::system, files.systemDataSources, std::move(driver)};
    }
    return entry;
}

std::string DataSourceValue(const std::string& name, const std::string& key)
{
    const DataSourceEntry entry = FindDataSource(name);
    if (entry.scope == DataSourceScope::none) return {};
    // Only the list that defines the entry is read: a key missing from a user entry is not taken
    // from a system entry of the same name.
    return DataSourceKey(name, key.c_str(), entry.scope == DataSourceScope::user ? ODBC_USER_DSN : ODBC_SYSTEM_DSN);
}

std::string DriverLibrary(const std::string& driver)
{
    if (driver.find('/') != std::string::npos) return driver;
    const AccessLock lock;
    return ProfileValue(driver, kDriverKey, kDriverList);
}

}  // namespace odbc
