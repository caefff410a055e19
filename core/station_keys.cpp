/*
 * Translates between RTU ids and station keys through one map without a lock, so filling and
 * releasing it must not overlap with any worker's lookup.
 */
#include "core/station_keys.h"

#include <utility>

#include "core/decimal_text.h"

namespace {
// Filled at start-up before any worker runs, read-only afterwards.
std::map<int, std::string> g_stationCodes;
}  // namespace

void SetStationCodeMap(std::map<int, std::string> codes)
{
    g_stationCodes = std::move(codes);
}

const std::map<int, std::string>& StationCodeMap()
{
    return g_stationCodes;
}

void ReleaseStationCodes()
{
    g_stationCodes.clear();
}

std::string StationKeyOfRtu(int rtuId)
{
    const auto entry = g_stationCodes.find(rtuId);
    if (entry != g_stationCodes.end()) return entry->second;
    return std::to_string(rtuId);
}

int RtuIdOfStationKey(const std::string& key)
{
    // The map is ordered by id, so of two RTUs sharing a code the lower id is given.
    for (const auto& [rtuId, code] : g_stationCodes) {
        if (code == key) return rtuId;
    }
    return DecimalTextValue(key);
}

std::string WrittenStationKeyOfRtu(int rtuId)
{
    std::string key = StationKeyOfRtu(rtuId);
    if (key.empty()) key = std::to_string(rtuId);
    return key;
}
