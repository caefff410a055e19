// What a driver says of its connection in text (SQLGetInfo): its DBMS's
// name and version, the driver's own name.
#pragma once

#include <sql.h>

#include <string>

namespace odbc {

// The item's text, whole however long; empty when the driver does not give
// it or the connection is none.
std::string InfoText(SQLHDBC connection, SQLUSMALLINT item);

}  // namespace odbc
