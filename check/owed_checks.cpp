/*
 * Reports what the record of owed station-days holds, without changing it. A missing or empty
 * record is the good case, and lines that name no station-day fail the check before any counting.
 * The summary also depends on the catch-up option, which decides whether the owed samples go out
 * by themselves.
 */
#include "check/owed_checks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/owed_record_file.h"
#include "core/catch_up_setting.h"

namespace {

constexpr const char* kOwedCheck = "owed";
constexpr const char* kSentByItself = "[CATCHUP] ENABLE=1 sends them at the next connect that works";
constexpr const char* kSentByReExport =
    "they wait for a re-export (huxhost 外部数据库 → 导出本地数据), or for [CATCHUP] ENABLE=1 in SL323.ini";

// "1 station", "3 stations".
std::string Counted(size_t count, const std::string& thing)
{
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string OwedText(const std::vector<OwedRecordLine>& lines)
{
    // The lines must not be empty, since both results are dereferenced; CheckOwedRecord returns
    // before this for an empty record. The record needs no order, as the earliest and the latest
    // day are searched for.
    const auto [first, last] = std::minmax_element(
        lines.begin(), lines.end(), [](const OwedRecordLine& a, const OwedRecordLine& b) { return a.day < b.day; });
    const std::string days = first->day == last->day
                                 ? CalendarDayText(first->day)
                                 : CalendarDayText(first->day) + " to " + CalendarDayText(last->day);
    // The option has to be read from the settings file before CatchUpEnabled is asked below.
    ReadCatchUpSetting();
    return Counted(lines.size(), "station-day") + " of " + Counted(OwedStationCount(lines), "station") + " owed (" +
           days + "); " + (CatchUpEnabled() ? kSentByItself : kSentByReExport);
}

CheckResult UnreadLines(const std::vector<UnreadOwedLine>& unread)
{
    // Needs at least one unread line. The first is quoted and the rest only counted: with 3 such
    // lines the text ends in "and 2 more lines".
    std::string cause = std::string(kOwedRecordPath) + " line " + std::to_string(unread.front().number) +
                        " names no station-day (\"" + unread.front().text + "\")";
    if (unread.size() > 1) cause += ", and " + std::to_string(unread.size() - 1) + " more lines";
    return Fails(kOwedCheck, cause + ": what it owes is never sent",
                 "mend the line (the day as YYYY-MM-DD, a tab, the station key) or remove it");
}

}  // namespace

CheckResult CheckOwedRecord()
{
    if (access(kOwedRecordPath, F_OK) != 0) return Holds(kOwedCheck, "nothing owed");
    if (access(kOwedRecordPath, R_OK) != 0)
        return Fails(kOwedCheck, std::string(kOwedRecordPath) + " cannot be read (" + std::strerror(errno) + ")",
                     "let the user that runs the host read and write it");
    const OwedRecordContent content = ReadOwedRecord(kOwedRecordPath);
    // A single unread line fails the whole check, even when other lines are good, and their count
    // is then not shown.
    if (!content.unread.empty()) return UnreadLines(content.unread);
    if (content.lines.empty()) return Holds(kOwedCheck, "nothing owed");
    return Holds(kOwedCheck, OwedText(content.lines));
}
