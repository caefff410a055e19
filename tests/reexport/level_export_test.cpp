// The re-export of cached levels: trends against the level before, the
// window's end, the statement forms with their owner prefix and FLAG, the
// level tables by RTU type, null columns, and the readers' failures.
#include <algorithm>

#include "core/domain_types.h"
#include "huxhost/host_control.h"
#include "reexport/station_day_export.h"
#include "tests/reexport/reexport_fixture.h"

namespace reexporttest {
namespace {

using LevelExportTest = ReexportEngineTest;

constexpr const char* kKey = "1204";

std::string Cached(const char* time)
{
    return std::string("'2010-06-01 ") + time + "'";
}

TEST_P(LevelExportTest, TrendsFollowTheLevelBeforeEachRow)
{
    UseType(0);
    HostDefineRTU(1204, "river", kRtuRiver);
    MakeCache(kKey);
    OnCache(kKey, "INSERT INTO ST_RIVER_R (TM,Z) VALUES (" + Cached("07:00:00") + ",10.000)");
    OnCache(kKey, "INSERT INTO ST_RIVER_R (TM,Z) VALUES (" + Cached("08:00:00") + ",10.0005)");
    OnCache(kKey, "INSERT INTO ST_RIVER_R (TM,Z) VALUES (" + Cached("08:05:00") + ",10.010)");
    OnCache(kKey, "INSERT INTO ST_RIVER_R (TM,Z) VALUES (" + Cached("08:10:00") + ",10.008)");

    ExportData(*Cache(kKey), {At(0, 8, 0), At(0, 9, 0)});

    const Rows rows = External("ST_RIVER_R", "WPTN", kKey);
    EXPECT_EQ(rows, (Rows{{"6"}, {"5"}, {"4"}}));
}

// The real-time writer gives a sensor's first reading the steady trend;
// the cache's first level gets the same, not a rise from 0 m.
TEST_P(LevelExportTest, AFirstLevelWithoutAnEarlierOneIsSteady)
{
    UseType(0);
    HostDefineRTU(1204, "river", kRtuRiver);
    MakeCache(kKey);
    OnCache(kKey, "INSERT INTO ST_RIVER_R (TM,Z) VALUES (" + Cached("08:00:00") + ",3.2)");
    OnCache(kKey, "INSERT INTO ST_RIVER_R (TM,Z) VALUES (" + Cached("08:05:00") + ",3.25)");

    ExportData(*Cache(kKey), {At(0, 8, 0), At(0, 9, 0)});

    const Rows rows = External("ST_RIVER_R", "TM,Z,WPTN", kKey);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(Number(rows[0][1]), 3.2);
    EXPECT_EQ(rows[0][2], "6");
    EXPECT_EQ(rows[1][2], "5");
}

// A level at exactly the window's end is the first row of the next window.
TEST_P(LevelExportTest, TheWindowEndIsLeftToTheNextWindow)
{
    UseType(0);
    HostDefineRTU(1300, "reservoir", kRtuReservoir);
    MakeCache("1300");
    for (const char* time : {"08:00:00", "08:30:00", "09:00:00"})
        OnCache("1300", "INSERT INTO ST_RSVR_R (TM,RZ) VALUES (" + Cached(time) + ",50.5)");

    ExportData(*Cache("1300"), {At(0, 8, 0), At(0, 9, 0)});
    EXPECT_EQ(External("ST_RSVR_R", "TM", "1300"), (Rows{{"2010-06-01 08:00:00"}, {"2010-06-01 08:30:00"}}));
    ExportData(*Cache("1300"), {At(0, 9, 0), At(0, 10, 0), false});
    EXPECT_EQ(External("ST_RSVR_R", "TM", "1300").size(), 3u);
}

TEST_P(LevelExportTest, StatementsTakeTheRealtimeFormsWithOwnerPrefixAndFlagOne)
{
    UseType(1);
    HostDefineRTU(1300, "reservoir", kRtuReservoir);
    MakeCache("1300");
    OnCache("1300", "INSERT INTO ST_RSVR_R (TM,RZ) VALUES (" + Cached("08:00:00") + ",50.25)");
    OnCache("1300", "INSERT INTO ST_RSVR_R (TM,RZ) VALUES (" + Cached("08:05:00") + ",50.5)");
    OnCache("1300", "INSERT INTO ST_V_R (TM,FACTV) VALUES (" + Cached("08:05:00") + ",0.25)");
    OnExternal("INSERT INTO " + Table("ST_RSVR_R") +
               " (STCD,TM,RZ,RWPTN,FLAG) VALUES ('1300','2010-06-01 08:05:00',1,'6',0)");
    TakeStatements();

    ExportData(*Cache("1300"), {At(0, 8, 0), At(0, 9, 0)});

    const std::string owner = Db().OwnerPrefix().empty() ? "" : Db().OwnerPrefix() + ".";
    const std::vector<std::string> statements = TakeStatements();
    ASSERT_EQ(statements.size(), 6u) << ::testing::PrintToString(statements);
    EXPECT_EQ(statements[1],
              "INSERT INTO " + owner +
                  "ST_RSVR_R (STCD,TM,RZ,RWPTN,FLAG) VALUES ('1300',{ts '2010-06-01 08:00:00'},50.250,6,1)");
    EXPECT_EQ(statements[3],
              "UPDATE " + owner +
                  "ST_RSVR_R SET RZ=50.5, RWPTN=5, FLAG=1 WHERE STCD='1300' AND TM={ts '2010-06-01 08:05:00'}");
    EXPECT_EQ(statements[5],
              "INSERT INTO " + owner + "ST_V_R (STCD,TM,FACTV) VALUES ('1300',{ts '2010-06-01 08:05:00'},0.250)");
    EXPECT_EQ(External("ST_RSVR_R", "RZ,RWPTN,FLAG", "1300").back(),
              (Row{Db().engine() == Engine::sqlite ? "50.5" : "50.500", "5", "1"}));
}

// Database types 0 and 2 have no ST_V_R: the cache's table is not even read.
TEST_P(LevelExportTest, OnlyDatabaseTypeOneReadsStV)
{
    for (const int type : {0, 2, 1}) {
        SCOPED_TRACE("TYPE " + std::to_string(type));
        UseType(type, "SL323_" + std::to_string(type));
        const std::string key = "v" + std::to_string(type);
        MakeCache(key);
        OnCache(key, "DROP TABLE ST_V_R");
        ExportData(*Cache(key), {At(0, 8, 0), At(0, 9, 0)});
        const size_t failures = huxtest::HostLogCount(
            "SL323 SaveHisData Error SQL: SELECT TM,FACTV FROM ST_V_R WHERE TM>={ts '2010-06-01 08:00:00'} AND "
            "TM<{ts '2010-06-01 09:00:00'} ORDER BY TM ASC\n");
        EXPECT_EQ(failures, type == 1 ? 1u : 0u);
    }
}

struct TypeCase {
    int rtuType;
    std::vector<std::string> writtenTables;
};

// Pumping and sluice stations cache their water level in ST_RIVER_R; it
// goes out beside the levels of both sides.
TEST_P(LevelExportTest, TheRtuTypeChoosesTheLevelTables)
{
    UseType(0);
    const std::vector<TypeCase> cases = {
        {kRtuReservoir, {"ST_RSVR_R"}},
        {kRtuRiver, {"ST_RIVER_R"}},
        {kRtuPumpingStation, {"ST_RIVER_R", "ST_PUMP_R"}},
        {kRtuSluice, {"ST_RIVER_R", "ST_PUMP_R", "ST_WAS_R"}},
    };
    int rtuId = 2000;
    for (const TypeCase& c : cases) {
        const std::string key = std::to_string(++rtuId);
        SCOPED_TRACE("RTU type " + std::to_string(c.rtuType));
        HostDefineRTU(rtuId, "station", c.rtuType);
        MakeCache(key);
        OnCache(key, "INSERT INTO ST_RIVER_R (TM,Z) VALUES (" + Cached("08:00:00") + ",1.5)");
        OnCache(key, "INSERT INTO ST_RSVR_R (TM,RZ) VALUES (" + Cached("08:00:00") + ",1.5)");
        OnCache(key, "INSERT INTO ST_PUMP_R (TM,PPUPZ,PPDWZ) VALUES (" + Cached("08:00:00") + ",1.5,0.5)");
        OnCache(key, "INSERT INTO ST_WAS_R (TM,UPZ,DWZ) VALUES (" + Cached("08:00:00") + ",1.5,0.5)");
        ExportData(*Cache(key), {At(0, 8, 0), At(0, 9, 0)});
        for (const char* table : {"ST_RIVER_R", "ST_RSVR_R", "ST_PUMP_R", "ST_WAS_R"}) {
            const bool written =
                std::find(c.writtenTables.begin(), c.writtenTables.end(), table) != c.writtenTables.end();
            EXPECT_EQ(External(table, "TM", key).size(), written ? 1u : 0u) << table;
        }
    }
}

// Without the RTU in the host no level table goes out; the rain and ST_V_R
// still do.
TEST_P(LevelExportTest, AStationWithoutItsRtuExportsRainAndStVOnly)
{
    UseType(1);
    MakeCache("9999");
    OnCache("9999", "INSERT INTO ST_RIVER_R (TM,Z) VALUES (" + Cached("08:00:00") + ",1.5)");
    OnCache("9999", "INSERT INTO ST_PPTN_R (TM,DRP) VALUES (" + Cached("08:00:00") + ",1.0)");
    OnCache("9999", "INSERT INTO ST_PPTN_R (TM,DRP) VALUES (" + Cached("08:05:00") + ",1.5)");
    OnCache("9999", "INSERT INTO ST_V_R (TM,FACTV) VALUES (" + Cached("08:00:00") + ",0.5)");

    ExportData(*Cache("9999"), {At(0, 8, 0), At(0, 9, 0)});

    EXPECT_TRUE(External("ST_RIVER_R", "TM", "9999").empty());
    EXPECT_EQ(External("ST_PPTN_R", "TM", "9999").size(), 1u);
    EXPECT_EQ(External("ST_V_R", "TM", "9999").size(), 1u);
}

// A side that is null in the cache is not a 0 m level: an inserted row
// leaves it null, an existing row keeps its value.
TEST_P(LevelExportTest, ANullSideStaysAsItIs)
{
    UseType(1);
    HostDefineRTU(1400, "pump", kRtuPumpingStation);
    MakeCache("1400");
    OnCache("1400", "INSERT INTO ST_PUMP_R (TM,PPUPZ) VALUES (" + Cached("08:00:00") + ",3.1)");
    OnCache("1400", "INSERT INTO ST_PUMP_R (TM,PPDWZ) VALUES (" + Cached("08:05:00") + ",1.25)");
    OnCache("1400", "INSERT INTO ST_PUMP_R (TM) VALUES (" + Cached("08:10:00") + ")");
    OnExternal("INSERT INTO " + Table("ST_PUMP_R") +
               " (STCD,TM,PPUPZ,PPDWZ,FLAG) VALUES ('1400','2010-06-01 08:05:00',9,9,0)");

    ExportData(*Cache("1400"), {At(0, 8, 0), At(0, 9, 0)});

    const Rows rows = External("ST_PUMP_R", "TM,PPUPZ,PPDWZ,FLAG", "1400");
    ASSERT_EQ(rows.size(), 2u) << "a row without either level is not written";
    EXPECT_DOUBLE_EQ(Number(rows[0][1]), 3.1);
    EXPECT_EQ(rows[0][2], huxtest::kNull);
    EXPECT_DOUBLE_EQ(Number(rows[1][1]), 9.0) << "the existing upstream level stays";
    EXPECT_DOUBLE_EQ(Number(rows[1][2]), 1.25);
    EXPECT_EQ(rows[0][3], "1");
    EXPECT_EQ(rows[1][3], "1");
}

TEST_P(LevelExportTest, BothSidesGoOutInOneStatement)
{
    UseType(0);
    HostDefineRTU(1500, "sluice", kRtuSluice);
    MakeCache("1500");
    OnCache("1500", "INSERT INTO ST_WAS_R (TM,UPZ,DWZ) VALUES (" + Cached("08:00:00") + ",7.25,2.5)");
    TakeStatements();
    ExportData(*Cache("1500"), {At(0, 8, 0), At(0, 9, 0)});
    const std::string owner = Db().OwnerPrefix().empty() ? "" : Db().OwnerPrefix() + ".";
    const std::vector<std::string> statements = TakeStatements();
    ASSERT_EQ(statements.size(), 2u) << ::testing::PrintToString(statements);
    EXPECT_EQ(statements[1], "INSERT INTO " + owner +
                                 "ST_WAS_R (STCD,TM,UPZ,DWZ) VALUES ('1500',{ts '2010-06-01 08:00:00'},7.250,2.500)");
}

// A failed reading is logged with its statement (the previous level's line
// ending in a carriage return and a line feed, the window's in nothing),
// the station disconnected, and the next table read over a new connection.
TEST_P(LevelExportTest, AFailedReadingIsLoggedAndTheNextTableIsRead)
{
    UseType(0);
    HostDefineRTU(1400, "pump", kRtuPumpingStation);
    MakeCache("1400");
    OnCache("1400", "DROP TABLE ST_RIVER_R");
    OnCache("1400", "INSERT INTO ST_PUMP_R (TM,PPUPZ,PPDWZ) VALUES (" + Cached("08:00:00") + ",3.1,1.2)");

    ExportData(*Cache("1400"), {At(0, 8, 0), At(0, 9, 0)});

    EXPECT_EQ(huxtest::HostLogCount("SL323 SaveHisData Error SQL: SELECT Z FROM ST_RIVER_R WHERE TM<{ts "
                                    "'2010-06-01 08:00:00'} ORDER BY TM DESC\r\n"),
              1u)
        << HostReadLog();
    EXPECT_EQ(huxtest::HostLogCount("SL323 SaveHisData Error SQL: SELECT TM,Z FROM ST_RIVER_R WHERE TM>={ts "
                                    "'2010-06-01 08:00:00'} AND TM<{ts '2010-06-01 09:00:00'} ORDER BY TM ASC\n"),
              1u);
    EXPECT_EQ(External("ST_PUMP_R", "TM", "1400").size(), 1u);
}

// A cached time that does not parse is logged and its row skipped, never
// written at the current time.
TEST_P(LevelExportTest, ARowWhoseTimeDoesNotParseIsSkipped)
{
    UseType(0);
    HostDefineRTU(1204, "river", kRtuRiver);
    MakeCache(kKey);
    OnCache(kKey, "INSERT INTO ST_RIVER_R (TM,Z) VALUES (" + Cached("08:05") + ",1.5)");
    OnCache(kKey, "INSERT INTO ST_RIVER_R (TM,Z) VALUES (" + Cached("08:10:00") + ",1.5)");

    ExportData(*Cache(kKey), {At(0, 8, 0), At(0, 9, 0)});

    EXPECT_EQ(External("ST_RIVER_R", "TM", kKey), (Rows{{"2010-06-01 08:10:00"}}));
    EXPECT_EQ(HostLogLinesWith("SL323 SaveHisData Error TM: 2010-06-01 08:05 in SELECT TM,Z FROM ST_RIVER_R").size(),
              1u);
}

REEXPORT_INSTANTIATE(LevelExportTest);

}  // namespace
}  // namespace reexporttest
