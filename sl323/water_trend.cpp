/*
 * Turns the signed difference of two levels into a trend code; the strict comparisons leave both
 * band edges to steady.
 */
#include "sl323/water_trend.h"

namespace {

constexpr double kSteadyBand = 0.001;

}  // namespace

int WaterTrendOf(float level, float previousLevel)
{
    const double difference = static_cast<double>(level) - static_cast<double>(previousLevel);
    if (difference > kSteadyBand) return kTrendRising;
    if (difference < -kSteadyBand) return kTrendFalling;
    return kTrendSteady;
}
