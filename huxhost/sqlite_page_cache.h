// SQLite's page cache, sized for many small databases. By default each
// connection allocates room for 20 pages at its first read (24 KiB with a
// station cache's 1 KiB pages), which thousands of open station caches of a
// few pages each never fill. The setting is the process's, and SQLite takes
// it only before its first use: the host makes it first thing.
#pragma once

#include <optional>
#include <string>

// Pages are allocated one by one as a connection reads them. Nothing when
// set; otherwise the line that says why not (SQLite was in use already).
std::optional<std::string> SizeSqlitePageCache();

inline constexpr const char* kSqlitePageCacheKeptLine =
    "huxhost: each SQLite connection keeps its first allocation of 20 pages (%s)";
