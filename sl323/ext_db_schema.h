// The tables of the external database that the plug-in's statements name
// for each database type, with the columns they name: what the database
// must hold for every statement to run.
#pragma once

#include <string>
#include <vector>

#include "core/domain_types.h"

struct WrittenTable {
    const char* name;  // bare SL 323 name; the owner prefix goes before it
    std::vector<const char*> columns;
};

// ST_STBPRP_B first (its STCD is read), then the tables written, in the
// order of the writers.
std::vector<WrittenTable> WrittenTables(DatabaseType type);

// The database types (0, 1, 2) whose statements name the column in the
// table; empty when none does.
std::vector<int> TypesNaming(const std::string& table, const std::string& column);
