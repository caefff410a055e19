#include "huxhost/sqlite_page_cache.h"

#include <cstdio>
#include <sqlite3.h>

std::optional<std::string> SizeSqlitePageCache()
{
    // No buffer of the host's, and no first allocation per connection.
    const int configured = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    if (configured == SQLITE_OK) return std::nullopt;
    char line[160];
    std::snprintf(line, sizeof line, kSqlitePageCacheKeptLine, sqlite3_errstr(configured));
    return std::string(line);
}
