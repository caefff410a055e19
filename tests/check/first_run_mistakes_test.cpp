// The mistakes of an integrator's first hour, each tried as a person makes
// it: sl323check names the cause and the fix in the line of the check that
// fails, and a run of huxhost with the real plug-in says it in the host log,
// once, beside the lines that failed statements give.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>

#include "tests/check/first_run_fixture.h"
#include "tests/support/files.h"
#include "tests/support/host_log.h"
#include "tests/support/mariadb_server.h"
#include "tests/support/odbc_ini.h"
#include "tests/support/postgres_server.h"
#include "tests/support/sql_connection.h"

namespace firstrun {
namespace {

// A line of the check that must fail: it names the check, and holds the
// cause and the fix.
struct FailingCheck {
    std::string check;
    // Looked for anywhere in the line, while the fix counts only behind "; fix: ".
    std::string cause;
    std::string fix;
};

// One row of kMistakes. The test makes a database when there is an engine, calls make, compares
// the output of sl323check with failing, and runs huxhost only when logOnce or runError gives it
// something to look for. The constructor's defaults stand for a run that the host accepts: exit
// code 0 and no error line.
struct Mistake {
    Mistake(const char* name, std::optional<Engine> engine, int tablesType,
            std::function<void(FirstRunTest&, ProgramOptions&)> make, std::vector<FailingCheck> failing,
            std::vector<std::string> logOnce, int runExit = 0, std::string runError = {})
        : name(name),
          engine(engine),
          tablesType(tablesType),
          make(std::move(make)),
          failing(std::move(failing)),
          logOnce(std::move(logOnce)),
          runExit(runExit),
          runError(std::move(runError))
    {}

