// What the log says about the external connection beyond the lines of
// failed statements: one line when connecting starts to fail and one when it
// works again, and one hint per cause that a setting explains; never one per
// sample, and never a password.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "core/catch_up_setting.h"
#include "core/domain_types.h"
#include "core/plugin_state.h"
#include "core/settings.h"
#include "host/huxbase.h"
#include "odbc/configuration.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_diagnosis.h"
#include "sl323/ext_db_exec.h"
#include "sl323/ext_db_schema.h"
#include "sl323/writers.h"
#include "tests/sl323/writers_fixture.h"
#include "tests/support/files.h"
#include "tests/support/odbc_ini.h"

namespace writerstest {
namespace {

using namespace std::chrono_literals;
using huxtest::HostLogLines;

// Each batch of writes holds this many samples. The count in the expected text "after 10 failed
// connects" is a literal that follows from it (two attempts for each of 5 samples), so the two
// must change together.
constexpr int kSamples = 5;

// The texts of the lines, without their time stamps.
std::vector<std::string> LogTexts()
{
    std::vector<std::string> texts;
    // The time stamp and its separator fill the first 20 characters; substr throws on a line
    // shorter than that, which fails the test.
    for (const std::string& line : HostLogLines()) texts.push_back(line.substr(20));
    return texts;
}

class ExtDbReportingTest : public ExtDbFixture {
protected:
    // Starts from the current settings so that only the source name changes and the database type
    // set up before stays in force.
    void UseSource(const std::string& source)
    {
        SettingsValues values = CurrentSettings();
        values.sourceName = source;
        ReplaceSettings(values);
    }

