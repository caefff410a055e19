#include "check/column_type_fix.h"

#include "core/sql_text.h"
#include "sl323/engine_spelling.h"

namespace {

constexpr const char* kPostgresName = "PostgreSQL";
constexpr const char* kSqliteName = "SQLite";
constexpr const char* kAlterTable = "ALTER TABLE %s ";
constexpr const char* kAlterColumn = "ALTER COLUMN %s TYPE %s USING %s::%s";
// The schema folder, the engine's folder in it, the database type.
constexpr const char* kSchemaFile = "%s/%s/sl323_type%d.sql";
constexpr const char* kTreeSchemaFolder = "schema";
// The same files where the package puts them.
constexpr const char* kInstalledSchemaFolder = HUX_INSTALLED_SCHEMA_DIR;

std::string PostgresFix(const EngineSpelling& engine, const std::string& table,
                        const std::vector<const StandardColumn*>& columns)
{
    std::string statement = FormatSql(kAlterTable, table.c_str());
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string type = EngineTypeText(engine, *columns[i]);
        statement +=
            (i ? ", " : "") + FormatSql(kAlterColumn, columns[i]->name, type.c_str(), columns[i]->name, type.c_str());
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

}  // namespace

std::string ColumnTypeFix(const std::string& dbmsName, int databaseType, const std::string& table,
                          const std::vector<const StandardColumn*>& columns)
{
    const EngineSpelling* engine = FindEngine(dbmsName);
    if (engine && dbmsName == kPostgresName) return PostgresFix(*engine, table, columns);
    const std::string made = "make " + std::string(columns.size() > 1 ? "the columns " : "the column ") +
                             ColumnsAsStandard(columns) + " in " + table;
    if (engine && dbmsName == kSqliteName)
        return made + " as the standard's schema does (" +
               FormatSql(kSchemaFile, kTreeSchemaFolder, engine->folder, databaseType) +
               "; installed: " + FormatSql(kSchemaFile, kInstalledSchemaFolder, engine->folder, databaseType) +
               "): SQLite changes no column's type in place, so make the table anew and copy its rows";
    return made + ", the standard's types";
}
