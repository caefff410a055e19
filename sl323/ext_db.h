// The one connection to the external SL 323 database and the operations
// through which every other part talks to it. Every use of the connection
// holds the external database lock.
#pragma once

#include <sql.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/plugin_state.h"
#include "host/datetime.h"
#include "odbc/statement.h"
#include "odbc/status.h"

bool OpenExtDB();
void CloseExtDB();
// New connection settings: the pause after a failed connect belonged to the
// old ones, so the next statement connects at once. Call with the plug-in
// lock held.
void ForgetFailedExtDBConnect() REQUIRES(ExtDBLock());
// A statement on the connection, connecting first when unconnected; empty
// when the database cannot be reached (the connection is then closed). Call
// with the external database lock held, and give the statement back before it is
// released.
odbc::Statement GetExtDBStatement() REQUIRES(ExtDBLock());
// The connection handle (null while unconnected); call with the plug-in
// lock held.
SQLHDBC ExtDBConnection() REQUIRES(ExtDBLock());

// One statement executed on the external connection. Its statements can be
// cancelled while in flight (odbc::CancelStatementInFlight with the thread
// executing it), and no other connection's can: a worker past its stop
// bound gives up its external statement only.
struct ExtExecution {
    enum class Outcome { unreachable, failed, executed };
    Outcome outcome = Outcome::unreachable;
    odbc::Status status;
    // Positioned on the result while executed; given back when this goes.
    odbc::Statement statement;

    // Executed with SQL_SUCCESS exactly: the only result that is read.
    bool Clean() const { return outcome == Outcome::executed && status.exactlySuccess(); }
    // Executed cleanly, and the first fetch gives a row.
    bool FindsRow();
};
// Executes the text directly on a statement of GetExtDBStatement. A failed
// statement has been logged as "SL323 Error SQL: " with its text and a line
// feed, then its diagnostics, and the connection closed. Call with the
// external database lock held, and let the result go before it is released.
ExtExecution ExecuteOnExtDB(const std::string& text) REQUIRES(ExtDBLock());

// Runs one statement; a failure is logged and closes the connection.
void ExecExtDBSQL(const std::string& text);
bool ExtDBStationExists(const std::string& stationCode);
// The table is a bare SL 323 table name; the owner prefix is added here.
bool ExtDBRecordExists(const std::string& stationCode, const CDateTime& time, const std::string& table);

// Whether a statement can be had now (connecting when unconnected, unless
// within the pause after a failed connect).
bool ExtDBAnswers();

// External statements of the calling thread that were not executed:
// dropped while the database could not be reached, or failed. Whoever needs
// to know whether its rows were written compares it before and after.
uint64_t ExtDBStatementsDroppedOnThisThread();
// Called after each connect that works, on the connecting thread with the
// external database lock held: a higher floor learns that the database answers. It
// must return at once (signal, never wait). An empty function stops it.
void SetExtDBConnectedCallback(std::function<void()> callback);

// Seconds during which no new connect is tried after a failed one.
inline constexpr int kReconnectPauseSeconds = 5;
// Bound of every statement on the external connection, so that no statement
// holds a worker thread for ever.
inline constexpr SQLULEN kExtDBQueryTimeoutSeconds = 30;
