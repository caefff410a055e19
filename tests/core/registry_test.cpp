/*
 * Checks two in-memory maps, station code by RTU id and station database by station key, and the
 * registration of RTU and data types on the host. Mapping rows travel from the mapping table
 * through LoadStationCodeMap into the code map, and BuildStationDatabaseMap combines that map with
 * the RTUs defined on the host, so the tests define RTUs and load mappings before they build. The
 * type tests place an own row first to see which registrations it holds back. The last test runs
 * adds, visits and searches on the database map from three threads.
 */
#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "core/plugin_state.h"
#include "core/station_keys.h"
#include "core/type_registration.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "localcache/save_his_data.h"
#include "localcache/station_databases.h"
#include "mapping/mapping_store.h"
#include "mapping/station_code_map.h"
#include "tests/support/plugin_work_dir.h"
#include "tests/support/store_results.h"

namespace {

class RegistryTest : public huxtest::PluginWorkDirTest {
protected:
    static void Map(int rtuId, const std::string& code)
    {
        CHUXTOSLID row;
        row.m_rtuId = rtuId;
        row.m_stationCode = code;
        ExecuteMapping(kOpInsert, row);
    }

    // The ids in the rows must differ, because the map's size is compared with the number of rows;
    // rows with an empty code count too. A failed ASSERT here leaves only this helper, and the
    // calling test runs on.
    static void LoadMappings(const std::vector<std::pair<int, std::string>>& rows)
    {
        ASSERT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
        for (const auto& [rtuId, code] : rows) Map(rtuId, code);
        LoadStationCodeMap();
        ASSERT_EQ(StationCodeMap().size(), rows.size());
    }

