// The re-export of cached levels: river and reservoir levels with their
// trend recomputed from the cache, the levels of both sides of a pumping
// station or a sluice, and ST_V_R. Each cached row of the window is written
// as an UPDATE when the external table has its row, as an INSERT otherwise.
#pragma once

#include "core/store_result.h"
#include "reexport/station_day.h"

// Each gives the first of its reads and statements that missed, else done.
StoreResult ExportRiver(const ExportScope& scope);
StoreResult ExportReservoir(const ExportScope& scope);
StoreResult ExportPump(const ExportScope& scope);
// The sluice twin of ExportPump: ST_WAS_R with UPZ and DWZ.
StoreResult ExportSluice(const ExportScope& scope);
StoreResult ExportV(const ExportScope& scope);

// FLAG of every re-exported level row (database type 1): the cache keeps no
// flag word, so the rows go out as checked data.
inline constexpr int kExportFlag = 1;
