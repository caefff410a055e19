// The dispatcher: which batches it exports at all, under which station key,
// which samples it skips, and to which table each data type goes.

#include "realtime/dispatcher.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/station_keys.h"
#include "core/type_registration.h"
#include "huxhost/host_control.h"
#include "localcache/station_databases.h"
#include "localcache/station_key_encoding.h"
#include "mapping/mapping_store.h"
#include "mapping/station_code_map.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_exec.h"
#include "sl323/ext_db_probe.h"
#include "sl323/ext_db_testing.h"
#include "tests/realtime/realtime_fixture.h"
#include "tests/support/decimal_comma_locale.h"
#include "tests/support/odbc_ini.h"
#include "tests/support/store_results.h"

namespace realtimetest {
namespace {

using huxtest::Engine;

const char* const kExternalTables[] = {"ST_PPTN_R", "ST_RIVER_R", "ST_RSVR_R", "ST_PUMP_R", "ST_WAS_R"};

class DispatcherTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        UseDatabase(GetParam());
        SetExtDBStatementObserver([this](const std::string& text) { m_statements.push_back(text); });
    }

    // An RTU of the type with one sensor of the data type; the sensor id is
    // the RTU id times 100.
    static int DefineStation(int rtuId, int rtuType, int dataType)
    {
        huxtest::DefineStation(rtuId, rtuType, rtuId * 100, dataType);
        return rtuId * 100;
    }

    // The mapping table holds these codes, and the plug-in has read it.
    static void MapRtus(const std::vector<std::pair<int, std::string>>& codes)
    {
        ASSERT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
        for (const auto& [rtuId, code] : codes) {
            CHUXTOSLID mapping;
            mapping.m_rtuId = rtuId;
            mapping.m_stationCode = code;
            ExecuteMapping(kOpInsert, mapping);
        }
        LoadStationCodeMap();
    }

    static void Dispatch(int rtuId, std::initializer_list<HuxSample> samples)
    {
        DispatchBatch(MakeBatch(rtuId, samples)->batch());
    }

    size_t ExternalRowsOfStation(const std::string& stcd)
    {
        size_t rows = 0;
        for (const char* table : kExternalTables) rows += ExternalRows(table, "STCD", stcd).size();
        return rows;
    }

    // Statement texts sent to the external database, on this thread.
    std::vector<std::string> m_statements;
};

TEST_P(DispatcherTest, BatchOfAnRtuNotExportedReachesNeitherDatabase)
{
    const int typeThreeSensor = DefineStation(300, 3, kDataWaterLevel);
    HostDefineSensor(99900, 999, kDataWaterLevel);  // RTU 999 unknown to the host
    Dispatch(300, {MakeSample(typeThreeSensor, MinutesAfterStart(5), 1.0f)});
    Dispatch(999, {MakeSample(99900, MinutesAfterStart(5), 1.0f)});

    EXPECT_TRUE(m_statements.empty());
    EXPECT_EQ(ExternalRowCount("ST_RIVER_R"), 0u);
    EXPECT_EQ(StationDatabaseCount(), 0u);
    EXPECT_FALSE(LocalFileExists("300"));
    EXPECT_FALSE(LocalFileExists("999"));
}

TEST_P(DispatcherTest, StationKeyIsTheMappedCodeAndTheDecimalIdForAnEmptyOne)
{
    MapRtus({{1205, ""}, {1206, "60101500"}});
    ASSERT_EQ(StationKeyOfRtu(1205), "");

    Dispatch(1205, {MakeSample(DefineStation(1205, kRtuRiver, kDataWaterLevel), MinutesAfterStart(5), 1.0f)});
    Dispatch(1206, {MakeSample(DefineStation(1206, kRtuRiver, kDataWaterLevel), MinutesAfterStart(5), 2.0f)});
    Dispatch(1207, {MakeSample(DefineStation(1207, kRtuRiver, kDataWaterLevel), MinutesAfterStart(5), 3.0f)});

    for (const std::string key : {"1205", "60101500", "1207"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ExternalRows("ST_RIVER_R", "Z", key).size(), 1u);
        EXPECT_EQ(LocalRows(key, "ST_RIVER_R", "Z").size(), 1u);
    }
    EXPECT_EQ(ExternalRowCount("ST_RIVER_R"), 3u);
    EXPECT_FALSE(LocalFileExists("")) << "no cache under the empty key";
    EXPECT_FALSE(LocalFileExists("1206")) << "a mapped RTU caches under its code";
}

