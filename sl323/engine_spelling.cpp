#include "sl323/engine_spelling.h"

const std::vector<EngineSpelling>& Engines()
{
    static const std::vector<EngineSpelling> engines = {
        {"sqlite", "SQLite", "datetime", "The names carry no owner, as SQLite has none: PRENAME stays empty.",
         "sqlite3 sl323.db < %s", "", ""},
        {"postgresql", "PostgreSQL", "timestamp(0)",
         "The names carry no owner: the tables go into the first schema of the\n"
         "-- search path, and PRENAME names that schema.",
         "psql -d hydro -c \"CREATE SCHEMA wds\" -c \"SET search_path TO wds\" -f %s", "", ""},
        {"mariadb", "MariaDB", "datetime",
         "The names carry no owner: the tables go into the database of the\n"
         "-- session, and PRENAME names that database.",
         "mariadb -e \"CREATE DATABASE wds CHARACTER SET utf8mb4\" && mariadb wds < %s",
         // The server's own default, utf8mb4_general_ci, would make "abc" and
         // "ABC" one station. A char(n) keeps a collation that pads: under
         // one that does not, a code with a trailing blank is not found
         // again once written, as the column gives it back without the blank.
         " COLLATE utf8mb4_bin", " DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin"},
    };
    return engines;
}

std::string EngineTypeText(const EngineSpelling& engine, const StandardColumn& column)
{
    if (column.kind == ColumnKind::dateTime) return engine.dateTime;
    if (column.kind == ColumnKind::fixedText) return StandardTypeText(column) + engine.fixedTextCollation;
    return StandardTypeText(column);
}

const EngineSpelling* FindEngine(const std::string& dbmsName)
{
    for (const EngineSpelling& engine : Engines()) {
        if (dbmsName == engine.title) return &engine;
    }
    return nullptr;
}
