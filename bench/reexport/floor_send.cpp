/*
 * Sends one recorded statement over a plain connection and reads its result as far as the text
 * calls for. SendAsThePlugin hands entries that are not statements to the connection; a SELECT
 * that succeeds goes on to ReadResult, which fetches one row of a row probe without its columns,
 * one whole row of a latest-before query, or otherwise every row. WaitAfterStationDay stands apart
 * and blocks its caller for a given time.
 */
#include "bench/reexport/floor_send.h"

#include <sqlext.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace rybench {
namespace {

constexpr const char* kQuery = "SELECT";
constexpr const char* kRowProbe = "SELECT STCD";
constexpr const char* kLatestBefore = "ORDER BY TM DESC";
// The plug-in's reads take a column in pieces of this size.
constexpr SQLLEN kPieceSize = 256;

bool StartsWith(const std::string& text, const char* head)
{
    return text.rfind(head, 0) == 0;
}

SQLRETURN LimitRows(SQLHSTMT statement, SQLULEN rows)
{
    return SQLSetStmtAttr(statement, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(rows)),
                          SQL_IS_UINTEGER);
}

// Every column of the current row as text, a long one piece by piece.
void ReadRow(SQLHSTMT statement, SQLSMALLINT columns)
{
    char piece[kPieceSize];
    for (SQLSMALLINT column = 1; column <= columns; ++column) {
        SQLLEN indicator = 0;
        // SQL_SUCCESS_WITH_INFO means the text was cut, so the next call continues it. A piece
        // holds 255 characters and the terminator: 600 characters take three calls, of 255, 255
        // and 90.
        while (SQLGetData(statement, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, piece, kPieceSize, &indicator) ==
               SQL_SUCCESS_WITH_INFO) {}
    }
}

SQLSMALLINT ColumnCount(SQLHSTMT statement)
{
    SQLSMALLINT columns = 0;
    return SQL_SUCCEEDED(SQLNumResultCols(statement, &columns)) ? columns : 0;
}

void ReadResult(SQLHSTMT statement, const std::string& text, bool latestBefore)
{
    if (StartsWith(text, kRowProbe)) {
        SQLFetch(statement);
        return;
    }
    const SQLSMALLINT columns = ColumnCount(statement);
    if (latestBefore) {
        if (SQL_SUCCEEDED(SQLFetch(statement))) ReadRow(statement, columns);
        return;
    }
    while (SQL_SUCCEEDED(SQLFetch(statement))) ReadRow(statement, columns);
}

}  // namespace

SQLRETURN SendAsThePlugin(rtbench::PlainConnection& connection, const rtbench::RecordedStatement& recorded)
{
    if (!recorded.IsStatement()) return connection.Apply(recorded.kind);
    const std::string& text = recorded.text;
    SQLHSTMT statement = connection.statement();
    const bool latestBefore = text.find(kLatestBefore) != std::string::npos;
    // The limit is set and lifted on a closed cursor, as the plug-in's
    // statement is between two uses.
    if (latestBefore) {
        SQLFreeStmt(statement, SQL_CLOSE);
        LimitRows(statement, 1);
    }
    const SQLRETURN result = connection.Execute(text);
    if (result == SQL_SUCCESS && StartsWith(text, kQuery)) ReadResult(statement, text, latestBefore);
    if (latestBefore) {
        SQLFreeStmt(statement, SQL_CLOSE);
        // Zero means no limit; left at 1, later queries on this handle would also stop after one
        // row.
        LimitRows(statement, 0);
    }
    return result;
}

void WaitAfterStationDay(uint32_t milliseconds)
{
    std::mutex mutex;
    std::condition_variable never;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock lock(mutex);
    // Nothing notifies this variable, so only the deadline ends the loop. A spurious wake-up waits
    // again for the same deadline, which keeps the pause at its full length.
    while (never.wait_until(lock, deadline) == std::cv_status::no_timeout) {}
}

}  // namespace rybench
