/*
 * Turns the figures of a re-export run into one log line at its start and one at its close, each
 * filled into a form from the header and passed to WriteErrorInfo. Nothing is kept between the two
 * calls, so the caller's tally must carry all the counts.
 */
#include "reexport/reexport_log.h"

#include "core/sql_text.h"
#include "host/huxbase.h"

namespace {

// "1204, 1501" and, past the first ten, " and 12 more".
std::string StationList(const std::vector<std::string>& stationKeys)
{
    std::string list;
    for (size_t i = 0; i < stationKeys.size() && i < kReexportStationsNamed; ++i)
        list += (i == 0 ? "" : ", ") + stationKeys[i];
    // Twelve keys give ten names and " and 2 more"; exactly ten give no tail, and the test keeps
    // the unsigned subtraction from wrapping.
    if (stationKeys.size() > kReexportStationsNamed)
        list += FormatSql(kMoreStations, static_cast<unsigned long>(stationKeys.size() - kReexportStationsNamed));
    return list;
}

}  // namespace

void LogReexportStart(const std::vector<std::string>& stationKeys, const CDateTime& start, const CDateTime& end,
                      size_t stationDays)
{
    WriteErrorInfo(FormatSql(kReexportStartLog, static_cast<unsigned long>(stationDays),
                             static_cast<unsigned long>(stationKeys.size()), StationList(stationKeys).c_str(),
                             TimeText(start).c_str(), TimeText(end).c_str()));
}

void LogReexportEnd(const ReexportTally& tally, ReexportStop stop)
{
    const auto done = static_cast<unsigned long>(tally.done);
    const auto failed = static_cast<unsigned long>(tally.failed);
    if (stop == ReexportStop::none) {
        WriteErrorInfo(FormatSql(kReexportEndLog, done, failed));
        return;
    }
    // Needs done + failed <= stationDays, as the counts are unsigned: 30 station-days with 12 done
    // and 3 failed leave 15.
    const auto notTried = static_cast<unsigned long>(tally.stationDays - tally.done - tally.failed);
    WriteErrorInfo(FormatSql(kReexportStopLog, stop == ReexportStop::byOperator ? kStoppedByOperator : kStoppedByExit,
                             done, failed, notTried));
}
