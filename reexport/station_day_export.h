// The export of one station-day, the step of a re-export run.
#pragma once

#include <string>

#include "core/store_result.h"
#include "reexport/station_day.h"

class CSaveHisData;

// The station database of the key exports the station-day; a key without
// one exports nothing (done). Both give the first of the station-day's
// reads and statements that missed, else done.
StoreResult OutStationData(const std::string& stationKey, const StationDay& day, const GiveUpCheck& givenUp = {});

// In this order: the rainfall; the level tables by the type of the station's
// RTU (found through the reverse lookup of its code): 2 the reservoir
// levels, 5 the river levels, any other the river levels and the levels of
// both sides of a pumping station, and for 7 those of a sluice too; without
// the RTU no level table. Then ST_V_R with database type 1. The external
// statements are one transaction, which holds the external database lock
// for the station-day (sl323/ext_db_transaction.h).
StoreResult ExportData(CSaveHisData& station, const StationDay& day, const GiveUpCheck& givenUp = {});
