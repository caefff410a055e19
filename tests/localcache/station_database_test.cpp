// Station databases: naming through the key encoding, making the file with
// its schema, registering the data source at every connect, connecting,
// and what a failure leaves behind.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>

#include "core/plugin_state.h"
#include "core/profile_file.h"
#include "core/station_keys.h"
#include "core/type_registration.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "localcache/local_data_source.h"
#include "localcache/local_schema.h"
#include "localcache/station_databases.h"
#include "localcache/station_files.h"
#include "localcache/station_key_encoding.h"
#include "mapping/station_code_map.h"
#include "odbc/access_lock.h"
#include "realtime/dispatcher.h"
#include "tests/localcache/local_cache_fixture.h"
#include "tests/support/file_watch.h"
#include "tests/support/files.h"
#include "tests/support/odbc_ini.h"
#include "tests/support/store_results.h"
#include "tests/support/thread_state.h"
#include "tests/support/waiting.h"

namespace localcachetest {
namespace {

namespace fs = std::filesystem;

using huxtest::DataSourceSection;
using huxtest::RemoveDataSource;

const std::vector<std::string> kTables = {"ST_PPTN_R", "ST_RIVER_R", "ST_RSVR_R", "ST_PUMP_R", "ST_WAS_R", "ST_V_R"};
const std::vector<std::string> kIndexes = {"IDXTM_PPTN_R", "IDXTM_RIVER_R", "IDXTM_RSVR_R",
                                           "IDXTM_PUMP_R", "IDXTM_WAS_R",   "IDXTM_V_R"};

using StationDatabaseTest = LocalCacheTest;

struct KeyCase {
    const char* key;
    const char* stem;        // file stem
    const char* dataSource;  // the stem, and a mark of lower-case letters
};

const KeyCase kKeyCases[] = {
    {"1204", "SL_1204", "SL_1204"},
    {"60101500", "SL_60101500", "SL_60101500"},
    {"AB_x-1", "SL_AB_x-1", "SL_AB_x-1~4"},
    {"", "SL_", "SL_"},
    {"a/b", "SL_a%2Fb", "SL_a%2Fb~3"},
    {"..", "SL_%2E%2E", "SL_%2E%2E"},
    {"x'y", "SL_x%27y", "SL_x%27y~3"},
    {"50%", "SL_50%25", "SL_50%25"},
    {"a b;c]", "SL_a%20b%3Bc%5D", "SL_a%20b%3Bc%5D~7"},
    {"\xE6\xB0\xB4", "SL_%E6%B0%B4", "SL_%E6%B0%B4"},
    // The longest name the driver manager takes (32) is kept as it is.
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012", "SL_ABCDEFGHIJKLMNOPQRSTUVWXYZ012", "SL_ABCDEFGHIJKLMNOPQRSTUVWXYZ012"},
    {"%%%%%%%%%_", "SL_%25%25%25%25%25%25%25%25%25_", "SL_%25%25%25%25%25%25%25%25%25_"},
};

TEST_F(StationDatabaseTest, KeysNameFilesInsideSlDataAndDataSourcesThatConnect)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(std::string("key '") + c.key + "'");
        EXPECT_EQ(StationDatabaseName(c.key), c.stem);
        EXPECT_EQ(StationDataSourceName(c.key), c.dataSource);
        auto station = Station(c.key);
        EXPECT_EQ(station->DataSourceName(), c.dataSource);
        EXPECT_EQ(station->DatabaseFilePath(), WorkingDirectory() + "/SLData/" + c.stem + ".MDB");

        station->SaveSamples(MakeBatch(1204, {MakeSample(sensor, BaseTime(), 1.5f)})->batch());

        const fs::path file = fs::canonical(station->DatabaseFilePath());
        EXPECT_EQ(file.parent_path(), fs::canonical(PathIn("SLData")));
        EXPECT_EQ(StationRows(*station, "SELECT TM, DRP FROM ST_PPTN_R"),
                  (std::vector<huxtest::Row>{{"2010-06-15 08:00:00", "1.5"}}));
        EXPECT_EQ(DataSourceSection(c.dataSource).at("Database"), station->DatabaseFilePath());
        huxtest::SqlConnection viaDataSource(std::string("DSN=") + c.dataSource + ";");
        EXPECT_EQ(viaDataSource.Query("SELECT DRP FROM ST_PPTN_R"), (std::vector<huxtest::Row>{{"1.5"}}));
    }
    EXPECT_EQ(HostLogLinesWith("Error"), std::vector<std::string>{});
    // Only the station files (and their SQLite companions) are in SLData.
    for (const auto& entry : fs::directory_iterator(PathIn("SLData")))
        EXPECT_EQ(entry.path().filename().string().rfind("SL_", 0), 0u) << entry.path();
}

