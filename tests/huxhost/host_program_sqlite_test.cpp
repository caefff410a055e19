// The host's setting of SQLite's page cache: taken before SQLite's first use
// in the process (each test runs in a process of its own), refused after it
// with the line that says so, and SQLite reads and writes under it.
#include <gtest/gtest.h>

#include <optional>
#include <sqlite3.h>
#include <string>

#include "huxhost/sqlite_page_cache.h"

namespace {

int Execute(sqlite3* database, const char* text)
{
    return sqlite3_exec(database, text, nullptr, nullptr, nullptr);
}

TEST(SqlitePageCache, TakenBeforeSqlitesFirstUseAndRefusedAfterIt)
{
    EXPECT_EQ(SizeSqlitePageCache(), std::nullopt);

    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &database), SQLITE_OK);
    EXPECT_EQ(Execute(database, "PRAGMA page_size = 1024"), SQLITE_OK);
    EXPECT_EQ(Execute(database, "CREATE TABLE T (ID INTEGER PRIMARY KEY, V TEXT)"), SQLITE_OK);
    EXPECT_EQ(Execute(database,
                      "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 2000) "
                      "INSERT INTO T SELECT I, printf('%0200d', I) FROM N"),
              SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(database, "SELECT COUNT(*), SUM(LENGTH(V)) FROM T", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 2000);
    EXPECT_EQ(sqlite3_column_int(count, 1), 2000 * 200);
    sqlite3_finalize(count);
    sqlite3_close(database);

    const std::optional<std::string> kept = SizeSqlitePageCache();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->rfind("huxhost: each SQLite connection keeps its first allocation of 20 pages (", 0), 0u) << *kept;
}

}  // namespace
