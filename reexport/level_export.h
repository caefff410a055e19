// The re-export of cached levels: river and reservoir levels with their
// trend recomputed from the cache, the levels of both sides of a pumping
// station or a sluice, and ST_V_R. Each cached row of the window is written
// as an UPDATE when the external table has its row, as an INSERT otherwise.
#pragma once

#include "reexport/station_day.h"

void ExportRiver(const ExportScope& scope);
void ExportReservoir(const ExportScope& scope);
void ExportPump(const ExportScope& scope);
// The sluice twin of ExportPump: ST_WAS_R with UPZ and DWZ.
void ExportSluice(const ExportScope& scope);
void ExportV(const ExportScope& scope);

// FLAG of every re-exported level row (database type 1): the cache keeps no
// flag word, so the rows go out as checked data.
inline constexpr int kExportFlag = 1;
