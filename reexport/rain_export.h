// The re-export of cached rainfall. The station cache keeps each gauge's
// accumulated reading as delivered; the external ST_PPTN_R holds amounts:
// with database types 0 and 1 one row per reading with the rain since the
// reading before it, with type 2 one row per five-minute slot, after which
// the hourly rows of the window are computed again.
#pragma once

#include <optional>
#include <vector>

#include "core/store_result.h"
#include "host/datetime.h"
#include "reexport/station_day.h"

struct RainReading {
    CDateTime time;
    float value = 0.0f;
};

// The window's readings, start and end both included, with the latest
// reading before the window as the base of the first amount. Each of these
// gives the first of its reads and statements that missed, else done.
StoreResult ExportRain(const ExportScope& scope);

// Rows for the readings (ascending time). With a base, the first reading
// gets its amount over the base; without one it is only the base of the
// next. A reading at exactly the start of a window that continues the run
// was the last row of the window before and is not written again.
StoreResult WriteRainRows(const ExportScope& scope, const std::optional<RainReading>& base,
                          const std::vector<RainReading>& readings);
// Database type 2: five-minute slots on a grid anchored at the first
// reading, up to the first grid point at or after the last one. A reading
// more than a second after a slot stays for the slots that follow, so that
// no reading is passed over.
StoreResult WriteRainSlots(const ExportScope& scope, const std::optional<RainReading>& base,
                           const std::vector<RainReading>& readings);
// Inserts or updates one row; a negative amount (a gauge reset) is written
// as 0, as the real-time writer does.
StoreResult WriteRainRow(const ExportScope& scope, const CDateTime& time, float amount, const std::string& interval);
// The hourly rows ending in the window: one computation per hour step from
// the start while the step lies before the end.
StoreResult RecomputeHourlyRain(const ExportScope& scope);