    void WriteLevels(int first)
    {
        for (int i = first; i < first + kSamples; ++i)
            WriteWaterLevel(Reading(MinutesAfterBase(5 * i), 1.0f + i), kStation, kRtuRiver);
    }
};

TEST_F(ExtDbReportingTest, UnreachableDatabaseIsLoggedWhenItStartsAndWhenItEnds)
{
    UseDatabase(huxtest::Engine::sqlite, 0);
    SetExtDBReconnectPause(0ms);
    UseSource("HYDRO");
    WriteLevels(0);
    ASSERT_EQ(ExtDBConnectAttempts(), 2 * kSamples);

    UseSource("SL323");
    WriteLevels(kSamples);
    EXPECT_EQ(Rows("ST_RIVER_R", "Z").size(), static_cast<size_t>(kSamples));
    EXPECT_EQ(LogTexts(),
              (std::vector<std::string>{
                  "SL323: cannot connect to the external database \"HYDRO\"; samples are kept in the station caches "
                  "only, and are not sent when it answers unless re-exported ([CATCHUP] ENABLE=1 sends them by "
                  "itself) (SQLSTATE=IM002 NativeError=0 Message=[unixODBC][Driver Manager]Data source "
                  "name not found and no default driver specified)",
                  "SL323 hint: no ODBC data source is named \"HYDRO\"; set [DATABASE] SOURCENAME in SL323.ini to a "
                  "data source of " +
                      odbc::CurrentConfigurationFiles().systemDataSources,
                  "SL323: connected to the external database \"SL323\" again, after 10 failed connects",
              }));
}

// With the catch-up on, the line says that the outage's samples are owed
// and sent by themselves; without it (above), that they are not.
TEST_F(ExtDbReportingTest, TheUnreachableLineSaysWhatTheCatchUpWillDo)
{
    UseDatabase(huxtest::Engine::sqlite, 0);
    SetExtDBReconnectPause(0ms);
    huxtest::WriteFile(PathIn("catch_up.ini"), "[CATCHUP]\nENABLE=1\n");
    ReadCatchUpSetting(PathIn("catch_up.ini"));
    UseSource("HYDRO");
    WriteLevels(0);
    ASSERT_FALSE(LogTexts().empty());
    EXPECT_EQ(LogTexts().front().rfind("SL323: cannot connect to the external database \"HYDRO\"; samples are kept "
                                       "in the station caches and owed, and the catch-up sends them when it answers "
                                       "(SQLSTATE=IM002",
                                       0),
              0u)
        << LogTexts().front();
    ResetCatchUpSetting();
}

// The ODBC variables of the process, unset for a while and put back.
class UnsetVariables {
public:
    explicit UnsetVariables(std::vector<std::string> names) : m_names(std::move(names))
    {
        for (const std::string& name : m_names) {
            const char* value = std::getenv(name.c_str());
            m_values.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name.c_str());
        }
    }
    ~UnsetVariables()
    {
        for (size_t i = 0; i < m_names.size(); ++i) {
            if (m_values[i]) setenv(m_names[i].c_str(), m_values[i]->c_str(), 1);
        }
    }
    UnsetVariables(const UnsetVariables&) = delete;
    UnsetVariables& operator=(const UnsetVariables&) = delete;

private:
    std::vector<std::string> m_names;
    std::vector<std::optional<std::string>> m_values;
};

// With ODBCSYSINI or ODBCINI unset unixODBC reads the machine's and the
// user's own lists: the hint names the unset variables before SOURCENAME.
TEST_F(ExtDbReportingTest, AnUnknownDataSourceWithTheListVariablesUnsetNamesThem)
{
    UseDatabase(huxtest::Engine::sqlite, 0);
    SetExtDBReconnectPause(0ms);
    const struct {
        std::vector<std::string> unset;
        std::string named;
        std::string exported;
    } cases[] = {
        {{"ODBCSYSINI", "ODBCINI"}, "ODBCSYSINI and ODBCINI are not set", "export ODBCSYSINI and ODBCINI for "},
        {{"ODBCINI"}, "ODBCINI is not set", "export ODBCINI for "},
        {{"ODBCSYSINI"}, "ODBCSYSINI is not set", "export ODBCSYSINI for "},
    };
    int source = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const std::string name = "DEPLOYED" + std::to_string(++source);
        std::string hint;
        {
            const UnsetVariables unset(c.unset);
            const odbc::ConfigurationFiles files = odbc::CurrentConfigurationFiles();
            hint = "SL323 hint: no ODBC data source is named \"" + name + "\" in " + files.systemDataSources + " or " +
                   files.userDataSources + " (" + c.named + "); " + c.exported +
                   "the folder of the deployment's ODBC lists in whatever starts the host (README: ODBC "
                   "configuration), or set [DATABASE] SOURCENAME in SL323.ini to a data source of " +
                   files.systemDataSources;
            UseSource(name);
            WriteLevels(0);
        }
        const std::vector<std::string> hints = HostLogLinesWith("SL323 hint: no ODBC data source is named \"" + name);
        ASSERT_EQ(hints.size(), 1u);
        EXPECT_EQ(hints[0].substr(0, hint.size()), hint);
    }
    // With both set, the hint is about SOURCENAME alone.
    UseSource("DEPLOYED0");
    WriteLevels(0);
    EXPECT_EQ(
        HostLogLinesWith("SL323 hint: no ODBC data source is named \"DEPLOYED0\"; set [DATABASE] SOURCENAME").size(),
        1u);
}

class ExtDbReportingHintTest : public ExtDbTest {
protected:
    void WriteLevels(int first)
    {
        for (int i = first; i < first + kSamples; ++i)
            WriteWaterLevel(Reading(MinutesAfterBase(5 * i), 1.0f + i), kStation, kRtuRiver);
    }
};

