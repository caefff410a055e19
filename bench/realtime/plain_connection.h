// An ODBC connection of the benchmark's own, with no plug-in or host code in
// between: it makes and inspects the databases, and it is the baseline's
// road to them.
#pragma once

#include <sql.h>

#include <string>

#include "odbc/connection.h"

namespace rtbench {

class PlainConnection {
public:
    // Connects with SQLDriverConnect; ok() tells whether it worked.
    explicit PlainConnection(const std::string& connectionString);
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;

    bool ok() const { return m_connection.connected(); }
    SQLHDBC handle() const { return m_connection.handle(); }
    odbc::Connection& toolkitConnection() { return m_connection; }
    const std::string& error() const { return m_error; }

    // Runs one statement; false (with error()) when it fails.
    bool Exec(const std::string& text);
    // Runs every statement of a schema script (lines starting "--" are
    // comments, statements end with ';').
    bool ExecScript(const std::string& script);
    // The first column of the first row as an integer; -1 when the query
    // fails or gives no row.
    long long QueryNumber(const std::string& text);

private:
    odbc::Connection m_connection;
    std::string m_error;
};

}  // namespace rtbench
