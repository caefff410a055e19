// A connection handle, given back through its custody (handles.h) when it
// closes or goes: closed by the toolkit itself, or adopted from the host
// library and closed by the host.
//
// A connection keeps one statement and lends it out for each statement in
// turn, resetting it in between (cursor closed, columns unbound, parameters
// reset), instead of making and freeing a handle per statement: the driver
// manager's work for a new statement handle costs more than the plug-in's
// own work for the whole statement. A statement that cannot be reset is
// freed and a new one made at the next need. (The SQLite driver keeps a
// half-read result's lock on the file past a reset in its StepAPI mode
// only; without it, as every data source here runs, results are read whole
// at execution.)
//
// Every close advances the connection's generation: statements lent before
// are stale from then on and can never reach a handle of a later
// connection (statement.h).
#pragma once

#include <sql.h>

#include <cstdint>
#include <optional>
#include <string>

#include "odbc/handles.h"
#include "odbc/statement.h"
#include "odbc/status.h"

namespace odbc {

// What each statement of a connection is made with.
struct StatementOptions {
    // Bound of every execution (SQL_ATTR_QUERY_TIMEOUT, or the session's
    // limit where the driver keeps none: query_timeout.h); none: the
    // driver's.
    std::optional<SQLULEN> queryTimeoutSeconds;
    // Executions can be cancelled from another thread (in_flight.h).
    bool cancellable = false;
};

class Connection {
public:
    explicit Connection(const HandleCustody& custody = kOwnHandles, const StatementOptions& options = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects with Connect (handles.h), closing first; for a connection in
    // the toolkit's own custody.
    Status Open(const std::string& source, const std::string& user, const std::string& password,
                const ConnectOptions& options = {});
    // Takes a handle connected elsewhere, closing first when connected; a
    // null handle leaves the connection unconnected.
    void Adopt(SQLHDBC handle);
    // Frees the kept statement, advances the generation and gives the
    // handle to the custody's close. Called when unconnected too, the close
    // is still made (with a null handle).
    void Close();

    bool connected() const { return m_handle != nullptr; }
    SQLHDBC handle() const { return m_handle; }
    uint64_t generation() const { return m_generation; }

    // A statement for one use: the kept one, or a new one while that is out.
    // Empty when unconnected or when the custody makes no statement.
    Statement Borrow();
    // Borrows a statement, executes the text on it and gives it back.
    Status Execute(const std::string& text);

    // Autocommit off: the statements that follow are one transaction until
    // EndTransaction, or until the connection closes, which rolls it back.
    // An error, and no transaction, where the connection cannot take one.
    Status BeginTransaction();
    bool inTransaction() const { return m_inTransaction; }
    // Commits or rolls back, then autocommit is on again. A commit that
    // fails leaves the transaction open (to be rolled back or closed).
    Status EndTransaction(bool commit);

private:
    friend class Statement;
    // `mayHoldBindings`: the handle was bound, or handed out raw, so that
    // columns or parameters may be bound on it.
    void GiveBack(SQLHSTMT statement, bool kept, bool mayHoldBindings);
    SQLHSTMT MakeStatement();
    void BoundInTime(SQLHSTMT statement);
    void FreeKept();

    HandleCustody m_custody;
    StatementOptions m_options;
    SQLHDBC m_handle = nullptr;
    uint64_t m_generation;
    SQLHSTMT m_kept = nullptr;
    bool m_keptLent = false;
    bool m_inTransaction = false;
    // The session's statements are bounded by the server's limit.
    bool m_sessionBounded = false;
};

}  // namespace odbc
