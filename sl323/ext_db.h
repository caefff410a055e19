// The one connection to the external SL 323 database: its connect, its
// close, the pause after a failed connect, and a statement on it. Every use
// of the connection holds the external database lock (ExtDBLock()).
#pragma once

#include <sql.h>

#include <chrono>
#include <functional>

#include "core/lost_connection.h"
#include "core/plugin_state.h"
#include "core/store_result.h"
#include "odbc/statement.h"

// Connects with the settings' data source, user and password: done, or
// unreachable with the failed connect's diagnostics.
StoreResult OpenExtDB();
void CloseExtDB();
// New connection settings: the pause after a failed connect belonged to the
// old ones, so the next statement connects at once. Call with the external
// database lock held.
void ForgetFailedExtDBConnect() REQUIRES(ExtDBLock());
// A statement on the connection, connecting first when unconnected; empty
// when the database cannot be reached (the connection is then closed). Call
// with the external database lock held, and give the statement back before
// it is released.
odbc::Statement GetExtDBStatement() REQUIRES(ExtDBLock());
// The connection handle (null while unconnected); call with the external
// database lock held.
SQLHDBC ExtDBConnection() REQUIRES(ExtDBLock());

// Whether a statement can be had now (connecting when unconnected, unless
// within the pause after a failed connect): done or unreachable.
StoreResult ExtDBAnswers();

// The engine behind the connection as its last connect found it.
DatabaseEngine ExtDBEngine() REQUIRES(ExtDBLock());

// The transaction of a scope (ext_db_transaction.h): while one is entered,
// the connection's statements run inside a transaction, begun at the first
// statement after a connect or a commit, unless the data source's rollback
// level would let a refused statement end it (ext_db_rollback_level.h).
void EnterExtDBTransaction() REQUIRES(ExtDBLock());
void LeaveExtDBTransaction() REQUIRES(ExtDBLock());
// Counts an executed statement of the open transaction (ext_db_exec.cpp).
void NoteExtDBStatementExecuted() REQUIRES(ExtDBLock());
// Statements executed in the open transaction.
size_t ExtDBTransactionStatements() REQUIRES(ExtDBLock());
// Ends the open transaction: done when every statement since the last
// commit is in the database; failed when the commit was refused (logged,
// and the connection closed), unreachable when a connection holding some
// of them was lost meanwhile.
StoreResult CommitExtDBTransaction() REQUIRES(ExtDBLock());

// Called after each connect that works, on the connecting thread with the
// external database lock held: a higher floor learns that the database
// answers. It must return at once (signal, never wait). An empty function
// stops it.
void SetExtDBConnectedCallback(std::function<void()> callback);

// Seconds during which no new connect is tried after a failed one.
inline constexpr int kReconnectPauseSeconds = 5;
// Bound of every statement on the external connection, so that no statement
// holds a worker thread for ever.
inline constexpr SQLULEN kExtDBQueryTimeoutSeconds = 30;

inline constexpr const char* kExtCommitFailedLog =
    "SL323: the external database did not commit %lu statements (%s); they count as not written";

// For tests: the pause after a failed connect (kReconnectPauseSeconds unless
// set); the connects tried so far; back to the start (closed, no failed
// connect on record, the default pause, no callback, no connect counted).
void SetExtDBReconnectPause(std::chrono::milliseconds pause);
int ExtDBConnectAttempts();
void ResetExtDBConnection();
