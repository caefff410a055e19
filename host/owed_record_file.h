// The record of what the external database is owed, a text file in the
// plug-in's SLData folder: the plug-in writes it, the host's window shows
// it. One line per station-day: the day as YYYY-MM-DD, a tab, and the
// station key with '%', tab, carriage return and line feed percent-encoded.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/datetime.h"

inline constexpr const char* kOwedRecordFileName = "owed_station_days.txt";

struct OwedRecordLine {
    CDateTime day;  // midnight that starts the day
    std::string stationKey;
};

// Without the line end.
std::string FormatOwedRecordLine(const OwedRecordLine& line);
// None for a line that is not laid out so or names no calendar day.
std::optional<OwedRecordLine> ParseOwedRecordLine(const std::string& text);
// The lines of the file that parse, in file order; none when it is missing.
std::vector<OwedRecordLine> ReadOwedRecordFile(const std::string& path);
