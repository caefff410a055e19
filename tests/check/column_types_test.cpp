// The type of every column that the plug-in's statements write, against the
// standard's: a column made of a type that does not take what is written,
// or does not keep it, fails its table's check, naming the column, the type
// found, the standard's type and the fix; a type that serves holds, however
// the engine spells it. On PostgreSQL and MariaDB the fix printed is run as
// printed, and the check holds after it.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "tests/check/first_run_fixture.h"
#include "tests/support/files.h"

namespace firstrun {
namespace {

// Divides a failing line of the check into the finding before it and the fix after it.
constexpr const char* kFixLead = "; fix: ";

// One column made of another type than the standard's. The database type must be one whose layout
// has the table and the column: FLAG and ST_V_R, for example, need type 1. Rows that are expected
// to hold leave the last three members null.
struct ColumnCase {
    const char* name;
    Engine engine;
    int type;
    const char* table;
    const char* column;
    const char* madeType;
    // What the check says: the type as the database names it, then the
    // standard's, and a piece of the fix; no standard type: the check holds.
    const char* found = nullptr;
    const char* standard = nullptr;
    // A piece is enough, as it is searched for in the text after the fix's lead.
    const char* fix = nullptr;
};

// GoogleTest finds this by the argument's namespace and prints the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const ColumnCase& column, std::ostream* out)
{
    *out << column.name;
}

// The engine belongs in the name because case names recur: FlagBoolean stands in the list below
// for PostgreSQL and again for SQLite, and GoogleTest wants each name once per instantiation.
std::string CaseName(const ::testing::TestParamInfo<ColumnCase>& info)
{
    return std::string(info.param.name) + "_" + huxtest::EngineName(info.param.engine);
}

// The characters go in as unsigned char because std::tolower is undefined for negative values,
// which a plain char may hold.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Stops just before the type's number, so that one text serves the SQLite rows of every type; the
// test checks the complete file name by itself.
constexpr const char* kSqliteFix = "as the standard's schema does (schema/sqlite/sl323_type";

// Each row breaks its column in one way: the type refuses the value, cannot hold its range or
// loses part of it. Against numeric(7,3), with four digits before the point, numeric(3,1) ends at
// 99.9, while numeric(8,2) has range enough but loses the third decimal of 12.345. The type found
// is written as the check reports it, not as it was declared: numeric(3,1) reads decimal(3,1) on
// MariaDB, and real reads float4 on PostgreSQL.
const ColumnCase kWrongColumns[] = {
    {"FlagBoolean", Engine::postgresql, 1, "ST_RIVER_R", "FLAG", "boolean", "bool", "integer",
     "ALTER TABLE WDS.ST_RIVER_R ALTER COLUMN FLAG TYPE integer USING FLAG::integer"},
    {"FlagWithDecimals", Engine::postgresql, 1, "ST_WAS_R", "FLAG", "numeric(3,1)", "numeric(3,1)", "integer",
     "ALTER COLUMN FLAG TYPE integer"},
    {"TimeAsDate", Engine::postgresql, 1, "ST_PPTN_R", "TM", "date", "date", "datetime",
     "ALTER TABLE WDS.ST_PPTN_R ALTER COLUMN TM TYPE timestamp(0) USING TM::timestamp(0)"},
    {"TimeAsText", Engine::postgresql, 1, "ST_RSVR_R", "TM", "text", "text", "datetime",
     "ALTER COLUMN TM TYPE timestamp(0)"},
    {"LevelAsText", Engine::postgresql, 1, "ST_RIVER_R", "Z", "varchar(10)", "varchar(10)", "numeric(7,3)",
     "ALTER COLUMN Z TYPE numeric(7,3) USING Z::numeric(7,3)"},
    {"LevelTooNarrow", Engine::postgresql, 1, "ST_RSVR_R", "RZ", "numeric(3,1)", "numeric(3,1)", "numeric(7,3)",
     "ALTER COLUMN RZ TYPE numeric(7,3)"},
    {"LevelRounded", Engine::postgresql, 1, "ST_PUMP_R", "PPUPZ", "numeric(8,2)", "numeric(8,2)", "numeric(7,3)",
     "ALTER COLUMN PPUPZ TYPE numeric(7,3)"},
    {"IntervalSinglePrecision", Engine::postgresql, 1, "ST_PPTN_R", "INTV", "real", "float4", "numeric(5,2)",
     "ALTER COLUMN INTV TYPE numeric(5,2)"},
    {"TrendBoolean", Engine::postgresql, 1, "ST_RSVR_R", "RWPTN", "boolean", "bool", "char(1)",
     "ALTER COLUMN RWPTN TYPE char(1)"},
    {"WeatherBoolean", Engine::postgresql, 2, "ST_PPTN_R", "WTH", "boolean", "bool", "char(1)",
     "ALTER COLUMN WTH TYPE char(1)"},
    {"StationCodeNumber", Engine::postgresql, 1, "ST_V_R", "STCD", "integer", "int4", "char(8)",
     "ALTER COLUMN STCD TYPE char(8)"},
    {"FlagBoolean", Engine::sqlite, 1, "ST_RIVER_R", "FLAG", "boolean", "boolean", "integer", kSqliteFix},
    {"FlagText", Engine::sqlite, 1, "ST_RSVR_R", "FLAG", "text", "text", "integer", kSqliteFix},
    {"FlagWithDecimals", Engine::sqlite, 1, "ST_WAS_R", "FLAG", "decimal(5,2)", "decimal(5,2)", "integer", kSqliteFix},
    {"TimeAsText", Engine::sqlite, 1, "ST_PPTN_R", "TM", "text", "text", "datetime", kSqliteFix},
    {"TimeAsDate", Engine::sqlite, 2, "ST_RIVER_R", "TM", "date", "date", "datetime", kSqliteFix},
    {"LevelAsText", Engine::sqlite, 1, "ST_RIVER_R", "Z", "varchar(10)", "varchar(10)", "numeric(7,3)", kSqliteFix},
    {"LevelTooNarrow", Engine::sqlite, 1, "ST_RSVR_R", "RZ", "numeric(3,1)", "numeric(3,1)", "numeric(7,3)",
     kSqliteFix},
    {"TrendBoolean", Engine::sqlite, 1, "ST_RIVER_R", "WPTN", "boolean", "boolean", "char(1)", kSqliteFix},
    // MODIFY defines the column anew: the fix of a column of the key says
    // NOT NULL again.
    {"FlagWithDecimals", Engine::mariadb, 1, "ST_WAS_R", "FLAG", "numeric(3,1)", "decimal(3,1)", "integer",
     "MODIFY FLAG integer"},
    {"FlagText", Engine::mariadb, 1, "ST_RSVR_R", "FLAG", "varchar(5)", "varchar(5)", "integer", "MODIFY FLAG integer"},
    {"TimeAsDate", Engine::mariadb, 1, "ST_PPTN_R", "TM", "date", "date", "datetime", "MODIFY TM datetime NOT NULL"},
    // A key holds no text column without a length of the key.
    {"TimeAsText", Engine::mariadb, 1, "ST_RSVR_R", "TM", "varchar(19)", "varchar(19)", "datetime",
     "MODIFY TM datetime NOT NULL"},
    {"TimeOfDay", Engine::mariadb, 2, "ST_RIVER_R", "TM", "time", "time", "datetime", "MODIFY TM datetime NOT NULL"},
    {"LevelAsText", Engine::mariadb, 1, "ST_RIVER_R", "Z", "varchar(10)", "varchar(10)", "numeric(7,3)",
     "MODIFY Z numeric(7,3)"},
    {"LevelTooNarrow", Engine::mariadb, 1, "ST_RSVR_R", "RZ", "numeric(3,1)", "decimal(3,1)", "numeric(7,3)",
     "MODIFY RZ numeric(7,3)"},
    {"LevelRounded", Engine::mariadb, 1, "ST_PUMP_R", "PPUPZ", "numeric(8,2)", "decimal(8,2)", "numeric(7,3)",
     "MODIFY PPUPZ numeric(7,3)"},
    // A bare numeric is decimal(10,0) there, where PostgreSQL's keeps any
    // digits.
    {"LevelUnbounded", Engine::mariadb, 1, "ST_V_R", "FACTV", "numeric", "decimal(10,0)", "numeric(7,3)",
     "MODIFY FACTV numeric(7,3)"},
    {"IntervalSinglePrecision", Engine::mariadb, 1, "ST_PPTN_R", "INTV", "float", "float", "numeric(5,2)",
     "MODIFY INTV numeric(5,2)"},
    {"TrendBit", Engine::mariadb, 1, "ST_RSVR_R", "RWPTN", "bit(1)", "bit", "char(1)",
     "MODIFY RWPTN char(1) COLLATE utf8mb4_bin"},
    {"StationCodeNumber", Engine::mariadb, 1, "ST_V_R", "STCD", "integer", "integer", "char(8)",
     "MODIFY STCD char(8) COLLATE utf8mb4_bin NOT NULL"},
};

// Spelled otherwise than the standard, each takes what the statements
// write and keeps it.
const ColumnCase kServingColumns[] = {
    {"FlagSmallint", Engine::postgresql, 1, "ST_RIVER_R", "FLAG", "smallint"},
    {"FlagWholeDecimal", Engine::postgresql, 1, "ST_WAS_R", "FLAG", "numeric(1)"},
    {"TrendInteger", Engine::postgresql, 1, "ST_RIVER_R", "WPTN", "integer"},
    {"WeatherInteger", Engine::postgresql, 2, "ST_PPTN_R", "WTH", "smallint"},
    {"LevelDouble", Engine::postgresql, 1, "ST_RSVR_R", "RZ", "double precision"},
    {"LevelWider", Engine::postgresql, 1, "ST_PUMP_R", "PPDWZ", "numeric(12,4)"},
    {"LevelUnbounded", Engine::postgresql, 1, "ST_V_R", "FACTV", "numeric"},
    {"TimeWithZone", Engine::postgresql, 1, "ST_RIVER_R", "TM", "timestamp with time zone"},
    {"StationCodeVarchar", Engine::postgresql, 1, "ST_PPTN_R", "STCD", "varchar(10)"},
    {"FlagInt", Engine::sqlite, 1, "ST_RIVER_R", "FLAG", "int"},
    {"TrendInteger", Engine::sqlite, 1, "ST_RSVR_R", "RWPTN", "integer"},
    {"LevelReal", Engine::sqlite, 1, "ST_WAS_R", "UPZ", "real"},
    {"TimeStamp", Engine::sqlite, 1, "ST_PPTN_R", "TM", "timestamp"},
    {"StationCodeText", Engine::sqlite, 1, "ST_RIVER_R", "STCD", "text"},
    // A boolean is tinyint(1) there, which takes the 0 and 1 of FLAG, where
    // PostgreSQL's refuses a number.
    {"FlagBoolean", Engine::mariadb, 1, "ST_RIVER_R", "FLAG", "boolean"},
    {"TrendTinyint", Engine::mariadb, 1, "ST_RIVER_R", "WPTN", "tinyint"},
    {"WeatherInteger", Engine::mariadb, 2, "ST_PPTN_R", "WTH", "smallint"},
    {"LevelDouble", Engine::mariadb, 1, "ST_RSVR_R", "RZ", "double"},
    // REAL is a double there unless the server's sql_mode says otherwise.
    {"LevelReal", Engine::mariadb, 1, "ST_WAS_R", "UPZ", "real"},
    {"LevelWider", Engine::mariadb, 1, "ST_PUMP_R", "PPDWZ", "decimal(12,4)"},
    {"StationCodeVarchar", Engine::mariadb, 1, "ST_PPTN_R", "STCD", "varchar(10)"},
};

// Shared by the tests of wrong and of serving columns: MakeColumn prepares the database and the
// settings, then TableLine runs the check and picks out the line of the case's table. A test calls
// them in that order.
class ColumnTypeTest : public FirstRunTest, public ::testing::WithParamInterface<ColumnCase> {
protected:
    // The standard's tables of the type, with the one column made anew.
    void MakeColumn(const ColumnCase& column)
    {
        // Database and settings take the same type number, so that the changed column is the only
        // departure from the standard.
        UseDatabase(column.engine, column.type);
        WriteSettings(SettingsText(column.type));
        // A failed ASSERT leaves only this helper, not the test that called it, which is why the
        // callers ask HasFatalFailure afterwards.
        for (const std::string& statement :
             MadeColumn(column.engine, Db().Table(column.table), column.column, column.madeType))
            ASSERT_TRUE(Db().Sql().Exec(statement)) << statement;
    }

