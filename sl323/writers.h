// The SL 323 table writers: each probes for the station's row at the
// sample's time and then updates it or inserts it. Each gives the first of
// its two statements that missed (unreachable or failed), else done; a
// probe that missed still leads to the INSERT.
#pragma once

#include <string>

#include "core/data_type_routes.h"
#include "core/store_result.h"
#include "host/sample_batch.h"
#include "sl323/water_trend.h"

StoreResult WriteRainfall(const HuxSample& sample, const std::string& stationKey);
StoreResult WriteWaterLevel(const HuxSample& sample, const std::string& stationKey, int rtuType);
StoreResult WritePumpLevel(const HuxSample& sample, const std::string& stationKey, int dataType);
StoreResult WriteSluiceLevel(const HuxSample& sample, const std::string& stationKey, int dataType);
StoreResult WriteFactV(const HuxSample& sample, const std::string& stationKey);

// The writer of the route, for a sample of its data type at a station of the
// RTU type.
StoreResult WriteByRoute(const DataTypeRoute& route, const HuxSample& sample, const std::string& stationKey,
                         int rtuType);
