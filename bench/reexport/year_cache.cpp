#include "bench/reexport/year_cache.h"

#include "core/sql_text.h"
#include "tests/support/sql_connection.h"

namespace rybench {
namespace {

const CDateTimeSpan kStep(0, 0, 5, 0);
// Rows per INSERT, inside one transaction for the whole file.
constexpr int kRowsPerInsert = 500;

// A level that rises, falls and stays, and an accumulated reading that
// grows on most steps; three and one decimals, as the cache keeps them.
std::string LevelValues(const CDateTime& time, int step)
{
    static const int kPattern[] = {0, 1, 3, 3, 2, 4, 1, 1, 0, 2};
    return FormatSql("({ts '%s'},%4.3f)", TimeText(time).c_str(), 10.0 + 0.004 * kPattern[step % 10]);
}

std::string RainValues(const CDateTime& time, int step)
{
    return FormatSql("({ts '%s'},%4.1f)", TimeText(time).c_str(), 0.5 * (step - step / 7));
}

bool InsertAll(huxtest::SqlConnection& connection, const char* head, std::string (*values)(const CDateTime&, int),
               const CDateTime& start, int steps)
{
    CDateTime time = start;
    for (int first = 0; first < steps; first += kRowsPerInsert) {
        std::string text = head;
        for (int step = first; step < steps && step < first + kRowsPerInsert; ++step, time += kStep) {
            if (step != first) text += ',';
            text += values(time, step);
        }
        if (!connection.Exec(text, true)) return false;
    }
    return true;
}

}  // namespace

bool FillStationYear(const std::string& connectionString, const CDateTime& start, int days, std::string& error)
{
    huxtest::SqlConnection connection(connectionString, true);
    const int steps = days * kStepsPerDay;
    const bool filled = connection.ok() && connection.Exec("BEGIN", true) &&
                        InsertAll(connection, "INSERT INTO ST_RIVER_R (TM,Z) VALUES ", LevelValues, start, steps) &&
                        InsertAll(connection, "INSERT INTO ST_PPTN_R (TM,DRP) VALUES ", RainValues, start, steps) &&
                        connection.Exec("COMMIT", true);
    if (!filled) error = connection.error();
    return filled;
}

}  // namespace rybench
