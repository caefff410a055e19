// A column of the current row read as character data.
#pragma once

#include <sql.h>

#include <optional>
#include <string>

namespace odbc {

// The column's text of any length, read whole piece by piece; none for NULL
// or when the column cannot be read.
std::optional<std::string> ColumnText(SQLHSTMT statement, SQLUSMALLINT column);
// The column's text by standard decimal conversion: 0 for NULL or a text
// without leading digits.
int ColumnInt(SQLHSTMT statement, SQLUSMALLINT column);

}  // namespace odbc
