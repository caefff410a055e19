// Whether a failed statement has taken its connection's work with it: the
// connection is gone (SQLSTATE class 08, or the server shutting it), or, on
// SQLite, the engine has rolled back the transaction it was in (a full disk,
// an I/O error, a busy or interrupted write, a file that is no database).
// Such a statement closes its connection, and what its transaction held is
// lost; any other failure is the statement's own, and the connection goes on.
#pragma once

#include <sql.h>

#include "core/store_result.h"
#include "odbc/status.h"

enum class DatabaseEngine { sqlite, other };

// The engine behind a connection, as its driver names its DBMS.
DatabaseEngine EngineOf(SQLHDBC connection);

bool EndsTheConnection(const odbc::Status& status, DatabaseEngine engine);

// What a transaction gives whose connection went before its commit, with
// the statements it held: unreachable, as SQLSTATE 08S01.
StoreResult LostTransaction();
