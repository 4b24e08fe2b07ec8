/*
 * Checks the time-series lookup for both picks, first against a plain linear scan on random tables
 * and then against small tables worked by hand. The random case needs times that never decrease,
 * with repeats allowed, since the repeats are what separates the two picks. The hand-worked cases
 * fix jumps, runs of equal times, the ends of a series, a row of a two-dimensional table and the
 * fatal stops. Entry numbers count from 1, and a found point names the upper end of its interval.
 */
#include "layerflow/core/Series.h"

#include "layerflow/testsupport/FatalStop.h"
#include "layerflow/testsupport/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace layerflow;

namespace {

// The written rule: intervals examined in increasing order, the first or
// the last one with t(p) <= T <= t(p + 1) that has a length.
double scanValue(const std::vector<double>& t, const std::vector<double>& v, double T, bool last)
{
    // Stays 0 when no interval holds T, the value seriesValue gives outside a series too.
    double out = 0.0;
    for (std::size_t p = 0; p + 1 < t.size(); ++p) {
        // Skipping equal times also keeps the division below from being 0/0.
        if (!(t[p] <= T && T <= t[p + 1]) || t[p + 1] == t[p]) continue;
        out = v[p] + (v[p + 1] - v[p]) * ((T - t[p]) / (t[p + 1] - t[p]));
        // Without the break later matches overwrite out, so the last one wins.
        if (!last) break;
    }
    return out;
}

TEST(SeriesLookup, BisectionFindsTheIntervalOfTheLinearScan)
{
    std::mt19937 rng(11);
    // Times are multiples of 10, so neighbours are equal or at least 10 apart.
    std::uniform_int_distribution<int> step(0, 3); // 0: two equal times
    std::uniform_real_distribution<double> value(-5.0, 5.0);
    for (int n : {2, 3, 7, 40, 513}) {
        std::vector<double> t(static_cast<std::size_t>(n)), v(t.size());
        double now = 100.0;
        for (std::size_t p = 0; p < t.size(); ++p) {
            now += 10.0 * step(rng);
            t[p] = now;
            v[p] = value(rng);
        }
        const auto times = lftest::reals(t), values = lftest::reals(v);
        std::vector<double> probes = {t.front() - 1.0, t.back() + 1.0};
        // An offset of 3 is less than the smallest gap of 10, so it lands strictly inside a
        // neighbouring interval or outside the series.
        for (double x : t) probes.insert(probes.end(), {x, x + 3.0, x - 3.0});
        for (double T : probes)
            for (bool last : {false, true}) {
                const SeriesPick pick = last ? SeriesPick::Last : SeriesPick::First;
                const double want = scanValue(t, v, T, last);
                const SeriesPoint p = seriesPoint(times, n, T, pick);
                const bool inside = T >= t.front() && T <= t.back();
                EXPECT_EQ(p.found, inside) << n << " " << T;
                // Where only zero-length intervals hold T the scan gives 0
                // and the lookup the point itself.
                if (p.found && p.span == 0.0) continue;
                // Compared without tolerance: the lookup must round exactly as the scan's formula
                // does.
                EXPECT_EQ(seriesValue(times, values, n, T, pick), want) << "n " << n << " T " << T << " last " << last;
            }
    }
}

TEST(SeriesLookup, ZeroLengthIntervalsAreSkippedInTheLookupsDirection)
{
    // A jump at 10: (10, 1) then (10, 5).
    const auto t = lftest::reals({0.0, 10.0, 10.0, 20.0}), v = lftest::reals({0.0, 1.0, 5.0, 6.0});
    // Both 0..10 and 10..20 hold T = 10; the last pick starts the second at 5, the first pick ends
    // the first at 1.
    EXPECT_EQ(seriesValue(t, v, 4, 10.0, SeriesPick::Last), 5.0);
    EXPECT_EQ(seriesValue(t, v, 4, 10.0, SeriesPick::First), 1.0);
    EXPECT_EQ(seriesValue(t, v, 4, 15.0, SeriesPick::Last), 5.5);

    // One row at time 0 with its tail point at 10 x 0: the point's value.
    const auto t0 = lftest::reals({0.0, 0.0}), v0 = lftest::reals({2.5, 2.5});
    for (SeriesPick pick : {SeriesPick::First, SeriesPick::Last}) {
        const SeriesPoint p = seriesPoint(t0, 2, 0.0, pick);
        EXPECT_TRUE(p.found);
        // The span is 0 here, so both forms of evaluation must return the point's value without a
        // NaN.
        EXPECT_EQ(p.at(v0), 2.5);
        EXPECT_EQ(p.atProduct(v0), 2.5);
        EXPECT_FALSE(seriesPoint(t0, 2, 1e-9, pick).found);
    }
    // A run of equal times at the end and at the start.
    const auto te = lftest::reals({0.0, 10.0, 10.0, 10.0}), ve = lftest::reals({0.0, 1.0, 2.0, 3.0});
    // The two intervals 10..10 have no length, so the last pick falls back to 0..10 and ends it at
    // 1.
    EXPECT_EQ(seriesValue(te, ve, 4, 10.0, SeriesPick::Last), 1.0);
    const auto ts = lftest::reals({0.0, 0.0, 0.0, 10.0}), vs = lftest::reals({1.0, 2.0, 3.0, 4.0});
    EXPECT_EQ(seriesValue(ts, vs, 4, 0.0, SeriesPick::First), 3.0);
}

TEST(SeriesLookup, OutsideTheSeriesAndShortSeriesGiveNothing)
{
    const auto t = lftest::reals({0.0, 3600.0, 7200.0}), v = lftest::reals({1.0, 2.0, 4.0});
    EXPECT_FALSE(seriesPoint(t, 3, -1.0, SeriesPick::Last).found);
    EXPECT_FALSE(seriesPoint(t, 3, 7200.5, SeriesPick::First).found);
    // One point makes no interval, so nothing is found even at its own time.
    EXPECT_FALSE(seriesPoint(t, 1, 0.0, SeriesPick::First).found);
    EXPECT_FALSE(seriesPoint(t, 3, std::nan(""), SeriesPick::Last).found);
    EXPECT_EQ(seriesValue(t, v, 3, 9000.0, SeriesPick::Last), 0.0);
    // On an inner time: the first pick ends its interval there (f = 1), the
    // last one starts the next (f = 0); both give that point's value.
    const SeriesPoint first = seriesPoint(t, 3, 3600.0, SeriesPick::First);
    EXPECT_EQ(first.i, 2);
    EXPECT_EQ(first.f, 1.0);
    const SeriesPoint last = seriesPoint(t, 3, 3600.0, SeriesPick::Last);
    EXPECT_EQ(last.i, 3);
    EXPECT_EQ(last.f, 0.0);
}

TEST(SeriesLookup, RowOfATwoDimensionalTable)
{
    solver::FArray<double, 2> times(3, 4), values(3, 4);
    for (int r = 1; r <= 3; ++r)
        for (int p = 1; p <= 4; ++p) {
            times(r, p) = 100.0 * r * (p - 1);
            values(r, p) = 10.0 * r + p;
        }
    // Row 2 holds times 0, 200, 400, 600 and values 21 to 24; 300 lies halfway between 22 and 23.
    const SeriesRow t2(times, 2, "TIME_EL_OUT"), v2(values, 2, "ELV_OUT");
    EXPECT_EQ(t2.size(), 4);
    EXPECT_EQ(t2(3), 400.0);
    EXPECT_DOUBLE_EQ(seriesValue(t2, v2, 4, 300.0, SeriesPick::Last), 22.5);
    EXPECT_EQ(firstDecrease(t2, 4), 0);
    // The row reads through to the table, so this change shows in t2: 200 then 50 makes entry 3
    // the first decrease, where 0 meant none.
    times(2, 3) = 50.0;
    EXPECT_EQ(firstDecrease(t2, 4), 3);
}

TEST(SeriesLookup, CountsBeyondTheTableStop)
{
    const auto t = lftest::reals({0.0, 1.0});
    // T = 0.5 lies within the two entries present, yet the count of 3 alone must stop the run.
    const std::string out = lftest::expectFatalStop([&] { seriesPoint(t, 3, 0.5, SeriesPick::Last); });
    EXPECT_TRUE(lftest::holds(out, " Table series holds         2 entries;         3 are needed.")) << out;
    solver::FArray<double, 2> table(2, 5);
    const std::string row = lftest::expectFatalStop([&] { SeriesRow(table, 3, "HYDRO_TIME"); });
    EXPECT_TRUE(lftest::holds(row, " Table HYDRO_TIME: row         3 outside 1 ..         2.")) << row;
}

} // namespace
