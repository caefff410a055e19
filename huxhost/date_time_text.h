// Date and time as the host program's files and options write them:
// "YYYY-MM-DD" and "HH:MM:SS", local time.
#pragma once

#include <string>
#include <string_view>

#include "host/datetime.h"

inline constexpr const char* kDateTimeFormat = "%Y-%m-%d %H:%M:%S";

// Parses a date field and a time field. Gives an empty text on success, or
// what is wrong (a malformed field, or an impossible date or time such as
// 2023-02-29 or 24:00:00).
std::string ParseDateTimeFields(std::string_view date, std::string_view time, CDateTime& out);

// The time so many seconds later, made again from its calendar fields so
// that it equals what parsing its text gives.
CDateTime AddSeconds(const CDateTime& time, long long seconds);
