#pragma once

// Linear lookup in a time series.

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

// Where time t falls in the first n entries of times: the first i = 2..n
// with times(i - 1) <= t <= times(i), and the fraction f of the way from
// entry i - 1 to entry i. found is false when there is none (n < 2, or t
// outside the series). Two entries at the same time give f = 0.
struct SeriesPoint {
    bool found = false;
    std::int32_t i = 0;
    double f = 0.0;
    // The value of series v at this point.
    double at(const solver::FArray<double, 1>& v) const { return v(i - 1) * (1.0 - f) + v(i) * f; }
};

SeriesPoint seriesPoint(const solver::FArray<double, 1>& times, std::int32_t n, double t);

} // namespace layerflow
