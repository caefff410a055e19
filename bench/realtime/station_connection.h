// The connection text with which a station's own connect opens its database
// file, and the name under which the statement recording knows it.
#pragma once

#include <string>

class CSaveHisData;

namespace rtbench {

std::string StationConnectionString(const CSaveHisData& station);
std::string RecordedSourceOf(const CSaveHisData& station);

}  // namespace rtbench
