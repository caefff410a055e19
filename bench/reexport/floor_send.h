// The floor of the re-export: the statements that the plug-in sent,
// recorded, sent again straight through ODBC on each connection's kept
// statement, with the plug-in's reading of each result and nothing else.
#pragma once

#include <sql.h>

#include <string>

#include "odbc/connection.h"

namespace rybench {

// A look-up of the latest row before a time is limited to one row and
// fetched once, an external row probe fetched once; every other query's
// rows are fetched and read whole, column by column.
SQLRETURN SendAsThePlugin(odbc::Connection& connection, const std::string& text);

}  // namespace rybench
