// Reading a column of the current row, whatever its length.
#pragma once

#include <sql.h>

#include <string>

namespace huxhost {

// The column as character data, read piece by piece; empty for NULL or a
// failed read.
std::string ReadColumnText(SQLHSTMT statement, SQLUSMALLINT column);
// The column's text by standard decimal conversion (0 when it has no digits).
int ReadColumnInt(SQLHSTMT statement, SQLUSMALLINT column);

}  // namespace huxhost