    const char* name;
    std::optional<Engine> engine;  // none: no database
    // The layout of the tables made, not the TYPE in SL323.ini, which make writes:
    // TypeOneAgainstMinistryTables has tables of type 0 and settings with TYPE=1. Unused without
    // an engine.
    int tablesType;
    // Makes the mistake in the folder; may change how the programs run.
    std::function<void(FirstRunTest&, ProgramOptions&)> make;
    // These checks must fail; a further failing check does not fail the test.
    std::vector<FailingCheck> failing;
    // What a run logs, each exactly once; not run when empty and no
    // runError is expected.
    std::vector<std::string> logOnce;
    // A run that the host refuses: its exit code and error line.
    int runExit;
    std::string runError;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// Mistake. Without it a failing case would show its parameter as raw bytes.
void PrintTo(const Mistake& mistake, std::ostream* out)
{
    *out << mistake.name;
}

// The settings of the README before it was mended: each comment after its
// value, as printed then.
constexpr const char* kCommentedSettings =
    "[TESTDATA]\n"
    "SAVEDATA=1        ; 0 drops batches that the host marks as test data\n"
    "[ERRORDATA]\n"
    "SAVEDATA=1        ; 0 drops samples whose state word marks them abnormal\n"
    "[DATABASE]\n"
    "SOURCENAME=SL323  ; ODBC data source of the SL 323 database\n"
    "PRENAME=          ; owner of the tables: WDS.ST_PPTN_R; empty for plain names\n"
    "USER=\n"
    "PASSWORD=\n"
    "TYPE=1            ; 0 ministry layout, 1 with FLAG and ST_V_R, 2 with hourly rainfall\n";
// The rest of the SOURCENAME line above, with both spaces before the ';'. The expected texts quote
// it as the name of the data source, so the two literals must change together.
constexpr const char* kCommentedSource = "SL323  ; ODBC data source of the SL 323 database";
// Ten characters: it just fits SLID TEXT(10) of the mapping table and is two more than an STCD of
// CHAR(8) holds.
constexpr const char* kLongCode = "6010150012";
// A login belongs to the whole server and not to one database, so it outlives the test's database
// unless it is dropped by itself.
constexpr const char* kPasswordRole = "hux_first_run_login";
// Stands in the expected texts for the owner prefix of the test's database,
// which on MariaDB is a database named afresh for each test.
constexpr const char* kOwner = "<owner>";
// The tables that TablesOutsideThePrefix moves out of the schema WDS on PostgreSQL. ALTER TABLE
// fails on a table that does not exist, so each name must be in a database of type 1.
const char* const kPrefixedTables[] = {"ST_STBPRP_B", "ST_PPTN_R", "ST_RIVER_R", "ST_RSVR_R",
                                       "ST_PUMP_R",   "ST_WAS_R",  "ST_V_R"};

// A text that does not hold from comes back unchanged and unreported. The patterns that the
// functions below pass must therefore follow the exact wording of SettingsText, or the settings
// stay correct and the mistake is not made. An empty from would match at every place and the loop
// would not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement may hold the pattern itself:
    // "a" to "aa" in "aba" gives "aaba", then, searching from 2, "aabaa", and ends.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// RTU 1204 of the example network mapped to a code, in a host database made
// as the plug-in makes it.
void MapFirstStation(FirstRunTest& test, const std::string& code)
{
    huxtest::SqlConnection host(huxtest::SqliteFileConnectionString(test.PathIn("HUXCOMM.MDB")));
    host.Exec("CREATE TABLE HUXTOSLID (RTUID INT NOT NULL PRIMARY KEY, SLID TEXT(10))");
    host.Exec("INSERT INTO HUXTOSLID (RTUID, SLID) VALUES (1204, " + huxtest::SqlLiteral(code) + ")");
    // Listed as a station too, so that the code is wrong by its length only and not also missing
    // from ST_STBPRP_B.
    test.Db().AddStation(code);
}

// The data source SL323 is registered, but the name looked for is the whole of kCommentedSource,
// because the ';' does not end the value.
void CommentedSettings(FirstRunTest& test, ProgramOptions&)
{
    test.WriteSettings(kCommentedSettings);
}

// Only the name in the settings changes; the database stays registered as SL323. The login needs
// the same name, so both checks fail with the same cause.
void UnknownSource(FirstRunTest& test, ProgramOptions&)
{
    test.WriteSettings(Replaced(test.SettingsText(1), "SOURCENAME=SL323", "SOURCENAME=HYDRO"));
}

// A login of the server's own whose password is "right".
struct PasswordLogin {
    std::string drop;
    std::string create;
};

// A PostgreSQL role may log in only when it is made with LOGIN, which a MariaDB user needs no word
// for. A MariaDB user named without a host part is accepted from any host.
PasswordLogin PasswordLoginOn(Engine engine)
{
    const std::string name = kPasswordRole;
    if (engine == Engine::mariadb)
        return {"DROP USER IF EXISTS " + name, "CREATE USER " + name + " IDENTIFIED BY 'right'"};
    return {"DROP ROLE IF EXISTS " + name, "CREATE ROLE " + name + " LOGIN PASSWORD 'right'"};
}

void WrongPassword(FirstRunTest& test, ProgramOptions&)
{
    const PasswordLogin login = PasswordLoginOn(test.Db().engine());
    // Noted before the login is made, so that it is dropped at the end even if a later step fails.
    // The drop on the next line clears a login left by a run that was broken off, over which
    // CREATE would fail.
    test.AdministerAfterwards(login.drop);
    test.Db().Sql().Exec(login.drop);
    test.Db().Sql().Exec(login.create);
    // The data source stays right, so its check can hold and the refusal comes from the server:
    // the login exists, but with the password "right", not "wrong".
    std::string text = Replaced(test.SettingsText(1), "USER=" + test.Db().User(), "USER=" + std::string(kPasswordRole));
    test.WriteSettings(Replaced(text, "PASSWORD=\n", "PASSWORD=wrong\n"));
}

void ServerDown(FirstRunTest& test, ProgramOptions&)
{
    // A local port on which nothing listens refuses a connection at once, so the case does not
    // have to wait for a timeout.
    huxtest::RegisterDataSource("SL323", "PostgreSQL Unicode",
                                {{"Servername", "127.0.0.1"}, {"Port", "1"}, {"Database", "hydro"}});
    // This case has no database to take an owner prefix from, so PRENAME is given here.
    test.WriteSettings(test.SettingsText(1, "WDS"));
}

// Connector/ODBC takes the server as Server, where psqlODBC has Servername.
void MariadbServerDown(FirstRunTest& test, ProgramOptions&)
{
    huxtest::RegisterDataSource("SL323", huxtest::kMariadbDriver,
                                {{"Server", "127.0.0.1"}, {"Port", "1"}, {"Database", "hydro"}});
    test.WriteSettings(test.SettingsText(1, "hydro"));
}

void RollbackOfWholeTransactions(FirstRunTest& test, ProgramOptions&)
{
    // The number behind the dash is psqlODBC's rollback on errors: with 1 a refused statement
    // undoes the whole transaction, with 2 only itself. UseDatabase has registered SL323 by now,
    // so a single value is changed in its entry.
    ASSERT_TRUE(huxtest::WriteDataSourceValue("SL323", "Protocol", "7.4-1"));
    test.WriteSettings(test.SettingsText(1, "WDS"));
}

// The missing file is the mistake, so there is nothing to make. The host still has to end with
// exit code 0, on its defaults.
void NoSettingsFile(FirstRunTest&, ProgramOptions&) {}

void NoSystemFolder(FirstRunTest& test, ProgramOptions& options)
{
    test.WriteSettings(test.SettingsText(1));
    // A name without a value is taken out of the environment of the programs. HOME points to the
    // test's folder because unixODBC also reads a user's own .odbc.ini there, and the lists of
    // whoever runs the tests must not count.
    options.environment = {{"ODBCSYSINI", std::nullopt},
                           {"ODBCINI", std::nullopt},
                           {"ODBCINSTINI", std::nullopt},
                           {"HOME", test.WorkDir()}};
}

// The data source list copied into a folder of its own, without the driver
// list beside it.
void NoDriverList(FirstRunTest& test, ProgramOptions& options)
{
    test.WriteSettings(test.SettingsText(1));
    const std::string folder = test.PathIn("odbc-only");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    huxtest::WriteFile(folder + "/odbc.ini", huxtest::ReadFile(huxtest::DataSourceFile()));
    // ODBCSYSINI is where unixODBC looks for odbcinst.ini, and this folder has only odbc.ini;
    // ODBCINSTINI is taken away because it could name another list. The host opens its own
    // database through the SQLite3 driver, so this run ends with exit code 1 instead of going on
    // with the caches.
    options.environment = {{"ODBCSYSINI", folder}, {"ODBCINI", folder + "/odbc.ini"}, {"ODBCINSTINI", std::nullopt}};
}

// A mistake only in a row whose tablesType is not 1: there the settings call for FLAG and ST_V_R,
// which tables of type 0 lack.
void TypeAgainstItsTables(FirstRunTest& test, ProgramOptions&)
{
    test.WriteSettings(test.SettingsText(1));
}

// PostgreSQL: the tables moved to public; SQLite has plain names anyway,
// and on MariaDB they stay in the data source's database, which is not WDS.
void TablesOutsideThePrefix(FirstRunTest& test, ProgramOptions&)
{
    if (test.Db().engine() == Engine::postgresql) {
        // The schema public is on PostgreSQL's default search path, so after the move a plain
        // ST_PPTN_R is found and WDS.ST_PPTN_R is not. That is the "but it has ST_PPTN_R" of the
        // expected cause.
        for (const char* table : kPrefixedTables)
            test.Db().Sql().Exec(std::string("ALTER TABLE WDS.") + table + " SET SCHEMA public");
    }
    test.WriteSettings(test.SettingsText(1, "WDS"));
}

// STCD of the standard, CHAR(8), against a code of ten characters: the
// server refuses the rows, SQLite takes them (and the check still tells).
void CodeLongerThanStcd(FirstRunTest& test, ProgramOptions&)
{
    // The servers keep the width of ST_STBPRP_B, since MapFirstStation still has to insert the
    // ten-character code there. This is why the expected cause names ST_PPTN_R for them, and
    // ST_STBPRP_B for SQLite, where that table is the narrowed one.
    switch (test.Db().engine()) {
    case Engine::postgresql:
        for (const char* table : {"ST_PPTN_R", "ST_RSVR_R"})
            test.Db().Sql().Exec(std::string("ALTER TABLE WDS.") + table + " ALTER COLUMN STCD TYPE char(8)");
        break;
    case Engine::mariadb:
        // MODIFY states the whole column anew, so NOT NULL is repeated along with the type.
        for (const char* table : {"ST_PPTN_R", "ST_RSVR_R"})
            test.Db().Sql().Exec("ALTER TABLE " + test.Db().Table(table) + " MODIFY STCD char(8) NOT NULL");
        break;
    case Engine::sqlite:
        // SQLite cannot change the type of a column in place, so the table is made again and the
        // stations dropped with it are added back. Its CHAR(8) is a declared width only: a longer
        // code is stored whole.
        test.Db().Sql().Exec("DROP TABLE ST_STBPRP_B");
        test.Db().Sql().Exec("CREATE TABLE ST_STBPRP_B (STCD CHAR(8) NOT NULL PRIMARY KEY, STNM varchar(30))");
        for (const std::string& station : kExampleStations) test.Db().AddStation(station);
        break;
    }
    MapFirstStation(test, kLongCode);
    test.WriteSettings(test.SettingsText(1));
}

void UnlistedStations(FirstRunTest& test, ProgramOptions&)
{
    // With the table empty, all four of kExampleStations are missing, hence "lacks 4 of the 4
    // codes".
    test.Db().Sql().Exec("DELETE FROM " + test.Db().Table("ST_STBPRP_B"));
    test.WriteSettings(test.SettingsText(1));
}

void ReadablePassword(FirstRunTest& test, ProgramOptions&)
{
    // SQLite asks for no password, so the value does not spoil the login and the run can end well.
    // Mode 0644 lets group and others read the file, which the default of 0600 does not.
    test.WriteSettings(Replaced(test.SettingsText(1), "PASSWORD=\n", "PASSWORD=secret\n"), 0644);
}

// The folder belongs to another user and lets this one read only.
void ReadOnlyFolder(FirstRunTest& test, ProgramOptions& options)
{
    // Mode 0644, because the programs may run as a user who does not own the file and could not
    // read it with 0600.
    test.WriteSettings(test.SettingsText(1), 0644);
    options.unprivileged = true;
    options.outputFolder = huxtest::MakeTemporaryFolder(huxtest::TemporaryRoot(), "huxtest-out");
    chmod(options.outputFolder.c_str(), 0777);
    // Done last, since the settings have to be written into the folder first. Under root the
    // folder belongs to root, so 0755 already keeps the unprivileged user from writing; otherwise
    // this process owns the folder and its own write bit has to go, hence 0555.
    ASSERT_EQ(chmod(test.WorkDir().c_str(), geteuid() == 0 ? 0755 : 0555), 0);
}

// The working directory is the user's, SLData is not: made by this
// process, which is root whenever the check runs unprivileged.
void CacheFolderOfOthers(FirstRunTest& test, ProgramOptions& options)
{
    test.WriteSettings(test.SettingsText(1), 0644);
    ASSERT_EQ(mkdir(test.PathIn("SLData").c_str(), 0555), 0);
    // The folder and the database file are opened to everyone, so that SLData alone stands in the
    // way. The host log need not exist yet, so the result of its chmod is not asserted.
    ASSERT_EQ(chmod(test.WorkDir().c_str(), 0777), 0);
    ASSERT_EQ(chmod(test.PathIn("SL323.db").c_str(), 0666), 0);
    chmod(test.PathIn("huxhost.log").c_str(), 0666);
    options.unprivileged = true;
}

// SLData is the user's, but lets it only read.
void ReadOnlyCacheFolder(FirstRunTest& test, ProgramOptions& options)
{
    CacheFolderOfOthers(test, options);
    // Under root the folder was made as root's and is handed to the unprivileged user; otherwise
    // it already belongs to the user of this process. Mode 0555 denies writing to the owner as
    // well, so the cause is now the mode and not the owner.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(test.PathIn("SLData").c_str(), huxtest::kUnprivilegedId, huxtest::kUnprivilegedId), 0);
    }
}

// Made over to another user, which only root can do.
void GiveToAnotherUser(const std::string& path)
{
    // GTEST_SKIP returns from this function only. The test body therefore asks IsSkipped() after
    // make, before it starts a program.
    if (chown(path.c_str(), huxtest::kUnprivilegedId, huxtest::kUnprivilegedId) != 0)
        GTEST_SKIP() << "cannot give " << path << " to uid " << huxtest::kUnprivilegedId << ": "
                     << std::strerror(errno);
}

// Root may write a folder of anyone; what it makes there is its own.
void CacheFolderOfAnotherUser(FirstRunTest& test, ProgramOptions&)
{
    test.WriteSettings(test.SettingsText(1));
    // Root passes the permission check of a 0700 folder that is not its own, so what is left to
    // report is the owner.
    ASSERT_EQ(mkdir(test.PathIn("SLData").c_str(), 0700), 0);
    GiveToAnotherUser(test.PathIn("SLData"));
}

void HostDatabaseOfAnotherUser(FirstRunTest& test, ProgramOptions&)
{
    test.WriteSettings(test.SettingsText(1));
    // An empty file is a valid SQLite database without tables, so the content gives no cause to
    // fail.
    huxtest::WriteFile(test.PathIn("HUXCOMM.MDB"), "");
    ASSERT_EQ(chmod(test.PathIn("HUXCOMM.MDB").c_str(), 0600), 0);
    GiveToAnotherUser(test.PathIn("HUXCOMM.MDB"));
}

// A mistake tried on several engines has one row for each, under the same name. The expected texts
// are fragments, so they can stop before a part that varies, such as a path. A row with an empty
// logOnce and no runError ends after sl323check; one with a runError alone is run for its exit
// code and error line.
const Mistake kMistakes[] = {
    {"CommentsAfterValues",
     Engine::sqlite,
     1,
     CommentedSettings,
     {{"settings values", "[TESTDATA] SAVEDATA is \"1        ; 0 drops", "write comments on lines of their own"},
      {"data source", std::string("no ODBC data source is named \"") + kCommentedSource + "\"",
       "a ';' inside a value belongs to it"}},
     {std::string("[DATABASE] SOURCENAME is \"") + kCommentedSource + "\": a ';' inside a value belongs to it",
      std::string("SL323: cannot connect to the external database \"") + kCommentedSource + "\"",
      std::string("SL323 hint: no ODBC data source is named \"") + kCommentedSource +
          "\"; set [DATABASE] SOURCENAME in SL323.ini"}},
    {"UnknownDataSource",
     Engine::sqlite,
     1,
     UnknownSource,
     {{"data source", "no ODBC data source is named \"HYDRO\"", "set [DATABASE] SOURCENAME in SL323.ini"},
      {"login", "no ODBC data source is named \"HYDRO\"", "set [DATABASE] SOURCENAME"}},

     {"SL323: cannot connect to the external database \"HYDRO\"; samples are kept in the station caches only",
      "SL323 hint: no ODBC data source is named \"HYDRO\"; set [DATABASE] SOURCENAME in SL323.ini"}},
    {"WrongPassword",
     Engine::postgresql,
     1,
     WrongPassword,
     {{"login", std::string("the database refused the login of user \"") + kPasswordRole + "\"",
       "set [DATABASE] USER and PASSWORD in SL323.ini"}},
     {"password authentication failed", std::string("SL323 hint: the database refused the login of user \"") +
                                            kPasswordRole + "\"; set [DATABASE] USER and PASSWORD in SL323.ini"}},
    {"WrongPassword",
     Engine::mariadb,
     1,
     WrongPassword,
     {{"login", std::string("the database refused the login of user \"") + kPasswordRole + "\"",
       "set [DATABASE] USER and PASSWORD in SL323.ini"}},
     {std::string("Access denied for user '") + kPasswordRole + "'",
      std::string("SL323 hint: the database refused the login of user \"") + kPasswordRole +
          "\"; set [DATABASE] USER and PASSWORD in SL323.ini"}},
    {"ServerDown",
     std::nullopt,
     1,
     ServerDown,
     {{"login", "the server of data source \"SL323\" does not answer", "correct Servername and Port"}},

     {"SL323: cannot connect to the external database \"SL323\"",
      "SL323 hint: the server of data source \"SL323\" does not answer; start it, or correct Servername and Port"}},
    {"MariadbServerDown",
     std::nullopt,
     1,
     MariadbServerDown,
     {{"login", "the server of data source \"SL323\" does not answer", "start it, or correct "}},
     {"SL323: cannot connect to the external database \"SL323\"",
      "SL323 hint: the server of data source \"SL323\" does not answer; start it, or correct "}},
    {"NoSettingsFile",
     std::nullopt,
     1,
     NoSettingsFile,
     {{"SL323.ini", "no SL323.ini in ", "write SL323.ini in the folder that the host runs in"}},
     {"; the defaults are used (SOURCENAME=SL323, PRENAME=WDS, TYPE=1)"}},
    {"NoSystemFolder",
     Engine::sqlite,
     1,
     NoSystemFolder,
     {{"ODBC lists", "ODBCSYSINI is not set, so every station's data source is added to",
       "export ODBCSYSINI and ODBCINI"}},
     {}},
    {"NoDriverListBesideTheDataSources",
     Engine::sqlite,
     1,
     NoDriverList,
     {{"ODBC lists", "there is no driver list ", "copy an odbcinst.ini into"},
      {"data source", "data source \"SL323\" names the driver \"SQLite3\", which", "add the driver to"}},
     {},
     1,
     "HUXCOMM.MDB: cannot open the host database: the ODBC driver SQLite3 is not in "},
    {"TypeOneAgainstMinistryTables",
     Engine::sqlite,
     0,
     TypeAgainstItsTables,

     {{"table ST_RIVER_R", "table ST_RIVER_R of the external database has no column FLAG",
       "set [DATABASE] TYPE in SL323.ini to the layout of the database (now 1; TYPE=1 writes it into the level"},
      {"table ST_V_R", "the external database has no table ST_V_R", "set [DATABASE] TYPE"}},
     {"SL323 hint: table ST_RIVER_R of the external database has no column FLAG; set [DATABASE] TYPE",
      "SL323 hint: the external database has no table ST_V_R; set [DATABASE] TYPE"}},
    {"TypeOneAgainstMinistryTables",
     Engine::postgresql,
     0,
     TypeAgainstItsTables,
     {{"table WDS.ST_RIVER_R", "table WDS.ST_RIVER_R of the external database has no column FLAG",
       "set [DATABASE] TYPE in SL323.ini"},
      {"table WDS.ST_V_R", "the external database has no table WDS.ST_V_R", "set [DATABASE] TYPE"}},
     {"SL323 hint: table WDS.ST_RIVER_R of the external database has no column FLAG; set [DATABASE] TYPE",
      "SL323 hint: the external database has no table WDS.ST_V_R; set [DATABASE] TYPE"}},
    {"TypeOneAgainstMinistryTables",
     Engine::mariadb,
     0,
     TypeAgainstItsTables,
     {{"table <owner>.ST_RIVER_R", "table <owner>.ST_RIVER_R of the external database has no column FLAG",
       "set [DATABASE] TYPE in SL323.ini"},
      {"table <owner>.ST_V_R", "the external database has no table <owner>.ST_V_R", "set [DATABASE] TYPE"}},
     {"SL323 hint: table <owner>.ST_RIVER_R of the external database has no column FLAG; set [DATABASE] TYPE",
      "SL323 hint: the external database has no table <owner>.ST_V_R; set [DATABASE] TYPE"}},
    {"PrefixWithoutItsTables",
     Engine::sqlite,
     1,
     TablesOutsideThePrefix,
     {{"table WDS.ST_PPTN_R", "the external database has no table WDS.ST_PPTN_R, but it has ST_PPTN_R",
       "set [DATABASE] PRENAME= (empty) in SL323.ini"}},
     {"SL323 hint: the external database has no table WDS.ST_PPTN_R; set [DATABASE] PRENAME in SL323.ini"}},
    {"PrefixWithoutItsTables",
     Engine::postgresql,
     1,
     TablesOutsideThePrefix,
     {{"table WDS.ST_PPTN_R", "the external database has no table WDS.ST_PPTN_R, but it has ST_PPTN_R",
       "set [DATABASE] PRENAME= (empty) in SL323.ini"}},
     {"SL323 hint: the external database has no table WDS.ST_PPTN_R; set [DATABASE] PRENAME in SL323.ini"}},
    {"PrefixWithoutItsTables",
     Engine::mariadb,
     1,
     TablesOutsideThePrefix,
     {{"table WDS.ST_PPTN_R", "the external database has no table WDS.ST_PPTN_R, but it has ST_PPTN_R",
       "set [DATABASE] PRENAME= (empty) in SL323.ini"}},
     {"SL323 hint: the external database has no table WDS.ST_PPTN_R; set [DATABASE] PRENAME in SL323.ini"}},
    {"CodeLongerThanStcd",
     Engine::sqlite,
     1,
     CodeLongerThanStcd,
     {{"STCD width",
       "station code \"6010150012\" (10 characters) is longer than the column STCD of ST_STBPRP_B holds (8)",
       "map its RTU to a code that fits"}},
     {}},
    {"CodeLongerThanStcd",
     Engine::postgresql,
     1,
     CodeLongerThanStcd,

     {{"STCD width",
       "station code \"6010150012\" (10 characters) is longer than the column STCD of WDS.ST_PPTN_R holds (8)",
       "map its RTU to a code that fits"}},
     {"SL323 hint: station code \"6010150012\" (10 characters) is longer than the column STCD of "
      "WDS.ST_PPTN_R holds; "
      "map its RTU to a code that fits"}},
    {"CodeLongerThanStcd",
     Engine::mariadb,
     1,
     CodeLongerThanStcd,
     {{"STCD width",
       "station code \"6010150012\" (10 characters) is longer than the column STCD of <owner>.ST_PPTN_R holds (8)",
       "map its RTU to a code that fits"}},
     {"SL323 hint: station code \"6010150012\" (10 characters) is longer than the column STCD of "
      "<owner>.ST_PPTN_R holds; map its RTU to a code that fits"}},
    {"RollbackOfWholeTransactions",
     Engine::postgresql,
     1,
     RollbackOfWholeTransactions,
     {{"data source",
       "data source \"SL323\" asks for Protocol=7.4-1: a statement that the database refuses would end "
       "its whole transaction",
       "set Protocol=7.4-2 in [SL323] of "}},
     {}},
    {"StationsMissingFromTheStationTable",
     Engine::sqlite,
     1,
     UnlistedStations,
     {{"stations", "ST_STBPRP_B lacks 4 of the 4 codes that the plug-in writes under",
       "add a row (STCD, STNM) for each to ST_STBPRP_B"}},
     {}},
    {"PasswordReadableByOthers",
     Engine::sqlite,
     1,
     ReadablePassword,
     {{"password", "SL323.ini holds a password that other users can read (mode 0644)", "chmod 600 "}},
     {"holds a password that other users can read (mode 0644): chmod 600 "}},
    {"ReadOnlyWorkingDirectory",
     std::nullopt,
     1,
     ReadOnlyFolder,
     {{"HUXCOMM.MDB", "HUXCOMM.MDB cannot be made (Permission denied)",
       "run the host in a folder that its user can write"},
      {"SLData", "SLData cannot be made (Permission denied)", "run the host in a folder that its user can write"}},
     {},
     1,
     "huxhost: huxhost.log: cannot create the host log: Permission denied"},
    {"ReadOnlyCacheFolder",
     Engine::sqlite,
     1,
     ReadOnlyCacheFolder,
     {{"SLData", "SLData cannot be written (Permission denied): no reading would be cached",
       "let the user that runs the host write it"}},
     {"/SLData cannot be written (Permission denied); readings are not cached until they can"}},
    {"UnwritableCacheFolderOfAnotherUser",
     Engine::sqlite,
     1,
     CacheFolderOfOthers,
     {{"SLData", "/SLData belongs to user root (uid 0) and cannot be written by nobody (Permission denied)",
       "chown -R nobody "}},
     {}},
    {"CacheFolderOfAnotherUser",
     Engine::sqlite,
     1,
     CacheFolderOfAnotherUser,
     {{"SLData", "/SLData belongs to user nobody (uid 65534), not to root who runs this", "chown -R root "}},
     {}},
    {"HostDatabaseOfAnotherUser",
     Engine::sqlite,
     1,
     HostDatabaseOfAnotherUser,
     {{"HUXCOMM.MDB", "/HUXCOMM.MDB belongs to user nobody (uid 65534), not to root who runs this", "chown root "}},
     {}},
};

std::string CaseName(const ::testing::TestParamInfo<Mistake>& info)
{
    const Mistake& mistake = info.param;
    // GoogleTest needs a distinct name for each case, so the engine is added: the two
    // WrongPassword rows would clash without it. A row without an engine, such as ServerDown,
    // keeps its plain name.
    return std::string(mistake.name) + (mistake.engine ? std::string("_") + huxtest::EngineName(*mistake.engine) : "");
}

class MistakeTest : public FirstRunTest, public ::testing::WithParamInterface<Mistake> {
protected:
    // The text with the owner prefix of the test's database in place.
    std::string Placed(const std::string& text)
    {
        // Without a database there is no prefix to put in, and Db() would dereference a null
        // pointer.
        return HasDatabase() ? Replaced(text, kOwner, Db().OwnerPrefix()) : text;
    }
};

// The database has to be there before make, which alters its tables and reads its user, and make
// has to come before the programs, as it also fills in the options. Check and Run get the same
// options, so both meet the mistake as the same user and in the same environment.
TEST_P(MistakeTest, CheckAndRunNameTheCauseAndTheFix)
{
    const Mistake& mistake = GetParam();
    if (mistake.engine) {
        HUX_REQUIRE_ENGINE(*mistake.engine);
        UseDatabase(*mistake.engine, mistake.tablesType);
    }
    ProgramOptions options;
    mistake.make(*this, options);
    // A failed ASSERT or a skip inside make leaves only that function, so the test has to stop
    // here itself.
    if (HasFatalFailure() || IsSkipped()) return;
    // Asked only now, because make is what sets unprivileged.
    if (options.unprivileged && !huxtest::UnprivilegedCanRun(SL323CHECK_PATH))
        GTEST_SKIP() << "user " << huxtest::kUnprivilegedId << " cannot reach " << SL323CHECK_PATH;

    const ProgramResult check = Check(options);
    EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
    for (const FailingCheck& failing : mistake.failing) {
        // A check that printed no line gives an empty one, which fails the comparison with "FAIL
        // " below.
        const std::string line = CheckLine(check, Placed(failing.check));
        const std::string cause = Placed(failing.cause);
        EXPECT_TRUE(line.starts_with("FAIL  ")) << Placed(failing.check) << " in\n" << check.out;
        EXPECT_NE(line.find(cause), std::string::npos) << cause << "\nnot in: " << line;
        const size_t fix = line.find("; fix: ");
        ASSERT_NE(fix, std::string::npos) << line;
        // Searched from the "; fix: " on, so words that stand in the cause do not pass for the
        // fix.
        EXPECT_NE(line.find(failing.fix, fix), std::string::npos) << failing.fix << "\nnot in the fix of: " << line;
    }
    if (mistake.logOnce.empty() && mistake.runError.empty()) return;

    const ProgramResult run = Run(options);
    EXPECT_EQ(run.exitCode, mistake.runExit) << run.out << run.err;
    if (!mistake.runError.empty()) {
        EXPECT_NE(run.err.find(mistake.runError), std::string::npos) << run.err;
    }
    // Exactly one line: a hint that came again with each station or sample would fail here, as
    // would a missing one.
    for (const std::string& text : mistake.logOnce)
        EXPECT_EQ(LogLinesWith(Placed(text)).size(), 1u) << Placed(text) << "\nin the log:\n" << Log();
}

INSTANTIATE_TEST_SUITE_P(Mistakes, MistakeTest, ::testing::ValuesIn(kMistakes), CaseName);

// The folder set up as the README says holds every check, and a run writes
// its rows without a single log line. The login names the engine as its
// driver does.
class SoundFolderTest : public FirstRunTest, public ::testing::WithParamInterface<Engine> {};

// The name expected in the login line, which is written differently from the driver's section in
// the lists, such as "SQLite" for [SQLite3].
const char* EngineTitle(Engine engine)
{
    switch (engine) {
    case Engine::sqlite:
        return "SQLite";
    case Engine::postgresql:
        return "PostgreSQL";
    case Engine::mariadb:
        return "MariaDB";
    }
    return "?";
}

// The counterpart of the mistakes: it shows that the checks do not fail on a folder that is in
// order.
TEST_P(SoundFolderTest, EveryCheckHoldsAndTheRunLogsNothing)
{
    HUX_REQUIRE_ENGINE(GetParam());
    UseDatabase(GetParam(), 1);
    WriteSettings(SettingsText(1));
    const ProgramResult check = Check();
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    // The number is part of the expected text and the same for every engine, so a check added to
    // or taken from sl323check changes it here.
    EXPECT_NE(check.out.find("sl323check: all 18 checks hold"), std::string::npos) << check.out;
    const std::string login = CheckLine(check, "login");
    // The space at the end makes the title a whole word: "SQLite3" would not pass for "SQLite".
    const std::string engine = std::string("connected to \"SL323\" (") + EngineTitle(GetParam()) + " ";
    EXPECT_NE(login.find(engine), std::string::npos) << engine << "\nnot in: " << login;
    const ProgramResult run = Run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Rows must have arrived, or the empty log below could come from a run that did nothing.
    EXPECT_GT(ExternalRows("ST_RIVER_R"), 0u);
    EXPECT_EQ(huxtest::WithoutStartLines(Log()), "");
    // The run has left its own files and rows behind, and these must not make a check fail.
    EXPECT_EQ(Check().exitCode, 0) << "the check holds after the run too";
}

INSTANTIATE_TEST_SUITE_P(Engines, SoundFolderTest, ::testing::ValuesIn(huxtest::kEveryEngine), huxtest::EngineCaseName);

}  // namespace
}  // namespace firstrun
