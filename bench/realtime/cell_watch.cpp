/*
 * Builds a count query for one cell of the external database and polls with it until the count
 * rises above zero, which tells a caller when a row written elsewhere became visible.
 */
#include "bench/realtime/cell_watch.h"

#include <cstdlib>
#include <thread>
#include <vector>

#include "core/sql_text.h"

namespace rtbench {

long long QueryNumber(huxtest::SqlConnection& connection, const std::string& text)
{
    const std::vector<huxtest::Row> rows = connection.Query(text, true);
    // A NULL value gives -1 as well, so WaitForCell takes it for a cell not yet written.
    if (rows.empty() || rows.front().empty() || rows.front().front() == huxtest::kNull) return -1;
    return std::strtoll(rows.front().front().c_str(), nullptr, 10);
}

std::string CellQuery(const ExternalDatabase& database, const ExternalCell& cell)
{
    return "SELECT COUNT(*) FROM " + database.Table(cell.table) + " WHERE STCD='" + cell.stationCode +
           "' AND TM={ts '" + TimeText(cell.time) + "'} AND " + cell.column + " IS NOT NULL";
}

bool WaitForCell(huxtest::SqlConnection& poller, const std::string& query, std::chrono::steady_clock::time_point& seen,
                 std::chrono::milliseconds interval, std::chrono::seconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    // The time is checked only between queries, so a slow query can end after the deadline.
    while (Clock::now() < deadline) {
        if (QueryNumber(poller, query) > 0) {
            seen = Clock::now();
            return true;
        }
        std::this_thread::sleep_for(interval);
    }
    return false;
}

}  // namespace rtbench
