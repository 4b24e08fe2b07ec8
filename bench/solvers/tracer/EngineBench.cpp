// The engine on a 400 x 100 grid with a uniform flow and 2e5 primary
// tracers over one interval of 100 sub-steps with diffusion, against a
// plain loop that makes the same advection-diffusion step for every tracer
// on the same arrays; and the output of one block alone.
#include "TracerCase.h"

#include <tracer/Engine.h>

#include <solver/FloatingPoint.h>
#include <solver/TextFile.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kNi = 400, kNj = 100, kTracers = 200000, kSteps = 100;
constexpr double kDdt = 0.1;

tracerbench::TracerCase& setup()
{
    static tracerbench::TracerCase s(kNi, kNj, kTracers, kDdt);
    return s;
}

void BM_Engine(benchmark::State& state)
{
    tracerbench::TracerCase& s = setup();
    int outputCount = 0, fish = 0, trj = 0, c1 = 0, c2 = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        double clock = 0.0;
        state.ResumeTiming();
        tracer::ADVANCE_TRACERS(s.m, s.project, 10.0, 2, outputCount, kSteps * kDdt, 0, 0.0, 0, kDdt, 0.0, -1.0, 1e9,
                                clock, fish, 1, kSteps, 1e9, trj, c1, c2);
    }
    state.SetItemsProcessed(state.iterations() * kTracers * kSteps);
}
BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same step for every tracer, written as one plain loop: cell, four
// interpolations, two draws, logarithm, root, cosine and sine, reflection.
void BM_ReferenceStep(benchmark::State& state)
{
    tracerbench::TracerCase& s = setup();
    tracer::Model& m = s.m;
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step) {
            for (int p = 1; p <= kTracers; ++p) {
                const double xi = m.primary.xi(p), eta = m.primary.eta(p);
                const int I = static_cast<int>(xi / m.dxi) + 1, J = static_cast<int>(eta / m.deta) + 1;
                const double dx = xi - (I - 1) * m.dxi, dy = eta - (J - 1) * m.deta;
                const auto in = [&](const solver::FArray2<double>& f) {
                    return tracer::CELL_INTERP(m, f(I, J), f(I + 1, J), f(I, J + 1), f(I + 1, J + 1), dx, dy);
                };
                const double h = in(m.nodeDepth);
                if (!(h > 0.0)) continue;
                const double U = in(m.nodeVelXi), V = in(m.nodeVelEta), Q = in(m.nodeEddyViscosity);
                const double sd = std::sqrt(kDdt * 2.0 * (Q * m.a_diff + m.b_diff));
                const double R = std::sqrt(-2.0 * std::log(1.0 - m.random.next()));
                const double th = 6.283184 * m.random.next();
                double x2 = xi + U * kDdt + sd * std::cos(th) * R * m.xiPerLength(I + 1, J);
                double e2 = eta + V * kDdt + sd * std::sin(th) * R * m.etaPerLength(I, J + 1);
                if (e2 >= 1.0) e2 = 2.0 - e2;
                if (e2 <= 0.0) e2 = -e2;
                m.primary.xi(p) = x2;
                m.primary.eta(p) = e2;
            }
        }
        benchmark::DoNotOptimize(m.primary.xi.data());
    }
    state.SetItemsProcessed(state.iterations() * kTracers * kSteps);
}
BENCHMARK(BM_ReferenceStep)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BlockOutput(benchmark::State& state)
{
    tracerbench::TracerCase& s = setup();
    s.reset();
    tracer::limitCellOccupancy(s.m, tracer::Group::Primary);
    tracer::rebuildCellLists(s.m, tracer::Group::Primary);
    int outputCount = 0;
    for (auto _ : state) tracer::writeBlockSolution(s.m, s.project, 20.0, outputCount);
    state.SetItemsProcessed(state.iterations() * kTracers);
}
BENCHMARK(BM_BlockOutput)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
