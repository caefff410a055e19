// How each database engine spells the standard's column types, and where
// its schema files lie. A further engine is one more entry of Engines().
#pragma once

#include <string>
#include <vector>

#include "sl323/standard_tables.h"

struct EngineSpelling {
    const char* folder;    // its folder under schema/, e.g. "postgresql"
    const char* title;     // its name in the files' header, e.g. "PostgreSQL"
    const char* dateTime;  // a date and time to the second
    // Who owns the tables, and what the plug-in's PRENAME is then: a
    // comment line of the header.
    const char* ownerNote;
    // The commands that create the tables from a file, %s standing for the
    // file; shown in the header.
    const char* loadCommand;
    // Text comparison as on PostgreSQL, whose codes differ in case and whose
    // char(n) ignores trailing blanks while varchar(n) keeps them: the
    // collation after a char(n) type, and the table's own options after its
    // closing parenthesis; empty where the engine compares so by itself.
    const char* fixedTextCollation;
    const char* tableOptions;
};

// Every engine that schema/ holds files for, in the order they are written.
const std::vector<EngineSpelling>& Engines();

// The engine whose title is the name its driver gives (SQL_DBMS_NAME);
// null for one that schema/ has no files for.
const EngineSpelling* FindEngine(const std::string& dbmsName);

// The column's type as the engine spells it: the standard's own spelling
// except for the date and time.
std::string EngineTypeText(const EngineSpelling& engine, const StandardColumn& column);
