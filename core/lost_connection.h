// Whether a failed statement has taken its connection's work with it: the
// connection is gone (SQLSTATE class 08, the server shutting it or killing
// it), or the engine has rolled back the transaction it was in (on SQLite a
// full disk, an I/O error, a busy or interrupted write, a file that is no
// database; on MariaDB a deadlock or a lock wait that timed out). Such a
// statement closes its connection, and what its transaction held is lost;
// any other failure is the statement's own, and the connection goes on.
#pragma once

#include <sql.h>

#include "core/store_result.h"
#include "odbc/status.h"

enum class DatabaseEngine { sqlite, mariadb, other };

// The engine behind a connection, as its driver names its DBMS.
DatabaseEngine EngineOf(SQLHDBC connection);

bool EndsTheConnection(const odbc::Status& status, DatabaseEngine engine);

// What a transaction gives whose connection went before its commit, with
// the statements it held: unreachable, as SQLSTATE 08S01.
StoreResult LostTransaction();
