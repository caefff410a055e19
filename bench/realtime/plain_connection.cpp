/*
 * Opens an ODBC connection and runs single statements, scripts or number queries on it. Scripts
 * are cut into statements that go through Exec one by one up to the first failure, whose text and
 * message stay in m_error.
 */
#include "bench/realtime/plain_connection.h"

#include <cstdlib>
#include <sstream>

namespace rtbench {
namespace {

constexpr int kLoginTimeoutSeconds = 10;

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

PlainConnection::PlainConnection(const std::string& connectionString)
{
    const odbc::Status status = m_connection.Open(connectionString, {}, {}, {kLoginTimeoutSeconds});
    if (!status.succeeded()) m_error = status.ToString();
}

bool PlainConnection::Exec(const std::string& text)
{
    // Returning here keeps the constructor's connection error in m_error.
    if (!ok()) return false;
    const odbc::Status status = m_connection.Execute(text);
    if (status.ok()) return true;
    m_error = text + "\n" + status.ToString();
    return false;
}

bool PlainConnection::ExecScript(const std::string& script)
{
    std::istringstream lines(script);
    std::string statement;
    for (std::string line; std::getline(lines, line);) {
        // Only a line that starts with the dashes is skipped; an indented or trailing comment goes
        // out with its statement.
        if (line.rfind("--", 0) == 0) continue;
        for (const char c : line) {
            if (c != ';') {
                statement += c;
                continue;
            }
            if (!IsBlank(statement) && !Exec(statement)) return false;
            statement.clear();
        }
        // getline removed the line break; without it, words on adjacent lines would run together.
        statement += '\n';
    }
    // The last statement may lack its semicolon.
    return IsBlank(statement) || Exec(statement);
}

long long PlainConnection::QueryNumber(const std::string& text)
{
    odbc::Statement statement = m_connection.Borrow();
    if (!statement || !statement.Execute(text).succeeded() || !statement.Fetch().succeeded()) return -1;
    const std::optional<std::string> value = statement.ColumnText(1);
    return value ? std::strtoll(value->c_str(), nullptr, 10) : -1;
}

}  // namespace rtbench