    // What makes the column of the type on each engine.
    static std::vector<std::string> MadeColumn(Engine engine, const std::string& table, const std::string& name,
                                               const std::string& type)
    {
        switch (engine) {
        case Engine::postgresql:
            // USING NULL spares a cast between the old and the new type, which PostgreSQL does not
            // have for every pair. It also empties the column, so a column of the key can be
            // changed this way only while the table has no rows.
            return {"ALTER TABLE " + table + " ALTER COLUMN " + name + " TYPE " + type + " USING NULL"};
        case Engine::mariadb:
            return {"ALTER TABLE " + table + " MODIFY " + name + " " + type};
        case Engine::sqlite:
            // SQLite goes on to the two statements after the switch.
            break;
        }
        // SQLite changes no column's type; the old one is kept aside under
        // another name (a column of the key cannot be dropped).
        return {"ALTER TABLE " + table + " RENAME COLUMN " + name + " TO " + name + "_BEFORE",
                "ALTER TABLE " + table + " ADD COLUMN " + name + " " + type};
    }

    // Runs the check anew at each call, so a second call sees what was changed in between. When
    // the table has no line, the failure shows the program's whole output, and the empty text
    // returned then fails the caller's expectations too.
    std::string TableLine(const ColumnCase& column)
    {
        const ProgramResult check = Check();
        const std::string line = CheckLine(check, "table " + Db().Table(column.table));
        EXPECT_FALSE(line.empty()) << check.out << check.err;
        return line;
    }
};

// A class of its own, because GoogleTest ties a list of parameters to the test suite: with one
// common class, each test would run on both lists.
class WrongColumnTest : public ColumnTypeTest {};

// Checks the finding and the fix separately, then, where the fix is an SQL statement, runs it and
// checks the table again.
TEST_P(WrongColumnTest, FailsWithTheTypesAndTheFix)
{
    const ColumnCase& column = GetParam();
    HUX_REQUIRE_ENGINE(column.engine);
    MakeColumn(column);
    // Without the changed column the check would be judging the standard's own table.
    if (HasFatalFailure()) return;

    const std::string line = TableLine(column);
    // The verdict is padded to six characters, "FAIL" with two spaces and "ok" with four, and the
    // spaces are part of what is compared.
    EXPECT_TRUE(line.starts_with("FAIL  ")) << line;
    // For the first row this reads "column FLAG is bool where the standard has integer".
    const std::string said =
        "column " + std::string(column.column) + " is " + column.found + " where the standard has " + column.standard;
    // Both sides are lowered, since an engine may give names back in another case: PostgreSQL
    // folds unquoted ones to lower case.
    EXPECT_NE(Lower(line).find(Lower(said)), std::string::npos) << said << "\nnot in: " << line;
    const size_t fix = line.find(kFixLead);
    // Has to be fatal: the position is the starting point of all the searches and the substr
    // below.
    ASSERT_NE(fix, std::string::npos) << line;
    // Searching from the lead onwards keeps a match in the finding from passing for the fix.
    EXPECT_NE(line.find(column.fix, fix), std::string::npos) << column.fix << "\nnot in the fix of: " << line;
    // On SQLite the fix names a schema file instead of a statement to run, so the test ends after
    // checking that file's name, that it exists in the source tree and that the line also gives an
    // absolute installed path.
    if (column.engine == Engine::sqlite) {
        const std::string file = "schema/sqlite/sl323_type" + std::to_string(column.type) + ".sql";
        EXPECT_NE(line.find(file, fix), std::string::npos) << line;
        EXPECT_TRUE(huxtest::FileExists(SourceDir() + "/" + file)) << file;
        EXPECT_NE(line.find("installed: /", fix), std::string::npos) << line;
        EXPECT_NE(line.find("/huxhost/" + file, fix), std::string::npos) << "where the package puts it: " << line;
        return;
    }
    // The space at the end closes the table's name, so that a longer name beginning with it does
    // not match.
    const std::string statement = "ALTER TABLE " + Db().Table(column.table) + " ";
    // The statement must begin right behind the lead, because the text from there on is run as it
    // is.
    EXPECT_EQ(line.compare(fix + std::strlen(kFixLead), statement.size(), statement), 0)
        << statement << "\nis not the start of the fix of: " << line;
    // Everything up to the end of the line goes to the database, so the check cannot print
    // anything after the fix that is not SQL. A statement that fails ends the test here, as the
    // second check would then say nothing about the fix.
    ASSERT_TRUE(Db().Sql().Exec(line.substr(fix + std::strlen(kFixLead))));
    // The same database is checked again, which shows that the statement mends the whole finding
    // and leaves nothing else of the table failing.
    const std::string mended = TableLine(column);
    EXPECT_TRUE(mended.starts_with("ok    ")) << mended;
}

// The prefix Columns is used again further down; the two do not clash, as the suite's name is part
// of the full test name.
INSTANTIATE_TEST_SUITE_P(Columns, WrongColumnTest, ::testing::ValuesIn(kWrongColumns), CaseName);

class ServingColumnTest : public ColumnTypeTest {};

// The counterpart to the wrong columns: it keeps the check from growing so strict that it refuses
// types which only differ in spelling or are wider than needed.
TEST_P(ServingColumnTest, Holds)
{
    const ColumnCase& column = GetParam();
    HUX_REQUIRE_ENGINE(column.engine);
    MakeColumn(column);
    if (HasFatalFailure()) return;

    const std::string line = TableLine(column);
    EXPECT_TRUE(line.starts_with("ok    ")) << line;
    // The passing line must name the column too, since a bare ok could also come from a check that
    // had passed the column over.
    EXPECT_NE(line.find(std::string(column.column) + " "), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Columns, ServingColumnTest, ::testing::ValuesIn(kServingColumns), CaseName);

// The standard's own tables hold for every database type.
struct StandardCase {
    Engine engine;
    int type;
};

// Needs its own fixture because its parameter is an engine and a type, not a ColumnCase.
class StandardTablesTest : public FirstRunTest, public ::testing::WithParamInterface<StandardCase> {};

std::string StandardCaseName(const ::testing::TestParamInfo<StandardCase>& info)
{
    return std::string(huxtest::EngineName(info.param.engine)) + "_type" + std::to_string(info.param.type);
}

// Leaves the tables as the schema makes them, so a failure here means that the check and the
// schema disagree, with no changed column involved.
TEST_P(StandardTablesTest, EveryTableHolds)
{
    const StandardCase& standard = GetParam();
    HUX_REQUIRE_ENGINE(standard.engine);
    UseDatabase(standard.engine, standard.type);
    WriteSettings(SettingsText(standard.type));
    const ProgramResult check = Check();
    size_t tables = 0;
    for (const std::string& line : huxtest::TextLines(check.out)) {
        // The spaces before the word are the padding after the verdict, so this picks the table
        // lines whether they passed or failed.
        if (line.find("  table ") == std::string::npos) continue;
        ++tables;
        EXPECT_TRUE(line.starts_with("ok    ")) << line;
    }
    // Without a count, output that has no table lines would pass the loop unseen. Six is the
    // number for types 0 and 2; type 1 has a seventh table, ST_V_R, hence at least and not
    // exactly.
    EXPECT_GE(tables, 6u) << check.out;
}

// Every engine with every type, nine cases in all; a new engine or type needs its rows added here
// by hand.
INSTANTIATE_TEST_SUITE_P(Schemas, StandardTablesTest,
                         ::testing::Values(StandardCase{Engine::sqlite, 0}, StandardCase{Engine::sqlite, 1},
                                           StandardCase{Engine::sqlite, 2}, StandardCase{Engine::postgresql, 0},
                                           StandardCase{Engine::postgresql, 1}, StandardCase{Engine::postgresql, 2},
                                           StandardCase{Engine::mariadb, 0}, StandardCase{Engine::mariadb, 1},
                                           StandardCase{Engine::mariadb, 2}),
                         StandardCaseName);

}  // namespace
}  // namespace firstrun