    // Also checks that each database carries its map key as its own station code, so it suits maps
    // filled by BuildStationDatabaseMap. The visitor returns true each time, since false would end
    // the visit early.
    static std::set<std::string> DatabaseKeys()
    {
        std::set<std::string> keys;
        VisitStationDatabases([&](const std::string& key, CSaveHisData& database) {
            EXPECT_EQ(database.StationCode(), key);
            keys.insert(key);
            return true;
        });
        return keys;
    }
};

TEST_F(RegistryTest, StationKeyIsTheMappedCodeOrTheDecimalId)
{
    // A mapped code is returned even when it is empty, so 1300 gives "" and not "1300". Only ids
    // without a row, such as 1204, fall back to their decimal text.
    LoadMappings({{1203, "60101500"}, {1300, ""}, {7, "A'1"}});
    const std::pair<int, const char*> cases[] = {
        {1203, "60101500"}, {1300, ""}, {7, "A'1"}, {1204, "1204"}, {-5, "-5"}, {0, "0"},
    };
    for (const auto& [rtuId, key] : cases) EXPECT_EQ(StationKeyOfRtu(rtuId), key) << rtuId;
}

TEST_F(RegistryTest, RtuIdOfStationKeyLooksUpTheCodeFirst)
{
    // The text "1204" is both the code of RTU 55 and the decimal form of another id; the code wins
    // and gives 55. A key that is no code is read as a leading number: " 12x" gives 12, and "abc"
    // gives 0 because it has no digits.
    LoadMappings({{1203, "60101500"}, {55, "1204"}});
    const std::pair<const char*, int> cases[] = {
        {"60101500", 1203}, {"1204", 55}, {"1205", 1205}, {"abc", 0}, {"-7", -7}, {" 12x", 12}, {"", 0},
    };
    for (const auto& [key, rtuId] : cases) EXPECT_EQ(RtuIdOfStationKey(key), rtuId) << key;
}

TEST_F(RegistryTest, UnreadableMappingTableLeavesTheMapEmpty)
{
    UnLockHSTMT(LockHSTMT());  // the host database exists, the table does not
    LoadStationCodeMap();
    EXPECT_TRUE(StationCodeMap().empty());
    EXPECT_EQ(StationKeyOfRtu(1203), "1203");
}

TEST_F(RegistryTest, MappingTableCreatedAtStartUpGivesAnEmptyMap)
{
    // Here the table exists but has no rows, which ends in the same empty map as a table that
    // cannot be read.
    UnLockHSTMT(LockHSTMT());
    ASSERT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
    LoadStationCodeMap();
    EXPECT_TRUE(StationCodeMap().empty());
}

TEST_F(RegistryTest, FreshHostGetsEveryTypeWithItsName)
{
    RegisterTypes();
    const std::pair<int, const char*> rtuTypes[] = {{2, "水库站"}, {5, "河道水情"}, {6, "泵站"}, {7, "堰闸"}};
    for (const auto& [id, name] : rtuTypes) {
        const CRTUType* type = GetRTUType(id);
        ASSERT_NE(type, nullptr) << id;
        EXPECT_EQ(type->m_name, name);
    }
    const std::pair<int, const char*> dataTypes[] = {
        {202, "泵站上游水位"}, {203, "泵站下游水位"}, {204, "堰闸上游水位"}, {205, "堰闸下游水位"}};
    for (const auto& [id, name] : dataTypes) {
        const CDataType* type = GetDataType(id);
        ASSERT_NE(type, nullptr) << id;
        EXPECT_EQ(type->m_name, name);
        EXPECT_EQ(type->m_unit, "m");
        EXPECT_EQ(type->m_attribute, 2);
        EXPECT_EQ(type->m_groupName, "水位");
    }
}

// The presence tests look at RTU type 7 and data type 204 only, each for its
// own table.
TEST_F(RegistryTest, PresentProbeTypeStopsTheRegistrationOfItsTable)
{
    // Only type 7 is present, so the absence of 2 and 5 afterwards shows that the whole RTU table
    // was skipped and not just the one row. The data types still arrive because 204 is missing
    // from their table.
    CRTUType sluice;
    sluice.m_id = 7;
    sluice.m_name = "own sluice";
    ASSERT_TRUE(SaveDBObj(kOpInsert, kKindRTUType, sluice));
    RegisterTypes();
    EXPECT_EQ(GetRTUType(2), nullptr);
    EXPECT_EQ(GetRTUType(5), nullptr);
    ASSERT_NE(GetRTUType(7), nullptr);
    EXPECT_EQ(GetRTUType(7)->m_name, "own sluice");
    for (int id : {202, 203, 204, 205}) EXPECT_NE(GetDataType(id), nullptr) << id;
}

TEST_F(RegistryTest, PresentProbeDataTypeStopsTheDataTypes)
{
    CDataType upstream;
    upstream.m_id = 204;
    upstream.m_name = "own level";
    ASSERT_TRUE(SaveDBObj(kOpInsert, kKindDataType, upstream));
    RegisterTypes();
    EXPECT_EQ(GetDataType(202), nullptr);
    EXPECT_EQ(GetDataType(205), nullptr);
    ASSERT_NE(GetDataType(204), nullptr);
    EXPECT_EQ(GetDataType(204)->m_name, "own level");
    for (int id : {2, 5, 6, 7}) EXPECT_NE(GetRTUType(id), nullptr) << id;
}

TEST_F(RegistryTest, StartUpGivesReservoirRiverAndPumpStationsTheirDatabase)
{
    // Six RTUs give three databases: 1 and 2 share the code 601 and so one entry, while 5 and 6
    // have no mapping and use their decimal ids. Types 7 and 3 get none; RTU 3 shows that a mapped
    // code does not change that.
    HostDefineRTU(1, "reservoir a", 2);
    HostDefineRTU(2, "reservoir b", 2);
    HostDefineRTU(3, "sluice", 7);
    HostDefineRTU(4, "other", 3);
    HostDefineRTU(5, "river", 5);
    HostDefineRTU(6, "pump", 6);
    LoadMappings({{1, "601"}, {2, "601"}, {3, "603"}});
    BuildStationDatabaseMap();
    EXPECT_EQ(DatabaseKeys(), (std::set<std::string>{"601", "5", "6"}));
    EXPECT_EQ(StationDatabaseCount(), 3u);
    EXPECT_EQ(FindStationDatabase("603"), nullptr);
    EXPECT_EQ(FindStationDatabase("4"), nullptr);
    ASSERT_NE(FindStationDatabase("601"), nullptr);
    EXPECT_EQ(FindStationDatabase("601")->StationCode(), "601");
}

// An empty mapped code names no station: such a station's database is kept
// under its decimal id, as the dispatcher keys its batches, so that the purge
// reaches its cache from the start and no database of an empty name is made.
TEST_F(RegistryTest, RtuMappedToAnEmptyCodeKeepsItsDatabaseUnderItsDecimalId)
{
    // Two stations with an empty code are needed here: keyed by the code, they would fall together
    // into one entry under "".
    HostDefineRTU(1300, "river", 5);
    HostDefineRTU(1301, "pump", 6);
    LoadMappings({{1300, ""}, {1301, ""}});
    BuildStationDatabaseMap();
    EXPECT_EQ(DatabaseKeys(), (std::set<std::string>{"1300", "1301"}));
    EXPECT_EQ(FindStationDatabase(""), nullptr);
    // The lookup itself still answers with the empty code; the change to the decimal id applies to
    // the keys of the database map.
    EXPECT_EQ(StationKeyOfRtu(1300), "");
}

TEST_F(RegistryTest, HostWithoutRtusLeavesTheMapEmpty)
{
    BuildStationDatabaseMap();
    EXPECT_EQ(StationDatabaseCount(), 0u);
}

TEST_F(RegistryTest, AddingUnderAnExistingKeyReplacesTheEntry)
{
    auto first = std::make_shared<CSaveHisData>();
    auto second = std::make_shared<CSaveHisData>();
    AddStationDatabase("601", first);
    AddStationDatabase("601", second);
    EXPECT_EQ(StationDatabaseCount(), 1u);
    // Compares pointers, so it proves that the second object itself is stored and not merely an
    // equal one.
    EXPECT_EQ(FindStationDatabase("601"), second);
    // Keys are compared exactly.
    EXPECT_EQ(FindStationDatabase("601 "), nullptr);
}

TEST_F(RegistryTest, ReleaseEmptiesBothMaps)
{
    // Both maps get an entry first, otherwise the checks for emptiness would pass without any
    // release.
    LoadMappings({{1, "601"}});
    AddStationDatabase("601", std::make_shared<CSaveHisData>());
    ReleaseRegistry();
    EXPECT_TRUE(StationCodeMap().empty());
    EXPECT_EQ(StationDatabaseCount(), 0u);
}

TEST_F(RegistryTest, AVisitStopsWhenTheVisitorSaysSo)
{
    for (const char* key : {"a", "b", "c"}) AddStationDatabase(key, std::make_shared<CSaveHisData>());
    int visited = 0;
    // The first call compares 1 < 2 and goes on, the second compares 2 < 2 and stops, so the third
    // entry is not visited.
    VisitStationDatabases([&](const std::string&, CSaveHisData&) { return ++visited < 2; });
    EXPECT_EQ(visited, 2);
}

// The dispatcher adds stations while the purge thread visits them and the
// export thread searches them; a visitor may also add or search itself.
TEST_F(RegistryTest, AddsDuringVisitsNeitherCrashNorDeadlock)
{
    constexpr int kAdds = 3000;
    for (int i = 0; i < 10; ++i) AddStationDatabase("pre" + std::to_string(i), std::make_shared<CSaveHisData>());
    std::atomic<bool> addsDone{false};
    std::thread adder([&] {
        for (int i = 0; i < kAdds; ++i) {
            auto database = std::make_shared<CSaveHisData>();
            // The code is set before the database enters the map, so other threads cannot find an
            // entry whose code is still being written.
            database->SetStationCode(std::to_string(i));
            AddStationDatabase(database->StationCode(), database);
        }
        addsDone = true;
    });
    std::thread searcher([&] {
        while (!addsDone) FindStationDatabase(std::to_string(kAdds / 2));
    });
    int visits = 0;
    // The second condition guarantees one visit even if the adder finishes before this loop
    // begins.
    while (!addsDone || visits == 0) {
        // Adding and searching from inside the visitor would hang if the visit held a
        // non-recursive lock during the callback. Replacing "pre0" leaves the number of entries as
        // it was, hence 3000 + 10 at the end.
        VisitStationDatabases([&](const std::string& key, CSaveHisData&) {
            if (key == "pre0") AddStationDatabase("pre0", std::make_shared<CSaveHisData>());
            FindStationDatabase(key);
            return true;
        });
        ++visits;
    }
    adder.join();
    searcher.join();
    EXPECT_EQ(StationDatabaseCount(), static_cast<size_t>(kAdds + 10));
    EXPECT_EQ(FindStationDatabase(std::to_string(kAdds - 1))->StationCode(), std::to_string(kAdds - 1));
}

}  // namespace
