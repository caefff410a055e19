// A statement handle held for one use, in one of two ways:
// - lent by a Connection (connection.h): its kept statement, reset and kept
//   again when given back, or, while that one is out, one of its own that
//   is freed when given back;
// - adopted from whoever made it, and handed to their release at the end.
// A lent statement knows the generation of its connection. Once that
// connection has closed, and perhaps connected again, the statement is
// stale: it executes nothing and gives nothing back, its handle having gone
// with the old connection. A lent statement must not outlive the Connection
// object that lent it.
#pragma once

#include <sql.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "odbc/status.h"

namespace odbc {

class Connection;

class Statement {
public:
    using ReleaseFunction = void (*)(SQLHSTMT statement);

    Statement() = default;
    // Takes a handle that someone else made; `release` gets it back at the
    // end, a null handle too (whoever made it accepts that).
    static Statement Adopt(SQLHSTMT handle, ReleaseFunction release);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // A handle that can be used: there is one and it is not stale.
    explicit operator bool() const { return usable() != nullptr; }
    // Null when there is none or it is stale. Whoever takes the raw handle
    // may bind on it, so the statement is then reset whole when given back.
    SQLHSTMT handle() const;

    // Executes the text directly. On a connection whose statements can be
    // cancelled, the execution is the thread's statement in flight
    // (in_flight.h). Without a usable handle: an error of state 08003.
    Status Execute(const std::string& text);
    Status Fetch();
    // The column of the current row (column_text.h).
    std::optional<std::string> ColumnText(SQLUSMALLINT column) const;
    // Columns of the result of the last execution; 0 without one.
    SQLSMALLINT ColumnCount() const;

    // Binds the text as the input parameter of that number (a '?' of the
    // next execution), as character data; the statement keeps its own copy
    // until it is reset.
    Status BindText(SQLUSMALLINT parameter, const std::string& text);
    // Back to a new statement's state between two executions on one handle
    // (handles.h); the bound texts are dropped and a row limit lifted.
    Status Reset();

    // The results of later executions hold at most that many rows
    // (SQL_ATTR_MAX_ROWS; 0: no limit). A kept statement is reused for
    // other texts, so the limit is lifted again when it is given back.
    Status LimitRows(SQLULEN rows);

    // Gives the handle back now rather than when the statement goes.
    void Release();

private:
    friend class Connection;
    Statement(Connection& owner, SQLHSTMT handle, bool kept, bool cancellable);
    // The handle for the statement's own calls, which bind nothing unseen.
    SQLHSTMT usable() const;

    SQLHSTMT m_handle = nullptr;
    Connection* m_owner = nullptr;
    uint64_t m_generation = 0;
    bool m_kept = false;
    bool m_cancellable = false;
    bool m_adopted = false;
    ReleaseFunction m_release = nullptr;
    bool m_rowsLimited = false;
    mutable bool m_mayHoldBindings = false;
    // Bound parameter texts and their lengths, by parameter number.
    std::map<SQLUSMALLINT, std::pair<std::string, SQLLEN>> m_boundTexts;
};

}  // namespace odbc
