// Order statistics of timings.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace rtbench {

// Nearest rank: the smallest value with at least p of the values at or
// below it (p in 0..1). 0 for no values.
inline double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(p * static_cast<double>(values.size()));
    const size_t index = rank < 1.0 ? 0 : static_cast<size_t>(rank) - 1;
    return values[std::min(index, values.size() - 1)];
}

inline double Median(const std::vector<double>& values)
{
    return Percentile(values, 0.5);
}

}  // namespace rtbench