// unixODBC finds a data source without regard to case: keys that differ only
// in case get names that differ without regard to case too, each pointing
// at its own file, whose name stays the one the key always gave.
TEST_F(StationDatabaseTest, KeysThatDifferOnlyInCaseGetDataSourcesOfTheirOwn)
{
    struct CaseKey {
        const char* key;
        const char* dataSource;
        float value;
        const char* cached;
    };
    const CaseKey kKeys[] = {{"ABC", "SL_ABC", 1.0f, "1.0"},
                             {"abc", "SL_abc~7", 2.0f, "2.0"},
                             {"AbC", "SL_AbC~2", 3.0f, "3.0"},
                             {"aBc", "SL_aBc~5", 4.0f, "4.0"}};
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    std::vector<std::unique_ptr<CSaveHisData>> stations;
    std::set<std::string> folded;
    for (const CaseKey& c : kKeys) {
        stations.push_back(Station(c.key));
        EXPECT_EQ(stations.back()->DataSourceName(), c.dataSource);
        EXPECT_EQ(stations.back()->DatabaseFilePath(), SlDataPath(std::string("SL_") + c.key + ".MDB"));
        folded.insert(FoldedProfileName(c.dataSource));
        stations.back()->SaveSamples(MakeBatch(1204, {MakeSample(sensor, BaseTime(), c.value)})->batch());
    }
    EXPECT_EQ(folded.size(), std::size(kKeys));
    for (const CaseKey& c : kKeys) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(DataSourceSection(c.dataSource).at("Database"), SlDataPath(std::string("SL_") + c.key + ".MDB"));
        huxtest::SqlConnection viaDataSource(std::string("DSN=") + c.dataSource + ";");
        EXPECT_EQ(viaDataSource.Query("SELECT DRP FROM ST_PPTN_R"), (std::vector<huxtest::Row>{{c.cached}}));
    }
}

// A deployment from before: the file SL_abc.MDB of the key "abc", and the
// one data source SL_abc that "abc" and "ABC" both rewrote, last for
// "abc". The file keeps its name and its rows; each key gets its own data
// source at its first connect.
TEST_F(StationDatabaseTest, ExistingFilesOfKeysThatDifferInCaseKeepTheirNamesAndGetTheirOwnDataSources)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    {
        auto old = Station("abc");
        old->SaveSamples(MakeBatch(1204, {MakeSample(sensor, BaseTime(), 7.5f)})->batch());
    }
    ASSERT_TRUE(huxtest::RegisterDataSource("SL_abc", "SQLite3", {{"Database", SlDataPath("SL_abc.MDB")}}));

    auto lower = Station("abc");
    auto upper = Station("ABC");
    lower->SaveSamples(MakeBatch(1204, {MakeSample(sensor, MinutesAfterBase(5), 8.5f)})->batch());
    upper->SaveSamples(MakeBatch(1204, {MakeSample(sensor, MinutesAfterBase(5), 1.5f)})->batch());

    EXPECT_EQ(StationRows(*lower, "SELECT DRP FROM ST_PPTN_R ORDER BY TM"),
              (std::vector<huxtest::Row>{{"7.5"}, {"8.5"}}));
    EXPECT_EQ(DataSourceSection("SL_abc~7").at("Database"), SlDataPath("SL_abc.MDB"));
    EXPECT_EQ(DataSourceSection("SL_ABC").at("Database"), SlDataPath("SL_ABC.MDB"));
    EXPECT_TRUE(DataSourceSection("SL_abc").empty()) << "the shared entry was the upper-case key's all along";
}

