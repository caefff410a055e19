// A replay through the real host program and plug-in fills every SL 323 table
// of every database type, and every station cache, with the rows the writers
// give.
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/huxhost/host_program_process.h"
#include "tests/support/files.h"
#include "tests/support/host_log.h"
#include "tests/support/settings_file.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/sql_connection.h"
#include "tests/support/work_dir.h"

namespace {

using huxtest::Engine;

struct ReplayCase {
    Engine engine;
    int type;
};

// GoogleTest finds this through argument-dependent lookup and uses it to print the parameter in
// failure messages, so it has to stay in the namespace of ReplayCase.
void PrintTo(const ReplayCase& c, std::ostream* out)
{
    *out << huxtest::EngineName(c.engine) << " type " << c.type;
}

// A row as text with its numbers normalised, so that SQLite's 12 and
// PostgreSQL's 12.0 compare equal.
std::string Normalised(const huxtest::Row& row)
{
    std::string text;
    for (const std::string& field : row) {
        char* end = nullptr;
        const double number = std::strtod(field.c_str(), &end);
        // A field counts as a number only if strtod consumes it to the end. For "2010-06-01
        // 08:00:00" it stops after 2010, so times stay text; the station code "1201" passes as a
        // number and prints unchanged.
        const bool numeric = !field.empty() && end != nullptr && *end == '\0' && field.find(':') == std::string::npos;
        char buffer[64];
        // %g drops trailing zeros, so 95.10 and 95.1 both give "95.1". It keeps six significant
        // digits, enough for the values here; 1234567 would become 1.23457e+06.
        if (numeric) std::snprintf(buffer, sizeof buffer, "%g", number);
        text += (text.empty() ? "" : " | ") + (numeric ? std::string(buffer) : field);
    }
    return text;
}

class ReplayThroughHost : public huxtest::WorkDirTest, public ::testing::WithParamInterface<ReplayCase> {
protected:
    // The order matters: the settings are derived from the database object, so it must exist
    // first, and the settings file must be written before a test starts the host program.
    void SetUp() override
    {
        WorkDirTest::SetUp();
        HUX_REQUIRE_ENGINE(GetParam().engine);
        m_database = std::make_unique<huxtest::Sl323Database>(GetParam().engine, GetParam().type);
        // In type 2 these four stations are the ones expected to get an hourly rain row, 1601 and
        // 1701 included although they have no other rain rows.
        for (const char* code : {"1201", "1501", "1601", "1701"}) m_database->AddStation(code);
        huxtest::SettingsFile settings = huxtest::SettingsFileFor(*m_database, GetParam().type);
        settings.testData = false;
        settings.errorData = false;
        huxtest::WriteSettingsFile(settings);
    }

    void TearDown() override
    {
        // The database goes before the base class clears up, the reverse of SetUp. Resetting is
        // harmless when SetUp ended before creating it.
        m_database.reset();
        WorkDirTest::TearDown();
    }

