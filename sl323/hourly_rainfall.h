// Hourly rainfall for database type 2: the past hour's five-minute rows of a
// station summed into its hourly row.
#pragma once

#include <functional>
#include <string>

#include "core/store_result.h"
#include "host/datetime.h"

// Called with the station key and the start of the hour window for each
// station whose statements did not all reach the database (unreachable, or
// a statement failed), the probe of whether the database knows it included.
using HourlyRainfallDropped = std::function<void(const std::string& stationKey, const CDateTime& hourStart)>;

// Every station of the host that the external database knows, for the hour
// window of the time. The station loop ends early once stopRequested() holds.
void ComputeHourlyRainfall(const CDateTime& time, const std::function<bool()>& stopRequested = {},
                           const HourlyRainfallDropped& dropped = {});
// The station's hourly row of the hour window of the time: the first of its
// statements that missed, else done.
StoreResult ComputeStationHourlyRainfall(const std::string& stationKey, const CDateTime& time);
StoreResult SaveHourlyRainfall(const std::string& stationKey, const CDateTime& hourEnd, float sum);
StoreResult UpdateHourlyRainfall(const std::string& stationKey, const CDateTime& hourEnd, float sum);
