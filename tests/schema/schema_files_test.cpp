// The schema files under schema/ are what sl323schema writes from the
// standard's layout (a file edited by hand, or a layout changed without
// writing the files again, fails here, naming the file), and each engine
// holds the standard's types and keys when it loads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/domain_types.h"
#include "sl323/standard_tables.h"
#include "tests/schema/schema_drift.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/work_dir.h"

namespace schematest {
namespace {

using huxtest::Engine;
using huxtest::Row;

// Runs the built sl323schema program itself, so its arguments, exit code and output are tested
// along with the files it writes.
class SchemaFilesTest : public huxtest::WorkDirTest {
protected:
    // The files that sl323schema writes now, in a folder of the test's.
    std::string Generate()
    {
        const std::string folder = PathIn("generated");
        const huxtest::ProgramResult run = huxtest::RunProgram(SL323SCHEMA_PATH, {folder});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Without this check an empty output would let the loop below pass without looking at a
        // single file.
        EXPECT_FALSE(run.out.empty());
        // The program prints the files it wrote as paths relative to the folder, one on each line.
        for (const std::string& file : huxtest::TextLines(run.out))
            EXPECT_TRUE(huxtest::FileExists(folder + "/" + file)) << file;
        return folder;
    }
};

TEST_F(SchemaFilesTest, TheTreeHoldsWhatSl323schemaWrites)
{
    const std::string generated = Generate();
    // One failure for each message, so a single run names every drifted file instead of stopping
    // at the first.
    for (const std::string& drift : SchemaDrift(SourceDir() + "/schema", generated)) ADD_FAILURE() << drift;
}

// The comparison itself: a changed line, a missing file and a file that no
// engine or type makes any more are each named.
TEST_F(SchemaFilesTest, EachFileThatDriftedIsNamed)
{
    const std::string generated = Generate();
    const std::string tree = PathIn("tree");
    // The tree starts as an exact copy, so the three changes below are the only differences there
    // are to report.
    std::filesystem::copy(generated, tree, std::filesystem::copy_options::recursive);
    const std::string changed = tree + "/postgresql/sl323_type1.sql";
    std::string text = huxtest::ReadFile(changed);
    // The line break and indent tie the match to the start of a column's line, so a longer name
    // that ends in FLAG cannot match.
    const std::string column = "\n  FLAG integer,";
    const size_t flag = text.find(column);
    ASSERT_NE(flag, std::string::npos);
    text.replace(flag, column.size(), "\n  FLAG numeric(1),");
    huxtest::WriteFile(changed, text);
    std::filesystem::remove(tree + "/sqlite/sl323_type2.sql");
    huxtest::WriteFile(tree + "/sqlite/sl323_type3.sql", "CREATE TABLE T (X integer);\n");

    const std::vector<std::string> drift = SchemaDrift(tree, generated);
    // Fatal, because the three elements are read by index below. Their order is that of
    // SchemaDrift: generated files by path first, with postgresql before sqlite, then the files
    // found only in the tree.
    ASSERT_EQ(drift.size(), 3u);
    EXPECT_EQ(drift[0].substr(0, drift[0].find(", generated")),
              "schema/postgresql/sl323_type1.sql differs from what sl323schema writes, at line " +
                  std::to_string(huxtest::TextLines(text.substr(0, flag)).size() + 1) + ": \"  FLAG numeric(1),\"");
    EXPECT_EQ(drift[1], "schema/sqlite/sl323_type2.sql is missing (bash scripts/schema writes the files again)");
    EXPECT_EQ(drift[2], "schema/sqlite/sl323_type3.sql is not written by sl323schema any more");
    EXPECT_TRUE(SchemaDrift(generated, generated).empty());
}

TEST_F(SchemaFilesTest, AFolderItCannotWriteOrAWrongArgumentFailsTheRun)
{
    // A plain file where the output folder should be makes the write fail for every user, even one
    // whom file permissions would not stop.
    huxtest::WriteFile(PathIn("plain"), "");
    // Exit code 2 stands for a wrong call and 1 for a failed write. The error text is compared
    // whole, so the last case also requires that the run reports just the one file, the first type
    // of sqlite.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string err;
    } cases[] = {
        {{}, 2, "usage: sl323schema FOLDER\n"},
        {{"--all"}, 2, "usage: sl323schema FOLDER\n"},
        {{PathIn("plain")}, 1, "sl323schema: cannot write " + PathIn("plain") + "/sqlite/sl323_type0.sql\n"},
    };
    for (const auto& run : cases) {
        const huxtest::ProgramResult result = huxtest::RunProgram(SL323SCHEMA_PATH, run.arguments);
        EXPECT_EQ(result.exitCode, run.exitCode) << result.err;
        EXPECT_EQ(result.err, run.err);
        EXPECT_EQ(result.out, "");
    }
}

// A column as the test compares it: "DRP numeric(5,1)", with " key N" for
// the Nth column of the primary key.
std::string ColumnText(const std::string& name, const std::string& type, int keyPosition)
{
    // Position 0 means outside the key and adds nothing: ("STCD", "char(8)", 1) gives "STCD
    // char(8) key 1", and with 0 it gives "STCD char(8)".
    return name + " " + type + (keyPosition ? " key " + std::to_string(keyPosition) : "");
}

std::vector<std::string> StandardColumns(const StandardTable& table, bool standardStationCode)
{
    std::vector<std::string> columns;
    // Key columns are numbered in the order of the layout: if the first, second and fourth columns
    // are keys, they get 1, 2 and 3 and the third gets 0. A database whose key lists the same
    // columns in another order therefore fails the comparison.
    int keys = 0;
    for (const StandardColumn& column : table.columns) {
        // STCD is the one column whose type depends on how the schema was loaded; the others keep
        // the layout's type in both forms.
        const bool widened = !standardStationCode && std::string(column.name) == "STCD";
        columns.push_back(
            ColumnText(column.name, widened ? "varchar(10)" : StandardTypeText(column), column.key ? ++keys : 0));
    }
    return columns;
}

// The columns of a table as information_schema describes them, in the
// same seven columns on each server: name, data type, length, precision,
// scale, precision of a time, position in the primary key (NULL: none).
using TypeText = std::string (*)(const Row& column);

// PostgreSQL's description of a column in the standard's spelling.
std::string PostgresTypeText(const Row& column)
{
    const std::string& type = column.at(1);
    if (type == "character") return "char(" + column.at(2) + ")";
    if (type == "character varying") return "varchar(" + column.at(2) + ")";
    // A scale of 0 is left out: precision 5 and scale 1 give numeric(5,1), precision 1 and scale 0
    // give numeric(1).
    if (type == "numeric") return "numeric(" + column.at(3) + (column.at(4) == "0" ? "" : "," + column.at(4)) + ")";
    // Only whole seconds count as the standard's datetime. A timestamp declared without a
    // precision has 6 in PostgreSQL, so it comes out as timestamp(6) and fails the comparison.
    if (type == "timestamp without time zone")
        return column.at(5) == "0" ? "datetime" : "timestamp(" + column.at(5) + ")";
    // PostgreSQL already says integer; an unexpected type passes through unchanged and so appears
    // in the failure message.
    return type;
}

// MariaDB's, which names numeric decimal and integer int.
std::string MariadbTypeText(const Row& column)
{
    const std::string& type = column.at(1);
    if (type == "char" || type == "varchar") return type + "(" + column.at(2) + ")";
    if (type == "decimal") return "numeric(" + column.at(3) + (column.at(4) == "0" ? "" : "," + column.at(4)) + ")";
    // MariaDB keeps whole seconds when a datetime is declared without a precision, so 0 is the
    // plain form.
    if (type == "datetime") return column.at(5) == "0" ? "datetime" : "datetime(" + column.at(5) + ")";
    if (type == "int") return "integer";
    return type;
}

// Left joins keep the columns outside the key, with a NULL position; inner joins would drop them.
// The key's constraint is found by its type, as its name differs from table to table. PostgreSQL
// folds unquoted names to lower case, hence lower() for the table and upper() for the names
// returned.
constexpr const char* kPostgresColumns =
    "SELECT upper(c.column_name), c.data_type, c.character_maximum_length, c.numeric_precision, c.numeric_scale, "
    "c.datetime_precision, k.ordinal_position FROM information_schema.columns c "
    "LEFT JOIN information_schema.table_constraints t ON t.table_schema = c.table_schema "
    "AND t.table_name = c.table_name AND t.constraint_type = 'PRIMARY KEY' "
    "LEFT JOIN information_schema.key_column_usage k ON k.constraint_schema = t.constraint_schema "
    "AND k.constraint_name = t.constraint_name AND k.column_name = c.column_name "
    "WHERE c.table_schema = 'wds' AND c.table_name = lower('%s') ORDER BY c.ordinal_position";
// The tables lie in the session's database; the primary key is always
// named PRIMARY there.
constexpr const char* kMariadbColumns =
    "SELECT upper(c.column_name), c.data_type, c.character_maximum_length, c.numeric_precision, c.numeric_scale, "
    "c.datetime_precision, k.ordinal_position FROM information_schema.columns c "
    "LEFT JOIN information_schema.key_column_usage k ON k.table_schema = c.table_schema "
    "AND k.table_name = c.table_name AND k.constraint_name = 'PRIMARY' AND k.column_name = c.column_name "
    "WHERE c.table_schema = DATABASE() AND c.table_name = '%s' ORDER BY c.ordinal_position";
// The test compares this list with names sorted by std::sort, so the server's order has to agree
// with byte order for these names.
constexpr const char* kPostgresTables =
    "SELECT upper(table_name) FROM information_schema.tables WHERE table_schema = 'wds' ORDER BY 1";
constexpr const char* kMariadbTables =
    "SELECT upper(table_name) FROM information_schema.tables WHERE table_schema = DATABASE() ORDER BY 1";
// The type filter leaves out the indexes that SQLite makes by itself for primary keys.
constexpr const char* kSqliteTables = "SELECT upper(name) FROM sqlite_master WHERE type = 'table' ORDER BY 1";

std::string WithTable(const char* form, const std::string& table)
{
    std::string text = form;
    // The form must contain %s: without it find returns npos and replace throws std::out_of_range.
    return text.replace(text.find("%s"), 2, table);
}

std::string Lowercase(std::string text)
{
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::vector<std::string> SqliteColumns(huxtest::Sl323Database& db, const std::string& table)
{
    // SQLite keeps the declared type with its length and precision, so no TypeText function is
    // needed here, only the change of case.
    std::vector<std::string> columns;
    // cid, name, type, notnull, default, position in the key (0: none);
    // SQLite writes the type names it knows itself in capitals.
    for (const Row& column : db.Query("PRAGMA table_info(" + table + ")"))
        columns.push_back(ColumnText(column.at(1), Lowercase(column.at(2)), std::stoi(column.at(5))));
    return columns;
}

std::vector<std::string> InformationSchemaColumns(huxtest::Sl323Database& db, const char* form,
                                                  const std::string& table, TypeText typeText)
{
    // A table that the database lacks gives no rows, and the empty list then fails against the
    // standard's columns.
    std::vector<std::string> columns;
    for (const Row& column : db.Query(WithTable(form, table))) {
        // NULL, for a column outside the key, becomes 0, the position that StandardColumns gives
        // such a column.
        const int key = column.at(6) == huxtest::kNull ? 0 : std::stoi(column.at(6));
        columns.push_back(ColumnText(column.at(0), typeText(column), key));
    }
    return columns;
}

std::vector<std::string> HeldColumns(huxtest::Sl323Database& db, const std::string& table)
{
    switch (db.engine()) {
    case Engine::sqlite:
        return SqliteColumns(db, table);
    case Engine::postgresql:
        return InformationSchemaColumns(db, kPostgresColumns, table, PostgresTypeText);
    case Engine::mariadb:
        return InformationSchemaColumns(db, kMariadbColumns, table, MariadbTypeText);
    }
    // The switch has no default, so a compiler can warn about an engine without a case; this
    // return serves values outside the enumeration.
    return {};
}

const char* TablesQuery(Engine engine)
{
    switch (engine) {
    case Engine::sqlite:
        return kSqliteTables;
    case Engine::postgresql:
        return kPostgresTables;
    case Engine::mariadb:
        return kMariadbTables;
    }
    return kSqliteTables;
}

std::vector<std::string> HeldTables(huxtest::Sl323Database& db)
{
    std::vector<std::string> names;
    for (const Row& row : db.Query(TablesQuery(db.engine()))) names.push_back(row.at(0));
    return names;
}

// Loads the schema into a database of the engine and reads tables, columns and keys back from that
// engine's own catalogue, so types are compared as the engine holds them and not as the file
// spells them.
class LoadedSchemaTest : public huxtest::WorkDirTest,
                         public ::testing::WithParamInterface<std::tuple<Engine, int, bool>> {
protected:
    Engine engine() const { return std::get<0>(GetParam()); }
    DatabaseType type() const { return DatabaseTypeOf(std::get<1>(GetParam())); }
    // The file as the product ships it, or widened as the tests load it.
    bool standardStationCode() const { return std::get<2>(GetParam()); }
};

TEST_P(LoadedSchemaTest, EveryTableHoldsTheStandardColumnsTypesAndKey)
{
    HUX_REQUIRE_ENGINE(engine());
    huxtest::Sl323Options options;
    // The same flag goes to the loader here and to StandardColumns below, so the held and the
    // expected STCD change together.
    options.standardStationCode = standardStationCode();
    huxtest::Sl323Database db(engine(), std::get<1>(GetParam()), "SL323", options);
    // Fatal, since everything below queries this database.
    ASSERT_TRUE(db.ok()) << db.error();

    std::vector<std::string> tableNames;
    for (const StandardTable& table : StandardTables(type())) {
        tableNames.push_back(table.name);
        EXPECT_EQ(HeldColumns(db, table.name), StandardColumns(table, standardStationCode())) << table.name;
    }
    // StandardTables need not list its tables by name, while HeldTables returns them sorted.
    // Comparing the whole lists also finds a table too many, which the loop above cannot see.
    std::sort(tableNames.begin(), tableNames.end());
    EXPECT_EQ(HeldTables(db), tableNames);
}

std::string LoadedSchemaCaseName(const ::testing::TestParamInfo<std::tuple<Engine, int, bool>>& info)
{
    // GoogleTest accepts only letters, digits and underscores in these names and needs each to be
    // unique, so all three parameters go in: an engine named sqlite with type 1 and false gives
    // sqlite_type1_widened.
    return std::string(huxtest::EngineName(std::get<0>(info.param))) + "_type" +
           std::to_string(std::get<1>(info.param)) + (std::get<2>(info.param) ? "_as_shipped" : "_widened");
}

// Each engine gets six cases, three database types times two forms of the station code.
INSTANTIATE_TEST_SUITE_P(EnginesAndTypes, LoadedSchemaTest,
                         ::testing::Combine(::testing::ValuesIn(huxtest::kEveryEngine), ::testing::Values(0, 1, 2),
                                            ::testing::Bool()),
                         LoadedSchemaCaseName);

}  // namespace
}  // namespace schematest
