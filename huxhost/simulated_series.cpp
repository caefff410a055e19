/*
 * Computes the simulated values step by step. A rain gauge plans a whole day of showers at the
 * day's first step and then adds up their increments, while a level is a pure function of the
 * step.
 */
#include "huxhost/simulated_series.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kAbnormalState = 3000;

}  // namespace

float RainGaugeSeries::Next(int step)
{
    // Without a call at the first step of a day, the previous day's showers would stay in place
    // and no new ones be drawn.
    if (step % kStepsPerDay == 0) PlanDay(step);
    m_tenths += IncrementAt(step);
    return static_cast<float>(static_cast<double>(m_tenths) / 10.0);
}

void RainGaugeSeries::PlanDay(int firstStep)
{
    m_showers.clear();
    const int count = m_random.Between(1, 3);
    for (int i = 0; i < count; ++i) {
        const int length = m_random.Between(6, 24);
        // A shower ends within its day, so clearing the plan at midnight cuts none short: length
        // 24 starts at offset 263 at the latest.
        const int start = firstStep + m_random.Between(0, kStepsPerDay - length - 1);
        m_showers.push_back({start, length, m_random.Between(2, 20)});
    }
}

int RainGaugeSeries::IncrementAt(int step) const
{
    int tenths = 0;
    for (const Shower& shower : m_showers) {
        if (step < shower.start || step >= shower.start + shower.length) continue;
        // Taken at the middle of the step, which keeps the triangle symmetrical: length 6 and peak
        // 20 give 3, 10, 17, 17, 10, 3 tenths.
        const double position = (step - shower.start + 0.5) / shower.length;
        const double shape = 1.0 - std::fabs(2.0 * position - 1.0);
        tenths += static_cast<int>(std::lround(shower.peakTenths * shape));
    }
    return tenths;
}

float LevelSeries::At(int step) const
{
    const double day = static_cast<double>(step) / kStepsPerDay;
    const double angle = 2.0 * std::numbers::pi * day + m_phase;
    // The second wave takes seven days; together they stay within 1.4 swings of the base.
    const double level = m_base + m_swing * std::sin(angle) + 0.4 * m_swing * std::sin(angle / 7.0 + 1.0);
    return static_cast<float>(std::round(level * 1000.0) / 1000.0);
}

int32_t SimulatedStateWord(SimulationRandom& random)
{
    return random.Unit() < 0.01 ? kAbnormalState : 0;
}

int32_t SimulatedFlagWord(SimulationRandom& random)
{
    return random.Unit() < 0.05 ? 1 : 0;
}