// A code holding a control byte (here ESC, which would also reach the log
// raw) is refused when the table is read, once, and its RTU writes under
// its id. (The SQLite driver already cuts a code at a NUL when reading it.)
TEST_P(DispatcherTest, ACodeWithAControlByteIsRefusedAndItsRtuWritesUnderItsId)
{
    MapRtus({{1206, "\x1b[2J"}, {1207, "60101500"}});

    for (const int rtu : {1206, 1207})
        Dispatch(rtu, {MakeSample(DefineStation(rtu, kRtuRiver, kDataWaterLevel), MinutesAfterStart(5), 1.0f)});

    for (const std::string key : {"1206", "60101500"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ExternalRows("ST_RIVER_R", "Z", key).size(), 1u);
        EXPECT_EQ(LocalRows(key, "ST_RIVER_R", "Z").size(), 1u);
    }
    EXPECT_EQ(huxtest::HostLogLinesWith("SL323: the station code of RTU 1206 in HUXTOSLID holds a control character "
                                        "(\\x1b[2J); the RTU is written under its id")
                  .size(),
              1u);
}

// Codes and names in Chinese go through both stores as they are, on every
// engine: the rows carry the mapped code, the probe of the station table
// finds the station under it, and its name reads back as it was listed. A
// column of ten characters holds ten Chinese ones (thirty bytes).
TEST_P(DispatcherTest, ChineseCodesAndNamesGoThroughUnchanged)
{
    const struct {
        int rtu;
        const char* code;
        const char* name;
    } kStations[] = {
        {1208, "青龙河01", "青龙河 大桥站"},
        {1209, "东湖'库", "东湖水库"},
        {1210, "一二三四五六七八九十", "十个字的站号"},
    };
    std::vector<std::pair<int, std::string>> codes;
    for (const auto& station : kStations) codes.emplace_back(station.rtu, station.code);
    MapRtus(codes);
    for (const auto& station : kStations) {
        huxtest::DefineStation(station.rtu, kRtuRiver, station.rtu * 100, kDataWaterLevel, station.name);
        Db().AddStation(station.code, station.name);
        Dispatch(station.rtu, {MakeSample(station.rtu * 100, MinutesAfterStart(5), 1.5f)});
    }
    for (const auto& station : kStations) {
        SCOPED_TRACE(station.code);
        EXPECT_EQ(ExternalRows("ST_RIVER_R", "STCD,Z", station.code),
                  (std::vector<huxtest::Row>{{station.code, GetParam() == Engine::sqlite ? "1.5" : "1.500"}}));
        EXPECT_EQ(LocalRows(station.code, "ST_RIVER_R", "Z").size(), 1u);
        EXPECT_EQ(ExtDBStationExists(station.code).kind(), huxtest::kDone);
        EXPECT_EQ(Db().Query("SELECT STNM FROM " + Db().Table("ST_STBPRP_B") +
                             " WHERE STCD=" + huxtest::SqlLiteral(station.code)),
                  (std::vector<huxtest::Row>{{station.name}}));
    }
    EXPECT_TRUE(HostLogLinesWith("Error").empty());
}

// Codes that differ only in the case of a letter, or in a trailing blank,
// name two stations, as their two caches do: the samples of one time keep
// a row each, whichever comes first.
TEST_P(DispatcherTest, CodesThatDifferInCaseOrATrailingBlankAreTwoStations)
{
    const struct {
        int rtu;
        const char* code;
        float level;
    } kStations[] = {{1211, "abc", 1.5f}, {1212, "ABC", 2.5f}, {1213, "1204 ", 3.5f}, {1214, "1204", 4.5f}};
    std::vector<std::pair<int, std::string>> codes;
    for (const auto& station : kStations) codes.emplace_back(station.rtu, station.code);
    MapRtus(codes);
    std::vector<huxtest::Row> expected;
    for (const auto& station : kStations) {
        huxtest::DefineStation(station.rtu, kRtuRiver, station.rtu * 100, kDataWaterLevel);
        Dispatch(station.rtu, {MakeSample(station.rtu * 100, MinutesAfterStart(5), station.level)});
        expected.push_back({station.code, std::to_string(station.level).substr(0, 3)});
    }
    std::vector<huxtest::Row> written;
    for (const huxtest::Row& row : Db().Query("SELECT STCD, Z FROM " + Db().Table("ST_RIVER_R") + " ORDER BY Z"))
        written.push_back({row[0], row[1].substr(0, 3)});
    EXPECT_EQ(written, expected);
    for (const auto& station : kStations) EXPECT_EQ(LocalRows(station.code, "ST_RIVER_R", "Z").size(), 1u);
}

