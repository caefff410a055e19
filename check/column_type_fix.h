// What mends the columns of a table whose types do not serve, in the words
// of the engine behind the connection (its DBMS name): PostgreSQL
// (ALTER COLUMN ... TYPE) and MariaDB (MODIFY) change them in place; SQLite
// cannot, so the table is made again as the schema file of the standard
// layout makes it.
#pragma once

#include <string>
#include <vector>

#include "sl323/standard_tables.h"

// The statement or the steps; `columns` are the standard's columns of the
// table that must change.
std::string ColumnTypeFix(const std::string& dbmsName, int databaseType, const std::string& table,
                          const std::vector<const StandardColumn*>& columns);
