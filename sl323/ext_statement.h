// A statement on the external connection, owned for the span of one use.
// Construct, use and destroy it with the plug-in lock held.
#pragma once

#include <sql.h>

#include <string>

class ExtStatement {
public:
    // A new statement from GetExtDBStatement (connecting when needed); empty
    // when the database cannot be reached.
    ExtStatement();
    ~ExtStatement();
    ExtStatement(const ExtStatement&) = delete;
    ExtStatement& operator=(const ExtStatement&) = delete;

    explicit operator bool() const { return m_statement != nullptr; }
    SQLHSTMT get() const { return m_statement; }

    // Executes the text directly, as the statement in flight.
    SQLRETURN Execute(const std::string& text);
    // The failure path: logs the text and the diagnostics, frees the
    // statement and closes the connection.
    void Fail(const std::string& text);

private:
    SQLHSTMT m_statement;
};