// After a station's first connect has registered its data source, neither
// the plug-in nor the driver manager opens odbc.ini again for its connects
// and statements: their cost does not grow with the sections it holds.
TEST_F(StationDatabaseTest, ConnectsAfterTheFirstOpenNothingOfOdbcIni)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    auto station = Station("1204");
    ASSERT_EQ(station->OpenLocalDB().kind(), huxtest::kDone);
    const huxtest::FileWatch watch(PathIn("odbc.ini"));
    ASSERT_TRUE(watch.ok());
    for (int i = 0; i < 5; ++i) {
        station->CloseLocalDB();
        station->SaveSamples(MakeBatch(1204, {MakeSample(sensor, MinutesAfterBase(5 * i), 1.0f)})->batch());
        ASSERT_TRUE(station->Connected());
    }
    EXPECT_EQ(watch.Events(), 0u);
}

// With the SQLite driver the local database password protects nothing, so
// only the owner may enter SLData and read or write a station's files: made
// so, and narrowed when they were made before with wider rights.
TEST_F(StationDatabaseTest, FolderAndFilesArePrivateToTheirOwner)
{
    fs::remove_all(PathIn("SLData"));
    RecordWorkingDirectory();
    EXPECT_EQ(huxtest::FileMode(PathIn("SLData")), 0700);

    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    auto made = Station("1204");
    made->SaveSamples(MakeBatch(1204, {MakeSample(sensor, BaseTime(), 1.0f)})->batch());
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(huxtest::FileMode(made->DatabaseFilePath() + suffix), 0600) << suffix;

    auto before = Station("1205");
    {
        huxtest::SqlConnection own(huxtest::SqliteFileConnectionString(before->DatabaseFilePath()) +
                                   "JournalMode=WAL;");
        own.Exec("CREATE TABLE ST_PPTN_R (TM DATETIME NOT NULL PRIMARY KEY, DRP FLOAT)");
        own.Exec("INSERT INTO ST_PPTN_R VALUES ('2010-06-15 07:55:00', 0.5)");
        for (const char* suffix : {"", "-wal", "-shm"})
            ASSERT_EQ(chmod((before->DatabaseFilePath() + suffix).c_str(), 0644), 0) << suffix;
        ASSERT_EQ(before->OpenLocalDB().kind(), huxtest::kDone);
    }
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(huxtest::FileMode(before->DatabaseFilePath() + suffix), 0600) << suffix;
    EXPECT_EQ(StationRows(*before, "SELECT DRP FROM ST_PPTN_R"), (std::vector<huxtest::Row>{{"0.5"}}));
}

// A working directory whose path a connection string cannot carry (a ';'
// would end the file's value and leave the rest to be read as further
// attributes) gets no station file and no connect, rather than one at a
// path cut short.
TEST_F(StationDatabaseTest, APathThatAConnectionStringCannotCarryIsNeitherMadeNorOpened)
{
    const std::string odd = PathIn("a;Database=b");
    ASSERT_TRUE(fs::create_directory(odd));
    ASSERT_EQ(chdir(odd.c_str()), 0);
    RecordWorkingDirectory();
    auto station = Station("1204");
    EXPECT_EQ(station->CreateLocalDB().kind(), huxtest::kFailed);
    EXPECT_EQ(station->OpenLocalDB().kind(), huxtest::kUnreachable);
    EXPECT_FALSE(station->LocalDBExists());
    EXPECT_FALSE(huxtest::FileExists(PathIn("a")));
    EXPECT_FALSE(huxtest::FileExists(PathIn("b")));
    EXPECT_FALSE(huxtest::FileExists(odd + "/b"));
    EXPECT_TRUE(DataSourceSection("SL_1204").empty());
    ASSERT_EQ(chdir(WorkDir().c_str()), 0);
    RecordWorkingDirectory();
}

