// One column of the current row read as character data, whole.
#pragma once

#include <sql.h>

#include <string>

// The column's text of any length; empty for NULL or when it cannot be read.
std::string ColumnText(SQLHSTMT statement, SQLUSMALLINT column);
