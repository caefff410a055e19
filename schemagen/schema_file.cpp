/*
 * Builds the text of one schema file in memory; writing it to disk is left to the caller.
 * SchemaFileText puts the comment header first and then one CREATE TABLE statement for each table
 * that StandardTables gives for the database type. The engine's entry supplies the type spellings,
 * table options and load command, and SchemaFilePath serves both as the file's place and as the
 * name shown in the header.
 */
#include "schemagen/schema_file.h"

namespace {

constexpr const char* kFilePlaceholder = "%s";

// What the database type makes of the standard layout, as comment lines.
const char* TypeDescription(DatabaseType type)
{
    // Each text ends its own last line, because Header goes on directly with the next "-- ".
    switch (type) {
    case DatabaseType::ministry:
        return "-- the ministry's standard layout.\n";
    case DatabaseType::flagAndFactV:
        return "-- the standard layout, plus FLAG integer on ST_RIVER_R, ST_RSVR_R,\n"
               "-- ST_PUMP_R and ST_WAS_R, and the table ST_V_R.\n";
    case DatabaseType::fiveMinuteRain:
        return "-- the standard layout with INTV in the key of ST_PPTN_R, so that\n"
               "-- five-minute and hourly rows of one time lie side by side.\n";
    }
    return "\n";
}

std::string LoadCommand(const EngineSpelling& engine, const std::string& file)
{
    // The %s is replaced by search, not by a format call, and only its first occurrence: "sqlite3
    // sl323.db < %s" becomes "sqlite3 sl323.db < schema/sqlite/sl323_type1.sql" for type 1.
    std::string command = engine.loadCommand;
    const size_t placeholder = command.find(kFilePlaceholder);
    if (placeholder != std::string::npos) command.replace(placeholder, std::string(kFilePlaceholder).size(), file);
    return command;
}

std::string Header(const EngineSpelling& engine, DatabaseType type)
{
    const std::string number = std::to_string(static_cast<int>(type));
    // Only the first line of the owner note gets its "-- " here; a note of several lines must
    // bring the marks for the others itself, or they would be read as SQL.
    return "-- The SL 323-2005 tables of database type " + number + " (TYPE=" + number + ") on " + engine.title +
           ":\n" + TypeDescription(type) + "-- " + engine.ownerNote + "\n-- For example:\n--   " +
           LoadCommand(engine, "schema/" + SchemaFilePath(engine, type)) +
           "\n"
           "-- Generated from sl323/standard_tables.cpp by sl323schema (schemagen/);\n"
           "-- bash scripts/schema writes it again. Change the source, not this file.\n";
}

std::string ColumnLine(const EngineSpelling& engine, const StandardColumn& column)
{
    return std::string("  ") + column.name + " " + EngineTypeText(engine, column) + (column.key ? " NOT NULL" : "");
}

std::string KeyLine(const StandardTable& table)
{
    std::string names;
    // The key lists its columns in table order, so reordering the columns of a table also reorders
    // its primary key.
    for (const StandardColumn& column : table.columns) {
        if (column.key) names += (names.empty() ? "" : ",") + std::string(column.name);
    }
    return "  PRIMARY KEY (" + names + ")";
}

}  // namespace

std::string SchemaFilePath(const EngineSpelling& engine, DatabaseType type)
{
    return std::string(engine.folder) + "/sl323_type" + std::to_string(static_cast<int>(type)) + ".sql";
}

std::string CreateTableStatement(const EngineSpelling& engine, const StandardTable& table)
{
    std::string statement = std::string("CREATE TABLE ") + table.name + " (\n";
    // Every column line can end in a comma because the key line always follows. The table options
    // come straight after the parenthesis and so carry their own leading blank.
    for (const StandardColumn& column : table.columns) statement += ColumnLine(engine, column) + ",\n";
    return statement + KeyLine(table) + "\n)" + engine.tableOptions + ";\n";
}

std::string SchemaFileText(const EngineSpelling& engine, DatabaseType type)
{
    std::string text = Header(engine, type);
    for (const StandardTable& table : StandardTables(type)) text += "\n" + CreateTableStatement(engine, table);
    return text;
}