// The driver manager refuses a data source name longer than
// SQL_MAX_DSN_LENGTH (32): a key whose encoding would pass it (a code of
// Chinese characters, above all) still gets a station that caches, and
// keys that share a long beginning still get files of their own.
TEST_F(StationDatabaseTest, LongKeysGetDataSourceNamesTheDriverManagerAccepts)
{
    const std::string kLongKeys[] = {
        "\xE6\xB0\xB4\xE6\x96\x87\xE7\xAB\x99\xE4\xB8\x80",  // four CJK characters
        "\xE6\xB0\xB4\xE6\x96\x87\xE7\xAB\x99\xE4\xB8\x8C",  // the same three, another fourth
        std::string(30, 'A'),
        std::string(30, 'A') + "B",
    };
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    std::set<std::string> names;
    for (const std::string& key : kLongKeys) {
        SCOPED_TRACE("key '" + key + "'");
        auto station = Station(key);
        const std::string name = station->DataSourceName();
        EXPECT_LE(name.size(), static_cast<size_t>(SQL_MAX_DSN_LENGTH)) << name;
        EXPECT_EQ(name.rfind("SL_", 0), 0u) << name;
        EXPECT_EQ(station->DatabaseFilePath(), WorkingDirectory() + "/SLData/" + name + ".MDB");
        EXPECT_EQ(StationDatabaseName(key), name) << "the same key, the same name";
        names.insert(name);

        station->SaveSamples(MakeBatch(1204, {MakeSample(sensor, BaseTime(), 1.5f)})->batch());

        EXPECT_EQ(StationRows(*station, "SELECT TM, DRP FROM ST_PPTN_R"),
                  (std::vector<huxtest::Row>{{"2010-06-15 08:00:00", "1.5"}}));
    }
    EXPECT_EQ(names.size(), std::size(kLongKeys));
    EXPECT_EQ(HostLogLinesWith("Error"), std::vector<std::string>{});
}

TEST_F(StationDatabaseTest, FirstUseMakesTheFileWithSixTablesAndIndexesAndRegistersItsDataSource)
{
    auto station = Station("1204");
    ASSERT_FALSE(station->LocalDBExists());

    ASSERT_EQ(station->OpenLocalDB().kind(), huxtest::kDone);

    EXPECT_TRUE(station->LocalDBExists());
    EXPECT_EQ(SchemaNames(station->DatabaseFilePath(), "table"), kTables);
    EXPECT_EQ(SchemaNames(station->DatabaseFilePath(), "index"), kIndexes);
    EXPECT_EQ(FileRows(station->DatabaseFilePath(), "SELECT sql FROM sqlite_master WHERE name = 'ST_RSVR_R'"),
              (std::vector<huxtest::Row>{{kCreateRsvrTable}}));
    const std::map<std::string, std::string> expected = {
        {"Driver", "SQLite3"},     {"Database", station->DatabaseFilePath()},
        {"MaxBufferSize", "4096"}, {"JournalMode", "WAL"},
        {"SyncPragma", "NORMAL"},  {"Timeout", "2000"},
    };
    EXPECT_EQ(DataSourceSection("SL_1204"), expected);
    EXPECT_FALSE(huxtest::FileExists(station->DatabaseFilePath() + ".partial"));
    // Small pages, so that the page cache of each open connection is small;
    // the file is in its write-ahead log mode from the start.
    EXPECT_EQ(FileRows(station->DatabaseFilePath(), "PRAGMA page_size"), (std::vector<huxtest::Row>{{"1024"}}));
    EXPECT_EQ(FileRows(station->DatabaseFilePath(), "PRAGMA journal_mode"), (std::vector<huxtest::Row>{{"wal"}}));
    EXPECT_EQ(huxtest::FileMode(station->DatabaseFilePath()), 0600u);
    EXPECT_FALSE(huxtest::FileExists(PathIn("SLData/.empty-cache.MDB"))) << "the empty database is not left behind";
}

// The files of a new network's stations are made side by side: each whole,
// with its data source; a station whose file exists keeps its rows.
TEST_F(StationDatabaseTest, FilesMadeSideBySideAreWholeAndAnExistingFileKeepsItsRows)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataWaterLevel);
    std::vector<std::shared_ptr<CSaveHisData>> stations;
    stations.push_back(Station("1204"));
    ASSERT_EQ(stations.back()->SaveSamples(MakeBatch(1204, {MakeSample(sensor, BaseTime(), 1.5f)})->batch()).kind(),
              huxtest::kDone);
    stations.back()->CloseLocalDB();
    for (int i = 0; i < 3 * static_cast<int>(kStationFileMakers); ++i)
        stations.push_back(Station("N" + std::to_string(i)));

    CreateMissingLocalDBs(stations);

    EXPECT_EQ(StationRows(*stations.front(), "SELECT Z FROM ST_RIVER_R"), (std::vector<huxtest::Row>{{"1.5"}}));
    for (const std::shared_ptr<CSaveHisData>& station : stations) {
        SCOPED_TRACE(station->StationCode());
        EXPECT_EQ(SchemaNames(station->DatabaseFilePath(), "table"), kTables);
        EXPECT_EQ(DataSourceSection(station->DataSourceName()).at("Database"), station->DatabaseFilePath());
        EXPECT_FALSE(huxtest::FileExists(station->DatabaseFilePath() + ".partial"));
    }
}

