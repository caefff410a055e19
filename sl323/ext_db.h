// The one connection to the external SL 323 database and the operations
// through which every other part talks to it. Every use of the connection
// holds the plug-in lock.
#pragma once

#include <sql.h>

#include <string>
#include <thread>

#include "host/datetime.h"

bool OpenExtDB();
void CloseExtDB();
// New connection settings: the pause after a failed connect belonged to the
// old ones, so the next statement connects at once. Call with the plug-in
// lock held.
void ForgetFailedExtDBConnect();
// A new statement on the connection, connecting first when unconnected; null
// when the database cannot be reached. Call with the plug-in lock held.
SQLHSTMT GetExtDBStatement();
// The connection handle (for freeing statements and diagnostics); call with
// the plug-in lock held.
SQLHDBC ExtDBConnection();

// Executes the text directly on a statement of GetExtDBStatement, as the
// statement in flight that CancelExtDBStatementInFlight reaches. Call with
// the plug-in lock held.
SQLRETURN ExecExtDBStatement(SQLHSTMT statement, const std::string& text);

// Runs one statement; a failure is logged and closes the connection.
void ExecExtDBSQL(const std::string& text);
bool ExtDBStationExists(const std::string& stationCode);
// The table is a bare SL 323 table name; the owner prefix is added here.
bool ExtDBRecordExists(const std::string& stationCode, const CDateTime& time, const std::string& table);

// Logs a failed statement as "SL323 Error SQL: " with its text and a line
// feed, then its diagnostics; frees it and closes the connection.
void ReportFailedExtStatement(const std::string& text, SQLHSTMT statement);

// Cancels the statement that the thread is executing on the external
// connection, if any (used when that thread's stop bound has passed). Another
// thread's statement is left alone: a worker stopped while it waits for the
// plug-in lock must not break the real-time thread's write.
void CancelExtDBStatementInFlight(std::thread::id executingThread);

// Seconds during which no new connect is tried after a failed one.
inline constexpr int kReconnectPauseSeconds = 5;
// Bound of every statement on the external connection, so that no statement
// holds a worker thread for ever.
inline constexpr SQLULEN kExtDBQueryTimeoutSeconds = 30;
