// Statements executed on the external connection, each under the external
// database lock. Their executions can be cancelled while in flight
// (odbc::CancelStatementInFlight with the thread executing them), and no
// other connection's can: a worker past its stop bound gives up its
// external statement only.
#pragma once

#include <functional>
#include <string>

#include "core/plugin_state.h"
#include "core/store_result.h"
#include "odbc/statement.h"

struct ExtExecution {
    // Done (with the execution's code), unreachable, or failed.
    StoreResult result;
    // Positioned on the result while done; given back when this goes.
    odbc::Statement statement;

    // The answer of a probe: done when the execution gave SQL_SUCCESS
    // exactly and its first fetch gives a row; no such row when it gave
    // another success (SQL_SUCCESS_WITH_INFO is not read) or no row came;
    // failed when the fetch failed; the execution's result when it missed.
    StoreResult FindRow();
};

// Executes the text directly on a statement of GetExtDBStatement. A failed
// statement has been logged as "SL323 Error SQL: " with its text and a line
// feed, then its diagnostics, and the connection closed when the failure
// ended it (core/lost_connection.h). Call with the
// external database lock held, and let the result go before it is
// released.
ExtExecution ExecuteOnExtDB(const std::string& text) REQUIRES(ExtDBLock());

// Runs one statement under the lock: done, unreachable (the statement was
// dropped, nothing logged) or failed (logged; the connection closed when
// the failure ended it).
StoreResult ExecExtDBSQL(const std::string& text);

// For tests: called with each statement text just before it is executed on
// the external connection; an empty function stops it.
void SetExtDBStatementObserver(std::function<void(const std::string&)> observer);
