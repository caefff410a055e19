/*
 * Wraps one statement handle through its use: executing, fetching, binding texts, resetting and
 * giving back. The calls that reach the driver first ask usable(), which yields null once a
 * lending connection's generation has moved on. Two flags record what the use left on the handle,
 * a row limit and possible bindings, so that Reset and Release know what to undo or pass on.
 * Release ends the use by one of two paths, to the owner or to the adopted release function.
 */
#include "odbc/statement.h"

#include <sqlext.h>

#include <cstdint>
#include <utility>

#include "odbc/column_text.h"
#include "odbc/connection.h"
#include "odbc/handles.h"
#include "odbc/in_flight.h"

namespace odbc {
namespace {

constexpr const char* kNoStatementState = "08003";
constexpr const char* kNoStatementMessage = "no statement: its connection is not open, or has been closed since";

SQLRETURN SetMaxRows(SQLHSTMT statement, SQLULEN rows)
{
    return SQLSetStmtAttr(statement, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(rows)),
                          SQL_IS_UINTEGER);
}

}  // namespace

Statement::Statement(Connection& owner, SQLHSTMT handle, bool kept, bool cancellable)
    : m_handle(handle), m_owner(&owner), m_generation(owner.generation()), m_kept(kept), m_cancellable(cancellable)
{}

// With no owner set, usable() has no generation to compare, and Release takes the path of the
// release function.
Statement Statement::Adopt(SQLHSTMT handle, ReleaseFunction release)
{
    Statement statement;
    statement.m_handle = handle;
    statement.m_adopted = true;
    statement.m_release = release;
    return statement;
}

Statement::~Statement()
{
    Release();
}

// The source is left without handle, owner or release function, so its destructor gives nothing
// back. The generation and the other two flags are merely copied, as they decide nothing without a
// handle.
Statement::Statement(Statement&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)),
      m_owner(std::exchange(other.m_owner, nullptr)),
      m_generation(other.m_generation),
      m_kept(other.m_kept),
      m_cancellable(other.m_cancellable),
      m_adopted(std::exchange(other.m_adopted, false)),
      m_release(std::exchange(other.m_release, nullptr)),
      m_rowsLimited(std::exchange(other.m_rowsLimited, false)),
      m_mayHoldBindings(std::exchange(other.m_mayHoldBindings, false)),
      m_boundTexts(std::move(other.m_boundTexts))
{}

Statement& Statement::operator=(Statement&& other) noexcept
{
    // Without this check a self-move would give back the very handle it is meant to keep.
    if (this == &other) return *this;
    // The handle held so far goes back before its members are overwritten, while the texts bound
    // on it still exist.
    Release();
    m_handle = std::exchange(other.m_handle, nullptr);
    m_owner = std::exchange(other.m_owner, nullptr);
    m_generation = other.m_generation;
    m_kept = other.m_kept;
    m_cancellable = other.m_cancellable;
    m_adopted = std::exchange(other.m_adopted, false);
    m_release = std::exchange(other.m_release, nullptr);
    m_rowsLimited = std::exchange(other.m_rowsLimited, false);
    m_mayHoldBindings = std::exchange(other.m_mayHoldBindings, false);
    // The map's nodes move with it, so the driver's pointers into them stay.
    m_boundTexts = std::move(other.m_boundTexts);
    return *this;
}

SQLHSTMT Statement::handle() const
{
    // Set here because nothing done with the raw handle is seen afterwards; the flag is mutable so
    // that a const method can set it.
    m_mayHoldBindings = true;
    return usable();
}

SQLHSTMT Statement::usable() const
{
    // An adopted statement has no owner and skips this check.
    if (m_owner && m_owner->generation() != m_generation) return nullptr;
    return m_handle;
}

