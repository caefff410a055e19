// Where unixODBC finds the data sources and drivers of this process, and
// what they say: the lists that ODBCSYSINI, ODBCINSTINI and ODBCINI name (or
// the built-in ones), a data source's entry, a driver's library. Only read;
// nothing here writes a list or creates one.
#pragma once

#include <string>

namespace odbc {

struct ConfigurationFiles {
    // ODBCSYSINI when set, otherwise the driver manager's built-in folder.
    std::string systemFolder;
    bool systemFolderFromEnvironment = false;
    // The system data source list in that folder: where the installer adds
    // system data sources.
    std::string systemDataSources;
    // The driver list: odbcinst.ini in that folder (ODBCINSTINI names another
    // file name there).
    std::string drivers;
    // The user data source list: ODBCINI when set, otherwise ~/.odbc.ini.
    std::string userDataSources;
    bool userDataSourcesFromEnvironment = false;
};

ConfigurationFiles CurrentConfigurationFiles();

enum class DataSourceScope { none, user, system };

struct DataSourceEntry {
    DataSourceScope scope = DataSourceScope::none;
    // The list that defines it (the user list first, as the driver manager
    // looks there first).
    std::string file;
    // Its Driver value: a driver name of the driver list, or a library path.
    std::string driver;
};

// The entry of a data source name; scope none when no list defines it.
DataSourceEntry FindDataSource(const std::string& name);
// The value of a key in a data source's entry (the user list first); empty
// when the entry or the key is missing.
std::string DataSourceValue(const std::string& name, const std::string& key);
// A driver's library: the Driver value of its section in the driver list,
// or the value itself when it is a path. Empty when the list has no such
// driver.
std::string DriverLibrary(const std::string& driver);

}  // namespace odbc