    // Runs the host program to its end on the fixed network and samples beside this test, which is
    // why the expected rows can be literals. The linger is passed on as text, in seconds.
    void Replay(const std::string& linger)
    {
        const std::string dir = SourceDir() + "/tests/integration/";
        const huxtest::ProgramResult result =
            huxtest::RunHuxhost({"run", HUX_PLUGIN_PATH, "--network", dir + "replay_network.txt", "--replay",
                                 dir + "replay_samples.txt", "--follow-clock", "--linger", linger});
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    // The table text lands just before ORDER BY, so a caller may append a WHERE clause to the
    // name, as the rain checks do. Sorting by station and time makes the result comparable with a
    // literal list.
    std::vector<std::string> Rows(const std::string& columns, const std::string& table)
    {
        std::vector<std::string> rows;
        for (const auto& row :
             m_database->Query("SELECT " + columns + " FROM " + m_database->Table(table) + " ORDER BY STCD, TM"))
            rows.push_back(Normalised(row));
        return rows;
    }

    // A cache file belongs to one station, so time alone orders its rows and the station code
    // picks the file.
    std::vector<std::string> CacheRows(const std::string& station, const std::string& columns, const std::string& table)
    {
        std::vector<std::string> rows;
        for (const auto& row : huxtest::QuerySqliteFile(PathIn("SLData/SL_" + station + ".MDB"),
                                                        "SELECT " + columns + " FROM " + table + " ORDER BY TM"))
            rows.push_back(Normalised(row));
        return rows;
    }

    bool TypeOne() const { return GetParam().type == 1; }
    std::unique_ptr<huxtest::Sl323Database> m_database;
};

using Texts = std::vector<std::string>;

TEST_P(ReplayThroughHost, EveryTableHoldsTheRowsOfItsWriter)
{
    // Type 2 changes three expectations: the linger, the INTV of the 09:30 rain row, and the
    // presence of hourly rows.
    const bool hourly = GetParam().type == 2;
    // The last batch sets the host clock to 10:10: in type 2 the hourly thread
    // then computes the hour up to 10:00 at its first wake-up, 15 s after start.
    Replay(hourly ? "20" : "2");
    // Rain: increments since the previous reading; the abnormal 08:10 reading
    // and the test batch are dropped; 1 h 30 min reads 1.30 except in type 2.
    const Texts fiveMinuteRain{"1201 | 2010-06-01 08:00:00 | 0 | 0", "1201 | 2010-06-01 08:05:00 | 0.5 | 0.05",
                               "1501 | 2010-06-01 08:00:00 | 0 | 0",
                               std::string("1501 | 2010-06-01 09:30:00 | 1.5 | ") + (hourly ? "0.05" : "1.3")};
    // INTV tells the two kinds of rain row apart: 1 marks the hourly ones, queried next. Station
    // 1201 reads 10 and then 10.5 five minutes later, giving DRP 0.5 and INTV 0.05; a first
    // reading has nothing before it and gives 0 for both.
    EXPECT_EQ(Rows("STCD, TM, DRP, INTV", "ST_PPTN_R WHERE INTV < 1 OR INTV > 1"), fiveMinuteRain);
    // The hour runs from 09:00 to 10:00, so the 1.5 that 1501 gained at 09:30 counts, while the
    // 0.5 of 1201 at 08:05 lies before it and leaves 0. WTH is 7 for the station with rain and 8
    // for the dry ones.
    EXPECT_EQ(Rows("STCD, TM, DRP, WTH", "ST_PPTN_R WHERE INTV = 1"),
              hourly ? (Texts{"1201 | 2010-06-01 10:00:00 | 0 | 8", "1501 | 2010-06-01 10:00:00 | 1.5 | 7",
                              "1601 | 2010-06-01 10:00:00 | 0 | 8", "1701 | 2010-06-01 10:00:00 | 0 | 8"})
                     : Texts{});
    // FLAG is queried only in type 1, so the column list and the expected rows get their extra
    // field together or not at all.
    const std::string flag = TypeOne() ? ", FLAG" : "";
    const std::string flagOne = TypeOne() ? " | 1" : "";
    const std::string flagZero = TypeOne() ? " | 0" : "";
    // RWPTN, like WPTN below, compares a level with the previous one: 6 for a first reading, 5 for
    // the rise from 95 to 95.1, and 4 for the fall from 12.34 to 12.33.
    EXPECT_EQ(
        Rows("STCD, TM, RZ, RWPTN" + flag, "ST_RSVR_R"),
        (Texts{"1201 | 2010-06-01 08:00:00 | 95 | 6" + flagOne, "1201 | 2010-06-01 08:05:00 | 95.1 | 5" + flagZero}));
    EXPECT_EQ(
        Rows("STCD, TM, Z, WPTN" + flag, "ST_RIVER_R"),
        (Texts{"1501 | 2010-06-01 08:00:00 | 12.34 | 6" + flagZero, "1501 | 2010-06-01 09:30:00 | 12.33 | 4" + flagOne,
               "1701 | 2010-06-01 08:00:00 | 8.5 | 6" + flagZero}));
    // Both levels of the same time must share one row; two half-filled rows would fail here.
    EXPECT_EQ(Rows("STCD, TM, PPUPZ, PPDWZ" + flag, "ST_PUMP_R"),
              (Texts{"1601 | 2010-06-01 08:00:00 | 3.1 | 5.25" + flagZero}));
    EXPECT_EQ(Rows("STCD, TM, UPZ, DWZ" + flag, "ST_WAS_R"),
              (Texts{"1701 | 2010-06-01 08:00:00 | 8.8 | 7.1" + flagZero}));
    if (TypeOne()) {
        EXPECT_EQ(Rows("STCD, TM, FACTV", "ST_V_R"), (Texts{"1501 | 2010-06-01 08:00:00 | 0.25"}));
    }

    // The caches keep the readings as delivered, one file per station.
    EXPECT_EQ(CacheRows("1201", "TM, DRP", "ST_PPTN_R"),
              (Texts{"2010-06-01 08:00:00 | 10", "2010-06-01 08:05:00 | 10.5"}));
    EXPECT_EQ(CacheRows("1201", "TM, RZ", "ST_RSVR_R"),
              (Texts{"2010-06-01 08:00:00 | 95", "2010-06-01 08:05:00 | 95.1"}));
    EXPECT_EQ(CacheRows("1501", "TM, Z", "ST_RIVER_R"),
              (Texts{"2010-06-01 08:00:00 | 12.34", "2010-06-01 09:30:00 | 12.33"}));
    EXPECT_EQ(CacheRows("1501", "TM, FACTV", "ST_V_R").size(), TypeOne() ? 1u : 0u);
    EXPECT_EQ(CacheRows("1601", "TM, PPUPZ, PPDWZ", "ST_PUMP_R"), (Texts{"2010-06-01 08:00:00 | 3.1 | 5.25"}));
    EXPECT_EQ(CacheRows("1701", "TM, Z", "ST_RIVER_R"), (Texts{"2010-06-01 08:00:00 | 8.5"}));
    EXPECT_FALSE(huxtest::FileExists(PathIn("SLData/SL_1301.MDB"))) << "an RTU of type 3 is not exported";
    // Rows can be right although an error was logged on the way, so the log is checked as well.
    EXPECT_EQ(huxtest::HostLogLinesWith("Error"), Texts{});
}

std::vector<ReplayCase> EveryEngineAndType()
{
    std::vector<ReplayCase> cases;
    for (const Engine engine : huxtest::kEveryEngine)
        for (const int type : {0, 1, 2}) cases.push_back({engine, type});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EnginesAndTypes, ReplayThroughHost, ::testing::ValuesIn(EveryEngineAndType()),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique, hence engine and type joined by
                             // an underscore.
                             return std::string(huxtest::EngineName(info.param.engine)) + "_type" +
                                    std::to_string(info.param.type);
                         });

}  // namespace
