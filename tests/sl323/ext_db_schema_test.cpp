// The tables and columns that sl323check asks of the external database are
// those that the plug-in's statements name: a database made of exactly
// these, per type, takes every writer's insert and update, the station
// probe and the hourly rows without one failed statement.
#include "sl323/ext_db_schema.h"

#include "core/domain_types.h"
#include "core/settings.h"
#include "sl323/ext_db_probe.h"
#include "sl323/hourly_rainfall.h"
#include "sl323/writers.h"
#include "tests/sl323/writers_fixture.h"
#include "tests/support/files.h"
#include "tests/support/odbc_ini.h"
#include "tests/support/store_results.h"

namespace writerstest {
namespace {

class WrittenTablesTest : public ExtDbFixture, public ::testing::WithParamInterface<int> {
protected:
    // A SQLite database of the listed columns only, as the data source SL323.
    void MakeListedDatabase(int type)
    {
        const std::string file = PathIn("listed.db");
        huxtest::SqlConnection sql(huxtest::SqliteFileConnectionString(file));
        for (const WrittenTable& table : WrittenTables(DatabaseTypeOf(type))) {
            std::string columns;
            for (const char* column : table.columns) columns += std::string(columns.empty() ? "" : ", ") + column;
            sql.Exec(std::string("CREATE TABLE ") + table.name + " (" + columns + ")");
        }
        sql.Exec("INSERT INTO ST_STBPRP_B (STCD) VALUES ('1204')");
        ASSERT_TRUE(huxtest::RegisterDataSource("SL323", "SQLite3", {{"Database", file}}));
        SettingsValues values;
        values.sourceName = "SL323";
        values.type = type;
        ReplaceSettings(values);
    }

    // Each writer twice: an insert, then an update of the same row.
    void WriteEveryKind()
    {
        for (int pass = 0; pass < 2; ++pass) {
            const HuxSample sample = Reading(BaseTime(), 1.0f + pass);
            WriteRainfall(sample, kStation);
            WriteWaterLevel(sample, kStation, kRtuRiver);
            WriteWaterLevel(sample, kStation, kRtuReservoir);
            for (const int dataType : {kDataPumpUpstream, kDataPumpDownstream})
                WritePumpLevel(sample, kStation, dataType);
            for (const int dataType : {kDataSluiceUpstream, kDataSluiceDownstream})
                WriteSluiceLevel(sample, kStation, dataType);
            if (HasFactVTable(CurrentDatabaseType())) WriteFactV(sample, kStation);
            if (HasHourlyRainfall(CurrentDatabaseType())) ComputeStationHourlyRainfall(kStation, MinutesAfterBase(70));
        }
    }
};

TEST_P(WrittenTablesTest, EveryStatementRunsOnTheListedColumnsAlone)
{
    MakeListedDatabase(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ExtDBStationExists(kStation).kind(), huxtest::kDone);
    WriteEveryKind();
    EXPECT_EQ(huxtest::ReadFile(PathIn("huxhost.log")), "");
    EXPECT_EQ(ExtDBRecordExists(kStation, BaseTime(), table::kRiver).kind(), huxtest::kDone);
}

INSTANTIATE_TEST_SUITE_P(Types, WrittenTablesTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "type" + std::to_string(info.param); });

}  // namespace
}  // namespace writerstest
