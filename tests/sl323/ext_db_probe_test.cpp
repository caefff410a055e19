// The two existence checks of the external database: their statements with
// and without owner prefix, the five-minute condition of the rainfall probe,
// and their answers.
#include "sl323/ext_db_probe.h"

#include <sqlext.h>

#include <functional>
#include <mutex>
#include <utility>

#include "core/plugin_state.h"
#include "core/settings.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_exec.h"
#include "tests/sl323/writers_fixture.h"
#include "tests/support/odbc_ini.h"
#include "tests/support/store_results.h"

namespace writerstest {
namespace {

const CDateTime kRowTime(2010, 6, 1, 8, 0, 0);

class ExtDbProbeTest : public ExtDbTest {};

TEST_P(ExtDbProbeTest, StationCheck)
{
    UseDatabase(0);
    Db().AddStation("1204");
    Db().AddStation("12'4");

    EXPECT_EQ(ExtDBStationExists("1204").kind(), huxtest::kDone);
    EXPECT_EQ(ExtDBStationExists("9999").kind(), huxtest::kNoRow);
    EXPECT_EQ(ExtDBStationExists("12'4").kind(), huxtest::kDone);
    EXPECT_EQ(ExtDBStationExists("' OR ''='").kind(), huxtest::kNoRow);

    const std::vector<std::string> statements = TakeStatements();
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0], "SELECT STCD FROM " + Table("ST_STBPRP_B") + " WHERE STCD='1204'");
    EXPECT_EQ(statements[2], "SELECT STCD FROM " + Table("ST_STBPRP_B") + " WHERE STCD='12''4'");
    EXPECT_TRUE(HostLogLinesWith("SL323 Error SQL: ").empty());
}

TEST_P(ExtDbProbeTest, RowCheckMatchesStationAndTime)
{
    UseDatabase(1);
    ASSERT_TRUE(Db().Sql().Exec("INSERT INTO " + Table("ST_RIVER_R") +
                                " (STCD,TM,Z) VALUES ('1204',{ts '2010-06-01 08:00:00'},1.5)"));
    EXPECT_EQ(ExtDBRecordExists("1204", kRowTime, "ST_RIVER_R").kind(), huxtest::kDone);
    EXPECT_EQ(ExtDBRecordExists("1204", kRowTime + CDateTimeSpan(0, 0, 5, 0), "ST_RIVER_R").kind(), huxtest::kNoRow);
    EXPECT_EQ(ExtDBRecordExists("1205", kRowTime, "ST_RIVER_R").kind(), huxtest::kNoRow);
    EXPECT_EQ(ExtDBRecordExists("1204", kRowTime, "ST_RSVR_R").kind(), huxtest::kNoRow);
    EXPECT_TRUE(HostLogLinesWith("SL323 Error SQL: ").empty());
}

// The statements as a failing probe logs them (the tables are gone): only the
// rainfall table, named exactly, with database type 2 asks for INTV 0.05.
TEST_P(ExtDbProbeTest, FiveMinuteConditionOnlyForRainfallWithTypeTwo)
{
    UseDatabase(2);
    ASSERT_TRUE(Db().Sql().Exec("DROP TABLE " + Table("ST_PPTN_R")));
    ASSERT_TRUE(Db().Sql().Exec("DROP TABLE " + Table("ST_RIVER_R")));
    const std::string owner = Db().OwnerPrefix().empty() ? "" : Db().OwnerPrefix() + ".";
    const std::string where = " WHERE STCD='1204' AND TM={ts '2010-06-01 08:00:00'}";
    const struct {
        const char* table;
        int type;
        bool fiveMinute;
    } cases[] = {
        {"ST_PPTN_R", 2, true},   {"ST_PPTN_R", 0, false}, {"ST_PPTN_R", 1, false},
        {"ST_RIVER_R", 2, false}, {"st_pptn_r", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " type " + std::to_string(c.type));
        SetType(c.type);
        EXPECT_EQ(ExtDBRecordExists("1204", kRowTime, c.table).kind(), huxtest::kFailed);
        const std::vector<std::string> logged = HostLogLinesWith("SL323 Error SQL: ");
        ASSERT_FALSE(logged.empty());
        const std::string expected =
            c.fiveMinute ? "SL323 Error SQL: SELECT STCD,TM,INTV FROM " + owner + c.table + where + " AND INTV=0.05"
                         : "SL323 Error SQL: SELECT STCD,TM FROM " + owner + c.table + where;
        EXPECT_EQ(logged.back(), expected);
    }
    // Types 0 and 1 give the same statement: its second failure is counted,
    // not logged again.
    EXPECT_EQ(HostLogLinesWith("SL323 Error SQL: ").size(), 4u);
}

// Statements of any length are carried whole (the station check of a code
// of 3000 characters, a statement padded past 1000 characters).
TEST_P(ExtDbProbeTest, LongStatementsAreCarriedWhole)
{
    UseDatabase(0);
    const std::string longCode(3000, '7');
    EXPECT_EQ(ExtDBStationExists(longCode).kind(), huxtest::kNoRow);
    EXPECT_EQ(ExtDBRecordExists(longCode, kRowTime, "ST_RIVER_R").kind(), huxtest::kNoRow);
    ExecExtDBSQL("INSERT INTO " + Table("ST_STBPRP_B") + " (STCD,STNM) VALUES ('1204','x')" + std::string(1200, ' '));

    EXPECT_EQ(ExtDBStationExists("1204").kind(), huxtest::kDone);
    const std::vector<std::string> statements = TakeStatements();
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_NE(statements[0].find("STCD='" + longCode + "'"), std::string::npos);
    EXPECT_NE(statements[1].find("STCD='" + longCode + "'"), std::string::npos);
    EXPECT_TRUE(HostLogLinesWith("SL323 Error SQL: ").empty());
}

