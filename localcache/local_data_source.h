// How a station database file is described to ODBC: the attributes of its
// system data source, their registration, and the connection strings that
// open the file without reading any data source.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "localcache/registered_data_sources.h"

// SQLite settings of every station database, chosen by measurement (see
// docs/performance.md): the write-ahead log with normal syncing survives a
// crash of the host at any moment without corrupting the file and costs
// one write per commit instead of several synced ones; the busy timeout
// waits out a reader's checkpoint without stalling the real-time thread
// (every statement holds the global Access lock while it waits).
inline constexpr const char* kCacheJournalMode = "WAL";
inline constexpr const char* kCacheSynchronous = "NORMAL";
inline constexpr const char* kCacheBusyTimeoutMs = "2000";

inline constexpr const char* kMaxBufferSizeAttribute = "MaxBufferSize";
inline constexpr const char* kMaxBufferSizeValue = "4096";

// In this order: DSN, the file (Database for the SQLite driver, dbq for an
// Access driver), MaxBufferSize=4096, then the SQLite driver's JournalMode,
// SyncPragma and Timeout.
std::vector<DataSourceAttribute> LocalDataSourceAttributes(const std::string& dataSource, const std::string& driver,
                                                           const std::string& filePath);

// The installer's attribute-list form: each "key=value" ended by a zero
// byte, the whole list by one more.
std::string AttributeList(const std::vector<DataSourceAttribute>& attributes);

// Registers the system data source of a station database file with the
// Access driver setting, unless odbc.ini already holds it just so (which
// costs a look at the file's state, not a read). Best effort: the result
// is not reported.
void RegisterLocalDataSource(const std::string& dataSource, const std::string& filePath);

// A path that a connection string and odbc.ini can carry: no ';' (which
// ends a connection string's value) and no line end (which ends an ini
// value). The station's file is neither made nor opened at any other path.
bool CarriablePath(const std::string& filePath);

// "DRIVER={<driver>};<file attribute>=<path>;": opens, and with SQLite
// creates, the file without a data source.
std::string LocalFileConnectionString(const std::string& driver, const std::string& filePath);

// The file as the station's data source describes it: the driver and every
// attribute but DSN, so that a connect costs the same whatever odbc.ini
// holds; with the SQLite driver also NoCreat=1, so that a connect never
// makes a file without its tables.
std::string StationConnectionString(const std::string& driver, const std::string& filePath);
