/*
 * Runs statements on one connection handle and keeps a statement for reuse between them. Borrow
 * lends the kept statement, or an extra one while that is out, and GiveBack resets the kept one or
 * frees the extra. Statements are made and freed through the custody, which also closes the
 * connection. Transaction state, kept statement and session limit belong to the current handle, so
 * Close clears them all.
 */
#include "odbc/connection.h"

#include <sqlext.h>

#include <atomic>
#include <cstdint>

#include "odbc/environment.h"
#include "odbc/query_timeout.h"
#include "odbc/transaction.h"

namespace odbc {
namespace {

constexpr const char* kUnavailableState = "08003";
constexpr const char* kUnavailableMessage = "no statement: the connection is not open or makes none";

// Process-wide, so that no two connections, nor two connects of one, ever
// share a generation.
std::atomic<uint64_t> g_lastGeneration{0};

// The atomic increment gives two threads different numbers; the first one handed out is 1.
uint64_t NextGeneration()
{
    return ++g_lastGeneration;
}

}  // namespace

Connection::Connection(const HandleCustody& custody, const StatementOptions& options)
    : m_custody(custody), m_options(options), m_generation(NextGeneration())
{
    KeepEnvironments();
}

Connection::~Connection()
{
    Close();
}

Status Connection::Open(const std::string& source, const std::string& user, const std::string& password,
                        const ConnectOptions& options)
{
    if (connected()) Close();
    // Connect sets the handle to null before it tries, so a failed open leaves the connection
    // unconnected.
    return Connect(source, user, password, options, &m_handle);
}

void Connection::Adopt(SQLHDBC handle)
{
    if (connected()) Close();
    m_handle = handle;
}

// A driver may refuse to disconnect inside a transaction: it is rolled back
// first.
void Connection::Close()
{
    if (m_inTransaction && m_handle) EndTransactionOn(m_handle, false);
    m_inTransaction = false;
    // Has to come before the custody closes the connection, as the statement is freed through the
    // handle it was made on.
    FreeKept();
    m_sessionBounded = false;
    m_generation = NextGeneration();
    m_custody.closeConnection(&m_handle);
    m_handle = nullptr;
}

Statement Connection::Borrow()
{
    if (!connected()) return {};
    if (!m_kept) {
        m_kept = MakeStatement();
        if (!m_kept) return {};
    }
    // When a caller still reads rows from the kept statement and executes another text meanwhile,
    // the second one gets its own handle and the open cursor stays untouched.
    if (!m_keptLent) {
        m_keptLent = true;
        return Statement(*this, m_kept, true, m_options.cancellable);
    }
    SQLHSTMT extra = MakeStatement();
    if (!extra) return {};
    return Statement(*this, extra, false, m_options.cancellable);
}

Status Connection::Execute(const std::string& text)
{
    Statement statement = Borrow();
    if (!statement) return Status::Error(kUnavailableState, kUnavailableMessage);
    return statement.Execute(text);
}

Status Connection::BeginTransaction()
{
    if (m_inTransaction) return {};
    Status begun = BeginTransactionOn(m_handle);
    m_inTransaction = begun.notError();
    return begun;
}

Status Connection::EndTransaction(bool commit)
{
    if (!m_inTransaction) return {};
    Status ended = EndTransactionOn(m_handle, commit);
    // After a failed end the flag stays set, so that Close still rolls back.
    if (ended.notError()) m_inTransaction = false;
    return ended;
}

void Connection::GiveBack(SQLHSTMT statement, bool kept, bool mayHoldBindings)
{
    if (!kept) {
        m_custody.freeStatement(m_handle, statement);
        return;
    }
    m_keptLent = false;
    // Without bindings, closing the cursor is enough and saves two driver calls. If the reset
    // fails, the handle is forgotten and freed, and the next Borrow makes a new one.
    if (mayHoldBindings ? ResetStatementHandle(statement) : CloseStatementCursor(statement)) return;
    m_kept = nullptr;
    m_custody.freeStatement(m_handle, statement);
}

SQLHSTMT Connection::MakeStatement()
{
    SQLHSTMT statement = nullptr;
    if (!m_custody.allocateStatement(m_handle, &statement) || !statement) return nullptr;
    if (m_options.queryTimeoutSeconds) BoundInTime(statement);
    return statement;
}

// The session's limit is set once per connect, by the first statement whose
// driver does not keep the time-out.
void Connection::BoundInTime(SQLHSTMT statement)
{
    const SQLULEN seconds = *m_options.queryTimeoutSeconds;
    if (SetQueryTimeout(statement, seconds) || m_sessionBounded) return;
    // When this fails the flag stays false, and the next statement made tries again.
    m_sessionBounded = BoundSessionStatements(m_handle, statement, seconds);
}

void Connection::FreeKept()
{
    // Frees the kept statement even while it is lent out.
    if (m_kept && m_handle) m_custody.freeStatement(m_handle, m_kept);
    m_kept = nullptr;
    m_keptLent = false;
}

}  // namespace odbc
