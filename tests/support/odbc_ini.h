// The ODBC configuration of a test or benchmark: its own driver list
// (odbcinst.ini) and data source list (odbc.ini) in a folder of its own, the
// process's unixODBC pointed at them, and data sources written into the list.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace huxtest {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The drivers SQLite3 and PostgreSQL Unicode, with their libraries found
// where this system keeps them; `sqliteAttributes` go to the SQLite3 entry.
std::string DriverListText(const Attributes& sqliteAttributes = {});

// Writes the driver list and an empty data source list into the folder and
// points ODBCSYSINI, ODBCINI and ODBCINSTINI at them. unixODBC's driver
// manager keeps the folder it has looked in once, so the variables name a
// link of this process that leads to the folder, pointed anew at every
// call. False (with the reason in `error`) when it failed.
bool UseOdbcIniFolder(const std::string& folder, const std::string& driverList, std::string& error);
// Forgets the folder: RegisterDataSource fails until the next UseOdbcIniFolder.
void LeaveOdbcIniFolder();
// The folder of the lists in use; empty when there is none.
const std::string& OdbcIniFolder();
std::string DataSourceFile();

// Writes a system data source into the data source list (an existing
// section of that name is replaced, others are kept), through the ODBC
// installer, which also drops unixODBC's cache of ini values (kept for 20
// seconds, keyed by section and key only). Within one process, the driver
// manager also remembers for 20 seconds which driver a name had and cannot
// be told to forget: do not give a name another driver in that time (under
// ctest every test runs in a process of its own). A failure fails the test.
bool RegisterDataSource(const std::string& name, const std::string& driver, const Attributes& attributes);
// Deletes a data source through the installer.
bool RemoveDataSource(const std::string& name);
// Sets one key of a data source through the installer; a null value
// removes the key.
bool WriteDataSourceValue(const std::string& name, const char* key, const char* value);
// The keys of a section of the data source list; empty when it is missing.
std::map<std::string, std::string> DataSourceSection(const std::string& name);

}  // namespace huxtest