// A file that cannot be made among a network's new stations costs only its
// own station: the others are made whole, and it is reported as a file that
// could not be made.
TEST_F(StationDatabaseTest, AFileThatCannotBeMadeAmongNewStationsLeavesTheOthersMade)
{
    std::vector<std::shared_ptr<CSaveHisData>> stations;
    for (const char* key : {"A1", "B2", "C3"}) stations.push_back(Station(key));
    // A folder with a file in it where the copy of B2 would be written.
    const std::string blocked = stations[1]->DatabaseFilePath() + ".partial";
    ASSERT_TRUE(fs::create_directories(blocked));
    huxtest::WriteFile(blocked + "/kept", "");

    CreateMissingLocalDBs(stations);

    for (const size_t made : {0u, 2u}) {
        SCOPED_TRACE(stations[made]->StationCode());
        EXPECT_EQ(SchemaNames(stations[made]->DatabaseFilePath(), "table"), kTables);
        EXPECT_FALSE(huxtest::FileExists(stations[made]->DatabaseFilePath() + ".partial"));
    }
    EXPECT_FALSE(stations[1]->LocalDBExists());
    EXPECT_TRUE(huxtest::FileExists(blocked + "/kept"));
    EXPECT_EQ(HostLogLinesWith("SL_B2").size(), 1u);
}

// Threads that make the same station's file at once (the real-time thread's
// makers beside the re-export) each find it made, and it is whole.
TEST_F(StationDatabaseTest, ThreadsMakingOneFileAtOnceEachFindItWhole)
{
    constexpr int kStations = 12;
    constexpr int kThreads = 6;
    std::vector<std::vector<std::shared_ptr<CSaveHisData>>> objects(kThreads);
    for (auto& ofThread : objects) {
        for (int i = 0; i < kStations; ++i) ofThread.push_back(Station("S" + std::to_string(i)));
    }
    std::atomic<int> missed{0};
    {
        std::vector<std::jthread> threads;
        for (auto& ofThread : objects) {
            threads.emplace_back([&ofThread, &missed] {
                for (const auto& station : ofThread) {
                    if (station->CreateLocalDB().missed()) ++missed;
                }
            });
        }
    }
    EXPECT_EQ(missed.load(), 0);
    for (const auto& station : objects.front()) {
        SCOPED_TRACE(station->StationCode());
        EXPECT_EQ(FileRows(station->DatabaseFilePath(), "PRAGMA integrity_check"), (std::vector<huxtest::Row>{{"ok"}}));
        EXPECT_EQ(SchemaNames(station->DatabaseFilePath(), "table"), kTables);
        EXPECT_FALSE(huxtest::FileExists(station->DatabaseFilePath() + ".partial"));
    }
}

// The installer's attribute list, byte for byte: with an Access driver only
// the three attributes (the file as dbq), with the SQLite driver the file
// as Database and then its own settings.
TEST(LocalDataSourceAttributesTest, ListsTheAttributesInOrderEachEndedByAZeroByte)
{
    using namespace std::string_literals;
    struct Case {
        const char* driver;
        std::string list;
    };
    const Case kCases[] = {
        {"Microsoft Access Driver (*.mdb)", "DSN=SL_1204\0dbq=/w/SLData/SL_1204.MDB\0MaxBufferSize=4096\0\0"s},
        {"SQLite3",
         "DSN=SL_1204\0Database=/w/SLData/SL_1204.MDB\0MaxBufferSize=4096\0JournalMode=WAL\0SyncPragma=NORMAL\0"
         "Timeout=2000\0\0"s},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.driver);
        EXPECT_EQ(AttributeList(LocalDataSourceAttributes("SL_1204", c.driver, "/w/SLData/SL_1204.MDB")), c.list);
    }
}

