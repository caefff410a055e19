// Hourly rainfall for database type 2: the past hour's five-minute rows of a
// station summed into its hourly row.
#pragma once

#include <functional>
#include <string>

#include "host/datetime.h"

// Every station of the host that the external database knows, for the hour
// window of the time. The station loop ends early once stopRequested() holds.
void ComputeHourlyRainfall(const CDateTime& time, const std::function<bool()>& stopRequested = {});
void ComputeStationHourlyRainfall(const std::string& stationKey, const CDateTime& time);
void SaveHourlyRainfall(const std::string& stationKey, const CDateTime& hourEnd, float sum);
void UpdateHourlyRainfall(const std::string& stationKey, const CDateTime& hourEnd, float sum);
