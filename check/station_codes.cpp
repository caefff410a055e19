/*
 * Collects station codes from the mapping records and, when a network file is named, adds the
 * written key of each exported RTU in it. The mapping is copied into a plain map first, which
 * feeds both the result and the station key lookup. The source text is chosen last, as it depends
 * on what was found.
 */
#include "check/station_codes.h"

#include <unistd.h>

#include <map>

#include "core/domain_types.h"
#include "core/station_keys.h"
#include "host/huxbase.h"
#include "huxhost/network_file.h"
#include "mapping/huxtoslid.h"
#include "mapping/mapping_store.h"

namespace {

constexpr const char* kNoHostDatabase = "there is no HUXCOMM.MDB yet, so no RTU is mapped";
constexpr const char* kNoMapping = "HUXTOSLID maps no RTU";
constexpr const char* kMapping = "HUXTOSLID";
constexpr const char* kNetworkHint = "; with --network FILE the check looks for the RTU ids of a network too";

std::map<int, std::string> MappedCodes()
{
    std::map<int, std::string> mapped;
    // Tested before loading, so a check on a fresh folder ends with an empty map.
    if (access(kHostDatabaseFile, F_OK) != 0) return mapped;
    CObArray records;
    LoadAllMappings(records);
    for (const auto& object : records) {
        const auto* record = dynamic_cast<const CHUXTOSLID*>(object.get());
        // Copies the code out before the records are destroyed below; of two records for one RTU
        // the later wins.
        if (record) mapped[record->m_rtuId] = record->m_stationCode;
    }
    DestroyObA(records);
    return mapped;
}

}  // namespace

StationCodes CodesWrittenUnder(const std::string& networkPath)
{
    StationCodes result;
    const std::map<int, std::string> mapped = MappedCodes();
    for (const auto& [rtu, code] : mapped) {
        if (!code.empty()) result.codes.insert(code);
    }
    if (!networkPath.empty()) {
        const StationNetwork network = ReadNetworkFile(networkPath);
        // Set only after the network file has been read, so an error raised there leaves no map
        // behind. The keys are asked for between this call and the release.
        SetStationCodeMap(mapped);
        for (const NetworkRtu& rtu : network.rtus()) {
            if (IsExportedRtuType(rtu.type)) result.codes.insert(WrittenStationKeyOfRtu(rtu.id));
        }
        ReleaseStationCodes();
        result.source = std::string(kMapping) + " and " + networkPath;
        return result;
    }
    if (access(kHostDatabaseFile, F_OK) != 0)
        result.source = std::string(kNoHostDatabase) + kNetworkHint;
    else
        result.source = result.codes.empty() ? std::string(kNoMapping) + kNetworkHint : std::string(kMapping);
    return result;
}