// The data source's SQLite settings reach the station's own connection.
TEST_F(StationDatabaseTest, StationConnectionRunsInWalModeWithNormalSync)
{
    auto station = Station("1204");
    auto pragma = [&](const char* text) {
        const odbc::AccessLock lock;
        odbc::Statement statement = station->GetStatement();
        if (!statement || !statement.Execute(text).successOrInfo() || !statement.Fetch().successOrInfo())
            return std::string();
        return statement.ColumnText(1).value_or(std::string());
    };
    EXPECT_EQ(pragma("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma("PRAGMA synchronous"), "1");
}

// Another connection's short write lock is waited out, not failed on: the
// lock goes once the station's write has met it and sleeps in its busy wait.
TEST_F(StationDatabaseTest, StationWriteWaitsForAnotherWritersLock)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    auto station = Station("1204");
    ASSERT_EQ(station->OpenLocalDB().kind(), huxtest::kDone);
    huxtest::SqlConnection other(huxtest::SqliteFileConnectionString(station->DatabaseFilePath()));
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));
    const int writer = huxtest::CurrentThreadId();
    std::atomic<bool> written{false};
    std::thread release([&] {
        EXPECT_TRUE(
            huxtest::WaitUntil([&] { return written || huxtest::ThreadIsAsleep(writer); }, huxtest::kWaitBound,
                               [&] { return std::string("the writer is in state ") + huxtest::ThreadState(writer); }));
        EXPECT_FALSE(written) << "the write ended while the other writer held its lock";
        other.Exec("COMMIT");
    });
    station->SaveSamples(MakeBatch(1204, {MakeSample(sensor, BaseTime(), 1.0f)})->batch());
    written = true;
    release.join();
    EXPECT_EQ(StationRows(*station, "SELECT DRP FROM ST_PPTN_R"), (std::vector<huxtest::Row>{{"1.0"}}));
    EXPECT_TRUE(HostLogLinesWith("Error").empty());
}

TEST_F(StationDatabaseTest, ExistingFileGetsNoSchemaWorkButItsDataSourceRegisteredAgain)
{
    auto station = Station("1204");
    {
        huxtest::SqlConnection own(huxtest::SqliteFileConnectionString(station->DatabaseFilePath()));
        own.Exec("CREATE TABLE ST_PPTN_R (TM DATETIME NOT NULL PRIMARY KEY, DRP FLOAT)");
    }
    ASSERT_EQ(station->CreateLocalDB().kind(), huxtest::kDone);
    EXPECT_EQ(SchemaNames(station->DatabaseFilePath(), "table"), std::vector<std::string>{"ST_PPTN_R"});
    ASSERT_EQ(DataSourceSection("SL_1204").count("Database"), 1u);

    ASSERT_TRUE(RemoveDataSource("SL_1204"));
    ASSERT_TRUE(DataSourceSection("SL_1204").empty());
    ASSERT_EQ(station->OpenLocalDB().kind(), huxtest::kDone);
    EXPECT_EQ(DataSourceSection("SL_1204").at("Database"), station->DatabaseFilePath());
    EXPECT_EQ(SchemaNames(station->DatabaseFilePath(), "table"), std::vector<std::string>{"ST_PPTN_R"});
}

// Each installer write rewrites the whole odbc.ini: a connect leaves an
// entry alone that holds every value, and writes one again that someone
// changed.
TEST_F(StationDatabaseTest, ConnectRewritesTheDataSourceOnlyWhenAValueDiffers)
{
    struct Change {
        const char* key;
        const char* value;  // null: the key is removed
    };
    const Change kChanges[] = {{"JournalMode", "DELETE"}, {"Database", "/elsewhere/SL_1204.MDB"}, {"Timeout", nullptr}};
    const auto modified = [this] { return fs::last_write_time(PathIn("odbc.ini")); };
    auto station = Station("1204");
    ASSERT_EQ(station->OpenLocalDB().kind(), huxtest::kDone);
    const std::map<std::string, std::string> registered = DataSourceSection("SL_1204");

    const auto before = modified();
    ASSERT_EQ(station->OpenLocalDB().kind(), huxtest::kDone);
    EXPECT_EQ(modified(), before) << "nothing differed, so nothing was written";

    for (const Change& change : kChanges) {
        ASSERT_TRUE(huxtest::WriteDataSourceValue("SL_1204", change.key, change.value));
        ASSERT_NE(DataSourceSection("SL_1204"), registered);
        ASSERT_EQ(station->OpenLocalDB().kind(), huxtest::kDone) << change.key;
        EXPECT_EQ(DataSourceSection("SL_1204"), registered) << change.key;
    }
}

