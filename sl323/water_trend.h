// The water trend codes of SL 323-2005 and the trend of a level.
#pragma once

enum WaterTrend { kTrendFalling = 4, kTrendRising = 5, kTrendSteady = 6 };

// Trend of a level against the previous one (difference in double, steady
// within 0.001 inclusive).
int WaterTrendOf(float level, float previousLevel);