TEST_P(DispatcherTest, AbnormalStatesAreSkippedUnlessErrorDataIsSet)
{
    struct Case {
        int32_t stateWord;
        bool errorData;
        bool written;
    };
    const Case cases[] = {
        {0, false, true},     {2999, false, true},   {3000, false, false}, {3000, true, true},   {9999, false, false},
        {12500, false, true}, {13000, false, false}, {13000, true, true},  {-3000, false, true}, {-13500, false, true},
    };
    const int sensor = DefineStation(kRiverRtu, kRtuRiver, kDataWaterLevel);
    int minute = 0;
    for (const Case& c : cases) {
        SetFlags(false, c.errorData);
        ++minute;
        Dispatch(kRiverRtu, {MakeSample(sensor, MinutesAfterStart(minute), static_cast<float>(minute), c.stateWord)});
    }
    std::vector<double> expected;
    minute = 0;
    for (const Case& c : cases) {
        ++minute;
        if (c.written) expected.push_back(minute);
    }
    std::vector<double> written;
    for (const huxtest::Row& row : ExternalRows("ST_RIVER_R", "Z", "1204")) written.push_back(Number(row[0]));
    EXPECT_EQ(written, expected);
}

TEST_P(DispatcherTest, EachDataTypeGoesToItsTable)
{
    struct Case {
        int rtuId;
        int rtuType;
        int dataType;
        const char* table;  // none: nothing written
        const char* column;
    };
    const Case cases[] = {
        {4001, kRtuRiver, kDataRainfall, "ST_PPTN_R", "DRP"},
        {4002, kRtuReservoir, kDataWaterLevel, "ST_RSVR_R", "RZ"},
        {4003, kRtuRiver, kDataWaterLevel, "ST_RIVER_R", "Z"},
        {4004, kRtuPumpingStation, kDataWaterLevel, "ST_RIVER_R", "Z"},
        {4005, kRtuSluice, kDataWaterLevel, "ST_RIVER_R", "Z"},
        {4006, kRtuPumpingStation, kDataPumpUpstream, "ST_PUMP_R", "PPUPZ"},
        {4007, kRtuPumpingStation, kDataPumpDownstream, "ST_PUMP_R", "PPDWZ"},
        {4008, kRtuSluice, kDataSluiceUpstream, "ST_WAS_R", "UPZ"},
        {4009, kRtuSluice, kDataSluiceDownstream, "ST_WAS_R", "DWZ"},
        {4010, kRtuRiver, 206, nullptr, nullptr},
        {4011, kRtuRiver, kDataFactV, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Dispatch(c.rtuId, {MakeSample(DefineStation(c.rtuId, c.rtuType, c.dataType), MinutesAfterStart(5), 3.25f)});
    }
    for (const Case& c : cases) {
        const std::string key = std::to_string(c.rtuId);
        SCOPED_TRACE(key);
        if (c.table == nullptr) {
            EXPECT_EQ(ExternalRowsOfStation(key), 0u);
            continue;
        }
        EXPECT_EQ(ExternalRowsOfStation(key), 1u);
        const std::vector<huxtest::Row> rows = ExternalRows(c.table, c.column, key);
        ASSERT_EQ(rows.size(), 1u) << c.table;
        // Rainfall writes the increment, 0 without an earlier reading.
        EXPECT_DOUBLE_EQ(Number(rows[0][0]), c.dataType == kDataRainfall ? 0.0 : 3.25);
    }
}

TEST_P(DispatcherTest, SampleOfAnUnknownSensorIsSkippedTheRestWritten)
{
    const int sensor = DefineStation(kRiverRtu, kRtuRiver, kDataWaterLevel);
    Dispatch(kRiverRtu,
             {MakeSample(sensor + 1, MinutesAfterStart(5), 1.0f), MakeSample(sensor, MinutesAfterStart(10), 2.0f)});
    const std::vector<huxtest::Row> rows = ExternalRows("ST_RIVER_R", "Z", "1204");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(Number(rows[0][0]), 2.0);
    EXPECT_EQ(LocalRows("1204", "ST_RIVER_R", "Z").size(), 1u);
}

TEST_P(DispatcherTest, FirstBatchOfASluiceAddsItsStationDatabaseTheSecondFindsIt)
{
    const int sensor = DefineStation(5001, kRtuSluice, kDataWaterLevel);
    ASSERT_EQ(FindStationDatabase("5001"), nullptr);
    Dispatch(5001, {MakeSample(sensor, MinutesAfterStart(5), 1.0f)});
    const std::shared_ptr<CSaveHisData> first = FindStationDatabase("5001");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(LocalFileExists("5001"));

    Dispatch(5001, {MakeSample(sensor, MinutesAfterStart(10), 2.0f)});
    EXPECT_EQ(FindStationDatabase("5001"), first);
    EXPECT_EQ(StationDatabaseCount(), 1u);
    EXPECT_EQ(LocalRows("5001", "ST_RIVER_R", "Z").size(), 2u);
    EXPECT_EQ(ExternalRows("ST_RIVER_R", "Z", "5001").size(), 2u);
}

// A station whose local file cannot be made still has its readings written
// to the external database, and keeps its object, through which a later
// batch caches once the folder is back.
TEST_P(DispatcherTest, StationWithoutALocalFileStillWritesExternallyAndRetriesLater)
{
    const int sensor = DefineStation(5002, kRtuRiver, kDataWaterLevel);
    const std::filesystem::path folder = std::filesystem::path(LocalFilePath("5002")).parent_path();
    std::filesystem::remove_all(folder);

    Dispatch(5002, {MakeSample(sensor, MinutesAfterStart(5), 1.0f)});
    EXPECT_FALSE(LocalFileExists("5002"));
    const std::shared_ptr<CSaveHisData> kept = FindStationDatabase("5002");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(ExternalRows("ST_RIVER_R", "Z", "5002").size(), 1u);

    std::filesystem::create_directory(folder);
    Dispatch(5002, {MakeSample(sensor, MinutesAfterStart(10), 2.0f)});
    EXPECT_EQ(FindStationDatabase("5002"), kept);
    const std::vector<huxtest::Row> local = LocalRows("5002", "ST_RIVER_R", "Z");
    ASSERT_EQ(local.size(), 1u);
    EXPECT_DOUBLE_EQ(Number(local[0][0]), 2.0);
    EXPECT_EQ(ExternalRows("ST_RIVER_R", "Z", "5002").size(), 2u);
}

// The driver manager and the driver read the external data source's keys by
// parsing all of odbc.ini: a first pass connects before its new stations'
// data sources enter the file, so that a new network of thousands of
// stations does not make that connect parse thousands of sections.
TEST_P(DispatcherTest, ExternalDatabaseConnectsBeforeNewStationsAreRegistered)
{
    const int sensor = DefineStation(5003, kRtuRiver, kDataWaterLevel);
    const std::string dataSource = StationDataSourceName("5003");
    CloseExtDB();
    std::optional<bool> registeredAtConnect;
    SetExtDBConnectedCallback([&] { registeredAtConnect = !huxtest::DataSourceSection(dataSource).empty(); });
    const std::unique_ptr<OwnedSampleBatch> batch = MakeBatch(5003, {MakeSample(sensor, MinutesAfterStart(5), 1.0f)});
    PrepareStations({&batch->batch()});
    SetExtDBConnectedCallback({});

    ASSERT_TRUE(registeredAtConnect.has_value()) << "no external connect before the pass";
    EXPECT_FALSE(*registeredAtConnect);
    EXPECT_FALSE(huxtest::DataSourceSection(dataSource).empty());
    EXPECT_TRUE(LocalFileExists("5003"));
}

// A host that takes the user's locale (as a Qt application does) must not
// turn 3.5 into 3,5 inside a statement: the reading would be lost to both
// databases.
TEST_P(DispatcherTest, ReadingsKeepTheirDecimalPointUnderAHostLocaleWithDecimalCommas)
{
    struct Case {
        int rtuId;
        int rtuType;
        int dataType;
        const char* table;
        const char* column;
        double written;  // after the second sample of the same time
    };
    const Case cases[] = {
        {4101, kRtuRiver, kDataRainfall, "ST_PPTN_R", "DRP", 1.0},
        {4102, kRtuRiver, kDataWaterLevel, "ST_RIVER_R", "Z", 3.5},
        {4103, kRtuReservoir, kDataWaterLevel, "ST_RSVR_R", "RZ", 3.5},
        {4104, kRtuPumpingStation, kDataPumpUpstream, "ST_PUMP_R", "PPUPZ", 3.5},
        {4105, kRtuSluice, kDataSluiceDownstream, "ST_WAS_R", "DWZ", 3.5},
    };
    {
        // Read back in the "C" locale, where the test's own parsing works.
        const huxtest::DecimalCommaLocale locale(WorkDir());
        ASSERT_TRUE(locale.active()) << locale.error();
        for (const Case& c : cases) {
            const int sensor = DefineStation(c.rtuId, c.rtuType, c.dataType);
            HostStoreReading(sensor, MinutesAfterStart(0), 2.5f);
            // Inserted, then updated.
            Dispatch(c.rtuId, {MakeSample(sensor, MinutesAfterStart(5), 3.25f)});
            Dispatch(c.rtuId, {MakeSample(sensor, MinutesAfterStart(5), 3.5f)});
        }
    }
    for (const Case& c : cases) {
        const std::string key = std::to_string(c.rtuId);
        SCOPED_TRACE(key);
        const std::vector<huxtest::Row> external = ExternalRows(c.table, c.column, key);
        ASSERT_EQ(external.size(), 1u);
        EXPECT_DOUBLE_EQ(Number(external[0][0]), c.written);
        const std::vector<huxtest::Row> local = LocalRows(key, c.table, c.column);
        ASSERT_EQ(local.size(), 1u);
        // The cache keeps the reading itself, not the increment.
        EXPECT_DOUBLE_EQ(Number(local[0][0]), 3.5);
    }
    EXPECT_EQ(HostLogLinesWith("Error").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Engines, DispatcherTest, ::testing::ValuesIn(huxtest::kEveryEngine), EngineCaseName);

// Data type 0 is written to ST_V_R in database type 1 only; the other types
// have no such table, and nothing may be sent there.
class DispatcherFactVTest : public EngineTest {};

TEST_P(DispatcherFactVTest, DataTypeZeroOnlyWithDatabaseTypeOne)
{
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE("TYPE " + std::to_string(type));
        ResetExtDBForTesting();
        UseDatabase(GetParam(), type, "SL323_TYPE" + std::to_string(type));
        std::vector<std::string> statements;
        SetExtDBStatementObserver([&](const std::string& text) { statements.push_back(text); });
        const int rtuId = 6000 + type;
        HostDefineRTU(rtuId, "river", kRtuRiver);
        HostDefineSensor(rtuId * 100, rtuId, kDataFactV);
        DispatchBatch(MakeBatch(rtuId, {MakeSample(rtuId * 100, MinutesAfterStart(5), 0.25f)})->batch());
        SetExtDBStatementObserver({});

        if (!HasFactVTable(DatabaseTypeOf(type))) {
            EXPECT_TRUE(statements.empty());
            continue;
        }
        const std::vector<huxtest::Row> rows = ExternalRows("ST_V_R", "FACTV", std::to_string(rtuId));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_DOUBLE_EQ(Number(rows[0][0]), 0.25);
        EXPECT_EQ(HostLogLinesWith("SL323 Error SQL: ").size(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DispatcherFactVTest, ::testing::ValuesIn(huxtest::kEveryEngine), EngineCaseName);

}  // namespace
}  // namespace realtimetest
