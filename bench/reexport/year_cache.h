// The station cache of the benchmark: a river station with rain, a
// five-minute level and rain reading for every step of the days, written
// straight into the station's database file.
#pragma once

#include <string>

#include "host/datetime.h"

namespace rybench {

inline constexpr int kStepsPerDay = 24 * 12;

// Rows of each of ST_RIVER_R and ST_PPTN_R from the start on; false with
// the reason when the file cannot be filled.
bool FillStationYear(const std::string& connectionString, const CDateTime& start, int days, std::string& error);

}  // namespace rybench