// Every statement of the wrong type fails; its lines come for the first of
// them, the others are counted. The hint comes once per table and column,
// and again once the settings change, with the failure's lines: the count
// is said, and the failure is logged in full once more.
TEST_P(ExtDbReportingHintTest, HintComesOncePerCauseBesideEveryFailedStatement)
{
    UseDatabase(0);
    SetType(1);
    WriteLevels(0);
    const std::string table = Table("ST_RIVER_R");
    const std::string hint =
        "SL323 hint: table " + table +
        " of the external database has no column FLAG; set [DATABASE] TYPE in SL323.ini to the "
        "layout of the database (now 1; TYPE=1 writes it into the level tables), or add the column";
    EXPECT_EQ(HostLogLinesWith("SL323 Error SQL: INSERT INTO " + table).size(), 1u);
    ASSERT_EQ(HostLogLinesWith("SL323 hint: ").size(), 1u);
    EXPECT_EQ(HostLogLinesWith("SL323 hint: ")[0], hint);

    // The hint follows the lines of the statement that first failed.
    const std::vector<std::string> texts = LogTexts();
    const auto at = std::find(texts.begin(), texts.end(), hint);
    ASSERT_NE(at, texts.begin());
    EXPECT_EQ((at - 1)->rfind("SQLSTATE=", 0), 0u) << *(at - 1);

    {
        std::lock_guard lock(ExtDBLock());
        ForgetFailedExtDBConnect();
    }
    WriteLevels(kSamples);
    EXPECT_EQ(HostLogLinesWith("SL323 hint: ").size(), 2u);
    EXPECT_EQ(HostLogLinesWith("SL323 Error SQL: INSERT INTO " + table).size(), 2u);
    const std::vector<std::string> counted = HostLogLinesWith("SL323: the same failure ");
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].rfind(
                  "SL323: the same failure " + std::to_string(kSamples - 1) + " more times: INSERT INTO " + table, 0),
              0u)
        << counted[0];
}

// A column that the database keeps in another type than the standard's, and
// the station whose rows it refuses.
struct WrongTypeCase {
    huxtest::Engine engine;
    const char* alteration;  // follows "ALTER TABLE <table> "
    const char* station;
};

const WrongTypeCase kWrongTypeCases[] = {
    // An integer expression for a boolean: 42804.
    {huxtest::Engine::postgresql, "ALTER COLUMN FLAG TYPE boolean USING FLAG <> 0", kStation},
    // A code that is no number: 22P02.
    {huxtest::Engine::postgresql, "ALTER COLUMN STCD TYPE integer USING STCD::integer", "A1204"},
    // The flag 0 is no value of the enumeration: 1265, SQLSTATE 01000.
    {huxtest::Engine::mariadb, "MODIFY FLAG enum('Y','N')", kStation},
    // A level is no date: 1292, SQLSTATE 22008.
    {huxtest::Engine::mariadb, "MODIFY Z date", kStation},
    // A code that is no number: 1366, SQLSTATE 22007.
    {huxtest::Engine::mariadb, "MODIFY STCD integer NOT NULL", "A1204"},
};

// Such a column refuses every row: the hint says so once and points to the
// check that names the column. SQLite takes any value into any column.
TEST_P(ExtDbReportingHintTest, AColumnOfTheWrongTypeIsHintedOnce)
{
    if (GetParam() == huxtest::Engine::sqlite) GTEST_SKIP() << "SQLite refuses no value for its column's type";
    for (const WrongTypeCase& c : kWrongTypeCases) {
        if (c.engine != GetParam()) continue;
        SCOPED_TRACE(c.alteration);
        UseDatabase(1);
        SetType(1);
        const std::string table = Table("ST_RIVER_R");
        ASSERT_TRUE(Db().Sql().Exec("ALTER TABLE " + table + " " + c.alteration));
        const size_t hintsBefore = HostLogLinesWith("SL323 hint: ").size();
        for (int i = 0; i < kSamples; ++i)
            WriteWaterLevel(Reading(MinutesAfterBase(5 * i), 1.0f + i), c.station, kRtuRiver);

        EXPECT_EQ(Db().Query("SELECT COUNT(*) FROM " + table), (std::vector<huxtest::Row>{{"0"}}));
        const std::vector<std::string> hints = HostLogLinesWith("SL323 hint: ");
        ASSERT_EQ(hints.size(), hintsBefore + 1) << huxtest::ReadFile(PathIn("huxhost.log"));
        EXPECT_EQ(hints.back(), "SL323 hint: a column of " + table +
                                    " in the external database is of a type that does not take the value; give its "
                                    "columns the standard's types: sl323check names each column that differs, with "
                                    "the fix");
        std::lock_guard lock(ExtDBLock());
        ForgetFailedExtDBConnect();
    }
}

WRITERS_INSTANTIATE(ExtDbReportingHintTest);

