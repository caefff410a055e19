/*
 * Turns the columns of a table whose types do not serve into a text that mends them, in the terms
 * of the connected engine. ColumnTypeFix looks the engine up by its DBMS name, finds the row of
 * kEngineFixes with the same title and passes a FixRequest to that row's function. An engine
 * without a row gets a plain sentence that names the wanted types. The text is handed back to the
 * caller; no statement is run here.
 */
#include "check/column_type_fix.h"

#include <cstring>

#include "core/sql_text.h"
#include "sl323/engine_spelling.h"

namespace {

constexpr const char* kAlterTable = "ALTER TABLE %s ";
// USING casts the stored values explicitly: PostgreSQL refuses the change when no implicit or
// assignment cast leads from the old type to the new one.
constexpr const char* kPostgresAlterColumn = "ALTER COLUMN %s TYPE %s USING %s::%s";
// MODIFY defines the column anew, whether it takes NULL included: a column
// of the key says NOT NULL again, as the schema file's does.
constexpr const char* kMariadbModify = "MODIFY %s %s";
constexpr const char* kNotNull = " NOT NULL";
// The schema folder, the engine's folder in it, the database type.
constexpr const char* kSchemaFile = "%s/%s/sl323_type%d.sql";
constexpr const char* kTreeSchemaFolder = "schema";
// The same files where the package puts them.
constexpr const char* kInstalledSchemaFolder = HUX_INSTALLED_SCHEMA_DIR;

// Holds references, not copies, so it must not outlive the call that builds it in ColumnTypeFix.
struct FixRequest {
    const EngineSpelling& engine;
    int databaseType;
    const std::string& table;
    const std::vector<const StandardColumn*>& columns;
};

// One ALTER TABLE carries all the columns as comma-separated actions, so for A and B it reads
// "ALTER TABLE t ALTER COLUMN A TYPE ..., ALTER COLUMN B TYPE ...".
std::string PostgresFix(const FixRequest& request)
{
    std::string statement = FormatSql(kAlterTable, request.table.c_str());
    for (size_t i = 0; i < request.columns.size(); ++i) {
        const StandardColumn& column = *request.columns[i];
        const std::string type = EngineTypeText(request.engine, column);
        statement +=
            (i ? ", " : "") + FormatSql(kPostgresAlterColumn, column.name, type.c_str(), column.name, type.c_str());
    }
    return statement;
}

std::string MariadbFix(const FixRequest& request)
{
    std::string statement = FormatSql(kAlterTable, request.table.c_str());
    for (size_t i = 0; i < request.columns.size(); ++i) {
        const StandardColumn& column = *request.columns[i];
        const std::string type = EngineTypeText(request.engine, column) + (column.key ? kNotNull : "");
        statement += (i ? ", " : "") + FormatSql(kMariadbModify, column.name, type.c_str());
    }
    return statement;
}

std::string ColumnsAsStandard(const std::vector<const StandardColumn*>& columns)
{
    std::string text;
    for (size_t i = 0; i < columns.size(); ++i)
        text += (i ? ", " : "") + std::string(columns[i]->name) + " " + StandardTypeText(*columns[i]);
    return text;
}

std::string Made(const std::vector<const StandardColumn*>& columns, const std::string& table)
{
    return "make " + std::string(columns.size() > 1 ? "the columns " : "the column ") + ColumnsAsStandard(columns) +
           " in " + table;
}

std::string SqliteFix(const FixRequest& request)
{
    const char* folder = request.engine.folder;
    // The schema file is named twice, in the source tree and where the package installs it. The
    // database type is part of the file's name: type 2 gives sl323_type2.sql.
    return Made(request.columns, request.table) + " as the standard's schema does (" +
           FormatSql(kSchemaFile, kTreeSchemaFolder, folder, request.databaseType) +
           "; installed: " + FormatSql(kSchemaFile, kInstalledSchemaFolder, folder, request.databaseType) +
           "): SQLite changes no column's type in place, so make the table anew and copy its rows";
}

struct EngineFix {
    // Compared with strcmp, so it must match the title letter for letter; otherwise the engine
    // falls through to the plain sentence.
    const char* engine;  // its title in sl323/engine_spelling.cpp
    std::string (*spell)(const FixRequest&);
};

const EngineFix kEngineFixes[] = {
    {"PostgreSQL", PostgresFix},
    {"MariaDB", MariadbFix},
    {"SQLite", SqliteFix},
};

}  // namespace

std::string ColumnTypeFix(const std::string& dbmsName, int databaseType, const std::string& table,
                          const std::vector<const StandardColumn*>& columns)
{
    // Null for an engine that is not known: the loop then matches no row.
    const EngineSpelling* engine = FindEngine(dbmsName);
    for (const EngineFix& fix : kEngineFixes) {
        if (engine && std::strcmp(engine->title, fix.engine) == 0)
            return fix.spell(FixRequest{*engine, databaseType, table, columns});
    }
    return Made(columns, table) + ", the standard's types";
}
