#include "bench/reexport/floor_send.h"

#include "odbc/statement.h"

namespace rybench {
namespace {

constexpr const char* kQuery = "SELECT";
constexpr const char* kRowProbe = "SELECT STCD";
constexpr const char* kLatestBefore = "ORDER BY TM DESC";
constexpr SQLULEN kOneRow = 1;

bool StartsWith(const std::string& text, const char* head)
{
    return text.rfind(head, 0) == 0;
}

void ReadRow(odbc::Statement& statement, SQLSMALLINT columns)
{
    for (SQLSMALLINT column = 1; column <= columns; ++column) statement.ColumnText(static_cast<SQLUSMALLINT>(column));
}

}  // namespace

SQLRETURN SendAsThePlugin(odbc::Connection& connection, const std::string& text)
{
    odbc::Statement statement = connection.Borrow();
    const bool latestBefore = text.find(kLatestBefore) != std::string::npos;
    if (latestBefore) statement.LimitRows(kOneRow);
    const odbc::Status status = statement.Execute(text);
    if (!status.exactlySuccess() || !StartsWith(text, kQuery)) return status.code();
    if (StartsWith(text, kRowProbe)) {
        statement.Fetch();
        return status.code();
    }
    const SQLSMALLINT columns = statement.ColumnCount();
    if (latestBefore) {
        if (statement.Fetch().successOrInfo()) ReadRow(statement, columns);
        return status.code();
    }
    while (statement.Fetch().successOrInfo()) ReadRow(statement, columns);
    return status.code();
}

}  // namespace rybench
