#include "reexport/station_day_export.h"

#include <memory>

#include "core/domain_types.h"
#include "core/station_keys.h"
#include "host/huxbase.h"
#include "localcache/save_his_data.h"
#include "localcache/station_databases.h"
#include "reexport/level_export.h"
#include "reexport/rain_export.h"
#include "sl323/ext_db_transaction.h"

namespace {

// Pumping and sluice stations cache their water level (201) in ST_RIVER_R
// like a river station, beside the levels of both sides of the structure.
StoreResult ExportLevelTables(const ExportScope& scope, int rtuType)
{
    switch (rtuType) {
    case kRtuReservoir:
        return ExportReservoir(scope);
    case kRtuRiver:
        return ExportRiver(scope);
    default: {
        StoreResult result = ExportRiver(scope);
        if (!scope.GivenUp()) result.Then(ExportPump(scope));
        if (rtuType == kRtuSluice && !scope.GivenUp()) result.Then(ExportSluice(scope));
        return result;
    }
    }
}

}  // namespace

StoreResult OutStationData(const std::string& stationKey, const StationDay& day, const GiveUpCheck& givenUp)
{
    // Held for the station-day: the map may drop its entry meanwhile only at
    // shut-down, which waits for this thread.
    const std::shared_ptr<CSaveHisData> station = FindStationDatabase(stationKey);
    return station ? ExportData(*station, day, givenUp) : StoreResult::Done();
}

// The station-day's external statements are one transaction: its rows are
// written when it commits.
StoreResult ExportData(CSaveHisData& station, const StationDay& day, const GiveUpCheck& givenUp)
{
    ExtDBTransaction transaction;
    const ExportScope scope{station, day, CurrentSettings(), givenUp};
    StoreResult result = ExportRain(scope);
    if (!scope.GivenUp()) {
        if (const std::unique_ptr<CRTUDefRT> rtu = CRTUDefRT::GetRTUDefRT(RtuIdOfStationKey(station.StationCode())))
            result.Then(ExportLevelTables(scope, rtu->m_type));
    }
    if (HasFactVTable(scope.settings.databaseType()) && !scope.GivenUp()) result.Then(ExportV(scope));
    return result.Then(transaction.Commit());
}
