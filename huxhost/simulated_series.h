// The value series of the simulated network: a deterministic random source,
// an accumulating rain gauge with showers, a smooth level curve, and the
// state and flag words of samples.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

// mt19937's sequence is fixed by the standard; the conversions here are our
// own, so the series are the same with every standard library.
class SimulationRandom {
public:
    explicit SimulationRandom(uint32_t seed) : m_engine(seed) {}
    // Uniform in [0, 1).
    double Unit() { return m_engine() / 4294967296.0; }
    // Uniform integer in [low, high].
    int Between(int low, int high) { return low + static_cast<int>(Unit() * (high - low + 1)); }

private:
    std::mt19937 m_engine;
};

inline constexpr int kStepsPerDay = 288;

// A tipping-bucket gauge reading in tenths of a millimetre that only grows:
// one to three showers a day, each a rise and fall of intensity over half an
// hour to two hours.
class RainGaugeSeries {
public:
    RainGaugeSeries(SimulationRandom& random, int startTenths) : m_random(random), m_tenths(startTenths) {}
    // The reading at a step; steps are asked for in order from 0.
    float Next(int step);

private:
    struct Shower {
        int start;
        int length;
        int peakTenths;
    };
    void PlanDay(int firstStep);
    int IncrementAt(int step) const;

    SimulationRandom& m_random;
    long long m_tenths;
    std::vector<Shower> m_showers;
};

// A level in metres around a base, to the millimetre: a daily swing and a
// slower one.
class LevelSeries {
public:
    LevelSeries(double base, double dailySwing, double phase) : m_base(base), m_swing(dailySwing), m_phase(phase) {}
    float At(int step) const;

private:
    double m_base;
    double m_swing;
    double m_phase;
};

// Mostly 0; about one sample in a hundred abnormal (3000).
int32_t SimulatedStateWord(SimulationRandom& random);
// Mostly 0; about one sample in twenty flagged (1).
int32_t SimulatedFlagWord(SimulationRandom& random);