// A fresh deployment whose ODBC folder has no odbc.ini yet still gets its
// station data sources.
TEST_F(StationDatabaseTest, MissingSystemOdbcIniIsMadeForTheDataSource)
{
    ASSERT_EQ(std::remove(PathIn("odbc.ini").c_str()), 0);
    auto station = Station("1204");
    EXPECT_EQ(station->OpenLocalDB().kind(), huxtest::kDone);
    EXPECT_EQ(DataSourceSection("SL_1204").at("Database"), station->DatabaseFilePath());
}

TEST_F(StationDatabaseTest, FolderNamedLikeTheFileCountsAsTheFileAndEveryConnectFails)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    auto station = Station("1204");
    ASSERT_EQ(mkdir(station->DatabaseFilePath().c_str(), 0755), 0);

    EXPECT_TRUE(station->LocalDBExists());
    EXPECT_EQ(station->CreateLocalDB().kind(), huxtest::kDone);
    EXPECT_EQ(station->OpenLocalDB().kind(), huxtest::kUnreachable);
    {
        const odbc::AccessLock lock;
        EXPECT_FALSE(station->GetStatement());
    }
    station->SaveSamples(MakeBatch(1204, {MakeSample(sensor, BaseTime(), 1.0f)})->batch());
    station->DeleteOldData();
    EXPECT_EQ(station->ExecuteSQL("SELECT 1").kind(), huxtest::kUnreachable);

    EXPECT_EQ(station->Connection(), nullptr);
    EXPECT_TRUE(fs::is_directory(station->DatabaseFilePath()));
    EXPECT_TRUE(fs::is_empty(station->DatabaseFilePath()));
    // One line when the station's cache starts to fail, no statement lines.
    EXPECT_EQ(HostLogLinesWith("Error SQL"), std::vector<std::string>{});
    EXPECT_EQ(HostLogLinesWith("SaveLocalData Error"), std::vector<std::string>{});
    ASSERT_EQ(HostLogLinesWith("SL323: the station cache ").size(), 1u);
    EXPECT_EQ(huxtest::HostLogLines().size(), 1u);
}

TEST_F(StationDatabaseTest, FileThatCannotBeMadeGivesFalseAndNoDataSource)
{
    fs::remove_all(PathIn("SLData"));
    auto station = Station("1204");
    EXPECT_EQ(station->CreateLocalDB().kind(), huxtest::kFailed);
    EXPECT_FALSE(station->LocalDBExists());
    EXPECT_TRUE(DataSourceSection("SL_1204").empty());
    EXPECT_EQ(station->OpenLocalDB().kind(), huxtest::kUnreachable);
}

// A new station whose file cannot be made keeps its object in the map, and
// a later batch makes the file through it and is cached.
TEST_F(StationDatabaseTest, NewStationWhoseFileCannotBeMadeIsKeptAndALaterBatchCachesThroughIt)
{
    const int sensor = DefineSensor(5001, kRtuSluice, kDataWaterLevel);
    fs::remove_all(PathIn("SLData"));

    DispatchBatch(MakeBatch(5001, {MakeSample(sensor, BaseTime(), 1.0f)})->batch());

    const std::shared_ptr<CSaveHisData> station = FindStationDatabase("5001");
    ASSERT_NE(station, nullptr);
    EXPECT_FALSE(station->LocalDBExists());

    fs::create_directory(PathIn("SLData"));
    DispatchBatch(MakeBatch(5001, {MakeSample(sensor, MinutesAfterBase(5), 2.0f)})->batch());

    EXPECT_EQ(FindStationDatabase("5001"), station);
    EXPECT_EQ(StationRows(*station, "SELECT TM, Z FROM ST_RIVER_R"),
              (std::vector<huxtest::Row>{{"2010-06-15 08:05:00", "2.0"}}));
}

