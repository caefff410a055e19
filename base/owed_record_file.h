// The record of what the external database is owed, a text file in the
// plug-in's SLData folder: the plug-in writes it, the host's window shows
// it. One line per station-day: the day as YYYY-MM-DD, a tab, and the
// station key with '%', tab, carriage return and line feed percent-encoded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Relative to the host's work directory, the plug-in's working directory.
inline constexpr const char* kOwedRecordPath = "SLData/owed_station_days.txt";

// A day of the proleptic Gregorian calendar, years 100 to 9999 (the range
// of the host's date-time values).
struct CalendarDay {
    int year = 0;
    int month = 0;
    int day = 0;

    bool Valid() const;
    auto operator<=>(const CalendarDay&) const = default;
};

// YYYY-MM-DD, as the record writes it.
std::string CalendarDayText(const CalendarDay& day);

struct OwedRecordLine {
    CalendarDay day;
    std::string stationKey;
};

// Without the line end.
std::string FormatOwedRecordLine(const OwedRecordLine& line);
// None for a line that is not laid out so or names no calendar day.
std::optional<OwedRecordLine> ParseOwedRecordLine(const std::string& text);
// A line of the file that names no station-day, by its number from 1.
struct UnreadOwedLine {
    size_t number = 0;
    std::string text;
};

// The file read whole: lines end in a line feed or a carriage return and a
// line feed (a record edited on Windows), blank lines are skipped, and the
// lines that name no station-day are kept apart, never dropped.
struct OwedRecordContent {
    std::vector<OwedRecordLine> lines;
    std::vector<UnreadOwedLine> unread;
};
OwedRecordContent ReadOwedRecord(const std::string& path);
// The lines of the file that parse, in file order; none when it is missing.
std::vector<OwedRecordLine> ReadOwedRecordFile(const std::string& path);
// The stations that the lines name.
size_t OwedStationCount(const std::vector<OwedRecordLine>& lines);
