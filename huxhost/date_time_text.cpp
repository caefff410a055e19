/*
 * Turns the fixed-width date and time fields of the host's files and options into a CDateTime, and
 * moves such a time by whole seconds. Parsing checks the shape of both fields first and leaves the
 * calendar to SetDateTime, so the message tells a malformed field from an impossible date.
 */
#include "huxhost/date_time_text.h"

#include <cctype>

#include "huxhost/text_fields.h"

namespace {

// "dddd-dd-dd" or "dd:dd:dd": digit groups of the given widths between
// separators.
bool SplitGroups(std::string_view text, char separator, const int (&widths)[3], int (&values)[3])
{
    size_t at = 0;
    for (int group = 0; group < 3; ++group) {
        if (group > 0) {
            if (at >= text.size() || text[at] != separator) return false;
            ++at;
        }
        int value = 0;
        for (int k = 0; k < widths[group]; ++k, ++at) {
            if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return false;
            // With widths {4, 2, 2}, "2024-03-05" gives 2024, 3 and 5, while "2024-3-05" fails at
            // the '-' where the month's second digit is due.
            value = value * 10 + (text[at] - '0');
        }
        values[group] = value;
    }
    return at == text.size();
}

}  // namespace

std::string ParseDateTimeFields(std::string_view date, std::string_view time, CDateTime& out)
{
    int day[3] = {};
    int clock[3] = {};
    if (!SplitGroups(date, '-', {4, 2, 2}, day)) return "bad date " + Quoted(date) + " (expected YYYY-MM-DD)";
    if (!SplitGroups(time, ':', {2, 2, 2}, clock)) return "bad time " + Quoted(time) + " (expected HH:MM:SS)";
    if (!out.SetDateTime(day[0], day[1], day[2], clock[0], clock[1], clock[2]))
        return "impossible date or time " + std::string(date) + " " + std::string(time);
    return {};
}

CDateTime AddSeconds(const CDateTime& time, long long seconds)
{
    // An hour is 3600 / 86400 = 0.041666... of a day, which a double cannot hold exactly, hence
    // the rebuild from fields.
    const CDateTime later = time + CDateTimeSpan(static_cast<double>(seconds) / 86400.0);
    CDateTime::Fields f;
    if (!later.GetFields(f)) return later;
    return CDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second);
}
