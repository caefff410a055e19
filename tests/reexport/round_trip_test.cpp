// Rows that the real-time path wrote, deleted or edited in the external
// database, come back from the station caches with the values, intervals,
// trends and FLAG that the real-time path gave them: every table, every RTU
// type, each database type, every engine.
#include <tuple>

#include "core/domain_types.h"
#include "core/sql_text.h"
#include "reexport/station_day_export.h"
#include "tests/reexport/reexport_fixture.h"

namespace reexporttest {
namespace {

constexpr int kRiver = 1204;
constexpr int kReservoir = 1300;
constexpr int kPump = 1400;
constexpr int kSluice = 1500;
const std::vector<std::string> kStations = {"1204", "1300", "1400", "1500"};

// Five-minute steps from 07:55, one before the first window.
constexpr int kSteps = 26;
CDateTime StepTime(int step)
{
    return At(0, 7, 55) + CDateTimeSpan(0, 0, 5 * step, 0);
}

// Levels that rise, fall and stay, by more than the steady band; three
// decimals, as the cache keeps them.
float LevelAt(float base, int step)
{
    static const int kPattern[] = {0, 1, 3, 3, 2, 4, 1, 1, 0, 2};
    return base + 0.004f * static_cast<float>(kPattern[step % 10]);
}

using Param = std::tuple<Engine, int>;

class RoundTripTest : public ReexportTest, public ::testing::WithParamInterface<Param> {
protected:
    void SetUp() override
    {
        ReexportTest::SetUp();
        HUX_REQUIRE_ENGINE(std::get<0>(GetParam()));
        UseDatabase(std::get<0>(GetParam()), Type());
        DefineRtu(kRiver, kRtuRiver, {kDataRainfall, kDataWaterLevel, kDataFactV});
        DefineRtu(kReservoir, kRtuReservoir, {kDataWaterLevel});
        DefineRtu(kPump, kRtuPumpingStation, {kDataWaterLevel, kDataPumpUpstream, kDataPumpDownstream});
        DefineRtu(kSluice, kRtuSluice, {kDataWaterLevel, kDataSluiceUpstream, kDataSluiceDownstream});
    }

    int Type() const { return std::get<1>(GetParam()); }

    void RunRealtimePath()
    {
        for (int step = 0; step < kSteps; ++step) {
            const CDateTime time = StepTime(step);
            Live(kRiver, kDataRainfall, time, 100.0f + 0.5f * static_cast<float>(step % 7 == 3 ? step - 1 : step));
            Live(kRiver, kDataWaterLevel, time, LevelAt(10.0f, step));
            if (Type() == 1) Live(kRiver, kDataFactV, time, 0.25f + 0.125f * static_cast<float>(step));
            Live(kReservoir, kDataWaterLevel, time, LevelAt(50.0f, step + 3));
            Live(kPump, kDataWaterLevel, time, LevelAt(4.0f, step + 5));
            Live(kPump, kDataPumpUpstream, time, 3.1f + 0.01f * static_cast<float>(step));
            Live(kPump, kDataPumpDownstream, time, 1.5f - 0.01f * static_cast<float>(step));
            Live(kSluice, kDataWaterLevel, time, LevelAt(6.0f, step + 7));
            Live(kSluice, kDataSluiceUpstream, time, 7.25f + 0.005f * static_cast<float>(step));
            Live(kSluice, kDataSluiceDownstream, time, 2.5f);
        }
    }

    // Edits every value column of the stations' rows in [from, to).
    void EditExternal(const CDateTime& from, const CDateTime& to)
    {
        const std::vector<std::pair<std::string, std::string>> edits = {
            {"ST_PPTN_R", "DRP=9.9"},          {"ST_RIVER_R", "Z=77, WPTN='4'"},
            {"ST_RSVR_R", "RZ=77, RWPTN='4'"}, {"ST_PUMP_R", "PPUPZ=77, PPDWZ=77"},
            {"ST_WAS_R", "UPZ=77, DWZ=77"},
        };
        for (const auto& [table, set] : edits) {
            for (const std::string& station : kStations)
                OnExternal("UPDATE " + Table(table) + " SET " + set + " WHERE STCD=" + huxtest::SqlLiteral(station) +
                           " AND TM>=" + huxtest::SqlLiteral(TimeText(from)) + " AND TM<" +
                           huxtest::SqlLiteral(TimeText(to)));
        }
    }

    // The two station-days of a run from 08:00 to 10:05.
    void ReExport()
    {
        for (const std::string& station : kStations) {
            OutStationData(station, {At(0, 8, 0), At(0, 9, 0), true});
            OutStationData(station, {At(0, 9, 0), At(0, 10, 5), false});
        }
    }

    // The five-minute rows only: with database type 2 the re-export adds
    // the hourly rows, which the real-time path leaves to the hourly thread.
    std::map<std::string, Rows> Snapshot()
    {
        std::map<std::string, Rows> snapshot = ExternalSnapshot(kStations, Type());
        if (Type() != 2) return snapshot;
        Rows fiveMinute;
        for (const Row& row : snapshot["ST_PPTN_R"]) {
            if (Number(row[3]) == 0.05) fiveMinute.push_back(row);
        }
        snapshot["ST_PPTN_R"] = fiveMinute;
        return snapshot;
    }
};

TEST_P(RoundTripTest, DeletedAndEditedRowsComeBackAsTheRealtimePathWroteThem)
{
    RunRealtimePath();
    const std::map<std::string, Rows> written = Snapshot();
    ASSERT_EQ(written.at("ST_RIVER_R").size(), 3u * kSteps) << "river, pumping and sluice stations";
    ASSERT_EQ(written.at("ST_WAS_R").size(), static_cast<size_t>(kSteps));
    EXPECT_EQ(CacheRows("1500", "ST_WAS_R", "TM").size(), static_cast<size_t>(kSteps));

    EditExternal(At(0, 8, 0), At(0, 9, 0));
    DeleteExternalFrom(kStations, At(0, 9, 0), Type());
    ASSERT_NE(Snapshot(), written);
    ReExport();

    const std::map<std::string, Rows> back = Snapshot();
    for (const auto& [table, rows] : written) EXPECT_EQ(back.at(table), rows) << table;
    EXPECT_TRUE(HostLogLinesWith("Error").empty());
}

TEST_P(RoundTripTest, ARunWritesNothingWhereTheRowsAreAsTheyWere)
{
    RunRealtimePath();
    const std::map<std::string, Rows> written = Snapshot();
    TakeStatements();
    ReExport();
    EXPECT_EQ(Snapshot(), written);
    // With database type 2 the hourly rows are new.
    for (const std::string& statement : TakeStatements()) {
        if (statement.find("WTH") == std::string::npos) {
            EXPECT_EQ(statement.rfind("INSERT", 0), std::string::npos) << "every row exists: " << statement;
        }
    }
}

std::string RoundTripName(const ::testing::TestParamInfo<Param>& info)
{
    return std::string(huxtest::EngineName(std::get<0>(info.param))) + "_type" +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EnginesAndTypes, RoundTripTest,
                         ::testing::Combine(::testing::ValuesIn(huxtest::kEveryEngine), ::testing::Values(0, 1, 2)),
                         RoundTripName);

}  // namespace
}  // namespace reexporttest
