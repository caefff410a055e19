/*
 * Runs the mapping store against a SQLite host database file in the test's work directory, then
 * checks how a driver name selects the SQL dialect. The fixture reaches the file by two routes:
 * the store's own calls on the host's connection, and a separate connection of the test, so that
 * what the store reports can be compared with what the file holds. HUXTOSLID exists only once
 * EnsureMappingTable or a test's own CREATE TABLE has made it. Tests that need a database without
 * that table call OpenHostDatabase first.
 */
#include "mapping/mapping_store.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "core/plugin_state.h"
#include "core/settings.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "mapping/huxtoslid.h"
#include "mapping/jet_dialect.h"
#include "tests/support/files.h"
#include "tests/support/plugin_work_dir.h"
#include "tests/support/sql_connection.h"
#include "tests/support/store_results.h"

namespace {

using huxtest::FileExists;
using huxtest::ReadFile;
using huxtest::WriteFile;
using Mapping = std::pair<int, std::string>;

class MappingStoreTest : public huxtest::PluginWorkDirTest {
protected:
    // The host makes its database file on its first connect.
    static void OpenHostDatabase()
    {
        // Borrowing a statement handle makes the host connect; the handle itself is not needed and
        // goes straight back.
        UnLockHSTMT(LockHSTMT());
        // Closed again, so that the next host call connects anew, with whatever driver setting is
        // in force by then.
        CloseDB();
    }

    // Reads past the store, on a connection of its own, so a mistake that the store makes both in
    // writing and in reading still shows.
    std::vector<huxtest::Row> HostQuery(const std::string& sql)
    {
        return huxtest::QuerySqliteFile(PathIn(kHostDatabaseFile), sql);
    }

    // The SQLite driver makes a missing file here too, which the test of the file modes relies on
    // after removing the database.
    void HostExec(const std::string& sql)
    {
        huxtest::SqlConnection connection(huxtest::SqliteFileConnectionString(PathIn(kHostDatabaseFile)));
        connection.Exec(sql);
    }

    // Many callers ignore the result and check the table afterwards; those that expect a refusal
    // compare its kind.
    static StoreResult Execute(int operation, int rtuId, const std::string& code)
    {
        CHUXTOSLID row;
        row.m_rtuId = rtuId;
        row.m_stationCode = code;
        return ExecuteMapping(operation, row);
    }

