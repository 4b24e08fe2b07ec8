/*
 * Locates a time in a series by a scan from its start, giving the interval's upper index and the
 * fraction through it.
 */
#include "layerflow/mixing/Series.h"

#include "layerflow/mixing/Extents.h"

namespace layerflow {

SeriesPoint seriesPoint(const solver::FArray<double, 1>& times, std::int32_t n, double t)
{
    requireTable(times, "series times", n);
    SeriesPoint p;
    for (std::int32_t i = 2; i <= n; ++i) {
        if (times(i - 1) <= t && t <= times(i)) {
            p.found = true;
            p.i = i;
            const double span = times(i) - times(i - 1);
            // Times 10 and 20 with t = 12.5 give 0.25.
            p.f = span == 0.0 ? 0.0 : (t - times(i - 1)) / span;
            return p;
        }
    }
    return p;
}

} // namespace layerflow
