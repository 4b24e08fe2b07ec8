/*
 * Looks up times in a non-decreasing series and evaluates values there. seriesPoint() finds the
 * interval by bisection and seriesValue() applies it to a value row. Positions count from 1.
 * firstDecrease() finds the break in order that would mislead the bisection.
 */
#include "layerflow/core/Series.h"

#include "layerflow/core/Messages.h"

#include <string>

namespace layerflow {

SeriesRow::SeriesRow(const solver::FArray<double, 1>& a) : base_(a.data()), stride_(1), size_(a.extent(1)) {}

// Entries of one row lie a full column apart in memory: with 3 rows, row 2 starts at offset 1 and
// continues at 4 and 7.
SeriesRow::SeriesRow(const solver::FArray<double, 2>& a, std::int64_t r, const char* name)
    : stride_(a.extent(1)), size_(a.extent(2)), name_(name)
{
    if (r < 1 || r > a.extent(1)) {
        stopWith({std::string(" Table ") + name + ": row" + iw(r, 10) + " outside 1 .." + iw(a.extent(1), 10) + "."});
    }
    base_ = a.data() + (r - 1);
}

namespace {

// First p in 1..n with times(p) >= t (n + 1 when there is none).
std::int32_t firstNotBelow(const SeriesRow& times, std::int32_t n, double t)
{
    // `hi` starts one past the end, so n + 1 comes back when every time is below t.
    std::int32_t lo = 1, hi = n + 1;
    while (lo < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (times(mid) < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Last p in 1..n with times(p) <= t (0 when there is none).
std::int32_t lastNotAbove(const SeriesRow& times, std::int32_t n, double t)
{
    std::int32_t lo = 1, hi = n + 1;
    while (lo < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (times(mid) <= t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

// `i` is the upper end and must be at least 2. Times 0, 10, 20 with t = 15 give i = 3, dt = 5,
// span = 10 and f = 0.5. Callers choose `i` so that the span is positive.
SeriesPoint interval(const SeriesRow& times, std::int32_t i, double t)
{
    SeriesPoint p;
    p.found = true;
    p.i = i;
    p.dt = t - times(i - 1);
    p.span = times(i) - times(i - 1);
    p.f = p.dt / p.span;
    return p;
}

SeriesPoint pointItself(std::int32_t i, double f)
{
    SeriesPoint p;
    p.found = true;
    p.i = i;
    p.f = f;
    return p;
}

} // namespace

SeriesPoint seriesPoint(const SeriesRow& times, std::int32_t n, double t, SeriesPick pick)
{
    if (n > times.size()) {
        stopWith({std::string(" Table ") + times.name() + " holds" + iw(times.size(), 10) + " entries;" + iw(n, 10) +
                  " are needed."});
    }
    // The negated test also turns away a NaN time.
    if (n < 2 || !(t >= times(1) && t <= times(n))) return {};
    // The choice matters at repeated times. For 0, 10, 10, 20 and t = 10, Last takes the interval
    // from 10 to 20 with f = 0; otherwise it is 0 to 10 with f = 1.
    if (pick == SeriesPick::Last) {
        const std::int32_t p = lastNotAbove(times, n, t);
        if (p < n) return interval(times, p + 1, t);
        // t is the last time: the last interval that ends there and has a length.
        const std::int32_t q = firstNotBelow(times, n, t);
        // If all times equal t, no interval has a length, and the last entry is taken without
        // dividing by zero.
        return q >= 2 ? interval(times, q, t) : pointItself(n, 1.0);
    }
    const std::int32_t q = firstNotBelow(times, n, t);
    if (q >= 2) return interval(times, q, t);
    // t is the first time: the first interval that starts there and has a length.
    const std::int32_t p = lastNotAbove(times, n, t);
    return p < n ? interval(times, p + 1, t) : pointItself(2, 0.0);
}

// Outside the series, or with fewer than two entries, the value is 0.0 and not the nearest end
// value.
double seriesValue(const SeriesRow& times, const SeriesRow& v, std::int32_t n, double t, SeriesPick pick, bool product)
{
    const SeriesPoint p = seriesPoint(times, n, t, pick);
    if (!p.found) return 0.0;
    if (n > v.size()) {
        stopWith({std::string(" Table ") + v.name() + " holds" + iw(v.size(), 10) + " entries;" + iw(n, 10) +
                  " are needed."});
    }
    return product ? p.atProduct(v) : p.at(v);
}

// Returns the first position whose time is below its predecessor's, or 0 if there is none. Equal
// neighbours are accepted.
std::int32_t firstDecrease(const SeriesRow& times, std::int32_t n)
{
    for (std::int32_t p = 2; p <= n && p <= times.size(); ++p)
        if (times(p) < times(p - 1)) return p;
    return 0;
}

} // namespace layerflow
