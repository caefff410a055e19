// The process's one ODBC environment, shared by every host connection.
#pragma once

#include <sql.h>

namespace huxhost {

// ODBC 3 environment, made on first use (thread-safe) and freed at exit.
// Null when the driver manager refuses one. Objects that close connections
// from static destructors call this in their constructor, so that the
// environment outlives them.
SQLHENV OdbcEnvironment();

}  // namespace huxhost
