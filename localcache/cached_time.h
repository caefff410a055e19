// The time of a cached row, from the text that a station database gives for
// its TM column: "%Y-%m-%d %H:%M:%S" as the cache writers wrote it.
#pragma once

#include <optional>
#include <string>

#include "host/datetime.h"

// The fields are split at the first '-', the next '-', the first blank, the
// first ':' and the next ':', each field before its separator not empty;
// the seconds are the rest. Each field is read by standard decimal
// conversion. None when a separator is missing or the fields name no time of
// a calendar date (any year the date-time value holds).
std::optional<CDateTime> ParseDateTime(const std::string& text);