// A crash leaves the write-ahead log of a station file beside it; should the
// file then be removed, a new file of that name must not take the old
// file's log as its own (SQLite would replay it into the new file).
TEST_F(StationDatabaseTest, NewFileIgnoresTheWriteAheadLogOfARemovedFile)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    const std::string log = SlDataPath("SL_1204.MDB-wal");
    {
        auto old = Station("1204");
        old->SaveSamples(MakeBatch(1204, {MakeSample(sensor, BaseTime(), 9.5f)})->batch());
        ASSERT_TRUE(huxtest::FileExists(log));
        // The log as a host killed now would leave it.
        fs::copy_file(log, PathIn("orphan-wal"));
    }
    fs::remove(SlDataPath("SL_1204.MDB"));
    fs::copy_file(PathIn("orphan-wal"), log, fs::copy_options::overwrite_existing);

    auto station = Station("1204");
    station->SaveSamples(MakeBatch(1204, {MakeSample(sensor, MinutesAfterBase(5), 1.5f)})->batch());

    EXPECT_EQ(FileRows(station->DatabaseFilePath(), "PRAGMA integrity_check"), (std::vector<huxtest::Row>{{"ok"}}));
    EXPECT_EQ(StationRows(*station, "SELECT TM, DRP FROM ST_PPTN_R"),
              (std::vector<huxtest::Row>{{"2010-06-15 08:05:00", "1.5"}}));
    EXPECT_TRUE(HostLogLinesWith("Error").empty());
}

// A crash while a file was being made leaves only the unfinished file
// beside it; the next use makes the file whole.
TEST_F(StationDatabaseTest, UnfinishedFileOfACrashIsMadeAgain)
{
    auto station = Station("1204");
    huxtest::WriteFile(station->DatabaseFilePath() + ".partial", "");
    EXPECT_FALSE(station->LocalDBExists());

    ASSERT_EQ(station->CreateLocalDB().kind(), huxtest::kDone);
    EXPECT_EQ(SchemaNames(station->DatabaseFilePath(), "table"), kTables);
    EXPECT_FALSE(huxtest::FileExists(station->DatabaseFilePath() + ".partial"));
}

// A statement that the cache refuses is the statement's own: logged, and
// the connection goes on for the next one.
TEST_F(StationDatabaseTest, ARefusedStatementIsLoggedAndTheConnectionGoesOn)
{
    const int rain = DefineSensor(1204, kRtuRiver, kDataRainfall);
    const int level = DefineSensor(1204, kRtuRiver, kDataWaterLevel);
    auto station = Station("1204");
    ASSERT_EQ(station->OpenLocalDB().kind(), huxtest::kDone);
    const SQLHDBC connection = station->Connection();
    {
        huxtest::SqlConnection own(huxtest::SqliteFileConnectionString(station->DatabaseFilePath()));
        own.Exec("DROP TABLE ST_PPTN_R");
    }

    station->SaveSamples(
        MakeBatch(1204, {MakeSample(rain, BaseTime(), 2.5f), MakeSample(level, BaseTime(), 3.25f)})->batch());

    EXPECT_EQ(HostLogLinesWith("CSaveHisData Error SQL : "),
              std::vector<std::string>{"CSaveHisData Error SQL : SELECT TM FROM ST_PPTN_R WHERE TM = {ts "
                                       "'2010-06-15 08:00:00'}"});
    EXPECT_EQ(HostLogLinesWith(" SL323 SaveLocalData Error: "),
              std::vector<std::string>{" SL323 SaveLocalData Error: INSERT INTO ST_PPTN_R (TM,DRP) VALUES ({ts "
                                       "'2010-06-15 08:00:00'}, 2.5)"});
    EXPECT_FALSE(HostLogLinesWith("no such table").empty());
    EXPECT_EQ(StationRows(*station, "SELECT TM, Z FROM ST_RIVER_R"),
              (std::vector<huxtest::Row>{{"2010-06-15 08:00:00", "3.25"}}));
    EXPECT_EQ(station->Connection(), connection);
}

TEST_F(StationDatabaseTest, DestroyingAConnectedStationClosesItsConnection)
{
    auto station = Station("1204");
    ASSERT_EQ(station->OpenLocalDB().kind(), huxtest::kDone);
    const std::string file = station->DatabaseFilePath();
    station.reset();
    // The last connection gone, SQLite folds its write-ahead log back in.
    EXPECT_FALSE(huxtest::FileExists(file + "-wal"));
}

}  // namespace
}  // namespace localcachetest
