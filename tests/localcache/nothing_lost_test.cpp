// A day of samples dispatched while the external database is unreachable:
// every reading that the filters accept is in its station's local cache,
// from where the operator can re-export it.

#include <map>
#include <tuple>

#include "core/settings.h"
#include "core/sql_text.h"
#include "core/station_keys.h"
#include "core/type_registration.h"
#include "huxhost/host_control.h"
#include "localcache/station_databases.h"
#include "mapping/station_code_map.h"
#include "realtime/dispatcher.h"
#include "sl323/ext_db.h"
#include "tests/localcache/local_cache_fixture.h"

namespace localcachetest {
namespace {

using huxtest::Row;

// One reading every five minutes, 288 in all.
constexpr int kSamplesPerDay = 24 * 12;

struct Sensor {
    int rtuId;
    int rtuType;
    int dataType;
    const char* table;  // nullptr: not cached locally
    const char* column;
};

// The position in this list is part of the test data: it gives the sensor id (RTU id times 100
// plus index, so 130002 for the third) and the range of values from ValueOf.
const Sensor kSensors[] = {
    {1204, kRtuRiver, kDataRainfall, "ST_PPTN_R", "DRP"},
    {1204, kRtuRiver, kDataWaterLevel, "ST_RIVER_R", "Z"},
    {1300, kRtuReservoir, kDataWaterLevel, "ST_RSVR_R", "RZ"},
    {1400, kRtuPumpingStation, kDataPumpUpstream, "ST_PUMP_R", "PPUPZ"},
    {1400, kRtuPumpingStation, kDataPumpDownstream, "ST_PUMP_R", "PPDWZ"},
    {1500, kRtuSluice, kDataWaterLevel, "ST_RIVER_R", "Z"},
    {1500, kRtuSluice, kDataSluiceUpstream, "ST_WAS_R", "UPZ"},
    {1204, kRtuRiver, kDataFactV, "ST_V_R", "FACTV"},
};

class NothingLostTest : public LocalCacheTest {
protected:
    void SetUp() override
    {
        LocalCacheTest::SetUp();
        SettingsValues values;
        // With this flag off, the readings that StateOf marks are refused. TYPE 1 below is needed
        // for kDataFactV to be cached.
        values.errorData = false;
        values.sourceName = "UNREACHABLE";
        values.preName = "WDS";
        values.type = 1;
        ReplaceSettings(values);
    }
};

// Distinct per sensor and time, and exact in every statement's number form.
float ValueOf(size_t sensor, int index)
{
    // The index stays below 288, so the second term is at most 143.5 and the ranges of two sensors
    // never meet. The largest value, 7143.5, fits one decimal and six significant digits.
    return static_cast<float>(sensor) * 1000.0f + static_cast<float>(index) * 0.5f;
}

// Every seventh reading is marked abnormal and must not be cached.
int32_t StateOf(int index)
{
    // Indexes 3, 10, 17 and so on: 41 of the 288 are refused and 247 accepted.
    return index % 7 == 3 ? 3000 : 0;
}

// Dispatches the whole day, works out from the same helper functions what must be cached, looks up
// each value, and finally counts rows to find any that should not be there.
TEST_F(NothingLostTest, EveryAcceptedReadingOfADayReachesTheLocalCache)
{
    // A batch belongs to one RTU, so the sensors are grouped first; RTU 1204 has indexes 0, 1 and
    // 7.
    std::map<int, std::vector<size_t>> sensorsOfRtu;
    for (size_t i = 0; i < std::size(kSensors); ++i) {
        const Sensor& s = kSensors[i];
        sensorsOfRtu[s.rtuId].push_back(i);
        HostDefineRTU(s.rtuId, "station", s.rtuType);
        HostDefineSensor(s.rtuId * 100 + static_cast<int>(i), s.rtuId, s.dataType);
    }
    const CDateTime dayStart(2010, 6, 15, 0, 0, 0);
    for (int index = 0; index < kSamplesPerDay; ++index) {
        // The minutes run up to 1435, which the span carries into hours; the last reading is at
        // 23:55 of the same day.
        const CDateTime time = dayStart + CDateTimeSpan(0, 0, index * 5, 0);
        for (const auto& [rtuId, sensors] : sensorsOfRtu) {
            OwnedSampleBatch batch(rtuId, 0, time);
            for (const size_t i : sensors)
                batch.Append(MakeSample(rtuId * 100 + static_cast<int>(i), time, ValueOf(i, index), StateOf(index)));
            DispatchBatch(batch.batch());
        }
    }

    // What the cache must hold: (station, table, column, time) -> value.
    std::map<std::tuple<std::string, std::string, std::string, std::string>, double> expected;
    for (size_t i = 0; i < std::size(kSensors); ++i) {
        if (kSensors[i].table == nullptr) continue;
        for (int index = 0; index < kSamplesPerDay; ++index) {
            // Refused readings are left out here, so the row counts below show if one was cached
            // after all.
            if (StateOf(index) != 0) continue;
            const std::string time = TimeText(dayStart + CDateTimeSpan(0, 0, index * 5, 0));
            expected[{std::to_string(kSensors[i].rtuId), kSensors[i].table, kSensors[i].column, time}] =
                ValueOf(i, index);
        }
    }
    for (const auto& [key, value] : expected) {
        const auto& [station, table, column, time] = key;
        const std::vector<Row> rows = FileRows(SlDataPath("SL_" + station + ".MDB"),
                                               "SELECT " + column + " FROM " + table + " WHERE TM = '" + time + "'");
        ASSERT_EQ(rows.size(), 1u) << station << " " << table << " " << time;
        EXPECT_EQ(Number(rows[0][0]), value) << station << " " << table << "." << column << " " << time;
    }
    // Nothing else was cached: no abnormal reading.
    for (const auto& [rtuId, sensors] : sensorsOfRtu) {
        // Includes tables for which the RTU has no sensor; there the wanted count is zero.
        for (const char* table : {"ST_PPTN_R", "ST_RIVER_R", "ST_RSVR_R", "ST_PUMP_R", "ST_WAS_R", "ST_V_R"}) {
            size_t rows =
                FileRows(SlDataPath("SL_" + std::to_string(rtuId) + ".MDB"), std::string("SELECT TM FROM ") + table)
                    .size();
            size_t wanted = 0;
            for (const auto& [key, value] : expected)
                wanted += std::get<0>(key) == std::to_string(rtuId) && std::get<1>(key) == table ? 1 : 0;
            // The state depends on the index alone, so both levels are accepted at the same times:
            // 494 expected values make 247 rows.
            if (std::string(table) == "ST_PUMP_R") wanted /= 2;  // both levels share one row
            EXPECT_EQ(rows, wanted) << rtuId << " " << table;
        }
    }
    EXPECT_TRUE(HostLogLinesWith("SaveLocalData").empty());
    EXPECT_TRUE(HostLogLinesWith("CSaveHisData").empty());
    // One database for each of the four RTUs, not for each of the eight sensors.
    EXPECT_EQ(StationDatabaseCount(), 4u);
    // Shows that the dispatcher did try the external database, without which the day would not
    // have tested its absence.
    EXPECT_GE(ExtDBConnectAttempts(), 1);
}

}  // namespace
}  // namespace localcachetest
