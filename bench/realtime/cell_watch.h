// Watching the external database while the plug-in writes into it: a
// number read back, and a cell waited for.
#pragma once

#include <chrono>
#include <string>

#include "bench/realtime/external_database.h"
#include "bench/realtime/workload.h"
#include "tests/support/sql_connection.h"

namespace rtbench {

// The first column of the first row as an integer; -1 when the query fails
// or gives no row.
long long QueryNumber(huxtest::SqlConnection& connection, const std::string& text);

// Counts the rows that hold a value in the cell (0 or 1).
std::string CellQuery(const ExternalDatabase& database, const ExternalCell& cell);

// Polls until the query counts a row; the time at which it was seen, or
// false after the time-out.
bool WaitForCell(huxtest::SqlConnection& poller, const std::string& query, std::chrono::steady_clock::time_point& seen,
                 std::chrono::milliseconds interval, std::chrono::seconds timeout = std::chrono::seconds(300));

}  // namespace rtbench