    // A failed load is reported with EXPECT, since ASSERT cannot be used in a function that
    // returns a value; the caller then compares whatever was loaded.
    static std::vector<Mapping> AllMappings()
    {
        CObArray records;
        EXPECT_EQ(LoadAllMappings(records).kind(), huxtest::kDone);
        std::vector<Mapping> mappings;
        for (const auto& record : records) {
            // A cast to a reference throws on a record of another class, so a wrong type fails the
            // test instead of being misread.
            const auto& row = dynamic_cast<const CHUXTOSLID&>(*record);
            mappings.emplace_back(row.m_rtuId, row.m_stationCode);
        }
        // The pairs hold copies of the codes and so outlive the records.
        DestroyObA(records);
        return mappings;
    }
};

TEST_F(MappingStoreTest, MissingTableIsCreatedAfterABackupOfTheDatabase)
{
    OpenHostDatabase();
    // The bytes are taken before the table is made, and must not be empty, or an empty backup
    // would pass the comparison below.
    const std::string before = ReadFile(kHostDatabaseFile);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    ASSERT_TRUE(FileExists(kHostDatabaseBackupFile));
    EXPECT_EQ(ReadFile(kHostDatabaseBackupFile), before);
    // The backup equals the old bytes while the database has changed: the copy was made before the
    // CREATE TABLE.
    EXPECT_NE(ReadFile(kHostDatabaseFile), before);
    // SQLite keeps the text of the statement that made a table, so this shows that the SQLite form
    // was run.
    EXPECT_EQ(HostQuery("SELECT sql FROM sqlite_master WHERE name='HUXTOSLID'"),
              (std::vector<huxtest::Row>{{kCreateMappingTableSqlite}}));
    EXPECT_TRUE(AllMappings().empty());
}

TEST_F(MappingStoreTest, ExistingTableWritesNoBackup)
{
    OpenHostDatabase();
    ASSERT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    // Removes the first call's backup, so that one found later could only come from the second
    // call.
    ASSERT_TRUE(std::remove(kHostDatabaseBackupFile) == 0);
    EXPECT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    EXPECT_FALSE(FileExists(kHostDatabaseBackupFile));

    // A backup already present must survive as well; the marker text would be lost if it were
    // written again.
    WriteFile(kHostDatabaseBackupFile, "an older copy");
    EXPECT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    EXPECT_EQ(ReadFile(kHostDatabaseBackupFile), "an older copy");
}

// The SQLite driver makes a missing file on connect: the table is then
// created in a new, empty database, and the backup is of the empty file.
TEST_F(MappingStoreTest, MissingHostDatabaseIsMadeWithTheTable)
{
    ASSERT_FALSE(FileExists(kHostDatabaseFile));
    EXPECT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    EXPECT_EQ(ReadFile(kHostDatabaseBackupFile), "");
    EXPECT_TRUE(AllMappings().empty());
}

TEST_F(MappingStoreTest, DatabaseThatCannotBeOpenedIsNeitherCheckedNorBackedUp)
{
    // Made while the driver can still be loaded, so that a missing backup cannot be put down to a
    // missing database.
    OpenHostDatabase();
    ::setenv(kAccessDriverVariable, "No Such Driver", 1);
    EXPECT_EQ(EnsureMappingTable().kind(), huxtest::kUnreachable);
    ::unsetenv(kAccessDriverVariable);
    EXPECT_FALSE(FileExists(kHostDatabaseBackupFile));
    EXPECT_TRUE(HostQuery("SELECT name FROM sqlite_master WHERE name='HUXTOSLID'").empty());
}

// The local database password protects nothing with the SQLite driver: the
// host database and its backup are private to their owner, made so or
// narrowed from the wider rights of a file made before.
TEST_F(MappingStoreTest, HostDatabaseAndItsBackupArePrivateToTheirOwner)
{
    EXPECT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    EXPECT_EQ(huxtest::FileMode(kHostDatabaseFile), 0600u);
    EXPECT_EQ(huxtest::FileMode(kHostDatabaseBackupFile), 0600u);

    // The second round starts from a new database with wider rights, while the backup of the first
    // round stays in place.
    ASSERT_EQ(std::remove(kHostDatabaseFile), 0);
    HostExec("CREATE TABLE OTHER (X INT)");
    ASSERT_EQ(::chmod(kHostDatabaseFile, 0644), 0);
    ASSERT_EQ(::chmod(kHostDatabaseBackupFile, 0644), 0);
    EXPECT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    EXPECT_EQ(huxtest::FileMode(kHostDatabaseFile), 0600u);
    EXPECT_EQ(huxtest::FileMode(kHostDatabaseBackupFile), 0600u);
    // The first backup was of a database without tables. Finding OTHER alone shows that it was
    // replaced, and before HUXTOSLID was added.
    EXPECT_EQ(huxtest::QuerySqliteFile(PathIn(kHostDatabaseBackupFile), "SELECT name FROM sqlite_master"),
              (std::vector<huxtest::Row>{{"OTHER"}}));
}

// Start-up runs on the host's thread: a current directory that has gone away
// must not raise an exception there.
TEST_F(MappingStoreTest, VanishedCurrentDirectoryRaisesNothing)
{
    const std::string gone = PathIn("gone");
    ASSERT_EQ(::mkdir(gone.c_str(), 0700), 0);
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    // POSIX lets the current directory be removed; asking for its path fails from then on.
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    EXPECT_NO_THROW(EnsureMappingTable());
    // The current directory belongs to the whole process, so it must be a real one again before
    // the test ends.
    ASSERT_EQ(::chdir(WorkDir().c_str()), 0);
}

TEST_F(MappingStoreTest, RowsComeBackInRtuOrderWithTheirCodesUnchanged)
{
    ASSERT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    Execute(kOpInsert, 30, "60'101");
    Execute(kOpInsert, 10, "水文站");
    Execute(kOpInsert, 20, "");
    Execute(kOpInsert, -4, "a'b''c");
    EXPECT_EQ(AllMappings(), (std::vector<Mapping>{{-4, "a'b''c"}, {10, "水文站"}, {20, ""}, {30, "60'101"}}));
    // The quote is stored once: a code doubled on writing and halved on reading would pass the
    // check through the store.
    EXPECT_EQ(HostQuery("SELECT SLID FROM HUXTOSLID WHERE RTUID=30"), (std::vector<huxtest::Row>{{"60'101"}}));
    const auto found = FindMapping(30);
    ASSERT_EQ(found.result.kind(), huxtest::kDone);
    ASSERT_NE(found.value, nullptr);
    EXPECT_EQ(found.value->m_rtuId, 30);
    EXPECT_EQ(found.value->m_stationCode, "60'101");
}

TEST_F(MappingStoreTest, UpdateAndDeleteOneRow)
{
    ASSERT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    Execute(kOpInsert, 1, "A");
    Execute(kOpInsert, 2, "B");
    Execute(kOpUpdate, 1, "O'Neil");
    EXPECT_EQ(AllMappings(), (std::vector<Mapping>{{1, "O'Neil"}, {2, "B"}}));
    Execute(kOpDelete, 1, "");
    EXPECT_EQ(AllMappings(), (std::vector<Mapping>{{2, "B"}}));
}

TEST_F(MappingStoreTest, FindByAnIdWithoutRowGivesNone)
{
    ASSERT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    Execute(kOpInsert, 1, "A");
    const auto none = FindMapping(2);
    // No row is a kind of its own, apart from a failed read, and comes with a null value.
    EXPECT_EQ(none.result.kind(), huxtest::kNoRow);
    EXPECT_EQ(none.value, nullptr);
}

TEST_F(MappingStoreTest, EmptyTableLoadsWithoutRecords)
{
    ASSERT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    CObArray records;
    EXPECT_EQ(LoadAllMappings(records).kind(), huxtest::kDone);
    EXPECT_TRUE(records.empty());
}

// A code of more than 10 characters is refused by the table; the store stays
// usable and nothing is reported.
TEST_F(MappingStoreTest, CodeLongerThanTenCharactersIsNotWritten)
{
    ASSERT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    Execute(kOpInsert, 1, "short");
    const std::string logBefore = HostReadLog();
    // Both refused codes have 11 characters, one over the limit; the 10 of "1234567890" below just
    // fit. Row 1 must keep "short" after its refused update.
    EXPECT_EQ(Execute(kOpInsert, 2, "12345678901").kind(), huxtest::kFailed);
    EXPECT_EQ(Execute(kOpUpdate, 1, "abcdefghijk").kind(), huxtest::kFailed);
    EXPECT_EQ(HostReadLog(), logBefore);
    Execute(kOpInsert, 3, "1234567890");
    EXPECT_EQ(AllMappings(), (std::vector<Mapping>{{1, "short"}, {3, "1234567890"}}));
}

TEST_F(MappingStoreTest, DeleteAllEmptiesTheTable)
{
    ASSERT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    for (int id = 1; id <= 3; ++id) Execute(kOpInsert, id, "S" + std::to_string(id));
    DeleteAllMappings();
    EXPECT_TRUE(AllMappings().empty());
}

TEST_F(MappingStoreTest, TableThatCannotBeReadFailsEveryRead)
{
    // The database opens but has no HUXTOSLID, so the statement fails rather than the connection:
    // kFailed, not kUnreachable.
    OpenHostDatabase();
    CObArray records;
    EXPECT_EQ(LoadAllMappings(records).kind(), huxtest::kFailed);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(FindMapping(1).result.kind(), huxtest::kFailed);
    // The host reopens its connection after the failure.
    ASSERT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    Execute(kOpInsert, 1, "A");
    EXPECT_EQ(AllMappings(), (std::vector<Mapping>{{1, "A"}}));
}

TEST_F(MappingStoreTest, HostWithoutDatabaseLeavesEveryCallUnreachable)
{
    HostSettings settings = HostCurrentSettings();
    settings.hostDatabaseDriver = "No Such Driver";
    HostConfigure(settings);
    CObArray records;
    EXPECT_EQ(LoadAllMappings(records).kind(), huxtest::kUnreachable);
    EXPECT_EQ(FindMapping(1).result.kind(), huxtest::kUnreachable);
    EXPECT_EQ(Execute(kOpInsert, 1, "A").kind(), huxtest::kUnreachable);
    // Gives no result to check here; the call only has to return without a database.
    DeleteAllMappings();
}

// A table made elsewhere may hold longer codes; they are read whole.
TEST_F(MappingStoreTest, LongCodesOfAnOlderTableAreReadWhole)
{
    OpenHostDatabase();
    // Far beyond the 10 characters that the store's own table accepts, hence the table made by
    // hand with a TEXT column.
    const std::string code(700, 'x');
    HostExec("CREATE TABLE HUXTOSLID (RTUID INT NOT NULL PRIMARY KEY, SLID TEXT)");
    HostExec("INSERT INTO HUXTOSLID VALUES (5, '" + code + "')");
    EXPECT_EQ(AllMappings(), (std::vector<Mapping>{{5, code}}));
}

class JetDialectTest : public huxtest::WorkDirTest {};

TEST_F(JetDialectTest, JetDriversGetTheOriginalTexts)
{
    // Full driver names and library file names both occur; the flag says whether the Jet texts are
    // expected.
    const std::pair<const char*, bool> drivers[] = {
        {"Microsoft Access Driver (*.mdb)", true},
        {"ODBCJT32.DLL", true},
        {"ACEODBC.DLL", true},
        {"ACCESS", true},
        {"SQLite3", false},
        {"sqlite3odbc.so", false},
        {"PostgreSQL Unicode", false},
    };
    for (const auto& [name, jet] : drivers) {
        EXPECT_EQ(IsJetDriverName(name), jet) << name;
        // The expected text follows the same flag, so "ACEODBC.DLL" must give the Jet text and
        // "sqlite3odbc.so" the SQLite one.
        EXPECT_EQ(InDialect(kDeleteAllMappings, DialectOfDriverName(name)),
                  jet ? kDeleteAllMappings : kDeleteAllMappingsSqlite)
            << name;
        EXPECT_EQ(InDialect(kCreateMappingTable, DialectOfDriverName(name)),
                  jet ? kCreateMappingTable : kCreateMappingTableSqlite)
            << name;
        EXPECT_STREQ(FileAttributeOfDriver(name), jet ? "DBQ" : "Database") << name;
    }
    // A text that has no SQLite form of its own comes back unchanged.
    EXPECT_EQ(InDialect("SELECT 1", SqlDialect::sqlite), "SELECT 1");
}

}  // namespace
