// Which RTU writes under which station code, and the station key of an RTU:
// the text that names a station everywhere in the plug-in.
#pragma once

#include <map>
#include <string>

// The RTU-to-station-code map: filled once at start-up, before any worker
// runs, and only read afterwards.
void SetStationCodeMap(std::map<int, std::string> codes);
const std::map<int, std::string>& StationCodeMap();
void ReleaseStationCodes();

// The station code mapped to the RTU (also when empty), otherwise the RTU id
// in decimal.
std::string StationKeyOfRtu(int rtuId);
// The RTU id mapped to exactly this code, otherwise the key's decimal value
// (0 without digits).
int RtuIdOfStationKey(const std::string& key);
// The key under which the RTU's rows are written and its station database
// kept: its station key, or its decimal id when the mapped code is empty (an
// empty key names no station).
std::string WrittenStationKeyOfRtu(int rtuId);
