// The SL 323 table writers: each probes for the station's row at the
// sample's time and then updates it or inserts it.
#pragma once

#include <string>

#include "host/sample_batch.h"

void WriteRainfall(const HuxSample& sample, const std::string& stationKey);
void WriteWaterLevel(const HuxSample& sample, const std::string& stationKey, int rtuType);
void WritePumpLevel(const HuxSample& sample, const std::string& stationKey, int dataType);
void WriteSluiceLevel(const HuxSample& sample, const std::string& stationKey, int dataType);
void WriteFactV(const HuxSample& sample, const std::string& stationKey);

// SL 323-2005 water trend codes.
enum WaterTrend { kTrendFalling = 4, kTrendRising = 5, kTrendSteady = 6 };
// Trend of a level against the previous one (difference in double, steady
// within 0.001 inclusive).
int WaterTrendOf(float level, float previousLevel);
