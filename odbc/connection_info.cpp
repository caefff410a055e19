/*
 * Reads a driver's text item, asking a second time with a larger buffer when the first was too
 * small.
 */
#include "odbc/connection_info.h"

#include <sqlext.h>

#include <algorithm>
#include <vector>

namespace odbc {

std::string InfoText(SQLHDBC connection, SQLUSMALLINT item)
{
    if (!connection) return {};
    std::vector<char> buffer(256);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(connection, item, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &length);
    // The length excludes the terminating zero: 255 fits the 256 bytes, 256 is already cut.
    if (SQL_SUCCEEDED(rc) && static_cast<size_t>(length) >= buffer.size()) {
        buffer.resize(static_cast<size_t>(length) + 1);
        rc = SQLGetInfo(connection, item, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) return {};
    return std::string(buffer.data(), std::min(static_cast<size_t>(length), buffer.size() - 1));
}

}  // namespace odbc
