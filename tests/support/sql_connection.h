// A plain ODBC connection of the test's own, independent of the plug-in
// (on the ODBC toolkit), and the reading of rows from statement handles
// that the code under test owns.
#pragma once

#include <sql.h>

#include <optional>
#include <string>
#include <vector>

#include "odbc/connection.h"
#include "odbc/diagnostics.h"
#include "odbc/literal.h"
#include "odbc/statement.h"

namespace huxtest {

// A row read back: each column as text, NULL as kNull.
inline const std::string kNull = "<NULL>";
using Row = std::vector<std::string>;

class SqlConnection {
public:
    // A failed connect fails the test (ADD_FAILURE) unless allowFailure;
    // ok() tells, error() says why.
    explicit SqlConnection(const std::string& connectionString, bool allowFailure = false);
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    bool ok() const { return m_connection.connected(); }
    SQLHDBC handle() const { return m_connection.handle(); }
    odbc::Connection& toolkitConnection() { return m_connection; }
    // The statement and diagnostics of the last failure.
    const std::string& error() const { return m_error; }

    // Runs a statement; a failure fails the test with the diagnostics,
    // unless allowFailure.
    bool Exec(const std::string& sql, bool allowFailure = false);
    // The rows of a query; none when it fails, which fails the test unless
    // allowFailure.
    std::vector<Row> Query(const std::string& sql, bool allowFailure = false);
    // Runs the statements of a script (each ends with ';', "--" and "/* */"
    // comments are dropped) up to the first that fails.
    bool ExecScript(const std::string& script, bool allowFailure = false);

private:
    bool Failed(const std::string& what, bool allowFailure);

    odbc::Connection m_connection;
    std::string m_error;
};

// The statements of a script, split at ';' outside quotes, comments dropped.
std::vector<std::string> SplitScript(const std::string& script);

// The diagnostic records of a handle.
using odbc::DiagnosticRecord;
inline std::vector<DiagnosticRecord> DiagnosticRecords(SQLSMALLINT handleType, SQLHANDLE handle)
{
    return odbc::ReadDiagnostics(handleType, handle);
}

// On a statement handle of the code under test: runs the text, and for
// QueryOn reads every row and closes the cursor again (the handle stays
// its owner's). QueryOn gives none when the statement fails.
SQLRETURN ExecOn(SQLHSTMT statement, const std::string& sql);
std::optional<std::vector<Row>> QueryOn(SQLHSTMT statement, const std::string& sql);

// A SQLite database file, reached without a data source.
std::string SqliteFileConnectionString(const std::string& file);
// The rows of a query on the file, over a connection of its own.
std::vector<Row> QuerySqliteFile(const std::string& file, const std::string& sql);

// The text as a quoted SQL literal.
using odbc::SqlLiteral;
// A column read back as a number (0 when it is none).
double Number(const std::string& text);

}  // namespace huxtest
