// The SL 323 tables as the standard lays them out, for each database type:
// every column with its standard type, and the key. The schema files under
// schema/ are made from this, and sl323check compares a database's columns
// with it.
#pragma once

#include <string>
#include <vector>

#include "core/domain_types.h"

// The standard's column types, independent of any engine's spelling.
enum class ColumnKind {
    fixedText,     // char(size)
    variableText,  // varchar(size)
    decimal,       // numeric(size, scale)
    integer,       // integer
    dateTime,      // datetime, to the second
};

struct StandardColumn {
    const char* name;
    ColumnKind kind;
    int size = 0;   // characters, or digits of a decimal
    int scale = 0;  // digits after the point of a decimal
    bool key = false;
};

struct StandardTable {
    const char* name;  // bare SL 323 name; the owner prefix goes before it
    std::vector<StandardColumn> columns;
};

// ST_STBPRP_B first, then the real-time tables in the order of the writers;
// ST_V_R only for type 1, FLAG on the four level tables only for type 1,
// INTV in the key of ST_PPTN_R only for type 2.
std::vector<StandardTable> StandardTables(DatabaseType type);

// The column of the table in the standard layout of the type; null when the
// layout has no such column.
const StandardColumn* FindStandardColumn(DatabaseType type, const std::string& table, const std::string& column);

// "char(8)", "varchar(30)", "numeric(7,3)", "numeric(4)", "integer",
// "datetime": the standard's own spelling.
std::string StandardTypeText(const StandardColumn& column);
