// The two questions asked of the external database before a row is written:
// does it know the station, does it hold the station's row at a time. Each
// answers done (yes), no such row, unreachable or failed; a failed probe has
// been logged like any failed statement.
#pragma once

#include <string>

#include "core/store_result.h"
#include "host/datetime.h"

StoreResult ExtDBStationExists(const std::string& stationCode);
// The table is a bare SL 323 table name; the owner prefix is added here.
StoreResult ExtDBRecordExists(const std::string& stationCode, const CDateTime& time, const std::string& table);
