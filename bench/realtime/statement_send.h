// One recorded statement sent straight through ODBC, with one fetch after a
// probe that ran cleanly: on a statement handle made and freed for it (the
// raw loop), or on the connection's kept statement (the ODBC toolkit's way,
// which the plug-in takes).
#pragma once

#include <sql.h>

#include <string>

#include "odbc/connection.h"

namespace rtbench {

// `buffer` carries the text, so that the loop allocates no memory per
// statement.
SQLRETURN SendOnOwnHandle(SQLHDBC connection, const std::string& text, std::string& buffer);
SQLRETURN SendOnKeptStatement(odbc::Connection& connection, const std::string& text);

}  // namespace rtbench