// Every answer that the probes give, on each engine: the row there, no such
// row, a statement that the database refuses (its tables gone), and the
// database out of reach (last: the pause after a failed connect follows).
TEST_P(ExtDbProbeTest, EachProbeAnswersDoneNoRowFailedOrUnreachable)
{
    UseDatabase(1);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        StoreResult::Kind answer;
    };
    const auto addRow = [this] {
        Db().AddStation("1204");
        ASSERT_TRUE(Db().Sql().Exec("INSERT INTO " + Table("ST_RIVER_R") +
                                    " (STCD,TM,Z) VALUES ('1204',{ts '2010-06-01 08:00:00'},1.5)"));
    };
    const auto removeRow = [this] {
        ASSERT_TRUE(Db().Sql().Exec("DELETE FROM " + Table("ST_STBPRP_B")));
        ASSERT_TRUE(Db().Sql().Exec("DELETE FROM " + Table("ST_RIVER_R")));
    };
    const auto dropTables = [this] {
        ASSERT_TRUE(Db().Sql().Exec("DROP TABLE " + Table("ST_STBPRP_B")));
        ASSERT_TRUE(Db().Sql().Exec("DROP TABLE " + Table("ST_RIVER_R")));
    };
    const auto loseDatabase = [this] {
        // The engine's driver, at a file or a port where nothing answers.
        const auto [driver, attributes] = [&]() -> std::pair<const char*, huxtest::Attributes> {
            switch (GetParam()) {
            case huxtest::Engine::sqlite:
                return {"SQLite3", {{"Database", PathIn("no/such/folder/SL323.db")}}};
            case huxtest::Engine::mariadb:
                return {huxtest::kMariadbDriver, {{"Server", "127.0.0.1"}, {"Port", "1"}, {"Database", "sl323"}}};
            case huxtest::Engine::postgresql:
                break;
            }
            return {"PostgreSQL Unicode", {{"Servername", "127.0.0.1"}, {"Port", "1"}, {"Database", "sl323"}}};
        }();
        ASSERT_TRUE(huxtest::RegisterDataSource("GONE", driver, attributes));
        SettingsValues gone = CurrentSettings();
        gone.sourceName = "GONE";
        ReplaceSettings(gone);
        CloseExtDB();
    };
    const Case kCases[] = {
        {"the row there", addRow, huxtest::kDone},
        {"no such row", removeRow, huxtest::kNoRow},
        {"the statement refused", dropTables, huxtest::kFailed},
        {"the database out of reach", loseDatabase, huxtest::kUnreachable},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(ExtDBStationExists("1204").kind(), c.answer);
        EXPECT_EQ(ExtDBRecordExists("1204", kRowTime, "ST_RIVER_R").kind(), c.answer);
    }
    EXPECT_EQ(HostLogLinesWith("SL323 Error SQL: ").size(), 2u) << "the two refused probes";
}

WRITERS_INSTANTIATE(ExtDbProbeTest);

class ProbeWithInfoTest : public ExtDbFixture {};

// A notice raised while the station table is read makes the server's driver
// answer the probe with success with information: the probe then says no
// row, even though the row is there, and nothing is logged or closed.
TEST_F(ProbeWithInfoTest, SuccessWithInformationAnswersNoSuchRow)
{
    HUX_REQUIRE_POSTGRES();
    UseDatabase(huxtest::Engine::postgresql, 0);
    Db().AddStation("1204");
    ASSERT_TRUE(Db().Sql().Exec("ALTER TABLE WDS.ST_STBPRP_B RENAME TO ST_STBPRP_B_ROWS"));
    ASSERT_TRUE(Db().Sql().Exec(
        "CREATE FUNCTION WDS.NOISY_STATIONS() RETURNS SETOF WDS.ST_STBPRP_B_ROWS AS "
        "$$ BEGIN RAISE NOTICE 'station table read'; RETURN QUERY SELECT * FROM WDS.ST_STBPRP_B_ROWS; END $$ "
        "LANGUAGE plpgsql"));
    ASSERT_TRUE(Db().Sql().Exec("CREATE VIEW WDS.ST_STBPRP_B AS SELECT * FROM WDS.NOISY_STATIONS()"));
    const std::string probe = "SELECT STCD FROM WDS.ST_STBPRP_B WHERE STCD='1204'";
    {
        std::lock_guard lock(ExtDBLock());
        const ExtExecution execution = ExecuteOnExtDB(probe);
        ASSERT_EQ(execution.result.kind(), huxtest::kDone);
        ASSERT_EQ(execution.result.status().code(), SQL_SUCCESS_WITH_INFO) << "the driver reports the notice";
    }
    TakeStatements();

    EXPECT_EQ(ExtDBStationExists("1204").kind(), huxtest::kNoRow);
    EXPECT_EQ(TakeStatements(), (std::vector<std::string>{probe}));
    EXPECT_EQ(HostReadLog(), "");
    std::lock_guard lock(ExtDBLock());
    EXPECT_NE(ExtDBConnection(), nullptr);
}

}  // namespace
}  // namespace writerstest
