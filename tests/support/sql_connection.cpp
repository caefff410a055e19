/*
 * Runs SQL for the tests over ODBC, either on a connection that SqlConnection opens for itself or
 * on a statement handle that the caller passes in. Rows from both kinds pass through FetchRows,
 * which turns a result set into text. When a statement of the class fails, Failed keeps the
 * message for error() and, unless the caller allows the failure, records a test failure without
 * ending the test. A script is first cut up by SplitScript and then run one statement at a time
 * through Exec.
 */
#include "tests/support/sql_connection.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdlib>

namespace huxtest {
namespace {

constexpr int kLoginTimeoutSeconds = 10;

std::string Diagnostics(const odbc::Status& status)
{
    std::string text;
    for (const DiagnosticRecord& record : status.records()) text += "[" + record.state + "] " + record.message + "\n";
    return text.empty() ? "(no diagnostics)\n" : text;
}

std::vector<Row> FetchRows(odbc::Statement& statement)
{
    std::vector<Row> rows;
    const SQLSMALLINT columns = statement.ColumnCount();
    while (statement.Fetch().successOrInfo()) {
        Row row;
        // ODBC numbers result columns from 1, so the loop includes the column count itself.
        for (SQLUSMALLINT column = 1; column <= columns; ++column)
            row.push_back(statement.ColumnText(column).value_or(kNull));
        rows.push_back(std::move(row));
    }
    return rows;
}

bool IsBlankStatement(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

// The toolkit connects under the global Access lock, as the host library
// does, so that a test's own connection never overlaps a data source
// registration of the plug-in's threads inside libltdl.
SqlConnection::SqlConnection(const std::string& connectionString, bool allowFailure)
{
    const odbc::Status status = m_connection.Open(connectionString, {}, {}, {kLoginTimeoutSeconds});
    if (status.successOrInfo()) return;
    // Kept even when the failure is allowed, so that a test expecting it can still ask error() for
    // the reason.
    m_error = Diagnostics(status);
    if (!allowFailure) ADD_FAILURE() << "cannot connect with \"" << connectionString << "\":\n" << m_error;
}

// The result is false on every path, so that Exec can record a failure and return in one step.
bool SqlConnection::Failed(const std::string& what, bool allowFailure)
{
    m_error = what;
    if (!allowFailure) ADD_FAILURE() << what;
    return false;
}

bool SqlConnection::Exec(const std::string& sql, bool allowFailure)
{
    if (!ok()) return Failed("not connected; cannot run: " + sql, allowFailure);
    const odbc::Status status = m_connection.Execute(sql);
    if (status.notError()) return true;
    return Failed("statement failed: " + sql + "\n" + Diagnostics(status), allowFailure);
}

std::vector<Row> SqlConnection::Query(const std::string& sql, bool allowFailure)
{
    if (!ok()) {
        Failed("not connected; cannot query: " + sql, allowFailure);
        return {};
    }
    odbc::Statement statement = m_connection.Borrow();
    const odbc::Status status = statement.Execute(sql);
    if (status.successOrInfo()) return FetchRows(statement);
    // SQL_NO_DATA is no failure: ODBC 3 gives it for a searched UPDATE or DELETE that touches no
    // row. The result is then empty and error() keeps its earlier text.
    if (status.code() != SQL_NO_DATA) Failed("query failed: " + sql + "\n" + Diagnostics(status), allowFailure);
    return {};
}

bool SqlConnection::ExecScript(const std::string& script, bool allowFailure)
{
    for (const std::string& statement : SplitScript(script)) {
        if (!Exec(statement, allowFailure)) return false;
    }
    return true;
}

// Walks the script once. `quote` is 0 outside quotes and otherwise holds the character that closes
// the current one, so a ';' or "--" inside a literal is plain text. "A 1; -- x", a newline and "B
// 2" give "A 1" and then "B 2" with the blank and the newline still in front of it.
std::vector<std::string> SplitScript(const std::string& script)
{
    std::vector<std::string> statements;
    std::string current;
    char quote = 0;
    for (size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (quote != 0) {
            current += c;
            // A doubled quote needs no case of its own: in 'a'';b' the second quote closes the
            // literal and the third opens it again, so the ';' still counts as quoted.
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
            current += c;
        } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            // Leaves i on the newline, which the loop then steps over. A comment that runs to the
            // end of the script ends the loop, and the text gathered before it is still handled
            // below.
            i = script.find('\n', i);
            if (i == std::string::npos) break;
            current += '\n';
        } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
            const size_t end = script.find("*/", i + 2);
            if (end == std::string::npos) break;
            i = end + 1;
            current += ' ';
        } else if (c == ';') {
            if (!IsBlankStatement(current)) statements.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last statement may lack its ';', and blanks after the last ';' add no statement.
    if (!IsBlankStatement(current)) statements.push_back(current);
    return statements;
}

SQLRETURN ExecOn(SQLHSTMT statement, const std::string& sql)
{
    return odbc::Statement::Adopt(statement, nullptr).Execute(sql).code();
}

std::optional<std::vector<Row>> QueryOn(SQLHSTMT handle, const std::string& sql)
{
    odbc::Statement statement = odbc::Statement::Adopt(handle, nullptr);
    // An empty optional means failure, while an empty vector inside it means that the query ran
    // and found no row.
    if (!statement || !statement.Execute(sql).successOrInfo()) return std::nullopt;
    std::vector<Row> rows = FetchRows(statement);
    // Closes the cursor but keeps the handle, so that its owner can execute on it again without an
    // invalid cursor state.
    SQLFreeStmt(handle, SQL_CLOSE);
    return rows;
}

std::string SqliteFileConnectionString(const std::string& file)
{
    return "Driver=SQLite3;Database=" + file + ";";
}

std::vector<Row> QuerySqliteFile(const std::string& file, const std::string& sql)
{
    SqlConnection connection(SqliteFileConnectionString(file));
    // The constructor has already reported the failed connect; going on to Query would report it a
    // second time.
    if (!connection.ok()) return {};
    return connection.Query(sql);
}

double Number(const std::string& text)
{
    // Reads the leading number and ignores what follows: "3.0" gives 3, and kNull gives 0 just as
    // "0" does.
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace huxtest