Status Statement::Execute(const std::string& text)
{
    SQLHSTMT statement = usable();
    if (!statement) return Status::Error(kNoStatementState, kNoStatementMessage);
    SQLCHAR* sql = reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data()));
    const auto length = static_cast<SQLINTEGER>(text.size());
    if (!m_cancellable) return Status::Of(SQLExecDirect(statement, sql, length), SQL_HANDLE_STMT, statement);
    // The registration lasts until the returned Status is built, so it covers reading the
    // diagnostics as well as the execution.
    const InFlight inFlight(statement);
    return Status::Of(SQLExecDirect(statement, sql, length), SQL_HANDLE_STMT, statement);
}

Status Statement::Fetch()
{
    SQLHSTMT statement = usable();
    if (!statement) return Status::Error(kNoStatementState, kNoStatementMessage);
    return Status::Of(SQLFetch(statement), SQL_HANDLE_STMT, statement);
}

std::optional<std::string> Statement::ColumnText(SQLUSMALLINT column) const
{
    SQLHSTMT statement = usable();
    if (!statement) return std::nullopt;
    // Qualified because the member of the same name hides the free function.
    return odbc::ColumnText(statement, column);
}

SQLSMALLINT Statement::ColumnCount() const
{
    SQLHSTMT statement = usable();
    SQLSMALLINT columns = 0;
    if (statement && !SQL_SUCCEEDED(SQLNumResultCols(statement, &columns))) columns = 0;
    return columns;
}

Status Statement::BindText(SQLUSMALLINT parameter, const std::string& text)
{
    SQLHSTMT statement = usable();
    if (!statement) return Status::Error(kNoStatementState, kNoStatementMessage);
    m_mayHoldBindings = true;
    // The driver keeps the addresses of the text and its length and reads them at execution, so
    // both must stay in place until then. Map nodes do not move when other parameters are added.
    // Binding a number again replaces its text and passes the new addresses.
    auto& [bound, length] = m_boundTexts[parameter];
    bound = text;
    length = static_cast<SQLLEN>(bound.size());
    // A column size of 0 is refused by some drivers, even for an empty text.
    const SQLULEN columnSize = bound.empty() ? 1 : bound.size();
    return Status::Of(SQLBindParameter(statement, parameter, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, columnSize, 0,
                                       bound.data(), length, &length),
                      SQL_HANDLE_STMT, statement);
}

Status Statement::Reset()
{
    SQLHSTMT statement = usable();
    if (!statement) return Status::Error(kNoStatementState, kNoStatementMessage);
    // The handle lets go of its parameters before the texts they point to are dropped.
    bool reset = ResetStatementHandle(statement);
    m_boundTexts.clear();
    m_mayHoldBindings = false;
    // The call stands before `&& reset`, so the limit is lifted even when the reset has already
    // failed.
    if (std::exchange(m_rowsLimited, false)) reset = SQL_SUCCEEDED(SetMaxRows(statement, 0)) && reset;
    return reset ? Status() : Status::Of(SQL_ERROR, SQL_HANDLE_STMT, statement);
}

Status Statement::LimitRows(SQLULEN rows)
{
    SQLHSTMT statement = usable();
    if (!statement) return Status::Error(kNoStatementState, kNoStatementMessage);
    const Status status = Status::Of(SetMaxRows(statement, rows), SQL_HANDLE_STMT, statement);
    // A refused call leaves the flag as it was, since an earlier limit may still be in force.
    if (status.successOrInfo()) m_rowsLimited = rows != 0;
    return status;
}

void Statement::Release()
{
    // Asked before the owner is cleared: without the owner a stale handle would look usable.
    SQLHSTMT statement = usable();
    Connection* owner = std::exchange(m_owner, nullptr);
    m_handle = nullptr;
    if (std::exchange(m_rowsLimited, false) && statement) SetMaxRows(statement, 0);
    if (owner) {
        if (statement) owner->GiveBack(statement, m_kept, std::exchange(m_mayHoldBindings, false));
        return;
    }
    // Clearing the flag makes a second Release, such as the destructor's after an explicit one, do
    // nothing.
    if (std::exchange(m_adopted, false) && m_release) m_release(statement);
}

}  // namespace odbc
