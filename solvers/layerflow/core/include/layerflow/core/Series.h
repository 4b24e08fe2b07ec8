#pragma once

// The one time-series lookup of the solver: where a time falls in a series
// of times, for the level, discharge and inflow series of the open
// boundaries (the last interval that holds the time) and for the wind and
// heat series (the first one).
//
// Series times must not decrease (the start-up checks stop a run whose
// series do); the lookup then finds its interval by bisection. An interval
// of zero length (two equal times) is never divided by: the neighbouring
// interval in the direction of the lookup gives the value, and only when
// every interval that holds the time has zero length is the point itself
// taken (the later point for Last, the earlier for First).

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

// Entries 1..size() of a series: a 1-D table, or row r of a 2-D table with
// the entries along the second dimension (TIME_EL_OUT(q, p)).
class SeriesRow {
public:
    SeriesRow(const solver::FArray<double, 1>& a); // NOLINT: a whole table is a series
    // Row r of a; a row outside the table stops the run naming `name`.
    SeriesRow(const solver::FArray<double, 2>& a, std::int64_t r, const char* name);

    double operator()(std::int64_t p) const { return base_[(p - 1) * stride_]; }
    std::int64_t size() const { return size_; }
    const char* name() const { return name_; }

private:
    const double* base_ = nullptr;
    std::int64_t stride_ = 1;
    std::int64_t size_ = 0;
    const char* name_ = "series";
};

enum class SeriesPick {
    First, // the first interval that holds the time (wind, heat)
    Last,  // the last one (level, discharge and inflow series)
};

// The interval [t(i - 1), t(i)] that holds time t, with dt = t - t(i - 1),
// span = t(i) - t(i - 1) and the fraction f = dt / span of the way from
// point i - 1 to point i (0 or 1 by the pick on a zero-length interval).
struct SeriesPoint {
    bool found = false;
    std::int32_t i = 0;
    double dt = 0.0;
    double span = 0.0;
    double f = 0.0;

    // v(i - 1) + (v(i) - v(i - 1)) * f.
    double at(const SeriesRow& v) const { return v(i - 1) + (v(i) - v(i - 1)) * f; }
    // v(i - 1) + (v(i) - v(i - 1)) * dt / span, the product taken first.
    double atProduct(const SeriesRow& v) const
    {
        return span == 0.0 ? at(v) : v(i - 1) + (v(i) - v(i - 1)) * dt / span;
    }
};

// Looks time t up in entries 1..n of times (not found when n < 2 or t lies
// outside the series). n beyond the table stops the run naming it.
SeriesPoint seriesPoint(const SeriesRow& times, std::int32_t n, double t, SeriesPick pick);

// The value of series v at time t, 0 when no interval holds t (`product`:
// the atProduct form).
double seriesValue(const SeriesRow& times, const SeriesRow& v, std::int32_t n, double t, SeriesPick pick,
                   bool product = false);

// The first row p = 2..n whose time lies below that of row p - 1, or 0 when
// the times do not decrease.
std::int32_t firstDecrease(const SeriesRow& times, std::int32_t n);

} // namespace layerflow