// A connection string with a password in SOURCENAME, and the password
// setting: neither reaches the log.
TEST_F(ExtDbReportingTest, PasswordsNeverReachTheLog)
{
    SettingsValues values;
    // Nothing is expected to listen on port 1, so the connect fails and the log has to name this
    // source.
    values.sourceName = "DRIVER={PostgreSQL Unicode};Servername=127.0.0.1;Port=1;Database=x;PWD=topsecret;";
    values.user = "sl323";
    values.password = "alsosecret";
    ReplaceSettings(values);
    ExecExtDBSQL("SELECT 1");
    const std::string log = huxtest::ReadFile(PathIn("huxhost.log"));
    // Checked first, because the searches for the passwords below would also pass on an empty log.
    ASSERT_NE(log.find("SL323: cannot connect to the external database \"DRIVER={PostgreSQL Unicode};Servername="
                       "127.0.0.1;Port=1;Database=x;PWD=...;\""),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("topsecret"), std::string::npos) << log;
    EXPECT_EQ(log.find("alsosecret"), std::string::npos) << log;
}

// A statement with the table name, owner prefix included, and the station code expected from it. A
// doubled quote in the statement comes back single: '12''4' gives 12'4.
struct StatementCase {
    const char* text;
    const char* table;
    const char* code;
};

// The statements of the writers and probes: their table and station code.
const StatementCase kStatementCases[] = {
    {"INSERT INTO WDS.ST_RIVER_R (STCD,TM,Z,WPTN) VALUES ('1204',{ts '2010-06-01 08:00:00'},1.000,6)", "WDS.ST_RIVER_R",
     "1204"},
    {"UPDATE ST_PUMP_R SET PPUPZ=1.000 WHERE STCD = '12''4' AND TM = {ts '2010-06-01 08:00:00'}", "ST_PUMP_R", "12'4"},
    {"SELECT STCD,TM FROM WDS.ST_PPTN_R WHERE STCD='60101500' AND TM={ts '2010-06-01 08:00:00'}", "WDS.ST_PPTN_R",
     "60101500"},
    {"INSERT INTO ST_PPTN_R (STCD,TM,DRP,INTV) \t\t\t\t\t  VALUES ('A',{ts '2010-06-01 08:00:00'},0.5,'0.05')",
     "ST_PPTN_R", "A"},
    {"SELECT 1", "", ""},
};

TEST(ExtDbDiagnosis, StatementsNameTheirTableAndStation)
{
    for (const StatementCase& c : kStatementCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StatementTable(c.text), c.table);
        EXPECT_EQ(StatementStationCode(c.text), c.code);
    }
}

// The key matches in either case and keeps its spelling, and every occurrence is masked. A value
// ends at the next semicolon, so "pwd=a;b" becomes "pwd=...;b".
TEST(ExtDbDiagnosis, OnlyPasswordValuesAreLeftOutOfADataSourceLabel)
{
    EXPECT_EQ(DataSourceLabel("SL323"), "\"SL323\"");
    EXPECT_EQ(DataSourceLabel("DRIVER={SQLite3};Database=/x.db;pwd=a;b"),
              "\"DRIVER={SQLite3};Database=/x.db;pwd=...;b\"");
    EXPECT_EQ(DataSourceLabel("PWD=x;UID=u;PWD=y"), "\"PWD=...;UID=u;PWD=...\"");
}

// An empty column name asks about the table alone, and a column that no type writes gives an empty
// list. FLAG belongs to type 1 only, which is what the hint for a missing column tells the user.
TEST(ExtDbDiagnosis, TypesNameWhatTheirStatementsWrite)
{
    EXPECT_EQ(TypesNaming("ST_RIVER_R", "FLAG"), (std::vector<int>{1}));
    EXPECT_EQ(TypesNaming("ST_PPTN_R", "WTH"), (std::vector<int>{2}));
    EXPECT_EQ(TypesNaming("ST_V_R", ""), (std::vector<int>{1}));
    EXPECT_EQ(TypesNaming("ST_RIVER_R", "Z"), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(TypesNaming("ST_RIVER_R", "Q").empty());
}

}  // namespace
}  // namespace writerstest
