// Placement of survey sections on a large channel mesh, and the interval
// search alone.

#include <layerflow/core/Constants.h>
#include <layerflow/mesh/SectionGeometry.h>
#include <layerflow/input/SurveySections.h>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace layerflow;

namespace {

// A straight channel along y, 40 m wide: nx x ny grid nodes, one section
// every `spacing` metres, trapezoidal profiles.
struct Channel {
    std::int32_t nnode = 0;
    solver::FArray<double, 1> X, Y, bed, depth;
    solver::FArray<std::int32_t, 1> set;
    SurveySets sets;

    Channel(int nx, int ny, int nsec, int iarea)
    {
        setConstantsBlock(constants());
        // The first section lies at y = 0 and the last at y = length, so sections close the mesh
        // at both ends. With 21 sections and 201 rows the channel is 200 m long and its rows are 1
        // m apart; 101 sections with 1001 rows keep the same 1 m.
        const double length = 10.0 * (nsec - 1);
        nnode = nx * ny;
        X.allocate(nnode), Y.allocate(nnode), bed.allocate(nnode), depth.allocate(nnode), set.allocate(nnode);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const int p = j * nx + i + 1;
                // The divisors nx - 1 and ny - 1 put nodes on both banks and both ends, so nx and
                // ny must be at least 2.
                X(p) = 40.0 * i / (nx - 1);
                Y(p) = length * j / (ny - 1);
                set(p) = 1;
            }
        std::vector<SurveySection> secs(static_cast<std::size_t>(nsec));
        for (int k = 0; k < nsec; ++k) {
            SurveySection& s = secs[static_cast<std::size_t>(k)];
            s.x1 = 0, s.y1 = 10.0 * k, s.x2 = 40, s.y2 = 10.0 * k;
            s.npt = 4;
            s.mark1 = 1, s.mark2 = 2, s.mark3 = 3, s.mark4 = 4;
            s.dist = {0, 10, 30, 40};
            // Elevations pair with dist: banks at 5 and a flat bottom between 10 m and 30 m that
            // rises 0.01 per section, so k = 100 has its bottom at 1.0.
            s.elev = {5, 0.01 * k, 0.01 * k, 5};
        }
        sets.allocate(1, nsec, 4);
        sets.NSURVEY_SET = 1;
        sets.SET_IAREA(1) = iarea;
        sets.SET_HQ(1) = 8.0;
        sets.SET_DSX(1) = 1000.0;
        sets.store(1, secs);
    }
};

void BM_MapSurveySections(benchmark::State& state)
{
    Channel c(41, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 2);
    for (auto _ : state) {
        MAP_SURVEY_SECTIONS(c.nnode, c.sets, c.X, c.Y, c.bed, c.depth, c.set, constants());
        benchmark::DoNotOptimize(c.depth.data());
    }
    state.SetItemsProcessed(state.iterations() * c.nnode);
}
BENCHMARK(BM_MapSurveySections)->Args({201, 21})->Args({1001, 101})->Unit(benchmark::kMillisecond);

void BM_Ftoryu(benchmark::State& state)
{
    const int nsec = static_cast<int>(state.range(1));
    Channel c(41, static_cast<int>(state.range(0)), nsec, 1);
    SectionReals XL(nsec), YL(nsec), XR(nsec), YR(nsec);
    // The same section end points as Channel stores, here with k counted from 1, hence k - 1 in
    // the y coordinates.
    for (int k = 1; k <= nsec; ++k) XL(k) = 0, YL(k) = 10.0 * (k - 1), XR(k) = 40, YR(k) = 10.0 * (k - 1);
    SectionInts IPAT(c.nnode), NN(nsec);
    IntervalNodes NODES(nsec, c.nnode);
    for (auto _ : state) {
        // Clearing is inside the timed loop, so each search starts from zeros and the cost of the
        // fill is part of the result.
        IPAT.fill(0);
        FTORYU(c.nnode, nsec, 1, nsec, XL, YL, XR, YR, IPAT, NN, NODES, c.X, c.Y, c.set);
        benchmark::DoNotOptimize(NN.data());
    }
    state.SetItemsProcessed(state.iterations() * c.nnode);
}
BENCHMARK(BM_Ftoryu)->Args({201, 21})->Args({1001, 101})->Unit(benchmark::kMillisecond);

} // namespace
