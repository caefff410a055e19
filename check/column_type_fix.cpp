#include "check/column_type_fix.h"

#include "core/sql_text.h"

namespace {

constexpr const char* kPostgresName = "PostgreSQL";
constexpr const char* kSqliteName = "SQLite";
// The standard's date and time to the second, as PostgreSQL spells it.
constexpr const char* kPostgresDateTime = "timestamp(0)";
constexpr const char* kAlterTable = "ALTER TABLE %s ";
constexpr const char* kAlterColumn = "ALTER COLUMN %s TYPE %s USING %s::%s";
constexpr const char* kSchemaFile = "schema/%s/sl323_type%d.sql";
constexpr const char* kSqliteSchemaFolder = "sqlite";

std::string PostgresType(const StandardColumn& column)
{
    return column.kind == ColumnKind::dateTime ? kPostgresDateTime : StandardTypeText(column);
}

std::string PostgresFix(const std::string& table, const std::vector<const StandardColumn*>& columns)
{
    std::string statement = FormatSql(kAlterTable, table.c_str());
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string type = PostgresType(*columns[i]);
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
    if (dbmsName == kPostgresName) return PostgresFix(table, columns);
    const std::string made = "make " + std::string(columns.size() > 1 ? "the columns " : "the column ") +
                             ColumnsAsStandard(columns) + " in " + table;
    if (dbmsName == kSqliteName)
        return made + " as the standard's schema does (" + FormatSql(kSchemaFile, kSqliteSchemaFolder, databaseType) +
               "): SQLite changes no column's type in place, so make the table anew and copy its rows";
    return made + ", the standard's types";
}
