// The connection text that opens a station's database file as its data
// source does (the same SQLite settings), without the data source.
#pragma once

#include <string>

class CSaveHisData;

namespace rtbench {

std::string StationConnectionString(const CSaveHisData& station);

}  // namespace rtbench
