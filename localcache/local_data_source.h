// How a station database file is described to ODBC: the attributes of its
// system data source, their registration, and the connection text that
// opens the file directly (to make it).
#pragma once

#include <string>
#include <utility>
#include <vector>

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

using DataSourceAttribute = std::pair<std::string, std::string>;

// In this order: DSN, the file (Database for the SQLite driver, dbq for an
// Access driver), MaxBufferSize=4096, then the SQLite driver's JournalMode,
// SyncPragma and Timeout.
std::vector<DataSourceAttribute> LocalDataSourceAttributes(const std::string& dataSource, const std::string& driver,
                                                           const std::string& filePath);

// The installer's attribute-list form: each "key=value" ended by a zero
// byte, the whole list by one more.
std::string AttributeList(const std::vector<DataSourceAttribute>& attributes);

// Registers (again) the system data source of a station database file with
// the Access driver setting. Best effort: the result is not reported.
void RegisterLocalDataSource(const std::string& dataSource, const std::string& filePath);

// "DRIVER={<driver>};<file attribute>=<path>;": opens, and with SQLite
// creates, the file without a data source.
std::string LocalFileConnectionString(const std::string& driver, const std::string& filePath);
